#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace norva {

// "Porta Impressão": chooses the workstation's printer port and keeps it in PORT.INI.
class TF_PortaImpressao : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PortaImpressao(QWidget* parent = nullptr);

    QComboBox* cmbPorta = nullptr;
    QPushButton* b_OK = nullptr;
    QPushButton* b_Cancelar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void b_OKClick();
};

} // namespace norva
