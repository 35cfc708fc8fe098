/*
 * Owns the module's database object, the optional table of replacement texts and the installed
 * translator. The constructor sets the after-connect hook and then reads the text file, while
 * setActiveLanguage may be called repeatedly, each call replacing the translator of the one
 * before.
 */
#include "DataModuleLibrary.h"

#include "Query.h"
#include "SessionSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTranslator>

namespace norva {

TDataModule_Library::TDataModule_Library(QObject* parent)
    : QObject(parent), m_database1(TDatabase::moduleName())
{
    m_database1.afterConnect = Database1AfterConnect;
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

void TDataModule_Library::DataModuleCreate()
{
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("traducaodevexpress.ini"));
    if (!QFileInfo::exists(path))
        return;
    // The file's language 1 is the one used, as the host delivers it.
    QSettings file(path, QSettings::IniFormat);
    const QStringList groups = file.childGroups();
    if (groups.isEmpty())
        return;
    // Group "1" wins wherever it stands in the file; if the file has only groups "2" and "3", the
    // first one listed is used.
    file.beginGroup(groups.contains(QStringLiteral("1")) ? QStringLiteral("1") : groups.first());
    for (const QString& key : file.childKeys())
        m_localizer.insert(key, file.value(key).toString());
    file.endGroup();
    m_localizerActive = true;
}

QString TDataModule_Library::localized(const QString& key, const QString& builtIn) const
{
    return m_localizerActive ? m_localizer.value(key, builtIn) : builtIn;
}

void TDataModule_Library::SetEmpresa(double codigoEmpresa)
{
    TQuery q(m_database1);
    q.SQL() << QStringLiteral("SELECT NORVA.PKG_NORVA__SET_EMPRESA(:empresa) FROM DUAL");
    q.ParamByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    q.Open();
}

void TDataModule_Library::setActiveLanguage(int language)
{
    m_language = language;
    // The old translator is taken out before the language is checked, so switching back to
    // language 1 leaves the source texts showing.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    // The index is the language number: 2 loads "norva_es" and 3 loads "norva_en". The null
    // entries are never read, because the range check below returns first.
    static const char* const names[] = {nullptr, nullptr, "es", "en"};
    if (language < 2 || language > 3)
        return;
    auto translator = std::make_unique<QTranslator>();
    const QString dir =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
    // If no translation file loads, the new translator is simply destroyed and the source texts
    // stay.
    if (translator->load(QStringLiteral("norva_") + QLatin1String(names[language]), dir)) {
        QCoreApplication::installTranslator(translator.get());
        m_translator = std::move(translator);
    }
}

} // namespace norva
