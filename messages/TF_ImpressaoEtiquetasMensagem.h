#pragma once

#include "Protegido.h"

#include <QDialog>

class QAction;
class QLabel;
class QToolButton;

namespace norva {

class TPlayerErro;

// The station's one message window, filled and shown again and again by the station
// and its dialogs: a main text, a second text, OK or Sim/Não, always with the error
// sound. What one caller sets stays for the next.
class TF_ImpressaoEtiquetasMensagem : public Protegido<QDialog>
{
    Q_OBJECT

public:
    explicit TF_ImpressaoEtiquetasMensagem(QWidget* parent = nullptr);

    bool montagem_pallet = false;
    // 1 after "&OK", 6 after "&Sim", 7 after "&Não".
    int resultado = 0;

    QLabel* Label1;
    QLabel* Panel1;
    QToolButton* SpeedButton2; // &Sim
    QToolButton* SpeedButton3; // &Não
    QToolButton* SpeedButton1; // &OK
    QAction* N_o1;             // hidden "&Não" on Esc
    TPlayerErro* PlayerErro;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SomErro();

protected:
    void showEvent(QShowEvent* event) override;
};

// The shared instance; null until the station creates it.
extern TF_ImpressaoEtiquetasMensagem* F_ImpressaoEtiquetasMensagem;
// The shared instance, created when none exists yet.
TF_ImpressaoEtiquetasMensagem& CriaF_ImpressaoEtiquetasMensagem();
void LiberaF_ImpressaoEtiquetasMensagem();

} // namespace norva
