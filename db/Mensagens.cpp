/*
 * Passes operator messages to one replaceable handler, or to Qt's warning log while none is set.
 */
#include "Mensagens.h"

#include <QDebug>
#include <mutex>

namespace norva {

namespace {

std::mutex& handlerLock()
{
    static std::mutex lock;
    return lock;
}

MensagemPadraoHandler& handler()
{
    static MensagemPadraoHandler h;
    return h;
}

} // namespace

MensagemPadraoHandler setMensagemPadraoHandler(MensagemPadraoHandler h)
{
    std::lock_guard guard(handlerLock());
    MensagemPadraoHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

void MensagemPadrao(const QString& texto, int tamanhoFonte, bool somErro)
{
    MensagemPadraoHandler h;
    {
        std::lock_guard guard(handlerLock());
        // Copied so that the call below runs without the lock: a handler can then show another
        // message or install a new handler without deadlock.
        h = handler();
    }
    if (h)
        h(texto, tamanhoFonte, somErro);
    else
        qWarning().noquote() << texto.trimmed();
}

} // namespace norva
