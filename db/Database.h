#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

typedef struct pg_conn PGconn;

namespace norva {

// A named database connection, found by name from anywhere in the module ("Data_Base").
// It either adopts a connection that belongs to someone else (the host), which it never
// closes, or opens one of its own from a libpq connection string and then runs
// AfterConnect on it.
class TDatabase
{
public:
    explicit TDatabase(const QString& databaseName);
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    // Case-insensitive lookup in the registry of live databases; nullptr when absent.
    static TDatabase* find(const QString& databaseName);
    // As find(), but a missing name is an EDatabaseError.
    static TDatabase& byName(const QString& databaseName);

    // The name that TQuery and the routines use when none is given: "Data_Base", or
    // whatever the current thread chose (a label job works on its own connection).
    static QString defaultName();
    static void setThreadDefaultName(const QString& databaseName);

    const QString& databaseName() const { return m_name; }

    // The NAME=VALUE lines of the parameter list.
    const QStringList& params() const { return m_params; }
    void setParams(const QStringList& lines);
    void setParamsText(const QString& text);
    // Value of the first line whose name matches without regard to case; empty when absent.
    QString paramValue(const QString& name) const;

    // Adopts a connection owned by someone else. Never closed or freed here.
    void adoptHandle(PGconn* handle);
    // Forgets an adopted handle without closing it; closes a connection of our own.
    void disconnect();
    // Opens a connection of our own and runs AfterConnect on it; on its failure the
    // connection is closed again and the error propagates.
    void open(const QString& connInfo);

    PGconn* handle() const { return m_handle; }
    bool connected() const { return m_handle != nullptr; }
    bool ownsHandle() const { return m_owned; }

    // libpq keyword=value text that opens another connection like the current one
    // (same server, database, user and credentials). Holds a secret: never log it.
    QString connInfo() const;

    // Runs after open() succeeded, on the fresh connection.
    std::function<void(TDatabase&)> afterConnect;

    // Held by TQuery for each round trip: libpq connections must not be shared by threads.
    std::recursive_mutex& statementLock() { return m_lock; }

    // Names of the statements prepared on the current connection, by statement text and
    // parameter types; emptied when the connection goes. Use under statementLock.
    QHash<QByteArray, QByteArray>& preparedStatements() { return m_prepared; }

private:
    QString m_name;
    QStringList m_params;
    PGconn* m_handle = nullptr;
    bool m_owned = false;
    std::recursive_mutex m_lock;
    QHash<QByteArray, QByteArray> m_prepared;
};

// One unit of work sent as a transaction on a connection that otherwise runs in
// autocommit; rolled back unless commit() was reached.
class TTransacao
{
public:
    explicit TTransacao(const QString& databaseName = TDatabase::defaultName());
    ~TTransacao();
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;
    void commit();

private:
    QString m_db;
    std::unique_lock<std::recursive_mutex> m_guard;
    bool m_open = false;
};

} // namespace norva
