#pragma once

#include <QString>

namespace norva {

// Keeps only the characters "0" to "9", in order.
QString somenteDigitos(const QString& texto);

// The module's number reading (tryStrToFloat) without an exponent and for short texts only,
// so that noise on a scale line can never read as a weight.
bool lerNumeroDecimal(const QString& texto, QChar separadorDecimal, double* valor);

} // namespace norva
