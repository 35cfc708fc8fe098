/*
 * Works out the production day. The overload taking a company code reads the day start and the
 * clock in one query, then leaves the decision to the overload that compares the texts.
 */
#include "DiaProducao.h"

#include "Query.h"

namespace norva {

// With a day start of 06:00, 05:59 on the 10th gives the 9th and 06:00 gives the 10th.
QDate diaProducao(const QString& horaInicioDia, const QString& horaTransacao,
                  const QDate& dataServidor)
{
    // Both texts are "HH24:MI", so comparing them as text compares the times.
    if (!horaInicioDia.isEmpty() && horaTransacao < horaInicioDia)
        return dataServidor.addDays(-1);
    return dataServidor;
}

QDate diaProducao(double codigoEmpresa)
{
    TQuery q;
    // The left join keeps the clock's row for a company without parameters.
    q.SQL() << QStringLiteral("SELECT /*PRG# 4902*/ to_char(t.hora_inicio_dia, 'HH24:MI') "
                              "hora_inicio_dia,")
            << QStringLiteral("       to_char(s.agora, 'HH24:MI') hora_transacao,")
            << QStringLiteral("       date_trunc('day', s.agora) data_servidor")
            << QStringLiteral("  FROM (SELECT norva.sysdate() agora) s")
            << QStringLiteral("  LEFT JOIN norva_pcp.parametros t")
            << QStringLiteral("         ON t.codigo_empresa = :codigo_empresa");
    q.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    q.Open();
    return diaProducao(q.FieldByName(QStringLiteral("hora_inicio_dia")).asString(),
                       q.FieldByName(QStringLiteral("hora_transacao")).asString(),
                       q.FieldByName(QStringLiteral("data_servidor")).asDateTime().date());
}

} // namespace norva
