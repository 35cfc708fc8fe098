/*
 * Checks the query layer over libpq: rewriting named parameters, binding and reading values,
 * errors, transactions, finding databases by name, and the cache of prepared statements. In the
 * tests that need a server, TQuery runs on database, which has adopted the libpq handle
 * hostConnection, unless another database is named. The scratch object works from a session of its
 * own, so it prepares data, alters tables behind the cache, and sees only what a transaction has
 * committed. Several tests go to hostConnection directly to compare what the module believes with
 * what the server holds.
 */
#include "Query.h"
#include "Exceptions.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <libpq-fe.h>
#include <optional>
#include <thread>

using namespace norva;
using norva::test::DbTest;

struct RewriteCase
{
    const char* sql;
    const char* expected;
    // The names in order of first use: the first belongs to $1. A repeated name shares its number
    // whatever its case, so ":a, :b, :A" gives $1, $2, $1 and the names a and b.
    QStringList names;
};

class RewriteTest : public ::testing::TestWithParam<RewriteCase>
{
};

TEST_P(RewriteTest, RewritesOnlyRealParameters)
{
    const RewriteCase& c = GetParam();
    QStringList names;
    EXPECT_EQ(rewriteNamedParameters(QString::fromUtf8(c.sql), &names),
              QString::fromUtf8(c.expected));
    EXPECT_EQ(names, c.names);
}

// A colon inside a string, a quoted identifier, a comment or a dollar-quoted body is left alone,
// and so are "::" and ":=". Block comments nest, and a line comment ends at a lone carriage return
// as well as at a line feed. In E'\' :x' the backslash escapes the quote, so :x is still inside
// the string. A space is put before $n where the parameter touched a word or number: "then:a"
// becomes "then $1".
INSTANTIATE_TEST_SUITE_P(
    Cases, RewriteTest,
    ::testing::Values(
        RewriteCase{"select :a, :b, :A", "select $1, $2, $1", {"a", "b"}},
        RewriteCase{"where x = :1", "where x = $1", {"1"}},
        RewriteCase{"select ':a', \":b\" from t where c = :c",
                    "select ':a', \":b\" from t where c = $1",
                    {"c"}},
        RewriteCase{"select 'it''s :x' || :y", "select 'it''s :x' || $1", {"y"}},
        RewriteCase{"select E'\\' :x' , :y", "select E'\\' :x' , $1", {"y"}},
        RewriteCase{"select x::numeric, :p", "select x::numeric, $1", {"p"}},
        RewriteCase{"v := :p;", "v := $1;", {"p"}},
        RewriteCase{"select 1 -- :c\n, :d", "select 1 -- :c\n, $1", {"d"}},
        RewriteCase{
            "SELECT 1 -- total\r, :a FROM dual", "SELECT 1 -- total\r, $1 FROM dual", {"a"}},
        RewriteCase{"select 1 -- :c\r\n, :d --:e", "select 1 -- :c\r\n, $1 --:e", {"d"}},
        RewriteCase{"/* :c /* :n */ :m */ :e", "/* :c /* :n */ :m */ $1", {"e"}},
        RewriteCase{"$$ :body $$ :x $t$ :y $t$", "$$ :body $$ $1 $t$ :y $t$", {"x"}},
        RewriteCase{"/*M(R) where a = ::b M(R)*/ :c", "/*M(R) where a = ::b M(R)*/ $1", {"c"}},
        RewriteCase{"select :nome_1, :X$1#", "select $1, $2", {"nome_1", "X$1#"}},
        // PostgreSQL's lexer: a dollar-quote tag may hold any non-ASCII character...
        RewriteCase{"select $€$ :x $€$, :y", "select $€$ :x $€$, $1", {"y"}},
        RewriteCase{"select $tagÇ1$ :x $tagÇ1$ || :y", "select $tagÇ1$ :x $tagÇ1$ || $1", {"y"}},
        // ...a "$" after an identifier character continues the identifier...
        RewriteCase{"select ação$x$ :a", "select ação$x$ $1", {"a"}},
        // ...and "$n" glued to a word would be part of it.
        RewriteCase{"case when c then:a else:b end", "case when c then $1 else $2 end", {"a", "b"}},
        RewriteCase{
            "select x=:a, f(:b,:c), 1:d", "select x=$1, f($2,$3), 1 $4", {"a", "b", "c", "d"}}));

