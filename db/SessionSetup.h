#pragma once

#include "Database.h"

#include <memory>

typedef struct pg_conn PGconn;

namespace norva {

// Enters the role NORVA_USER on a bare libpq connection, as the host ERP does on its own
// session before it hands it over: the server checks the role password (a wrong one is
// an EDatabaseError and the role is not entered), then SET ROLE. An operator's login
// alone (NOINHERIT) reaches none of the module's tables.
void enterModuleRole(PGconn* conn, const QString& rolePassword);

// The set-up every connection the module opens itself goes through: the role NORVA_USER
// (its password is the setting Database/RolePassword), the NLS parameters, and the company
// of the parameter list's "DEFAULT COMPANY" (1 when missing or not a number).
void Database1AfterConnect(TDatabase& db);

// A connection of our own, registered under databaseName, to the same server, database and
// user as `like`, carrying its parameter list and run through Database1AfterConnect.
std::unique_ptr<TDatabase> openConnectionLike(const TDatabase& like, const QString& databaseName);

// Company code of a parameter list value: a number, or 1.
double companyFromParam(const QString& value);
// Language index of a parameter list value: an integer, or 1.
int languageFromParam(const QString& value);

} // namespace norva
