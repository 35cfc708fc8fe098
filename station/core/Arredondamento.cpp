#include "Arredondamento.h"

#include <QByteArray>
#include <QString>
#include <charconv>
#include <cmath>

namespace norva {

double R(double x)
{
    if (!std::isfinite(x) || std::fabs(x) >= 1e15)
        return x;
    // Decimal text with nine places: the digits the value reads as, without binary artefacts.
    const QString texto = QString::number(std::fabs(x), 'f', 9);
    const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
    qint64 milesimos = texto.left(ponto).toLongLong() * 1000 + texto.mid(ponto + 1, 3).toLongLong();
    if (texto.at(ponto + 4) >= QLatin1Char('5'))
        ++milesimos;
    // Read back as decimal text: above 2^53 thousandths the count itself is no longer a
    // double, and dividing it would round twice.
    const QByteArray decimal = QByteArray::number(milesimos / 1000) + '.' +
                               QByteArray::number(milesimos % 1000).rightJustified(3, '0');
    double r = 0;
    std::from_chars(decimal.constData(), decimal.constData() + decimal.size(), r);
    // No negative zero: a label would show it as "-0.000".
    return x < 0 && r != 0 ? -r : r;
}

} // namespace norva
