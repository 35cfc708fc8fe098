/*
 * Drives the three password dialogs as an operator would, with real key presses, against a live
 * role from AcessoFixture. Each test first queues what to do in the dialogs to come, then calls
 * ExecutaModal, which hands each opening dialog to the next queued action; the checks on results
 * and recorded messages follow. The queue is in order of opening, so a station or message box
 * opened from inside a dialog takes the entry after that dialog's own. An entry left over fails
 * the test in TearDown.
 */
#include "AcessoFixture.h"
#include "FabricaEstacao.h"
#include "TF_ImpressaoEtiquetasLogin.h"
#include "TF_LoginLiberacaoPesagemDesossa.h"
#include "TF_VerificaSenha.h"
#include "TelaTeste.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace norva;
using norva::test::AcessoTest;
using norva::test::PapelTeste;

namespace {

using Acao = std::function<void(QDialog&)>;

// Wraps an action written for one window class as the general one the queue takes. The cast is
// unchecked, so Janela must be the class of the dialog that opens at that point in the queue.
template <typename Janela> Acao naJanela(std::function<void(Janela&)> acao)
{
    return [acao](QDialog& d) {
        // Focus and keys need the window active.
        EXPECT_TRUE(test::mostraAtiva(d));
        acao(static_cast<Janela&>(d));
    };
}

} // namespace

