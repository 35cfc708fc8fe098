#pragma once

#include "Protegido.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace norva {

class TPlayerErro;

// The standard message window: a large modal notice with an optional error sound.
class TF_MensagemPadrao : public Protegido<QDialog>
{
    Q_OBJECT

public:
    explicit TF_MensagemPadrao(QWidget* parent = nullptr);

    bool DisparaSomErro = false;

    QFrame* Panel1;
    QLabel* lblMsg;
    QPushButton* btnOk;
    QPushButton* btnSim;
    QPushButton* btnNao;
    TPlayerErro* PlayerErro;

protected:
    void showEvent(QShowEvent* event) override;
};

// Creates the window, shows the trimmed text with that font size and only "Ok",
// modally, and releases it. Window thread only.
void MostraMensagemPadrao(const QString& texto, int tamanhoFonte, bool somErro);

// Makes MensagemPadrao show this window: directly on the window thread, from any other
// thread through a call run on the window thread while the caller waits.
void instalaMensagemPadrao();
void desinstalaMensagemPadrao();

} // namespace norva