class QueryTest : public DbTest
{
};

TEST_F(QueryTest, BindsEveryDeclaredType)
{
    TQuery q;
    q.SQL() << QStringLiteral("select :s::text s, :f f, :i i, :d d, :t t, :n n");
    // The quote, semicolon, comment dashes and backslash must come back intact: the text travels
    // as a value and is not part of the statement.
    q.ParamByName(QStringLiteral("s")).setAsString(QStringLiteral("O'Brien; drop table x; --\\"));
    q.ParamByName(QStringLiteral("f")).setAsFloat(1234.5678);
    q.ParamByName(QStringLiteral("i")).setAsInteger(-42);
    q.ParamByName(QStringLiteral("d")).setAsDate(QDate(2026, 2, 28));
    q.ParamByName(QStringLiteral("t"))
        .setAsDateTime(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 58)));
    // A null set with its type counts as bound, so Open accepts it.
    q.ParamByName(QStringLiteral("n")).clear(TFieldType::ftFloat);
    q.Open();
    ASSERT_FALSE(q.Eof());
    // The column is s in the statement: fields are found without regard to case.
    EXPECT_EQ(q.FieldByName(QStringLiteral("S")).asString(),
              QStringLiteral("O'Brien; drop table x; --\\"));
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("f")).asFloat(), 1234.5678);
    EXPECT_EQ(q.FieldByName(QStringLiteral("i")).asInteger(), -42);
    // A date column reads back as a date and time at midnight.
    EXPECT_EQ(q.FieldByName(QStringLiteral("d")).asDateTime(),
              QDateTime(QDate(2026, 2, 28), QTime(0, 0)));
    EXPECT_EQ(q.FieldByName(QStringLiteral("t")).asDateTime(),
              QDateTime(QDate(2026, 12, 15), QTime(23, 59, 58)));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("n")).isNull());
    EXPECT_FALSE(q.FieldByName(QStringLiteral("f")).isNull());
}

TEST_F(QueryTest, ReportsColumnNamesAsOracleWould)
{
    TQuery q;
    q.SQL() << QStringLiteral(
        "select 1 a, 2 \"Data\", 3 a, 'x' \"UNICODE_desc\", 4 A, now() quando, true b");
    q.Open();
    QStringList names;
    for (int i = 0; i < q.FieldCount(); ++i)
        names << q.Fields(i).fieldName();
    // Names without capitals are put in upper case, as Oracle does with unquoted ones, and quoted
    // names with capitals stay as written. PostgreSQL folds a, a and A to the same name, so
    // repeats get a suffix: A, A_1, A_2.
    EXPECT_EQ(names, (QStringList{"A", "Data", "A_1", "UNICODE_desc", "A_2", "QUANDO", "B"}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("data")).asInteger(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("a_1")).asInteger(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("A")).category(), TFieldCategory::Number);
    EXPECT_EQ(q.FieldByName(QStringLiteral("quando")).category(), TFieldCategory::Date);
    EXPECT_EQ(q.FieldByName(QStringLiteral("unicode_desc")).category(), TFieldCategory::Text);
    EXPECT_EQ(q.FieldByName(QStringLiteral("b")).category(), TFieldCategory::Other);
}

TEST_F(QueryTest, WalksRowsAndStartsOver)
{
    TQuery q;
    q.SQL() << QStringLiteral("select g from generate_series(1, 3) g order by g");
    q.Open();
    int sum = 0;
    for (; !q.Eof(); q.Next())
        sum += q.FieldByName(QStringLiteral("G")).asInteger();
    EXPECT_EQ(sum, 6);
    // Past the last row a field reads as null instead of keeping the last value.
    EXPECT_TRUE(q.FieldByName(QStringLiteral("G")).isNull());
    // Going back to the first row needs no second Open, and the row count does not depend on the
    // position.
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("G")).asInteger(), 1);
    EXPECT_EQ(q.RecordCount(), 3);
}

