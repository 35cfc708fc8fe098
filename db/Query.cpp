/*
 * Runs SQL with :name parameters on PostgreSQL through libpq and lets the caller walk the result
 * by row and field. The lines are joined and rewritten to $n placeholders; ParamByName checks
 * names against that rewrite, and run() sends the bound values as text in its order. Open() and
 * ExecSQL() both go through run(), which holds the database's statement lock for the round trip
 * and throws EDatabaseError on failure. The query owns the PGresult until Close(), the next run or
 * its destructor. Fields hold no data: they read the current row of that result through the query.
 */
#include "Query.h"

#include "Exceptions.h"
#include "FormatSettings.h"
#include "Texto.h"

#include <QHash>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <libpq-fe.h>
#include <mutex>
#include <utility>

namespace norva {

namespace {

// Type oids of the server's built-in types.
constexpr Oid kUnknownOid = 0;
constexpr Oid kInt4Oid = 23;
constexpr Oid kNumericOid = 1700;
constexpr Oid kDateOid = 1082;
constexpr Oid kTimestampOid = 1114;

// Decides how the field readers treat the server's text: numbers go through a double, dates
// through the date parser. A type not listed, boolean for one, is Other, and asString() and
// asVariant() give its text as the server wrote it.
TFieldCategory categoryOf(Oid type)
{
    switch (type) {
    case 20:   // int8
    case 21:   // int2
    case 23:   // int4
    case 26:   // oid
    case 700:  // float4
    case 701:  // float8
    case 790:  // money
    case 1700: // numeric
        return TFieldCategory::Number;
    case 1082: // date
    case 1083: // time
    case 1114: // timestamp
    case 1184: // timestamptz
    case 1266: // timetz
        return TFieldCategory::Date;
    case 18:   // char
    case 19:   // name
    case 25:   // text
    case 1042: // bpchar
    case 1043: // varchar
        return TFieldCategory::Text;
    default:
        return TFieldCategory::Other;
    }
}

bool isNameStart(QChar c)
{
    // A digit may start a name, so ":1" is a parameter called "1".
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#');
}

// PostgreSQL's lexer reads every byte at or above 0x80 as a letter (ident_start,
// ident_cont, dolq_start, dolq_cont): so does this scan, code unit by code unit.
bool isPgLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
}

bool isIdentChar(QChar c)
{
    const char16_t u = c.unicode();
    return isPgLetter(c) || (u >= '0' && u <= '9') || u == '$';
}

// Length of a dollar-quote tag ("$$", "$body$", "$€$") starting at i, or 0.
qsizetype dollarTagLength(const QString& s, qsizetype i)
{
    // Right after an identifier character the "$" belongs to that identifier, as in "a$b$", and
    // opens no quote.
    if (i > 0 && isIdentChar(s[i - 1]))
        return 0;
    qsizetype j = i + 1;
    // A tag can't begin with a digit, so the "$1" of a placeholder is not taken for one.
    if (j < s.size() && s[j] != QLatin1Char('$') && !isPgLetter(s[j]))
        return 0;
    while (j < s.size() && s[j] != QLatin1Char('$') && isIdentChar(s[j]))
        ++j;
    if (j < s.size() && s[j] == QLatin1Char('$'))
        return j - i + 1;
    return 0;
}

// The unusual shapes (years beyond 9999, "BC", "infinity", zones with seconds).
QDateTime parseServerDateTimeSlow(const QString& text)
{
    static const QRegularExpression zoneAtEnd(QStringLiteral("[+-]\\d\\d(:\\d\\d)?$"));
    QString t = text;
    const qsizetype zone = t.indexOf(zoneAtEnd);
    // In a plain "2026-12-15" the pattern matches "-15" at position 7. Only a match beyond the ten
    // characters of the date is a zone.
    if (zone > 10)
        t.truncate(zone);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot > 0)
        t.truncate(dot);
    if (t.size() == 10)
        return QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0));
    if (t.size() == 8)
        return QDateTime(QDate(1899, 12, 30), QTime::fromString(t, Qt::ISODate));
    return QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Value of n decimal digits at s, or -1.
