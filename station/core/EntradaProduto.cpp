/*
 * Turns the code typed into the product field into a product that may be weighed. Edit2Enter
 * remembers the old code, Edit2Exit drives the check, entra finds the production order,
 * trocaProduto loads details, tare and lot, and concluiEntrada accepts the code. The outcome is
 * kept in m_aceito and m_recusa, which recusaPesagem turns into a yes or a reason. Changing
 * product, pieces or date switches pesagemAtiva off and empties the scale buffer; leaving the
 * field switches it on again unless the station works with a scale file. Piece count, weight
 * limits and dates are prepared here for the label request.
 */
#include "EntradaProduto.h"

#include "DiaProducao.h"
#include "Estacao.h"
#include "Exceptions.h"
#include "ExtensaoEstacao.h"
#include "JanelaEstacao.h"
#include "Mensagens.h"
#include "Norva.h"
#include "Query.h"

#include <QScopeGuard>
#include <utility>

namespace norva {

using namespace Qt::StringLiterals;

// Origin T takes its own way in several places: other weight limit factors, no lot read from the
// item, and dates that ignore those of the item.
bool TEntradaProduto::tendal() const
{
    return m_estacao.contexto().v_origem == u"T"_s;
}

// Prepares lot, scale and reader before it arms the weighing and moves the focus to the product
// field.
void TEntradaProduto::B_ProducaoClick()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TEstadoEstacao& e = s.estado;
    // The button is disabled near the end, so a second call while production is running changes
    // nothing.
    if (!j.habilitado(TControle::B_Producao))
        return;
    if (!j.marcado(TControle::CheckBox2)) {
        j.habilita(TControle::b_Liga, true);
        j.marca(TControle::b_Liga, true);
    }
    e.Operacao = u"PR"_s;
    e.producao = true;
    // While this code is empty, AdrockSpinEdit1Change does not reopen the details, so the product
    // of an earlier run is not loaded again.
    e.codigo_produto_new.clear();
    e.id_item_tabela_pcp_new.clear();
    s.lotes.BuscaLote();
    s.balanca.criaListaBalancas();
    s.balanca.reconectaBalanca();
    // The reader port belongs to the readings workflow.
    s.extensao().B_ProducaoClick();
    s.balanca.armaNovaPesagem();
    e.pesagemAtiva = true;
    s.Habilita_Desabilita_Botoes(1);
    j.habilita(TControle::B_SegundaVia, true);
    j.foca(TControle::Edit2);
    j.habilita(TControle::B_Producao, false);
    j.habilita(TControle::edtEtiqueta, true);
    j.defineCor(TControle::edtEtiqueta, TCorCampo::Branco);
    s.balanca.aguardaPesagemPrt1();
    s.extensao().ajustaControlesPrePesagem();
}

// An empty field is remembered as "0", the value entra also treats as no product. The second copy,
// codigo_produto_old_pecas, is what aplicaDetalhes compares, since the order search can change the
// first.
void TEntradaProduto::Edit2Enter()
{
    TEstacao& s = m_estacao;
    const QString codigo = s.janela().texto(TControle::Edit2).trimmed();
    s.estado.codigo_produto_old = codigo.isEmpty() ? u"0"_s : codigo;
    codigo_produto_old_pecas = s.estado.codigo_produto_old;
    if (s.Q_DetalhesProduto.aberto() && !s.Q_DetalhesProduto.vazio() && !tendal())
        vIdTabelaPcP = m_ordem.LocalizaOrdemProducao(codigo);
}

// Every edit of the code makes the current weighing invalid at once; concluiEntrada allows it
// again after the new code has been checked.
void TEntradaProduto::Edit2Change()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    s.estado.pesagemAtiva = false;
    // A date fixed for the previous product would otherwise keep atualizaDataProducao from setting
    // the new product's print date.
    j.marca(TControle::cbDataFixa, false);
    // A weight read with the previous product's tare must not be confirmed for this one.
    j.habilita(TControle::BitBtn3, false);
    j.marca(TControle::LedConfirma, false);
    s.balanca.limpaBufferBalanca();
}

// Switches the scale off, empties the lot texts and sends the operator back to the product field.
// It does not record a reason; its callers do that through recusaComMensagem.
void TEntradaProduto::recusaProduto()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    j.marca(TControle::b_Liga, false);
    j.defineTexto(TControle::Label22, QString());
    j.defineTexto(TControle::Label16, QString());
    j.foca(TControle::Edit2);
    // Cleared after the focus call, because Edit2Enter would store the refused code again. With
    // the old code empty, the same code typed again counts as a change.
    s.estado.codigo_produto_old.clear();
}