TEST_F(QueryTest, CarriesTheServerMessageUnchanged)
{
    TQuery q;
    q.SQL() << QStringLiteral("select 1/0");
    try {
        q.Open();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        // The bare message, without a severity prefix or line break; the SQLSTATE is carried
        // separately.
        EXPECT_EQ(e.message(), QStringLiteral("division by zero"));
        EXPECT_EQ(e.sqlState(), QStringLiteral("22012"));
    }
}

TEST_F(QueryTest, RefusesUnknownAndUnboundParameters)
{
    TQuery q;
    q.SQL() << QStringLiteral("select :a");
    EXPECT_THROW(q.ParamByName(QStringLiteral("b")), EDatabaseError);
    // Asking for a parameter does not bind it. Open then throws instead of sending a null.
    q.ParamByName(QStringLiteral("a"));
    EXPECT_THROW(q.Open(), EDatabaseError);
}

TEST_F(QueryTest, UntypedStringsTakeTheTypeTheContextNeeds)
{
    // Oracle converted implicitly; a string key must compare with a number column.
    scratch->exec(QStringLiteral("insert into norva_fis.empresa values (7, 'Sete')"));
    TQuery q;
    q.SQL() << QStringLiteral(
        "select razao_social from norva_fis.empresa where codigo_empresa = :1");
    // With text as its declared type the comparison would fail, since PostgreSQL has no operator
    // between a number and text. Left undeclared, the value takes the column's type.
    q.ParamByName(QStringLiteral("1")).setAsString(QStringLiteral("7"));
    q.Open();
    EXPECT_EQ(q.Fields(0).asString(), QStringLiteral("Sete"));
}

TEST_F(QueryTest, ExecReportsRowsAffectedAndTransactionsRollBack)
{
    {
        // There is no commit in this block, so leaving it rolls back both rows; the count is taken
        // after the block for that reason.
        TTransacao t;
        TQuery q;
        q.SQL() << QStringLiteral("insert into norva_fis.empresa values (8, 'Oito'), (9, 'Nove')");
        q.ExecSQL();
        EXPECT_EQ(q.RowsAffected(), 2);
    }
    EXPECT_EQ(scratch->count(QStringLiteral("select count(*) from norva_fis.empresa")), 0);
    {
        TTransacao t;
        TQuery q;
        q.SQL() << QStringLiteral("insert into norva_fis.empresa values (8, 'Oito')");
        q.ExecSQL();
        t.commit();
    }
    EXPECT_EQ(scratch->count(QStringLiteral("select count(*) from norva_fis.empresa")), 1);
}

// After a failed statement the transaction goes back to its savepoint, or starts over
// without one, and stays usable: what is committed is what came before the savepoint and
// after the failure.
TEST_F(QueryTest, TransactionsGoBackToTheirSavepointAfterAFailure)
{
    struct Caso
    {
        bool pontoSalvo;
        const char* esperado;
    };
    // With a savepoint, row 1 precedes it and survives, row 2 is undone, and row 3 is added:
    // "1,3". Without one, desfaz drops rows 1 and 2 and starts over, so only "3" is committed.
    for (const Caso& caso : {Caso{true, "1,3"}, Caso{false, "3"}}) {
        // Row 1 or 3 left by the previous case would collide with this one's inserts.
        scratch->exec(QStringLiteral("delete from norva_fis.empresa"));
        auto insere = [](const char* valores) {
            TQuery q;
            q.SQL() << QStringLiteral("insert into norva_fis.empresa values ") +
                           QLatin1String(valores);
            q.ExecSQL();
        };
        {
            TTransacao t;
            insere("(1, 'Um')");
            if (caso.pontoSalvo)
                t.pontoSalvo();
            EXPECT_EQ(t.temPontoSalvo(), caso.pontoSalvo);
            insere("(2, 'Dois')");
            // The repeated key aborts the transaction, and PostgreSQL refuses further statements
            // until desfaz goes back.
            EXPECT_THROW(insere("(2, 'Repetido')"), EDatabaseError);
            t.desfaz();
            insere("(3, 'Tres')");
            t.commit();
        }
        EXPECT_EQ(scratch
                      ->scalar(QStringLiteral("select string_agg(codigo_empresa::text, ',' "
                                              "order by codigo_empresa) from "
                                              "norva_fis.empresa"))
                      .toString(),
                  QLatin1String(caso.esperado))
            << "savepoint " << caso.pontoSalvo;
    }
}

