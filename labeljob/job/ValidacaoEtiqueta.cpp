/*
 * Decides whether a label may go ahead by running an ordered table of checks on its data.
 * leServidor() first reads the server clock and looks up the order and the lot; executa() then
 * walks the table, where each row joins a predicate (does the check apply to this label), a flag
 * (is it skipped after a failure) and the check itself. A check refuses through falha(), which
 * clears the job's validouEtq and shows a message. Nothing here sets validouEtq back to true, so
 * it must be true before the run for the flagged rows to execute.
 */
#include "ValidacaoEtiqueta.h"

#include "FormatSettings.h"
#include "GeraEtiquetaTesteira.h"
#include "Gramas.h"
#include "Norva.h"
#include "Query.h"

#include <cmath>

namespace norva {

namespace {

const QChar CR = QLatin1Char('\r');

// Drops the time of day so that two moments compare by calendar day: 45000.25 and 45000.75 both
// give 45000.
double diasInteiros(const QDateTime& data)
{
    return std::floor(toDelphiDate(data));
}

} // namespace

// The order of the checks. Group A (order to weight range) is for lines of any process type
// but "T"; lines of type "T" check the factory code instead. The return balance runs also
// after an earlier failure, and so do the lookups of the order and the lot, which leServidor
// makes with the reading of the clock.
const TValidacaoEtiqueta::TChecagem TValidacaoEtiqueta::kChecagens[] = {
    {&TValidacaoEtiqueta::rastreabilidade, false, &TValidacaoEtiqueta::checaPecasRastreaveis},
    {&TValidacaoEtiqueta::linhaT, true, &TValidacaoEtiqueta::checaCodigoFabrica},
    {&TValidacaoEtiqueta::grupoA, false, &TValidacaoEtiqueta::checaOrdemELote},
    {&TValidacaoEtiqueta::grupoA, true, &TValidacaoEtiqueta::checaProduto},
    {&TValidacaoEtiqueta::grupoA, true, &TValidacaoEtiqueta::checaQuantidadePecas},
    {&TValidacaoEtiqueta::tara, true, &TValidacaoEtiqueta::checaTara},
    {&TValidacaoEtiqueta::pesoZerado, true, &TValidacaoEtiqueta::checaPesoZerado},
    {&TValidacaoEtiqueta::quantidadeMinima, true, &TValidacaoEtiqueta::checaQuantidadeMinima},
    {&TValidacaoEtiqueta::quantidadeMaxima, true, &TValidacaoEtiqueta::checaQuantidadeMaxima},
    {&TValidacaoEtiqueta::grupoA, true, &TValidacaoEtiqueta::checaSituacaoItem},
    {&TValidacaoEtiqueta::ordemGenerica, true, &TValidacaoEtiqueta::checaOrdemGenerica},
    {&TValidacaoEtiqueta::idioma, true, &TValidacaoEtiqueta::checaIdioma},
    {&TValidacaoEtiqueta::faixaDePeso, true, &TValidacaoEtiqueta::checaFaixaDePeso},
    {&TValidacaoEtiqueta::dataProducao, true, &TValidacaoEtiqueta::checaDataProducao},
    {&TValidacaoEtiqueta::sempre, true, &TValidacaoEtiqueta::checaDataValidade},
    {&TValidacaoEtiqueta::rendimento, true, &TValidacaoEtiqueta::checaOrdemIniciada},
    {&TValidacaoEtiqueta::rendimentoNaProducao, true,
     &TValidacaoEtiqueta::checaParametroRendimento},
    {&TValidacaoEtiqueta::origemRastreada, true, &TValidacaoEtiqueta::checaSaldoOrigem},
    {&TValidacaoEtiqueta::retornoSemRendimento, true, &TValidacaoEtiqueta::checaOrdemIniciada},
    {&TValidacaoEtiqueta::retorno, false, &TValidacaoEtiqueta::checaSaldoRetorno},
};

TValidacaoEtiqueta::TValidacaoEtiqueta(TGeraEtiquetaTesteira& job) : m_job(job), e(job.etiqueta) {}

void TGeraEtiquetaTesteira::ValidaEtiqueta()
{
    // The validator lives for one call, so the clock and the lookups are read afresh for each
    // label and are not carried over to the next.
    TValidacaoEtiqueta(*this).executa();
}

void TValidacaoEtiqueta::executa()
{
    leServidor();
    for (const TChecagem& c : kChecagens) {
        // A failure does not leave the loop; it only makes the flagged rows skip. If
        // checaQuantidadePecas refuses a return label, the weight and date checks are passed over
        // but checaSaldoRetorno still runs, and may show a second message.
        if ((this->*c.aplica)() && (!c.seValida || m_job.validouEtq))
            (this->*c.checa)();
    }
}

// Gathers what several checks need before the first of them runs. On group A lines one statement
// brings the clock and both lookups, which saves round trips. On "T" lines only the clock is read,
// because checaOrdemELote, the one user of the lookups, does not apply there.
void TValidacaoEtiqueta::leServidor()
{
    if (grupoA()) {
        try {
            TQuery q(m_job.banco());
            // The counts are scalar subqueries, so the row comes back even when nothing matches,
            // with 0 in place of a missing order or lot. A null order id equals no row and so also
            // counts 0.
            q.SQL() << QStringLiteral(R"(SELECT /*PRG #8214*/ norva.sysdate() "Data",
       (SELECT count(*) FROM norva_pcp.tabela_pcp
         WHERE id_tabela_pcp = :id_tabela_pcp) ordem,
       (SELECT count(*) FROM norva_pcp.parametro_lote
         WHERE numero_lote = :numero_lote) lote
  FROM dual)");
            q.ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloatOrNull(e.idTabelaPcp);
            q.ParamByName(QStringLiteral("numero_lote")).setAsFloat(e.numeroLote);
            q.Open();
            m_agora = q.FieldByName(QStringLiteral("Data")).asDateTime();
            m_ordemExiste = q.FieldByName(QStringLiteral("ordem")).asInteger() > 0;
            m_loteExiste = q.FieldByName(QStringLiteral("lote")).asInteger() > 0;
            return;
        } catch (const std::exception&) {
            // The lookups count as not found; the clock is read on its own.
        }
    }
    // Reached on "T" lines and after a failed combined read. It stands outside the try: without a
    // clock the date checks have nothing to compare with, so an error here ends the validation.
    m_agora = DataServidor();
}

// Clears the flag before showing the message, then returns normally. A check that has more to test
// after calling it must look at validouEtq itself, as checaOrdemELote does.
void TValidacaoEtiqueta::falha(const QString& texto, int fonte)
{
    m_job.validouEtq = false;
    m_job.mostraMensagem(texto, fonte);
}

bool TValidacaoEtiqueta::rastreabilidade() const
{
    return e.validaPcPrdRastreabilidade;
}

bool TValidacaoEtiqueta::linhaT() const
{
    // The comparison is exact, so any other process type, an empty one included, falls into group
    // A.
    return e.origemProcessoLinha == QLatin1String("T");
}

bool TValidacaoEtiqueta::grupoA() const
{
    return !linhaT();
}

bool TValidacaoEtiqueta::tara() const
{
    return grupoA() && e.validaTara;
}

bool TValidacaoEtiqueta::pesoZerado() const
{
    return grupoA() && e.validaPeso;
}

bool TValidacaoEtiqueta::quantidadeMinima() const
{
    return grupoA() && e.validaQtdMinima;
}

bool TValidacaoEtiqueta::quantidadeMaxima() const
{
    return grupoA() && e.validaQtdMaxima;
}

bool TValidacaoEtiqueta::ordemGenerica() const
{
    return grupoA() && e.OrdemProducaoGenerica;
}

bool TValidacaoEtiqueta::idioma() const
{
    return grupoA() && e.validaIdiomaProduto;
}

bool TValidacaoEtiqueta::faixaDePeso() const
{
    return grupoA() && e.validaPesoMinimoMaximo;
}

bool TValidacaoEtiqueta::dataProducao() const
{
    // This switch governs only the check of the production date, on lines of every process type;
    // checaDataValidade has a row of its own that does not consult it.
    return e.validarDataValidade;
}

bool TValidacaoEtiqueta::rendimento() const
{
    // Yield applies only to process type "D", so a line that passes here is also in group A and
    // has been through those checks.
    return e.utilizaRendimento && e.origemProcessoLinha == QLatin1String("D");
}

bool TValidacaoEtiqueta::rendimentoNaProducao() const
{
    return rendimento() && e.producao == 1;
}

bool TValidacaoEtiqueta::origemRastreada() const
{
    // Also protects checaSaldoOrigem, which turns the id into a number without testing it for
    // null.
    return !e.idRastreioOrigem.isNull();
}

bool TValidacaoEtiqueta::retorno() const
{
    return e.etiquetaRetornoMateriaPrima;
}

// On a yield line the order was found started a few checks earlier: once is enough.
bool TValidacaoEtiqueta::retornoSemRendimento() const
{
    return retorno() && !rendimento();
}

// Compares the label with the pieces the raw material still allows: pieces that came in, less
// those already booked out. Its row is first and unflagged, so it runs whatever the state of
// validouEtq, and a refusal here makes the flagged rows skip.
void TValidacaoEtiqueta::checaPecasRastreaveis()
{
    try {
        TQuery q(m_job.banco());
        // Incoming weighings are counted and multiplied by the item's factor; a null factor gives
        // 0 pieces. If the product's group lists no raw-material groups, every deboning weighing
        // of the order counts. Output of other products in the group is divided by their own
        // factor and multiplied by this one's. For example, 10 weighings at factor 2 give 20; 12
        // pieces of this product and 4 of a sibling at factor 4 (4 / 4 * 2 = 2) leave 6.
        q.SQL() << QStringLiteral(
            R"(SELECT /*PRG# 8214*/ ROUND(COALESCE(E.PECAS_ENTRADA,0) - (COALESCE(S.PECAS_PRODUTO,0) + COALESCE(G.PECAS_GRUPO,0) + COALESCE(C.PECAS_COMPOSICAO,0)), 2) QUANTIDADE_PC_RESTANTE
  FROM NORVA_VEN.PRODUTO P
  JOIN NORVA_PCP.ITEM_TABELA_PCP I ON I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
  JOIN NORVA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP
  CROSS JOIN LATERAL (SELECT (
-- Deboning weighings of the order: in the product's raw-material group, or in none of it.
         (SELECT COUNT(1) FROM NORVA_PEC.PESAGEM_DESOSSA PD
            JOIN NORVA_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO
            JOIN NORVA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = OP.ID_LINHA_PRODUCAO AND LP.TIPO_PROCESSO = 'D'
            JOIN NORVA_VEN.PRODUTO PP ON PP.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO
           WHERE OP.ID_TABELA_PCP = I.ID_TABELA_PCP
             AND EXISTS (SELECT 1 FROM NORVA_PCP.GRUPO_MATERIA_PRIMA GM
                          WHERE GM.ID_GRUPO = P.ID_GRUPO AND GM.ID_GRUPO_MATERIA_PRIMA = PP.ID_GRUPO))
       + (SELECT COUNT(1) FROM NORVA_PEC.PESAGEM_DESOSSA PD
            JOIN NORVA_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO
            JOIN NORVA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = OP.ID_LINHA_PRODUCAO AND LP.TIPO_PROCESSO = 'D'
            JOIN NORVA_VEN.PRODUTO PP ON PP.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO
           WHERE OP.ID_TABELA_PCP = I.ID_TABELA_PCP
             AND NOT EXISTS (SELECT 1 FROM NORVA_PCP.GRUPO_MATERIA_PRIMA GM WHERE GM.ID_GRUPO = P.ID_GRUPO))
-- Carcasses weighed on slaughter lines, slaughtered on the programming day for the order's
-- company, whatever line the order itself runs on.
       + (SELECT COUNT(1) FROM NORVA_PEC.CARCACA_PESAGEM CP
            JOIN NORVA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = CP.ID_LOTE_ABATE
            JOIN NORVA_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO
            JOIN NORVA_PEC.REGISTRO_ABATE RA ON RA.ID_REGISTRO_ABATE = CP.ID_REGISTRO_ABATE
            JOIN NORVA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = CP.ID_LINHA_PRODUCAO AND LP.TIPO_PROCESSO = 'M'
            JOIN NORVA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA
            JOIN NORVA_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE
           WHERE DATE_TRUNC('day', LA.DATA_ABATE) = DATE_TRUNC('day', T.DATA_PROGRAMACAO)
             AND OC.CODIGO_EMPRESA = T.CODIGO_EMPRESA
             AND ((DA.MODELO_RASTREABILIDADE = 'N' AND RA.RESULTADO_CLASSIFICACAO IN ('EX','NR'))
               OR (DA.MODELO_RASTREABILIDADE IN ('S','B') AND RA.RESULTADO_CLASSIFICACAO = 'EX')))
       + (SELECT COUNT(1) FROM NORVA_PEC.CARCACA_PESAGEM CP
            JOIN NORVA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = CP.ID_LOTE_ABATE
            JOIN NORVA_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO
            JOIN NORVA_PEC.REGISTRO_ABATE RA ON RA.ID_REGISTRO_ABATE = CP.ID_REGISTRO_ABATE
            JOIN NORVA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = CP.ID_LINHA_PRODUCAO AND LP.TIPO_PROCESSO = 'M'
            CROSS JOIN NORVA_PEC.DESTINO_ABATE DA
           WHERE I.ID_ORDEM_VENDA IS NULL
             AND DA.MERCADO_INTERNO = 1 AND DA.TIPO_DESTINO = 'D'
             AND DATE_TRUNC('day', LA.DATA_ABATE) = DATE_TRUNC('day', T.DATA_PROGRAMACAO)
             AND OC.CODIGO_EMPRESA = T.CODIGO_EMPRESA)
       ) * COALESCE(I.FATOR_RASTREABILIDADE_DESOSSA,0) PECAS_ENTRADA) E
-- Pieces out: the product, the other products of its group, the compositions.
  CROSS JOIN LATERAL (SELECT SUM(L.QUANTIDADE) PECAS_PRODUTO FROM NORVA_PCP.LOTE_ENTRADA L
                       WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP AND COALESCE(L.ESTORNO,0) = 0 AND L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO) S
  CROSS JOIN LATERAL (SELECT ROUND(SUM(CASE WHEN COALESCE(IO.FATOR_RASTREABILIDADE_DESOSSA,1) = 0 THEN L.QUANTIDADE
                                             ELSE L.QUANTIDADE / COALESCE(IO.FATOR_RASTREABILIDADE_DESOSSA,1) END)
                                * COALESCE(I.FATOR_RASTREABILIDADE_DESOSSA,0), 2) PECAS_GRUPO
                        FROM NORVA_PCP.LOTE_ENTRADA L
                        JOIN NORVA_VEN.PRODUTO PO ON PO.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
                        LEFT JOIN NORVA_PCP.ITEM_TABELA_PCP IO ON IO.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP
                       WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP AND COALESCE(L.ESTORNO,0) = 0 AND PO.ID_GRUPO = P.ID_GRUPO
                         AND PO.SEQUENCIAL_PRODUTO <> P.SEQUENCIAL_PRODUTO) G
  CROSS JOIN LATERAL (SELECT COALESCE((SELECT MAX(X.PECAS) FROM (SELECT SUM(L.QUANTIDADE) PECAS
                                  FROM NORVA_PCP.LOTE_ENTRADA L
                                  JOIN NORVA_VEN.PRODUTO PC ON PC.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
                                  JOIN NORVA_PCP.FAMILIA_COMPOSICAO_PRODUTO FC ON FC.ID_GRUPO = PC.ID_GRUPO
                                 WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP AND COALESCE(L.ESTORNO,0) = 0 AND FC.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
                                 GROUP BY L.SEQUENCIAL_PRODUTO) X), 0)
                     + COALESCE((SELECT SUM(L.QUANTIDADE) FROM NORVA_PCP.LOTE_ENTRADA L
                             JOIN NORVA_PCP.FAMILIA_COMPOSICAO_PRODUTO FC ON FC.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
                            WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP AND COALESCE(L.ESTORNO,0) = 0 AND FC.ID_GRUPO = P.ID_GRUPO), 0) PECAS_COMPOSICAO) C
 WHERE I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP
   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO)");
        // The composition part joins two directions: the largest output among the products of the
        // groups this product is composed of, plus the whole output of the composed products that
        // use this product's group. Reversed lots (ESTORNO other than 0) are left out of every
        // output sum.
        q.ParamByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(e.codigoProduto);
        q.ParamByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setAsFloatOrNull(e.idItemTabelaPcp);
        q.Open();
        const double restante = q.FieldByName(QStringLiteral("QUANTIDADE_PC_RESTANTE")).asFloat();
        // Shared by both refusals, which differ only in the count they report: labels for a
        // return, pieces otherwise. With 6 remaining, 6 pieces pass and 7 are refused.
        auto mensagem = [restante](int informada) {
            return QStringLiteral("Rastreabilidade Ativada para esta OP!") + CR + CR +
                   QStringLiteral("Quantidade de Peças informada (") + QString::number(informada) +
                   QStringLiteral(") ultrapassou a quantidade restante possível(") +
                   floatToStr(restante) +
                   QStringLiteral(") em Relação a Matéria Prima que Entrou na Produção!");
        };
        // A return label that fails on its label count is not checked on its pieces; one
        // that passes is.
        if (e.etiquetaRetornoMateriaPrima && restante < e.qtdEtiquetas)
            falha(mensagem(e.qtdEtiquetas), 18);
        else if (restante < e.qtdPC)
            falha(mensagem(e.qtdPC), 18);
    } catch (const std::exception&) {
        // An error refuses the label without a message of its own, since the remaining pieces
        // could not be established.
        m_job.validouEtq = false;
    }
}

void TValidacaoEtiqueta::checaCodigoFabrica()
{
    // The code matters only when it is to be printed in the bar code, so a "T" line that does not
    // print it passes with the code empty.
    if (e.imprimeCodigoFabricaCodBar && e.codigoFabricaCodBar.isEmpty())
        falha(QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de "
                             "Linhas de Produção! Linha código => ") +
                  floatToStr(e.idLinhaProducao),
              20);
}