// The reason is stored as well as shown, so that recusaPesagem can repeat it when a weighing is
// tried later.
void TEntradaProduto::recusaComMensagem(const QString& texto, int tamanhoFonte)
{
    m_recusa = TRecusaProduto{texto, tamanhoFonte};
    m_estacao.janela().mensagemEstacao(texto, QString(), tamanhoFonte, false);
}

// Returns nothing when the weighing may go on. The accepted code, the code asked for and the text
// now in the field must all agree: if 1234 was accepted and the field now reads 12345, the
// weighing is refused. Without a stored reason the general text is returned.
std::optional<TRecusaProduto> TEntradaProduto::recusaPesagem(const QString& codigo) const
{
    const QString campo = m_estacao.janela().texto(TControle::Edit2).trimmed();
    if (!m_aceito.isEmpty() && m_aceito == codigo && campo == codigo)
        return std::nullopt;
    if (m_recusa)
        return m_recusa;
    return TRecusaProduto{u"Operação não permitida!\rInforme o produto que será produzido."_s, 15};
}

// The limits belong to the larger size: 30 characters give 24, 31 to 40 give 21, and 41 or more
// give 18.
int tamanhoFonteDescricao(qsizetype caracteres)
{
    return caracteres <= 30 ? 24 : caracteres <= 40 ? 21 : 18;
}

void TEntradaProduto::mostraDescricao(const QString& descricao)
{
    TJanelaEstacao& j = m_estacao.janela();
    j.defineTexto(TControle::Label5, descricao);
    j.defineTamanhoFonte(TControle::Label5, tamanhoFonteDescricao(descricao.size()));
}

// The order search can write a code into the field while Edit2Exit is still running. Such a nested
// call only leaves a note in m_repete, and the loop of the running call starts over, so two checks
// do not interleave.
void TEntradaProduto::entradaProduto()
{
    if (m_emEntrada) {
        m_repete = true;
        return;
    }
    Edit2Exit();
}

void TEntradaProduto::Edit2Exit()
{
    TEstadoEstacao& e = m_estacao.estado;
    // The order search keeps its own copy of these fields: the change is judged against the
    // values the field had when it was entered.
    const QString codigoAnterior = e.codigo_produto_old;
    const QString itemAnterior = e.id_item_tabela_pcp_old;
    // The previous value is put back on every way out, exceptions included. Were the flag to stay
    // set, entradaProduto would only take notes from then on and check nothing.
    const bool dentro = std::exchange(m_emEntrada, true);
    const auto restaura = qScopeGuard([this, dentro] { m_emEntrada = dentro; });
    // One new start at most: the code the search put into the field is a product code.
    for (int vez = 0; vez < 2; ++vez) {
        m_repete = false;
        if (!entra(codigoAnterior, itemAnterior))
            break;
    }
    // A request for yet another start, made during the second pass, is dropped here, so it cannot
    // leak into the next entry.
    m_repete = false;
}

// Returns true only to ask for a new start with the text now in the field; false means finished,
// whether the code was accepted or refused.
bool TEntradaProduto::entra(const QString& codigoAnterior, const QString& itemAnterior)
{
    TEstacao& s = m_estacao;
    TEstadoEstacao& e = s.estado;
    const QString codigo = s.janela().texto(TControle::Edit2).trimmed();
    e.codigo_produto_new = codigo;
    codigo_produto_new_pecas = codigo;
    if (codigo.isEmpty() || codigo == u"0"_s) {
        esvaziaProduto();
        return false;
    }
    if (!descartaEtiquetasInternas(codigo, codigoAnterior))
        return false;

    // A product refused before is checked again however little the field changed.
    const bool aceitoAntes = m_aceito == codigo;
    // The old acceptance is withdrawn before the checks, so each early return below leaves a
    // product that recusaPesagem will not let through.
    m_aceito.clear();
    m_recusa.reset();
    vIdTabelaPcP = m_ordem.LocalizaOrdemProducao(codigo);
    // The search has put another code into the field, so the order found no longer belongs to the
    // code read above.
    if (m_repete)
        return true;
    if (!aceitaOrdem(codigo))
        return false;

    // The same code is loaded again when it now points to another item, say 56 instead of 55, when
    // an internal label is pending, or when it was not accepted before.
    const bool mudou = codigo != codigoAnterior || e.id_item_tabela_pcp_new != itemAnterior ||
                       s.extensao().etiquetaInternaPendente() || !aceitoAntes;
    // With Edit2 disabled the product is not reloaded, yet the entry is still concluded with the
    // details already there.
    if (mudou && s.janela().habilitado(TControle::Edit2) && !trocaProduto(codigo))
        return false;
    concluiEntrada(codigo);
    return m_repete;
}

