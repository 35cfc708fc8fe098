#pragma once

#include "Database.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QObject;

namespace norva {

enum class TTesteSenha
{
    Confere,
    NaoConfere,
    // The server let the user in without asking for a password (trust, peer): nothing was
    // checked.
    NaoConferida,
};

// Where a password is tested: the server and database of a connection.
struct TServidorSenha
{
    QByteArray host, porta, banco;
};
// That of databaseName; none while it is not connected.
std::optional<TServidorSenha> servidorSenha(const QString& databaseName);

// The password test shared by the login dialogs: a second connection to the server and
// database of databaseName, opened with the typed user and password and closed at once.
// It passes only when the server asked for the password and accepted it. It waits for the
// server (up to 10 s): a window calls TestaSenhaAssincrona.
TTesteSenha TestaSenha(const QString& usuario, const QString& senha,
                       const QString& databaseName = TDatabase::defaultName());
TTesteSenha TestaSenha(const TServidorSenha& servidor, const QString& usuario,
                       const QString& senha);

// The same test on a worker thread: resultado runs later on the window's thread (never during
// the call), and not at all once contexto, an object of that thread, is gone.
void TestaSenhaAssincrona(const QString& usuario, const QString& senha, QObject* contexto,
                          std::function<void(TTesteSenha)> resultado,
                          const QString& databaseName = TDatabase::defaultName());
void TestaSenhaAssincrona(const TServidorSenha& servidor, const QString& usuario,
                          const QString& senha, QObject* contexto,
                          std::function<void(TTesteSenha)> resultado);

// What the operator is told when the test did not pass.
QString MensagemTesteSenha(TTesteSenha resultado);

// ALL_USERS.USER_ID of a database user (the role's oid); 0 when there is no such user.
qint64 CodigoUsuario(const QString& usuario);

} // namespace norva
