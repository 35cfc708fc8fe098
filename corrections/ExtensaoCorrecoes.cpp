/*
 * Connects the station window to its corrections: clicks go to the second-copy or the reversal
 * object, and these call back here for the dialogs they need, getting each answer as an optional.
 * Both objects are built in anexa, because they need the finished window; a click before that does
 * nothing. The dialogs run modally on the stack, and their answers are read after they close.
 */
#include "ExtensaoCorrecoes.h"

#include "AlteraLote.h"
#include "Estorno.h"
#include "ExtensaoOrdem.h"
#include "Modal.h"
#include "SegundaVia.h"
#include "SessaoEstacao.h"
#include "TF_ImpressaoEtiquetas.h"
#include "TF_ImpressaoEtiquetasAlteraLote.h"
#include "TF_ImpressaoEtiquetasDetalhe.h"
#include "TF_VerificaSenha.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace norva {

TExtensaoCorrecoes::TExtensaoCorrecoes(TSessaoEstacao& sessao) : m_sessao(sessao) {}

// Defined here because the header only forward-declares the types behind the unique_ptrs, and
// deleting them needs their full definitions.
TExtensaoCorrecoes::~TExtensaoCorrecoes() = default;

void TExtensaoCorrecoes::anexa(TF_ImpressaoEtiquetas& janela)
{
    m_janela = &janela;
    // The window becomes the parent and deletes this object, so nothing else may delete it.
    setParent(&janela);
    m_segundaVia = std::make_unique<TSegundaVia>(janela.estacao(), janela.emissao(), *this);
    m_estorno = std::make_unique<TEstorno>(janela.estacao(), janela.entrada(), *this);
    const TQueryModel& direitos = m_sessao.Q_DireitosUsuarioEstorno();
    const int coluna = direitos.indiceCampo(u"FORMA_LEITURA"_s);
    // With no row or no such column, formaLeitura keeps its empty default, which denies the
    // reversal.
    if (direitos.rowCount() > 0 && coluna >= 0)
        m_estorno->formaLeitura = direitos.valor(0, coluna).toString();
    m_estorno->utilizaEsteiraAutomatizada =
        m_sessao.linha(u"UTILIZA_ESTEIRA_AUTOMATIZADA"_s).toDouble() == 1;
    // Evaluated at each call, so it sees the summary as it is then, not as it was at attachment.
    m_estorno->ultimaCaixa = [&janela] {
        const TResumoProducaoModel& resumo = janela.extensaoOrdem().ordem().Q_Resumo();
        return resumo.rowCount() > 0 ? resumo.linha(0).numeroCaixa : QString();
    };
}

void TExtensaoCorrecoes::B_UltimaEtiquetaClick()
{
    if (m_segundaVia)
        m_segundaVia->B_UltimaEtiquetaClick();
}

void TExtensaoCorrecoes::B_SegundaViaClick()
{
    if (m_segundaVia)
        m_segundaVia->B_SegundaViaClick();
}

void TExtensaoCorrecoes::B_EstornoClick()
{
    if (m_estorno)
        m_estorno->B_EstornoClick();
}

void TExtensaoCorrecoes::b_EstornaUltimaEtiquetaClick()
{
    if (m_estorno)
        m_estorno->b_EstornaUltimaEtiquetaClick();
}

std::optional<TTrocaLote> TExtensaoCorrecoes::informaLote()
{
    TAlteraLote lote(m_janela->estacao());
    TF_ImpressaoEtiquetasAlteraLote dialogo(lote, m_janela);
    ExecutaModal(dialogo);
    return dialogo.resultado();
}

std::optional<QString> TExtensaoCorrecoes::confirmaSenha()
{
    TF_VerificaSenha senha(m_janela);
    ExecutaModal(senha);
    if (!senha.Conectou)
        return std::nullopt;
    // The user name, which the caller still checks for the right it needs; a login alone is not
    // enough.
    return senha.Usuario->text();
}

std::optional<TCaixaInformada> TExtensaoCorrecoes::informaCaixa(const TPedidoCaixa& pedido)
{
    TF_ImpressaoEtiquetasDetalhe dialogo(m_janela->controles(), m_janela);
    dialogo.setWindowTitle(pedido.estorno ? u"Estorno de Etiqueta"_s : u"Segunda Via"_s);
    TNumeroCaixa& n = dialogo.numeroCaixa();
    n.origemChamada = pedido.estorno ? TNumeroCaixa::kEstornoProducao : TNumeroCaixa::kNormal;
    n.empresaLinha = pedido.empresaLinha;
    n.limiteTempoEstorno =
        m_janela->estacao().Q_Parametros.numero(u"LIMITE_TEMPO_ESTORNO_ETIQUETA"_s);
    dialogo.formaLeitura = pedido.formaLeitura;
    // segunda_via is already set here, since B_SegundaViaClick raises it before asking for the
    // box.
    dialogo.correcaoEmCurso = pedido.estorno || m_segundaVia->segunda_via;
    dialogo.utilizaPrePesagem = m_janela->entrada().vUtilizaPrePesagem;
    dialogo.utilizaEsteiraAutomatizada =
        m_sessao.linha(u"UTILIZA_ESTEIRA_AUTOMATIZADA"_s).toDouble() == 1;
    ExecutaModal(dialogo);
    // The language of the box shown is the station's default from now on.
    if (!n.detalhes().vazio())
        m_janela->estacao().estado.idioma_padrao = n.detalhes().numero(u"ID_IDIOMA"_s);
    return dialogo.resultado();
}

QDialog* CriaF_ImpressaoEtiquetasCorrecoes(TSessaoEstacao& sessao, QWidget* dono)
{
    // The window's constructor wants the extension and the corrections want the finished window,
    // hence two steps: build with an extension still empty, then attach.
    auto* extensao = new TExtensaoCorrecoes(sessao);
    auto* janela = new TF_ImpressaoEtiquetas(sessao, dono, extensao);
    extensao->anexa(*janela);
    return janela;
}

} // namespace norva