// Leaves neither an accepted code nor a reason, so a weighing is answered with the general text.
// The empty code makes encerraEntrada skip the slaughter-lot panel.
void TEntradaProduto::esvaziaProduto()
{
    TJanelaEstacao& j = m_estacao.janela();
    j.defineTexto(TControle::Label5, QString());
    j.defineValor(TControle::AdrockSpinEdit1, 0);
    j.habilita(TControle::B_SaldoProducao, false);
    j.habilita(TControle::CheckBox5, false);
    m_aceito.clear();
    m_recusa.reset();
    encerraEntrada(QString());
}

// Asks only when the code really changes, labels have been read and none is pending. It runs
// before m_aceito is cleared, so after a no the old code returns to the field and its acceptance
// still stands.
bool TEntradaProduto::descartaEtiquetasInternas(const QString& codigo,
                                                const QString& codigoAnterior)
{
    TJanelaEstacao& j = m_estacao.janela();
    TExtensaoEstacao& x = m_estacao.extensao();
    if (codigo == codigoAnterior || x.etiquetaInternaPendente() || x.etiquetasInternasLidas() <= 0)
        return true;
    if (!j.confirma(u"Essa operação cancela todas as etiqueta lidas, deseja continuar?"_s)) {
        j.defineTexto(TControle::Edit2, codigoAnterior);
        return false;
    }
    j.defineValor(TControle::AdrockSpinEdit1, 0);
    x.descartaEtiquetasInternas();
    return true;
}

bool TEntradaProduto::aceitaOrdem(const QString& codigo)
{
    TEstadoEstacao& e = m_estacao.estado;
    e.codigo_produto_new = codigo;
    // Fifteen digits keep an id whole: 1234567 stays 1234567, while the default of six would turn
    // it into 1.23457e+06 and spoil the comparison of texts. An id of 0 or less becomes an empty
    // text.
    id_tabela_pcp_new = vIdTabelaPcP > 0 ? QString::number(vIdTabelaPcP, 'g', 15) : QString();
    if (vIdTabelaPcP <= 0) {
        const QString texto = u"Não existe OP ativa ou usuário não tem permissão no turno da "
                              u"linha de produção ! Por Favor verifique!"_s;
        // Stored even when AbortaProcesso suppresses the message, so a later weighing attempt
        // still gets the reason.
        m_recusa = TRecusaProduto{texto, 15};
        if (!e.AbortaProcesso)
            m_estacao.janela().mensagem(texto, TTipoMensagem::Erro);
        return false;
    }
    const QVariant item = m_ordem.itemLocalizado();
    e.id_item_tabela_pcp = item;
    // A null item becomes an empty text, which entra compares with the item text of the previous
    // entry.
    e.id_item_tabela_pcp_new =
        item.isNull() ? QString() : QString::number(item.toDouble(), 'g', 15);
    return true;
}

// False stops the entry at once. True only means that the loading ran to its end: the product may
// still have been refused, which concluiEntrada sees in m_recusa.
bool TEntradaProduto::trocaProduto(const QString& codigo)
{
    TEstacao& s = m_estacao;
    s.taras.configuraRecipienteIndustrial(codigo);
    s.taras.sugereRecipienteDoDia();
    s.taras.calculaTaraRecipiente();
    s.lotes.qtdePecaLoteOld = 0;
    s.janela().habilita(TControle::B_SaldoProducao, !tendal());
    // A portioned-product label ("F...") is decoded by the readings workflow; no label
    // read takes the normal path.
    s.estado.leituraEtiquetaPorcionado =
        codigo.startsWith(u'F') && s.extensao().etiquetaPorcionado().has_value();
    // On a refusal the details of the former product remain loaded; with m_aceito empty they
    // cannot be used for a weighing.
    if (!produtoCadastradoLivre(codigo))
        return false;
    reabreDetalhesProduto(codigo, s.estado.id_item_tabela_pcp);
    // The product's switches: standard weight, multiple labels, automatic weighing.
    s.taras.configuraPesoPadrao(true);
    const TRegistro& d = s.Q_DetalhesProduto;
    // This refusal does not return. The details are still applied, and the stored reason keeps
    // concluiEntrada from accepting the product.
    if (s.estado.parametroPeriferico.TerminalSemPortaSerial == 1 &&
        d.numero(u"PERMITE_PESO_PADRAO"_s) == 0) {
        recusaComMensagem(u"Este terminal está configurado para não usar porta serial. É "
                          u"necessário informar um produto que permita peso padrão!!!"_s,
                          10);
        recusaProduto();
    }
    if (!d.vazio())
        aplicaDetalhes();
    else
        produtoForaDaOrdem();
    s.lotes.BuscaLote();
    return true;
}

