#pragma once

#include "TFilter5.h"

class QLabel;
class QLineEdit;

namespace norva {

// Base of the login dialogs: user name and password (typed in lower case) under the
// OK/Cancel tool bar; the derived dialogs decide how the password is proved.
class TCF_Login : public TFilter5
{
    Q_OBJECT

public:
    explicit TCF_Login(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label3;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Edit1; // user name
    QLineEdit* Edit2; // password
};

} // namespace norva
