/*
 * Reverses a production box, either one identified in the box-number dialog or the last one
 * weighed. Both buttons go through executa, which pauses the scale, enters reversal mode, runs the
 * step method it was given and restores the station on every exit. The steps load the box, apply
 * the refusals and then call estorna, which makes its database changes in one transaction. The
 * bool a step returns says whether the label dates are to be prepared again, not whether a box was
 * reversed.
 */
#include "Estorno.h"

#include "Correcao.h"
#include "Database.h"
#include "DialogosCorrecao.h"
#include "EntradaProduto.h"
#include "Estacao.h"
#include "Exceptions.h"
#include "ExtensaoEstacao.h"
#include "FormatSettings.h"
#include "JanelaEstacao.h"
#include "Mensagens.h"
#include "Norva.h"
#include "NumeroCaixa.h"
#include "Query.h"

using namespace Qt::StringLiterals;

namespace norva {

namespace {

// The refusals the reversal function raises (a box already reversed, a label still pending).
const QString kRecusaBanco = u"NV001"_s;

const QString kSemPermissao =
    u"ATENÇÃO: É necessário configurar a permissão de Estorno Produção para o usuário: em "
    u"Parâmetros Módulo Produção -> Aba Permissões -> Aba Estorno Produção."_s;

// Where a box of another station kind must be reversed.
QString mensagemOrigem(const QString& origem)
{
    if (origem == u"M"_s)
        return u" deverá ser estornada pelo Miúdos!"_s;
    if (origem == u"P"_s)
        return u" deverá ser estornada pela Desossa!"_s;
    if (origem == u"E"_s)
        return u" deverá ser estornada pelo Embutidos!"_s;
    if (origem == u"I"_s)
        return u" deverá ser estornada pelo Industrializados!"_s;
    if (origem == u"T"_s)
        return u" deverá ser estornada pelo Tendal!"_s;
    return QString();
}

// Runs one statement on the caller's database object, so that it belongs to the open transaction.
// Each statement must contain the id_lote_entrada bind, since it is set unconditionally. The other
// values are bound by type: a QString as text, the rest as a number or null. The SELECTs passed
// here are run for the function they call, and their result is not read.
void executaSql(TDatabase& banco, const QStringList& sql, const QVariant& id,
                const QVariantMap& outros = {})
{
    TQuery q(banco);
    q.SQL() << sql;
    q.ParamByName(u"id_lote_entrada"_s).setAsFloatOrNull(id);
    for (auto it = outros.cbegin(); it != outros.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QString)
            q.ParamByName(it.key()).setAsString(it.value().toString());
        else
            q.ParamByName(it.key()).setAsFloatOrNull(it.value());
    }
    q.ExecSQL();
}

} // namespace

TEstorno::TEstorno(TEstacao& estacao, TEntradaProduto& entrada, TDialogosCorrecao& dialogos)
    : m_estacao(estacao), m_entrada(entrada), m_dialogos(dialogos)
{
}

