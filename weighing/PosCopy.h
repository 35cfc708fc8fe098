#pragma once

#include <QString>

namespace norva {

// Character positions counted from 1, as the scale protocols are written down.

// Position of the first occurrence of marca in texto, 0 when absent. An empty mark is never
// found: an unset stability or motion character must not match every reading.
int Pos(const QString& marca, const QString& texto);

// quantidade characters of texto from indice; an index before the text starts at its first
// character, one past its end (or a count below 1) gives empty text.
QString Copy(const QString& texto, int indice, int quantidade);

} // namespace norva
