#pragma once

#include <QList>
#include <QPair>
#include <QString>

typedef struct pg_conn PGconn;

namespace norva {

// What the host ERP leaves for the module before DBSync: "*BDE*" + name rows in
// norva.norva_session, numbered in the order given.
void writeSessionParameters(PGconn* conn, const QList<QPair<QString, QString>>& params);

// The ERP works for one company per session, and the module reads it from there.
void setSessionCompany(PGconn* conn, const QString& company);

} // namespace norva
