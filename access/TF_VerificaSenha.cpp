/*
 * Asks for a user and password and tests them asynchronously, with the window still able to
 * cancel. m_testando ties the steps together: it is set before the test starts, goes along with
 * the locking of the fields and OK, and tells the callback whether an answer is awaited. Success
 * closes the window as accepted; a failure shows its message and leaves the window open for
 * another try.
 */
#include "TF_VerificaSenha.h"

#include "CharCase.h"
#include "Modal.h"
#include "Norva.h"
#include "Query.h"
#include "TesteSenha.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace norva {

TF_VerificaSenha::TF_VerificaSenha(QWidget* parent) : TFilter5(parent)
{
    setObjectName(QStringLiteral("F_VerificaSenha"));
    setWindowTitle(QStringLiteral("Login"));
    Label1 = new QLabel(QStringLiteral("Digite o nome do usuário e a senha"), Corpo);
    Label1->setObjectName(QStringLiteral("Label1"));
    Usuario = new QLineEdit(Corpo);
    Usuario->setObjectName(QStringLiteral("Usuario"));
    DefineCharCase(Usuario, TEditCharCase::ecUpperCase);
    Senha = new QLineEdit(Corpo);
    Senha->setObjectName(QStringLiteral("Senha"));
    Senha->setEchoMode(QLineEdit::Password);
    DefineCharCase(Senha, TEditCharCase::ecLowerCase);
    auto* campos = new QFormLayout;
    campos->addRow(Label1);
    campos->addRow(QStringLiteral("Usuário"), Usuario);
    campos->addRow(QStringLiteral("Senha"), Senha);
    LayoutCorpo->addLayout(campos);
    setMinimumWidth(320);

    Query1 = new TQuery();
    Query1->SQL() << QStringLiteral("SELECT /*PRG #4760*/ * FROM DUAL");
}

TF_VerificaSenha::~TF_VerificaSenha()
{
    // Query1 was created without a parent, so it has to be deleted here.
    delete Query1;
}

void TF_VerificaSenha::showEvent(QShowEvent* event)
{
    TFilter5::showEvent(event);
    if (event->spontaneous())
        return;
    Usuario->setText(RetornaUsuario());
    // Cleared on each showing, so an earlier success cannot be taken for this one.
    Conectou = false;
    if (Senha->isEnabled())
        Senha->setFocus(Qt::OtherFocusReason);
}

bool TF_VerificaSenha::FormKeyPress(QKeyEvent* event)
{
    // Keys typed while the password is tested would change what is being tested.
    if (m_testando)
        return event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab;
    QWidget* foco = focusWidget();
    if ((foco != Usuario && foco != Senha) || (event->modifiers() & ~Qt::KeypadModifier))
        return TFilter5::FormKeyPress(event);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter in the user field only moves on to the password; a second Enter there starts the test.
    if (enter && foco == Usuario) {
        Senha->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Esc confirms too, as the operators are used to.
    if (enter || event->key() == Qt::Key_Escape) {
        SpeedButton2Click();
        return true;
    }
    return false;
}

void TF_VerificaSenha::SpeedButton2Click()
{
    if (m_testando || !LimpaControleAtivo())
        return;
    Query1->Close();
    Query1->Open();
    // Set before the test starts, because senhaTestada drops an answer that finds the flag false.
    defineTestando(true);
    TestaSenhaAssincrona(Usuario->text(), Senha->text(), this,
                         [this](TTesteSenha teste) { senhaTestada(teste); });
}

void TF_VerificaSenha::senhaTestada(TTesteSenha teste)
{
    // Cancelled meanwhile: the answer is for nobody.
    if (!m_testando)
        return;
    defineTestando(false);
    Conectou = teste == TTesteSenha::Confere;
    if (Conectou) {
        done(QDialog::Accepted);
        return;
    }
    MessageDlg(MensagemTesteSenha(teste), QMessageBox::Critical, QMessageBox::Ok);
    Senha->setFocus(Qt::OtherFocusReason);
}

// Changes the flag, fields, OK button and cursor together so they cannot disagree. SpeedButton1 is
// left alone, which keeps cancelling possible during a test.
void TF_VerificaSenha::defineTestando(bool testando)
{
    m_testando = testando;
    Usuario->setReadOnly(testando);
    Senha->setReadOnly(testando);
    SpeedButton2->setEnabled(!testando);
    if (testando)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TF_VerificaSenha::SpeedButton1Click()
{
    // This does not stop the test itself; it makes senhaTestada drop an answer that arrives while
    // none is awaited.
    if (m_testando)
        defineTestando(false);
    Conectou = false;
    TFilter5::SpeedButton1Click();
}

} // namespace norva
