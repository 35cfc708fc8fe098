/*
 * Turns line breaks into LF, pairs first: the other order would make two breaks of each CR LF.
 */
#include "QuebraLinhas.h"

namespace norva {

QString QuebraLinhas(const QString& texto)
{
    QString resultado = texto;
    resultado.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    resultado.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return resultado;
}

} // namespace norva