// The caller must have applied the refusals already, as nothing is checked here before the
// updates. The message is built before the transaction opens, and only when the pre-label is to be
// unlinked.
void TEstorno::estorna(double idLoteEntrada, const QVariant& motivo, bool desvinculaPreEtiqueta)
{
    QString mensagem;
    if (desvinculaPreEtiqueta) {
        mensagem = u"REGISTRO ESTORNADO - < "_s +
                   RetornaCampo(u"NORVA_PCP.MOTIVO_ESTORNO_PRODUCAO"_s, u"DESCRICAO"_s,
                                u"ID_MOTIVO_ESTORNO"_s, motivo)
                       .toString() +
                   u" > "_s;
    }
    TTransacao t;
    TDatabase& banco = t.database();
    const QVariant id = idLoteEntrada;
    executaSql(banco,
               {u" UPDATE /*PRG# 4902*/ norva_pcp.item_prateleira "_s,
                u"    SET id_lote_entrada = null "_s,
                u"  WHERE id_lote_entrada =  :id_lote_entrada"_s},
               id);
    executaSql(banco,
               {u" SELECT norva_pcp.pkg_lote_entrada__apagar_processos_fabricacao("_s
                u":id_lote_entrada)"_s},
               id);
    // The pre-label's row is kept: it loses its box and carries the reversal reason in
    // mensagem_erro.
    if (desvinculaPreEtiqueta) {
        executaSql(banco,
                   {u" UPDATE norva_pcp.producao_automatica "_s,
                    u"    SET id_lote_entrada = null, "_s,
                    u"        mensagem_erro   =  :mensagem"_s,
                    u"  WHERE id_lote_entrada =  :id_lote_entrada"_s},
                   id, {{u"mensagem"_s, mensagem}});
    }
    executaSql(banco,
               {u"UPDATE NORVA_PCP.ETIQUETA_INTERNA"_s, u"SET ID_LOTE_ENTRADA  =  null"_s,
                u"WHERE ID_LOTE_ENTRADA = :id_lote_entrada"_s},
               id);
    // A missing reason reaches the function as SQL null. When the function refuses the box, the
    // error leaves this method and the callers recognise it by its SQLSTATE, kRecusaBanco.
    executaSql(banco,
               {u"SELECT norva_pcp.pkg_lote_entrada__estorna_lote_entrada(:id_lote_entrada,"_s
                u":id_motivo_estorno)"_s},
               id, {{u"id_motivo_estorno"_s, motivo.isNull() ? QVariant() : motivo.toDouble()}});
    // The commit comes last, so an error in any statement above leaves the method without
    // committing the earlier ones.
    t.commit();
}

bool TEstorno::temPermissao()
{
    // The reading mode doubles as the permission: a blank one means the user may not reverse at
    // all.
    if (!formaLeitura.trimmed().isEmpty())
        return true;
    m_estacao.janela().mensagem(kSemPermissao, TTipoMensagem::Aviso);
    return false;
}

bool TEstorno::recusa(const TRegistro& c, const QString& numero)
{
    TJanelaEstacao& j = m_estacao.janela();
    const QString origem = c.texto(u"ORIGEM"_s);
    // A box of another origin is refused even when mensagemOrigem has no text for it; in that case
    // nothing is shown.
    if (origem != m_estacao.estado.Origem) {
        const QString texto = mensagemOrigem(origem);
        if (!texto.isEmpty())
            j.mensagemEstacao(u"A Etiqueta "_s + numero + texto, QString(), 20, false);
        return true;
    }
    // A box that is both shipped and reversed passes this test on purpose of the ESTORNO
    // condition, and is then reported as reversed by recusaCaixaCorrecao.
    if (c.numero(u"EXPEDIDO"_s) != 0 && c.numero(u"ESTORNO"_s) == 0) {
        j.mensagemEstacao(u"A Etiqueta "_s + numero + u" já foi Expedida!"_s, QString(), 20, true);
        return true;
    }
    // Reversed already, or its label still on its way to the printer.
    return recusaCaixaCorrecao(j, c, numero);
}

// The summary is read again after each reversal, the product grid only while its panel is visible,
// with the sorting and filter currently selected.
void TEstorno::atualiza()
{
    TExtensaoEstacao& x = m_estacao.extensao();
    TJanelaEstacao& j = m_estacao.janela();
    x.BuscaResumoProducao();
    if (j.visivel(TControle::pnlProdutosProcessos))
        x.atualizarGridProdutosProcessos(
            m_estacao.estado.nomeTerminal, j.indice(TControle::cmbClassificar),
            j.indice(TControle::cmbItens), m_estacao.contexto().idProcesso);
}

void TEstorno::restaura(bool preparaData)
{
    Estorno = false;
    m_estacao.estado.producao = true;
    fechaEntradaCorrecao(m_estacao);
    if (preparaData)
        m_estacao.extensao().preparaDataEtiqueta();
}