void TValidacaoEtiqueta::checaOrdemELote()
{
    // The row is not flagged, so the method tests validouEtq itself, and tests it again before the
    // lot. That keeps it to one message: with both order and lot missing, only the order is
    // reported.
    if (m_job.validouEtq && !m_ordemExiste)
        falha(QStringLiteral("Ordem de Produção não informada!") + CR +
                  QStringLiteral("É necessário Informar!"),
              24);
    if (m_job.validouEtq && !m_loteExiste)
        falha(QStringLiteral("Informe o Lote!"), 35);
}

void TValidacaoEtiqueta::checaProduto()
{
    // Trimmed first, so a code made only of blanks counts as not given.
    if (e.codigoProduto.trimmed().isEmpty())
        falha(QStringLiteral("Informe o Produto!"), 35);
}

void TValidacaoEtiqueta::checaQuantidadePecas()
{
    // Only zero is refused here; the limits per box belong to the two quantity checks further
    // down, each with its own switch.
    if (e.qtdPC == 0)
        falha(QStringLiteral("Informe a Quantidade de Peças!"), 35);
}

void TValidacaoEtiqueta::checaTara()
{
    if (gramas(e.tara) < 0)
        falha(QStringLiteral("Tara inválida, não pode ser negativa!"), 30);
}

