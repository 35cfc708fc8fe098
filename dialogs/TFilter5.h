#pragma once

#include "Protegido.h"

#include <QDialog>

class QKeyEvent;
class QToolButton;
class QVBoxLayout;

namespace norva {

class BarraFerramentas;
class PreviaTeclas;

// The base of the module's small dialogs: "&OK" and "&Cancela" on the white tool bar,
// Enter moving on. Esc does nothing unless a derived dialog gives it a meaning.
class TFilter5 : public Protegido<QDialog>
{
    Q_OBJECT

public:
    explicit TFilter5(QWidget* parent = nullptr);

    BarraFerramentas* Panel_ToolBar;
    QToolButton* SpeedButton2; // &OK
    QToolButton* SpeedButton1; // &Cancela
    QWidget* Corpo;
    QVBoxLayout* LayoutCorpo;

    // Derived dialogs replace these to check before closing.
    virtual void SpeedButton2Click();
    virtual void SpeedButton1Click();

protected:
    // Leaves the control being edited so that its exit handler runs. False when the exit
    // was refused (the control kept the focus) or its handler failed.
    bool LimpaControleAtivo();
    // The window sees every key first; true when the key was used up.
    virtual bool FormKeyPress(QKeyEvent* event);
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PreviaTeclas* m_previa;
};

} // namespace norva
