/*
 * The built module is examined from the outside, as its host sees it. One test reads the library's
 * dynamic symbol table, others start the host program as a child process configured through
 * environment variables, and the last loads the library and calls its exports directly. Outcomes
 * are read from exit codes, error output and tables in a scratch database. NORVA_SETTINGS names a
 * path that does not exist, so those runs depend on the variables alone.
 */
#include "TestDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <dlfcn.h>
#include <libpq-fe.h>

using norva::test::ScratchDatabase;

TEST(ExportsTest, TheModuleExportsExactlyItsThreeFunctions)
{
    QProcess nm;
    // Local entries of the dynamic table (template type data) are not exports.
    nm.start("nm", {"-D", "--defined-only", "--extern-only", NORVA_MODULE_PATH});
    ASSERT_TRUE(nm.waitForFinished());
    ASSERT_EQ(nm.exitCode(), 0);
    QStringList symbols;
    for (const QString& line :
         QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        // Version nodes of the map file are absolute symbols, not code.
        if (parts.size() == 3 && parts[1] != "A")
            symbols << parts[2];
    }
    symbols.sort();
    // The whole list is compared, so an extra export fails the test just as a missing one does.
    EXPECT_EQ(symbols, (QStringList{"DBSync", "Ex_F_ImpressaoEtiquetasLogin", "LibExit"}));
}

TEST(HostProgramTest, TheExportOpensTheLoginWindowOfTheDemoOperator)
{
    ScratchDatabase scratch;
    scratch.carregaDemo();
    QProcess host;
    // Starts from the inherited environment, so the child still finds its libraries and display
    // settings, and then overrides single entries.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NORVA_HOST_CONNECTIONSTRING", scratch.operatorConnInfo());
    env.insert("NORVA_HOST_COMPANY", "1");
    env.insert("NORVA_SETTINGS", "/nonexistent/norva.ini");
    host.setProcessEnvironment(env);
    host.start(NORVA_HOST_PATH, {});
    ASSERT_TRUE(host.waitForStarted());
    // Showing the login lists the operator's process types (list 0) on the host's session.
    const auto listaZero = [&] {
        return scratch
            .scalar("select string_agg(caracter, ',') from norva.clausula_in_dados where chave = 0")
            .toString();
    };
    // The window belongs to another process, so its progress is followed by polling the table it
    // fills, for up to a minute. Without rows string_agg yields null, which reads as an empty
    // string.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listaZero().isEmpty(); }, 60000));
    EXPECT_EQ(listaZero(), QString("D"));
    EXPECT_EQ(host.state(), QProcess::Running) << host.readAllStandardError().toStdString();
    // The session parameters were taken before the window opened.
    EXPECT_EQ(scratch.count("select count(*) from norva.norva_session_dados"), 0);
    // The login window would wait for a user forever. Waiting after the kill makes sure the
    // process is gone before scratch is destroyed.
    host.kill();
    host.waitForFinished();
}

TEST(HostProgramTest, AWrongOrMissingRolePasswordStopsWithAClearMessageAndTouchesNothing)
{
    ScratchDatabase scratch;
    scratch.carregaDemo();
    const QString senha = qEnvironmentVariable("NORVA_DATABASE_ROLEPASSWORD");
    // Covers an empty password, an unrelated one, and the right one with an extra character, which
    // a comparison of the beginning alone would accept.
    for (const QString& errada : {QString(), QStringLiteral("ERRADA"), senha + "X"}) {
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("NORVA_HOST_CONNECTIONSTRING", scratch.operatorConnInfo());
        env.insert("NORVA_DATABASE_ROLEPASSWORD", errada);
        env.insert("NORVA_SETTINGS", "/nonexistent/norva.ini");
        host.setProcessEnvironment(env);
        host.start(NORVA_HOST_PATH, {});
        ASSERT_TRUE(host.waitForFinished(60000));
        EXPECT_EQ(host.exitCode(), 1);
        const QString erro = QString::fromUtf8(host.readAllStandardError());
        EXPECT_TRUE(erro.contains("norva_host: A sessão do módulo (papel NORVA_USER) não foi"
                                  " aberta"))
            << erro.toStdString();
        // Every string contains the empty one, so the check would fail for that case without
        // meaning anything.
        if (!errada.isEmpty()) {
            EXPECT_FALSE(erro.contains(errada)) << "the password was shown";
        }
    }
    // Checked after all three attempts: none may leave session parameters or login lists behind.
    EXPECT_EQ(scratch.count("select count(*) from norva.norva_session_dados"), 0);
    EXPECT_EQ(scratch.count("select count(*) from norva.clausula_in_dados"), 0);
}

