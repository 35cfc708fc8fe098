#include "Arredondamento.h"

#include <QString>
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
    const double r = double(milesimos) / 1000.0;
    // No negative zero: a label would show it as "-0.000".
    return x < 0 && r != 0 ? -r : r;
}

} // namespace norva
