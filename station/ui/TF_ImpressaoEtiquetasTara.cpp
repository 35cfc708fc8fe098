/*
 * Builds the small tare dialog: one labelled weight edit, and a menu whose two entries press the
 * base dialog's own buttons, so that both routes confirm or cancel alike.
 */
#include "TF_ImpressaoEtiquetasTara.h"

#include "TNumEdit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace norva {

TF_ImpressaoEtiquetasTara::TF_ImpressaoEtiquetasTara(QWidget* parent) : TFilter5(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasTara"));
    setWindowTitle(QStringLiteral("Informe a Tara..."));
    auto* linha = new QHBoxLayout;
    auto* rotulo = new QLabel(QStringLiteral("Tara"), Corpo);
    NumEdit2 = new TNumEdit(Corpo);
    NumEdit2->setObjectName(QStringLiteral("NumEdit2"));
    // Three decimals, the same as the station's standard weight field.
    NumEdit2->setDecimals(3);
    rotulo->setBuddy(NumEdit2);
    linha->addWidget(rotulo);
    linha->addWidget(NumEdit2);
    LayoutCorpo->addLayout(linha);

    PopupMenu1 = new QMenu(this);
    Ok1 = PopupMenu1->addAction(QStringLiteral("&Ok"));
    Ok1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancel1 = PopupMenu1->addAction(QStringLiteral("&Cancel"));
    Cancel1->setShortcut(QKeySequence(Qt::Key_Escape));
    // click() does nothing on a disabled button, so the menu cannot confirm or cancel when the
    // button itself would refuse.
    conecta(Ok1, &QAction::triggered, this, [this] { SpeedButton2->click(); });
    conecta(Cancel1, &QAction::triggered, this, [this] { SpeedButton1->click(); });
}

} // namespace norva
