/*
 * Builds one label request from the station's current state and starts the job that takes it.
 * ImprimeEtiqueta gathers weights, box number, dates, lot, layouts and window components, hands
 * the request over, and lets aposInicio reset the state for the next box. Lot, process and layout
 * are queried when needed, while product details and weights are used as product entry and
 * weighing left them. VerificaPrateleira has to run before ImprimeEtiqueta, because its two shelf
 * fields are copied into the request.
 */
#include "EmissaoEtiqueta.h"

#include "Arredondamento.h"
#include "Database.h"
#include "EntradaProduto.h"
#include "Estacao.h"
#include "ExtensaoEstacao.h"
#include "FormatSettings.h"
#include "GeraEtiquetaTesteira.h"
#include "JanelaEstacao.h"
#include "Norva.h"
#include "NumeracaoValidacao.h"
#include "Query.h"

#include <cmath>

namespace norva {

using namespace Qt::StringLiterals;

namespace {

QDateTime meiaNoite(const QDate& dia)
{
    return QDateTime(dia, QTime(0, 0));
}

// The lot number shown in Label22; 0 when it is no number.
double numeroLote(const TJanelaEstacao& janela)
{
    // Text that is no number, a blank included, ends as 0, and parametroLote then searches for lot
    // 0.
    double numero = 0;
    if (!tryStrToFloat(janela.texto(TControle::Label22), &numero))
        numero = 0;
    return numero;
}

} // namespace

// CheckBox5 is tested first, so a box at the standard weight is recorded as such even while the
// scale still holds a stable reading. Without a connection, or with an empty reading, the weight
// counts as typed and the scale fields keep their defaults.
TEvidenciaPesagem TEmissaoEtiqueta::evidenciaPesagem(double tara) const
{
    TEstacao& s = m_estacao;
    TEvidenciaPesagem v;
    v.tara = tara;
    v.origemTara = u"cadastro"_s;
    TConexaoBalanca* conexao = s.balanca.conexao();
    if (s.janela().marcado(TControle::CheckBox5)) {
        v.origem = u"peso_padrao"_s;
    } else if (conexao && !conexao->rotinas().leituraEstavel().vazia()) {
        v.origem = u"balanca"_s;
        v.balanca = conexao->origemLeituras();
        v.protocolo = conexao->rotinas().protocolo();
        v.leitura = conexao->rotinas().leituraEstavel();
    } else {
        v.origem = u"digitado"_s;
    }
    return v;
}

// Reads the lot number on the window now, not the id kept in lotes.parametro_lote, so a lot
// changed on the window counts from the next call.
TRegistro TEmissaoEtiqueta::parametroLote() const
{
    TQuery q;
    q.SQL() << u"SELECT /*PRG# 4902*/ VALIDA_PESO, RETORNO_MATERIA_PRIMA"_s
            << u"  FROM NORVA_PCP.PARAMETRO_LOTE"_s << u" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"_s
            << u"   AND NUMERO_LOTE = :NUMERO_LOTE"_s;
    q.ParamByName(u"CODIGO_EMPRESA"_s).setAsFloat(m_estacao.contexto().codigoEmpresa);
    q.ParamByName(u"NUMERO_LOTE"_s).setAsFloat(numeroLote(m_estacao.janela()));
    q.Open();
    TRegistro lote;
    lote.le(q);
    return lote;
}

// The open and not-empty tests come first, so the field is read only from a record that has a row.
// One piece gives false, since there is nothing to divide.
bool TEmissaoEtiqueta::produtoPorPeca(double pecas) const
{
    const TRegistro& d = m_estacao.Q_DetalhesProduto;
    return d.aberto() && !d.vazio() && d.numero(u"RETORNO_MP_ETIQUETA_POR_PECA"_s) == 1 &&
           pecas > 1;
}

// The test on the loaded record runs first, so the lot is queried only for a product that
// qualifies. ImprimeEtiqueta writes out the same rule with the lot it has already read; change
// both together.
bool TEmissaoEtiqueta::etiquetaPorPeca(double pecas) const
{
    // The request divides the weights under this same rule: n labels that each carried the
    // whole weight would put the box n times into stock.
    return produtoPorPeca(pecas) && parametroLote().numero(u"RETORNO_MATERIA_PRIMA"_s) == 1;
}

TRegistro TEmissaoEtiqueta::processoLinha() const
{
    // Siblings: the line's processes grouped with this one.
    TQuery q;
    // A process without a group has a null AGRUPAR, which equals nothing in SQL, so its sibling
    // count is 0. The lowest SEQUENCIA wins when the process appears more than once on the line.
    q.SQL() << u"SELECT /*PRG# 4902*/ LP.IMPRIMIR_ETIQUETA, LP.AGRUPAR, LP.ID_PROCESSO,"_s
            << u"       (SELECT count(*) FROM NORVA_PCP.LINHA_PRODUCAO_PROCESSO I"_s
            << u"         WHERE I.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO"_s
            << u"           AND I.AGRUPAR = LP.AGRUPAR) POSSUI_PROCESSO_IRMAO"_s
            << u"  FROM NORVA_PCP.LINHA_PRODUCAO_PROCESSO LP"_s
            << u" WHERE LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"_s
            << u"   AND LP.ID_PROCESSO = :ID_PROCESSO"_s << u" ORDER BY LP.SEQUENCIA LIMIT 1"_s;
    q.ParamByName(u"ID_LINHA_PRODUCAO"_s).setAsFloat(m_estacao.contexto().idLinhaProducao);
    q.ParamByName(u"ID_PROCESSO"_s).setAsFloatOrNull(m_estacao.contexto().idProcesso);
    q.Open();
    TRegistro processo;
    processo.le(q);
    return processo;
}

// An unknown product code finds no row and counts as a product that prints no label.
bool TEmissaoEtiqueta::produtoImprimeEtiqueta(const QString& codigo_produto)
{
    TQuery q;
    q.SQL() << u"SELECT IMPRIMIR_ETIQUETA_PRODUCAO FROM NORVA_VEN.PRODUTO"_s
            << u"WHERE CODIGO_PRODUTO = :CODIGO_PRODUTO"_s;
    q.ParamByName(u"CODIGO_PRODUTO"_s).setAsString(codigo_produto);
    q.Open();
    return !q.Eof() && q.FieldByName(u"IMPRIMIR_ETIQUETA_PRODUCAO"_s).asFloat() == 1;
}

// An empty record means that the line has no row for the process, and that alone must not stop the
// label. A row that was found has to carry IMPRIMIR_ETIQUETA = 1.
bool TEmissaoEtiqueta::processoImprimeEtiqueta(const TRegistro& processo)
{
    return processo.vazio() || processo.numero(u"IMPRIMIR_ETIQUETA"_s) == 1;
}

// Product and process must both agree, but the process is asked only while pnlProcesso is visible.
// The product test comes first and saves the second query when it fails.
bool TEmissaoEtiqueta::ImprimirEtiqueta(const QString& codigo_produto)
{
    if (!produtoImprimeEtiqueta(codigo_produto))
        return false;
    return !m_estacao.janela().visivel(TControle::pnlProcesso) ||
           processoImprimeEtiqueta(processoLinha());
}

// Origins D and E look at the production parameter and M at the giblets one. Another origin, such
// as T, gives false whatever the parameters say.
bool TEmissaoEtiqueta::usaEstocagem() const
{
    const QString& origem = m_estacao.contexto().v_origem;
    const TRegistro& p = m_estacao.Q_Parametros;
    const bool producao =
        (origem == u"D"_s || origem == u"E"_s) && p.numero(u"UTILIZA_ESTOCAGEM_PRODUCAO"_s) == 1;
    const bool miudos = origem == u"M"_s && p.numero(u"UTILIZA_ESTOCAGEM_MIUDOS"_s) == 1;
    return producao || miudos;
}

// controla_prateleira is cleared before the first return, so a product without shelf storage does
// not inherit the answer of the one before. tipo_prateleira is written only when the product has
// shelf positions.
void TEmissaoEtiqueta::VerificaPrateleira()
{
    controla_prateleira = false;
    if (!usaEstocagem())
        return;
    const QVariant sequencial =
        RetornaCampo(u"NORVA_VEN.PRODUTO"_s, u"SEQUENCIAL_PRODUTO"_s, u"CODIGO_PRODUTO"_s,
                     m_estacao.janela().texto(TControle::Edit2).trimmed());
    TQuery q;
    // A count without GROUP BY gives exactly one row, so the fields can be read without testing
    // Eof. A product not found binds null, matches no shelf and gives 0 positions.
    q.SQL() << u"SELECT /*PRG# 4902*/ count(*) POSICOES,"_s
            << u"       count(*) FILTER (WHERE I.ID_LOTE_ENTRADA IS NULL) LIVRES"_s
            << u"  FROM NORVA_PCP.PRATELEIRA P"_s
            << u"  JOIN NORVA_PCP.ITEM_PRATELEIRA I ON I.ID_PRATELEIRA = P.ID_PRATELEIRA"_s
            << u" WHERE P.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO"_s;
    q.ParamByName(u"SEQUENCIAL_PRODUTO"_s).setAsFloatOrNull(sequencial);
    q.Open();
    if (q.FieldByName(u"POSICOES"_s).asFloat() == 0)
        return;
    controla_prateleira = true;
    // A position without an entry lot is free: with 10 positions and 3 of them free the type is P,
    // and with all 10 taken it is A.
    tipo_prateleira = q.FieldByName(u"LIVRES"_s).asFloat() > 0 ? u"P"_s : u"A"_s;
}

// Looks in two places: the product's item in the current production table, then the layout of the
// product's material. The material is consulted only when there is no item row, and 0 means that
// neither gave a layout.
double TEmissaoEtiqueta::escolheLayoutImpressao()
{
    const TRegistro& d = m_estacao.Q_DetalhesProduto;
    // The item's normal layout: this module never prints a reprocessing layout.
    TQuery item;
    // The product can appear in several items of the table; the lowest id decides, so items 40 and
    // 57 give the layout of 40.
    item.SQL() << u"SELECT /*PRG# 4902*/ I.ID_LAYOUT_EXP"_s
               << u"  FROM NORVA_PCP.ITEM_TABELA_PCP I"_s
               << u"  JOIN NORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"_s
               << u" WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO"_s
               << u"   AND I.ID_TABELA_PCP = :ID_TABELA_PCP"_s
               << u" ORDER BY I.ID_ITEM_TABELA_PCP LIMIT 1"_s;
    item.ParamByName(u"CODIGO_PRODUTO"_s).setAsString(d.texto(u"CODIGO_PRODUTO"_s));
    item.ParamByName(u"ID_TABELA_PCP"_s).setAsFloatOrNull(d.valor(u"ID_TABELA_PCP"_s));
    item.Open();
    if (!item.Eof())
        return item.FieldByName(u"ID_LAYOUT_EXP"_s).asFloat();

    TQuery material;
    material.SQL() << u"SELECT /*PRG# 4902*/ M.ID_LAYOUT_EXP, L.ATIVO"_s
                   << u"  FROM NORVA_VEN.PRODUTO P"_s
                   << u"  JOIN NORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"_s
                   << u"  JOIN NORVA_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP"_s
                   << u" WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO"_s;
    material.ParamByName(u"CODIGO_PRODUTO"_s).setAsString(d.texto(u"CODIGO_PRODUTO"_s));
    material.Open();
    if (material.Eof())
        return 0;
    const double id = material.FieldByName(u"ID_LAYOUT_EXP"_s).asFloat();
    if (material.FieldByName(u"ATIVO"_s).asFloat() == 0)
        m_estacao.janela().mensagemEstacao(
            u"Layout ("_s + QString::number(id, 'g', 15) +
                u") encontra-se Inativo! Alterar o layout no Produto Origem para prosseguir com "
                u"a copia!"_s,
            QString(), 0, true);
    return id;
}

// The joins drop items whose secondary layout is null or inactive, so the first item with an
// active one is taken. The answer is 0 when none is left, and no message is shown.
double TEmissaoEtiqueta::buscaLayoutImpressaoSecundario()
{
    const TRegistro& d = m_estacao.Q_DetalhesProduto;
    TQuery q;
    q.SQL() << u"SELECT /*PRG# 4902*/ I.ID_LAYOUT_EXP_SECUNDARIO"_s
            << u"  FROM NORVA_PCP.ITEM_TABELA_PCP I"_s
            << u"  JOIN NORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"_s
            << u"  JOIN NORVA_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = I.ID_LAYOUT_EXP_SECUNDARIO"_s
            << u" WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO"_s
            << u"   AND I.ID_TABELA_PCP = :ID_TABELA_PCP"_s << u"   AND L.ATIVO = 1"_s
            << u" ORDER BY I.ID_ITEM_TABELA_PCP LIMIT 1"_s;
    q.ParamByName(u"CODIGO_PRODUTO"_s).setAsString(d.texto(u"CODIGO_PRODUTO"_s));
    q.ParamByName(u"ID_TABELA_PCP"_s).setAsFloatOrNull(d.valor(u"ID_TABELA_PCP"_s));
    q.Open();
    return q.Eof() ? 0 : q.FieldByName(u"ID_LAYOUT_EXP_SECUNDARIO"_s).asFloat();
}

// Reads its format and company flag from Q_ParametroNumeroEtiqueta, which ImprimeEtiqueta opens
// just before the call. A blank format falls back to nine zeros.
QString TEmissaoEtiqueta::numeroCaixaNovo()
{
    const TRegistro& p = m_estacao.Q_ParametroNumeroEtiqueta;
    const QString formato = p.texto(u"FORMATO_NUMERO_CAIXA"_s);
    return SorteiaNumeroCaixa(TDatabase::byName(TDatabase::defaultName()),
                              formato.isEmpty() ? u"000000000"_s : formato,
                              p.numero(u"IMPRIME_EMPRESA"_s), m_estacao.estado.vEmpresaEtiqueta,
                              m_estacao.estado.nomeTerminal);
}

// The lot's operation RP comes first, so a reprocessing lot stays reprocessing even while
// reclassifica is set. Reclassification follows, from either the flag or an RC lot, and the
// station's own kind and type serve the rest.
void TEmissaoEtiqueta::preencheMovimento(TEtiqueta& etq) const
{
    const TEstadoEstacao& e = m_estacao.estado;
    const TRegistro& p = m_estacao.Q_Parametros;
    const QString operacao = m_estacao.lotes.operacao_lote.trimmed().toUpper();
    // A blank configured kind takes the default, such as REP. The type is written only when its
    // parameter is not null; otherwise the request keeps the value it was created with.
    const auto especial = [&](const QString& especie, const QString& padrao, const QString& tipo) {
        etq.especieMovimento = especie.isEmpty() ? padrao : especie;
        if (!p.nulo(tipo))
            etq.tipoMovimento = p.numero(tipo);
    };
    if (operacao == u"RP"_s)
        especial(e.v_especieReprocessamento, u"REP"_s, u"REPROCESSAMENTO"_s);
    else if (e.reclassifica || operacao == u"RC"_s)
        especial(e.v_especieReclassificacao, u"RCL"_s, u"RECLASSIFICACAO"_s);
    else {
        etq.especieMovimento = e.v_especieMovimento;
        etq.tipoMovimento = e.tipo_movimento;
    }
}

// All day counts start from the print date the operator accepted, not from the production day.
// Printed on 10 March with 30 days, the label is valid until 9 April; a fraction of a day is cut
// off.
void TEmissaoEtiqueta::preencheDatas(TEtiqueta& etq, const QDate& impressa) const
{
    const TRegistro& d = m_estacao.Q_DetalhesProduto;
    const bool tendal = m_estacao.contexto().v_origem == u"T"_s;
    const double diasValidade = d.numero(u"DIAS_VALIDADE"_s);
    etq.dataImpressa = meiaNoite(impressa);
    // Tendal counts its days even when the item has a fixed DATA_VALIDADE. For the others the
    // fixed date wins, then the item's days, then the days in the product's own record.
    if (tendal) {
        etq.dataValidade = meiaNoite(impressa.addDays(qint64(diasValidade)));
    } else if (!d.nulo(u"DATA_VALIDADE"_s)) {
        etq.dataValidade = d.valor(u"DATA_VALIDADE"_s).toDateTime();
    } else if (diasValidade > 0) {
        etq.dataValidade = meiaNoite(impressa.addDays(qint64(diasValidade)));
    } else {
        // A null here converts to 0 days, which makes the validity equal to the print date.
        const QVariant dias = RetornaCampo(u"NORVA_VEN.PRODUTO"_s, u"DIAS_VALIDADE"_s,
                                           u"CODIGO_PRODUTO"_s, d.texto(u"CODIGO_PRODUTO"_s));
        etq.dataValidade = meiaNoite(impressa.addDays(qint64(dias.toDouble())));
    }
    etq.dataAbate = d.nulo(u"DATA_ABATE"_s) ? QVariant() : d.valor(u"DATA_ABATE"_s);
    const double diasCongelamento = d.numero(u"DIAS_CONGELAMENTO"_s);
    if (!tendal && diasCongelamento > 0)
        etq.dataCongelamento = meiaNoite(impressa.addDays(qint64(diasCongelamento)));
    if (!tendal && !d.nulo(u"SEXO"_s))
        etq.sexo = d.texto(u"SEXO"_s);
}

// Has to run after etq.idTabelaPcp is filled, because the reception is searched by it. Without a
// matching production order both origin fields stay untouched.
void TEmissaoEtiqueta::preencheRecepcao(TEtiqueta& etq) const
{
    if (!m_estacao.contexto().obrigaOrdemRecebimentoOp)
        return;
    TQuery q;
    q.SQL() << u"SELECT /*PRG# 4902*/ ID_RECEPCAO_PRODUTO, ID_RECEPCAO_ITEM_RASTREADO"_s
            << u"  FROM NORVA_PCP.ORDEM_PRODUCAO"_s << u" WHERE ID_TABELA_PCP = :ID_TABELA_PCP"_s
            << u"   AND ID_RECEPCAO_PRODUTO IS NOT NULL"_s
            << u" ORDER BY ID_ORDEM_PRODUCAO LIMIT 1"_s;
    q.ParamByName(u"ID_TABELA_PCP"_s).setAsFloatOrNull(etq.idTabelaPcp);
    q.Open();
    if (q.Eof())
        return;
    etq.idRecepcaoOrigem = q.FieldByName(u"ID_RECEPCAO_PRODUTO"_s).asFloat();
    // A tracking id of 0 is treated like null, so the request is not tied to an item numbered 0.
    const TField& rastreio = q.FieldByName(u"ID_RECEPCAO_ITEM_RASTREADO"_s);
    if (!rastreio.isNull() && rastreio.asFloat() != 0)
        etq.idRastreioOrigem = rastreio.asFloat();
}

// Copies the lines of the slaughter-lot grid into the request and adds the same lines to the
// summary. It changes the window's data as well as the request, so it may run only once for each
// box.
void TEmissaoEtiqueta::preencheLotesAbate(TEtiqueta& etq)
{
    TJanelaEstacao& j = m_estacao.janela();
    if (m_estacao.Q_DetalhesProduto.numero(u"LOTE_ABATE_ETIQUETA"_s) != 1 ||
        !j.visivel(TControle::pnlLoteAbate))
        return;
    etq.atualizaLoteAbate = 1;
    TLotesAbateModel& resumo = m_estacao.lotes.Q_ResumoLote();
    for (const TLinhaLoteAbate& linha : m_estacao.lotes.Q_LoteAbate().linhas()) {
        etq.listaLoteAbate.append({linha.idLoteAbate, linha.quantidadePeca});
        resumo.acrescenta(linha);
    }
    // Puts the count back to 0 for the next box. This box is not affected, since etq.qtdPC was
    // taken from p_quantidade earlier.
    j.defineValor(TControle::AdrockSpinEdit1, 0);
}

// The order of the steps matters. The number parameters are opened before a box number is drawn,
// the print date is saved before the dates are recomputed, the production table is set before
// preencheRecepcao, and the state is reset only after the job has the request. An empty product
// field returns before anything is touched.
QString TEmissaoEtiqueta::ImprimeEtiqueta(int qtdEtq, const QString& numeroCaixa,
                                          bool somenteImpressao)
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TEstadoEstacao& e = s.estado;
    const TContextoEstacao& c = s.contexto();
    const TRegistro& d = s.Q_DetalhesProduto;
    const QString codigo = j.texto(TControle::Edit2).trimmed();
    if (codigo.isEmpty())
        return {};

