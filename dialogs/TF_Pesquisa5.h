#pragma once

#include "Protegido.h"

#include <QDialog>

class QAction;
class QMenu;

namespace norva {

// Base of the list windows: a pop-up menu with "&Sair" and "&Localizar", which the
// derived windows give their meaning.
class TF_Pesquisa5 : public Protegido<QDialog>
{
    Q_OBJECT

public:
    explicit TF_Pesquisa5(QWidget* parent = nullptr);

    QMenu* PopupMenu1;
    QAction* Sair1;
    QAction* Localizar1;
};

} // namespace norva
