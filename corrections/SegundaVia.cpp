#include "SegundaVia.h"

#include "ComDataPacket.h"
#include "ConexaoBalanca.h"
#include "DialogosCorrecao.h"
#include "Estacao.h"
#include "ExtensaoEstacao.h"
#include "FormatSettings.h"
#include "GeraEtiquetaTesteira.h"
#include "JanelaEstacao.h"
#include "Mensagens.h"
#include "Query.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace norva {

namespace {

QString numeroTexto(double v)
{
    return QString::number(v, 'g', 15);
}

// No weight is taken while a correction runs; the scale is connected again on every path.
class TPausaBalanca
{
public:
    explicit TPausaBalanca(TEstacao& estacao) : m_estacao(estacao)
    {
        TConexaoBalanca* conexao = estacao.balanca.conexao();
        if (!conexao)
            return;
        m_pausada = true;
        estacao.estado.pesagemAtiva = false;
        conexao->ComDataPacketBalanca()->setComPort(nullptr);
    }
    ~TPausaBalanca()
    {
        if (!m_pausada)
            return;
        m_estacao.estado.pesagemAtiva = true;
        try {
            m_estacao.balanca.reconectaBalanca();
        } catch (const std::exception& e) {
            // The connection lamp stays off; the operator picks the scale again.
            qWarning().noquote() << "correction: the scale could not be reconnected:" << e.what();
        }
    }
    TPausaBalanca(const TPausaBalanca&) = delete;
    TPausaBalanca& operator=(const TPausaBalanca&) = delete;

private:
    TEstacao& m_estacao;
    bool m_pausada = false;
};

} // namespace

TSegundaVia::TSegundaVia(TEstacao& estacao, TEmissaoEtiqueta& emissao, TDialogosCorrecao& dialogos)
    : m_estacao(estacao), m_emissao(emissao), m_dialogos(dialogos)
{
}

bool TSegundaVia::temDireito(const QString& coluna, const QString& usuario) const
{
    TQuery q;
    q.SQL() << u"SELECT /*PRG #6312*/ "_s + coluna << u"  FROM NORVA_RH.FUNCIONARIO"_s
            << u" WHERE UPPER(USERNAME) = UPPER(:USUARIO)"_s;
    q.ParamByName(u"USUARIO"_s).setAsString(usuario);
    q.Open();
    return !q.Eof() && q.Fields(0).asFloat() == 1;
}

TRegistro TSegundaVia::caixa(const QVariant& idLoteEntrada, const QString& numeroCaixa) const
{
    TQuery q;
    q.SQL() << u"SELECT /*PRG# 4902*/ l.id_lote_entrada, l.numero_caixa, p.codigo_produto,"_s
            << u"       coalesce(i.id_layout_exp, m.id_layout_exp) id_layout_exp,"_s
            << u"       i.id_layout_exp_secundario,"_s
            << u"       coalesce(li.id_idioma, lm.id_idioma) id_idioma,"_s
            << u"       case when i.id_layout_exp is not null then li.ativo"_s
            << u"            else lm.ativo end ativo,"_s
            << u"       l.segunda_via, l.estorno, l.expedido,"_s
            << u"       coalesce(t.origem, pl.origem) origem, p.utiliza_pre_pesagem,"_s
            << u"       case when exists (select 1 from norva_pcp.producao_automatica a"_s
            << u"                          where a.id_lote_entrada = l.id_lote_entrada)"_s
            << u"            then 1 else 0 end possui_pre_etiqueta,"_s
            << u"       case when exists (select 1 from norva_pcp.etiqueta_pendente e"_s
            << u"                          where e.id_lote_entrada = l.id_lote_entrada)"_s
            << u"            then 1 else 0 end pendente"_s << u"  FROM norva_pcp.lote_entrada l"_s
            << u"  JOIN norva_ven.produto p ON p.sequencial_produto = l.sequencial_produto"_s
            << u"  LEFT JOIN norva_mat.material m ON m.codigo_material = p.codigo_material"_s
            << u"  LEFT JOIN norva_pcp.item_tabela_pcp i"_s
            << u"         ON i.id_item_tabela_pcp = l.id_item_tabela_pcp"_s
            << u"  LEFT JOIN norva_pcp.tabela_pcp t ON t.id_tabela_pcp = l.id_tabela_pcp"_s
            << u"  LEFT JOIN norva_pcp.parametro_lote pl"_s
            << u"         ON pl.id_parametro_lote = l.id_parametro_lote"_s
            << u"  LEFT JOIN norva_ven.layout_exp li ON li.id_layout_exp = i.id_layout_exp"_s
            << u"  LEFT JOIN norva_ven.layout_exp lm ON lm.id_layout_exp = m.id_layout_exp"_s
            << u" WHERE (l.id_lote_entrada = :id_lote_entrada"_s
            << u"        OR (:id_lote_entrada IS NULL AND l.numero_caixa = :numero_caixa))"_s
            << u" ORDER BY l.id_lote_entrada DESC LIMIT 1"_s;
    q.ParamByName(u"id_lote_entrada"_s).setAsFloatOrNull(idLoteEntrada);
    q.ParamByName(u"numero_caixa"_s).setAsString(numeroCaixa);
    q.Open();
    TRegistro r;
    r.le(q);
    return r;
}