    TEtiqueta etq;
    // Read once for two uses: the split of the weights by piece and the switch for the weight
    // limits.
    const TRegistro lote = parametroLote();

    // Weights: the displayed tare without reel and hook, the plastic packaging replaced by
    // the external one.
    const double T = R(R(R(R(e.p_tara) - R(e.p_pesoCarretilha)) - R(e.p_pesoGancheira)) -
                       R(e.peso_embalagem_agregado)) +
                     R(e.taraAgregada);
    const double n = e.p_quantidade;
    if (produtoPorPeca(n) && lote.numero(u"RETORNO_MATERIA_PRIMA"_s) == 1) {
        // For a 30 kg box with 1.5 kg of added tare and 3 pieces, each label gets 10 net and 10.5
        // gross and counts as 1 piece. Shares are rounded one by one and may not add up exactly,
        // so pesoRetornoMateriaPrima also carries the undivided 30.
        etq.pesoLiquido = R(e.Peso_Gravar / n);
        etq.pesoBruto = R((e.Peso_Gravar + e.taraAgregada) / n);
        etq.tara = R(T / n);
        etq.taraEmbalagem = R(e.tara_embalagem / n);
        etq.taraCaixa = R(e.peso_embalagem_externa / n);
        etq.qtdPC = 1;
        etq.etiquetaRetornoMateriaPrima = true;
        etq.pesoRetornoMateriaPrima = e.Peso_Gravar;
        etq.qtdeEtiquetaRetorno = qtdEtq;
    } else {
        etq.pesoLiquido = e.Peso_Gravar;
        etq.pesoBruto = e.Peso_Gravar + e.taraAgregada;
        etq.tara = T;
        etq.taraEmbalagem = e.tara_embalagem;
        etq.taraCaixa = e.peso_embalagem_externa;
        // The count is held as a double; a fraction is cut off rather than rounded, so 2.9 becomes
        // 2.
        etq.qtdPC = int(std::trunc(n));
    }
    // The evidence describes the weighing of the whole box, so it gets the undivided tare even
    // when each label carries T / n.
    etq.evidenciaPesagem = evidenciaPesagem(T).json();