void TEstorno::B_EstornoClick()
{
    // A call while the button is disabled reverses nothing and just prepares the label dates.
    if (!m_estacao.janela().habilitado(TControle::B_Estorno)) {
        m_estacao.extensao().preparaDataEtiqueta();
        return;
    }
    if (!temPermissao())
        return;
    executa(&TEstorno::estornoCaixa);
}

void TEstorno::executa(bool (TEstorno::*passos)())
{
    // Declared before fim, so it is destroyed after it: the station has left reversal mode by the
    // time the scale is reconnected.
    TPausaBalanca pausa(m_estacao);
    m_estacao.extensao().fechaLeitor();
    Estorno = true;
    m_estacao.estado.producao = false;
    m_estacao.estado.reclassifica = false;
    m_estacao.Habilita_Desabilita_Botoes(0);
    // Every path, errors included, leaves reversal mode; after an abort without the dates.
    bool completo = false;
    struct TFim
    {
        TEstorno& e;
        bool& completo;
        ~TFim() { e.restaura(completo); }
    } fim{*this, completo};
    // If the step throws, this assignment does not happen and completo stays false, so restaura
    // skips the dates.
    completo = (this->*passos)();
}

bool TEstorno::estornoCaixa()
{
    TJanelaEstacao& j = m_estacao.janela();
    const std::optional<TCaixaInformada> informada =
        m_dialogos.informaCaixa({m_estacao.contexto().codigoEmpresa, true, formaLeitura});
    // Cancelling the dialog counts as a normal end, so the label dates are prepared again.
    if (!informada)
        return true;
    const QString numero = informada->caixa.numeroCaixa.trimmed();
    // Every check reads the box the dialog accepted, by its id.
    const TRegistro c = caixaCorrecao(informada->caixa.idLoteEntrada, numero);
    if (c.vazio()) {
        j.mensagemEstacao(u"Número de Etiqueta inexistente! ["_s + numero + u"]"_s, QString(), 0,
                          true);
        return true;
    }
    if (c.numero(u"ATIVO"_s) == 0) {
        j.mensagem(u"Layout ("_s + c.texto(u"ID_LAYOUT_EXP"_s) +
                       u") encontra-se Inativo! Alterar o layout do Produto Origem para "
                       u"prosseguir com a cópia! ["_s +
                       numero + u"]"_s,
                   TTipoMensagem::Aviso);
        return false;
    }
    m_entrada.vUtilizaPrePesagem = c.numero(u"UTILIZA_PRE_PESAGEM"_s) == 1;
    if (recusa(c, numero))
        return true;
    double motivo = 0;
    // A reason of 7 is passed on as the number 7; empty or non-numeric text becomes a null reason
    // and the reversal still goes ahead.
    const QVariant idMotivo =
        tryStrToFloat(informada->motivo.trimmed(), &motivo) ? QVariant(motivo) : QVariant();
    // Either the automated conveyor or a product with pre-weighing is enough for estorna to unlink
    // the pre-label.
    const bool preEtiqueta = utilizaEsteiraAutomatizada || m_entrada.vUtilizaPrePesagem;
    try {
        estorna(c.numero(u"ID_LOTE_ENTRADA"_s), idMotivo, preEtiqueta);
    } catch (const EDatabaseError& e) {
        // Just the reversal function's own refusal is shown as a station message. Other database
        // errors go on to the caller, after executa's local objects have restored the station.
        if (e.sqlState() != kRecusaBanco)
            throw;
        j.mensagemEstacao(e.message(), QString(), 20, true);
        return true;
    }
    // A setting of 0 reports the box as reversed; any other value, an empty one included, reports
    // it as sent for approval.
    j.mensagemEstacao(LeConfiguracao(u"UTILIZA_WF_PRODUCAO"_s).toString() == u"0"_s
                          ? u"Estorno de Etiqueta realizado com sucesso!"_s
                          : u"Estorno encaminhado para aprovação!"_s,
                      QString(), 0, false);
    atualiza();
    return true;
}

