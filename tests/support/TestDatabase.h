#pragma once

#include "Database.h"
#include "QtPrinters.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

typedef struct pg_conn PGconn;

namespace norva::test {

// A database of its own for one test, copied from the reference schema the test command
// loaded, and dropped afterwards.
class ScratchDatabase
{
public:
    ScratchDatabase();
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const QString& name() const { return m_name; }
    // libpq connection text for the administrator, or for the operator login role.
    QString adminConnInfo() const;
    QString operatorConnInfo() const;
    // libpq connection text for another login role (a password without quotes or blanks).
    QString connInfoAs(const QString& user, const QString& password) const;
    static QString operatorPassword();

    // Statements as the administrator, outside the module: fixtures and checks.
    void exec(const QString& sql) const;
    QVariant scalar(const QString& sql) const;
    int count(const QString& sql) const { return scalar(sql).toInt(); }
    // The demo plant of db/demo (the files after the roles), as the run command loads it.
    void carregaDemo() const;
    // The files of db/schema once more, as a later load of the commands runs them.
    void recarregaEsquema() const;

private:
    void executaArquivos(const QString& pasta, const QString& filtro) const;

    QString m_name;
    PGconn* m_admin = nullptr;
};

// Opens a libpq connection or fails the test.
PGconn* connectOrFail(const QString& connInfo);

// The session the host hands over for the operator of loginConnInfo: his login proves who
// he is, then the module's session is opened for him with the role password
// (NORVA_DATABASE_ROLEPASSWORD), as the host program does. The demo operator by default.
PGconn* connectAsHost(const QString& loginConnInfo);
PGconn* connectAsHost(const ScratchDatabase& scratch);

// A test with its own database and, as the host would have it, a "Data_Base" that adopted
// an operator connection.
class DbTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<ScratchDatabase> scratch;
    std::unique_ptr<TDatabase> database;
    PGconn* hostConnection = nullptr;
};

} // namespace norva::test
