#pragma once

#include "Database.h"

#include <QString>

namespace norva {

enum class TTesteSenha
{
    Confere,
    NaoConfere,
    // The server let the user in without asking for a password (trust, peer): nothing was
    // checked.
    NaoConferida,
};

// The password test shared by the login dialogs: a second connection to the server and
// database of databaseName, opened with the typed user and password and closed at once.
// It passes only when the server asked for the password and accepted it.
TTesteSenha TestaSenha(const QString& usuario, const QString& senha,
                       const QString& databaseName = TDatabase::defaultName());

// What the operator is told when the test did not pass.
QString MensagemTesteSenha(TTesteSenha resultado);

// ALL_USERS.USER_ID of a database user (the role's oid); 0 when there is no such user.
qint64 CodigoUsuario(const QString& usuario);

} // namespace norva
