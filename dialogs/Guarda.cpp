/*
 * Catches what event handlers throw and passes it to one process-wide handler. The guard's catch
 * block calls trataExcecaoCorrente, which sorts the exception by type and passes all but EAbort to
 * entrega. That function counts it and calls the installed handler, or logs it when there is none.
 * Exit handlers reach the same guard through an event filter.
 */
#include "Guarda.h"

#include "Exceptions.h"

#include <QDebug>
#include <QEvent>
#include <QFocusEvent>
#include <QWidget>
#include <atomic>
#include <mutex>

namespace norva {

namespace {

std::mutex& handlerLock()
{
    static std::mutex lock;
    return lock;
}

ExceptionHandler& handler()
{
    static ExceptionHandler h;
    return h;
}

std::atomic<quint64> g_tratadas{0};

void entrega(QObject* sender, const std::exception& e)
{
    // Counted before delivery, so a caller comparing excecoesTratadas before and after sees the
    // failure even when no handler is set.
    ++g_tratadas;
    ExceptionHandler h;
    {
        // Copied under the lock but called outside it: a handler that calls setExceptionHandler
        // would otherwise deadlock.
        std::lock_guard guard(handlerLock());
        h = handler();
    }
    if (!h) {
        qWarning().noquote() << QString::fromUtf8(e.what());
        return;
    }
    try {
        h(sender, e);
    } catch (const std::exception& falha) {
        // The handler itself failed (no database, say): nothing is left but the log.
        qWarning().noquote() << QString::fromUtf8(falha.what()) << "/"
                             << QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << QString::fromUtf8(e.what());
    }
}

// Runs the exit handler when the focus leaves for another control of the window.
class FiltroSaida : public QObject
{
public:
    FiltroSaida(QWidget* controle, std::function<void()> handler)
        : QObject(controle), m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Switching windows or opening a popup also takes the focus, but the operator has not
            // left the control then.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                executaProtegido(watched, m_handler);
        }
        return false;
    }

private:
    std::function<void()> m_handler;
};

} // namespace

ExceptionHandler setExceptionHandler(ExceptionHandler h)
{
    std::lock_guard guard(handlerLock());
    ExceptionHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

quint64 excecoesTratadas()
{
    return g_tratadas.load();
}

void trataExcecaoCorrente(QObject* sender)
{
    try {
        // Rethrows the exception in flight to sort it by type; with none in flight, this ends the
        // program through std::terminate.
        throw;
    } catch (const EAbort&) {
        // Silent: whoever aborted has already told the operator.
    } catch (const std::exception& e) {
        entrega(sender, e);
    } catch (...) {
        entrega(sender, Exception(QStringLiteral("Erro desconhecido")));
    }
}

void conectaSaida(QWidget* controle, std::function<void()> handler)
{
    // The filter is the control's child, so it is deleted with it.
    controle->installEventFilter(new FiltroSaida(controle, std::move(handler)));
}

} // namespace norva
