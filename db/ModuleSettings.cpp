#include "ModuleSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace norva {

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
    if (qEnvironmentVariableIsSet(env.constData()))
        return qEnvironmentVariable(env.constData());
    QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(key, defaultValue).toString();
}

void ModuleSettings::setValue(const QString& key, const QString& value)
{
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setValue(key, value);
}

} // namespace norva
