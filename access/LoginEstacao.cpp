/*
 * Runs the checks behind the login's OK in a fixed order: port, password, line, active order,
 * production place. The first one that fails shows its message and returns its own result, so
 * later checks can rely on the earlier ones. The outcome is left in the session, where the user
 * and id stay set even if a check after the password fails.
 */
#include "LoginEstacao.h"

#include "FormatSettings.h"
#include "Mensagens.h"
#include "Modal.h"
#include "PortaImpressoraLogin.h"
#include "SessaoEstacao.h"
#include "TesteSenha.h"

namespace norva {

TResultadoLogin TLoginEstacao::confirma(const QString& usuario, const QString& senha,
                                        const QString& porta)
{
    // Read again from the current line, so the place check below uses the company's parameter as
    // it is now.
    m_sessao.v_origem = m_sessao.linha(QStringLiteral("TIPO_PROCESSO")).toString();
    m_sessao.UsandoLocalProducao = m_sessao.producaoPorLocal();

    if (!PortaImpressoraAceita(porta)) {
        MessageDlg(QStringLiteral("Porta de impressora inválida: \"%1\".\rInforme um dos itens da "
                                  "lista, tcp://endereço:porta, uma impressora do sistema ou uma "
                                  "porta configurada em Devices.")
                       .arg(porta),
                   QMessageBox::Critical, QMessageBox::Ok);
        return TResultadoLogin::PortaInvalida;
    }
    // Stored before the password test, so a wrong password still leaves the new port saved. The
    // port test ignores surrounding spaces, hence the trim.
    m_sessao.gravaPortaImpressora(porta.trimmed());

    const TTesteSenha teste = TestaSenha(usuario, senha);
    if (teste != TTesteSenha::Confere) {
        m_sessao.conectou = false;
        MessageDlg(MensagemTesteSenha(teste), QMessageBox::Critical, QMessageBox::Ok);
        m_sessao.current_user.clear();
        return TResultadoLogin::SenhaInvalida;
    }

    m_sessao.abreDireitosEstorno();
    m_sessao.conectou = true;
    m_sessao.current_user = usuario;
    m_sessao.codigo_user = CodigoUsuario(m_sessao.current_user);

    if (m_sessao.Q_Linha().rowCount() == 0) {
        MessageDlg(QStringLiteral("O Usuário sem permissão para esta operação ! "),
                   QMessageBox::Warning, QMessageBox::Ok);
        return TResultadoLogin::SemPermissao;
    }

    if (!m_sessao.possuiOrdemAtiva()) {
        MensagemPadrao(
            QStringLiteral("Não é possível iniciar a pesagem! ") + QLatin1Char('\r') +
                QStringLiteral("Não existe Ordem de Produção ativa  para a linha ") +
                floatToStr(m_sessao.linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble()) +
                QStringLiteral(" - ") + m_sessao.linha(QStringLiteral("DESCRICAO")).toString() +
                QStringLiteral(" !"),
            27, true);
        return TResultadoLogin::SemOrdem;
    }

    if (m_sessao.UsandoLocalProducao && !m_sessao.localizaLocalProducao()) {
        MessageDlg(
            QStringLiteral("Nenhhum \"Local de Produção\" cadastrado para o usuário ") + usuario +
                QStringLiteral(".") + QLatin1Char('\r') +
                QStringLiteral(" Informe o Local de Produção nos Parâmetros para continuar !"),
            QMessageBox::Critical, QMessageBox::Ok);
        return TResultadoLogin::SemLocalProducao;
    }
    return TResultadoLogin::Liberado;
}

} // namespace norva
