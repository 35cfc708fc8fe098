/*
 * Runs one weighing confirmation from the trigger to the re-armed window. BitBtn31Click first
 * decides whether a polled scale must be asked for its weight; otherwise it runs ciclo, which
 * re-reads the order, makes the checks and hands over to pesagem for the weight rules and the
 * label. The stages share the station's state: validou says whether the label may still be issued,
 * and the Fim that ciclo returns says whether the closing steps run. passosFinais follows every
 * cycle, also one that throws, and must come before passosFechamento because it reads the product
 * field that the latter may empty.
 */
#include "ConfirmacaoPesagem.h"

#include "EmissaoEtiqueta.h"
#include "EntradaProduto.h"
#include "Estacao.h"
#include "ExtensaoEstacao.h"
#include "FormatSettings.h"
#include "Gramas.h"
#include "JanelaEstacao.h"
#include "Mensagens.h"
#include "Norva.h"
#include "Query.h"

#include <QScopeGuard>

namespace norva {

using namespace Qt::StringLiterals;

// The four collaborators are held by reference and not owned, so they must outlive this object.
TConfirmacaoPesagem::TConfirmacaoPesagem(TEstacao& estacao, TEntradaProduto& entrada,
                                         TOrdemEntrada& ordem, TEmissaoEtiqueta& emissao)
    : m_estacao(estacao), m_entrada(entrada), m_ordem(ordem), m_emissao(emissao)
{
    // The label goes through a replaceable function, so a caller can put another one in its place
    // after construction. It must not be left empty: calling an empty std::function throws
    // std::bad_function_call.
    imprimeEtiqueta = [this](int qtdEtq) {
        return m_emissao.ImprimeEtiqueta(qtdEtq, QString(), false);
    };
    m_rearme.setSingleShot(true);
    m_rearme.setInterval(kRearmePrt1Ms);
    // The lambda captures this without a context object. That holds because the sender is a
    // member: the timer dies with this object and takes the connection along.
    QObject::connect(&m_rearme, &QTimer::timeout, [this] {
        // Asked again only when it still applies (polled scale, no standard weight, product).
        m_estacao.balanca.aguardaPesagemPrt1();
    });
}

// With a polled scale one box takes two calls: the first, with respostaBalanca false, sends the
// request and returns; the scale's answer calls again with true and gets through to ciclo. With
// CheckBox5 marked no request is made and the first call goes straight on.
void TConfirmacaoPesagem::BitBtn31Click(bool respostaBalanca)
{
    // A scale packet or a key handled inside a message box's event loop would confirm the
    // same weighing twice.
    if (m_emCurso)
        return;
    m_emCurso = true;
    // The guard clears the flag on each way out, the early return and a rethrown error included.
    // Without it one failure would leave every later confirmation ignored.
    const auto livre = qScopeGuard([this] { m_emCurso = false; });
    TEstacao& s = m_estacao;
    if (s.estado.parametroPeriferico.protocoloBalancaPrix == 1 && !respostaBalanca &&
        !s.janela().marcado(TControle::CheckBox5)) {
        // Until the re-arm the weighing just confirmed may not be asked for again. The closing
        // steps wait for the answer: emptying the product now would leave the answer none.
        if (!m_rearme.isActive())
            s.balanca.solicitaPesoPrt1();
        return;
    }
    // Starts as Interrompida and changes when ciclo returns, so the closing steps depend on a
    // cycle that ran to its end.
    Fim fim = Fim::Interrompida;
    try {
        fim = ciclo();
    } catch (...) {
        // The scale is re-armed before the error reaches its handler.
        passosFinais();
        throw;
    }
    passosFinais();
    if (fim == Fim::Fechamento)
        passosFechamento();
}

// Fechamento means the closing steps may follow even though no label came out, as when the confirm
// is disabled or the product field is blank. A refusal gives Interrompida, which leaves the
// product in place for the operator to correct.
TConfirmacaoPesagem::Fim TConfirmacaoPesagem::ciclo()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    if (j.visivel(TControle::pnlParar))
        s.extensao().registraAtividade();
    // Cleared at the start of each cycle, so that a real weight kept for one variable
    // standard-weight box does not stay for the next box.
    s.estado.vPesoPadraoReal = 0;
    // Slaughter lots being edited: nothing is issued.
    if (j.podeFocar(TControle::b_confirmaLote))
        j.habilita(TControle::BitBtn3, false);
    if (!j.habilitado(TControle::BitBtn3) || j.texto(TControle::Edit2).trimmed().isEmpty())
        return Fim::Fechamento;
    // Re-reading the order would not see what the entry refused (no EAN, blocked...).
    if (const auto recusada = m_entrada.recusaPesagem(s.estado.codigo_produto_new)) {
        MensagemPadrao(recusada->texto, recusada->tamanhoFonte, true);
        recusa();
        return Fim::Interrompida;
    }
    // Must run before verificacoes, which tests the order number and the item id that this step
    // refreshes.
    releOrdem();
    if (!verificacoes())
        return Fim::Interrompida;
    return pesagem();
}