bool TSegundaVia::recusaCaixa(const TRegistro& c, const QString& numeroCaixa)
{
    TJanelaEstacao& j = m_estacao.janela();
    if (c.numero(u"ESTORNO"_s) == 1) {
        j.mensagemEstacao(TNumeroCaixa::mensagemEstornada(numeroCaixa), QString(), 0, false);
        return true;
    }
    if (c.numero(u"PENDENTE"_s) == 1) {
        j.mensagemEstacao(u"A primeira etiqueta da caixa "_s + numeroCaixa +
                              u" ainda não foi confirmada pela impressora: reimprima-a pela "
                              u"lista de etiquetas pendentes."_s,
                          QString(), 0, false);
        return true;
    }
    return false;
}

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
    if (e.idioma != 0)
        etq.idIdioma = e.idioma;
    else if (!c.texto(u"ID_IDIOMA"_s).isEmpty())
        etq.idIdioma = c.valor(u"ID_IDIOMA"_s);
    else
        etq.idIdioma = e.idioma;
    m_emissao.v_gera_etiqueta = m_inicio ? m_inicio(std::move(etq))
                                         : TGeraEtiquetaTesteira::CriarEtq(std::move(etq), false);
}

void TSegundaVia::fechaEntrada()
{
    TJanelaEstacao& j = m_estacao.janela();
    m_estacao.Habilita_Desabilita_Botoes(1);
    j.habilita(TControle::Edit2, false);
    j.defineCor(TControle::Edit2, TCorCampo::Cinza);
    j.habilita(TControle::SpeedButton1, false);
    j.habilita(TControle::AdrockSpinEdit1, false);
    j.defineCor(TControle::AdrockSpinEdit1, TCorCampo::Cinza);
    if (m_estacao.estado.replicar == 0 && m_estacao.origemSemConfirmacaoLivre()) {
        j.habilita(TControle::BitBtn3, false);
        j.marca(TControle::LedConfirma, false);
    }
}

void TSegundaVia::B_SegundaViaClick()
{
    TEstadoEstacao& e = m_estacao.estado;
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
    struct TLimpeza
    {
        TSegundaVia& s;
        ~TLimpeza() { s.fechaEntrada(); }
    } limpeza{*this};
    const std::optional<TCaixaInformada> informada =
        m_dialogos.informaCaixa(m_estacao.contexto().codigoEmpresa);
    if (!informada || informada->caixa.numeroCaixa.trimmed().isEmpty())
        return true;
    const QString numero = informada->caixa.numeroCaixa.trimmed();
    const TRegistro c = caixa(informada->caixa.idLoteEntrada, numero);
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
    if (recusaCaixa(c, numero) || limiteAtingido(c, numero))
        return true;
    double motivo = 0;
    imprime(c, numero,
            tryStrToFloat(informada->motivo.trimmed(), &motivo) ? QVariant(motivo) : QVariant());
    return true;
}

void TSegundaVia::B_UltimaEtiquetaClick()
{
    TJanelaEstacao& j = m_estacao.janela();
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
    if (!j.habilitado(TControle::B_UltimaEtiqueta))
        return;
    e.producao = false;
    e.reclassifica = false;
    segunda_via = false;
    ultima_etiqueta = true;
    m_estacao.Habilita_Desabilita_Botoes(0);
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
    if (numero.isEmpty() && id.isNull()) {
        j.mensagemEstacao(u"Etiqueta Inexistente!"_s, QString(), 0, false);
        j.habilita(TControle::B_Producao, true);
    } else {
        const TRegistro c = caixa(id, numero);
        if (c.vazio()) {
            MensagemPadrao(u"Etiqueta \""_s + numero + u"\" não localizada !"_s, 24, true);
        } else if (c.numero(u"ATIVO"_s) == 0) {
            j.mensagem(u"Layout ("_s + c.texto(u"ID_LAYOUT_EXP"_s) +
                           u") encontra-se Inativo! Alterar o layout do Produto Origem para "
                           u"prosseguir com a copia!"_s,
                       TTipoMensagem::Aviso);
            return;
        } else if (!recusaCaixa(c, numero)) {
            imprime(c, numero, QVariant());
            fechaEntrada();
        }
    }
    if (!m_estacao.usaArquivoBalanca()) {
        e.pesagemAtiva = true;
        m_estacao.balanca.limpaBufferBalanca();
    }
}

} // namespace norva
