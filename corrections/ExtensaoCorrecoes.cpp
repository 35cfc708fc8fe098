#include "ExtensaoCorrecoes.h"

#include "Modal.h"
#include "SegundaVia.h"
#include "SessaoEstacao.h"
#include "TF_ImpressaoEtiquetas.h"
#include "TF_ImpressaoEtiquetasDetalhe.h"
#include "TF_VerificaSenha.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace norva {

TExtensaoCorrecoes::TExtensaoCorrecoes(TSessaoEstacao& sessao) : m_sessao(sessao) {}

TExtensaoCorrecoes::~TExtensaoCorrecoes() = default;

void TExtensaoCorrecoes::anexa(TF_ImpressaoEtiquetas& janela)
{
    m_janela = &janela;
    setParent(&janela);
    m_segundaVia = std::make_unique<TSegundaVia>(janela.estacao(), janela.emissao(), *this);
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

std::optional<QString> TExtensaoCorrecoes::confirmaSenha()
{
    TF_VerificaSenha senha(m_janela);
    ExecutaModal(senha);
    if (!senha.Conectou)
        return std::nullopt;
    return senha.Usuario->text();
}

std::optional<TCaixaInformada> TExtensaoCorrecoes::informaCaixa(const QVariant& empresaLinha)
{
    TF_ImpressaoEtiquetasDetalhe dialogo(m_janela->controles(), m_janela);
    dialogo.setWindowTitle(u"Segunda Via"_s);
    TNumeroCaixa& n = dialogo.numeroCaixa();
    n.origemChamada = TNumeroCaixa::kNormal;
    n.empresaLinha = empresaLinha;
    dialogo.correcaoEmCurso = m_segundaVia->segunda_via;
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
    auto* extensao = new TExtensaoCorrecoes(sessao);
    auto* janela = new TF_ImpressaoEtiquetas(sessao, dono, extensao);
    extensao->anexa(*janela);
    return janela;
}

} // namespace norva
