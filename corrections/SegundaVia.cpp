/*
 * Prints a label again for a box that already exists, on two paths. The second copy asks for user,
 * box and reason and is subject to a copy limit; the reprint takes the terminal's newest
 * production box and asks only for the user. Both check a right of the user, read the box with
 * caixaCorrecao and end in imprime, which starts the print job. The flags segunda_via and
 * ultima_etiqueta tell the paths apart, and TPausaBalanca covers the dialogs of both.
 */
#include "SegundaVia.h"

#include "Correcao.h"
#include "DialogosCorrecao.h"
#include "Estacao.h"
#include "ExtensaoEstacao.h"
#include "FormatSettings.h"
#include "GeraEtiquetaTesteira.h"
#include "JanelaEstacao.h"
#include "Mensagens.h"
#include "Query.h"

using namespace Qt::StringLiterals;

namespace norva {

namespace {

QString numeroTexto(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

TSegundaVia::TSegundaVia(TEstacao& estacao, TEmissaoEtiqueta& emissao, TDialogosCorrecao& dialogos)
    : m_estacao(estacao), m_emissao(emissao), m_dialogos(dialogos)
{
}

// The column name is joined into the statement because a bind cannot stand for a column, so it has
// to be a literal from the code, as in both calls below. An unknown user has no row and so no
// right; a value other than 1 counts as none.
bool TSegundaVia::temDireito(const QString& coluna, const QString& usuario) const
{
    TQuery q;
    q.SQL() << u"SELECT /*PRG #6312*/ "_s + coluna << u"  FROM NORVA_RH.FUNCIONARIO"_s
            << u" WHERE UPPER(USERNAME) = UPPER(:USUARIO)"_s;
    q.ParamByName(u"USUARIO"_s).setAsString(usuario);
    q.Open();
    return !q.Eof() && q.Fields(0).asFloat() == 1;
}

// The count decides the message, the box's own SEGUNDA_VIA the refusal. With a limit of 2, one
// copy made passes silently; with two made the message appears, and the result is true only if
// SEGUNDA_VIA is not 0.
bool TSegundaVia::limiteAtingido(const TRegistro& c, const QString& numeroCaixa)
{
    TQuery q;
    q.SQL() << u" select count(id_lote_entrada) qtd_segunda_via"_s
            << u"   from norva_pcp.segunda_via "_s
            << u"  WHERE id_lote_entrada =  :id_lote_entrada"_s;
    q.ParamByName(u"id_lote_entrada"_s).setAsFloatOrNull(c.valor(u"ID_LOTE_ENTRADA"_s));
    q.Open();
    const double feitas = q.FieldByName(u"QTD_SEGUNDA_VIA"_s).asFloat();
    // An unset limit reads 0: the message every time, a box never copied still printed.
    const double limite = m_estacao.Q_Parametros.numero(u"QUANTIDADE_SEGUNDA_VIA"_s);
    if (limite > feitas)
        return false;
    m_estacao.janela().mensagemEstacao(u"A quantidade permitida de 2° Via para etiqueta \""_s +
                                           numeroCaixa + u"\" foi atingida. Limite: "_s +
                                           numeroTexto(limite),
                                       QString(), 15, false);
    return c.numero(u"SEGUNDA_VIA"_s) != 0;
}

void TSegundaVia::imprime(const TRegistro& c, const QString& numeroCaixa, const QVariant& motivo)
{
    // A request without its box would make the job draw a number and print a box that
    // exists nowhere.
    if (numeroCaixa.isEmpty() || c.nulo(u"ID_LOTE_ENTRADA"_s)) {
        m_estacao.janela().mensagemEstacao(u"Etiqueta Inexistente!"_s, QString(), 0, false);
        return;
    }
    const TEstadoEstacao& e = m_estacao.estado;
    TEtiqueta etq;
    // The box exists already, so no new entry is generated; the job gets its id and number
    // instead.
    etq.geraLoteEntrada = false;
    etq.validaTesteira = false;
    etq.atualizaPrateleira = false;
    etq.usaSpoolImpressora = false;
    etq.idLoteEntrada = c.valor(u"ID_LOTE_ENTRADA"_s);
    etq.idMotivoSegundaVia = motivo;
    etq.nomeTerminal = e.nomeTerminal;
    etq.imprimeTesteira = m_emissao.ImprimirEtiqueta(c.texto(u"CODIGO_PRODUTO"_s));
    etq.seta2ViaImpressa = true;
    etq.qtdEtiquetas = 1;
    etq.numeroCaixa = numeroCaixa;
    etq.portaImpressora = m_estacao.contexto().portaImpressora.trimmed();
    etq.idLayoutImpressao = c.numero(u"ID_LAYOUT_EXP"_s);
    etq.idLayoutImpressaoSecundaria = c.numero(u"ID_LAYOUT_EXP_SECUNDARIO"_s);
    // The station's language wins, then the box's own; with neither set, 0 goes into the label.
    if (e.idioma != 0)
        etq.idIdioma = e.idioma;
    else if (!c.texto(u"ID_IDIOMA"_s).isEmpty())
        etq.idIdioma = c.valor(u"ID_IDIOMA"_s);
    else
        etq.idIdioma = e.idioma;
    // m_inicio, when set, replaces the normal start of the job. Only one branch runs, so etq is
    // moved once.
    m_emissao.v_gera_etiqueta = m_inicio ? m_inicio(std::move(etq))
                                         : TGeraEtiquetaTesteira::CriarEtq(std::move(etq), false);
}

void TSegundaVia::B_SegundaViaClick()
{
    TEstadoEstacao& e = m_estacao.estado;
    // Production stays off while the correction runs and is switched on again at the end, also
    // when the button is disabled and the block is skipped.
    e.producao = false;
    e.reclassifica = false;
    segunda_via = true;
    ultima_etiqueta = false;
    if (m_estacao.janela().habilitado(TControle::B_SegundaVia)) {
        TPausaBalanca pausa(m_estacao);
        m_estacao.extensao().fechaLeitor();
        if (!segundaVia())
            return;
    }
    if (!m_estacao.usaArquivoBalanca()) {
        e.pesagemAtiva = true;
        m_estacao.balanca.limpaBufferBalanca();
    }
    e.producao = true;
}

// True lets the caller put the station back into production, so it also covers a cancelled dialog
// and most refusals. False comes only from a box whose ATIVO is 0 and makes the caller return
// before that.
bool TSegundaVia::segundaVia()
{
    TJanelaEstacao& j = m_estacao.janela();
    const std::optional<QString> usuario = m_dialogos.confirmaSenha();
    if (!usuario)
        return true;
    if (!temDireito(u"PERMITE_IMPRESSAO_2_VIA"_s, *usuario)) {
        j.mensagemEstacao(u"Usuário sem permissão para emitir segunda via de etiqueta! "
                          u"Verifique as permissões no cadastro de funcionário!"_s,
                          QString(), 0, false);
        return true;
    }
    m_estacao.Habilita_Desabilita_Botoes(0);
    // Runs fechaEntradaCorrecao on every exit from here on, an exception included, after the
    // button change just above.
    struct TLimpeza
    {
        TSegundaVia& s;
        ~TLimpeza() { fechaEntradaCorrecao(s.m_estacao); }
    } limpeza{*this};
    const std::optional<TCaixaInformada> informada =
        m_dialogos.informaCaixa({m_estacao.contexto().codigoEmpresa, false, QString()});
    if (!informada || informada->caixa.numeroCaixa.trimmed().isEmpty())
        return true;
    const QString numero = informada->caixa.numeroCaixa.trimmed();
    // The box is read again by id and number, so the checks below do not rest on the row the
    // dialog showed.
    const TRegistro c = caixaCorrecao(informada->caixa.idLoteEntrada, numero);
    if (c.vazio()) {
        j.mensagemEstacao(u"Número de Etiqueta inexistente!"_s, QString(), 0, false);
        return true;
    }
    if (c.numero(u"ATIVO"_s) == 0) {
        j.mensagem(u"Operação não permitida! Tipo Etiqueta não informado no cadastro de "
                   u"Materiais, na Aba Geral!"_s,
                   TTipoMensagem::Aviso);
        return false;
    }
    // The limit comes second, so a box already refused does not bring up the limit message as
    // well.
    if (recusaCaixaCorrecao(m_estacao.janela(), c, numero) || limiteAtingido(c, numero))
        return true;
    double motivo = 0;
    // A reason that is not a number goes on as null instead of stopping the print.
    imprime(c, numero,
            tryStrToFloat(informada->motivo.trimmed(), &motivo) ? QVariant(motivo) : QVariant());
    return true;
}

void TSegundaVia::B_UltimaEtiquetaClick()
{
    TJanelaEstacao& j = m_estacao.janela();
    // Declared before the pause and so destroyed after it; BitBtn3 is disabled on every way out.
    struct TFim
    {
        TJanelaEstacao& j;
        ~TFim() { j.habilita(TControle::BitBtn3, false); }
    } fim{j};
    TPausaBalanca pausa(m_estacao);
    if (!j.habilitado(TControle::B_UltimaEtiqueta))
        return;
    const std::optional<QString> usuario = m_dialogos.confirmaSenha();
    if (!usuario)
        return;
    if (!temDireito(u"PERMITE_REIMPRESSAO_ETIQUETAS"_s, *usuario)) {
        MensagemPadrao(u"Usuário sem permissão para Reimprimir Etiquetas! Verificar permissões no "
                       u"cadastro de Funcionários, aba \"Produção\"!"_s,
                       24, true);
        return;
    }
    TEstadoEstacao& e = m_estacao.estado;
    m_estacao.extensao().fechaLeitor();
    // Asked again because the password dialog ran its own event loop, during which the button may
    // have changed.
    if (!j.habilitado(TControle::B_UltimaEtiqueta))
        return;
    e.producao = false;
    e.reclassifica = false;
    segunda_via = false;
    ultima_etiqueta = true;
    m_estacao.Habilita_Desabilita_Botoes(0);
    // ID_TABELA_PCP 0 switches the order filter off, so the newest label of this terminal, company
    // and origin is taken whatever its order.
    TQuery q;
    q.SQL() << u"SELECT /*PRG# 4902*/ L.ID_LOTE_ENTRADA, L.NUMERO_CAIXA ULTIMA_ETIQUETA"_s
            << u"  FROM NORVA_PCP.LOTE_ENTRADA L"_s
            << u"  JOIN NORVA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP"_s
            << u"  JOIN NORVA_PCP.LINHA_PRODUCAO LP"_s
            << u"    ON LP.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO"_s << u" WHERE L.PRODUCAO = 1"_s
            << u"   AND LP.CODIGO_EMPRESA = :CODIGO_EMPRESA"_s
            << u"   AND (:ID_TABELA_PCP = 0 OR L.ID_TABELA_PCP = :ID_TABELA_PCP)"_s
            << u"   AND T.ORIGEM = :ORIGEM"_s << u"   AND L.NOME_TERMINAL = :NOME_TERMINAL"_s
            << u" ORDER BY L.DATA_ETIQUETA DESC, L.ID_LOTE_ENTRADA DESC LIMIT 1"_s;
    q.ParamByName(u"CODIGO_EMPRESA"_s).setAsFloat(m_estacao.contexto().codigoEmpresa);
    q.ParamByName(u"ID_TABELA_PCP"_s)
        .setAsFloat(m_estacao.Q_DetalhesProduto.numero(u"ID_TABELA_PCP"_s));
    q.ParamByName(u"ORIGEM"_s).setAsString(m_estacao.contexto().v_origem);
    q.ParamByName(u"NOME_TERMINAL"_s).setAsString(e.nomeTerminal);
    q.Open();
    QVariant id;
    if (!q.Eof()) {
        id = q.FieldByName(u"ID_LOTE_ENTRADA"_s).asVariant();
        e.numero_caixa = q.FieldByName(u"ULTIMA_ETIQUETA"_s).asString().trimmed();
    }
    const QString numero = e.numero_caixa;
    // Without a row, numero is whatever number the station already held, and the box is looked up
    // by it with a null id. Only when both are missing is there nothing to print.
    if (numero.isEmpty() && id.isNull()) {
        j.mensagemEstacao(u"Etiqueta Inexistente!"_s, QString(), 0, false);
        j.habilita(TControle::B_Producao, true);
    } else {
        const TRegistro c = caixaCorrecao(id, numero);
        if (c.vazio()) {
            MensagemPadrao(u"Etiqueta \""_s + numero + u"\" não localizada !"_s, 24, true);
        } else if (c.numero(u"ATIVO"_s) == 0) {
            j.mensagem(u"Layout ("_s + c.texto(u"ID_LAYOUT_EXP"_s) +
                           u") encontra-se Inativo! Alterar o layout do Produto Origem para "
                           u"prosseguir com a copia!"_s,
                       TTipoMensagem::Aviso);
            return;
        } else if (!recusaCaixaCorrecao(m_estacao.janela(), c, numero)) {
            // A reprint carries no reason and does not go through limiteAtingido.
            imprime(c, numero, QVariant());
            fechaEntradaCorrecao(m_estacao);
        }
    }
    if (!m_estacao.usaArquivoBalanca()) {
        e.pesagemAtiva = true;
        m_estacao.balanca.limpaBufferBalanca();
    }
}

} // namespace norva