int digitsAt(const char* s, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        // The first character that is no digit ends the loop, the closing NUL of a libpq value
        // included, so a short text is not read past its end.
        const char c = s[i];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Whether s[at..len) is empty or a fraction and/or a zone ("+03", "-03:30"), which the
// module drops.
bool onlyFractionOrZone(const char* s, qsizetype at, qsizetype len)
{
    qsizetype i = at;
    if (i < len && s[i] == '.') {
        ++i;
        while (i < len && s[i] >= '0' && s[i] <= '9')
            ++i;
    }
    if (i == len)
        return true;
    // What is left must be exactly 3 characters ("+03") or 6 ("-03:30"). For "10:20:30.25-03" with
    // at = 8 the fraction ends at 11 and 3 of the 14 characters remain, so it is accepted.
    if ((s[i] == '+' || s[i] == '-') && (len - i == 3 || (len - i == 6 && s[i + 3] == ':')))
        return digitsAt(s + i + 1, 2) >= 0 && (len - i == 3 || digitsAt(s + i + 4, 2) >= 0);
    return false;
}

// A date or time the server wrote in the ISO style: "2026-12-15", "2026-12-15 10:20:30",
// with fractions (dropped) or a zone (dropped), or a time of day alone on the day zero.
// Read digit by digit: this runs for every date of every row.
QDateTime parseServerDateTime(const char* s, qsizetype len)
{
    // The separators at fixed positions tell the shapes apart, and the length is tested first so
    // that those positions exist. Text that fits no shape, or has something other than digits
    // where digits belong, falls through to the slow parser at the end.
    if (len >= 8 && s[2] == ':' && s[5] == ':') {
        const int h = digitsAt(s, 2), mi = digitsAt(s + 3, 2), se = digitsAt(s + 6, 2);
        // 1899-12-30 is day zero of Delphi's date numbers, so a time alone carries no days, only
        // the fraction of one.
        if (h >= 0 && mi >= 0 && se >= 0 && onlyFractionOrZone(s, 8, len))
            return QDateTime(QDate(1899, 12, 30), QTime(h, mi, se));
    } else if (len >= 10 && s[4] == '-' && s[7] == '-') {
        const int y = digitsAt(s, 4), mo = digitsAt(s + 5, 2), d = digitsAt(s + 8, 2);
        if (y >= 0 && mo >= 0 && d >= 0) {
            const QDate date(y, mo, d);
            if (len == 10)
                return QDateTime(date, QTime(0, 0));
            if (len >= 19 && s[10] == ' ' && s[13] == ':' && s[16] == ':') {
                const int h = digitsAt(s + 11, 2), mi = digitsAt(s + 14, 2),
                          se = digitsAt(s + 17, 2);
                if (h >= 0 && mi >= 0 && se >= 0 && onlyFractionOrZone(s, 19, len))
                    return QDateTime(date, QTime(h, mi, se));
            }
        }
    }
    return parseServerDateTimeSlow(QString::fromUtf8(s, len));
}

} // namespace

