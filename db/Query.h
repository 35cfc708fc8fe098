#pragma once

#include "Database.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

typedef struct pg_result PGresult;

namespace norva {

// Declared type of a bind parameter.
enum class TFieldType
{
    ftUnknown,
    ftString,
    ftFloat,
    ftInteger,
    ftDate,
    ftDateTime,
};

// What kind of value a result column holds.
enum class TFieldCategory
{
    Number,
    Date,
    Text,
    Other,
};

class TParam
{
public:
    explicit TParam(const QString& name) : m_name(name) {}

    const QString& name() const { return m_name; }
    TFieldType dataType() const { return m_type; }
    const QVariant& value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }
    bool bound() const { return m_type != TFieldType::ftUnknown; }

    void setAsString(const QString& v);
    void setAsFloat(double v);
    // A number that may be missing: a null value binds a typed null.
    void setAsFloatOrNull(const QVariant& v);
    void setAsInteger(int v);
    void setAsDate(const QDate& v);
    void setAsDateTime(const QDateTime& v);
    // Null of the given declared type.
    void clear(TFieldType type);

private:
    QString m_name;
    TFieldType m_type = TFieldType::ftUnknown;
    QVariant m_value;
};

// One column of the current row of an open query.
class TField
{
public:
    const QString& fieldName() const { return m_name; }
    // The column's name exactly as the server returned it, for SQL that refers to it.
    const QString& serverName() const { return m_serverName; }
    TFieldCategory category() const { return m_category; }
    int index() const { return m_index; }

    bool isNull() const;
    QString asString() const;
    double asFloat() const;
    int asInteger() const;
    QDateTime asDateTime() const;
    // Null, a double for numbers, a QDateTime for dates, a QString otherwise.
    QVariant asVariant() const;

private:
    friend class TQuery;
    const class TQuery* m_query = nullptr;
    QString m_name;
    QString m_serverName;
    TFieldCategory m_category = TFieldCategory::Other;
    unsigned int m_type = 0;
    int m_index = 0;
};

// A short-lived statement on a database, given by name or explicitly: SQL lines, named parameters
// (":name") sent as real bind parameters, and a forward cursor over the rows of the result.
//
// Column names are reported as Oracle reports them: a name without capitals (what an
// unquoted alias becomes) in capitals, any other as it is; a name repeated in the
// result gets "_1", "_2"... in order of appearance. Lookups by name ignore case.
class TQuery
{
public:
    // On the database of that name, looked up (and held) at each run.
    explicit TQuery(const QString& databaseName = TDatabase::defaultName());
    // On this database, which the caller keeps alive as long as the query runs.
    explicit TQuery(TDatabase& database);
    ~TQuery();
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    const QString& databaseName() const { return m_databaseName; }
    // Switches to the database of that name (no explicit database any more).
    void setDatabaseName(const QString& name);
    // Switches to this database, kept alive by the caller.
    void setDatabase(TDatabase& database);
    // The explicit database, or nullptr when the query works by name.
    TDatabase* database() const { return m_database; }

    QStringList& SQL() { return m_sql; }
    const QStringList& SQL() const { return m_sql; }
    QString text() const { return m_sql.join(QLatin1Char('\n')); }

    // The parameter of that name in the current SQL text; an error when the text names
    // no such parameter.
    TParam& ParamByName(const QString& name);
    // Names in order of first appearance, as written.
    QStringList paramNames() const;

    void Open();
    void ExecSQL();
    void Close();
    bool active() const { return m_result != nullptr; }

    bool Eof() const;
    void Next();
    void First();
    int RecordCount() const;
    int RecNo() const { return m_row; }
    int RowsAffected() const { return m_rowsAffected; }

    int FieldCount() const { return int(m_fields.size()); }
    const TField& Fields(int index) const;
    const TField& FieldByName(const QString& name) const;
    const TField* FindField(const QString& name) const;

    // A text rewritten for the server: "$n" in place of ":name", and the names in order.
    struct Reescrita
    {
        QByteArray statement;
        QStringList names;
        // The names case-folded, in the same order, and as a set.
        QStringList foldedNames;
        QSet<QString> folded;
    };

private:
    friend class TField;
    const Reescrita& reescrita() const;
    void run(bool expectRows);
    void buildFields();

    QString m_databaseName;
    TDatabase* m_database = nullptr;
    QStringList m_sql;
    std::vector<std::unique_ptr<TParam>> m_params;
    QHash<QString, TParam*> m_paramIndex; // by case-folded name
    PGresult* m_result = nullptr;
    std::vector<TField> m_fields;
    QHash<QString, int> m_fieldIndex; // first column of each case-folded name
    int m_row = 0;
    int m_rowsAffected = 0;
    // The lines last scanned (a shared copy) and their rewrite: binding many parameters
    // neither joins nor scans the text again while the lines are unchanged.
    mutable QStringList m_scannedSql;
    mutable std::shared_ptr<const Reescrita> m_reescrita;
};

// Rewrites ":name" references as "$n" (the same name gets the same number), leaving
// quoted strings, quoted identifiers, comments, dollar-quoted bodies, "::" and ":="
// untouched. names receives each distinct name in order of first appearance.
QString rewriteNamedParameters(const QString& sql, QStringList* names);

} // namespace norva
