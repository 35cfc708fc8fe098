#pragma once

#include "Database.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

class QTranslator;

namespace norva {

// The module's data module: the database object every query addresses as "Data_Base",
// the active user-interface language and the grid pack's translated texts.
class TDataModule_Library : public QObject
{
    Q_OBJECT

public:
    explicit TDataModule_Library(QObject* parent = nullptr);
    ~TDataModule_Library() override;

    TDatabase& database1() { return m_database1; }

    // Loads "traducaodevexpress.ini" from the host program's folder when it exists.
    void DataModuleCreate();
    void SetEmpresa(double codigoEmpresa);

    // 1 Portuguese (the source texts), 2 Spanish, 3 English.
    int activeLanguage() const { return m_language; }
    void setActiveLanguage(int language);

    bool localizerActive() const { return m_localizerActive; }
    // The grid pack's text for a key, or the built-in text when none was loaded.
    QString localized(const QString& key, const QString& builtIn) const;

private:
    TDatabase m_database1;
    int m_language = 1;
    std::unique_ptr<QTranslator> m_translator;
    bool m_localizerActive = false;
    QHash<QString, QString> m_localizer;
};

} // namespace norva
