#pragma once

#include "TFilter5.h"
#include "TesteSenha.h"

class QLabel;
class QLineEdit;

namespace norva {

class TQuery;

// The password dialog of the corrections: a user name (the session user, which a
// supervisor may replace with their own) and its password. Conectou tells the caller the
// password was confirmed; the caller then checks the rights of the user in Usuario. The
// password is tested on a worker: meanwhile the dialog is busy and takes no other input but
// Cancel, which drops the test's answer.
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
    bool testando() const { return m_testando; }

protected:
    bool FormKeyPress(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void defineTestando(bool testando);
    void senhaTestada(TTesteSenha teste);

    bool m_testando = false;
};

} // namespace norva
