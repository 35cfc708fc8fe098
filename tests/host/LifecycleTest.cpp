/*
 * The module is taken through its life with a host: load, DBSync with the host's connection,
 * login, LibExit. DBSync adopts the connection without owning it and consumes parameters that the
 * host left in a table for that session. The login compares the local and server clocks and
 * reports the adopted session if they agree. Further tests cover the optional translation file and
 * the extra connections the module opens for itself, which must repeat its session setup.
 */
#include "DataModuleLibrary.h"
#include "Exceptions.h"
#include "Modal.h"
#include "Module.h"
#include "Norva.h"
#include "Query.h"
#include "SessionSetup.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <libpq-fe.h>

using namespace norva;
using norva::test::ScratchDatabase;

class LifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scratch = std::make_unique<ScratchDatabase>();
        host = norva::test::connectAsHost(*scratch);
        modulo.report = [this](const QString& text) { reports << text; };
        modulo.load();
    }
    void TearDown() override
    {
        // Runs before PQfinish because the module's database object still refers to the host's
        // handle. One test calls LibExit itself, so a second call has to be harmless.
        modulo.LibExit();
        PQfinish(host);
    }

    void leaveParameter(const QString& name, const QString& value, int order)
    {
        // The row is keyed by the process id and start time of the host's server session, which
        // tells it apart from an older session that had the same id. The order goes into n_value.
        scratch->exec(
            QStringLiteral("insert into norva.norva_session_dados (sid, inicio, name, c_value,"
                           " n_value) select %1, backend_start, '*BDE*%2', '%3', %4"
                           " from pg_stat_activity where pid = %1")
                .arg(PQbackendPID(host))
                .arg(name, value)
                .arg(order));
    }

    // Usable from load until LibExit; after that dataModule() is null.
    TDatabase& db() { return modulo.dataModule()->database1(); }

    std::unique_ptr<ScratchDatabase> scratch;
    PGconn* host = nullptr;
    Modulo modulo;
    QStringList warnings;
    QStringList reports;
};

TEST_F(LifecycleTest, DBSyncAdoptsTheHandleAndConsumesTheParameters)
{
    // Inserted as 1, 0, 2 but expected back in the order of that number: SERVER NAME, DEFAULT
    // COMPANY, LANGUAGE. The rows must also be gone afterwards.
    leaveParameter("DEFAULT COMPANY", "3", 1);
    leaveParameter("SERVER NAME", "srv", 0);
    leaveParameter("LANGUAGE", "3", 2);
    modulo.DBSync(host);
    EXPECT_EQ(db().handle(), host);
    EXPECT_FALSE(db().ownsHandle());
    EXPECT_EQ(db().params(), (QStringList{"SERVER NAME=srv", "DEFAULT COMPANY=3", "LANGUAGE=3"}));
    EXPECT_EQ(modulo.dataModule()->activeLanguage(), 3);
    EXPECT_EQ(scratch->count("select count(*) from norva.norva_session_dados"), 0);
}

TEST_F(LifecycleTest, ASecondDBSyncFindsNothingAndFallsBackToPortuguese)
{
    leaveParameter("LANGUAGE", "2", 0);
    modulo.DBSync(host);
    EXPECT_EQ(modulo.dataModule()->activeLanguage(), 2);
    // The first call emptied the table, so this one replaces the parameters with an empty list and
    // the language falls from 2 to 1.
    modulo.DBSync(host);
    EXPECT_TRUE(db().params().isEmpty());
    EXPECT_EQ(modulo.dataModule()->activeLanguage(), 1);
    // The handle stays the host's: the module never closed it.
    EXPECT_EQ(PQstatus(host), CONNECTION_OK);
}

TEST_F(LifecycleTest, ANonNumericLanguageIsPortuguese)
{
    leaveParameter("LANGUAGE", "en", 0);
    modulo.DBSync(host);
    EXPECT_EQ(modulo.dataModule()->activeLanguage(), 1);
}

