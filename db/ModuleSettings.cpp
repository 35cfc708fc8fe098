/*
 * Looks a setting up by its key: an environment variable that is set wins, then the INI file, then
 * the default from the setting's table entry. The typed readers all go through value(), which
 * works out the file path again on each call, so a changed variable takes effect at the next read.
 * Text is returned as found, while numbers and flags are trimmed and parsed first.
 */
#include "ModuleSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace norva {

namespace {

QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString defaultOf(const SettingInfo& info)
{
    return fromView(info.defaultValue);
}

} // namespace

QString ModuleSettings::environmentName(const QString& key)
{
    QString name = QStringLiteral("NORVA_");
    for (QChar c : key.toUpper())
        name += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('_');
    return name;
}

QString ModuleSettings::filePath()
{
    const QString fromEnv = qEnvironmentVariable("NORVA_SETTINGS");
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString dir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("norva.ini"));
}

QString ModuleSettings::value(const QString& key, const QString& defaultValue)
{
    const QByteArray env = environmentName(key).toLatin1();
    // A variable that is set but empty still hides the file's entry; integer() and flag() then
    // give the default, text() the empty string.
    if (qEnvironmentVariableIsSet(env.constData()))
        return qEnvironmentVariable(env.constData());
    QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(key, defaultValue).toString();
}

QString ModuleSettings::text(const TextSetting& setting)
{
    return value(fromView(setting.info().key), defaultOf(setting.info()));
}

QString ModuleSettings::text(const TextSettingFamily& setting, const QString& name)
{
    QString key = fromView(setting.info().key);
    key.replace(QLatin1String("<NAME>"), name);
    return value(key, defaultOf(setting.info()));
}

int ModuleSettings::integer(const IntegerSetting& setting)
{
    const SettingInfo& info = setting.info();
    bool ok = false;
    const int v = value(fromView(info.key), {}).trimmed().toInt(&ok);
    // Text that is no number, or a number below the minimum, gives the default and not the nearest
    // allowed value.
    return ok && v >= info.minimum ? v : defaultOf(info).toInt();
}

bool ModuleSettings::flag(const FlagSetting& setting)
{
    const QString v = value(fromView(setting.info().key), {}).trimmed().toLower();
    if (v.isEmpty())
        return setting.info().defaultValue == "true";
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

} // namespace norva