TEST_F(AcessoTest, TheLoginShowsTheDemoOperatorOnLineDesossa1)
{
    TF_ImpressaoEtiquetasLogin login;
    ASSERT_TRUE(test::mostraAtiva(login));
    EXPECT_EQ(login.windowTitle(), "Login");
    EXPECT_EQ(login.Edit1->text(), papel->nome());
    EXPECT_TRUE(login.Edit1->isReadOnly());
    EXPECT_EQ(login.Edit2->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(login.Edit2->hasFocus());
    EXPECT_EQ(login.DBLookupComboBox2->currentText(), "DESOSSA 1");
    EXPECT_TRUE(login.cmbProcessos->isHidden());
    EXPECT_EQ(login.ComboBox1->currentText(), "PRINTER");
    EXPECT_EQ(login.ComboBox1->itemText(0), "TSPRN");
    EXPECT_EQ(login.SpeedButton2->toolTip(), "Loga o usuário");
    EXPECT_EQ(login.SpeedButton1->toolTip(), "Fecha a tela");
    test::salvaTela(login, "TF_ImpressaoEtiquetasLogin");
}

TEST_F(AcessoTest, OnALineWithStagesTheProcessSelectorShowsItsFirstManualExitProcess)
{
    // The stages are stored against their id order: SERRA is process 1 with sequence 2, EMBALAGEM
    // process 2 with sequence 1. Finding EMBALAGEM selected below therefore proves that the
    // sequence decides, not the id. Both have 'M' in pesagem_saida, so both are listed.
    scratch->exec("insert into norva_pcp.linha_producao (id_linha_producao, codigo_empresa,"
                  " descricao, tipo_processo, ativa, possui_etapas_producao)"
                  " values (40, 1, 'CORTES', 'D', 1, 1);"
                  "insert into norva_pcp.processo values (1, 'SERRA'), (2, 'EMBALAGEM');"
                  "insert into norva_pcp.linha_producao_processo (id_linha_producao_processo,"
                  " id_linha_producao, id_processo, sequencia, pesagem_saida)"
                  " values (1, 40, 1, 2, 'M'), (2, 40, 2, 1, 'M')");
    // The new line is given to the test's role, as the demo line is; this must happen before the
    // login is built and reads its lines.
    scratch->exec(QString("insert into norva_pcp.usuario_linha_producao values (40, '%1')")
                      .arg(papel->nome()));
    TF_ImpressaoEtiquetasLogin login;
    ASSERT_TRUE(test::mostraAtiva(login));
    EXPECT_EQ(login.DBLookupComboBox2->currentText(), "DESOSSA 1");
    EXPECT_TRUE(login.cmbProcessos->isHidden());
    login.DBLookupComboBox2->setFocus();
    // CORTES stands above DESOSSA 1 in the list, so one step up reaches it and one step down
    // returns to the line without stages.
    QTest::keyClick(login.DBLookupComboBox2, Qt::Key_Up);
    EXPECT_EQ(login.DBLookupComboBox2->currentText(), "CORTES");
    EXPECT_EQ(login.sessao().linha("ID_LINHA_PRODUCAO").toDouble(), 40.0);
    EXPECT_FALSE(login.cmbProcessos->isHidden());
    EXPECT_EQ(login.cmbProcessos->count(), 2);
    EXPECT_EQ(login.cmbProcessos->currentText(), "EMBALAGEM");
    QTest::keyClick(login.DBLookupComboBox2, Qt::Key_Down);
    EXPECT_TRUE(login.cmbProcessos->isHidden());
}

TEST_F(AcessoTest, APasswordTypedInCapitalsOpensTheStationOverTheSession)
{
    TF_ImpressaoEtiquetasLogin login;
    QString titulo, linha;
    // The role's password is in lower case and the capitals are typed on purpose: the login has to
    // lower them before connecting. Return opens the station while this action is still running,
    // so the entry queued next is the station's.
    RespostasModais::enfileira(naJanela<TF_ImpressaoEtiquetasLogin>([](auto& janela) {
        QTest::keyClicks(janela.Edit2, QString::fromLatin1(kSenha).toUpper());
        QTest::keyClick(janela.Edit2, Qt::Key_Return);
    }));
    // Reads the title and the line while the station is open, since it may not outlive its own
    // dialog, and accepts it so that the login can finish.
    RespostasModais::enfileira([&](QDialog& estacao) {
        titulo = estacao.windowTitle();
        linha = login.sessao().linha("DESCRICAO").toString();
        EXPECT_EQ(estacao.parentWidget(), &login);
        estacao.accept();
    });
    EXPECT_EQ(ExecutaModal(login), QDialog::Accepted);
    EXPECT_EQ(titulo, "Saída da Produção");
    EXPECT_EQ(linha, "DESOSSA 1");
    EXPECT_TRUE(login.sessao().conectou);
    EXPECT_TRUE(mensagens->empty());
}

TEST_F(AcessoTest, AWrongPasswordKeepsTheLoginOpenAndEscCancels)
{
    TF_ImpressaoEtiquetasLogin login;
    bool abriuEstacao = false;
    // Replaces the station's factory with one that notes the call and then builds the usual
    // station, so a station opened by mistake shows up in the flag.
    setFabricaEstacao([&](TSessaoEstacao& sessao, QWidget* dono) {
        abriuEstacao = true;
        return CriaEstacao(sessao, dono);
    });
    RespostasModais::enfileira(naJanela<TF_ImpressaoEtiquetasLogin>([](auto& janela) {
        QTest::keyClicks(janela.Edit2, "errada");
        // The keypad's Enter is a different key from Return, which the other tests use, and has to
        // confirm as well.
        QTest::keyClick(janela.Edit2, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(janela.isVisible());
        EXPECT_EQ(janela.focusWidget(), janela.Edit2);
        QTest::keyClick(janela.Edit2, Qt::Key_Escape);
    }));
    // Queued after the login's action but used during it: the wrong password opens the message box
    // before the keyClick returns.
    respondeMensagens(1);
    EXPECT_EQ(ExecutaModal(login), QDialog::Rejected);
    // Puts the default factory back. The one set above refers to this test's local flag and must
    // not stay for the tests that follow.
    setFabricaEstacao({});
    EXPECT_FALSE(abriuEstacao);
    EXPECT_EQ(textos(), QStringList{"Senha e usuário não combinam !"});
}

// The wrong password is left selected: what is typed next replaces it.
TEST_F(AcessoTest, AfterAWrongPasswordTypingReplacesIt)
{
    TF_ImpressaoEtiquetasLogin login;
    QString selecionada;
    RespostasModais::enfileira(naJanela<TF_ImpressaoEtiquetasLogin>([&](auto& janela) {
        QTest::keyClicks(janela.Edit2, "errada");
        QTest::keyClick(janela.Edit2, Qt::Key_Return);
        EXPECT_EQ(janela.focusWidget(), janela.Edit2);
        // Taken before the second password is typed, because typing replaces the selection.
        selecionada = janela.Edit2->selectedText();
        QTest::keyClicks(janela.Edit2, QString::fromLatin1(kSenha));
        QTest::keyClick(janela.Edit2, Qt::Key_Return);
    }));
    respondeMensagens(1);
    // The third entry answers the station, which opens only after the message box has used the
    // second.
    RespostasModais::enfileira([](QDialog& estacao) { estacao.accept(); });
    EXPECT_EQ(ExecutaModal(login), QDialog::Accepted);
    EXPECT_EQ(selecionada, "errada");
    EXPECT_EQ(textos(), QStringList{"Senha e usuário não combinam !"});
    EXPECT_TRUE(login.sessao().conectou);
}

TEST_F(AcessoTest, ThePasswordDialogConfirmsAnotherUsersPasswordTypedInCapitals)
{
    // A second role, with another password than the operator's, so the dialog cannot pass by
    // testing the session's own login.
    PapelTeste supervisor(*scratch, "chefe-7");
    TF_VerificaSenha dialogo;
    RespostasModais::enfileira(naJanela<TF_VerificaSenha>([&](auto& janela) {
        EXPECT_EQ(janela.windowTitle(), "Login");
        EXPECT_EQ(janela.Usuario->text(), papel->nome());
        EXPECT_TRUE(janela.Senha->hasFocus());
        janela.Usuario->setFocus();
        janela.Usuario->clear();
        // The role's name has a capital T and the password is lower case; typing each in the
        // opposite case shows that the dialog raises the name and lowers the password.
        QTest::keyClicks(janela.Usuario, supervisor.nome().toLower());
        QTest::keyClick(janela.Usuario, Qt::Key_Return);
        EXPECT_TRUE(janela.Senha->hasFocus());
        QTest::keyClicks(janela.Senha, "CHEFE-7");
        QTest::keyClick(janela.Senha, Qt::Key_Return);
        // The password is tested on a worker; its answer closes the dialog.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !janela.isVisible(); }, 15000));
    }));
    EXPECT_EQ(ExecutaModal(dialogo), QDialog::Accepted);
    EXPECT_TRUE(dialogo.Conectou);
    EXPECT_EQ(dialogo.Usuario->text(), supervisor.nome());
}

TEST_F(AcessoTest, EscInThePasswordDialogAttemptsTheConfirmation)
{
    TF_VerificaSenha dialogo;
    // Esc confirms here instead of cancelling: first with a wrong password, which leaves the
    // dialog open, then with the right one, which closes it as accepted.
    RespostasModais::enfileira(naJanela<TF_VerificaSenha>([this](auto& janela) {
        QTest::keyClicks(janela.Senha, "errada");
        QTest::keyClick(janela.Senha, Qt::Key_Escape);
        // Busy while the password is tested: what is typed then is not taken.
        EXPECT_TRUE(janela.testando());
        QTest::keyClicks(janela.Senha, "x");
        EXPECT_EQ(janela.Senha->text(), "errada");
        // Waiting runs the event loop, which lets the worker's answer arrive and the message box
        // take its queued entry. A failed ASSERT leaves only this lambda; the test body goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !textos().isEmpty(); }, 15000));
        EXPECT_FALSE(janela.testando());
        EXPECT_TRUE(janela.isVisible());
        EXPECT_FALSE(janela.Conectou);
        janela.Senha->clear();
        QTest::keyClicks(janela.Senha, kSenha);
        QTest::keyClick(janela.Senha, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !janela.isVisible(); }, 15000));
    }));
    respondeMensagens(1);
    EXPECT_EQ(ExecutaModal(dialogo), QDialog::Accepted);
    EXPECT_TRUE(dialogo.Conectou);
    EXPECT_EQ(textos(), QStringList{"Senha e usuário não combinam !"});
}