void TValidacaoEtiqueta::checaPesoZerado()
{
    // Tests the converted value, so a weight that gramas() turns into 0 is refused even if the
    // double itself is not exactly zero.
    if (gramas(e.pesoLiquido) == 0)
        falha(QStringLiteral("Peso inválido!") + CR + QStringLiteral("Peso 0(zerado)!"), 30);
}

void TValidacaoEtiqueta::checaQuantidadeMinima()
{
    // The minimum itself is accepted: with a minimum of 4, a box of 4 passes and one of 3 is
    // refused.
    if (e.qtdPC < e.qtdPcMinima)
        falha(QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!") +
                  CR + QStringLiteral("( Mínimo: ") + QString::number(e.qtdPcMinima) +
                  QStringLiteral(" )"),
              20);
}

void TValidacaoEtiqueta::checaQuantidadeMaxima()
{
    // The maximum is accepted as well, so equal minimum and maximum demand exactly that many
    // pieces when both switches are on.
    if (e.qtdPC > e.qtdPcMaxima)
        falha(QStringLiteral("Quantidade superior à quantidade máxima permitida para cada "
                             "caixa! ( Máximo: ") +
                  QString::number(e.qtdPcMaxima) + QStringLiteral(" )"),
              20);
}

// Refuses an item that is paused ("P") or concluded ("C"), and otherwise one that already has a
// produced quantity of its own, which the message calls manual production. The state is tested
// first, so a concluded item with a quantity reports only that it is concluded.
void TValidacaoEtiqueta::checaSituacaoItem()
{
    try {
        TQuery q(m_job.banco());
        // Item id and product code must both match, so the state of an item is not read for a
        // product that does not belong to it.
        q.SQL() << QStringLiteral(R"( SELECT /*PRG #8214*/ i.situacao ,
        i.quantidade_produzida
   FROM norva_pcp.item_tabela_pcp i,
        norva_ven.produto p
  WHERE i.sequencial_produto = p.sequencial_produto
    AND i.id_item_tabela_pcp = :id_item_tabela_pcp
    AND p.codigo_produto     = :codigo_produto)");
        q.ParamByName(QStringLiteral("id_item_tabela_pcp")).setAsFloatOrNull(e.idItemTabelaPcp);
        q.ParamByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
        q.Open();
        const QString situacao = q.FieldByName(QStringLiteral("situacao")).asString();
        if (situacao == QLatin1String("P"))
            falha(QStringLiteral("Item em Pausa!"), 35);
        else if (situacao == QLatin1String("C"))
            falha(QStringLiteral("Item já concluído!"), 35);
        else if (q.FieldByName(QStringLiteral("quantidade_produzida")).asFloat() > 0)
            falha(QStringLiteral("Operação não permitida! Já existe lançamento de produção "
                                 "manual para este produto ") +
                      e.codigoProduto + QStringLiteral(" e OP ") +
                      variantToServerText(e.idTabelaPcp) + QStringLiteral(" !"),
                  18);
    } catch (const std::exception& erro) {
        // Here a database error refuses the label and shows its text, whereas checaOrdemGenerica
        // leaves the verdict as it was.
        falha(TGeraEtiquetaTesteira::textoDoErro(erro), 12);
    }
}

