/*
 * Sends each beep to a replaceable handler, or to QApplication::beep while none is set; the
 * handler is a function-local static built on first use.
 */
#include "Bipe.h"

#include <QApplication>

namespace norva {

namespace {

std::function<void()>& handler()
{
    static std::function<void()> h;
    return h;
}

} // namespace

void Bipe()
{
    if (handler())
        handler()();
    else
        QApplication::beep();
}

std::function<void()> setBipeHandler(std::function<void()> h)
{
    std::function<void()> previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace norva
