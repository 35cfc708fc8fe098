/*
 * Finds the production order for a product and keeps the list of orders from which the operator
 * can choose. LocalizaOrdemProducao drives it: ordensDefault or prioridade gives the candidates,
 * assume takes the first, reconstroiLista fills the selector, and verificaOrdemAtual checks the
 * order shown there. The candidates reach the list query through the database table
 * norva.clausula_in, so they must be written there before abreOrdemProducao runs. The result is in
 * vIdTabelaPcP, generica and data_etiqueta_informada_op, which change together, and
 * ordemLocalizada tells listeners about it. The window may run product entry again from inside a
 * search, and the old and new code fields keep that from rebuilding the list twice.
 */
#include "OrdemProducao.h"

#include "DiaProducao.h"
#include "Exceptions.h"
#include "Mensagens.h"
#include "Norva.h"
#include "Query.h"
#include "Texto.h"

namespace norva {

namespace {

// Key of this list's rows in norva.clausula_in. abreOrdemProducao has the same 9 written in its
// SQL, so both must change together.
constexpr int kChaveOrdens = 9;

const QString kMensagemEncerrado =
    QStringLiteral("Produto encerrado e não existente em outra Ordem de Produção!");

// The production-control test of the order t under the parameters p.
const QString kControleProducao = QStringLiteral(
    "(%1 = 0 OR (%1 = 1"
    " AND norva_pcp.pkg_historico_horas_tabela_pcp__situacao_tabela_pcp(t.id_tabela_pcp)"
    " = 'Iniciada'"
    " AND norva_pcp.pkg_historico_horas_tabela_pcp__situacao_historico(t.id_tabela_pcp)"
    " IN ('S', 'A')))");

} // namespace

// Each change of the current row, by click or by code, sets the pallet button from that row, so
// the methods that call setAtual need not do it.
TOrdemProducao::TOrdemProducao(TJanelaOrdem& janela, QObject* parent)
    : QObject(parent), m_janela(janela)
{
    connect(&m_ordens, &TOrdensModel::atualAlterado, this, [this](int linha) {
        // Q_OrdemProducaoAfterScroll.
        m_janela.mostraBotaoPallet(
            m_ordens.campo(linha, QStringLiteral("imprime_etiqueta_pallet")).toDouble() == 1);
    });
}

// Copies the three values that describe the located order and must stay in step. The candidate's
// item is not kept; those who need it read it from the candidate or the list.
void TOrdemProducao::assume(const Candidata& c)
{
    generica = c.generica;
    vIdTabelaPcP = c.ordem;
    data_etiqueta_informada_op = c.dataEtiqueta;
}

// Returns the candidates with the best first, as the caller assumes the first one. The ordem
// column ranks before the priorities: an order of priority 3 programmed for the production day
// comes before an undated one of priority 1. An order of the day can come from both halves; the IN
// of abreOrdemProducao still lists it without repeating its rows.
QList<TOrdemProducao::Candidata> TOrdemProducao::ordensDefault(const QString& codigo)
{
    // Both halves: active items of the product (any product for "0") of active orders of
    // the line, for the step (any for 0). First the orders programmed for the production
    // day, under the line company's parameters; then any active order.
    const QString comum =
        QStringLiteral("   AND (pr.codigo_produto = :codigo_produto OR :codigo_produto = '0')"
                       "   AND i.situacao = 'A' AND t.situacao = 'A'"
                       "   AND t.id_linha_producao = :id_linha_producao"
                       "   AND (coalesce(i.id_processo, 0) = :id_processo OR :id_processo = 0)");
    // The text ends in a comma, so that each half can add its own ordem value. Both halves share
    // it because UNION ALL needs the same columns on each side.
    const QString colunas = QStringLiteral(
        "SELECT t.id_tabela_pcp, i.id_item_tabela_pcp,"
        "       CASE WHEN t.data_programacao IS NULL THEN 1 ELSE 0 END generica,"
        "       t.id_linha_producao, i.data_etiqueta, t.prioridade, i.prioridade_producao, ");
    TQuery q;
    // arg() puts the parameter in both places of kControleProducao. At 0 the order passes
    // untested; at 1 it must be started and have a history state of S or A.
    q.SQL() << QStringLiteral("SELECT /*PRG# 4902*/ x.* FROM (")
            << colunas + QStringLiteral("1 ordem")
            << QStringLiteral("  FROM norva_pcp.tabela_pcp t")
            << QStringLiteral("  JOIN norva_pcp.item_tabela_pcp i ON i.id_tabela_pcp = "
                              "t.id_tabela_pcp")
            << QStringLiteral("  JOIN norva_ven.produto pr ON pr.sequencial_produto = "
                              "i.sequencial_produto")
            << QStringLiteral("  JOIN norva_pcp.linha_producao l ON l.id_linha_producao = "
                              "t.id_linha_producao")
            << QStringLiteral("  JOIN norva_pcp.parametros p ON p.codigo_empresa = "
                              "l.codigo_empresa")
            << QStringLiteral(" WHERE t.data_programacao = :data") << comum
            << QStringLiteral("   AND ") +
                   kControleProducao.arg(QStringLiteral("coalesce(p.utiliza_controle_producao, 0)"))
            << QStringLiteral(" UNION ALL") << colunas + QStringLiteral("2 ordem")
            << QStringLiteral("  FROM norva_pcp.tabela_pcp t")
            << QStringLiteral("  JOIN norva_pcp.item_tabela_pcp i ON i.id_tabela_pcp = "
                              "t.id_tabela_pcp")
            << QStringLiteral("  JOIN norva_ven.produto pr ON pr.sequencial_produto = "
                              "i.sequencial_produto")
            << QStringLiteral("  JOIN norva_pcp.parametros p ON p.codigo_empresa = "
                              ":codigo_empresa")
            << QStringLiteral(" WHERE 1 = 1") << comum
            << QStringLiteral("   AND ") +
                   kControleProducao.arg(QStringLiteral("p.utiliza_controle_producao"))
            << QStringLiteral(") x ORDER BY x.ordem, x.prioridade, x.prioridade_producao");
    q.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(contexto.codigoEmpresa);
    q.ParamByName(QStringLiteral("codigo_produto")).setAsString(codigo);
    q.ParamByName(QStringLiteral("data")).setAsDate(diaProducao(contexto.codigoEmpresa));
    q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(contexto.idLinhaProducao);
    // processoFiltro() at 0 switches the step filter off; any other value must equal the item's
    // step, with an item without a step counted as 0.
    q.ParamByName(QStringLiteral("id_processo")).setAsFloat(contexto.processoFiltro());
    q.Open();
    QList<Candidata> lista;
    for (; !q.Eof(); q.Next()) {
        // The values follow the field order of Candidata: order, item, generic mark, and whether
        // the item has a label date. The last is a yes or no, not the date itself.
        lista.append({q.FieldByName(QStringLiteral("id_tabela_pcp")).asFloat(),
                      q.FieldByName(QStringLiteral("id_item_tabela_pcp")).asFloat(),
                      q.FieldByName(QStringLiteral("generica")).asFloat(),
                      !q.FieldByName(QStringLiteral("data_etiqueta")).isNull()});
    }
    return lista;
}

// The wider search: active orders of the line for this exact product, whatever their programming
// date, with no "0" for any product. Unlike ordensDefault, it also asks the database whether the
// order is visible in the shift. A line company without parameters counts as having no production
// control, thanks to the LEFT JOIN and the coalesce.
QList<TOrdemProducao::Candidata> TOrdemProducao::prioridade(const QString& codigo)
{
    TQuery q;
    // The 3 in the ORDER BY is the third column selected, data_etiqueta_item. Between equal
    // priorities the earlier label date wins, and an item without a date is placed as if it had
    // today's. Adding a column before it would change the order.
    q.SQL()
        << QStringLiteral("SELECT /*PRG# 4902*/ t.id_tabela_pcp, t.prioridade,")
        << QStringLiteral("       date_trunc('day', coalesce(i.data_etiqueta, "
                          "norva.sysdate())) data_etiqueta_item,")
        << QStringLiteral("       i.id_item_tabela_pcp,")
        << QStringLiteral("       CASE WHEN t.data_programacao IS NULL THEN 1 ELSE 0 END generica,")
        << QStringLiteral("       i.data_etiqueta, t.descricao")
        << QStringLiteral("  FROM norva_pcp.tabela_pcp t")
        << QStringLiteral("  JOIN norva_pcp.linha_producao l ON l.id_linha_producao = "
                          "t.id_linha_producao")
        << QStringLiteral("  JOIN norva_pcp.item_tabela_pcp i ON i.id_tabela_pcp = "
                          "t.id_tabela_pcp")
        << QStringLiteral("  JOIN norva_ven.produto pr ON pr.sequencial_produto = "
                          "i.sequencial_produto")
        << QStringLiteral("  LEFT JOIN norva_pcp.parametros p ON p.codigo_empresa = "
                          "l.codigo_empresa")
        << QStringLiteral(" WHERE i.situacao = 'A' AND t.situacao = 'A'")
        << QStringLiteral("   AND pr.codigo_produto = :codigo_produto")
        << QStringLiteral("   AND t.id_linha_producao = :id_linha_producao")
        << QStringLiteral("   AND (coalesce(i.id_processo, 0) = :id_processo OR :id_processo = 0)")
        << QStringLiteral("   AND coalesce(norva_pcp.pkg_linha_producao__visualizaopturno(")
        << QStringLiteral("           t.id_tabela_pcp, t.id_linha_producao, 'I'), 1) = 1")
        << QStringLiteral("   AND ") +
               kControleProducao.arg(QStringLiteral("coalesce(p.utiliza_controle_producao, 0)"))
        << QStringLiteral(" ORDER BY t.prioridade, i.prioridade_producao, 3");
    q.ParamByName(QStringLiteral("codigo_produto")).setAsString(codigo);
    q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(contexto.idLinhaProducao);
    q.ParamByName(QStringLiteral("id_processo")).setAsFloat(contexto.processoFiltro());
    q.Open();
    QList<Candidata> lista;
    for (; !q.Eof(); q.Next()) {
        lista.append({q.FieldByName(QStringLiteral("id_tabela_pcp")).asFloat(),
                      q.FieldByName(QStringLiteral("id_item_tabela_pcp")).asFloat(),
                      q.FieldByName(QStringLiteral("generica")).asFloat(),
                      !q.FieldByName(QStringLiteral("data_etiqueta")).isNull()});
    }
    return lista;
}

// Refills the selector when the product or the item differs from those the list was built for.
// With both unchanged, or with no product, the list and its current row stay as they are.
void TOrdemProducao::reconstroiLista(const QList<Candidata>& candidatas, double lembrada)
{
    if ((codigo_produto_new == codigo_produto_old &&
         id_item_tabela_pcp_new == id_item_tabela_pcp_old) ||
        codigo_produto_new.isEmpty())
        return;
    codigo_produto_old = codigo_produto_new;
    id_item_tabela_pcp_old = id_item_tabela_pcp_new;
    // The key is emptied first; otherwise the orders of the previous product would stay in the
    // selector with the new ones.
    LimpaClausulaIn(kChaveOrdens);
    for (const Candidata& c : candidatas)
        InsereClausulaIn(kChaveOrdens, c.ordem);
    abreOrdemProducao();
    // Both item fields name the item the list was built for: an entry that ran again inside
    // this search (the EAN retry) must not make the caller rebuild the list it just built.
    id_item_tabela_pcp_new = m_ordens.campo(0, QStringLiteral("id_item_tabela_pcp")).toString();
    id_item_tabela_pcp_old = id_item_tabela_pcp_new;
    // The order that was current before the search is chosen again if the operator may select.
    // With order 120 remembered and now in row 2, row 2 is chosen; with the selector disabled or
    // the order gone, row 0; with no rows, -1.
    const int linha = seletorHabilitado() ? m_ordens.localiza(lembrada) : -1;
    m_ordens.setAtual(linha >= 0 ? linha : (m_ordens.rowCount() > 0 ? 0 : -1));
}

// Runs the whole search for a product. The order default candidates, priority candidates, EAN
// retry is the order of preference, and the list, the checks and the slaughter lots follow from
// the result. At the end the operator's choice in the selector overrides the order found.
void TOrdemProducao::LocalizaOrdemProducao(const QString& codigo_produto)
{
    // Read before anything else, because rebuilding the list replaces the rows it comes from.
    const double lembrada = m_ordens.ordemAtual();
    // Marks "nothing located" until assume or the selector sets an order; TOrdemEntradaProducao
    // tests for a value of 0 or less.
    vIdTabelaPcP = -1;
    // With no code given or the product field empty, "0" makes ordensDefault accept any product.
    const QString codigo = !codigo_produto.isEmpty() && !m_janela.campoProduto().isEmpty()
                               ? codigo_produto
                               : QStringLiteral("0");
    const QList<Candidata> padrao = ordensDefault(codigo);
    QList<Candidata> prioritarias;
    // Process type "I" passes over the default orders even when there are some and goes straight
    // to the search by priority.
    if (!padrao.isEmpty() && padrao.first().ordem != 0 && contexto.tipoProcesso != u"I") {
        assume(padrao.first());
        reconstroiLista(padrao, lembrada);
    } else {
        // Gets the code as it was passed, since this query has no meaning for "0".
        prioritarias = prioridade(codigo_produto);
        if (!prioritarias.isEmpty() && prioritarias.first().ordem != 0)
            assume(prioritarias.first());
        else
            LocalizaProximaOrdem();
        // If the EAN retry already built the list, the old and new fields agree and this call
        // returns, so an empty prioritarias does not wipe the list the retry made.
        reconstroiLista(prioritarias, lembrada);
    }

    // Comes after the rebuild because it checks the order that is current in the selector, which
    // can differ from the one assumed above.
    verificaOrdemAtual(codigo_produto);

    emit seletorHabilitadoAlterado(seletorHabilitado());
    m_janela.configuraPainelLoteAbate();
    preparaLoteOrdem(m_ordens.ordemAtual());

    // The list is tested as well as the two results: orders found by the EAN retry appear there
    // and not in the local lists, and the operator must not be told that none exists.
    if (padrao.isEmpty() && prioritarias.isEmpty() && m_ordens.rowCount() == 0) {
        m_janela.mensagem(QStringLiteral("Não existe Ordem de Produção ativa para o Produto ") +
                              codigo_produto + QStringLiteral("!"),
                          13);
        m_janela.fechaEntrada();
        m_janela.limpaProdutoEtiquetaInterna();
    } else if (m_ordens.rowCount() > 0 && m_ordens.atual() < 0) {
        m_ordens.setAtual(0);
    }

    // The order the selector shows is the operator's choice.
    if (seletorHabilitado() && m_ordens.ordemAtual() > 0 && m_ordens.ordemAtual() != vIdTabelaPcP) {
        // Same three values as assume, taken from the current row. If the search assumed order 50
        // and the selector stands on 62, the result becomes 62.
        generica = m_ordens.campoAtual(QStringLiteral("generica")).toDouble();
        vIdTabelaPcP = m_ordens.ordemAtual();
        data_etiqueta_informada_op = !m_ordens.campoAtual(QStringLiteral("data_etiqueta")).isNull();
    }
    // Sent last, when vIdTabelaPcP and its companions have their final values.
    emit ordemLocalizada();
}

// Checks the order in the selector: an inactive one closes the entry and blocks corrections, any
// other sets how the slaughter date is shown. The production summary is loaded in both cases.
void TOrdemProducao::verificaOrdemAtual(const QString& codigo_produto)
{
    // Reset before the early return, so that with no order the mark of the previous product does
    // not remain.
    v_imprime_data_abate_reprocesso = false;
    const double ordem = m_ordens.ordemAtual();
    if (ordem == 0)
        return;
    TQuery q;
    // LEFT JOIN LATERAL takes at most one item of the product, the first by production priority,
    // and keeps the order's row even if the product is not in it. The situation can therefore be
    // tested without an item.
    q.SQL() << QStringLiteral("SELECT /*PRG# 4902*/ t.situacao, t.operacao,")
            << QStringLiteral("       coalesce(i.data_abate, date_trunc('day', norva.sysdate())) "
                              "data_abate,")
            << QStringLiteral("       i.imprimir_data_abate_reprocesso")
            << QStringLiteral("  FROM norva_pcp.tabela_pcp t")
            << QStringLiteral("  LEFT JOIN LATERAL (SELECT it.data_abate, "
                              "it.imprimir_data_abate_reprocesso")
            << QStringLiteral("                       FROM norva_pcp.item_tabela_pcp it")
            << QStringLiteral("                       JOIN norva_ven.produto pr")
            << QStringLiteral("                         ON pr.sequencial_produto = "
                              "it.sequencial_produto")
            << QStringLiteral("                      WHERE it.id_tabela_pcp = t.id_tabela_pcp")
            << QStringLiteral("                        AND pr.codigo_produto = :codigo_produto")
            << QStringLiteral("                      ORDER BY it.prioridade_producao LIMIT 1) i "
                              "ON true")
            << QStringLiteral(" WHERE t.id_tabela_pcp = :id_tabela_pcp");
    q.ParamByName(QStringLiteral("codigo_produto")).setAsString(codigo_produto);
    q.ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloat(ordem);
    q.Open();
    if (q.FieldByName(QStringLiteral("situacao")).asString() == u"I") {
        m_janela.mensagem(QStringLiteral("A Ordem de Produção escolhida como padrão (") +
                              m_ordens.textoAtual() + QStringLiteral(") está Inativa! "),
                          13);
        m_janela.fechaEntrada();
        m_janela.bloqueiaCorrecoes();
    } else {
        // Kept as a variant to tell null from 0: 1 shows the date if the station permits it, 0
        // hides it, and null leaves the window as it is.
        const QVariant imprime =
            q.FieldByName(QStringLiteral("imprimir_data_abate_reprocesso")).asVariant();
        if (imprime.toDouble() == 1 && permiteDataAbateImpresEtq) {
            std::optional<QDateTime> data;
            if (codigo_produto != codigo_produto_old)
                data = q.FieldByName(QStringLiteral("data_abate")).asDateTime();
            v_imprime_data_abate_reprocesso = true;
            m_janela.mostraDataAbate(true, data);
        } else if (!imprime.isNull() && imprime.toDouble() == 0) {
            m_janela.mostraDataAbate(false, std::nullopt);
        }
    }
    BuscaResumoProducao(QString(), ordem);
}

// Second chance for text that matched no order: it is tried as an EAN and, if it is one, replaced
// by the product code before the search by priority. When nothing is found, the order fields keep
// their values.
void TOrdemProducao::LocalizaProximaOrdem()
{
    const QString campo = Trim(m_janela.campoProduto());
    TQuery ean;
    ean.SQL() << QStringLiteral("SELECT /*PRG# 4902*/ P.CODIGO_PRODUTO")
              << QStringLiteral("  FROM NORVA_VEN.PRODUTO P, NORVA_VEN.PRODUTO_EAN E")
              << QStringLiteral(" WHERE P.SEQUENCIAL_PRODUTO = E.SEQUENCIAL_PRODUTO")
              << QStringLiteral("   AND E.CODIGO_EAN = :CODIGO_BARRA");
    ean.ParamByName(QStringLiteral("CODIGO_BARRA")).setAsString(campo);
    ean.Open();
    const QString traduzido =
        ean.Eof() ? QString() : ean.FieldByName(QStringLiteral("CODIGO_PRODUTO")).asString();
    // Text that is not a known EAN is searched as a product code.
    const QList<Candidata> achadas = prioridade(ean.Eof() ? campo : traduzido);
    if (!achadas.isEmpty() && achadas.first().ordem != 0) {
        assume(achadas.first());
        // While replicating, the product details are reopened for the item found, and a failure to
        // reopen them ends the replication. Otherwise the product entry is run again, which can
        // come back into LocalizaOrdemProducao before this call returns.
        if (m_janela.replicar() != 0) {
            if (!m_janela.reabreDetalhesProduto(m_ordens.ordemAtual(), achadas.first().item,
                                                traduzido.isEmpty() ? campo : traduzido)) {
                m_janela.encerraReplicacao(false);
                m_janela.mensagem(kMensagemEncerrado, 13);
            }
        } else {
            m_janela.defineCampoProduto(traduzido);
            m_janela.entradaProduto();
        }
    } else if (m_janela.replicar() == 1 && m_janela.multiplasEtiquetas()) {
        m_janela.encerraReplicacao(true);
        m_janela.mensagem(kMensagemEncerrado, 13);
    }
}

// Closes the item once its quantity has been produced, then asks the database to close the order.
// The second step does not depend on the first: it runs whenever the selector has an order. With
// an empty product field nothing is done.
void TOrdemProducao::VerificaQuantidadeProduzida(double idItemTabelaPcp, double sequencialProduto)
{
    if (Trim(m_janela.campoProduto()).isEmpty())
        return;
    TQuery q;
    // Unit 'U' counts entries and the others sum their weight, in both cases those with producao =
    // 1. For a target of 500 by weight, 498.5 gives 0 and 500.2 gives 1. The inner coalesce makes
    // an item without entries weigh 0 instead of null.
    q.SQL() << QStringLiteral("SELECT /*PRG# 4902*/ CASE WHEN coalesce(i.quantidade_produzir, 0)")
            << QStringLiteral("         <= CASE WHEN i.tipo_unidade_medida = 'U'")
            << QStringLiteral("                 THEN (SELECT count(*) FROM norva_pcp.lote_entrada "
                              "le")
            << QStringLiteral("                        WHERE le.id_item_tabela_pcp = "
                              "i.id_item_tabela_pcp")
            << QStringLiteral("                          AND le.producao = 1)")
            << QStringLiteral("                 ELSE coalesce((SELECT sum(le.peso) FROM "
                              "norva_pcp.lote_entrada le")
            << QStringLiteral("                                 WHERE le.id_item_tabela_pcp = "
                              "i.id_item_tabela_pcp")
            << QStringLiteral("                                   AND le.producao = 1), 0) END")
            << QStringLiteral("       THEN 1 ELSE 0 END atingida")
            << QStringLiteral("  FROM norva_pcp.item_tabela_pcp i")
            << QStringLiteral(" WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp")
            << QStringLiteral("   AND i.sequencial_produto = :sequencial_produto");
    q.ParamByName(QStringLiteral("id_item_tabela_pcp")).setAsFloat(idItemTabelaPcp);
    q.ParamByName(QStringLiteral("sequencial_produto")).setAsFloat(sequencialProduto);
    q.Open();
    if (!q.Eof() && q.FieldByName(QStringLiteral("atingida")).asFloat() == 1) {
        TQuery u;
        // Situation 'C' takes the item out of later searches: the candidate queries ask for 'A',
        // and the selector's list leaves 'C' out.
        u.SQL() << QStringLiteral("update /*PRG# 4902*/ norva_pcp.item_tabela_pcp")
                << QStringLiteral("   set situacao = 'C'")
                << QStringLiteral(" where id_item_tabela_pcp = :id_item_tabela_pcp")
                << QStringLiteral("   and sequencial_produto = :sequencial_produto");
        u.ParamByName(QStringLiteral("id_item_tabela_pcp")).setAsFloat(idItemTabelaPcp);
        u.ParamByName(QStringLiteral("sequencial_produto")).setAsFloat(sequencialProduto);
        u.ExecSQL();
    }
    if (m_ordens.ordemAtual() != 0) {
        // Autocommit: the block's commit has nothing left to do.
        TQuery e;
        e.SQL() << QStringLiteral(
            "SELECT /*PRG# 4902*/ "
            "norva_pcp.pkg_tabela_pcp__encerra_ordem_producao(:id_tabela_pcp)");
        e.ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloat(m_ordens.ordemAtual());
        // The order is closed by a function called in a SELECT, so opening the query is what runs
        // it; no result is read.
        e.Open();
    }
}

// The order is the one value that changes from call to call; terminal, steps and process come from
// the station's context. The user name is not used.
void TOrdemProducao::BuscaResumoProducao(const QString& /*NomeUser*/, double vIdOp)
{
    m_resumo.abre(vIdOp, contexto.nomeTerminal, contexto.etapasVisiveis, contexto.idProcesso);
}

// Reloads the slaughter lots of the order, highest number first, and must be called again whenever
// the selector's order changes. The GROUP BY gives a lot once even when several production orders
// of the same idTabelaPcp use it.
void TOrdemProducao::preparaLoteOrdem(double idTabelaPcp)
{
    TQuery q;
    q.SQL() << QStringLiteral("SELECT /*PRG# 4902*/ lo.numero_lote, opl.id_lote_abate, "
                              "lo.sequencia")
            << QStringLiteral("  FROM norva_pcp.ordem_producao op")
            << QStringLiteral("  JOIN norva_pcp.ordem_producao_lote opl ON opl.id_ordem_producao "
                              "= op.id_ordem_producao")
            << QStringLiteral("  JOIN norva_pec.lote_abate lo ON lo.id_lote_abate = "
                              "opl.id_lote_abate")
            << QStringLiteral(" WHERE op.id_tabela_pcp = :id_tabela_pcp")
            << QStringLiteral(" GROUP BY lo.numero_lote, opl.id_lote_abate, lo.sequencia")
            << QStringLiteral(" ORDER BY lo.numero_lote DESC");
    q.ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloat(idTabelaPcp);
    q.Open();
    // Cleared even when the query has no rows, so lots of the previous order do not stay.
    m_lotes.clear();
    for (; !q.Eof(); q.Next()) {
        m_lotes.push_back({q.FieldByName(QStringLiteral("numero_lote")).asFloat(),
                           q.FieldByName(QStringLiteral("id_lote_abate")).asFloat(),
                           q.FieldByName(QStringLiteral("sequencia")).asFloat()});
    }
}

// Loads the selector from the orders stored under the key, with the data of the product's open
// item. codigo_produto_new must be set and the key filled before the call.
void TOrdemProducao::abreOrdemProducao()
{
    TQuery q;
    // The product and 'C' tests are in the ON part, so an order without an open item of the
    // product stays in the list with null item columns; in the WHERE they would drop it.
    // row_number ranks the rows by priority, and a line that does not permit selection keeps row 1
    // alone: of three orders, one is shown. Orders programmed after today are left out.
    q.SQL()
        << QStringLiteral("SELECT /*PRG# 4902*/ x.* FROM (")
        << QStringLiteral("SELECT t.id_tabela_pcp, concat(t.id_tabela_pcp, ' - ', t.descricao) "
                          "descricao,")
        << QStringLiteral("       t.operacao, t.prioridade,")
        << QStringLiteral("       CASE WHEN t.data_programacao IS NULL THEN 1 ELSE 0 END generica,")
        << QStringLiteral("       i.id_item_tabela_pcp, i.situacao, pr.codigo_produto, "
                          "i.prioridade_producao,")
        << QStringLiteral("       pr.codigo_almoxarifado, i.imprime_etiqueta_pallet, "
                          "i.id_layout_etiqueta_pallet,")
        << QStringLiteral("       i.quantidade_produzida_pallet,")
        << QStringLiteral("       CASE i.unidade_produzida_pallet WHEN 'C' THEN 'Cx' ELSE 'Kg' "
                          "END unidade_produzida_pallet,")
        << QStringLiteral("       coalesce(i.enderecar_automaticamente, 0) "
                          "enderecar_automaticamente,")
        << QStringLiteral("       i.id_endereco_almoxarifado, i.pallet_distinto,")
        << QStringLiteral("       d.exige_etiqueta_interna, i.data_etiqueta,")
        << QStringLiteral("       l.permite_selecionar_op,")
        << QStringLiteral("       row_number() OVER (ORDER BY t.prioridade, "
                          "i.prioridade_producao, t.id_tabela_pcp) n")
        << QStringLiteral("  FROM norva_pcp.tabela_pcp t")
        << QStringLiteral("  JOIN norva_pcp.linha_producao l ON l.id_linha_producao = "
                          "t.id_linha_producao")
        << QStringLiteral("  LEFT JOIN (norva_pcp.item_tabela_pcp i")
        << QStringLiteral("             JOIN norva_ven.produto pr ON pr.sequencial_produto = "
                          "i.sequencial_produto)")
        << QStringLiteral("         ON i.id_tabela_pcp = t.id_tabela_pcp")
        << QStringLiteral("        AND pr.codigo_produto = :codigo_produto")
        << QStringLiteral("        AND i.situacao <> 'C'")
        << QStringLiteral("  LEFT JOIN norva_ven.ordem_venda ov ON ov.id_ordem_venda = "
                          "i.id_ordem_venda")
        << QStringLiteral("  LEFT JOIN norva_pec.destino_abate d ON d.id_destino_abate = "
                          "ov.id_destino_abate")
        << QStringLiteral(" WHERE t.id_tabela_pcp IN (SELECT c.numero FROM norva.clausula_in c")
        << QStringLiteral("                            WHERE c.chave = 9)")
        // Generic orders have no programming date and are listed too.
        << QStringLiteral("   AND (t.data_programacao IS NULL")
        << QStringLiteral("        OR t.data_programacao <= date_trunc('day', norva.sysdate()))")
        << QStringLiteral("   AND coalesce(norva_pcp.pkg_linha_producao__visualizaopturno(")
        << QStringLiteral("           t.id_tabela_pcp, t.id_linha_producao, 'I'), 1) = 1")
        << QStringLiteral(") x WHERE x.permite_selecionar_op = 1 OR x.n = 1")
        << QStringLiteral(" ORDER BY x.n");
    q.ParamByName(QStringLiteral("codigo_produto")).setAsString(codigo_produto_new);
    q.Open();
    m_ordens.carrega(q);
    // Runs once the rows are loaded, since it decides by the first of them.
    apoOpen();
}

// The first row decides the pallet mode for the whole list. A row that prints no pallet label
// switches the mode off and needs no layout.
void TOrdemProducao::apoOpen()
{
    // Q_OrdemProducaoAfterOpen: a first row that prints pallet labels needs its layout, or
    // the company's active homogeneous pallet layout.
    if (m_ordens.campo(0, QStringLiteral("imprime_etiqueta_pallet")).toDouble() != 1) {
        m_janela.modoPallet(false);
        return;
    }
    // The item's own layout is enough; the company's is looked up when the item has none, and it
    // must be active.
    bool temLayout = !m_ordens.campo(0, QStringLiteral("id_layout_etiqueta_pallet")).isNull();
    if (!temLayout) {
        TQuery q;
        q.SQL() << QStringLiteral("SELECT /*PRG# 4902*/ 1 FROM norva_pcp.parametros p")
                << QStringLiteral("  JOIN norva_ven.layout_exp l ON l.id_layout_exp = "
                                  "p.layout_pallet_homogeneo")
                << QStringLiteral(" WHERE p.codigo_empresa = :codigo_empresa AND l.ativo = 1");
        q.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(contexto.codigoEmpresa);
        q.Open();
        temLayout = !q.Eof();
    }
    if (!temLayout) {
        MensagemPadrao(QStringLiteral("Não existe Layout Pallet Homogêneo configurado nos "
                                      "parametros de produção ou o mesmo encontra-se Inativo!"),
                       15, false);
        // Entry is closed before Abort, which leaves this method and its callers. reconstroiLista
        // then stops before it chooses a current row.
        m_janela.fechaEntrada();
        Abort();
    }
    m_janela.modoPallet(true);
}

// Taken when the selector gets the focus, before a click can move the current row.
void TOrdemProducao::cmbPrioridadeOPEnter()
{
    id_tabela_pcp_old = m_ordens.campoAtual(QStringLiteral("id_tabela_pcp")).toString();
}

// The operator's choice replaces the order found by the search. The row is made current first, as
// all the reads below take their values from it; then the product details, the slaughter lots and
// the production date are brought in line with the new order.
void TOrdemProducao::cmbPrioridadeOPClick(int linha)
{
    m_ordens.setAtual(linha);
    m_janela.entraCampoProduto();
    const double ordem = m_ordens.ordemAtual();
    // A row without an order changes no order field and sends no signal.
    if (ordem > 0) {
        generica = m_ordens.campoAtual(QStringLiteral("generica")).toDouble();
        vIdTabelaPcP = ordem;
        data_etiqueta_informada_op = !m_ordens.campoAtual(QStringLiteral("data_etiqueta")).isNull();
        emit ordemLocalizada();
    }
    m_janela.reabreDetalhesProduto(
        ordem, m_ordens.campoAtual(QStringLiteral("id_item_tabela_pcp")).toDouble(),
        codigo_produto_new);
    preparaLoteOrdem(ordem);
    m_janela.atualizaDataProducao();
}

// Empties the list by clearing the key and running the normal query again, which then matches no
// order. Going through abreOrdemProducao also lets apoOpen put the pallet mode right.
void TOrdemProducao::esvaziaLista()
{
    m_ordens.setAtual(-1);
    LimpaClausulaIn(kChaveOrdens);
    abreOrdemProducao();
    // No longer names the old item, so reconstroiLista sees a difference from
    // id_item_tabela_pcp_old and can rebuild the list even for the same product.
    id_item_tabela_pcp_new = m_ordens.campo(0, QStringLiteral("id_item_tabela_pcp")).toString();
}

// Compares the line by its text. The same line again keeps the list and returns false; a different
// one empties the list, disables the selector and returns true.
bool TOrdemProducao::trocaLinha(const QString& textoLinha)
{
    if (textoLinha == m_ultimaLinha)
        return false;
    esvaziaLista();
    emit seletorHabilitadoAlterado(false);
    // Recorded after the list is emptied: if that fails with an exception, the next call still
    // sees a change and tries again.
    m_ultimaLinha = textoLinha;
    return true;
}

// Both candidate searches filter by step, so a list built for the previous step no longer holds.
void TOrdemProducao::trocaProcesso()
{
    esvaziaLista();
}

} // namespace norva