// One pass that copies strings, quoted identifiers, comments and dollar-quoted bodies unchanged
// and replaces each :name outside them with $n. n is the position at which the name first
// appeared, ignoring case: "a = :x or b = :Y or c = :X" becomes "a = $1 or b = $2 or c = $1" with
// the names x and Y. A quote or comment that is never closed is copied to the end of the text.
QString rewriteNamedParameters(const QString& sql, QStringList* names)
{
    QString out;
    out.reserve(sql.size() + 8);
    QStringList found;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == QLatin1Char('\'')) {
            // Only in an E'...' string does a backslash escape the next character, so that \'
            // doesn't end it. The E has to stand alone: in "TYPE'...'" it is the end of a longer
            // word and the string is a plain one.
            const bool escapes =
                i > 0 && (sql[i - 1] == QLatin1Char('E') || sql[i - 1] == QLatin1Char('e')) &&
                (i < 2 || !isIdentChar(sql[i - 2]));
            qsizetype j = i + 1;
            while (j < n) {
                if (escapes && sql[j] == QLatin1Char('\\')) {
                    j += 2;
                    continue;
                }
                if (sql[j] == QLatin1Char('\'')) {
                    // A doubled quote is a quote inside the string, as in 'it''s', and the string
                    // goes on.
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Steps over the closing quote. The limit is needed for an unclosed string, where j is
            // already at n, or one past it after a final backslash.
            j = std::min(j + 1, n);
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('"')) {
            qsizetype j = sql.indexOf(QLatin1Char('"'), i + 1);
            j = j < 0 ? n : j + 1;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // The server ends such a comment at a carriage return as well as a line feed.
            qsizetype j = i + 2;
            while (j < n && sql[j] != QLatin1Char('\n') && sql[j] != QLatin1Char('\r'))
                ++j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int depth = 0;
            qsizetype j = i;
            while (j < n) {
                if (sql[j] == QLatin1Char('/') && j + 1 < n && sql[j + 1] == QLatin1Char('*')) {
                    ++depth;
                    j += 2;
                } else if (sql[j] == QLatin1Char('*') && j + 1 < n &&
                           sql[j + 1] == QLatin1Char('/')) {
                    j += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++j;
                }
            }
            j = std::min(j, n);
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('$') && dollarTagLength(sql, i) > 0) {
            const qsizetype len = dollarTagLength(sql, i);
            const QString tag = sql.mid(i, len);
            qsizetype j = sql.indexOf(tag, i + len);
            j = j < 0 ? n : j + len;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') &&
                   (next == QLatin1Char(':') || next == QLatin1Char('='))) {
            // A cast ("x::date") and ":=" are copied as a pair; taken singly, the second colon of
            // the cast would start a parameter called "date".
            out += c;
            out += next;
            i += 2;
        } else if (c == QLatin1Char(':') && !next.isNull() && isNameStart(next)) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            qsizetype index = -1;
            for (qsizetype k = 0; k < found.size(); ++k) {
                if (found[k].compare(name, Qt::CaseInsensitive) == 0) {
                    index = k;
                    break;
                }
            }
            if (index < 0) {
                // The first spelling is the one kept, and its position in the list is the
                // placeholder's number less one.
                found << name;
                index = found.size() - 1;
            }
            // "THEN$1" would be one identifier to the server: keep them apart.
            if (!out.isEmpty() && isIdentChar(out.back()))
                out += QLatin1Char(' ');
            out += QLatin1Char('$') + QString::number(index + 1);
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    if (names)
        *names = found;
    return out;
}

void TParam::setAsString(const QString& v)
{
    m_type = TFieldType::ftString;
    m_value = v;
}

void TParam::setAsFloat(double v)
{
    m_type = TFieldType::ftFloat;
    m_value = v;
}

void TParam::setAsFloatOrNull(const QVariant& v)
{
    // A null still records the float type, so the server receives a NULL declared as numeric.
    if (v.isNull())
        clear(TFieldType::ftFloat);
    else
        setAsFloat(v.toDouble());
}

void TParam::setAsInteger(int v)
{
    m_type = TFieldType::ftInteger;
    m_value = v;
}

void TParam::setAsDate(const QDate& v)
{
    m_type = TFieldType::ftDate;
    // An invalid date is stored as an empty variant, which run() sends as NULL of type date.
    m_value = v.isValid() ? QVariant(v) : QVariant();
}

void TParam::setAsDateTime(const QDateTime& v)
{
    m_type = TFieldType::ftDateTime;
    m_value = v.isValid() ? QVariant(v) : QVariant();
}

void TParam::clear(TFieldType type)
{
    m_type = type;
    m_value = QVariant();
}

TQuery::TQuery(const QString& databaseName) : m_databaseName(databaseName) {}

// Keeps a pointer to the database, which therefore has to outlive each run of this query. A query
// built from a name looks the database up again at every run.
TQuery::TQuery(TDatabase& database) : m_databaseName(database.databaseName()), m_database(&database)
{
}

TQuery::~TQuery()
{
    Close();
}

void TQuery::setDatabaseName(const QString& name)
{
    // An open result is dropped before the switch, so rows of the old database are never read
    // under the new name. Parameters and SQL lines stay.
    Close();
    m_databaseName = name;
    m_database = nullptr;
}

void TQuery::setDatabase(TDatabase& database)
{
    Close();
    m_databaseName = database.databaseName();
    m_database = &database;
}

namespace {

// The rewrite of every text seen by the process, so that a text is scanned once however
// many queries run it. Bounded: emptied when full (the station uses a few hundred texts).
std::shared_ptr<const TQuery::Reescrita> reescritaDe(const QString& text)
{
    static std::mutex lock;
    static QHash<QString, std::shared_ptr<const TQuery::Reescrita>> cache;
    {
        std::lock_guard guard(lock);
        if (const auto found = cache.constFind(text); found != cache.constEnd())
            return found.value();
    }
    // The scan runs outside the lock so that other threads aren't held up by a long text. Two
    // threads may scan the same new text at once; the later insert then replaces an equal entry.
    auto reescrita = std::make_shared<TQuery::Reescrita>();
    reescrita->statement = rewriteNamedParameters(text, &reescrita->names).toUtf8();
    for (const QString& name : std::as_const(reescrita->names)) {
        reescrita->foldedNames << name.toCaseFolded();
        reescrita->folded.insert(reescrita->foldedNames.back());
    }
    std::lock_guard guard(lock);
    // Emptying the table is harmless to queries already using an entry: each holds it through its
    // own shared pointer.
    if (cache.size() >= 4096)
        cache.clear();
    cache.insert(text, reescrita);
    return reescrita;
}

} // namespace

const TQuery::Reescrita& TQuery::reescrita() const
{
    // Comparing with the shared copy taken at the last scan costs nothing while the lines
    // are unchanged (same data); any change to them detaches them from the copy.
    if (!m_reescrita || !(std::as_const(m_sql) == m_scannedSql)) {
        m_scannedSql = m_sql;
        // The line feed between lines ends a "--" comment; joined with a blank, such a comment
        // would swallow the lines after it.
        m_reescrita = reescritaDe(m_sql.join(QLatin1Char('\n')));
    }
    return *m_reescrita;
}

QStringList TQuery::paramNames() const
{
    return reescrita().names;
}

TParam& TQuery::ParamByName(const QString& name)
{
    // Names are compared without regard to case, through their folded form: a statement
    // of forty binds makes no quadratic number of comparisons.
    const QString folded = name.toCaseFolded();
    // A parameter used before is returned without a look at the text, so its value outlives a
    // change of the SQL lines. run() picks up only the names the current text has.
    if (TParam* p = m_paramIndex.value(folded, nullptr))
        return *p;
    if (!reescrita().folded.contains(folded))
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    // Each parameter has its own allocation, so references handed out earlier stay valid while the
    // list grows.
    m_params.push_back(std::make_unique<TParam>(name));
    m_paramIndex.insert(folded, m_params.back().get());
    return *m_params.back();
}

void TQuery::Open()
{
    run(true);
}

void TQuery::ExecSQL()
{
    run(false);
}

// The fields go with the result because they read from it. The lines, parameters and their values
// stay, so the query can be run again. Closing twice does nothing more.
void TQuery::Close()
{
    if (m_result)
        PQclear(m_result);
    m_result = nullptr;
    m_fields.clear();
    m_fieldIndex.clear();
    m_row = 0;
}

void TQuery::run(bool expectRows)
{
    // The old result goes first, so a run that throws leaves the query closed, with no rows and a
    // count of 0.
    Close();
    m_rowsAffected = 0;
    // Held: the lines may change (and the rewrite with them) only after this run.
    reescrita();
    const std::shared_ptr<const Reescrita> scan = m_reescrita;
    const QStringList& names = scan->names;
    const QByteArray& statement = scan->statement;

    std::vector<Oid> types;
    // values owns the bytes that pointers refers to and must live until execute() has returned.
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    types.reserve(names.size());
    values.reserve(names.size());
    for (qsizetype k = 0; k < names.size(); ++k) {
        const QString& name = names[k];
        const TParam* param = m_paramIndex.value(scan->foldedNames[k], nullptr);
        // Every name in the text needs a bound value, a deliberate NULL included. This is checked
        // before the database is looked up or locked.
        if (!param || !param->bound())
            throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(name));
        const QVariant& v = param->value();
        switch (param->dataType()) {
        case TFieldType::ftFloat:
            types.push_back(kNumericOid);
            values.push_back(v.isNull() ? QByteArray() : floatToServerText(v.toDouble()));
            break;
        case TFieldType::ftInteger:
            types.push_back(kInt4Oid);
            values.push_back(v.isNull() ? QByteArray() : QByteArray::number(v.toInt()));
            break;
        case TFieldType::ftDate:
            types.push_back(kDateOid);
            values.push_back(v.isNull() ? QByteArray()
                                        : v.toDate().toString(Qt::ISODate).toLatin1());
            break;
        case TFieldType::ftDateTime:
            types.push_back(kTimestampOid);
            // Milliseconds are kept, and the text has no zone, matching the timestamp type
            // declared for it.
            values.push_back(v.isNull() ? QByteArray()
                                        : v.toDateTime()
                                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                              .toLatin1());
            break;
        default:
            // Untyped, so that the server converts the text to whatever the context needs,
            // as Oracle's implicit conversion did. Empty text is NULL, as in Oracle.
            types.push_back(kUnknownOid);
            values.push_back(v.isNull() ? QByteArray() : v.toString().toUtf8());
            break;
        }
        // A null QByteArray stands for NULL; an empty text of a string parameter too.
        pointers.push_back(values.back().isEmpty() ? nullptr : values.back().constData());
    }

    // Held for the round trip: a concurrent close of a database found by name waits.
    const TDatabaseRef ref = m_database ? TDatabaseRef(*m_database) : TDatabaseRef(m_databaseName);
    TDatabase& db = *ref;
    // The lock covers the error handling too: PQerrorMessage belongs to the connection, and
    // another thread's statement would overwrite it.
    std::lock_guard guard(db.statementLock());
    PGconn* conn = db.handle();
    if (!conn)
        throw EDatabaseError(QStringLiteral("Database '%1' is not connected").arg(m_databaseName));
    PGresult* result = db.statementCache().execute(conn, statement, types, pointers);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    // Just these two states count as success. A missing result was mapped to a fatal error above,
    // and an empty statement or a COPY also ends in the exception.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const auto field = [result](int code) {
            const char* v = result ? PQresultErrorField(result, code) : nullptr;
            return v ? QString::fromUtf8(v) : QString();
        };
        QString message = field(PG_DIAG_MESSAGE_PRIMARY);
        // Without a result, as when the connection broke, there are no error fields and the
        // connection's own message is used.
        if (message.isEmpty())
            message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        EDatabaseError error(message, field(PG_DIAG_SQLSTATE));
        error.withDiagnostics(field(PG_DIAG_MESSAGE_DETAIL), field(PG_DIAG_MESSAGE_HINT),
                              field(PG_DIAG_CONTEXT));
        // Only now may the result go: the error fields point into it and have been copied to
        // QStrings by this point.
        if (result)
            PQclear(result);
        throw error;
    }
    // A command without a row count gives empty text here, which toInt() turns into 0.
    m_rowsAffected = QByteArray(PQcmdTuples(result)).toInt();
    // Rows returned to ExecSQL(), as by "insert ... returning", are kept and can be read. Open()
    // on a command without rows keeps its result as well, with no fields and Eof() true at once.
    if (status == PGRES_TUPLES_OK || expectRows) {
        m_result = result;
        buildFields();
    } else {
        PQclear(result);
    }
}

