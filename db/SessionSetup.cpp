/*
 * Opens PostgreSQL connections under one fixed login on behalf of an operator and prepares them
 * for work. abreSessaoModulo reads the settings of the operator's live connection, swaps the
 * credentials and returns a raw connection that the caller must finish. openConnectionLike instead
 * builds a TDatabase from an existing one, with Database1AfterConnect as its hook. Both paths go
 * through exigeSenhaPapel, and failed checks surface as EDatabaseError.
 */
#include "SessionSetup.h"

#include "FormatSettings.h"
#include "Query.h"

#include "Exceptions.h"

#include <libpq-fe.h>
#include <vector>

namespace norva {

namespace {

const char* const kLoginModulo = "norva_user";

QString semSessaoModulo(const QString& motivo)
{
    return QStringLiteral("A sessão do módulo (papel NORVA_USER) não foi aberta: ") + motivo;
}

// The server must have asked for the role password: a login it lets in without one
// proves nothing.
void exigeSenhaPapel(PGconn* conn)
{
    // The name is compared with its case, unlike the operator check in abreSessaoModulo. A null
    // connection has no user name, so it is refused here too.
    if (QString::fromUtf8(PQuser(conn)) != QLatin1String(kLoginModulo) ||
        !PQconnectionUsedPassword(conn))
        throw EDatabaseError(
            semSessaoModulo(QStringLiteral("a conexão não provou a senha do papel ao servidor.")));
}

// libpq splits options at blanks; a backslash keeps one.
QByteArray valorOpcao(const QString& valor)
{
    QByteArray saida;
    for (const char c : valor.toUtf8()) {
        if (c == '\\' || QChar::isSpace(char32_t(uchar(c))))
            saida += '\\';
        saida += c;
    }
    return saida;
}

} // namespace

PGconn* abreSessaoModulo(PGconn* login, const QString& rolePassword)
{
    // libpq treats an empty password as unset and would look for one in PGPASSWORD or a password
    // file, so this has to stop before connecting.
    if (rolePassword.isEmpty())
        throw EDatabaseError(
            semSessaoModulo(QStringLiteral("falta a senha do papel (Database/RolePassword).")));
    const QString operador = QString::fromUtf8(PQuser(login));
    if (operador.isEmpty() ||
        operador.compare(QLatin1String(kLoginModulo), Qt::CaseInsensitive) == 0)
        throw EDatabaseError(semSessaoModulo(QStringLiteral("não há operador na sessão do host.")));

    // The login's server, port, database and transport; its own credentials stay behind.
    QList<QByteArray> chaves;
    QList<QByteArray> valores;
    QByteArray opcoes;
    PQconninfoOption* info = PQconninfo(login);
    // PQconninfo gives null when memory runs out, hence the test of o. Keys and values are copied,
    // so the array can be freed right after the loop.
    for (PQconninfoOption* o = info; o && o->keyword; ++o) {
        const QByteArray chave(o->keyword);
        if (!o->val || !*o->val || chave == "user" || chave == "password" || chave == "passfile")
            continue;
        // Options already on the login are kept in front of the operator's setting: "-c geqo=off"
        // and operator "ana" give "-c geqo=off -c norva.usuario=ana".
        if (chave == "options")
            opcoes = QByteArray(o->val) + ' ';
        else {
            chaves << chave;
            valores << QByteArray(o->val);
        }
    }
    PQconninfoFree(info);
    chaves << "user"
           << "password"
           << "options";
    valores << kLoginModulo << rolePassword.toUtf8()
            << opcoes + "-c norva.usuario=" + valorOpcao(operador);
    // These arrays only point into chaves and valores, so neither list may change until the
    // connection call returns. libpq finds the end by the null key.
    std::vector<const char*> k;
    std::vector<const char*> v;
    for (qsizetype i = 0; i < chaves.size(); ++i) {
        k.push_back(chaves[i].constData());
        v.push_back(valores[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);

    PGconn* conn = PQconnectdbParams(k.data(), v.data(), 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to conn and must be copied before PQfinish frees it.
        const QString motivo = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        throw EDatabaseError(semSessaoModulo(
            QStringLiteral("a senha do papel (Database/RolePassword) não confere ou o servidor "
                           "recusou a conexão: ") +
            motivo));
    }
    try {
        exigeSenhaPapel(conn);
    } catch (...) {
        PQfinish(conn);
        throw;
    }
    PQsetClientEncoding(conn, "UTF8");
    return conn;
}

double companyFromParam(const QString& value)
{
    double v = 0;
    return tryStrToFloat(value, &v) ? v : 1.0;
}

int languageFromParam(const QString& value)
{
    bool ok = false;
    // "2" and " 2 " give 2; "2.5", an empty text or a number too big for int give 1. Zero and
    // negative numbers pass unchanged.
    const int v = value.trimmed().toInt(&ok);
    return ok ? v : 1;
}

void Database1AfterConnect(TDatabase& db)
{
    {
        // In place of SET ROLE ... IDENTIFIED BY: the connection is the module's login,
        // which proved the role password, and names its operator (norva.usuario() fails
        // otherwise).
        exigeSenhaPapel(db.handle());
        TQuery q(db);
        q.SQL() << QStringLiteral("SELECT NORVA.USUARIO() FROM DUAL");
        q.Open();
    }
    {
        TQuery q(db);
        q.SQL() << QStringLiteral("SELECT NORVA.SET_NLS_PARAMETERS() FROM DUAL");
        q.Open();
    }
    {
        TQuery q(db);
        q.SQL() << QStringLiteral("SELECT NORVA.PKG_NORVA__SET_EMPRESA(:empresa) FROM DUAL");
        q.ParamByName(QStringLiteral("empresa"))
            .setAsFloat(companyFromParam(db.paramValue(QStringLiteral("DEFAULT COMPANY"))));
        q.Open();
    }
}

std::unique_ptr<TDatabase> openConnectionLike(const TDatabase& like, const QString& databaseName)
{
    auto db = std::make_unique<TDatabase>(databaseName);
    // Parameters and hook must be in place before open, because the hook reads "DEFAULT COMPANY"
    // from the list.
    db->setParams(like.params());
    db->afterConnect = Database1AfterConnect;
    db->open(like.connInfo());
    return db;
}

} // namespace norva