// Projects the item's total with this label included and concludes the item when that exceeds the
// plan. An ordinary label that crosses the limit is still accepted, and the new state "C" is what
// makes checaSituacaoItem turn away later ones. A return label that crosses it is refused at once.
// A database error leaves the verdict unchanged.
void TValidacaoEtiqueta::checaOrdemGenerica()
{
    try {
        TQuery q(m_job.banco());
        // The planned quantity is raised by the tolerance in percent: 100 with a tolerance of 5
        // gives 105, and a null tolerance adds nothing. The inner join with the lots means that an
        // item with nothing booked yields no row.
        q.SQL() << QStringLiteral(R"( SELECT /*PRG #8214*/ COUNT(1) quantidade,
        SUM(l.peso) peso,
        i.situacao,
        i.quantidade_produzir + ((i.quantidade_produzir * coalesce(i.tolerancia,0))/100) quantidade_produzir
   FROM norva_ven.produto p,
        norva_pcp.lote_entrada l,
        norva_pcp.item_tabela_pcp i
  WHERE l.id_tabela_pcp      = i.id_tabela_pcp
    AND p.sequencial_produto = l.sequencial_produto
    AND p.sequencial_produto = i.sequencial_produto
    AND l.id_tabela_pcp      = :id_tabela_pcp
    AND p.codigo_produto     = :codigo_produto
    AND l.id_item_tabela_pcp = :id_item_tabela_pcp
    AND i.id_item_tabela_pcp = :id_item_tabela_pcp
 GROUP BY i.situacao,
          i.quantidade_produzir,
          i.tolerancia)");
        q.ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloatOrNull(e.idTabelaPcp);
        q.ParamByName(QStringLiteral("id_item_tabela_pcp")).setAsFloatOrNull(e.idItemTabelaPcp);
        q.ParamByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
        q.Open();
        // No row means nothing has been booked yet, and a state other than "A" is not this check's
        // to change; both end it without a verdict.
        if (q.Eof() || q.FieldByName(QStringLiteral("situacao")).asString() != QLatin1String("A"))
            return;
        // Products measured in "U" are counted, one for each booked lot plus this label, or plus
        // qtdEtiquetas on a return. Others are weighed, with the return weight taking the place of
        // the net weight on a return.
        const double projetado =
            e.unidadeMedidaProduto != QLatin1String("U")
                ? q.FieldByName(QStringLiteral("peso")).asFloat() +
                      (e.etiquetaRetornoMateriaPrima ? e.pesoRetornoMateriaPrima : e.pesoLiquido)
                : q.FieldByName(QStringLiteral("quantidade")).asFloat() +
                      (e.etiquetaRetornoMateriaPrima ? e.qtdEtiquetas : 1);
        // Reaching the limit exactly is still within the plan. With 105 allowed and 95 booked, a
        // label of 10 leaves the item open, while one of 11 concludes it.
        if (q.FieldByName(QStringLiteral("quantidade_produzir")).asFloat() >= projetado)
            return;
        TQuery u(m_job.banco());
        u.SQL() << QStringLiteral(R"( update /*PRG #8214*/ norva_pcp.item_tabela_pcp
    set situacao = 'C'
  where id_item_tabela_pcp = :id_item_tabela_pcp
    and sequencial_produto = :sequencial_produto)");
        u.ParamByName(QStringLiteral("id_item_tabela_pcp")).setAsFloatOrNull(e.idItemTabelaPcp);
        u.ParamByName(QStringLiteral("sequencial_produto")).setAsFloat(e.sequencialProduto);
        // Runs before the refusal below, so the item is marked concluded for ordinary and return
        // labels alike.
        u.ExecSQL();
        if (e.etiquetaRetornoMateriaPrima)
            falha(QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado "
                                 "na OP!"),
                  35);
    } catch (const std::exception&) {
    }
}

