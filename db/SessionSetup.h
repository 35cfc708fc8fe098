#pragma once

#include "Database.h"

#include <memory>

typedef struct pg_conn PGconn;

namespace norva {

// The module's session for the operator signed in on `login` (his own connection, which
// proved his password): the login NORVA_USER with the role password, on the server, port
// and database of `login`, naming the operator in the setting norva.usuario from its first
// statement on. An operator's own login reaches none of the module's tables; this is the
// one way in. A missing or wrong role password is an EDatabaseError that says so, and
// nothing was written.
PGconn* abreSessaoModulo(PGconn* login, const QString& rolePassword);

// The set-up every connection the module opens itself goes through: it must be a copy of a
// module's session (the login NORVA_USER, its password proven, an operator named), then
// the NLS parameters and the company of the parameter list's "DEFAULT COMPANY" (1 when
// missing or not a number).
void Database1AfterConnect(TDatabase& db);

// A connection of our own, registered under databaseName, to the same server, database and
// login as `like` (its role password and operator too), carrying its parameter list and run
// through Database1AfterConnect.
std::unique_ptr<TDatabase> openConnectionLike(const TDatabase& like, const QString& databaseName);

// Company code of a parameter list value: a number, or 1.
double companyFromParam(const QString& value);
// Language index of a parameter list value: an integer, or 1.
int languageFromParam(const QString& value);

} // namespace norva