void TQuery::buildFields()
{
    const int count = PQnfields(m_result);
    m_fields.resize(count);
    m_fieldIndex.clear();
    m_fieldIndex.reserve(count);
    QHash<QString, int> seen;
    for (int i = 0; i < count; ++i) {
        const QString serverName = QString::fromUtf8(PQfname(m_result, i));
        QString name = oracleColumnName(serverName);
        // Repeated names are numbered from the second on: three columns ID become ID, ID_1 and
        // ID_2.
        const int repeats = seen[name.toCaseFolded()]++;
        if (repeats > 0)
            name += QLatin1Char('_') + QString::number(repeats);
        const QString key = name.toCaseFolded();
        // When a numbered name meets a real column of that name, the earlier column keeps the
        // entry and the later one is reached by index only.
        if (!m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, i);
        TField& f = m_fields[i];
        f.m_query = this;
        f.m_name = name;
        f.m_serverName = serverName;
        f.m_type = PQftype(m_result, i);
        f.m_category = categoryOf(f.m_type);
        f.m_index = i;
    }
}

bool TQuery::Eof() const
{
    return !m_result || m_row >= PQntuples(m_result);
}

void TQuery::Next()
{
    // The row stops at the row count, so extra calls after the end change nothing.
    if (!Eof())
        ++m_row;
}

