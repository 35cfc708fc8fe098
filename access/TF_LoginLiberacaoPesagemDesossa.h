#pragma once

#include "TCF_Login.h"

namespace norva {

// The release login: the signed-in user confirms their password before a lot change. No
// message here: the caller reads Conected, Username and UserCode.
class TF_LoginLiberacaoPesagemDesossa : public TCF_Login
{
    Q_OBJECT

public:
    explicit TF_LoginLiberacaoPesagemDesossa(QWidget* parent = nullptr);

    bool Conected = false;
    QString Username;
    qint64 UserCode = 0;

    void SpeedButton2Click() override;
    void SpeedButton1Click() override;

protected:
    bool FormKeyPress(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

} // namespace norva