// Looks the order up again for the product in force and reopens the product details with the item
// found. When the search locates no item, both item ids keep their earlier values.
void TConfirmacaoPesagem::releOrdem()
{
    TEstacao& s = m_estacao;
    TEstadoEstacao& e = s.estado;
    // Taken as a copy, so the search and the reopening get the same product even if the state
    // changes in between.
    const QString codigo = e.codigo_produto_new;
    m_entrada.vIdTabelaPcP = m_ordem.LocalizaOrdemProducao(codigo);
    const QVariant item = m_ordem.itemLocalizado();
    if (!item.isNull()) {
        e.id_item_tabela_pcp = item;
        // Fifteen significant digits keep a long id whole: 1234567 stays "1234567", while the
        // default six digits would give "1.23457e+06".
        e.id_item_tabela_pcp_new = QString::number(item.toDouble(), 'g', 15);
    }
    m_entrada.reabreDetalhesProduto(codigo, e.id_item_tabela_pcp);
}

// Clears validou as well as moving the focus. A disabled Edit2 is left alone, since it could not
// take the focus.
void TConfirmacaoPesagem::recusa()
{
    TJanelaEstacao& j = m_estacao.janela();
    m_estacao.estado.validou = false;
    if (j.habilitado(TControle::Edit2))
        j.foca(TControle::Edit2);
}

// Each check that fails shows its message, calls recusa and ends the list, so the operator sees
// one message at a time. The lot check also changes data: it drops lots without pieces and
// rewrites the piece count.
bool TConfirmacaoPesagem::verificacoes()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TEstadoEstacao& e = s.estado;
    const TRegistro& d = s.Q_DetalhesProduto;

    if (d.numero(u"EXIGE_ETIQUETA_INTERNA"_s) == 1 && s.extensao().etiquetasInternasLidas() == 0) {
        MensagemPadrao(u"É necessário informar as etiquetas Internas <F3> "_s, 18, true);
        recusa();
        return false;
    }

    if (d.numero(u"LOTE_ABATE_ETIQUETA"_s) == 1 && j.visivel(TControle::pnlLoteAbate)) {
        TLotesAbateModel& lotes = s.lotes.Q_LoteAbate();
        j.defineValor(TControle::AdrockSpinEdit1, 0);
        if (lotes.vazio()) {
            MensagemPadrao(u"É necessário confirmar os Lotes <F3> "_s, 18, true);
            recusa();
            return false;
        }
        // Goes from the last row up, because a removal shifts the rows after it. With pieces 5, 0,
        // 0, 3 it removes row 2, then row 1, and leaves 5 and 3; counting upwards would skip the
        // second zero.
        for (int linha = lotes.rowCount() - 1; linha >= 0; --linha)
            if (lotes.linhas()[std::size_t(linha)].quantidadePeca == 0)
                lotes.remove(linha);
        // The box carries the pieces of its lots, also when no row was dropped.
        j.defineValor(TControle::AdrockSpinEdit1, lotes.somaPecas());
    }

    if (e.id_item_tabela_pcp_new.isEmpty() || e.id_item_tabela_pcp_old.isEmpty()) {
        TQuery q;
        q.SQL() << u"SELECT /*PRG# 4902*/ I.SITUACAO, I.QUANTIDADE_PRODUZIDA"_s
                << u"  FROM NORVA_PCP.ITEM_TABELA_PCP I, NORVA_VEN.PRODUTO P"_s
                << u" WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"_s
                << u"   AND I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP"_s;
        // No old item yet (the first box after start-up): empty text is bound as NULL and finds
        // no row, as Oracle found none for ''.
        q.ParamByName(u"ID_ITEM_TABELA_PCP"_s).setAsString(e.id_item_tabela_pcp_old);
        q.Open();
        if (!q.Eof() && q.FieldByName(u"SITUACAO"_s).asString() == u"C"_s) {
            MensagemPadrao(u"Item já concluído!"_s, 18, true);
            recusa();
            return false;
        }
    }

    // releOrdem has just set this number from the order search; zero or less counts as no order.
    if (m_entrada.vIdTabelaPcP <= 0) {
        MensagemPadrao(u"Ordem de Produção inválida!\rVerifique se a OP existe e foi iniciada "
                       u"pelo controle de Produção"_s,
                       18, true);
        recusa();
        return false;
    }
    return true;
}

