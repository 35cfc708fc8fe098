#include "TestDatabase.h"

#include <QProcess>
#include <QRegularExpression>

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

TEST(HostProgramTest, LoadsTheModuleAndReportsTheAdoptedSession)
{
    ScratchDatabase scratch;
    scratch.exec("insert into norva_fis.empresa values (2, 'Dois')");
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NORVA_HOST_CONNECTIONSTRING", scratch.operatorConnInfo());
    env.insert("NORVA_HOST_COMPANY", "2");
    env.insert("NORVA_HOST_LANGUAGE", "3");
    env.insert("NORVA_SETTINGS", "/nonexistent/norva.ini");
    host.setProcessEnvironment(env);
    host.start(NORVA_HOST_PATH, {});
    ASSERT_TRUE(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    EXPECT_EQ(out.trimmed(),
              QStringLiteral("Sessão adotada: banco %1, usuário OPERADOR, empresa 2, idioma 3")
                  .arg(scratch.name()));
    EXPECT_EQ(scratch.count("select count(*) from norva.norva_session_dados"), 0);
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
