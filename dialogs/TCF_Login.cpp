/*
 * Fills the Corpo area laid out by TFilter5 with an icon, a bold prompt and two labelled edits;
 * the buttons, the Enter key and the closing of the dialog stay with the base class.
 */
#include "TCF_Login.h"

#include "CharCase.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace norva {

// The base constructor has to run first: the widgets below take Corpo as parent and end up in
// LayoutCorpo, and both are created there.
TCF_Login::TCF_Login(QWidget* parent) : TFilter5(parent)
{
    setObjectName(QStringLiteral("CF_Login"));
    setWindowTitle(QStringLiteral("Login"));

    Image1 = new QLabel(Corpo);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(48, 48));
    Label3 = new QLabel(QStringLiteral("Digite o nome e a Senha do Usuário"), Corpo);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont negrito = Label3->font();
    negrito.setBold(true);
    Label3->setFont(negrito);
    Label1 = new QLabel(QStringLiteral("Usuário"), Corpo);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Senha"), Corpo);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(Corpo);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(Corpo);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    DefineCharCase(Edit2, TEditCharCase::ecLowerCase);
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);

    auto* campos = new QGridLayout;
    // The prompt spans both columns, so the short labels under it keep a narrow column of their
    // own.
    campos->addWidget(Label3, 0, 0, 1, 2);
    campos->addWidget(Label1, 1, 0);
    campos->addWidget(Edit1, 1, 1);
    campos->addWidget(Label2, 2, 0);
    campos->addWidget(Edit2, 2, 1);
    auto* linha = new QHBoxLayout;
    linha->addWidget(Image1, 0, Qt::AlignTop);
    // Stretch 1 here against 0 for the icon gives all the extra width to the fields.
    linha->addLayout(campos, 1);
    LayoutCorpo->addLayout(linha);
    setMinimumWidth(360);
}

} // namespace norva
