#pragma once

#include <QString>
#include <QVariant>

namespace norva {

// The module's settings: one INI file (path from NORVA_SETTINGS, default "norva.ini" next
// to the host program) in which any key may be overridden by an environment variable
// named NORVA_ + the key in capitals with every other character as "_"
// ("Database/RolePassword" -> NORVA_DATABASE_ROLEPASSWORD).
//
// Known keys: Database/RolePassword, Host/ConnectionString, Print/CodePage,
// Sounds/<name>, Devices/<name>.
class ModuleSettings
{
public:
    static QString value(const QString& key, const QString& defaultValue = {});
    static void setValue(const QString& key, const QString& value);
    static QString filePath();
    static QString environmentName(const QString& key);
};

} // namespace norva