// The false return is for a missing limit, which stops the weighing at once. A date outside the
// range returns true with validou cleared: pesagem goes on, but skips the block that issues the
// label.
bool TConfirmacaoPesagem::verificaDataImpressao()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TQuery q;
    q.SQL() << u"SELECT /*PRG# 4902*/ DIAS_LIMITE_PRODUCAO FROM NORVA_PCP.PARAMETROS"_s
            << u" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"_s;
    q.ParamByName(u"CODIGO_EMPRESA"_s).setAsFloat(s.contexto().codigoEmpresa);
    q.Open();
    // A company without a parameter row is treated like one whose limit is 0.
    const double dias = q.Eof() ? 0 : q.FieldByName(u"DIAS_LIMITE_PRODUCAO"_s).asFloat();
    if (dias == 0) {
        j.avisoOkCancela(u"É necessário parametrizar \"Dias Limite de Produção\" no cadastro de "
                         u"parâmetro de produção, aba Pesagem Desossa"_s);
        if (j.habilitado(TControle::AdrockDateTimeEdit1))
            j.foca(TControle::AdrockDateTimeEdit1);
        s.estado.validou = false;
        return false;
    }
    // Today comes from the server, so the clock of the terminal does not move the range. With a
    // limit of 3 on the 10th, the 7th to the 13th are accepted, both ends included; a fraction in
    // the limit is cut off.
    const QDate hoje = DataServidor().date();
    const QDate inicio = hoje.addDays(-qint64(dias));
    const QDate fim = hoje.addDays(qint64(dias));
    const QDate impressao = j.data(TControle::AdrockDateTimeEdit1);
    if (impressao < inicio || impressao > fim) {
        const QString formato = FormatSettings::shortDateFormat();
        j.avisoOkCancela(u"Data de Impressão não permitida! \r\nSão válidas apenas datas entre "_s +
                         inicio.toString(formato) + u" e "_s + fim.toString(formato) +
                         u" conforme limite de "_s + QString::number(dias, 'g', 15) +
                         u" dias configurado nos parametros de produção, aba Pesagem Desossa!"_s);
        j.foca(TControle::AdrockDateTimeEdit1);
        s.estado.validou = false;
    }
    return true;
}