TEST_F(LifecycleTest, AFailedHandOverKeepsTheOldParameters)
{
    leaveParameter("LANGUAGE", "2", 0);
    modulo.DBSync(host);
    // Makes the next read of the parameters fail on the server. The earlier list and handle must
    // survive, not be left half replaced.
    scratch->exec("revoke select on norva.norva_session from norva_user");
    EXPECT_THROW(modulo.DBSync(host), EDatabaseError);
    EXPECT_EQ(db().params(), QStringList{"LANGUAGE=2"});
    EXPECT_EQ(db().handle(), host);
}

struct ClockCase
{
    // Positive when the local clock is ahead of the server's.
    qint64 localMinusServerSecs;
    bool warns;
};

class ClockTest : public LifecycleTest, public ::testing::WithParamInterface<ClockCase>
{
};

TEST_P(ClockTest, LoginComparesTheClocks)
{
    modulo.DBSync(host);
    const QDateTime server(QDate(2026, 12, 15), QTime(10, 0));
    TQuery stop;
    // Fixes the server's clock at 10:00 for this session. The last argument, false, makes the
    // setting outlive the current transaction, so the login still sees it.
    stop.SQL() << "select set_config('norva.relogio_fixo', '2026-12-15 10:00:00', false) from dual";
    stop.Open();
    // Derived from the same fixed moment, so the real time of day has no influence on the result.
    modulo.localClock = [&] { return server.addSecs(GetParam().localMinusServerSecs); };
    RespostasModais::enfileira([this](QDialog& d) {
        warnings << static_cast<QMessageBox&>(d).text();
        d.accept();
    });
    modulo.Ex_F_ImpressaoEtiquetasLogin(true);
    // Where no warning appears the queued answer is unused and has to be removed before the next
    // case.
    RespostasModais::limpa();
    if (GetParam().warns) {
        // A warning also stops the login: nothing is reported in that case.
        EXPECT_EQ(warnings,
                  QStringList{"Data/hora do servidor é muito diferente do computador local."});
        EXPECT_TRUE(reports.isEmpty());
    } else {
        EXPECT_TRUE(warnings.isEmpty());
        EXPECT_EQ(reports.size(), 1);
    }
}

// Three hours is still accepted in both directions: a difference of 10800 seconds passes, while
// 10801 warns.
INSTANTIATE_TEST_SUITE_P(Boundary, ClockTest,
                         ::testing::Values(ClockCase{0, false}, ClockCase{3 * 3600, false},
                                           ClockCase{-3 * 3600, false},
                                           ClockCase{3 * 3600 + 1, true},
                                           ClockCase{-3 * 3600 - 1, true},
                                           ClockCase{-5 * 86400, true}));

TEST_F(LifecycleTest, ANonModalLoginMakesNoClockCheck)
{
    modulo.DBSync(host);
    modulo.localClock = [] { return QDateTime::currentDateTime().addDays(10); };
    RespostasModais::enfileiraResultado(QMessageBox::Ok);
    modulo.Ex_F_ImpressaoEtiquetasLogin(false);
    // Ten days of difference would warn in a modal login. The answer still being queued shows that
    // no message box took it.
    EXPECT_EQ(RespostasModais::pendentes(), 1);
    RespostasModais::limpa();
}

TEST_F(LifecycleTest, TheReportSaysWhatWasAdopted)
{
    scratch->exec("insert into norva_fis.empresa values (1, 'Um')");
    leaveParameter("LANGUAGE", "2", 0);
    modulo.DBSync(host);
    modulo.Ex_F_ImpressaoEtiquetasLogin(true);
    ASSERT_EQ(reports.size(), 1);
    // The host left no company parameter, yet the report names company 1, the default.
    EXPECT_EQ(reports[0],
              QStringLiteral("Sessão adotada: banco %1, usuário OPERADOR, empresa 1, idioma 2")
                  .arg(scratch->name()));
}