void TValidacaoEtiqueta::checaIdioma()
{
    // The language joins the statement as a number or not at all: it is data.
    bool encontrado = false;
    bool numero = false;
    // The conversion must succeed and the value must not be null, so a missing language is not
    // searched for as if it were a number. A text such as "abc" never reaches the query.
    const double idioma = e.idIdioma.toDouble(&numero);
    if (numero && !e.idIdioma.isNull()) {
        try {
            // Only a non-null DESCRICAO counts as found. An exception leaves encontrado false.
            encontrado =
                !RetornaCampo(QStringLiteral("NORVA_VEN.PRODUTO_PCP"), QStringLiteral("DESCRICAO"),
                              QStringLiteral("SEQUENCIAL_PRODUTO"), e.sequencialProduto,
                              QStringLiteral("ID_IDIOMA = ") +
                                  QString::fromLatin1(floatToServerText(idioma)))
                     .isNull();
        } catch (const std::exception&) {
        }
    }
    // Every doubtful case ends here as a refusal: a null or non-numeric language, no description,
    // or a failed lookup.
    if (!encontrado)
        falha(QStringLiteral("Idioma não cadastrado para o produto selecionado!"), 20);
}

void TValidacaoEtiqueta::checaFaixaDePeso()
{
    // All three weights go through gramas() and are compared as integers, so rounding noise in the
    // doubles does not decide a label that sits on a limit. Both limits are accepted: between 10
    // and 12, a weight of 10 or 12 passes.
    const qint64 peso = gramas(e.pesoLiquido);
    if (peso > gramas(e.pesoMaximo) || peso < gramas(e.pesoMinimo))
        falha(QStringLiteral("Peso inválido!") + CR + QStringLiteral("Deve estar entre ") +
                  formatFloat(QStringLiteral("0.000 Kg"), e.pesoMinimo) + QStringLiteral(" e ") +
                  formatFloat(QStringLiteral("0.000 Kg"), e.pesoMaximo),
              23);
}

