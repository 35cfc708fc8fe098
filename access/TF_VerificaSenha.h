#pragma once

#include "TFilter5.h"

class QLabel;
class QLineEdit;

namespace norva {

class TQuery;

// The password dialog of the corrections: a user name (the session user, which a
// supervisor may replace with their own) and its password. Conectou tells the caller the
// password was confirmed; the caller then checks the rights of the user in Usuario.
class TF_VerificaSenha : public TFilter5
{
    Q_OBJECT

public:
    explicit TF_VerificaSenha(QWidget* parent = nullptr);
    ~TF_VerificaSenha() override;

    QLabel* Label1;
    QLineEdit* Usuario;
    QLineEdit* Senha;
    TQuery* Query1;

    bool Conectou = false;
    bool encerra_item = false;

    void SpeedButton2Click() override;
    void SpeedButton1Click() override;

protected:
    bool FormKeyPress(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

} // namespace norva