TEST_F(QueryTest, DatabasesAreFoundWithoutRegardToCase)
{
    EXPECT_EQ(TDatabase::find(QStringLiteral("data_base")), database.get());
    EXPECT_EQ(TDatabase::find(QStringLiteral("DATA_BASE")), database.get());
    EXPECT_EQ(TDatabase::find(QStringLiteral("other")), nullptr);
    // The name is taken in any spelling, so a second database under it cannot be constructed.
    EXPECT_THROW(TDatabase(QStringLiteral("DATA_base")), EDatabaseError);
}

TEST_F(QueryTest, DisconnectingAnAdoptedHandleLeavesItOpen)
{
    // An adopted handle still belongs to whoever opened it: disconnect only lets go of it.
    database->disconnect();
    EXPECT_EQ(PQstatus(hostConnection), CONNECTION_OK);
    TQuery q;
    q.SQL() << QStringLiteral("select 1");
    EXPECT_THROW(q.Open(), EDatabaseError);
    // The same query works again once the handle is back, with no need to set its text anew.
    database->adoptHandle(hostConnection);
    q.Open();
    EXPECT_EQ(q.Fields(0).asInteger(), 1);
}

TEST_F(QueryTest, QueriesAndTransactionsTakeAnExplicitDatabase)
{
    // A database of its own, on a connection of its own: a query made on it goes there
    // whatever the thread's default name is.
    TDatabase propria(QStringLiteral("Propria"));
    propria.open(database->connInfo());
    // No database has this name, so a query that fell back on the thread's default would fail
    // instead of passing by chance.
    TDatabase::setThreadDefaultName(QStringLiteral("Nenhuma"));
    {
        TQuery q(propria);
        EXPECT_EQ(q.databaseName(), QStringLiteral("Propria"));
        EXPECT_EQ(q.database(), &propria);
        q.SQL() << QStringLiteral("select pg_backend_pid() pid");
        q.Open();
        // The backend's process id tells which connection ran the query.
        EXPECT_EQ(q.FieldByName(QStringLiteral("pid")).asInteger(), PQbackendPID(propria.handle()));
        EXPECT_NE(q.FieldByName(QStringLiteral("pid")).asInteger(), PQbackendPID(hostConnection));
        // Switching to a name drops the explicit database.
        q.setDatabaseName(TDatabase::moduleName());
        EXPECT_EQ(q.database(), nullptr);
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("pid")).asInteger(), PQbackendPID(hostConnection));
        q.setDatabase(propria);
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("pid")).asInteger(), PQbackendPID(propria.handle()));
    }
    {
        // The transaction and the query must be on the same database for the rollback to cover the
        // insert.
        TTransacao t(propria);
        EXPECT_EQ(&t.database(), &propria);
        TQuery q(propria);
        q.SQL() << QStringLiteral("insert into norva_fis.empresa values (8, 'Oito')");
        q.ExecSQL();
    }
    EXPECT_EQ(scratch->count(QStringLiteral("select count(*) from norva_fis.empresa")), 0);
    {
        TTransacao t(propria);
        TQuery q(propria);
        q.SQL() << QStringLiteral("insert into norva_fis.empresa values (8, 'Oito')");
        q.ExecSQL();
        t.commit();
    }
    EXPECT_EQ(scratch->count(QStringLiteral("select count(*) from norva_fis.empresa")), 1);
    // The default name belongs to the thread, not to the test, so it is cleared before the next
    // one.
    TDatabase::setThreadDefaultName({});
}

TEST_F(QueryTest, TheModuleDatabaseHasOneSpelling)
{
    EXPECT_EQ(TDatabase::moduleName(), QStringLiteral("Data_Base"));
    EXPECT_EQ(TDatabase::defaultName(), TDatabase::moduleName());
    EXPECT_EQ(TDatabase::find(TDatabase::moduleName()), database.get());
}

