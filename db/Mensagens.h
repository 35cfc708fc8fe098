#pragma once

#include <QString>
#include <functional>

namespace norva {

// The one door to the standard message window, so that code below the windows (label
// job, printer output, devices) can show a message and tests can answer it in advance.
// The messages library installs the real window when the module loads.
using MensagemPadraoHandler =
    std::function<void(const QString& texto, int tamanhoFonte, bool somErro)>;

// Returns the previous handler. Without one, messages go to the log.
MensagemPadraoHandler setMensagemPadraoHandler(MensagemPadraoHandler handler);

// Shows the text modally with "Ok" only; from any thread, returning when it was closed.
void MensagemPadrao(const QString& texto, int tamanhoFonte, bool somErro);

} // namespace norva