// Limits how far ahead of the server's day the production date may lie, using the number of future
// days set for the company of the product's warehouse. A database error leaves the verdict
// unchanged.
void TValidacaoEtiqueta::checaDataProducao()
{
    try {
        TQuery q(m_job.banco());
        q.SQL() << QStringLiteral(
            R"(SELECT /*PRG #8214*/ COALESCE(dias_futuros_estoque,0) dias_futuros_estoque
  FROM norva_ven.produto pr,
       norva_mat.almoxarifado a,
       norva_mat.parametro_materiais p
 WHERE p.codigo_empresa      = a.codigo_empresa
   AND a.codigo_almoxarifado = pr.codigo_almoxarifado
   AND pr.codigo_produto     = :codigo_produto)");
        q.ParamByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
        q.Open();
        // With no materials parameters reachable from the product there is no limit to apply. A
        // row whose value is null is different: it reads as 0 and allows no later day than today.
        if (q.Eof())
            return;
        const double dias = q.FieldByName(QStringLiteral("dias_futuros_estoque")).asFloat();
        // Compared by whole days. With the clock at 45000.6 and 2 days allowed the limit is 45002,
        // so a production date of 45002.9 passes and one of 45003.1 is refused.
        if (diasInteiros(m_agora) + dias < diasInteiros(e.dataProducao))
            falha(QStringLiteral("Data de Produção(") + dateToStr(e.dataProducao.date()) +
                      QStringLiteral(") inválida!!") + CR +
                      QStringLiteral("A maior data possível setada nos parâmetros de Materiais "
                                     "(parâmetro \"Dias Futuro Estoque\") é ") +
                      dateToStr(fromDelphiDate(toDelphiDate(m_agora) + dias).date()) +
                      QLatin1Char('.') + CR +
                      QStringLiteral("Altere o parâmetro ou modifique a data de produção na "
                                     "Ordem de Produção."),
                  20);
    } catch (const std::exception&) {
    }
}

