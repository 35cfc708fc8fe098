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

// What the box-number dialog is opened for: a second copy, or a reversal whose reading modes
// the user's FORMA_LEITURA limits ("L" scanner only, "M" typed only).
struct TPedidoCaixa
{
    QVariant empresaLinha;
    bool estorno = false;
    QString formaLeitura;
};

// The modal dialogs a correction opens, shown by the window (tests answer them directly).
class TDialogosCorrecao
{
public:
    virtual ~TDialogosCorrecao() = default;
    // The password dialog: the user whose password was confirmed, none when it was not.
    virtual std::optional<QString> confirmaSenha() = 0;
    // The box-number dialog, for the company of the chosen line.
    virtual std::optional<TCaixaInformada> informaCaixa(const TPedidoCaixa& pedido) = 0;
};

} // namespace norva
