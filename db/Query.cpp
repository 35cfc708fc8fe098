#include "Query.h"

#include "Exceptions.h"
#include "FormatSettings.h"

#include <QRegularExpression>
#include <atomic>
#include <cmath>
#include <libpq-fe.h>

namespace norva {

namespace {

// Type oids of the server's built-in types.
constexpr Oid kUnknownOid = 0;
constexpr Oid kInt4Oid = 23;
constexpr Oid kNumericOid = 1700;
constexpr Oid kDateOid = 1082;
constexpr Oid kTimestampOid = 1114;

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
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#');
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Length of a dollar-quote tag ("$$", "$body$") starting at i, or 0.
qsizetype dollarTagLength(const QString& s, qsizetype i)
{
    if (i > 0 && isIdentChar(s[i - 1]))
        return 0;
    qsizetype j = i + 1;
    if (j < s.size() && s[j].isDigit())
        return 0;
    while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
        ++j;
    if (j < s.size() && s[j] == QLatin1Char('$'))
        return j - i + 1;
    return 0;
}

QString oracleColumnName(const QString& name)
{
    for (QChar c : name) {
        if (c.isUpper())
            return name;
    }
    return name.toUpper();
}

QDateTime parseServerDateTime(const QString& text)
{
    // ISO output: "2026-12-15", "2026-12-15 10:20:30", with fractions or a zone.
    QString t = text;
    const qsizetype zone = t.indexOf(QRegularExpression(QStringLiteral("[+-]\\d\\d(:\\d\\d)?$")));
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

// Statements are prepared once per connection, so the server parses and plans a statement
// the station repeats (every label runs the same ones) only once. Texts built on the fly
// beyond the cache's size run unprepared.
constexpr qsizetype kMaxPrepared = 1000;

PGresult* execute(TDatabase& db, const QByteArray& statement, const std::vector<Oid>& types,
                  const std::vector<const char*>& values)
{
    static std::atomic<quint64> counter{0};
    PGconn* conn = db.handle();
    const int count = int(types.size());
    QByteArray key = statement;
    key += '\0';
    for (Oid t : types)
        key += QByteArray::number(t) + ',';
    QHash<QByteArray, QByteArray>& prepared = db.preparedStatements();
    auto it = prepared.constFind(key);
    if (it == prepared.constEnd() && prepared.size() < kMaxPrepared) {
        const QByteArray name = "norva_" + QByteArray::number(++counter);
        PGresult* r = PQprepare(conn, name.constData(), statement.constData(), count, types.data());
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            return r;
        PQclear(r);
        it = prepared.insert(key, name);
    }
    if (it != prepared.constEnd())
        return PQexecPrepared(conn, it->constData(), count, values.data(), nullptr, nullptr, 0);
    return PQexecParams(conn, statement.constData(), count, types.data(), values.data(), nullptr,
                        nullptr, 0);
}

} // namespace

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
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, n);
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('"')) {
            qsizetype j = sql.indexOf(QLatin1Char('"'), i + 1);
            j = j < 0 ? n : j + 1;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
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
                found << name;
                index = found.size() - 1;
            }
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

void TParam::setAsInteger(int v)
{
    m_type = TFieldType::ftInteger;
    m_value = v;
}

