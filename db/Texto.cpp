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
    QList<uint> pontos = texto.toUcs4();
    for (uint& c : pontos)
        c = QChar::toUpper(char32_t(c));
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(pontos.constData()), pontos.size());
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
