/*
 * Asks the signed-in user for the password once and closes whatever the answer, leaving the result
 * in public members.
 */
#include "TF_LoginLiberacaoPesagemDesossa.h"

#include "Norva.h"
#include "TesteSenha.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace norva {

TF_LoginLiberacaoPesagemDesossa::TF_LoginLiberacaoPesagemDesossa(QWidget* parent)
    : TCF_Login(parent)
{
    setObjectName(QStringLiteral("F_LoginLiberacaoPesagemDesossa"));
    setWindowTitle(QStringLiteral("Login para Liberação"));
    // It confirms the signed-in user, never another one.
    Edit1->setReadOnly(true);
}

void TF_LoginLiberacaoPesagemDesossa::showEvent(QShowEvent* event)
{
    TCF_Login::showEvent(event);
    // A spontaneous show comes from the window system, such as on restoring a minimised window,
    // and must not move the focus.
    if (event->spontaneous())
        return;
    Edit1->setText(RetornaUsuario());
    Edit2->setFocus(Qt::OtherFocusReason);
}

bool TF_LoginLiberacaoPesagemDesossa::FormKeyPress(QKeyEvent* event)
{
    // Keypad Enter carries KeypadModifier and still counts; other modifiers leave the key
    // unhandled.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SpeedButton2Click();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        SpeedButton1Click();
        return true;
    }
    return false;
}

// There is no second try here: a failed test closes as rejected. Username and UserCode are then
// left untouched, so they mean something only when Conected is true.
void TF_LoginLiberacaoPesagemDesossa::SpeedButton2Click()
{
    Conected = TestaSenha(Edit1->text(), Edit2->text()) == TTesteSenha::Confere;
    if (Conected) {
        Username = Edit1->text();
        UserCode = CodigoUsuario(Username);
    }
    done(Conected ? QDialog::Accepted : QDialog::Rejected);
}

void TF_LoginLiberacaoPesagemDesossa::SpeedButton1Click()
{
    done(QDialog::Rejected);
}

} // namespace norva