// Passes a product that has at least one EAN row and is not blocked. The pre-weighing flag is
// taken from the same row, so it changes only when the EAN test succeeds.
bool TEntradaProduto::produtoCadastradoLivre(const QString& codigo)
{
    TQuery ean;
    ean.SQL() << u"SELECT /*PRG# 4902*/ P.CODIGO_PRODUTO, P.UTILIZA_PRE_PESAGEM"_s
              << u"  FROM NORVA_VEN.PRODUTO P, NORVA_VEN.PRODUTO_EAN E"_s
              << u" WHERE P.SEQUENCIAL_PRODUTO = E.SEQUENCIAL_PRODUTO AND "
                 u"P.CODIGO_PRODUTO = :CODIGO_PRODUTO"_s;
    ean.ParamByName(u"CODIGO_PRODUTO"_s).setAsString(codigo);
    ean.Open();
    if (ean.Eof()) {
        recusaProduto();
        recusaComMensagem(u"É necessário configurar o código EAN no Cadastro de Produto!"_s, 15);
        m_estacao.janela().defineIndice(TControle::cmbPrioridadeOP, -1);
        return false;
    }
    vUtilizaPrePesagem = ean.FieldByName(u"UTILIZA_PRE_PESAGEM"_s).asFloat() == 1;

    TQuery bloqueio;
    // Only the newest history entry of the material counts. If entry 10 is a B and entry 11 is of
    // another type, the product is free, because the highest id is no longer a block.
    bloqueio.SQL()
        << u"SELECT /*PRG# 4902*/ 1 FROM NORVA_VEN.PRODUTO PR, NORVA_MAT.HISTORICO_BLOQUEIO_MATERIAL HB"_s
        << u" WHERE PR.CODIGO_PRODUTO = :CODIGO_PRODUTO"_s
        << u"   AND HB.CODIGO_MATERIAL = PR.CODIGO_MATERIAL"_s << u"   AND HB.TIPO = 'B'"_s
        << u"   AND HB.ID_HISTORICO_BLOQUEIO_MATERIAL = (SELECT MAX(H.ID_HISTORICO_BLOQUEIO_MATERIAL)"_s
        << u"         FROM NORVA_MAT.HISTORICO_BLOQUEIO_MATERIAL H"_s
        << u"        WHERE H.CODIGO_MATERIAL = PR.CODIGO_MATERIAL)"_s;
    bloqueio.ParamByName(u"CODIGO_PRODUTO"_s).setAsString(codigo);
    bloqueio.Open();
    if (!bloqueio.Eof()) {
        recusaProduto();
        recusaComMensagem(u"O Produto informado está bloqueado. Verifique!"_s, 15);
        return false;
    }
    return true;
}

// Fills the window and the weight limits from the loaded details; ImprimeEtiqueta later copies
// peso_minimo and peso_maximo into the request.
void TEntradaProduto::aplicaDetalhes()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    const TRegistro& d = s.Q_DetalhesProduto;
    if (!tendal() && d.nulo(u"ID_EMBALAGEM"_s)) {
        if (s.estado.parametrizado && s.usaArquivoBalanca())
            j.marca(TControle::b_Liga, false);
        j.mensagemEstacao(u"Este produto não possui embalagem! Favor rever o cadastro!"_s,
                          QString(), 13, false);
        j.foca(TControle::Edit2);
    }
    const double bruto = d.numero(u"PESO_BRUTO"_s);
    if (!tendal()) {
        mostraDescricao(d.texto(u"DESCRICAO"_s));
        // The standard count is set only for another code. When the same product is loaded again
        // for another item, the count the operator typed is kept.
        if (codigo_produto_new_pecas != codigo_produto_old_pecas)
            pecasPadrao();
        carregaLoteDoItem();
        const double maximo = d.numero(u"LIMITE_MAXIMO_PESO"_s);
        const double minimo = d.numero(u"LIMITE_MINIMO_PESO"_s);
        // Each limit falls back on its own. With a gross weight of 20 and nothing configured the
        // range is 14 to 34; a configured maximum of 25 alone gives 14 to 25.
        peso_maximo = maximo > 0 ? maximo : bruto * 1.7;
        peso_minimo = minimo > 0 ? minimo : bruto * 0.7;
        atualizaDataProducao();
    } else if (d.texto(u"ORIGEM"_s) != u"T"_s) {
        j.mensagemEstacao(u"Este Produto não pertence à Linha de Produto Carne com Osso!"_s,
                          QString(), 11, false);
        j.foca(TControle::Edit2);
    } else {
        j.defineTexto(TControle::Label5, d.texto(u"DESCRICAO"_s));
        pecasPadrao();
        // Tendal does not look at configured limits: a gross weight of 20 gives 18 to 38.
        peso_maximo = bruto * 1.9;
        peso_minimo = bruto * 0.9;
    }
}

