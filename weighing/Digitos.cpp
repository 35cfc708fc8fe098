#include "Digitos.h"

#include "FormatSettings.h"

namespace norva {

QString somenteDigitos(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    }
    return r;
}

bool lerNumeroDecimal(const QString& texto, QChar separadorDecimal, double* valor)
{
    // Scale readings are short; anything this long is noise, not a weight.
    if (QStringView(texto).trimmed().size() > 64)
        return false;
    if (texto.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return false;
    return tryStrToFloat(texto, separadorDecimal, valor);
}

} // namespace norva
