// The host ERP's stand-in: opens the database session, leaves the session parameters,
// loads the label station module and drives its three exports.

#include "Exceptions.h"
#include "HostSession.h"
#include "ModuleSettings.h"
#include "SessionSetup.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <dlfcn.h>
#include <libpq-fe.h>

using norva::ModuleSettings;

namespace {

// Returns the exit code 1 so that callers can report and leave in a single statement.
int fail(const QString& message)
{
    std::fprintf(stderr, "norva_host: %s\n", message.toUtf8().constData());
    return 1;
}

} // namespace

// Runs one session from login to unload; each early exit first closes whatever connections are
// open at that point.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norva"));

    const QString connInfo = ModuleSettings::text(norva::setting::ConnectionString);
    if (connInfo.isEmpty())
        return fail(QStringLiteral("no connection string (setting Host/ConnectionString)"));
    // The operator's own login proves who he is; the module works on its own session.
    PGconn* operatorLogin = PQconnectdb(connInfo.toUtf8().constData());
    // libpq normally hands back a connection object even when the login fails, so the error text
    // is read from it and it still needs PQfinish.
    if (PQstatus(operatorLogin) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(operatorLogin)).trimmed();
        PQfinish(operatorLogin);
        return fail(message);
    }
    // Starts null so the handler below can pass it to PQfinish whether or not the session was
    // opened; PQfinish ignores null.
    PGconn* conn = nullptr;
    const QString company = ModuleSettings::text(norva::setting::Company);
    try {
        conn = norva::abreSessaoModulo(operatorLogin,
                                       ModuleSettings::text(norva::setting::RolePassword));
        norva::setSessionCompany(conn, company);
        // The server, database and user names are read from the operator's connection, which
        // therefore has to stay open until these rows are written.
        norva::writeSessionParameters(
            conn, {{QStringLiteral("SERVER NAME"), QString::fromUtf8(PQhost(operatorLogin))},
                   {QStringLiteral("DATABASE NAME"), QString::fromUtf8(PQdb(operatorLogin))},
                   {QStringLiteral("USER NAME"), QString::fromUtf8(PQuser(operatorLogin))},
                   {QStringLiteral("DEFAULT COMPANY"), company},
                   {QStringLiteral("LANGUAGE"), ModuleSettings::text(norva::setting::Language)}});
    } catch (const norva::Exception& e) {
        PQfinish(conn);
        PQfinish(operatorLogin);
        return fail(e.message());
    }
    PQfinish(operatorLogin);

    const QString modulePath = QDir(QApplication::applicationDirPath())
                                   .filePath(ModuleSettings::text(norva::setting::ModulePath));
    // RTLD_NOW makes unresolved functions fail here instead of in the middle of a call. Loading
    // also runs the module's static initialiser, which creates windows, so the QApplication must
    // already exist.
    void* module = dlopen(modulePath.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        PQfinish(conn);
        return fail(QString::fromUtf8(dlerror()));
    }
    using DBSyncFn = void (*)(void*, void*, void*);
    using LoginFn = void (*)(void*, bool);
    using ExitFn = void (*)();
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(module, "DBSync"));
    auto login = reinterpret_cast<LoginFn>(dlsym(module, "Ex_F_ImpressaoEtiquetasLogin"));
    auto libExit = reinterpret_cast<ExitFn>(dlsym(module, "LibExit"));
    if (!dbSync || !login || !libExit) {
        dlclose(module);
        PQfinish(conn);
        return fail(
            QStringLiteral("module does not export DBSync, Ex_F_ImpressaoEtiquetasLogin, LibExit"));
    }

    int rc = 0;
    try {
        // The module has to adopt the connection before the login call, which queries the
        // database. Passing true makes that call modal, so it returns once the window is closed.
        dbSync(&app, conn, nullptr);
        login(&app, true);
    } catch (const std::exception& e) {
        rc = fail(QString::fromUtf8(e.what()));
    }
    // Runs after a failure too, and before dlclose: it waits for label threads and deletes objects
    // whose code lives in the library. The connection is closed last because the module works on
    // it until then.
    libExit();
    dlclose(module);
    PQfinish(conn);
    return rc;
}
