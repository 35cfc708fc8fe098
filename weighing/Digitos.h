#pragma once

#include <QString>

namespace norva {

// Keeps only the characters "0" to "9", in order.
QString somenteDigitos(const QString& texto);

// Reads a decimal number written as blanks, an optional sign, ASCII digits with at most one
// decimal separator, and blanks. Nothing else is a number here: no exponent, no grouping,
// no "inf", so that noise on a scale line can never read as a weight.
bool lerNumeroDecimal(const QString& texto, QChar separadorDecimal, double* valor);

} // namespace norva