void TParam::setAsDate(const QDate& v)
{
    m_type = TFieldType::ftDate;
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

TQuery::TQuery(TDatabase& database)
    : m_databaseName(database.databaseName()), m_database(&database)
{
}

TQuery::~TQuery()
{
    Close();
}

void TQuery::setDatabaseName(const QString& name)
{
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

QStringList TQuery::paramNames() const
{
    const QString current = text();
    if (current != m_scannedText || m_scannedText.isNull()) {
        rewriteNamedParameters(current, &m_scannedNames);
        m_scannedText = current;
    }
    return m_scannedNames;
}

TParam& TQuery::ParamByName(const QString& name)
{
    for (auto& p : m_params) {
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return *p;
    }
    if (!paramNames().contains(name, Qt::CaseInsensitive))
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    m_params.push_back(std::make_unique<TParam>(name));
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

void TQuery::Close()
{
    if (m_result)
        PQclear(m_result);
    m_result = nullptr;
    m_fields.clear();
    m_row = 0;
}

void TQuery::run(bool expectRows)
{
    Close();
    m_rowsAffected = 0;
    QStringList names;
    const QByteArray statement = rewriteNamedParameters(text(), &names).toUtf8();

    std::vector<Oid> types;
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    types.reserve(names.size());
    values.reserve(names.size());
    for (const QString& name : names) {
        const TParam* param = nullptr;
        for (auto& p : m_params) {
            if (p->name().compare(name, Qt::CaseInsensitive) == 0)
                param = p.get();
        }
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
            values.push_back(v.isNull() ? QByteArray()
                                        : v.toDateTime()
                                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                              .toLatin1());
            break;
        default:
            // Untyped, so that the server converts the text to whatever the context needs,
            // as Oracle's implicit conversion did.
            types.push_back(kUnknownOid);
            values.push_back(v.isNull() ? QByteArray() : v.toString().toUtf8());
            break;
        }
        pointers.push_back(v.isNull() ? nullptr : values.back().constData());
    }

    // Held for the round trip: a concurrent close of a database found by name waits.
    const TDatabaseRef ref = m_database ? TDatabaseRef(*m_database) : TDatabaseRef(m_databaseName);
    TDatabase& db = *ref;
    std::lock_guard guard(db.statementLock());
    PGconn* conn = db.handle();
    if (!conn)
        throw EDatabaseError(QStringLiteral("Database '%1' is not connected").arg(m_databaseName));
    PGresult* result = execute(db, statement, types, pointers);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const char* primary =
            result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const QString message = primary ? QString::fromUtf8(primary)
                                        : QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        const QString sqlState = state ? QString::fromLatin1(state) : QString();
        if (result)
            PQclear(result);
        throw EDatabaseError(message, sqlState);
    }
    m_rowsAffected = QByteArray(PQcmdTuples(result)).toInt();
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
    QStringList seen;
    for (int i = 0; i < count; ++i) {
        const QString serverName = QString::fromUtf8(PQfname(m_result, i));
        QString name = oracleColumnName(serverName);
        int repeats = 0;
        for (const QString& s : seen) {
            if (s.compare(name, Qt::CaseInsensitive) == 0)
                ++repeats;
        }
        seen << name;
        if (repeats > 0)
            name += QLatin1Char('_') + QString::number(repeats);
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
    if (!Eof())
        ++m_row;
}

void TQuery::First()
{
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
    for (const TField& f : m_fields) {
        if (f.m_name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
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
    return m_query->Eof() || PQgetisnull(m_query->m_result, m_query->m_row, m_index);
}

QString TField::asString() const
{
    if (isNull())
        return {};
    const char* raw = PQgetvalue(m_query->m_result, m_query->m_row, m_index);
    switch (m_category) {
    case TFieldCategory::Number:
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
    const QString raw = QString::fromUtf8(PQgetvalue(m_query->m_result, m_query->m_row, m_index));
    bool ok = false;
    double v = raw.toDouble(&ok);
    if (!ok)
        v = strToFloat(raw.trimmed());
    return v;
}

int TField::asInteger() const
{
    return int(std::lrint(asFloat()));
}

QDateTime TField::asDateTime() const
{
    if (isNull())
        return {};
    const QString raw = QString::fromUtf8(PQgetvalue(m_query->m_result, m_query->m_row, m_index));
    if (m_category == TFieldCategory::Text)
        return strToDateTime(raw);
    return parseServerDateTime(raw);
}

QVariant TField::asVariant() const
{
    if (isNull())
        return {};
    switch (m_category) {
    case TFieldCategory::Number:
        return asFloat();
    case TFieldCategory::Date:
        return asDateTime();
    default:
        return asString();
    }
}

} // namespace norva
