#pragma once

#include <QtGlobal>

namespace norva {

// Weights are kilograms shown to the gram; every rule compares them there, where 2.200 - 1.200
// is 1.000 and not the 1.0000000000000002 of binary fractions.
inline qint64 gramas(double kg)
{
    return qRound64(kg * 1000);
}

} // namespace norva
