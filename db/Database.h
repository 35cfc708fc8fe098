#pragma once

#include "StatementCache.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <condition_variable>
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
    // The pointer is only as good as the caller's knowledge that the object lives on:
    // code that cannot know it (a query by name, a transaction by name) holds a
    // TDatabaseRef instead, which a concurrent close waits for.
    static TDatabase* find(const QString& databaseName);
    // As find(), but a missing name is an EDatabaseError.
    static TDatabase& byName(const QString& databaseName);

    // The name of the module's database, the one that adopts the host's connection:
    // "Data_Base". Windows and routines spell it through here, never as a literal.
    static const QString& moduleName();
    // The name that TQuery and the routines use when none is given: moduleName(), or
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

    // The statements prepared on the current connection's backend. Use under
    // statementLock.
    TStatementCache& statementCache() { return m_statements; }

private:
    friend class TDatabaseRef;

    QString m_name;
    QStringList m_params;
    PGconn* m_handle = nullptr;
    bool m_owned = false;
    std::recursive_mutex m_lock;
    TStatementCache m_statements;
    // Holders of a TDatabaseRef; the destructor waits until none is left.
    std::mutex m_refLock;
    std::condition_variable m_refsGone;
    int m_refs = 0;
};

// A database found by name and kept alive while held: the lookup and the hold happen
// under the registry's lock, and the database's destructor (after taking the name out of
// the registry) waits until every holder has let go. A thread must not destroy a
// database while it holds a reference to it itself.
class TDatabaseRef
{
public:
    // The database of that name (without regard to case); EDatabaseError when absent.
    explicit TDatabaseRef(const QString& databaseName);
    // An explicit database the caller keeps alive: held all the same.
    explicit TDatabaseRef(TDatabase& database);
    ~TDatabaseRef();
    TDatabaseRef(TDatabaseRef&& other) noexcept : m_db(other.m_db) { other.m_db = nullptr; }
    TDatabaseRef(const TDatabaseRef&) = delete;
    TDatabaseRef& operator=(const TDatabaseRef&) = delete;
    TDatabaseRef& operator=(TDatabaseRef&&) = delete;

    TDatabase& operator*() const { return *m_db; }
    TDatabase* operator->() const { return m_db; }
    TDatabase& get() const { return *m_db; }

private:
    TDatabase* m_db = nullptr;
};

// One unit of work sent as a transaction on a connection that otherwise runs in
// autocommit; rolled back unless commit() was reached. It holds the connection's statement
// lock from BEGIN to COMMIT or ROLLBACK, so no other thread's statement slips in between.
class TTransacao
{
public:
    explicit TTransacao(const QString& databaseName = TDatabase::defaultName());
    // On a database the caller holds and keeps alive.
    explicit TTransacao(TDatabase& database);
    ~TTransacao();
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;
    void commit();

    // Marks what desfaz() keeps; a later call marks a later point.
    void pontoSalvo();
    bool temPontoSalvo() const { return m_ponto; }
    // After a failed statement (which leaves the transaction unusable): back to the mark,
    // or, without one, the whole work undone and a new transaction begun.
    void desfaz();

    TDatabase& database() const { return *m_db; }

private:
    void begin();
    void executa(const char* sql);

    TDatabaseRef m_db;
    std::unique_lock<std::recursive_mutex> m_guard;
    bool m_open = false;
    bool m_ponto = false;
};

} // namespace norva