// The reason is stored before the question, so whatever the operator answers, this entry ends
// without an accepted product. A yes starts the search for the next order.
void TEntradaProduto::produtoForaDaOrdem()
{
    TJanelaEstacao& j = m_estacao.janela();
    j.marca(TControle::b_Liga, false);
    j.defineTexto(TControle::Label5, QString());
    j.defineValor(TControle::AdrockSpinEdit1, 0);
    j.habilita(TControle::B_SaldoProducao, false);
    j.habilita(TControle::CheckBox5, false);
    m_recusa = TRecusaProduto{u"Produto Inexistente nesta Ordem de Produção!"_s, 13};
    if (j.perguntaEstacao(u"Produto Inexistente nesta Ordem de Produção! Deseja "
                          u"substituí-la?"_s,
                          13))
        m_ordem.LocalizaProximaOrdem();
    else
        j.foca(TControle::Edit2);
}

// The tare is renewed before the standard weight, and the slaughter-date flag before the
// print-date switches.
void TEntradaProduto::concluiEntrada(const QString& codigo)
{
    TEstacao& s = m_estacao;
    TEstadoEstacao& e = s.estado;
    s.taras.Atualiza_Tara();
    s.taras.AtualizaPesoPadrao();
    leDestinoAbate();
    s.extensao().preparaDataEtiqueta();
    // Set before confirmaPesagem is called further down, because recusaPesagem refuses a code that
    // is not in m_aceito.
    if (!m_recusa)
        m_aceito = codigo;
    // A portioned label carries its weight: with automatic weighing it is the box's.
    if (e.leituraEtiquetaPorcionado && s.janela().marcado(TControle::CheckBox2) &&
        s.confirmaPesagem)
        s.confirmaPesagem(false);
    // With a scale file in use, the entry leaves pesagemAtiva as it is.
    if (!s.usaArquivoBalanca())
        e.pesagemAtiva = true;
    encerraEntrada(codigo);
}

// The common end of an accepted, refused-while-loading or emptied entry; the code is empty in the
// last case.
void TEntradaProduto::encerraEntrada(const QString& codigo)
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TExtensaoEstacao& x = s.extensao();
    if (!codigo.isEmpty() && j.visivel(TControle::pnlLoteAbate) &&
        s.Q_DetalhesProduto.numero(u"LOTE_ABATE_ETIQUETA"_s) == 1) {
        // An empty grid gets a first line, so that the lot number field has a row to write to when
        // it takes the focus.
        if (s.lotes.Q_LoteAbate().vazio())
            s.lotes.insereLinha();
        j.foca(TControle::dbeNumeroLote);
    }
    // The polled scale waits for the confirm key to ask for the weight.
    s.balanca.aguardaPesagemPrt1();
    // Cleared only here, because descartaEtiquetasInternas and the change test in entra both still
    // need to know whether a label is pending.
    x.limpaEtiquetaInternaPendente();
    x.abreGraficosImpressora();
    // Filling the selector happens after concluiEntrada has computed the tare, so tare and
    // standard weight are computed once more.
    if (m_ordem.preencheSeletorVazio(vIdTabelaPcP)) {
        s.taras.Atualiza_Tara();
        s.taras.AtualizaPesoPadrao();
    }
    x.ajustaControlesPrePesagem();
}

// The order id is raised to at least 0, so a negative search result is not passed on as an id. The
// slaughter-lot panel and the default language are set from the new details and must follow the
// opening.
void TEntradaProduto::reabreDetalhesProduto(const QString& codigo, const QVariant& item)
{
    TEstacao& s = m_estacao;
    abreDetalhesProduto(s.Q_DetalhesProduto, qMax(vIdTabelaPcP, 0.0), item, codigo,
                        s.estado.Origem);
    s.lotes.configuraPainelLoteAbate();
    s.estado.idioma_padrao = s.Q_DetalhesProduto.numero(u"ID_IDIOMA"_s);
}

