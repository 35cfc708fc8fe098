#pragma once

#include "TF_Global_Form5.h"

class QAction;
class QKeyEvent;
class QMenu;

namespace norva {

class PreviaTeclas;

// The base of the module's main windows: sizeable, "&Sair" on the tool bar and on Esc,
// and Enter moving through the controls (and through the columns of a grid).
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    QToolButton* B_Sair;
    QMenu* PopupMenu1;
    QAction* Sair1;

    virtual void B_SairClick();

protected:
    // The window sees every key first; true when the key was used up.
    virtual bool FormKeyPress(QKeyEvent* event);
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PreviaTeclas* m_previa;
};

} // namespace norva
