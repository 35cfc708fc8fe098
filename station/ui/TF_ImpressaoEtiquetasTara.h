#pragma once

#include "TFilter5.h"

class QAction;
class QMenu;

namespace norva {

class TNumEdit;

// "Informe a Tara...": created with the station and kept hidden; each tare computation leaves
// the external packaging weight in its edit.
class TF_ImpressaoEtiquetasTara : public TFilter5
{
    Q_OBJECT

public:
    explicit TF_ImpressaoEtiquetasTara(QWidget* parent = nullptr);

    TNumEdit* NumEdit2;
    QMenu* PopupMenu1;
    QAction* Ok1;
    QAction* Cancel1;
};

} // namespace norva
