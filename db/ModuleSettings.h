#pragma once

#include "SettingsTable.h"

#include <QString>

namespace norva {

// The module's settings: one INI file (path from NORVA_SETTINGS, default "norva.ini" next
// to the host program) in which any key may be overridden by an environment variable
// named NORVA_ + the key in capitals with every other character as "_"
// ("Database/RolePassword" -> NORVA_DATABASE_ROLEPASSWORD). The keys, their types and
// defaults are those of kSettings.
class ModuleSettings
{
public:
    static QString text(const TextSetting& setting);
    // The family's key for NAME ("Devices/<NAME>" and "COM1": "Devices/COM1").
    static QString text(const TextSettingFamily& setting, const QString& name);
    static int integer(const IntegerSetting& setting);
    // "1", "true" or "yes" (any case) are true; empty gives the default.
    static bool flag(const FlagSetting& setting);

    static QString filePath();
    static QString environmentName(const QString& key);

private:
    static QString value(const QString& key, const QString& defaultValue);
};

} // namespace norva