TEST_F(QueryTest, ADatabaseIsNotFreedWhileSomeoneHoldsIt)
{
    auto fechada = std::make_unique<TDatabase>(QStringLiteral("Fechada"));
    std::optional<TDatabaseRef> ref;
    // From here on the reference holds the database, found by its name in another case.
    ref.emplace(QStringLiteral("FECHADA"));
    EXPECT_EQ(&ref->get(), fechada.get());
    std::atomic<bool> destruida{false};
    std::thread fecha([&] {
        // Destroying the database waits for its holders. Done on this thread it would never
        // return, because the reference is released further down on the same thread.
        fechada.reset();
        destruida = true;
    });
    // What is checked is that the destruction does not end while the holder lives: there is
    // no event to wait for, so the closing thread gets a while to (wrongly) finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The name is gone at once, the object waits for its holder.
    EXPECT_FALSE(destruida.load());
    EXPECT_EQ(TDatabase::find(QStringLiteral("Fechada")), nullptr);
    EXPECT_THROW(TDatabaseRef(QStringLiteral("Fechada")), EDatabaseError);
    // The reference must go before the join: the other thread cannot finish while it is held.
    ref.reset();
    fecha.join();
    EXPECT_TRUE(destruida.load());
}

TEST_F(QueryTest, QueriesByNameSurviveADatabaseClosedUnderThem)
{
    // One thread opens and closes a database of that name over and over (each time on a
    // connection of its own that nobody else uses); another runs queries by its name. A
    // query either finds no database or runs to the end on a live one: never on a freed
    // object (the sanitizer build tells).
    PGconn* conexao = norva::test::connectOrFail(scratch->operatorConnInfo());
    std::atomic<bool> fim{false};
    std::atomic<int> executadas{0};
    std::atomic<int> ausentes{0};
    std::atomic<int> outras{0};
    std::thread consultas([&] {
        // A new query each round, so the name is looked up again and may meet the database at any
        // stage of its life.
        while (!fim) {
            try {
                TQuery q(QStringLiteral("Volatil"));
                q.SQL() << QStringLiteral("select 1");
                q.Open();
                ++executadas;
            } catch (const EDatabaseError& e) {
                // Found between its construction and its adoption of the handle, or
                // not found at all.
                if (e.message().contains(QStringLiteral("not found")) ||
                    e.message().contains(QStringLiteral("not connected")))
                    ++ausentes;
                else {
                    ADD_FAILURE() << e.message().toStdString();
                    ++outras;
                }
            }
        }
    });
    QElapsedTimer relogio;
    relogio.start();
    // Runs for at least 1.5 seconds and 50 successful queries, with a ceiling of 20 seconds so
    // that a slow machine ends in a failed check and not in an endless loop.
    while (relogio.elapsed() < 1500 || executadas < 50) {
        {
            TDatabase volatil(QStringLiteral("Volatil"));
            // Each round adopts the same connection: destroying volatil leaves it open for the
            // next one.
            volatil.adoptHandle(conexao);
            std::this_thread::yield();
        }
        // The yield above offers the other thread a turn while the database exists, this one while
        // it does not.
        std::this_thread::yield();
        if (relogio.elapsed() > 20000)
            break;
    }
    fim = true;
    consultas.join();
    // Closed only after the join, when no query can still be using it.
    PQfinish(conexao);
    EXPECT_GE(executadas.load(), 50);
    EXPECT_EQ(outras.load(), 0);
}

namespace {

// Each call uses a new TQuery, so whatever is remembered from one call to the next lives in the
// database's statement cache. The number of columns shows whether the result has the table's
// current shape.
int abre(const QString& sql)
{
    TQuery q;
    q.SQL() << sql;
    q.Open();
    return q.FieldCount();
}

} // namespace

