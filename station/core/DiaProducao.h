#pragma once

#include <QDate>
#include <QString>

namespace norva {

// The production day: the server's date, or the day before while the server's time of
// day ("HH24:MI") is before the company's day start. Without a day start, the server's date.
QDate diaProducao(const QString& horaInicioDia, const QString& horaTransacao,
                  const QDate& dataServidor);

// The same, read from the company's production parameters and the server clock in one
// statement.
QDate diaProducao(double codigoEmpresa);

} // namespace norva
