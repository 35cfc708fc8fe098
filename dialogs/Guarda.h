#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

namespace norva {

// Where an exception that escaped an event handler ends: the error window's Translate
// once the session is adopted, the log before that.
using ExceptionHandler = std::function<void(QObject* sender, const std::exception& e)>;

// Returns the previous handler.
ExceptionHandler setExceptionHandler(ExceptionHandler handler);

// Counts the exceptions handed to the handler, so that a caller can tell whether a
// handler it triggered failed (an exit handler run by OK, for example).
quint64 excecoesTratadas();

// Sends the exception in flight to the handler; must be called inside a catch block.
void trataExcecaoCorrente(QObject* sender);

// Runs fn; an escaping exception goes to the handler, the silent abort is dropped.
// Returns false when fn did not finish.
template <typename F> bool executaProtegido(QObject* sender, F&& fn)
{
    try {
        std::forward<F>(fn)();
        return true;
    } catch (...) {
        trataExcecaoCorrente(sender);
        return false;
    }
}

// Connects a control's signal to a handler that runs inside the guard. Every handler of
// the module is connected through here: Qt must never see an exception.
template <typename Sender, typename Signal, typename F>
QMetaObject::Connection conecta(Sender* sender, Signal signal, QObject* context, F handler)
{
    return QObject::connect(sender, signal, context, [sender, handler](auto&&... args) {
        executaProtegido(sender, [&] {
            // Handlers may take the signal's arguments or none.
            if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        });
    });
}

// The control's exit handler: runs, guarded, when the focus moves from it to another
// control of its window (not when the window itself loses the focus).
void conectaSaida(QWidget* controle, std::function<void()> handler);

} // namespace norva
