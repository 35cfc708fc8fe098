#include "Digitos.h"

#include <charconv>
#include <cmath>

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
    const qsizetype n = texto.size();
    qsizetype i = 0;
    qsizetype fim = n;
    while (i < fim && texto[i] == QLatin1Char(' '))
        ++i;
    while (fim > i && texto[fim - 1] == QLatin1Char(' '))
        --fim;
    // Scale readings are short; anything this long is noise, not a weight.
    if (fim - i > 64)
        return false;
    char buffer[72];
    int tamanho = 0;
    if (i < fim && (texto[i] == QLatin1Char('-') || texto[i] == QLatin1Char('+'))) {
        if (texto[i] == QLatin1Char('-'))
            buffer[tamanho++] = '-';
        ++i;
    }
    bool separador = false;
    int digitos = 0;
    for (; i < fim; ++i) {
        const QChar c = texto[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            buffer[tamanho++] = char(c.unicode());
            ++digitos;
        } else if (c == separadorDecimal && !separador) {
            separador = true;
            buffer[tamanho++] = '.';
        } else {
            return false;
        }
    }
    if (digitos == 0)
        return false;
    double v = 0;
    const auto [fimLido, erro] = std::from_chars(buffer, buffer + tamanho, v);
    if (erro != std::errc() || fimLido != buffer + tamanho || !std::isfinite(v))
        return false;
    if (valor)
        *valor = v;
    return true;
}

} // namespace norva