    // Box number.
    s.abreParametroNumeroEtiqueta();
    // This record has to be open by now: numeroCaixaNovo takes the format from it, and the bar
    // code flag and the SIF code further down come from it too.
    const TRegistro& parametrosNumero = s.Q_ParametroNumeroEtiqueta;
    const QString numero = numeroCaixa.isEmpty() ? numeroCaixaNovo() : numeroCaixa;
    // The print date the confirmation accepted: the recomputation below may reset the edit.
    const QDate impressa = m_entrada.p_data;
    // Renews data_producao from the server clock, so a box confirmed after the day has turned gets
    // the new day. It also overwrites p_data, hence the copy above.
    m_entrada.atualizaDataProducao();

    etq.geraLoteEntrada = true;
    // An id above 0 means that this box comes from a pre-label. aposInicio sets it back to 0, or
    // the next box would be taken for the same pre-label.
    etq.geraProducaoAutomatica = e.vPreEtiquetasID > 0;
    if (etq.geraProducaoAutomatica) {
        etq.PreEtiquetaID = e.vPreEtiquetasID;
        etq.PreEtiquetasLeitura = e.vPreEtiquetasEtiqueta;
        etq.PreEtiquetaQtdePecas = e.vPreEtiquetasQtdePecas;
    }
    etq.validaTesteira = !somenteImpressao;
    // The line's process is read once for the label and its grouping below.
    const bool comProcesso = j.visivel(TControle::pnlProcesso);
    const TRegistro processo = comProcesso ? processoLinha() : TRegistro();
    // The rule of ImprimirEtiqueta, written out so that the process row read above is used instead
    // of queried again.
    etq.imprimeTesteira =
        produtoImprimeEtiqueta(codigo) && (!comProcesso || processoImprimeEtiqueta(processo));
    etq.pesoPadraoReal = e.vPesoPadraoReal;
    etq.qtdEtiquetas = qtdEtq;
    etq.numeroCaixa = numero;
    // A run that only prints must not occupy a shelf position, so it also sends an empty shelf
    // type.
    etq.atualizaPrateleira = !somenteImpressao && usaEstocagem() && controla_prateleira;
    etq.tipoPrateleira = somenteImpressao ? QString() : tipo_prateleira;
    etq.imprimeCodigoFabricaCodBar = parametrosNumero.numero(u"IMPRIME_EMPRESA"_s) == 1;
    etq.codigoFabricaCodBar = c.codigoFabrica;
    etq.dataProducao = meiaNoite(m_entrada.data_producao);
    etq.OrdemProducaoGenerica = e.generica != 0;
    etq.utilizaRendimento = e.utiliza_rendimento.toDouble() == 1;
    etq.origemProcessoLinha = c.v_origem;
    etq.operacaoProcessoTela = e.Operacao;
    etq.numeroLote = numeroLote(j);
    etq.validaPeso = true;
    etq.qtdPcMinima = int(d.numero(u"QTD_MINIMA_PECAS"_s));
    etq.qtdPcMaxima = int(d.numero(u"QTD_MAXIMA_PECAS"_s));
    etq.unidadeMedidaProduto = d.texto(u"TIPO_UNIDADE_MEDIDA"_s);
    // Language 0 means none was chosen; the product's own language, stored by
    // reabreDetalhesProduto, is used then.
    etq.idIdioma = e.idioma != 0 ? e.idioma : e.idioma_padrao;
    etq.idLayoutImpressao = escolheLayoutImpressao();
    etq.idLayoutImpressaoSecundaria = buscaLayoutImpressaoSecundario();
    etq.portaImpressora = c.portaImpressora.trimmed();
    // The station's flag is renewed along with the request, so it follows the lot now shown on the
    // window.
    s.lotes.validaPesoMinimoMaximo = lote.numero(u"VALIDA_PESO"_s) == 1;
    etq.validaPesoMinimoMaximo = s.lotes.validaPesoMinimoMaximo;
    // One station flag switches both piece checks; they cannot be turned on separately.
    etq.validaQtdMinima = etq.validaQtdMaxima = s.lotes.valida_qtde_peca == 1;
    etq.pesoMinimo = m_entrada.peso_minimo;
    etq.pesoMaximo = m_entrada.peso_maximo;
    etq.codigoSif = parametrosNumero.texto(u"SIF"_s);
    etq.idParametroLote = s.lotes.parametro_lote;
    etq.tipoEmbalagem = 1.0;
    preencheMovimento(etq);
    etq.validaTara = true;
    etq.idLinhaProducao = c.idLinhaProducao;
    etq.producao = (e.producao || e.Operacao == u"PR"_s) ? 1 : 0;
    etq.reclassificacao = e.reclassifica ? 1 : 0;
    preencheDatas(etq, impressa);
    etq.idOrdemVenda = d.valor(u"ID_ORDEM_VENDA"_s);
    etq.idTabelaPcp = d.valor(u"ID_TABELA_PCP"_s);
    etq.idItemTabelaPcp = d.valor(u"ID_ITEM_TABELA_PCP"_s);
    etq.idLocalProducao = c.idLocalProducao;
    etq.sequencialProduto = d.numero(u"SEQUENCIAL_PRODUTO"_s);
    etq.codigoProduto = d.texto(u"CODIGO_PRODUTO"_s);
    etq.validaPcPrdRastreabilidade = e.controlePecas;
    etq.nomeTerminal = e.nomeTerminal;
    const TComponentesEmissao& w = m_componentes;
    // controlePecas is set by leDestinoAbate during product entry. Without piece control the
    // tracking query is not handed over, and the job has nothing of it to refresh.
    if (e.controlePecas)
        etq.Q_Rastreabilidade = w.Q_Rastreabilidade;
    etq.Q_Resumo = w.Q_Resumo;
    etq.ListaPendentes = w.ListaPendentes;
    if (d.numero(u"IMPRIME_ETIQUETA_PALLET"_s) == 1) {
        etq.Q_BuscaPallet = w.Q_BuscaPallet;
        if (e.nId_Pallet > 0)
            etq.idPallet = e.nId_Pallet;
    }
    if (e.replicar == 1) {
        etq.BarraProgressao = w.BarraProgressao;
        etq.BarraStatus = w.BarraStatus;
    }
    preencheLotesAbate(etq);
    if (comProcesso) {
        etq.agruparProcesso = processo.texto(u"AGRUPAR"_s);
        etq.idProcesso = processo.numero(u"ID_PROCESSO"_s);
        // The count includes the process itself: 1 means it stands alone in its group, and 2 is
        // the first value with a real sibling.
        etq.utilizaProcessoProducao = processo.numero(u"POSSUI_PROCESSO_IRMAO"_s) > 1;
        etq.Q_SaldoProducao = w.Q_SaldoProducao;
        j.defineTexto(TControle::edtEtiqueta, QString());
    }
    etq.TimerConfirmaPesagem = w.TimerEtiquetaLida;
    etq.pnlConfirmaPesagem = w.pnlEtiquetaExpedida;
    if (j.visivel(TControle::pnlTaraRecipienteIndustrial)) {
        const auto& recipientes = s.taras.Q_RecipienteIndustrial();
        const int i = j.indice(TControle::cmbRecipienteIndustrial);
        // The combo box index is used directly as the position in the list, so both must keep the
        // same order. The index is checked at both ends, and without a valid choice the container
        // fields stay at their defaults.
        if (i >= 0 && i < int(recipientes.size())) {
            etq.idRecipienteIndustrial =
                recipientes[size_t(i)].numero(u"ID_RECIPIENTE_INDUSTRIAL"_s);
            etq.pesoRecipiente = recipientes[size_t(i)].numero(u"PESO"_s);
        }
    }
    etq.taraTotalVara = e.vTaraTotalVara;
    etq.qtdeVara = j.valor(TControle::edtVaras);
    etq.Q_EtiquetaInterna = w.Q_EtiquetaInterna;
    preencheRecepcao(etq);

