/*
 * Prepares a database session for the module over a connection that stays the caller's to close.
 * Both public functions run their statements through execOrThrow, which turns a failure into
 * EDatabaseError.
 */
#include "HostSession.h"

#include "Exceptions.h"

#include <libpq-fe.h>

namespace norva {

namespace {

void execOrThrow(PGconn* conn, const char* sql, int count, const char* const* values)
{
    PGresult* r = PQexecParams(conn, sql, count, nullptr, values, nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    // Copied before PQclear, which frees the text along with the result.
    const QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw EDatabaseError(message);
}

} // namespace

void setSessionCompany(PGconn* conn, const QString& company)
{
    const QByteArray value = company.toUtf8();
    const char* values[] = {value.constData()};
    execOrThrow(conn, "select norva.pkg_norva__set_empresa($1)", 1, values);
}

void writeSessionParameters(PGconn* conn, const QList<QPair<QString, QString>>& params)
{
    for (qsizetype i = 0; i < params.size(); ++i) {
        // The byte arrays are named variables because values holds bare pointers into them until
        // the statement has run. A first parameter "LANGUAGE" is stored as "*BDE*LANGUAGE" with
        // n_value 0.
        const QByteArray name = (QStringLiteral("*BDE*") + params[i].first).toUtf8();
        const QByteArray value = params[i].second.toUtf8();
        const QByteArray order = QByteArray::number(i);
        const char* values[] = {name.constData(), value.constData(), order.constData()};
        execOrThrow(conn,
                    "insert into norva.norva_session (name, c_value, n_value) values ($1, $2, $3)",
                    3, values);
    }
}

} // namespace norva