void TEstorno::b_EstornaUltimaEtiquetaClick()
{
    TJanelaEstacao& j = m_estacao.janela();
    // The question is asked only if the button is enabled. A disabled button and a negative answer
    // end the same way, with the dates prepared.
    if (!j.habilitado(TControle::b_EstornaUltimaEtiqueta) ||
        !j.confirma(u"Deseja estornar a última pesagem?"_s)) {
        m_estacao.extensao().preparaDataEtiqueta();
        return;
    }
    if (!temPermissao())
        return;
    // No dialog asks for a reason on this path, so it comes from the station's parameters. Zero
    // counts as not configured and stops here, before the scale is paused.
    const double motivo = m_estacao.Q_Parametros.numero(u"ID_MOTIVO_ESTORNO"_s);
    if (motivo == 0) {
        j.mensagem(u"ATENÇÃO: É necessário configurar nos parâmetros da produção o motivo do "
                   u"estorno!"_s,
                   TTipoMensagem::Aviso);
        return;
    }
    executa(&TEstorno::estornoUltimaPesagem);
}

bool TEstorno::estornoUltimaPesagem()
{
    TJanelaEstacao& j = m_estacao.janela();
    // ultimaCaixa is a callback that may be unset; that is treated like a station with no last
    // label.
    const QString numero = ultimaCaixa ? ultimaCaixa().trimmed() : QString();
    if (numero.isEmpty()) {
        j.mensagem(u"ATENÇÃO: Não foi encontrada a última etiqueta para esta Estação de Trabalho "
                   u"ou esta O.P! "_s,
                   TTipoMensagem::Aviso);
        return false;
    }
    // The dialog's manual lookup, without the dialog: it applies the time limit (server clock).
    TNumeroCaixa busca(j);
    busca.origemChamada = TNumeroCaixa::kEstornoProducao;
    busca.v_OrigemEstorno = TNumeroCaixa::kUltimaEtiqueta;
    busca.empresaLinha = m_estacao.contexto().codigoEmpresa;
    busca.limiteTempoEstorno = m_estacao.Q_Parametros.numero(u"LIMITE_TEMPO_ESTORNO_ETIQUETA"_s);
    try {
        // A false result ends the step normally, while EAbort ends it without preparing the dates.
        // The box in busca is read below only after a true result.
        if (!busca.buscaDigitada(numero, TEntradaCaixa::Etiqueta))
            return true;
    } catch (const EAbort&) {
        return false;
    }
    const TRegistro c = caixaCorrecao(busca.caixa()->idLoteEntrada, numero);
    if (c.vazio()) {
        j.mensagemEstacao(u"Número de Etiqueta inexistente!"_s, QString(), 0, true);
        return true;
    }
    // This path calls estorna with false, which leaves producao_automatica untouched, so a box
    // linked to a pre-label has to be turned away here and reversed through the other button.
    if (c.numero(u"POSSUI_PRE_ETIQUETA"_s) == 1) {
        MensagemPadrao(u"Operação não permitida! Última etiqueta gerada através da "
                       u"Pré-Etiqueta. Utilize o botão \"Estorno\" !"_s,
                       15, false);
        return true;
    }
    if (recusa(c, numero))
        return true;
    try {
        estorna(c.numero(u"ID_LOTE_ENTRADA"_s),
                m_estacao.Q_Parametros.numero(u"ID_MOTIVO_ESTORNO"_s), false);
    } catch (const EDatabaseError& e) {
        if (e.sqlState() != kRecusaBanco)
            throw;
        j.mensagemEstacao(e.message(), QString(), 20, true);
        return true;
    }
    atualiza();
    return true;
}

} // namespace norva
