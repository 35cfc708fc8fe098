#include "HostSession.h"

#include "Exceptions.h"

#include <libpq-fe.h>

namespace norva {

void writeSessionParameters(PGconn* conn, const QList<QPair<QString, QString>>& params)
{
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QByteArray name = (QStringLiteral("*BDE*") + params[i].first).toUtf8();
        const QByteArray value = params[i].second.toUtf8();
        const QByteArray order = QByteArray::number(i);
        const char* values[] = {name.constData(), value.constData(), order.constData()};
        PGresult* r = PQexecParams(
            conn, "insert into norva.norva_session (name, c_value, n_value) values ($1, $2, $3)", 3,
            nullptr, values, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        if (!ok)
            throw EDatabaseError(message);
    }
}

} // namespace norva
