/*
 * Runs the weighing station's window: start-up, terminal and company settings, and the locking and
 * unlocking of its controls. FormShow drives the start-up as one ordered sequence in which each
 * step fills the shared state (estado, Q_Parametros, qryBalanca) that later steps read, so the
 * parameters come before the scales and the process type. A failure on the way closes the entry
 * controls and is passed on to the caller. After start-up, Habilita_Desabilita_Botoes switches the
 * window between open and closed entry, and confirmaPesagemEstavel hands a stable weight to the
 * confirmation callback.
 */
#include "Estacao.h"

#include "Exceptions.h"
#include "ExtensaoEstacao.h"
#include "FormatSettings.h"
#include "JanelaEstacao.h"
#include "Norva.h"
#include "Query.h"

namespace norva {

using namespace Qt::StringLiterals;

namespace {

// Links the process letter of the context (v_origem) to the caption shown and to the letter kept
// in estado.Origem. The two letters are not interchangeable: a test on one must not be copied to
// the other.
struct TTipoProcesso
{
    const char* v_origem;
    const char* rotulo;
    const char* origem;
};

constexpr TTipoProcesso kTiposProcesso[] = {
    {"D", "Desossa", "P"},          {"E", "Embutidos", "E"}, {"M", "Miúdos", "M"},
    {"I", "Industrializados", "I"}, {"T", "Tendal", "T"},
};

} // namespace

TEstacao::TEstacao(TJanelaEstacao& janela, TExtensaoEstacao& extensao)
    : m_janela(janela), m_extensao(extensao)
{
}

// The separators set here last until FormDestroy changes them: a weight of twelve and a half is
// 12.5 in between and 12,5 afterwards. objBalanca also lives from here to FormDestroy.
void TEstacao::FormCreate()
{
    estado.vPreEtiquetasID = 0;
    estado.gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
    objBalanca = std::make_unique<TBalanca>();
    FormatSettings::setDecimalSeparator(u'.');
    FormatSettings::setThousandSeparator(u',');
    m_extensao.criaControleParadas();
}

void TEstacao::FormShow()
{
    // Cleared on every show, so a second opening that fails cannot keep the completed mark of the
    // first.
    m_inicioConcluido = false;
    // Locked until the whole start-up has run.
    m_janela.habilita(TControle::B_Producao, false);
    // Any exception from the steps below ends in the catch, which closes the entry and rethrows,
    // so the caller still learns that the start-up failed.
    try {
        iniciaEstado();
        fechaEntradaInicial();
        estado.utiliza_rendimento = LeConfiguracao(u"utiliza_rendimento"_s);
        if (estado.utiliza_rendimento.isNull())
            estado.utiliza_rendimento = 0;
        // A setting that is absent converts to 0 and so counts as not permitted; only the value 1
        // permits.
        estado.v_permite_data_abate_impres_etq =
            LeConfiguracao(u"permite_data_abate_impres_etq"_s).toDouble() == 1;

        balanca.limpaBufferBalanca();
        // Everything below that asks Q_Parametros, from HABILITADO_UE to the stop control panel,
        // depends on this call having run.
        abreParametros(m_contexto.codigoEmpresa);
        estado.vHabilitado_UE = Q_Parametros.numero(u"HABILITADO_UE"_s) == 1;
        preparaBalancas();

        if (estado.replicar == 0 && origemSemConfirmacaoLivre()) {
            m_janela.habilita(TControle::BitBtn3, false);
            m_janela.marca(TControle::LedConfirma, false);
        }
        balanca.aguardaPesagemPrt1();
        apresentaTipoProcesso();
        estado.tipo_movimento = Q_Parametros.numero(u"PRODUCAO"_s);

        m_janela.habilita(TControle::CheckBox5, false);
        m_janela.mostra(TControle::ndtPesoPadrao, false);
        verificaPesoPadraoUsuario();
        verificaCodigoFabrica();
        aplicaDireitosEstorno();

        m_extensao.abreOrdensProducao();
        // Must come before selecionaFiltroProdutos(), which looks up the product filter by this
        // name.
        estado.nomeTerminal = NomeTerminal();
        lotes.configuraPainelLoteAbate();
        m_extensao.preparaLoteOrdem(0);
        m_janela.habilita(TControle::edtEtiqueta, false);
        m_janela.defineCor(TControle::edtEtiqueta, TCorCampo::Cinza);

        m_janela.mostra(TControle::pnlParar,
                        Q_Parametros.numero(u"UTILIZA_CONTROLE_PARADAS"_s) == 1);
        m_extensao.iniciaControleParadas(m_contexto.idLinhaProducao);
        m_janela.mostra(TControle::pnlProcesso, m_contexto.possuiEtapas);
        if (m_contexto.possuiEtapas)
            selecionaFiltroProdutos();
        m_janela.defineTexto(TControle::lblConfirmaPesagem, u"Pesagem\nRealizada"_s);

        taras.configuraRecipienteIndustrial(m_janela.texto(TControle::Edit2));
        taras.sugereRecipienteDoDia();
        taras.calculaTaraRecipiente();
        m_extensao.ajustaControlesPrePesagem();
        // The session runs in autocommit: nothing is left to commit here.
        estado.vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
        m_extensao.BuscaResumoProducao();
    } catch (...) {
        bloqueiaProducao();
        throw;
    }
    // Set before liberaProducao(), because F1 stays locked while this flag is false.
    m_inicioConcluido = true;
    liberaProducao();
}

void TEstacao::bloqueiaProducao()
{
    // A window half prepared must not start production (F1 stays locked while the start-up
    // has not completed): only leaving remains.
    Habilita_Desabilita_Botoes(0);
}

// Resets what an earlier session of the window may have left, before any setting is read. Values
// set here are only starting points: later steps of FormShow may replace them.
void TEstacao::iniciaEstado()
{
    TEstadoEstacao& e = estado;
    e.p_pesoCarretilha = 0;
    e.p_pesoGancheira = 0;
    e.p_tara = 0;
    // With any value but 0, confirmaPesagemEstavel() skips the check of the quantity produced, so
    // that check stays off until generica is set to 0.
    e.generica = 1;
    e.multiplasEtiquetas = false;
    e.controlePecas = false;
    e.dataAbateComoProducao = false;
    e.conferenciaTara = false;
    e.pesagemAtiva = false;
    e.idioma = 0;
    e.replicar = 0;
    e.contador_botao = 0;
    e.leituraEtiquetaPorcionado = false;
    m_janela.defineTexto(TControle::Edit2, QString());

    m_janela.defineData(TControle::AdrockDateTimeEdit1, DataServidor().date());
    m_janela.defineTexto(TControle::lblUsuario, RetornaUsuario());
    e.Operacao = u"PR"_s;
    e.numero_caixa.clear();
    e.reclassifica = e.producao = false;
}

// Closes product, pieces and date entry for the start. Habilita_Desabilita_Botoes(1) later reopens
// Edit2 and SpeedButton1, and the pieces field when the context and the product allow it; it
// leaves the two date check boxes alone.
void TEstacao::fechaEntradaInicial()
{
    m_janela.habilita(TControle::Edit2, false);
    m_janela.defineCor(TControle::Edit2, TCorCampo::Cinza);
    m_janela.habilita(TControle::SpeedButton1, false);
    m_janela.habilita(TControle::AdrockSpinEdit1, false);
    m_janela.defineCor(TControle::AdrockSpinEdit1, TCorCampo::Cinza);
    m_janela.habilita(TControle::Checkbox_Data, false);
    m_janela.habilita(TControle::cbDataFixa, false);
}

// Loads the company's production parameters into Q_Parametros and then checks them. The reversal
// time limit falls back to 5 when the column is null. For habilitado_ue the coalesce sits inside
// the subquery, so a company without a row in norva_pec.parametros yields null instead of 0.
void TEstacao::abreParametros(double codigoEmpresa)
{
    TQuery q;
    q.SQL()
        << u"select /*PRG# 4902*/ t.producao PRODUCAO, t.reprocessamento REPROCESSAMENTO,"_s
        << u"       t.reclassificacao RECLASSIFICACAO, t.miudos, t.desossa,"_s
        << u"       to_char(t.hora_inicio_dia, 'HH24:MI') hora_inicio_dia,"_s
        << u"       to_char(norva.sysdate(), 'HH24:MI') hora_transacao,"_s
        << u"       t.atualiza_tara_embalagem, t.informar_layout_reprocesso,"_s
        << u"       t.impressao_automatica_producao, t.impressao_automatica_miudos,"_s
        << u"       t.impressao_automatica_tendal, t.sql_carne_com_osso,"_s
        << u"       t.utiliza_estocagem_producao, t.utiliza_estocagem_miudos,"_s
        << u"       t.tipo_mov_industrializado, t.tara_carretilha, t.tara_gancheira,"_s
        << u"       t.desmontar_pallet_ler_etq_exp,"_s
        << u"       (select coalesce(po.habilitado_ue, 0) from norva_pec.parametros po"_s
        << u"         where po.codigo_empresa = t.codigo_empresa) habilitado_ue,"_s
        << u"       t.imprime_lote_abate_testeira, t.utiliza_controle_paradas,"_s
        << u"       t.id_motivo_estorno,"_s
        << u"       coalesce(t.limite_tempo_estorno_etiqueta, 5) limite_tempo_estorno_etiqueta,"_s
        << u"       t.utiliza_coleta_amostra_lote, t.quantidade_segunda_via,"_s
        << u"       t.confirmar_produto_saida_prod"_s << u"  from norva_pcp.parametros t"_s
        << u" where t.codigo_empresa = :codigo_empresa"_s;
    q.ParamByName(u"codigo_empresa"_s).setAsFloat(codigoEmpresa);
    q.Open();
    Q_Parametros.le(q);
    Q_ParametrosAfterOpen();
}

// Only PRODUCAO is mandatory: without it the start-up stops with a message. REPROCESSAMENTO and
// RECLASSIFICACAO may be null and then give an empty species.
void TEstacao::Q_ParametrosAfterOpen()
{
    if (Q_Parametros.nulo(u"PRODUCAO"_s)) {
        m_janela.mensagem(u"É necessário configurar a especie de movimentação da produção nos "
                          u"Parâmetros de Produção!"_s,
                          TTipoMensagem::Erro);
        Abort();
    }
    // Turns the movement type stored in a parameter column into its species code. A null column
    // returns empty text without querying the database.
    const auto especie = [this](const QString& coluna) {
        if (Q_Parametros.nulo(coluna))
            return QString();
        return RetornaCampo(u"NORVA_MAT.TIPO_MOVIMENTACAO"_s, u"CODIGO_ESPECIE"_s,
                            u"CODIGO_TIPO_MOVIMENTACAO"_s, Q_Parametros.valor(coluna))
            .toString();
    };
    estado.v_especieMovimento = especie(u"PRODUCAO"_s);
    estado.v_especieReprocessamento = especie(u"REPROCESSAMENTO"_s);
    estado.v_especieReclassificacao = especie(u"RECLASSIFICACAO"_s);
}

// Loads this workstation's scales with the default one first; rows without PADRAO go last and ties
// follow the item id. Callers rely on that order, since preparaBalancas() takes the first row as
// the selected scale.
void TEstacao::abreBalancas(double codigoEmpresa)
{
    // INDICE numbers the distinct addresses (port, else IP and IP port) of the workstation.
    TQuery q;
    // The rank minus 1 makes INDICE start at 0, and scales on one address share it: ports COM1,
    // COM1 and COM2 give 0, 0 and 1. An empty PORTA counts as none, and IP and IP port matter only
    // in that case.
    q.SQL()
        << u"SELECT /*PRG# 4902*/ coalesce(B.DESCRICAO, B.NOME_MODELO_BALANCA) DESCRICAO_BALANCA,"_s
        << u"       PB.ID_BALANCA, PB.ID_PARAMETRO_BALANCA_ITEM, PB.PORTA,"_s
        << u"       PB.ID_PARAMETRO_BALANCA,"_s
        << u"       dense_rank() over (order by nullif(PB.PORTA, ''),"_s
        << u"           CASE WHEN nullif(PB.PORTA, '') IS NULL THEN PB.IP_PORTA END,"_s
        << u"           CASE WHEN nullif(PB.PORTA, '') IS NULL THEN PB.IP END) - 1 INDICE,"_s
        << u"       PB.PADRAO, P.CODIGO_EMPRESA, B.NOME_MODELO_BALANCA"_s
        << u"  FROM NORVA_PCP.PARAMETRO_BALANCA_ITEM PB"_s
        << u"  JOIN NORVA_PCP.BALANCA B ON B.ID_BALANCA = PB.ID_BALANCA"_s
        << u"  JOIN NORVA_PCP.PARAMETRO_BALANCA P"_s
        << u"    ON P.ID_PARAMETRO_BALANCA = PB.ID_PARAMETRO_BALANCA"_s
        << u" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"_s << u"   AND P.ESTACAO = :NOME_ESTACAO"_s
        << u" ORDER BY PB.PADRAO DESC NULLS LAST, PB.ID_PARAMETRO_BALANCA_ITEM"_s;
    q.ParamByName(u"CODIGO_EMPRESA"_s).setAsFloat(codigoEmpresa);
    q.ParamByName(u"NOME_ESTACAO"_s).setAsString(NomeTerminal());
    q.Open();
    qryBalanca.clear();
    for (; !q.Eof(); q.Next()) {
        TRegistro linha;
        linha.le(q);
        qryBalanca.push_back(std::move(linha));
    }
}

// Having no scale is only a warning: the selector gets index -1, the peripheral parameters are
// loaded with item 0 and the start-up goes on.
void TEstacao::preparaBalancas()
{
    abreBalancas(m_contexto.codigoEmpresa);
    if (qryBalanca.empty())
        m_janela.mensagem(u"ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."_s,
                          TTipoMensagem::Aviso);
    QStringList nomes;
    for (const TRegistro& balanca : qryBalanca)
        nomes << balanca.texto(u"DESCRICAO_BALANCA"_s);
    m_janela.defineItens(TControle::cmbBalanca, nomes);
    // Index 0 must stay the same scale as qryBalanca.front(), whose item id selects the peripheral
    // parameters just below.
    m_janela.defineIndice(TControle::cmbBalanca, nomes.isEmpty() ? -1 : 0);

    const int item =
        qryBalanca.empty() ? 0 : int(qryBalanca.front().numero(u"ID_PARAMETRO_BALANCA_ITEM"_s));
    estado.parametroPeriferico =
        carregaParametrosPeriferico(int(m_contexto.codigoEmpresa), NomeTerminal(), item);
    // The selector follows the terminal's parameters, loaded just above.
    balanca.exibeSeletorBalanca();
    const TParametrizacaoPeriferico& p = estado.parametroPeriferico;
    balanca.defineDelimitadoresBalanca();
    // A terminal without a serial port opens no reader and builds no scale list. parametrizado
    // then stays false, which keeps confirmaPesagemEstavel() from switching b_Liga back on.
    if (p.TerminalSemPortaSerial != 0) {
        m_janela.mostra(TControle::b_Liga, false);
        estado.parametrizado = false;
    } else {
        m_extensao.abreLeitorSerial();
        m_janela.mostra(TControle::b_Liga, !m_contexto.arquivo_balanca.isEmpty());
        estado.parametrizado = true;
        balanca.criaListaBalancas();
    }
}

// The letters in the table are distinct, so at most one row applies. A v_origem outside the table
// leaves Label15 and estado.Origem with their previous values.
void TEstacao::apresentaTipoProcesso()
{
    for (const TTipoProcesso& tipo : kTiposProcesso) {
        if (m_contexto.v_origem == QLatin1String(tipo.v_origem)) {
            m_janela.defineTexto(TControle::Label15, QString::fromUtf8(tipo.rotulo));
            estado.Origem = QString::fromLatin1(tipo.origem);
        }
    }
    m_janela.defineTexto(TControle::B_Producao, u"<F1> Pr&odução"_s);
    m_janela.habilita(TControle::B_SegundaVia, true);
    m_janela.habilita(TControle::B_UltimaEtiqueta, true);
    aplicaDireitosEstorno();
}

// T grants both reversals, U only that of the last label, and any other value neither. Called
// again whenever entry opens, because closing it disables both buttons whatever the right.
void TEstacao::aplicaDireitosEstorno()
{
    const QString& direito = m_contexto.tipoPermissaoEstorno;
    m_janela.habilita(TControle::B_Estorno, direito == u"T"_s);
    m_janela.habilita(TControle::b_EstornaUltimaEtiqueta, direito == u"T"_s || direito == u"U"_s);
}

// Gives three kinds of answer: Null when the user has no employee row, 0 when the row exists with
// an empty column, and otherwise the stored number. The user name is compared without regard to
// case.
QVariant TEstacao::utilizaPesoPadrao() const
{
    TQuery q;
    q.SQL() << u"SELECT /*PRG# 4902*/ UTILIZA_PESO_PADRAO FROM NORVA_RH.FUNCIONARIO"_s
            << u"WHERE UPPER(USERNAME) = UPPER(:USERNAME)"_s;
    q.ParamByName(u"USERNAME"_s).setAsString(RetornaUsuario());
    q.Open();
    if (q.Eof())
        return {};
    const TField& campo = q.FieldByName(u"UTILIZA_PESO_PADRAO"_s);
    return campo.isNull() ? QVariant(0.0) : QVariant(campo.asFloat());
}

// A user without an employee row leaves the visibility of CheckBox5 untouched; for the others only
// the value 1 shows it.
void TEstacao::verificaPesoPadraoUsuario()
{
    const QVariant usa = utilizaPesoPadrao();
    if (!usa.isNull())
        m_janela.mostra(TControle::CheckBox5, usa.toDouble() == 1);
}

// The company table is joined for its sif column. Being an inner join, it returns nothing when the
// company has no numbering parameters.
void TEstacao::abreParametroNumeroEtiqueta()
{
    TQuery q;
    q.SQL() << u"SELECT /*PRG# 4902*/ p.*, e.sif"_s
            << u"  FROM norva_pcp.parametro_numero_etiqueta p, norva_fis.empresa e"_s
            << u" WHERE e.codigo_empresa = p.codigo_empresa"_s
            << u"   AND p.codigo_empresa = :codigo_empresa"_s;
    q.ParamByName(u"codigo_empresa"_s).setAsFloat(m_contexto.codigoEmpresa);
    q.Open();
    Q_ParametroNumeroEtiqueta.le(q);
}

// The code matters only when labels print the company (IMPRIME_EMPRESA is 1): then 12 passes and
// A12 stops the start-up. With any other setting the code is not examined.
void TEstacao::verificaCodigoFabrica()
{
    estado.vEmpresaEtiqueta = m_contexto.codigoFabrica;
    abreParametroNumeroEtiqueta();
    // Box numbers end with the code read as a number: a code that is none would fail every
    // label, so it is refused here like a missing one.
    double numero = 0;
    if (Q_ParametroNumeroEtiqueta.numero(u"IMPRIME_EMPRESA"_s) == 1 &&
        !tryStrToFloat(estado.vEmpresaEtiqueta, &numero)) {
        m_janela.mensagem(
            u"É necessário preencher o Código de Fábrica no Cadastro de Linhas de Produção!"_s,
            TTipoMensagem::Erro);
        Abort();
    }
}

// The query only asks whether this terminal has a product listed under a process of type S, hence
// the limit of one row. If so, the item filter starts at index 1, otherwise at 0. The index must
// be set before the grid is refreshed, as the refresh reads it back from the window.
void TEstacao::selecionaFiltroProdutos()
{
    TQuery q;
    q.SQL() << u"select /*PRG# 4902*/ 1"_s << u"  from norva_pcp.linha_proc_terminal_produto ltp,"_s
            << u"       norva_pcp.linha_producao_proc_terminal lt,"_s
            << u"       norva_pcp.parametro_balanca p"_s
            << u" where ltp.id_linha_producao_proc_term = lt.id_linha_producao_proc_term"_s
            << u"   and lt.id_parametro_balanca = p.id_parametro_balanca"_s
            << u"   and lt.tipo = 'S'"_s << u"   and p.estacao = :nome_computador"_s
            << u" limit 1"_s;
    q.ParamByName(u"nome_computador"_s).setAsString(estado.nomeTerminal);
    q.Open();
    m_janela.defineIndice(TControle::cmbItens, q.Eof() ? 0 : 1);
    m_extensao.atualizarGridProdutosProcessos(
        estado.nomeTerminal, m_janela.indice(TControle::cmbClassificar),
        m_janela.indice(TControle::cmbItens), m_contexto.idProcesso);
}

// True for every origin except D and E. It tests the context's letter, where boning is still D,
// not estado.Origem, where it has become P.
bool TEstacao::origemSemConfirmacaoLivre() const
{
    return m_contexto.v_origem != u"D"_s && m_contexto.v_origem != u"E"_s;
}

void TEstacao::liberaProducao()
{
    m_janela.habilita(TControle::B_Producao, podeProduzir());
}

// Only 1 opens the entry; any other value closes it. Opening does not touch B_Producao or
// edtEtiqueta: the closing branch handles those two.
void TEstacao::Habilita_Desabilita_Botoes(int situacao)
{
    TJanelaEstacao& j = m_janela;
    if (situacao == 1) {
        j.habilita(TControle::AdrockDateTimeEdit1, j.marcado(TControle::Checkbox_Data));
        j.habilita(TControle::Edit2, true);
        j.habilita(TControle::SpeedButton1, true);
        // The pieces can be typed only when the context asks for them and the product does not
        // require a label reading. Otherwise the field stays disabled and grey while the rest of
        // the entry opens.
        const bool pecas =
            m_contexto.informarQtdePecas == 1 && !m_extensao.produtoExigeLeituraEtiqueta();
        j.habilita(TControle::AdrockSpinEdit1, pecas);
        j.defineCor(TControle::AdrockSpinEdit1, pecas ? TCorCampo::Branco : TCorCampo::Cinza);
        j.habilita(TControle::BitBtn3, true);
        j.habilita(TControle::B_Lote, true);
        aplicaDireitosEstorno();
        // The field stays enabled either way; the button-face colour only marks that the product
        // is identified by bar code.
        j.defineCor(TControle::Edit2, m_extensao.identificaProdutoPorCodigoBarras()
                                          ? TCorCampo::FaceBotao
                                          : TCorCampo::Branco);
        j.habilita(TControle::B_UltimaEtiqueta, true);
        estado.AbortaProcesso = false;
        return;
    }
    // Closing also empties the product, the pieces and Label5, so a caller that still needs them
    // must read them first.
    j.defineTexto(TControle::Edit2, QString());
    j.defineValor(TControle::AdrockSpinEdit1, 0);
    j.defineTexto(TControle::Label5, QString());
    j.habilita(TControle::AdrockDateTimeEdit1, j.marcado(TControle::Checkbox_Data));
    j.habilita(TControle::Edit2, false);
    j.habilita(TControle::SpeedButton1, false);
    j.habilita(TControle::AdrockSpinEdit1, false);
    // With replicar other than 0, or for origins D and E, BitBtn3 and LedConfirma keep the state
    // they had.
    if (estado.replicar == 0 && origemSemConfirmacaoLivre()) {
        j.habilita(TControle::BitBtn3, false);
        j.marca(TControle::LedConfirma, false);
    }
    j.habilita(TControle::B_Lote, false);
    j.habilita(TControle::B_Estorno, false);
    j.habilita(TControle::b_EstornaUltimaEtiqueta, false);
    j.habilita(TControle::B_UltimaEtiqueta, false);
    j.defineCor(TControle::Edit2, TCorCampo::Cinza);
    j.defineCor(TControle::AdrockSpinEdit1, TCorCampo::Cinza);
    // Asks podeProduzir() instead of simply enabling F1, so closing the entry after a failed
    // start-up does not unlock production.
    liberaProducao();
    j.habilita(TControle::edtEtiqueta, true);
    j.defineCor(TControle::edtEtiqueta, TCorCampo::Branco);
    estado.AbortaProcesso = true;
}

// Works on the read-only state, apart from the enabling done by Habilita_Desabilita_Botoes(). That
// method also sets this field's colour, so the last of the two calls decides what is seen.
void TEstacao::pecasSomenteLeitura(bool sim)
{
    m_janela.somenteLeitura(TControle::AdrockSpinEdit1, sim);
    m_janela.defineCor(TControle::AdrockSpinEdit1,
                       sim ? TCorCampo::FaceBotaoSombra : TCorCampo::Branco);
}

// With CheckBox2 marked, the weighing confirms itself, and b_Liga is off while the check and the
// confirmation run. It comes back on only when the terminal is parametrizado.
void TEstacao::confirmaPesagemEstavel()
{
    const bool automatica = m_janela.marcado(TControle::CheckBox2);
    if (automatica)
        m_janela.marca(TControle::b_Liga, false);
    if (estado.Origem != u"T"_s && estado.generica == 0)
        m_extensao.VerificaQuantidadeProduzida();
    // Without automatic mode the weight is confirmed only while contador_botao is exactly 1.
    // confirmaPesagem is a callback that may be unset, in which case nothing is confirmed.
    const bool confirma = automatica || estado.contador_botao == 1;
    if (confirma && confirmaPesagem)
        confirmaPesagem(false);
    if (automatica && estado.parametrizado)
        m_janela.marca(TControle::b_Liga, true);
}

bool TEstacao::pesagemAutomaticaPadrao(bool miudosEIndustrializados) const
{
    const QString& o = estado.Origem;
    QString coluna;
    if (o == u"P"_s || o == u"E"_s)
        coluna = u"IMPRESSAO_AUTOMATICA_PRODUCAO"_s;
    else if (o == u"M"_s || (o == u"I"_s && miudosEIndustrializados))
        coluna = u"IMPRESSAO_AUTOMATICA_MIUDOS"_s;
    else if (o == u"T"_s)
        coluna = u"IMPRESSAO_AUTOMATICA_TENDAL"_s;
    return !coluna.isEmpty() && Q_Parametros.numero(coluna) == 1;
}

// Weighing is marked inactive before the reader is closed, and only a reader of type S is closed
// here.
void TEstacao::FormClose()
{
    estado.pesagemAtiva = false;
    if (estado.parametroPeriferico.TipoLeitor == u"S"_s)
        m_extensao.fechaLeitor();
}

// balanca.fecha() runs while objBalanca still exists; keep it ahead of the reset.
void TEstacao::FormDestroy()
{
    balanca.fecha();
    objBalanca.reset();
    FormatSettings::setDecimalSeparator(u',');
    FormatSettings::setThousandSeparator(u'.');
}

// Fills detalhes from the database function for one order, item and product. A Null idItem is sent
// as an SQL null, not as item 0, so a product without a located item can still be asked for.
void abreDetalhesProduto(TRegistro& detalhes, double ordemProducao, const QVariant& idItem,
                         const QString& codigoProduto, const QString& origem)
{
    TQuery q;
    q.SQL() << u"SELECT /*PRG# 4902*/ * FROM norva_pcp.detalhes_produto(:ORDEM_PRODUCAO,"_s
            << u"       :ID_ITEM_TABELA_PCP, :CODIGO_PRODUTO, :ORIGEM)"_s;
    q.ParamByName(u"ORDEM_PRODUCAO"_s).setAsFloat(ordemProducao);
    q.ParamByName(u"ID_ITEM_TABELA_PCP"_s).setAsFloatOrNull(idItem);
    q.ParamByName(u"CODIGO_PRODUTO"_s).setAsString(codigoProduto);
    q.ParamByName(u"ORIGEM"_s).setAsString(origem);
    q.Open();
    detalhes.le(q);
}

} // namespace norva