void TEntradaProduto::carregaLoteDoItem()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    const TRegistro& d = s.Q_DetalhesProduto;
    // A lot chosen by the user for the box takes precedence over the item's lot; in both cases the
    // lot on the window stays as it is.
    if (d.nulo(u"ID_PARAMETRO_LOTE"_s) || s.estado.gerandoCaixaEmLoteEspecificadoPeloUsuario)
        return;
    // Bound values, where the company used to be pasted into the condition.
    TQuery q;
    q.SQL() << u"SELECT /*PRG# 4902*/ NUMERO_LOTE, DESCRICAO, OPERACAO"_s
            << u"  FROM NORVA_PCP.PARAMETRO_LOTE"_s
            << u" WHERE ID_PARAMETRO_LOTE = :ID_PARAMETRO_LOTE"_s
            << u"   AND CODIGO_EMPRESA = :CODIGO_EMPRESA"_s;
    q.ParamByName(u"ID_PARAMETRO_LOTE"_s).setAsFloat(d.numero(u"ID_PARAMETRO_LOTE"_s));
    q.ParamByName(u"CODIGO_EMPRESA"_s).setAsFloat(s.contexto().codigoEmpresa);
    q.Open();
    const QString numero = q.Eof() ? QString() : q.FieldByName(u"NUMERO_LOTE"_s).asString();
    s.lotes.parametro_lote = d.numero(u"ID_PARAMETRO_LOTE"_s);
    s.lotes.operacao_lote = q.Eof() ? QString() : q.FieldByName(u"OPERACAO"_s).asString();
    j.defineTexto(TControle::Label22, numero);
    if (q.Eof() || q.FieldByName(u"DESCRICAO"_s).isNull()) {
        // The reason is stored before Abort, since concluiEntrada is not reached and a later
        // weighing attempt has to be answered from it.
        m_recusa = TRecusaProduto{
            u"Parametro Lote Inválido!\rVerifique se a Descrição esta informada no Lote: "_s +
                numero,
            18};
        MensagemPadrao(m_recusa->texto, m_recusa->tamanhoFonte, true);
        Abort();
    }
    j.defineTexto(TControle::Label16, q.FieldByName(u"DESCRICAO"_s).asString());
}

// Sets two station flags: piece control, which decides whether the label request carries the
// tracking query, and the use of the slaughter date as print date. Both are cleared first, so the
// early returns leave them off.
void TEntradaProduto::leDestinoAbate()
{
    TEstacao& s = m_estacao;
    bool& utilizaControlePC = s.estado.controlePecas;
    bool& DataProducaoDataAbate = s.estado.dataAbateComoProducao;
    utilizaControlePC = false;
    DataProducaoDataAbate = false;
    const TRegistro& d = s.Q_DetalhesProduto;
    if (d.texto(u"OPERACAO"_s) != u"P"_s)
        return;
    try {
        TQuery q;
        // With a sales order its own slaughter destination is read; without one, a domestic
        // destination of type D. The tests on the null parameter keep the two cases apart.
        q.SQL() << u"SELECT /*PRG# 4902*/ D.UTILIZA_CONTROLE_PECA, D.DATA_PRODUCAO_DATA_ABATE"_s
                << u"  FROM NORVA_PEC.DESTINO_ABATE D"_s
                << u" WHERE (:ID_ORDEM_VENDA IS NOT NULL AND D.ID_DESTINO_ABATE = ("_s
                << u"         SELECT O.ID_DESTINO_ABATE FROM NORVA_VEN.ORDEM_VENDA O"_s
                << u"          WHERE O.ID_ORDEM_VENDA = :ID_ORDEM_VENDA))"_s
                << u"    OR (:ID_ORDEM_VENDA IS NULL AND D.MERCADO_INTERNO = 1"_s
                << u"        AND D.TIPO_DESTINO = 'D')"_s << u" LIMIT 1"_s;
        q.ParamByName(u"ID_ORDEM_VENDA"_s).setAsFloatOrNull(d.valor(u"ID_ORDEM_VENDA"_s));
        q.Open();
        if (q.Eof())
            return;
        // The station setting desativarControlePcProduz overrules the destination and keeps piece
        // control off.
        utilizaControlePC = q.FieldByName(u"UTILIZA_CONTROLE_PECA"_s).asFloat() == 1 &&
                            !s.contexto().desativarControlePcProduz;
        DataProducaoDataAbate = q.FieldByName(u"DATA_PRODUCAO_DATA_ABATE"_s).asFloat() == 1;
    } catch (const std::exception&) {
        // Cleared again because the first flag may already be set when reading the second one
        // fails. A failed read therefore acts as if there were no destination and does not stop
        // the entry.
        utilizaControlePC = false;
        DataProducaoDataAbate = false;
    }
}