TEST_F(QueryTest, ACachedStatementSurvivesATableAlteredByAnotherSession)
{
    scratch->exec("create table norva.t_cache (a integer)");
    scratch->exec("insert into norva.t_cache values (1)");
    scratch->exec("grant select on norva.t_cache to norva_user");
    const QString sql = QStringLiteral("select * from norva.t_cache");
    // The second run prepares the statement and the third uses it prepared.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(abre(sql), 1);
    // If the text were not prepared by now, the alterations below would not exercise a stale plan.
    ASSERT_TRUE(database->statementCache().isPrepared(sql.toUtf8(), {}));
    scratch->exec("alter table norva.t_cache add column b integer");
    // "cached plan must not change result type" on the prepared statement: run again
    // unprepared, then prepared afresh.
    EXPECT_EQ(abre(sql), 2);
    EXPECT_EQ(abre(sql), 2);
    EXPECT_EQ(abre(sql), 2);
    scratch->exec("alter table norva.t_cache drop column a");
    EXPECT_EQ(abre(sql), 1);
    EXPECT_EQ(abre(sql), 1);
}

TEST_F(QueryTest, AStalePlanInsideATransactionFailsOnceAndIsPreparedAfresh)
{
    scratch->exec("create table norva.t_cache (a integer)");
    scratch->exec("grant select on norva.t_cache to norva_user");
    const QString sql = QStringLiteral("select * from norva.t_cache");
    abre(sql);
    // The second use prepares the text, so the alteration that follows makes a prepared plan
    // stale.
    abre(sql);
    scratch->exec("alter table norva.t_cache add column b integer");
    {
        // The failure aborted the transaction: it cannot be run again inside it.
        TTransacao t;
        // Outside a transaction the layer retries by itself; here the caller gets the error, and
        // the transaction is rolled back at the end of the block.
        EXPECT_THROW(abre(sql), EDatabaseError);
    }
    // The failure also discarded the stale statement, so the same text now returns both columns,
    // and does so inside a new transaction too.
    EXPECT_EQ(abre(sql), 2);
    {
        TTransacao t;
        EXPECT_EQ(abre(sql), 2);
        t.commit();
    }
}

TEST_F(QueryTest, ACachedStatementSurvivesAResetOfTheAdoptedConnection)
{
    auto mais1 = [] {
        TQuery q;
        q.SQL() << QStringLiteral("select :a::integer + 1 x");
        q.ParamByName(QStringLiteral("a")).setAsInteger(41);
        q.Open();
        return q.FieldByName(QStringLiteral("x")).asInteger();
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mais1(), 42);
    const int antes = PQbackendPID(hostConnection);
    // PQreset keeps the PGconn but opens a new server session, and prepared statements end with
    // the old one. The handle looks the same to the cache, although the statements it remembers
    // are gone.
    PQreset(hostConnection);
    ASSERT_EQ(PQstatus(hostConnection), CONNECTION_OK);
    // A different process id proves that the session really changed.
    ASSERT_NE(PQbackendPID(hostConnection), antes);
    EXPECT_EQ(mais1(), 42);
    EXPECT_EQ(mais1(), 42);
}

TEST_F(QueryTest, AStatementDeallocatedBehindTheCacheRunsUnprepared)
{
    const QString sql = QStringLiteral("select 7 sete");
    abre(sql);
    abre(sql);
    // The cache still lists the statement as prepared, but the server no longer knows it. The next
    // runs must succeed all the same.
    PQclear(PQexec(hostConnection, "DEALLOCATE ALL"));
    EXPECT_EQ(abre(sql), 1);
    EXPECT_EQ(abre(sql), 1);
    EXPECT_EQ(abre(sql), 1);
}

TEST_F(QueryTest, ATextIsPreparedFromItsSecondUseAndTheCacheIsBounded)
{
    const QString umaVez = QStringLiteral("select 1 uma_vez");
    abre(umaVez);
    // The first use is not enough to prepare a text, so one that runs only once does not take a
    // place in the cache.
    EXPECT_FALSE(database->statementCache().isPrepared(umaVez.toUtf8(), {}));
    abre(umaVez);
    EXPECT_TRUE(database->statementCache().isPrepared(umaVez.toUtf8(), {}));

    const int limite = TStatementCache::kMaxPrepared;
    // 50 texts more than the cache holds, each run twice so that it is prepared.
    for (int i = 0; i < limite + 50; ++i) {
        const QString sql = QStringLiteral("select %1 n").arg(i);
        abre(sql);
        abre(sql);
    }
    EXPECT_LE(database->statementCache().preparedCount(), limite);
    TQuery q;
    q.SQL() << QStringLiteral("select count(*) from pg_prepared_statements");
    q.Open();
    // The server's own count must stay within the limit too: a statement dropped from the cache
    // has to be deallocated there. This query runs once, so it does not add itself.
    EXPECT_LE(q.Fields(0).asInteger(), limite);
    // The least recently used went; the latest stayed.
    EXPECT_FALSE(database->statementCache().isPrepared(umaVez.toUtf8(), {}));
    // limite + 49 is the last number the loop used.
    EXPECT_TRUE(database->statementCache().isPrepared(
        QStringLiteral("select %1 n").arg(limite + 49).toUtf8(), {}));
}

