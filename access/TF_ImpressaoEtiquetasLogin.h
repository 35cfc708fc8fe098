#pragma once

#include "LoginEstacao.h"
#include "SessaoEstacao.h"
#include "TCF_Login.h"

class QAction;
class QComboBox;
class QGroupBox;
class QMenu;

namespace Ui {
class TF_ImpressaoEtiquetasLogin;
}

namespace norva {

// The station login: confirms the password of the user signed in to the host, lets the
// operator choose the line (and process) and the printer port, and opens the station
// window, staying behind it for the working session.
class TF_ImpressaoEtiquetasLogin : public TCF_Login
{
    Q_OBJECT

public:
    explicit TF_ImpressaoEtiquetasLogin(QWidget* parent = nullptr);
    ~TF_ImpressaoEtiquetasLogin() override;

    TSessaoEstacao& sessao() { return m_sessao; }

    QComboBox* DBLookupComboBox2;
    QComboBox* cmbProcessos;
    QComboBox* ComboBox1;
    QGroupBox* GroupBox1;
    QMenu* PopupMenu1;
    QAction* Ok1;
    QAction* Cancel1;

    void SpeedButton2Click() override;
    void SpeedButton1Click() override;

protected:
    bool FormKeyPress(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FormActivate();
    void aplicaLayoutLinha();
    void mostraProcesso();
    void abreEstacao();

    Ui::TF_ImpressaoEtiquetasLogin* m_ui;
    TSessaoEstacao m_sessao;
    TLoginEstacao m_login{m_sessao};
};

} // namespace norva