    // The pre-label is carried by this request: the next box takes its own product.
    if (e.vPreEtiquetasID > 0)
        j.somenteLeitura(TControle::Edit2, false);
    // The request is moved into the job and must not be read afterwards; the rest works with
    // numero. Storing the new handle releases the station's share in the job started before.
    v_gera_etiqueta = m_inicio ? m_inicio(std::move(etq))
                               : TGeraEtiquetaTesteira::CriarEtq(std::move(etq), false);
    aposInicio(numero);
    return numero;
}

// Runs only after the job has been started, because it clears values that the request was filled
// from.
void TEmissaoEtiqueta::aposInicio(const QString& numeroCaixa)
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TEstadoEstacao& e = s.estado;
    e.vProdutoExigeLeituraEtiqueta = s.Q_DetalhesProduto.numero(u"EXIGE_ETIQUETA_INTERNA"_s) == 1;
    if (e.vProdutoExigeLeituraEtiqueta) {
        // The next box needs its own internal labels.
        s.extensao().descartaEtiquetasInternas();
        s.extensao().limpaEtiquetaInternaPendente();
    }
    // numeroCaixa refers to the copy made in ImprimeEtiqueta, so clearing this field does not
    // empty it even if the caller passed this very field.
    e.numero_caixa.clear();
    j.marca(TControle::LedConfirma, false);
    // In a multiple-label run the numbers are collected as a quoted list for an SQL IN: after
    // boxes 12 and 13 it reads '12' , '13'.
    if (e.replicar == 1) {
        const QString citado = u"'"_s + numeroCaixa + u"'"_s;
        e.clausula_in = e.clausula_in.isEmpty() ? citado : e.clausula_in + u" , "_s + citado;
    }
    if (j.podeFocar(TControle::Edit2))
        j.foca(TControle::Edit2);
    // The job is running already: a summary that cannot be read now is read after the next box.
    try {
        s.extensao().BuscaResumoProducao();
    } catch (const std::exception&) {
    }
    s.extensao().preparaDataEtiqueta();
    // Cleared last: ImprimeEtiqueta has copied the pre-label and used this id to unlock Edit2 by
    // now.
    e.vPreEtiquetasID = 0;
}

} // namespace norva