TEST_F(QueryTest, AStatementEvictedInsideATransactionIsDeallocatedAfterIt)
{
    // Goes straight to libpq, so counting does not add to the cache or push anything out of it.
    const auto noServidor = [this] {
        PGresult* r = PQexec(hostConnection, "select count(*) from pg_prepared_statements");
        const int n = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
        return n;
    };
    const int limite = TStatementCache::kMaxPrepared;
    for (int i = 0; i < limite; ++i) {
        const QString sql = QStringLiteral("select %1 n").arg(i);
        abre(sql);
        abre(sql);
    }
    ASSERT_EQ(noServidor(), limite);
    {
        TTransacao t;
        abre(QStringLiteral("select 'a' n"));
        abre(QStringLiteral("select 'a' n"));
        // The second run prepared one more text and pushed the oldest out of the full cache, but
        // its DEALLOCATE waits for the end of the transaction, so the server holds one too many
        // for now.
        EXPECT_EQ(noServidor(), limite + 1);
        t.commit();
    }
    // The first query after the transaction carries out the delayed DEALLOCATE. It runs once and
    // is not prepared, so the count returns to the limit.
    EXPECT_EQ(abre(QStringLiteral("select 1 depois")), 1);
    EXPECT_EQ(noServidor(), limite);

    // The server dropped every statement behind the cache: the eviction's DEALLOCATE would
    // fail, and must not take the caller's transaction with it.
    PQclear(PQexec(hostConnection, "DEALLOCATE ALL"));
    {
        TTransacao t;
        abre(QStringLiteral("select 'b' n"));
        // This text is prepared after the DEALLOCATE ALL, so it exists on the server, while the
        // entry it pushes out of the cache does not.
        abre(QStringLiteral("select 'b' n"));
        // The transaction still accepts statements after the eviction.
        EXPECT_EQ(abre(QStringLiteral("select 1 outra")), 1);
        EXPECT_NO_THROW(t.commit());
    }
    EXPECT_EQ(abre(QStringLiteral("select 1 depois")), 1);
    // The text prepared in that transaction is still usable after the eviction has been dealt
    // with.
    EXPECT_EQ(abre(QStringLiteral("select 'b' n")), 1);
}

TEST_F(QueryTest, EmptyTextIsNull)
{
    TQuery q;
    q.SQL() << QStringLiteral(
        "select :vazio::text is null vazio_nulo, :branco::text branco, :nulo::text is null nulo");
    // An empty string is sent as null, as Oracle treats it, while the single space below is kept.
    q.ParamByName(QStringLiteral("vazio")).setAsString(QString(""));
    q.ParamByName(QStringLiteral("branco")).setAsString(QStringLiteral(" "));
    q.ParamByName(QStringLiteral("nulo")).clear(TFieldType::ftString);
    q.Open();
    // A boolean column reads as the server's text form, "t" for true.
    EXPECT_EQ(q.FieldByName(QStringLiteral("vazio_nulo")).asString(), QStringLiteral("t"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("branco")).asString(), QStringLiteral(" "));
    EXPECT_EQ(q.FieldByName(QStringLiteral("nulo")).asString(), QStringLiteral("t"));
    // Where Oracle would store NULL, so does the module: a NOT NULL column refuses it.
    TQuery i;
    i.SQL() << QStringLiteral("insert into norva_fis.empresa values (:c, :r)");
    i.ParamByName(QStringLiteral("c")).setAsFloat(3);
    i.ParamByName(QStringLiteral("r")).setAsString(QString());
    EXPECT_THROW(i.ExecSQL(), EDatabaseError);
}