void TValidacaoEtiqueta::checaDataValidade()
{
    // Compared to the moment, not by day as the production date is: an expiry at midnight is
    // already past an hour later. The clock is the one leServidor() read, not the workstation's.
    if (e.dataValidade < m_agora)
        falha(QStringLiteral("Data de Validade(") + dateToStr(e.dataValidade.date()) +
                  QStringLiteral(") inválida!!"),
              20);
}

// Serves two rows of the table, the yield lines and the returns outside them. Their predicates
// exclude each other, so a label goes through it once at most.
void TValidacaoEtiqueta::checaOrdemIniciada()
{
    try {
        TQuery q(m_job.banco());
        q.SQL() << QStringLiteral(
            "SELECT /*PRG #8214*/ substr(norva_pcp.pkg_historico_horas_tabela_pcp__situacao_"
            "tabela_pcp(:id_tabela_pcp),1,30) situacao FROM dual");
        q.ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloatOrNull(e.idTabelaPcp);
        q.Open();
        // The state is matched as exact text, capital included, so any change to the wording the
        // database function returns must be made here too. An error in the call leaves the verdict
        // as it was.
        if (q.FieldByName(QStringLiteral("situacao")).asString() != QLatin1String("Iniciada"))
            falha(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25);
    } catch (const std::exception&) {
    }
}

void TValidacaoEtiqueta::checaParametroRendimento()
{
    try {
        TQuery q(m_job.banco());
        // Follows the product to its group, family, the family's raw materials and a product
        // registered for one of those materials. Each join is an inner one, so a single missing
        // link gives no row. Only the existence of a row matters, hence the constant 1 in the
        // select.
        q.SQL() << QStringLiteral(R"(SELECT /*PRG #8214*/ 1
  FROM norva_ven.produto p,
       norva_pcp.grupo g,
       norva_pcp.familia f,
       norva_pcp.familia_materia_prima mp,
       norva_mat.material m,
       norva_ven.produto pmp
 WHERE p.sequencial_produto = :sequencial_produto
   AND p.id_grupo           = g.id_grupo
   AND g.id_familia         = f.id_familia
   AND f.id_familia         = mp.id_familia
   AND mp.codigo_material   = m.codigo_material
   AND m.codigo_material    = pmp.codigo_material)");
        q.ParamByName(QStringLiteral("sequencial_produto")).setAsFloat(e.sequencialProduto);
        q.Open();
        if (q.Eof())
            falha(QStringLiteral("Rendimento ativado!!!") + CR + QStringLiteral("Produto ") +
                      e.codigoProduto.trimmed() +
                      QStringLiteral(" não possui \"parâmetro de rendimento\" cadastrado.") + CR +
                      QStringLiteral("Processo abortado!"),
                  25);
    } catch (const std::exception&) {
    }
}

