/*
 * Builds a white bar as a column: a 3-pixel strip, a row for the buttons and a sunken line. The
 * constructor leaves the button row empty, and adicionaBotao fills it later through m_botoes. The
 * widgets have the bar or ToolBar1 as parent, so Qt deletes them with it.
 */
#include "BarraFerramentas.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace norva {

BarraFerramentas::BarraFerramentas(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel_ToolBar"));
    setAutoFillBackground(true);
    // Child widgets without a palette of their own inherit this white; the frame paints it itself
    // only because autoFillBackground is on.
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    branco.setColor(QPalette::Button, Qt::white);
    setPalette(branco);

    Panel_TopToolBar = new QFrame(this);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(3);

    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    m_botoes = new QHBoxLayout(ToolBar1);
    m_botoes->setContentsMargins(0, 2, 0, 2);
    m_botoes->setSpacing(2);

    Panel_Separator_1 = new QFrame(this);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedWidth(4);

    Bevel_Panel = new QFrame(this);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);

    auto* linha = new QHBoxLayout;
    linha->setContentsMargins(4, 0, 4, 2);
    linha->addWidget(ToolBar1);
    linha->addWidget(Panel_Separator_1);
    // The stretch takes the spare width, which keeps the buttons and the separator at the left.
    linha->addStretch();

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(Panel_TopToolBar);
    coluna->addLayout(linha);
    coluna->addWidget(Bevel_Panel);
}

QToolButton* BarraFerramentas::adicionaBotao(const QString& nome, const QString& texto,
                                             const QString& dica, int posicao)
{
    auto* botao = new QToolButton(ToolBar1);
    botao->setObjectName(nome);
    botao->setText(texto);
    botao->setToolTip(dica);
    botao->setMinimumSize(70, 26);
    botao->setAutoRaise(true);
    // Tool-bar buttons never take the focus, so that OK finds the control being edited.
    botao->setFocusPolicy(Qt::NoFocus);
    // insertWidget appends for a negative position, so the default -1 puts the button last and 0
    // puts it first.
    m_botoes->insertWidget(posicao, botao);
    return botao;
}

} // namespace norva
