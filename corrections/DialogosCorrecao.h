#pragma once

#include "NumeroCaixa.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace norva {

// The box and reason the box-number dialog handed back on OK.
struct TCaixaInformada
{
    TCaixaAceita caixa;
    QString motivo;
};

// The modal dialogs a correction opens, shown by the window (tests answer them directly).
class TDialogosCorrecao
{
public:
    virtual ~TDialogosCorrecao() = default;
    // The password dialog: the user whose password was confirmed, none when it was not.
    virtual std::optional<QString> confirmaSenha() = 0;
    // The box-number dialog of a second copy, for the company of the chosen line.
    virtual std::optional<TCaixaInformada> informaCaixa(const QVariant& empresaLinha) = 0;
};

} // namespace norva