// Takes the date, pieces and weights into the state, applies the weight rules and issues if
// validou is still true at the end. The early returns skip the lot refresh and the closing steps.
TConfirmacaoPesagem::Fim TConfirmacaoPesagem::pesagem()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TEstadoEstacao& e = s.estado;
    const TRegistro& d = s.Q_DetalhesProduto;

    e.validou = true;
    // Goes off before the checks and their messages. Within this class it comes back on for origin
    // "T" and in the standard-weight re-arm.
    j.habilita(TControle::BitBtn3, false);
    m_emissao.VerificaPrateleira();
    if (!verificaDataImpressao())
        return Fim::Interrompida;

    m_entrada.p_data = j.data(TControle::AdrockDateTimeEdit1);
    e.p_quantidade = j.valor(TControle::AdrockSpinEdit1);
    e.Peso_Gravar = quilos(s.pesos().liquido());
    // Only a negative net weight is refused here; zero passes.
    if (gramas(e.Peso_Gravar) < 0) {
        MensagemPadrao(u"Peso Líquido inválido!\rVerifique o peso para não ser negativo"_s, 18,
                       true);
        return Fim::Interrompida;
    }
    if (m_entrada.vUtilizaPrePesagem && e.vPreEtiquetasID == 0) {
        MensagemPadrao(u"É Necessário ler a Pré-Etiqueta!"_s, 18, true);
        return Fim::Interrompida;
    }

    e.p_tara = quilos(s.pesos().tara());
    if (j.marcado(TControle::cbPesoPadraoVariavel)) {
        const double liquido = d.numero(u"PESO_LIQUIDO"_s);
        const double minimo = liquido - d.numero(u"VARIACAO_PESO_PADRAO_MINIMO"_s);
        const double maximo = liquido + d.numero(u"VARIACAO_PESO_PADRAO_MAXIMO"_s);
        const qint64 peso = gramas(e.Peso_Gravar);
        // Both limits are accepted, and the comparison uses whole numbers, so decimal rounding
        // does not refuse a weight on the edge. With PESO_LIQUIDO 10 and variations of 0.2 down
        // and 0.3 up, 9.800 and 10.300 pass and 10.301 is refused.
        if (peso < gramas(minimo) || peso > gramas(maximo)) {
            const QString mascara = u"###,###,###,##0.000"_s;
            MensagemPadrao(u"Peso Líquido Inválido\rDeve estar entre "_s +
                               formatFloat(mascara, minimo) + u" Kg e "_s +
                               formatFloat(mascara, maximo) + u" Kg !"_s,
                           20, true);
            e.validou = false;
            if (j.podeFocar(TControle::ndtPesoPadrao) && j.marcado(TControle::CheckBox5))
                j.foca(TControle::ndtPesoPadrao);
        } else {
            // The label carries the nominal weight; the request keeps the real one.
            e.vPesoPadraoReal = e.Peso_Gravar;
            e.Peso_Gravar = s.taras.pesoLiquidoCadastro(e.codigo_produto_new);
        }
    }

    if (e.validou) {
        m_entrada.AdrockSpinEdit1Exit();
        // The weight just confirmed confirms nothing more until the scale has been emptied
        // (or asked again).
        if (e.parametrizado)
            s.balanca.zeraLeituras();
        if (s.contexto().v_origem == u"T"_s) {
            j.habilita(TControle::BitBtn3, true);
            j.marca(TControle::LedConfirma, true);
        }
        // Labels by quantity replace the single label, the re-arm and the lot refresh below.
        // Interrompida also keeps the closing steps from running.
        if (e.replicar == 1) {
            etiquetasMultiplas();
            return Fim::Interrompida;
        }
        if (d.numero(u"IMPRIME_ETIQUETA_PALLET"_s) == 1)
            s.extensao().verificaPalletCheio();
        emiteEtiquetas();
        rearmaLeitura();
    }

    s.lotes.BuscaLote();
    if (e.leituraEtiquetaPorcionado)
        limpaPorcionado();
    return Fim::Fechamento;
}

// Prints one label per piece when the station asks for it, else one for the whole box: with 5
// pieces that is 5 labels or 1.
void TConfirmacaoPesagem::emiteEtiquetas()
{
    const double pecas = m_estacao.estado.p_quantidade;
    imprimeEtiqueta(m_emissao.etiquetaPorPeca(pecas) ? int(pecas) : 1);
}

// Switches the scale off and freezes the three weights in the state before the quantity labels are
// issued, so that these work from fixed values. Afterwards the scale lamp is lit again according
// to the weighing mode.
void TConfirmacaoPesagem::etiquetasMultiplas()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TEstadoEstacao& e = s.estado;
    j.habilita(TControle::b_Liga, false);
    j.marca(TControle::LedConfirma, false);
    s.balanca.Desliga();
    const bool ativa = e.pesagemAtiva;
    e.pesagemAtiva = false;
    e.peso_bruto_repl = quilos(s.pesos().bruto());
    e.peso_liq_repl = quilos(s.pesos().liquido());
    e.tara_repl = quilos(s.pesos().tara());
    // Shared by the normal and the failing path. Resetting replicar matters most: left at 1, the
    // next confirmation would come back into this branch. The restored pesagemAtiva lasts until
    // passosFinais, which sets it to true.
    const auto restaura = [&] {
        j.habilita(TControle::BitBtn3, false);
        j.marca(TControle::LedConfirma, false);
        e.clausula_in.clear();
        e.replicar = 0;
        e.peso_bruto_repl = e.peso_liq_repl = e.tara_repl = 0;
        j.marca(TControle::CheckBox1, false);
        e.pesagemAtiva = ativa;
    };
    try {
        s.extensao().etiquetasPorQuantidade();
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
    const bool pesoPadrao = j.marcado(TControle::CheckBox5);
    if (!j.marcado(TControle::CheckBox2) && e.parametrizado && s.usaArquivoBalanca()) {
        j.habilita(TControle::b_Liga, true);
        j.marca(TControle::b_Liga, false);
        j.marca(TControle::b_Liga, true);
    }
    if (pesoPadrao && e.parametrizado) {
        j.marca(TControle::b_Liga, true);
        s.taras.AtualizaPesoPadrao();
    }
}

