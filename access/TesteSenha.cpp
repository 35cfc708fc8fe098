/*
 * Proves a user and password by logging in to the server with them. The overloads that take a
 * database name first read that connection's address under its statement lock; the lock is gone
 * before the slow login starts, so the connection stays usable meanwhile. The asynchronous forms
 * run the same login on a pool thread and post the outcome back, so they need a running event
 * loop. Only a login that really used the password ends in Confere.
 */
#include "TesteSenha.h"

#include "Query.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <libpq-fe.h>

namespace norva {

std::optional<TServidorSenha> servidorSenha(const QString& databaseName)
{
    const TDatabaseRef db(databaseName);
    // PQhost, PQport and PQdb return pointers owned by the connection, so they are copied into the
    // result while the lock still keeps the handle in place.
    std::lock_guard guard(db->statementLock());
    if (!db->connected())
        return std::nullopt;
    return TServidorSenha{PQhost(db->handle()), PQport(db->handle()), PQdb(db->handle())};
}

TTesteSenha TestaSenha(const TServidorSenha& servidor, const QString& usuario, const QString& senha)
{
    // Left empty, libpq would take the user or the password from the environment.
    if (usuario.isEmpty() || senha.isEmpty())
        return TTesteSenha::NaoConfere;
    // valores holds bare pointers into these arrays, so both must live until the connect returns.
    const QByteArray nome = usuario.toUtf8();
    const QByteArray segredo = senha.toUtf8();
    // Keyword/value pairs: nothing typed can add or change a connection parameter.
    const char* chaves[] = {"host", "port", "dbname", "user", "password", "connect_timeout",
                            nullptr};
    const char* valores[] = {servidor.host.constData(),
                             servidor.porta.constData(),
                             servidor.banco.constData(),
                             nome.constData(),
                             segredo.constData(),
                             "10",
                             nullptr};
    // The final 0 turns off dbname expansion: a database name containing "=" is taken literally,
    // not parsed as a connection string.
    PGconn* teste = PQconnectdbParams(chaves, valores, 0);
    // Both answers are read before PQfinish frees the handle, which must also be called when the
    // login failed.
    const bool conectou = PQstatus(teste) == CONNECTION_OK;
    const bool pediuSenha = conectou && PQconnectionUsedPassword(teste);
    PQfinish(teste);
    if (!conectou)
        return TTesteSenha::NaoConfere;
    return pediuSenha ? TTesteSenha::Confere : TTesteSenha::NaoConferida;
}

TTesteSenha TestaSenha(const QString& usuario, const QString& senha, const QString& databaseName)
{
    // Tested first, so empty input never waits for the statement lock.
    if (usuario.isEmpty() || senha.isEmpty())
        return TTesteSenha::NaoConfere;
    const std::optional<TServidorSenha> servidor = servidorSenha(databaseName);
    return servidor ? TestaSenha(*servidor, usuario, senha) : TTesteSenha::NaoConfere;
}

void TestaSenhaAssincrona(const TServidorSenha& servidor, const QString& usuario,
                          const QString& senha, QObject* contexto,
                          std::function<void(TTesteSenha)> resultado)
{
    // Everything is captured by copy, since the task may start after the caller's references are
    // gone; mutable lets resultado be moved on.
    QThreadPool::globalInstance()->start([servidor, usuario, senha,
                                          alvo = QPointer<QObject>(contexto),
                                          resultado = std::move(resultado)]() mutable {
        const TTesteSenha teste = TestaSenha(servidor, usuario, senha);
        // The context is looked at on the window's thread, where it is deleted.
        QMetaObject::invokeMethod(
            qApp,
            [alvo, teste, resultado = std::move(resultado)] {
                // The QPointer turns null when the object is deleted, so an answer arriving
                // afterwards is dropped.
                if (alvo)
                    resultado(teste);
            },
            Qt::QueuedConnection);
    });
}

void TestaSenhaAssincrona(const QString& usuario, const QString& senha, QObject* contexto,
                          std::function<void(TTesteSenha)> resultado, const QString& databaseName)
{
    const std::optional<TServidorSenha> servidor = servidorSenha(databaseName);
    if (!servidor || usuario.isEmpty() || senha.isEmpty()) {
        // With contexto as receiver, Qt discards the queued call if that object dies first.
        QMetaObject::invokeMethod(
            contexto, [resultado = std::move(resultado)] { resultado(TTesteSenha::NaoConfere); },
            Qt::QueuedConnection);
        return;
    }
    TestaSenhaAssincrona(*servidor, usuario, senha, contexto, std::move(resultado));
}

QString MensagemTesteSenha(TTesteSenha resultado)
{
    if (resultado == TTesteSenha::NaoConferida)
        return QStringLiteral("A senha não foi conferida: o servidor aceitou o usuário sem "
                              "pedir a senha.\rPeça ao administrador do banco de dados que exija "
                              "senha para este usuário.");
    // Confere would land here too, so callers must rule it out beforehand.
    return QStringLiteral("Senha e usuário não combinam !");
}

qint64 CodigoUsuario(const QString& usuario)
{
    TQuery q;
    q.SQL() << QStringLiteral("SELECT /*PRG# 4901*/ user_id id FROM all_users")
            << QStringLiteral("WHERE  username = :usuario ");
    q.ParamByName(QStringLiteral("usuario")).setAsString(usuario);
    q.Open();
    // An oid goes up to 4294967295, which a double holds exactly, so the detour through asFloat
    // loses nothing.
    return q.Eof() ? 0 : qint64(q.FieldByName(QStringLiteral("id")).asFloat());
}

} // namespace norva