// The first matching case decides: internal labels start at 1, a portioned label brings its own
// count, and a slaughter-lot product starts at 0. Only the last case lets the operator edit the
// count; when none applies it is 1 and read-only.
void TEntradaProduto::pecasPadrao()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    const TRegistro& d = s.Q_DetalhesProduto;
    const bool informa = s.contexto().informarQtdePecas == 1;
    double pecas = 1;
    bool editavel = false;
    const auto porcionado = s.extensao().etiquetaPorcionado();
    if (s.extensao().produtoExigeLeituraEtiqueta()) {
        pecas = 1;
    } else if (s.estado.leituraEtiquetaPorcionado && porcionado) {
        pecas = porcionado->pecas;
    } else if (d.numero(u"LOTE_ABATE_ETIQUETA"_s) == 1 && j.visivel(TControle::pnlLoteAbate)) {
        pecas = 0;
    } else if (informa) {
        editavel = true;
        pecas = d.numero(u"QUANTIDADE_EMBALAGEM"_s);
        const double minimo = d.numero(u"QTD_MINIMA_PECAS"_s);
        const double maximo = d.numero(u"QTD_MAXIMA_PECAS"_s);
        // Equal limits leave one possible count: with 12 and 12 the field starts at 12 even if the
        // packaging quantity says 10.
        if (!tendal() && minimo > 0 && maximo > 0 && minimo == maximo)
            pecas = minimo;
    }
    j.defineValor(TControle::AdrockSpinEdit1, pecas);
    s.pecasSomenteLeitura(!editavel);
}

void TEntradaProduto::AdrockSpinEdit1Enter()
{
    TJanelaEstacao& j = m_estacao.janela();
    if (!j.texto(TControle::Edit2).trimmed().isEmpty())
        return;
    MensagemPadrao(u"Operação não permitida!\rInforme o produto que será produzido."_s, 15, false);
    j.foca(TControle::Edit2);
}

// A new count voids the weight read so far and reopens the details for the current code and item.
// AdrockSpinEdit1Exit allows the weighing again.
void TEntradaProduto::AdrockSpinEdit1Change()
{
    TEstacao& s = m_estacao;
    s.estado.pesagemAtiva = false;
    s.balanca.limpaBufferBalanca();
    if (!s.estado.codigo_produto_new.isEmpty())
        abreDetalhesProduto(s.Q_DetalhesProduto, vIdTabelaPcP, s.estado.id_item_tabela_pcp,
                            s.estado.codigo_produto_new, s.estado.Origem);
}

void TEntradaProduto::AdrockSpinEdit1Exit()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    if (j.texto(TControle::Edit2).trimmed().isEmpty())
        return;
    s.taras.Atualiza_Tara();
    const TRegistro& d = s.Q_DetalhesProduto;
    const double v = j.valor(TControle::AdrockSpinEdit1);
    const double minimo = d.numero(u"QTD_MINIMA_PECAS"_s);
    const double maximo = d.numero(u"QTD_MAXIMA_PECAS"_s);
    // Zero passes whatever the limits are. With limits 10 and 12, the counts 0, 10 and 12 are
    // inside and 13 is outside.
    const bool dentro = v == 0 || (minimo <= v && v <= maximo);
    if (dentro) {
        if (j.marcado(TControle::CheckBox5))
            s.taras.AtualizaPesoPadrao();
        if (j.marcado(TControle::CheckBox2) && !s.estado.parametrizado)
            j.marca(TControle::b_Liga, true);
    } else if (s.lotes.valida_qtde_peca == 1) {
        const auto n = [](double x) { return QString::number(x, 'g', 15); };
        j.mensagemEstacao(QString(),
                          u"A quantidade de peças informada está fora do intervalo configurado em "
                          u"Programação de Produção - Detalhes Programação de Produção - Aba - "
                          u"Produtos a Produzir ("_s +
                              n(minimo) + u" a "_s + n(maximo) + u") !"_s,
                          13, false);
        if (d.numero(u"LOTE_ABATE_ETIQUETA"_s) == 1)
            j.defineValor(TControle::AdrockSpinEdit1, 0);
        else
            j.foca(TControle::AdrockSpinEdit1);
        // Leaves before pesagemAtiva is set, so the weighing stays off until the count has been
        // corrected.
        return;
    }
    if (!s.usaArquivoBalanca())
        s.estado.pesagemAtiva = true;
}

