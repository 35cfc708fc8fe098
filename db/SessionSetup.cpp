#include "SessionSetup.h"

#include "FormatSettings.h"
#include "ModuleSettings.h"
#include "Query.h"

#include <QLocale>

namespace norva {

double companyFromParam(const QString& value)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(value.trimmed(), &ok);
    if (ok)
        return v;
    double other = 0;
    return tryStrToFloat(value, &other) ? other : 1.0;
}

int languageFromParam(const QString& value)
{
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    return ok ? v : 1;
}

void Database1AfterConnect(TDatabase& db)
{
    {
        // PostgreSQL enters a role by membership; the role password is checked by the
        // server so that a wrong setting still fails as it did.
        TQuery q(db);
        q.SQL() << QStringLiteral("SELECT NORVA.CONFERE_SENHA_PAPEL(:senha) FROM DUAL");
        q.ParamByName(QStringLiteral("senha"))
            .setAsString(ModuleSettings::value(QStringLiteral("Database/RolePassword")));
        q.Open();
        TQuery r(db);
        r.SQL() << QStringLiteral("SET ROLE NORVA_USER");
        r.ExecSQL();
    }
    {
        TQuery q(db);
        q.SQL() << QStringLiteral("SELECT NORVA.SET_NLS_PARAMETERS() FROM DUAL");
        q.Open();
    }
    {
        TQuery q(db);
        q.SQL() << QStringLiteral("SELECT NORVA.PKG_NORVA__SET_EMPRESA(:empresa) FROM DUAL");
        q.ParamByName(QStringLiteral("empresa"))
            .setAsFloat(companyFromParam(db.paramValue(QStringLiteral("DEFAULT COMPANY"))));
        q.Open();
    }
}

std::unique_ptr<TDatabase> openConnectionLike(const TDatabase& like, const QString& databaseName)
{
    auto db = std::make_unique<TDatabase>(databaseName);
    db->setParams(like.params());
    db->afterConnect = Database1AfterConnect;
    db->open(like.connInfo());
    return db;
}

} // namespace norva
