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

private:
    QString m_name;
    PGconn* m_admin = nullptr;
};

// Opens a libpq connection or fails the test.
PGconn* connectOrFail(const QString& connInfo);

// The operator's connection as the host hands it over: its login, then the role
// NORVA_USER entered with the role password (NORVA_DATABASE_ROLEPASSWORD).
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
