#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

typedef struct pg_conn PGconn;
class QDialog;

namespace norva {

class TDataModule_Library;

// The module's life: what library load creates, the three host calls, and the release.
// The exports are thin wrappers around the one instance.
class Modulo
{
public:
    static Modulo& instance();

    // Library load: creates the module-wide objects.
    void load();
    void DBSync(PGconn* handle);
    void Ex_F_ImpressaoEtiquetasLogin(bool modal);
    void LibExit();

    // Module-wide objects; null before load and after LibExit.
    TDataModule_Library* dataModule() const { return m_dataModule; }

    // Seams for the login window of the station and for tests.
    std::function<QDialog*()> loginWindowFactory;
    std::function<QDateTime()> localClock = [] { return QDateTime::currentDateTime(); };
    std::function<void(const QString&)> report;

private:
    TDataModule_Library* m_dataModule = nullptr;
};

// Server and workstation clocks more than three hours apart, either way.
bool clocksTooFarApart(const QDateTime& server, const QDateTime& local);

} // namespace norva
