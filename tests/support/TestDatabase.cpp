/*
 * Gives each test a PostgreSQL database of its own, created from a template and dropped at the
 * end. Server, roles and template come from environment variables, and a missing one throws with a
 * hint on how to run the tests. Two kinds of connection are used: an administrator's for fixtures
 * and checks, and a module session opened through the operator's login. DbTest ties them together
 * and must take them down in the reverse order.
 */
#include "TestDatabase.h"

#include "SessionSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <atomic>
#include <libpq-fe.h>
#include <unistd.h>

namespace norva::test {

namespace {

QString env(const char* name)
{
    const QString v = qEnvironmentVariable(name);
    if (v.isEmpty())
        throw std::runtime_error(std::string(name) +
                                 " is not set: run the tests through scripts/test.sh");
    return v;
}

QString server()
{
    return QStringLiteral("host='%1' port=%2")
        .arg(env("NORVA_TEST_PGHOST"), env("NORVA_TEST_PGPORT"));
}

// Accepts commands and queries alike and drops any rows. The error text is copied before PQclear,
// which frees the result it belongs to.
void execOn(PGconn* conn, const QString& sql)
{
    PGresult* r = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(r);
    const QString error = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(
            (QStringLiteral("fixture statement failed: ") + error + sql).toStdString());
}

} // namespace

PGconn* connectOrFail(const QString& connInfo)
{
    PGconn* conn = PQconnectdb(connInfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish releases it.
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot connect: " + message);
    }
    PQsetClientEncoding(conn, "UTF8");
    return conn;
}

// The login connection is needed only while the module session is opened, and is closed on success
// and on failure. The caller owns the returned connection and must finish it.
PGconn* connectAsHost(const QString& loginConnInfo)
{
    PGconn* login = connectOrFail(loginConnInfo);
    PGconn* conn = nullptr;
    try {
        conn = abreSessaoModulo(login, env("NORVA_DATABASE_ROLEPASSWORD"));
    } catch (...) {
        PQfinish(login);
        throw;
    }
    PQfinish(login);
    return conn;
}

PGconn* connectAsHost(const ScratchDatabase& scratch)
{
    return connectAsHost(scratch.operatorConnInfo());
}

ScratchDatabase::ScratchDatabase()
{
    // The process number keeps parallel test programs apart and the counter keeps databases within
    // one program apart, for example t_4711_0 and then t_4711_1.
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("t_%1_%2").arg(getpid()).arg(counter++);
    // The new database cannot be reached before it exists, so it is created from a short
    // connection to postgres.
    PGconn* maintenance = connectOrFail(server() + QStringLiteral(" dbname=postgres user=") +
                                        env("NORVA_TEST_PGADMIN"));
    try {
        execOn(maintenance, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                                .arg(m_name, env("NORVA_TEST_TEMPLATE")));
    } catch (...) {
        PQfinish(maintenance);
        throw;
    }
    PQfinish(maintenance);
    m_admin = connectOrFail(adminConnInfo());
}

ScratchDatabase::~ScratchDatabase()
{
    PQfinish(m_admin);
    // Connects without connectOrFail, so a server that cannot be reached skips the drop instead of
    // throwing from the destructor.
    PGconn* maintenance = PQconnectdb(
        (server() + QStringLiteral(" dbname=postgres user=") + env("NORVA_TEST_PGADMIN"))
            .toUtf8()
            .constData());
    if (PQstatus(maintenance) == CONNECTION_OK) {
        // FORCE ends sessions still open on the database, which would otherwise block the drop.
        PGresult* r =
            PQexec(maintenance,
                   ("DROP DATABASE IF EXISTS " + m_name.toStdString() + " WITH (FORCE)").c_str());
        PQclear(r);
    }
    PQfinish(maintenance);
}

QString ScratchDatabase::adminConnInfo() const
{
    return server() + QStringLiteral(" dbname=%1 user=%2").arg(m_name, env("NORVA_TEST_PGADMIN"));
}

QString ScratchDatabase::operatorPassword()
{
    return env("NORVA_TEST_OPERATOR_PASSWORD");
}

QString ScratchDatabase::operatorConnInfo() const
{
    return connInfoAs(QStringLiteral("OPERADOR"), operatorPassword());
}

QString ScratchDatabase::connInfoAs(const QString& user, const QString& password) const
{
    return server() +
           QStringLiteral(" dbname=%1 user=%2 password='%3'").arg(m_name, user, password);
}

void ScratchDatabase::exec(const QString& sql) const
{
    execOn(m_admin, sql);
}

void ScratchDatabase::executaArquivos(const QString& pasta, const QString& filtro) const
{
    const QDir dir(pasta);
    // Sorted by name, because later scripts may build on earlier ones. Each file is sent whole, as
    // one call.
    for (const QString& nome : dir.entryList({filtro}, QDir::Files, QDir::Name)) {
        QFile arquivo(dir.filePath(nome));
        if (!arquivo.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + arquivo.fileName().toStdString());
        exec(QString::fromUtf8(arquivo.readAll()));
    }
}

void ScratchDatabase::carregaDemo() const
{
    // The pattern leaves out files whose names start with 0.
    executaArquivos(QStringLiteral(NORVA_DEMO_DIR), QStringLiteral("[1-9]*.sql"));
}

void ScratchDatabase::recarregaEsquema() const
{
    executaArquivos(QStringLiteral(NORVA_SCHEMA_DIR), QStringLiteral("*.sql"));
}

QVariant ScratchDatabase::scalar(const QString& sql) const
{
    PGresult* r = PQexec(m_admin, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string error = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error("fixture query failed: " + error);
    }
    QVariant v;
    // No row and an SQL NULL both give a null variant, which count turns into 0. Other values
    // arrive as text.
    if (PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        v = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    return v;
}

void DbTest::SetUp()
{
    scratch = std::make_unique<ScratchDatabase>();
    hostConnection = connectAsHost(*scratch);
    database = std::make_unique<TDatabase>(QStringLiteral("Data_Base"));
    database->adoptHandle(hostConnection);
}

void DbTest::TearDown()
{
    // The TDatabase goes first, while its adopted connection is still open; the connection is
    // closed here, and only then is the database dropped.
    database.reset();
    PQfinish(hostConnection);
    hostConnection = nullptr;
    scratch.reset();
}

} // namespace norva::test