// Works in three steps: the date controls, the production day, and the print date with its copy in
// p_data. It runs during product entry and again for each label, so it has to give a usable result
// when repeated.
void TEntradaProduto::atualizaDataProducao()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    const TRegistro& d = s.Q_DetalhesProduto;
    if (!tendal() && !s.contexto().permiteAltDtImpresSdPrd) {
        // Unchecking cbDataFixa does more than tidy the window: without the line's permission the
        // print date is then computed again below and no typed date survives.
        for (TControle c : {TControle::Checkbox_Data, TControle::cbDataFixa}) {
            j.marca(c, false);
            j.habilita(c, false);
            j.mostra(c, false);
        }
        j.habilita(TControle::AdrockDateTimeEdit1, false);
        j.mostra(TControle::lblFixar, false);
    } else {
        j.habilita(TControle::cbDataFixa, j.habilitado(TControle::Checkbox_Data));
        for (TControle c : {TControle::Checkbox_Data, TControle::cbDataFixa, TControle::lblFixar})
            j.mostra(c, true);
    }
    // The production day follows the server clock and the company's day start.
    data_producao = diaProducao(s.contexto().codigoEmpresa);
    // A production date given by the item replaces the day worked out from the clock, except for
    // tendal.
    if (!tendal() && !d.nulo(u"DATA_PRODUCAO"_s))
        data_producao = d.valor(u"DATA_PRODUCAO"_s).toDateTime().date();
    // A fixed date stays in the edit from box to box; only data_producao moves on.
    if (!j.marcado(TControle::cbDataFixa)) {
        QDate impressao = data_producao;
        if (!tendal()) {
            // The item's label date comes first, then its production date, then the slaughter date
            // if the destination asks for it. With only a slaughter date of 8 May and a production
            // day of 10 May, the label shows 8 May.
            if (!d.nulo(u"DATA_ETIQUETA"_s))
                impressao = d.valor(u"DATA_ETIQUETA"_s).toDateTime().date();
            else if (!d.nulo(u"DATA_PRODUCAO"_s))
                impressao = d.valor(u"DATA_PRODUCAO"_s).toDateTime().date();
            else if (s.estado.dataAbateComoProducao && !d.nulo(u"DATA_ABATE"_s))
                impressao = d.valor(u"DATA_ABATE"_s).toDateTime().date();
        }
        j.defineData(TControle::AdrockDateTimeEdit1, impressao);
    }
    // Taken from the edit, so p_data holds the operator's date when it is fixed and the computed
    // one otherwise.
    p_data = j.data(TControle::AdrockDateTimeEdit1);
}

void TEntradaProduto::AdrockDateTimeEdit1PropertiesChange()
{
    m_estacao.estado.pesagemAtiva = false;
    m_estacao.balanca.limpaBufferBalanca();
}

// The date is compared with the server's calendar date, not with the station's clock or the
// production day. Today passes; a later date is replaced by today's before Abort.
void TEntradaProduto::AdrockDateTimeEdit1Exit()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    if (!s.usaArquivoBalanca())
        s.estado.pesagemAtiva = true;
    s.balanca.limpaBufferBalanca();
    const QDateTime agora = DataServidor();
    if (j.data(TControle::AdrockDateTimeEdit1) > agora.date()) {
        j.mensagem(u" Data Não Pode Ser Maior Que A Atual !"_s, TTipoMensagem::Erro);
        j.defineData(TControle::AdrockDateTimeEdit1, agora.date());
        Abort();
    }
}

// The date can be typed or fixed only while the checkbox is marked.
void TEntradaProduto::Checkbox_DataClick()
{
    TJanelaEstacao& j = m_estacao.janela();
    const bool sim = j.marcado(TControle::Checkbox_Data);
    j.habilita(TControle::AdrockDateTimeEdit1, sim);
    j.habilita(TControle::cbDataFixa, sim);
}

// Clicking the caption acts like clicking the checkbox, but only when the checkbox itself could be
// used. The handler is called directly so that the edit and cbDataFixa follow the new mark.
void TEntradaProduto::lblDataImpressaoClick()
{
    TJanelaEstacao& j = m_estacao.janela();
    if (!j.habilitado(TControle::Checkbox_Data) || !j.visivel(TControle::Checkbox_Data))
        return;
    j.marca(TControle::Checkbox_Data, !j.marcado(TControle::Checkbox_Data));
    Checkbox_DataClick();
}

// Only the mark changes; atualizaDataProducao reads it the next time the dates are computed.
void TEntradaProduto::lblFixarClick()
{
    TJanelaEstacao& j = m_estacao.janela();
    if (j.habilitado(TControle::cbDataFixa) && j.visivel(TControle::cbDataFixa))
        j.marca(TControle::cbDataFixa, !j.marcado(TControle::cbDataFixa));
}

} // namespace norva