TEST(HostProgramTest, ABadConnectionStringIsReported)
{
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The socket directory does not exist, so connecting fails without needing a server.
    env.insert("NORVA_HOST_CONNECTIONSTRING", "host=/nonexistent port=1 dbname=x");
    env.insert("NORVA_SETTINGS", "/nonexistent/norva.ini");
    host.setProcessEnvironment(env);
    host.start(NORVA_HOST_PATH, {});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(host.readAllStandardError()).contains("norva_host: "));
}

namespace {

// Qt takes a plain function pointer as message handler, which cannot capture, so the messages are
// collected in a global.
QStringList g_avisos;

void guardaAviso(QtMsgType, const QMessageLogContext&, const QString& texto)
{
    g_avisos << texto;
}

} // namespace

TEST(ExportsTest, NoExceptionLeavesTheExportsAndEachReachesTheErrorHandler)
{
    // The module loaded as a host loads it, handed a connection that cannot work: DBSync
    // fails reading the session parameters, the login fails reading the server's clock.
    void* modulo = dlopen(NORVA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(modulo, nullptr) << dlerror();
    using DBSyncFn = void (*)(void*, void*, void*);
    using LoginFn = void (*)(void*, bool);
    using ExitFn = void (*)();
    // dlsym returns untyped addresses and nothing checks the casts: the aliases above must follow
    // the exported signatures by hand.
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(modulo, "DBSync"));
    auto login = reinterpret_cast<LoginFn>(dlsym(modulo, "Ex_F_ImpressaoEtiquetasLogin"));
    auto libExit = reinterpret_cast<ExitFn>(dlsym(modulo, "LibExit"));
    ASSERT_TRUE(dbSync && login && libExit);
    // libpq returns a connection object even when connecting fails. It can be handed over like a
    // working one and still needs PQfinish.
    PGconn* quebrada = PQconnectdb("host=/nonexistent port=1 dbname=x connect_timeout=1");
    ASSERT_NE(PQstatus(quebrada), CONNECTION_OK);

    g_avisos.clear();
    const QtMessageHandler anterior = qInstallMessageHandler(guardaAviso);
    bool escapou = false;
    try {
        dbSync(nullptr, quebrada, nullptr);
    } catch (...) {
        escapou = true;
    }
    EXPECT_FALSE(escapou) << "an exception left DBSync";
    // Marks how many messages DBSync produced, so the login has to add at least one of its own.
    const qsizetype depoisDoSync = g_avisos.size();
    try {
        login(nullptr, true);
    } catch (...) {
        escapou = true;
    }
    EXPECT_FALSE(escapou) << "an exception left Ex_F_ImpressaoEtiquetasLogin";
    try {
        libExit();
    } catch (...) {
        escapou = true;
    }
    EXPECT_FALSE(escapou) << "an exception left LibExit";
    // Restored before the module is unloaded, so later messages no longer go to the test's list.
    qInstallMessageHandler(anterior);
    // The error window could not look the message up either (no database): both failures
    // ended in the log, which is where the handler sends what it cannot show.
    EXPECT_GE(depoisDoSync, 1) << g_avisos.join('\n').toStdString();
    EXPECT_GE(g_avisos.size(), depoisDoSync + 1) << g_avisos.join('\n').toStdString();
    dlclose(modulo);
    // The connection belongs to the caller, so it is released here, after the module that was
    // given it is unloaded.
    PQfinish(quebrada);
}
