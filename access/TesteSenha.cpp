#include "TesteSenha.h"

#include "Query.h"

#include <QByteArray>
#include <libpq-fe.h>

namespace norva {

TTesteSenha TestaSenha(const QString& usuario, const QString& senha, const QString& databaseName)
{
    // Left empty, libpq would take the user or the password from the environment.
    if (usuario.isEmpty() || senha.isEmpty())
        return TTesteSenha::NaoConfere;
    QByteArray host, porta, banco;
    {
        const TDatabaseRef db(databaseName);
        std::lock_guard guard(db->statementLock());
        if (!db->connected())
            return TTesteSenha::NaoConfere;
        host = PQhost(db->handle());
        porta = PQport(db->handle());
        banco = PQdb(db->handle());
    }
    const QByteArray nome = usuario.toUtf8();
    const QByteArray segredo = senha.toUtf8();
    // Keyword/value pairs: nothing typed can add or change a connection parameter.
    const char* chaves[] = {"host", "port", "dbname", "user", "password", "connect_timeout",
                            nullptr};
    const char* valores[] = {host.constData(), porta.constData(),   banco.constData(),
                             nome.constData(), segredo.constData(), "10",
                             nullptr};
    PGconn* teste = PQconnectdbParams(chaves, valores, 0);
    const bool conectou = PQstatus(teste) == CONNECTION_OK;
    const bool pediuSenha = conectou && PQconnectionUsedPassword(teste);
    PQfinish(teste);
    if (!conectou)
        return TTesteSenha::NaoConfere;
    return pediuSenha ? TTesteSenha::Confere : TTesteSenha::NaoConferida;
}

QString MensagemTesteSenha(TTesteSenha resultado)
{
    if (resultado == TTesteSenha::NaoConferida)
        return QStringLiteral("A senha não foi conferida: o servidor aceitou o usuário sem "
                              "pedir a senha.\rPeça ao administrador do banco de dados que exija "
                              "senha para este usuário.");
    return QStringLiteral("Senha e usuário não combinam !");
}

qint64 CodigoUsuario(const QString& usuario)
{
    TQuery q;
    q.SQL() << QStringLiteral("SELECT /*PRG# 4901*/ user_id id FROM all_users")
            << QStringLiteral("WHERE  username = :usuario ");
    q.ParamByName(QStringLiteral("usuario")).setAsString(usuario);
    q.Open();
    return q.Eof() ? 0 : qint64(q.FieldByName(QStringLiteral("id")).asFloat());
}

} // namespace norva
