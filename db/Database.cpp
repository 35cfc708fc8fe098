/*
 * Keeps one registry of named connections and runs transactions on them. A TDatabase enters the
 * registry when constructed and leaves it when destroyed; a TDatabaseRef counts itself as a
 * holder, which delays that destruction. The handle comes from adoptHandle() or open(), and both
 * drop the previous one first. TTransacao combines a reference with the connection's statement
 * lock and sends its commands through TQuery. Where both are needed, the registry's lock is taken
 * before the one of the reference count.
 */
#include "Database.h"

#include "Exceptions.h"
#include "Query.h"

#include <QHash>
#include <QRegularExpression>
#include <libpq-fe.h>

namespace norva {

namespace {

std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

QHash<QString, TDatabase*>& registry()
{
    static QHash<QString, TDatabase*> databases;
    return databases;
}

thread_local QString t_defaultName;

QString registryKey(const QString& name)
{
    return name.trimmed().toUpper();
}

QString quoteConnValue(const QString& value)
{
    QString escaped = value;
    // Backslashes go first: the other way round, those added before quotes would be doubled too.
    // The value a'b\c becomes 'a\'b\\c'.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

TDatabase::TDatabase(const QString& databaseName) : m_name(databaseName)
{
    std::lock_guard guard(registryLock());
    const QString key = registryKey(databaseName);
    // A throw here leaves the object unconstructed, so ~TDatabase does not run and the existing
    // entry of that name stays registered.
    if (registry().contains(key))
        throw EDatabaseError(QStringLiteral("Duplicate database name '%1'").arg(databaseName));
    registry().insert(key, this);
}

TDatabase::~TDatabase()
{
    {
        // The name goes before the wait, or new references by name could keep the count from
        // reaching zero. The registry is unlocked again before waiting, so other databases can
        // still be looked up.
        std::lock_guard guard(registryLock());
        registry().remove(registryKey(m_name));
    }
    {
        // No new holder can find it now; wait for those that did.
        std::unique_lock guard(m_refLock);
        m_refsGone.wait(guard, [this] { return m_refs == 0; });
    }
    disconnect();
}

TDatabase* TDatabase::find(const QString& databaseName)
{
    std::lock_guard guard(registryLock());
    return registry().value(registryKey(databaseName), nullptr);
}

TDatabaseRef::TDatabaseRef(const QString& databaseName)
{
    std::lock_guard guard(registryLock());
    TDatabase* db = registry().value(registryKey(databaseName), nullptr);
    if (!db)
        throw EDatabaseError(QStringLiteral("Database '%1' not found").arg(databaseName));
    // Counted while the registry is still locked: the destructor needs that lock to remove the
    // name, so it cannot slip in between lookup and hold.
    std::lock_guard hold(db->m_refLock);
    ++db->m_refs;
    m_db = db;
}

TDatabaseRef::TDatabaseRef(TDatabase& database) : m_db(&database)
{
    std::lock_guard hold(database.m_refLock);
    ++database.m_refs;
}

TDatabaseRef::~TDatabaseRef()
{
    if (!m_db)
        return;
    // The notification is sent under this lock, so the waiting destructor cannot resume and free
    // the condition variable before it is done.
    std::lock_guard hold(m_db->m_refLock);
    if (--m_db->m_refs == 0)
        m_db->m_refsGone.notify_all();
}

TDatabase& TDatabase::byName(const QString& databaseName)
{
    TDatabase* db = find(databaseName);
    if (!db)
        throw EDatabaseError(QStringLiteral("Database '%1' not found").arg(databaseName));
    return *db;
}

const QString& TDatabase::moduleName()
{
    static const QString name = QStringLiteral("Data_Base");
    return name;
}

QString TDatabase::defaultName()
{
    return t_defaultName.isEmpty() ? moduleName() : t_defaultName;
}

void TDatabase::setThreadDefaultName(const QString& databaseName)
{
    t_defaultName = databaseName;
}

void TDatabase::setParams(const QStringList& lines)
{
    m_params = lines;
}

void TDatabase::setParamsText(const QString& text)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    lines.removeAll(QString());
    m_params = lines;
}

QString TDatabase::paramValue(const QString& name) const
{
    for (const QString& line : m_params) {
        // Only the first "=" separates, so "A=b=c" yields "b=c" for A. Spaces around the name
        // count, and lines without "=" are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void TDatabase::adoptHandle(PGconn* handle)
{
    std::lock_guard guard(m_lock);
    // Closes a connection of our own first. It locks m_lock a second time, which works because the
    // mutex is recursive.
    disconnect();
    m_handle = handle;
    m_owned = false;
}

void TDatabase::disconnect()
{
    std::lock_guard guard(m_lock);
    // The statements prepared on an adopted connection stay valid on it (the cache knows
    // its connection and backend); those of a connection of our own go with it.
    if (m_owned && m_handle) {
        PQfinish(m_handle);
        m_statements.clear();
    }
    m_handle = nullptr;
    m_owned = false;
}

void TDatabase::open(const QString& connInfo)
{
    std::lock_guard guard(m_lock);
    disconnect();
    PGconn* conn = PQconnectdb(connInfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        // libpq hands back a connection object even when connecting fails; its message must be
        // copied before PQfinish frees it.
        const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        throw EDatabaseError(message);
    }
    PQsetClientEncoding(conn, "UTF8");
    m_handle = conn;
    m_owned = true;
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            disconnect();
            throw;
        }
    }
}

QString TDatabase::connInfo() const
{
    if (!m_handle)
        throw EDatabaseError(QStringLiteral("Database '%1' is not connected").arg(m_name));
    PQconninfoOption* options = PQconninfo(m_handle);
    QStringList parts;
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        parts << QString::fromLatin1(o->keyword) + QLatin1Char('=') +
                     quoteConnValue(QString::fromUtf8(o->val));
    }
    PQconninfoFree(options);
    return parts.join(QLatin1Char(' '));
}

TTransacao::TTransacao(const QString& databaseName)
    : m_db(databaseName), m_guard(m_db->statementLock())
{
    begin();
}

TTransacao::TTransacao(TDatabase& database) : m_db(database), m_guard(database.statementLock())
{
    begin();
}

void TTransacao::executa(const char* sql)
{
    TQuery q(*m_db);
    q.SQL() << QLatin1String(sql);
    q.ExecSQL();
}

void TTransacao::begin()
{
    executa("BEGIN");
    m_open = true;
    m_ponto = false;
}

TTransacao::~TTransacao()
{
    if (!m_open)
        return;
    try {
        executa("ROLLBACK");
    } catch (...) {
        // A lost connection has already rolled back on the server.
    }
}

void TTransacao::commit()
{
    // If COMMIT throws, m_open stays true and the destructor still sends ROLLBACK.
    executa("COMMIT");
    m_open = false;
}

void TTransacao::pontoSalvo()
{
    executa("SAVEPOINT ponto");
    m_ponto = true;
}

void TTransacao::desfaz()
{
    if (m_ponto) {
        // The savepoint survives this command, so m_ponto stays set and desfaz() can return to it
        // again.
        executa("ROLLBACK TO SAVEPOINT ponto");
        return;
    }
    executa("ROLLBACK");
    m_open = false;
    begin();
}

} // namespace norva