// One password typed into the release login; nome becomes the end of the test's name, so it must
// be unique and made of letters, digits or underscores.
struct LiberacaoCaso
{
    const char* nome;
    const char* digitado;
    bool conectado;
};

class LiberacaoTest : public AcessoTest, public ::testing::WithParamInterface<LiberacaoCaso>
{
};

TEST_P(LiberacaoTest, TheReleaseLoginReturnsTheUserWithoutAMessage)
{
    TF_LoginLiberacaoPesagemDesossa dialogo;
    const QString digitado = GetParam().digitado;
    RespostasModais::enfileira(naJanela<TF_LoginLiberacaoPesagemDesossa>([&](auto& janela) {
        EXPECT_EQ(janela.windowTitle(), "Login para Liberação");
        EXPECT_TRUE(janela.Edit1->isReadOnly());
        QTest::keyClicks(janela.Edit2, digitado);
        QTest::keyClick(janela.Edit2, Qt::Key_Return);
    }));
    // The dialog's result is not compared: what callers get is in its fields, and the same
    // expectations serve the good and the bad password.
    ExecutaModal(dialogo);
    EXPECT_EQ(dialogo.Conected, GetParam().conectado);
    EXPECT_EQ(dialogo.Username, GetParam().conectado ? papel->nome() : QString());
    // On success the code is the role's oid in pg_roles; on failure the name is empty and the code
    // 0.
    EXPECT_EQ(dialogo.UserCode, GetParam().conectado ? papel->oid() : 0);
    EXPECT_TRUE(mensagens->empty());
}

// "Wrong" is the right password without its last character, so a comparison of the beginning alone
// would be caught.
INSTANTIATE_TEST_SUITE_P(Login, LiberacaoTest,
                         ::testing::Values(LiberacaoCaso{"Right", "senha-demo-42", true},
                                           LiberacaoCaso{"Capitals", "SENHA-DEMO-42", true},
                                           LiberacaoCaso{"Wrong", "senha-demo-4", false}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(AcessoTest, EscCancelsTheReleaseLogin)
{
    TF_LoginLiberacaoPesagemDesossa dialogo;
    RespostasModais::enfileira(naJanela<TF_LoginLiberacaoPesagemDesossa>(
        [](auto& janela) { QTest::keyClick(janela.Edit2, Qt::Key_Escape); }));
    // Unlike the password dialog above, this one treats Esc as a cancel.
    EXPECT_EQ(ExecutaModal(dialogo), QDialog::Rejected);
    EXPECT_FALSE(dialogo.Conected);
}
