/*
 * Creates the pop-up menu of the list windows and attaches its two actions to the window, without
 * connecting them to anything.
 */
#include "TF_Pesquisa5.h"

#include <QAction>
#include <QMenu>

namespace norva {

TF_Pesquisa5::TF_Pesquisa5(QWidget* parent) : Protegido<QDialog>(parent)
{
    setObjectName(QStringLiteral("F_Pesquisa5"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Sair1 = PopupMenu1->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Localizar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // With ActionsContextMenu Qt builds the right-click menu from the window's own actions, so
    // they must be added here too.
    addActions(PopupMenu1->actions());
}

} // namespace norva
