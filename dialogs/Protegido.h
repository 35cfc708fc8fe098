#pragma once

#include "Guarda.h"

#include <QEvent>

namespace norva {

// A widget whose own event handlers (key, focus, show, paint...) run inside the guard:
// the module's windows and controls derive through it.
template <typename Base> class Protegido : public Base
{
public:
    using Base::Base;

protected:
    bool event(QEvent* e) override
    {
        bool tratado = false;
        if (!executaProtegido(this, [&] { tratado = Base::event(e); }))
            return true;
        return tratado;
    }
};

} // namespace norva
