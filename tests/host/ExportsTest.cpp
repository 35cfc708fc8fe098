#include "TestDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using norva::test::ScratchDatabase;

TEST(ExportsTest, TheModuleExportsExactlyItsThreeFunctions)
{
    QProcess nm;
    nm.start("nm", {"-D", "--defined-only", NORVA_MODULE_PATH});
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
    EXPECT_EQ(symbols, (QStringList{"DBSync", "Ex_F_ImpressaoEtiquetasLogin", "LibExit"}));
}

TEST(HostProgramTest, TheExportOpensTheLoginWindowOfTheDemoOperator)
{
    ScratchDatabase scratch;
    scratch.carregaDemo();
    QProcess host;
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listaZero().isEmpty(); }, 60000));
    EXPECT_EQ(listaZero(), QString("D"));
    EXPECT_EQ(host.state(), QProcess::Running) << host.readAllStandardError().toStdString();
    // The session parameters were taken before the window opened.
    EXPECT_EQ(scratch.count("select count(*) from norva.norva_session_dados"), 0);
    host.kill();
    host.waitForFinished();
}

TEST(HostProgramTest, ABadConnectionStringIsReported)
{
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NORVA_HOST_CONNECTIONSTRING", "host=/nonexistent port=1 dbname=x");
    env.insert("NORVA_SETTINGS", "/nonexistent/norva.ini");
    host.setProcessEnvironment(env);
    host.start(NORVA_HOST_PATH, {});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(host.readAllStandardError()).contains("norva_host: "));
}
