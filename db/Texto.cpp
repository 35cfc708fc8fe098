/*
 * Text helpers that Qt does not offer in this form; oracleColumnName passes a name to Maiusculas
 * only after finding no capital A-Z in it.
 */
#include "Texto.h"

#include <QList>

namespace norva {

QString Trim(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto[inicio].unicode() <= 32)
        ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= 32)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

QString Maiusculas(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    // Going through UCS-4 keeps a character outside the basic plane whole, so that it is mapped as
    // one and written back as a surrogate pair.
    for (const uint c : texto.toUcs4()) {
        const char32_t u = QChar::toUpper(char32_t(c));
        if (QChar::requiresSurrogates(u)) {
            r += QChar(QChar::highSurrogate(u));
            r += QChar(QChar::lowSurrogate(u));
        } else {
            r += QChar(char16_t(u));
        }
    }
    return r;
}

QString oracleColumnName(const QString& serverName)
{
    for (const QChar c : serverName) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            return serverName;
    }
    return Maiusculas(serverName);
}

} // namespace norva
