#pragma once

#include <QByteArray>
#include <QHash>
#include <list>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
typedef unsigned int Oid;

namespace norva {

// The prepared statements of one database's connection. A statement text (with its
// parameter types) runs unprepared on its first use and is prepared from its second, so
// that a text built once costs one round trip and a text the station repeats is parsed
// and planned once. The cache belongs to one backend of one connection: when the
// connection or its backend changes (another handle adopted, PQreset) it starts empty.
// When the server no longer has a statement (SQLSTATE 26000) or refuses its cached plan
// (0A000, "cached plan must not change result type", after another session altered a
// table), the entry is dropped and the statement runs once more unprepared, unless a
// transaction block was open: then the failure aborted it and goes to the caller (the
// next use prepares afresh). The least recently used statements beyond the bound are
// deallocated on the server, never inside a transaction block: there they wait until the
// block has ended. Not thread-safe: used under the database's statement lock.
class TStatementCache
{
public:
    static constexpr int kMaxPrepared = 200;
    static constexpr int kMaxSeenOnce = 1000;

    // Runs the statement with its parameters (text format); the result is the caller's,
    // null only when libpq is out of memory.
    PGresult* execute(PGconn* conn, const QByteArray& statement, const std::vector<Oid>& types,
                      const std::vector<const char*>& values);
    // Forgets every statement without telling the server (its connection is gone).
    void clear();

    int preparedCount() const { return int(m_prepared.size()); }
    bool isPrepared(const QByteArray& statement, const std::vector<Oid>& types) const;

private:
    struct Entry
    {
        QByteArray key;
        QByteArray name;
    };
    static QByteArray keyOf(const QByteArray& statement, const std::vector<Oid>& types);
    void adopt(PGconn* conn);
    void deallocate(PGconn* conn, const QByteArray& name);
    void deallocatePending(PGconn* conn);

    PGconn* m_conn = nullptr;
    int m_backend = 0;
    std::list<Entry> m_prepared; // most recently used first
    QHash<QByteArray, std::list<Entry>::iterator> m_preparedIndex;
    std::list<QByteArray> m_seen; // texts run once, most recent first
    QHash<QByteArray, std::list<QByteArray>::iterator> m_seenIndex;
    std::vector<QByteArray> m_toDeallocate; // evicted while a transaction block was open
};

} // namespace norva
