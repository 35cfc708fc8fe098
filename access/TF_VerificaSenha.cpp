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
    delete Query1;
}

void TF_VerificaSenha::showEvent(QShowEvent* event)
{
    TFilter5::showEvent(event);
    if (event->spontaneous())
        return;
    Usuario->setText(RetornaUsuario());
    Conectou = false;
    if (Senha->isEnabled())
        Senha->setFocus(Qt::OtherFocusReason);
}

bool TF_VerificaSenha::FormKeyPress(QKeyEvent* event)
{
    QWidget* foco = focusWidget();
    if ((foco != Usuario && foco != Senha) || (event->modifiers() & ~Qt::KeypadModifier))
        return TFilter5::FormKeyPress(event);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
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
    if (!LimpaControleAtivo())
        return;
    Query1->Close();
    Query1->Open();
    const TTesteSenha teste = TestaSenha(Usuario->text(), Senha->text());
    Conectou = teste == TTesteSenha::Confere;
    if (Conectou) {
        done(QDialog::Accepted);
        return;
    }
    MessageDlg(MensagemTesteSenha(teste), QMessageBox::Critical, QMessageBox::Ok);
    Senha->setFocus(Qt::OtherFocusReason);
}

void TF_VerificaSenha::SpeedButton1Click()
{
    Conectou = false;
    TFilter5::SpeedButton1Click();
}

} // namespace norva
