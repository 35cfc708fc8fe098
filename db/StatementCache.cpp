/*
 * Runs parameterised statements through libpq and prepares one on the server when it comes a
 * second time. execute first ties the cache to the connection, then runs a known statement by
 * name, sends a new one unprepared, or prepares one seen before. The hash indexes hold iterators
 * into the lists, so a list and its index must change together. The caller owns the returned
 * result.
 */
#include "StatementCache.h"

#include <atomic>
#include <cstring>
#include <libpq-fe.h>

namespace norva {

namespace {

bool failedWith(PGresult* r, const char* sqlState)
{
    // A null result carries no SQLSTATE, so execute passes it back as it is.
    if (!r)
        return false;
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return false;
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    return state && std::strcmp(state, sqlState) == 0;
}

PGresult* unprepared(PGconn* conn, const QByteArray& statement, const std::vector<Oid>& types,
                     const std::vector<const char*>& values)
{
    return PQexecParams(conn, statement.constData(), int(types.size()), types.data(), values.data(),
                        nullptr, nullptr, 0);
}

} // namespace

// The types are part of the key because a prepared statement is fixed to them. "SELECT $1" with
// types 25 and 23 gives the text, a zero byte, then "25,23,".
QByteArray TStatementCache::keyOf(const QByteArray& statement, const std::vector<Oid>& types)
{
    QByteArray key;
    key.reserve(statement.size() + 1 + qsizetype(types.size()) * 5);
    key += statement;
    key += '\0';
    for (Oid t : types) {
        key += QByteArray::number(t);
        key += ',';
    }
    return key;
}

// Only local records go; nothing is sent to the server. Pending names are dropped too, since they
// belonged to the session being left.
void TStatementCache::clear()
{
    m_prepared.clear();
    m_preparedIndex.clear();
    m_seen.clear();
    m_seenIndex.clear();
    m_toDeallocate.clear();
    m_conn = nullptr;
    m_backend = 0;
}

void TStatementCache::adopt(PGconn* conn)
{
    const int backend = PQbackendPID(conn);
    // Prepared statements live in one server session. The pointer alone does not identify it: a
    // reset keeps the pointer, and a new connection may get a freed one's address.
    if (conn == m_conn && backend == m_backend)
        return;
    clear();
    m_conn = conn;
    m_backend = backend;
}

void TStatementCache::deallocate(PGconn* conn, const QByteArray& name)
{
    m_toDeallocate.push_back(name);
    deallocatePending(conn);
}

void TStatementCache::deallocatePending(PGconn* conn)
{
    // Only outside transaction blocks: a DEALLOCATE that fails (the server may have dropped
    // the statement already, DISCARD ALL) would abort the caller's transaction. Outside one
    // its failure touches nothing, and a statement gone already is all it can mean.
    if (PQtransactionStatus(conn) != PQTRANS_IDLE)
        return;
    for (const QByteArray& name : m_toDeallocate)
        PQclear(PQexec(conn, ("DEALLOCATE " + name).constData()));
    m_toDeallocate.clear();
}

// Answers from the cache's own records for the connection last adopted, without asking the server.
bool TStatementCache::isPrepared(const QByteArray& statement, const std::vector<Oid>& types) const
{
    return m_preparedIndex.contains(keyOf(statement, types));
}

PGresult* TStatementCache::execute(PGconn* conn, const QByteArray& statement,
                                   const std::vector<Oid>& types,
                                   const std::vector<const char*>& values)
{
    static std::atomic<quint64> counter{0};
    adopt(conn);
    deallocatePending(conn);
    const int count = int(types.size());
    QByteArray key = keyOf(statement, types);

    if (auto found = m_preparedIndex.find(key); found != m_preparedIndex.end()) {
        const auto entry = found.value();
        // splice moves the entry to the front without invalidating its iterator, so the index
        // stays right.
        m_prepared.splice(m_prepared.begin(), m_prepared, entry);
        PGresult* r = PQexecPrepared(conn, entry->name.constData(), count, values.data(), nullptr,
                                     nullptr, 0);
        // 0A000 is what the server reports when a cached plan's result type has changed; 26000
        // means the name no longer exists there, so only the first case needs a DEALLOCATE.
        const bool stalePlan = failedWith(r, "0A000");
        if (!stalePlan && !failedWith(r, "26000"))
            return r;
        const QByteArray name = entry->name;
        m_preparedIndex.erase(found);
        m_prepared.erase(entry);
        if (stalePlan)
            deallocate(conn, name);
        // Inside a transaction the error has already aborted it and a retry would fail, so the
        // caller gets the original error.
        if (PQtransactionStatus(conn) != PQTRANS_IDLE)
            return r;
        PQclear(r);
        return unprepared(conn, statement, types, values);
    }

    if (auto seen = m_seenIndex.find(key); seen == m_seenIndex.end()) {
        m_seen.push_front(key);
        m_seenIndex.insert(key, m_seen.begin());
        // Beyond the limit the oldest key is forgotten, and its statement counts as new next time.
        if (int(m_seen.size()) > kMaxSeenOnce) {
            m_seenIndex.remove(m_seen.back());
            m_seen.pop_back();
        }
        return unprepared(conn, statement, types, values);
    } else {
        m_seen.erase(seen.value());
        m_seenIndex.erase(seen);
    }

    const QByteArray name = "norva_" + QByteArray::number(++counter);
    PGresult* r = PQprepare(conn, name.constData(), statement.constData(), count, types.data());
    // The key has already left m_seen, so after a failed prepare the statement starts over as
    // unseen.
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        return r;
    PQclear(r);
    m_prepared.push_front(Entry{key, name});
    m_preparedIndex.insert(key, m_prepared.begin());
    if (int(m_prepared.size()) > kMaxPrepared) {
        // Copied before pop_back destroys the entry; the back is the least recently used one.
        const Entry oldest = m_prepared.back();
        m_preparedIndex.remove(oldest.key);
        m_prepared.pop_back();
        deallocate(conn, oldest.name);
    }
    return PQexecPrepared(conn, name.constData(), count, values.data(), nullptr, nullptr, 0);
}

} // namespace norva
