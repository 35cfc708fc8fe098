#pragma once

#include "Query.h"

#include <QVariant>

namespace norva {

// A number parameter from a value that may be null (the request's optional ids).
inline void bindFloat(TParam& p, const QVariant& valor)
{
    valor.isNull() ? p.clear(TFieldType::ftFloat) : p.setAsFloat(valor.toDouble());
}

} // namespace norva