void TValidacaoEtiqueta::checaSaldoOrigem()
{
    // Errors here are not caught: they end the job.
    const TRastreioOrigem origem = BuscaRastreioOrigem(e.idRastreioOrigem.toDouble());
    // The same test for two weights: a return is measured by its return weight, any other label by
    // its net weight. Using up the balance exactly is allowed, so with 50 left a weight of 50
    // passes and 51 does not.
    const bool insuficiente = e.etiquetaRetornoMateriaPrima
                                  ? gramas(origem.saldoProduzir) < gramas(e.pesoRetornoMateriaPrima)
                                  : gramas(e.pesoLiquido) > gramas(origem.saldoProduzir);
    // The balance is a weight, so it refuses only origins measured in kilograms; the unit is
    // upper-cased first, so "Kg" and "kg" match too.
    if (origem.unidadeMedida.toUpper() == QLatin1String("KG") && insuficiente)
        falha(QStringLiteral("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: ") +
                  formatFloat(QStringLiteral("#####0.00"), origem.pesoRecepcionado) +
                  QStringLiteral(" Kg, Quantidade Produzida ") +
                  formatFloat(QStringLiteral("#####0.00"), origem.pesoProduzido) +
                  QStringLiteral(" Kg. Ordem de Recebimento ") +
                  floatToStr(origem.idOrdemRecebimento) + QStringLiteral(" de ") +
                  dateTimeToStr(origem.dataRecebimento) + QStringLiteral(" ID. Rastreio: ") +
                  floatToStr(origem.idRastreioOrigem),
              18);
}

// Checks that the order received enough returnable material to cover the weight going back to
// stock. Its row is unflagged, so a label refused earlier is still tested here. A database error
// leaves the verdict unchanged.
void TValidacaoEtiqueta::checaSaldoRetorno()
{
    try {
        TQuery q(m_job.banco());
        // Gives one row per production order: the weighed entries whose piece type is configured
        // as returnable to this product for the company, less what was already returned. Both sums
        // turn null into 0, which also matters for the sort: PostgreSQL puts nulls first in
        // descending order, and the code reads only the first row.
        q.SQL() << QStringLiteral(R"(SELECT /*PRG #8214*/ OP.ID_ORDEM_PRODUCAO,
       COALESCE(PE.PESO_ENTRADA,0) PESO_ENTRADA,
       COALESCE(PE.PESO_ENTRADA,0) - COALESCE((SELECT SUM(R.PESO_RETORNO)
                                                 FROM NORVA_PEC.ENTRADA_DESOSSA_RETORNO R
                                                WHERE R.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO),0) SALDO_RETORNO
  FROM NORVA_PCP.ORDEM_PRODUCAO OP
  JOIN NORVA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = OP.ID_TABELA_PCP
  LEFT JOIN LATERAL (SELECT SUM(PD.PESO) PESO_ENTRADA
                       FROM NORVA_PEC.PESAGEM_DESOSSA PD
                       JOIN NORVA_VEN.PRODUTO PP ON PP.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO
                       JOIN NORVA_PCP.PARAMETROS_PRODUTO_RETORNO PR ON PR.TIPO_PECA_RETORNO = PP.TIPO_PECA
                       JOIN NORVA_PCP.PARAMETROS PA ON PA.ID_PARAMETROS = PR.ID_PARAMETROS
                      WHERE PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO
                        AND PA.CODIGO_EMPRESA = T.CODIGO_EMPRESA
                        AND PR.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO) PE ON TRUE
 WHERE OP.ID_TABELA_PCP = :ID_TABELA_PCP
 ORDER BY SALDO_RETORNO DESC)");
        q.ParamByName(QStringLiteral("ID_TABELA_PCP")).setAsFloatOrNull(e.idTabelaPcp);
        q.ParamByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(e.sequencialProduto);
        q.Open();
        // With no production order under this programming there is no balance to compare, and the
        // check ends without a verdict.
        if (q.Eof())
            return;
        const double saldo = q.FieldByName(QStringLiteral("SALDO_RETORNO")).asFloat();
        // The first row holds the largest balance, so the return must fit in a single order;
        // balances are not added up. With 12 and 30 available, a return of 25 passes, while 31 is
        // refused and the message reports the missing 1.000, not the full weight.
        if (gramas(saldo) < gramas(e.pesoRetornoMateriaPrima))
            falha(QStringLiteral("Atenção! Não há saldo para realizar o Retorno de Estoque. Para "
                                 "esta operação é necessário que exista ao menos ") +
                      formatFloat(QStringLiteral("#,##0.000"), e.pesoRetornoMateriaPrima - saldo) +
                      QStringLiteral("Kg lançados na Entrada da Produção !"),
                  25);
    } catch (const std::exception&) {
    }
}

} // namespace norva
