#pragma once

#include "Database.h"

#include <QString>

namespace norva {

// The password test shared by the login dialogs: a second connection to the server and
// database of databaseName, opened with the typed user and password and closed at once.
// True exactly when the server accepted them.
bool TestaSenha(const QString& usuario, const QString& senha,
                const QString& databaseName = TDatabase::defaultName());

// ALL_USERS.USER_ID of a database user (the role's oid); 0 when there is no such user.
qint64 CodigoUsuario(const QString& usuario);

} // namespace norva