TEST_F(LifecycleTest, LibExitClearsTheReferenceBeforeFreeing)
{
    QPointer<TDataModule_Library> dm = modulo.dataModule();
    bool clearedFirst = false;
    // destroyed is emitted while the object is being deleted. The module's reference must be null
    // by then, so that code running during destruction cannot reach it.
    QObject::connect(dm.data(), &QObject::destroyed,
                     [&] { clearedFirst = modulo.dataModule() == nullptr; });
    modulo.LibExit();
    EXPECT_TRUE(clearedFirst);
    EXPECT_TRUE(dm.isNull());
    EXPECT_EQ(TDatabase::find("Data_Base"), nullptr);
}

TEST(DataModuleTest, TranslationFileIsLoadedWhenPresent)
{
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).filePath("traducaodevexpress.ini");
    // A file left by an interrupted run would make the first half find translations that it
    // expects to be missing.
    QFile::remove(path);
    {
        TDataModule_Library dm;
        EXPECT_FALSE(dm.localizerActive());
        EXPECT_EQ(dm.localized("cxSFilterBoxAllCaption", "(All)"), "(All)");
    }
    {
        // The inner scope closes the file, so its contents are written out before the next data
        // module reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[1]\ncxSFilterBoxAllCaption=(Todos)\n");
    }
    TDataModule_Library dm;
    // Removed as soon as the constructor has read it, so a failed check does not leave it behind
    // for other tests. A key it lacks returns the given default.
    QFile::remove(path);
    EXPECT_TRUE(dm.localizerActive());
    EXPECT_EQ(dm.localized("cxSFilterBoxAllCaption", "(All)"), "(Todos)");
    EXPECT_EQ(dm.localized("other", "Other"), "Other");
}

class SessionSetupTest : public norva::test::DbTest
{
};

TEST_F(SessionSetupTest, OwnConnectionsRunTheAfterConnectSequence)
{
    database->setParams({"DEFAULT COMPANY=4"});
    auto own = openConnectionLike(*database, "Job_1");
    // The name differs in case from "Job_1", so the connection lookup has to ignore case.
    TQuery q("job_1");
    q.SQL() << "select session_user, norva.usuario(), norva.pkg_norva__get_empresa(),"
               " current_setting('DateStyle') from dual";
    q.Open();
    // The server session belongs to the module's role, while norva.usuario() still gives the
    // operator. The company comes from the parameters of the database that was copied.
    EXPECT_EQ(q.Fields(0).asString(), "norva_user");
    EXPECT_EQ(q.Fields(1).asString(), "OPERADOR");
    EXPECT_EQ(q.Fields(2).asInteger(), 4);
    EXPECT_EQ(q.Fields(3).asString(), "ISO, DMY");
}

TEST_F(SessionSetupTest, CompanyFallsBackToOne)
{
    // A company that is not a number gives 1, instead of failing the connection.
    database->setParams({"DEFAULT COMPANY=abc"});
    auto own = openConnectionLike(*database, "Job_2");
    TQuery q("Job_2");
    q.SQL() << "select norva.pkg_norva__get_empresa() from dual";
    q.Open();
    EXPECT_EQ(q.Fields(0).asInteger(), 1);
}

TEST_F(SessionSetupTest, OnlyACopyOfTheModulesSessionIsSetUp)
{
    // A database that adopted an operator's own login: a copy of it is no module session.
    PGconn* login = norva::test::connectOrFail(scratch->operatorConnInfo());
    TDatabase operador("Operador");
    operador.adoptHandle(login);
    try {
        openConnectionLike(operador, "Job_3");
        ADD_FAILURE() << "a copy of an operator's login was set up";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("NORVA_USER")) << e.message().toStdString();
    }
    // The refused connection must not stay registered under its name, where a later query could
    // find it.
    EXPECT_EQ(TDatabase::find("Job_3"), nullptr);
    // An adopted handle is not owned, so the database lets go of it first and the test closes it.
    operador.disconnect();
    PQfinish(login);
}