void TConfirmacaoPesagem::rearmaLeitura()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TEstadoEstacao& e = s.estado;
    const bool automatica = j.marcado(TControle::CheckBox2);
    const bool pesoPadrao = j.marcado(TControle::CheckBox5);
    if (!automatica && !pesoPadrao) {
        // Turned off before it is turned on, so that the second mark is a change even when the
        // lamp was already lit.
        j.marca(TControle::b_Liga, false);
        j.marca(TControle::b_Liga, true);
    }
    if (s.balanca.modeloBalanca().trimmed().toUpper() == u"LIDER"_s && !s.usaArquivoBalanca() &&
        !pesoPadrao) {
        if (!automatica)
            s.balanca.limpaBufferBalanca();
        j.habilita(TControle::BitBtn3, false);
        j.marca(TControle::LedConfirma, false);
    }
    // With a standard weight there is no new reading to wait for, so the confirm is enabled again
    // at once for the next box. Otherwise the focus goes back to the product field.
    if (pesoPadrao && e.parametrizado) {
        j.marca(TControle::b_Liga, true);
        s.confirmaPesagemEstavel();
        j.marca(TControle::LedConfirma, true);
        j.habilita(TControle::BitBtn3, true);
        s.taras.AtualizaPesoPadrao();
    } else if (j.habilitado(TControle::Edit2)) {
        j.foca(TControle::Edit2);
    }
}

// Resets the window and the product ids after a portioned label was read. Because Edit2 is emptied
// here, passosFinais does not start the re-arm timer and passosFechamento does not call
// Edit2Change.
void TConfirmacaoPesagem::limpaPorcionado()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TEstadoEstacao& e = s.estado;
    j.defineTexto(TControle::Edit2, QString());
    j.foca(TControle::Edit2);
    j.defineValor(TControle::AdrockSpinEdit1, 0);
    j.habilita(TControle::AdrockSpinEdit1, true);
    j.defineCor(TControle::AdrockSpinEdit1, TCorCampo::Branco);
    e.codigo_produto_old.clear();
    e.codigo_produto_new.clear();
    e.id_item_tabela_pcp_new.clear();
    j.habilita(TControle::Checkbox_Data, true);
    j.marca(TControle::Checkbox_Data, false);
    s.pesos().zeraTudo();
    s.extensao().BuscaResumoProducao();
    j.marca(TControle::cbDataFixa, false);
}

void TConfirmacaoPesagem::passosFinais()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    s.balanca.limpaBufferBalanca();
    if (s.estado.parametroPeriferico.protocoloBalancaPrix == 1 &&
        !j.marcado(TControle::CheckBox5) && !j.texto(TControle::Edit2).trimmed().isEmpty()) {
        // No wait on the window thread: the confirm stays off until the timer asks again.
        j.habilita(TControle::BitBtn3, false);
        j.marca(TControle::LedConfirma, false);
        // Starting a timer that already runs begins its interval again, so the wait of 4000 ms
        // counts from the latest confirmation.
        m_rearme.start();
    }
    s.estado.pesagemAtiva = true;
}

// Runs after passosFinais on purpose: emptying Edit2 earlier would make that step see no product
// and leave the polled scale without its re-arm.
void TConfirmacaoPesagem::passosFechamento()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    if (s.Q_Parametros.numero(u"CONFIRMAR_PRODUTO_SAIDA_PROD"_s) == 1 &&
        !j.texto(TControle::Edit2).isEmpty()) {
        j.defineTexto(TControle::Edit2, QString());
        m_entrada.Edit2Change();
    }
    if (s.estado.vAumomatizarLeituraPreEtiquetaSaidaProducao)
        s.extensao().btnLerPreEtiquetaClick();
}

} // namespace norva
