/*
 * Turns the common frame into a resizable main window with a way out by button, menu or Esc and
 * with Enter handled for the whole window. The menu entry and Esc click B_Sair, so all three reach
 * the virtual B_SairClick. The key preview m_previa passes keys to FormKeyPress and is switched on
 * and off with the window's visibility.
 */
#include "TF_Single_Form5.h"

#include "TeclaEnter.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

namespace norva {

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    // Replaces the whole set of flags given by the base constructor, including its fixed-size
    // hint.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    B_Sair = adicionaBotao(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                           QStringLiteral("Fechar a tela"));
    conecta(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Sair1 = PopupMenu1->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    addAction(Sair1);
    // Clicks the button instead of calling B_SairClick, so disabling B_Sair also blocks Esc and
    // the menu.
    conecta(Sair1, &QAction::triggered, this, [this] { B_Sair->click(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    conecta(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    m_previa = new PreviaTeclas(this, [this](QKeyEvent* e) { return FormKeyPress(e); });
}

void TF_Single_Form5::B_SairClick()
{
    close();
}

bool TF_Single_Form5::FormKeyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // Enter on the numeric keypad carries KeypadModifier and is let through; Ctrl+Enter or
    // Shift+Enter is left to the control.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    return TrataEnter(focusWidget(), true);
}

void TF_Single_Form5::showEvent(QShowEvent* event)
{
    TF_Global_Form5::showEvent(event);
    m_previa->ativa(true);
}

void TF_Single_Form5::hideEvent(QHideEvent* event)
{
    m_previa->ativa(false);
    TF_Global_Form5::hideEvent(event);
}

} // namespace norva