void TQuery::First()
{
    // Goes back to the first row of the result already held; the statement is not run again.
    m_row = 0;
}

int TQuery::RecordCount() const
{
    return m_result ? PQntuples(m_result) : 0;
}

const TField& TQuery::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("Field index out of range"));
    return m_fields[size_t(index)];
}

const TField* TQuery::FindField(const QString& name) const
{
    // The first column of that name: a suffixed name ("X_1") never equals a later one.
    const auto found = m_fieldIndex.constFind(name.toCaseFolded());
    // The pointer refers to an element of m_fields and is valid until Close() or the next run.
    return found == m_fieldIndex.constEnd() ? nullptr : &m_fields[size_t(found.value())];
}

const TField& TQuery::FieldByName(const QString& name) const
{
    const TField* f = FindField(name);
    if (!f)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

bool TField::isNull() const
{
    // Beyond the last row, or with no result, a field counts as null. The readers below test this
    // first, so an empty result reads as empty text, 0 or a null variant and libpq is not asked
    // for a row that isn't there.
    return m_query->Eof() || PQgetisnull(m_query->m_result, m_query->m_row, m_index);
}

QString TField::asString() const
{
    if (isNull())
        return {};
    const char* raw = PQgetvalue(m_query->m_result, m_query->m_row, m_index);
    switch (m_category) {
    case TFieldCategory::Number:
        // The text is formatted from the double, not copied from the server, so digits beyond a
        // double's precision of 15 to 17 are not kept.
        return floatToStr(asFloat());
    case TFieldCategory::Date:
        return dateTimeToStr(asDateTime());
    default:
        return QString::fromUtf8(raw);
    }
}

double TField::asFloat() const
{
    if (isNull())
        return 0.0;
    if (m_category == TFieldCategory::Date)
        return toDelphiDate(asDateTime());
    const char* text = PQgetvalue(m_query->m_result, m_query->m_row, m_index);
    const char* end = text + PQgetlength(m_query->m_result, m_query->m_row, m_index);
    double v = 0;
    // The quick path is independent of the locale and must use up the whole text. Leading blanks
    // or a "+" are not accepted by from_chars, so such text goes on to the slower conversions
    // below, with strToFloat as the last resort.
    if (const auto [stop, error] = std::from_chars(text, end, v);
        error == std::errc() && stop == end)
        return v;
    const QString raw = QString::fromUtf8(text, end - text);
    bool ok = false;
    v = raw.toDouble(&ok);
    if (!ok)
        v = strToFloat(raw.trimmed());
    return v;
}

int TField::asInteger() const
{
    // Rounds instead of cutting: in the default mode halves go to the even neighbour, so 2.5 gives
    // 2 and 3.5 gives 4.
    return int(std::lrint(asFloat()));
}

QDateTime TField::asDateTime() const
{
    if (isNull())
        return {};
    const char* raw = PQgetvalue(m_query->m_result, m_query->m_row, m_index);
    // A text column may hold a date in any form, so it goes to the general conversion; the other
    // types come in the server's own style.
    if (m_category == TFieldCategory::Text)
        return strToDateTime(QString::fromUtf8(raw));
    return parseServerDateTime(raw, PQgetlength(m_query->m_result, m_query->m_row, m_index));
}

QVariant TField::asVariant() const
{
    if (isNull())
        return {};
    switch (m_category) {
    case TFieldCategory::Number:
        // Integer columns come back as doubles too, so callers that test the variant's type see
        // Double for every number.
        return asFloat();
    case TFieldCategory::Date:
        return asDateTime();
    default:
        return asString();
    }
}

} // namespace norva
