/*
 * Checks the norva database and text routines against exact expected results. The RoutinesTest
 * cases work over two sessions: scratch seeds and inspects the tables, while the routines and the
 * TQuery objects share the other one, so anything held per session, such as the company or the
 * clause lists, has to be set through a TQuery or a routine. The text cases need no rows: there a
 * TQuery only holds SQL lines that are rewritten and compared. The parameterized suites feed
 * tables of inputs to a single test body each. NomeTerminalTest is the one suite that changes the
 * process environment, and it removes its variable after each case.
 */
#include "Exceptions.h"
#include "Norva.h"
#include "Query.h"
#include "TestDatabase.h"
#include "Texto.h"

#include <QSysInfo>
#include <libpq-fe.h>

using namespace norva;
using norva::test::DbTest;

class RoutinesTest : public DbTest
{
protected:
    // Rows of every table the routines can touch, to show that hostile text changed nothing.
    QString fingerprint() const
    {
        // The letter put before each row keeps equal rows of two tables apart, and sorting by t
        // makes the hash independent of the order in which rows are read. If no table has rows,
        // string_agg and md5 give NULL.
        return scratch
            ->scalar("select md5(string_agg(t, '|' order by t)) from ("
                     " select 'e' || e::text t from norva_fis.empresa e union all"
                     " select 'c' || c::text from norva.clausula_in_dados c union all"
                     " select 's' || s::text from norva.norva_session_dados s union all"
                     " select 'l' || l::text from norva_ven.layout_exp l union all"
                     " select 'p' || p::text from norva_ven.produto p) x")
            .toString();
    }
};

TEST_F(RoutinesTest, RetornaNomeEmpresa)
{
    // The accented letters matter: capitals must also reach í, ç and ã, which an ASCII-only
    // conversion would leave small. Code 2 has no row and gives empty text, not an error.
    scratch->exec("insert into norva_fis.empresa values (1, 'Frigorífico Ação')");
    EXPECT_EQ(RetornaNomeEmpresa(1), "FRIGORÍFICO AÇÃO");
    EXPECT_EQ(RetornaNomeEmpresa(2), "");
    // Zero and negative codes never reach the database: it is disconnected here.
    database->disconnect();
    EXPECT_EQ(RetornaNomeEmpresa(0), "<Todas>");
    EXPECT_EQ(RetornaNomeEmpresa(-3), "<Todas>");
}

TEST_F(RoutinesTest, RetornaUsuarioIsTheLoginInCapitals)
{
    EXPECT_EQ(RetornaUsuario(), "OPERADOR");
}

TEST_F(RoutinesTest, RetornaCampoWithAndWithoutCondition)
{
    // Both rows share the unit KG, so that unit alone cannot tell them apart; the key has to
    // select the row.
    scratch->exec("insert into norva_ven.produto values (1, '1001', 'Picanha', 'KG'),"
                  " (2, '1002', 'Alcatra', 'KG')");
    EXPECT_EQ(RetornaCampo("norva_ven.produto", "descricao", "codigo_produto", "1002").toString(),
              "Alcatra");
    // The key may be a number as well as text: the double 1.0 has to match the value 1 in
    // sequencial_produto.
    EXPECT_EQ(RetornaCampo("norva_ven.produto", "descricao", "sequencial_produto", 1.0).toString(),
              "Picanha");
    // The key column may be an SQL expression, here upper(descricao), while the key itself is a
    // value. The last argument is SQL text that narrows the search further.
    EXPECT_EQ(RetornaCampo("norva_ven.produto", "descricao", "upper(descricao)", "PICANHA",
                           "codigo_unidade_medida = 'KG'")
                  .toString(),
              "Picanha");
    // Product 1001 exists, but its unit is KG, so the extra condition removes the only match and
    // the result is null, just as for the unknown code below.
    EXPECT_TRUE(RetornaCampo("norva_ven.produto", "descricao", "codigo_produto", "1001",
                             "codigo_unidade_medida = 'UN'")
                    .isNull());
    EXPECT_TRUE(RetornaCampo("norva_ven.produto", "descricao", "codigo_produto", "9").isNull());
}

TEST_F(RoutinesTest, RetornaCampoWithAnEmptyOrNullKeyFindsNoRow)
{
    // Empty text is NULL, as in Oracle: a numeric key compared with it finds nothing
    // instead of failing on the conversion of "".
    scratch->exec("insert into norva_ven.produto values (1, '1001', 'Picanha', 'KG')");
    // A null QString, an empty QString and an invalid QVariant are three different values in Qt,
    // so each is tried on the numeric column. The last check repeats the empty text on a text
    // column.
    EXPECT_TRUE(
        RetornaCampo("norva_ven.produto", "descricao", "sequencial_produto", QString()).isNull());
    EXPECT_TRUE(
        RetornaCampo("norva_ven.produto", "descricao", "sequencial_produto", QString("")).isNull());
    EXPECT_TRUE(
        RetornaCampo("norva_ven.produto", "descricao", "sequencial_produto", QVariant()).isNull());
    EXPECT_TRUE(
        RetornaCampo("norva_ven.produto", "descricao", "codigo_produto", QString("")).isNull());
}

TEST_F(RoutinesTest, LeConfiguracaoReadsTheFirstRowOrNull)
{
    // Has to run before the insert: with no configuration row the result is null rather than an
    // exception.
    EXPECT_TRUE(LeConfiguracao("arquivo_balanca").isNull());
    scratch->exec("insert into norva.config_norva (arquivo_balanca, utiliza_rendimento)"
                  " values ('/tmp/peso.txt', 1)");
    EXPECT_EQ(LeConfiguracao("arquivo_balanca").toString(), "/tmp/peso.txt");
    // The column name is accepted in capitals too, and the value comes back as something
    // convertible to a number.
    EXPECT_EQ(LeConfiguracao("UTILIZA_RENDIMENTO").toDouble(), 1.0);
}

TEST_F(RoutinesTest, RetornaEmpresaIsAnInteger)
{
    // Set through a TQuery because scratch is another session, where the company would not be seen
    // by RetornaEmpresa.
    TQuery q;
    q.SQL() << "select norva.pkg_norva__set_empresa(12) from dual";
    q.Open();
    const QVariant empresa = RetornaEmpresa();
    // The type is checked on its own because toInt() would also give 12 from a double or from the
    // text "12".
    EXPECT_EQ(empresa.typeId(), QMetaType::Int);
    EXPECT_EQ(empresa.toInt(), 12);
}

TEST_F(RoutinesTest, ProximoSequencialTrimsAndNamesTheMissingSequence)
{
    // The two calls differ in case and in surrounding spaces and tab. A difference of exactly 1
    // shows that both reached the same sequence and that each call took one value.
    const double first = ProximoSequencial("  NORVA_PCP.SQ_PALLET \t");
    EXPECT_EQ(ProximoSequencial("norva_pcp.sq_pallet"), first + 1);
    try {
        // The expected message holds the name without the outer spaces but in the case it was
        // passed.
        ProximoSequencial(" NORVA_PCP.SQ_NAO_EXISTE ");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Sequence NORVA_PCP.SQ_NAO_EXISTE não existe!");
    }
}

TEST_F(RoutinesTest, DataServidorFollowsTheServerClock)
{
    // The five seconds leave room for the round trip and for the clocks of server and client to
    // differ slightly. qAbs accepts a difference either way.
    const QDateTime now = DataServidor();
    EXPECT_LE(qAbs(now.secsTo(QDateTime::currentDateTime())), 5);
    TQuery q;
    // The third argument, false, makes the setting last for the session instead of the current
    // transaction, so the later DataServidor call still sees it. The value now was read before the
    // shift, hence the comparison with now less two days.
    q.SQL() << "select set_config('norva.deslocamento_relogio', '-2 days', false) from dual";
    q.Open();
    EXPECT_LE(qAbs(DataServidor().secsTo(now.addDays(-2))), 5);
}

TEST_F(RoutinesTest, ClausulaInPicksTheColumnByType)
{
    LimpaClausulaIn(9);
    // The int and the double both go to numero, the date to data and the text to caracter.
    // count(column) skips NULLs, so 2, 1 and 1 for four inserts show that each row filled one
    // column; the sum is 42 + 2.5 = 44.5.
    InsereClausulaIn(9, 42);
    InsereClausulaIn(9, 2.5);
    InsereClausulaIn(9, QDate(2026, 12, 15));
    InsereClausulaIn(9, QStringLiteral("texto"));
    TQuery q;
    q.SQL() << "select count(numero) n, count(data) d, count(caracter) c, sum(numero) s,"
               " max(data) dt, max(caracter) tx from norva.clausula_in where chave = 9";
    q.Open();
    EXPECT_EQ(q.FieldByName("N").asInteger(), 2);
    EXPECT_EQ(q.FieldByName("D").asInteger(), 1);
    EXPECT_EQ(q.FieldByName("C").asInteger(), 1);
    EXPECT_DOUBLE_EQ(q.FieldByName("S").asFloat(), 44.5);
    EXPECT_EQ(q.FieldByName("DT").asDateTime().date(), QDate(2026, 12, 15));
    EXPECT_EQ(q.FieldByName("TX").asString(), "texto");

    LimpaClausulaIn(9);
    // Counts clausula_in_dados, because clausula_in shows a session only its own rows and would
    // hide leftovers from scratch.
    EXPECT_EQ(scratch->count("select count(*) from norva.clausula_in_dados"), 0);
}

TEST_F(RoutinesTest, ClausulaInRefusesOtherTypesWithoutTouchingTheTable)
{
    // The match is on the exact type: qlonglong 5 is refused although an int is accepted. A bool
    // is refused too instead of being stored as 0 or 1, and so is an invalid QVariant instead of
    // becoming a NULL row.
    for (const QVariant& v :
         {QVariant(true), QVariant(), QVariant(qlonglong(5)), QVariant(QStringList{"a"})}) {
        try {
            InsereClausulaIn(0, v);
            FAIL() << "accepted " << v.typeName();
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), "Tipo de dado inválido!");
        }
    }
    EXPECT_EQ(scratch->count("select count(*) from norva.clausula_in_dados"), 0);
}

TEST_F(RoutinesTest, ClausulaInListsArePrivateToTheSession)
{
    // Both sessions use key 0. The routine's session has to see only its own 1; a shared list
    // would give 1 + 2 = 3.
    InsereClausulaIn(0, 1);
    scratch->exec("insert into norva.clausula_in (chave, numero) values (0, 2)");
    TQuery q;
    q.SQL() << "select sum(numero) from norva.clausula_in where chave = 0";
    q.Open();
    EXPECT_EQ(q.Fields(0).asInteger(), 1);
}

TEST_F(RoutinesTest, MarcaUsoLayoutStampsTheServerDate)
{
    scratch->exec(
        "insert into norva_ven.layout_exp (id_layout_exp, descricao) values (5, 'Caixa')");
    MarcaUsoLayout("data_base", 5);
    EXPECT_EQ(scratch->count(
                  "select count(*) from norva_ven.layout_exp"
                  " where id_layout_exp = 5 and data_utilizacao > now() - interval '1 minute'"),
              1);
}

// Stations printing one layout all stamp it inside their label transactions: once the day
// is stamped, a stamp must neither write nor wait on another station's open transaction.
TEST_F(RoutinesTest, MarcaUsoLayoutWritesOnlyOnADayNotYetStamped)
{
    // Row 5 already carries today's date and row 6 yesterday's, so only row 6 needs a write.
    scratch->exec("insert into norva_ven.layout_exp (id_layout_exp, descricao, data_utilizacao)"
                  " values (5, 'Hoje', norva.sysdate()),"
                  " (6, 'Ontem', norva.sysdate() - interval '1 day')");
    // A connection of its own keeps a transaction open after stamping row 5. If that stamp wrote
    // the row, its lock would last until the rollback below.
    PGconn* outra = norva::test::connectOrFail(scratch->adminConnInfo());
    PQclear(PQexec(outra, "begin"));
    PQclear(PQexec(outra, "select norva_ven.pkg_layout_exp__setar_data_utilizacao(5)"));
    // The rollback comes later on this same thread, so waiting for the row lock would never end.
    // The timeout turns such a wait into an error that EXPECT_NO_THROW reports. It has to be set
    // through a TQuery to apply to the routines' session.
    TQuery limite;
    limite.SQL() << "set lock_timeout = '5s'";
    limite.ExecSQL();
    EXPECT_NO_THROW(MarcaUsoLayout("data_base", 5));
    PQclear(PQexec(outra, "rollback"));
    PQfinish(outra);

    MarcaUsoLayout("data_base", 6);
    // The two rows are 5, dated today from the start, and 6, which the call above moved from
    // yesterday to today.
    EXPECT_EQ(scratch->count("select count(*) from norva_ven.layout_exp"
                             " where data_utilizacao::date = norva.sysdate()::date"),
              2);
}

TEST_F(RoutinesTest, LeParametrosSessaoConsumesInOrderExactlyOnce)
{
    // Inserted through a TQuery so that the rows belong to the session that LeParametrosSessao
    // reads. The order of insertion is the reverse of the n_value order, so the result shows which
    // one counts.
    TQuery q;
    q.SQL() << "insert into norva.norva_session (name, c_value, n_value) values"
               " ('*BDE*LANGUAGE', '2', 1), ('*BDE*SERVER NAME', 'srv', 0),"
               " ('OTHER', 'x', 2), ('X*BDE*', 'y', 3)";
    q.ExecSQL();
    // Rows are taken by n_value, so SERVER NAME (0) precedes LANGUAGE (1). The *BDE* prefix is
    // dropped and each pair ends with CR LF. The second call returns empty text because the first
    // one removed the rows it read.
    EXPECT_EQ(LeParametrosSessao(), "SERVER NAME=srv\r\nLANGUAGE=2\r\n");
    EXPECT_EQ(LeParametrosSessao(), "");
    TQuery rest;
    rest.SQL() << "select count(*) from norva.norva_session";
    rest.Open();
    // OTHER and X*BDE* stay: the prefix has to stand at the start of the name, and its asterisks
    // are plain characters, not wildcards.
    EXPECT_EQ(rest.Fields(0).asInteger(), 2);
}

TEST_F(RoutinesTest, BuscaRastreioOrigemBalancesReceivedAgainstProduced)
{
    // The four lots separate the cases. Lot 1 has id_item_recepcao_produto and counts as received,
    // 100. Lot 2 has id_tabela_pcp and counts as produced, 30. Lot 3 also has id_tabela_pcp, but
    // its id_item_lote_devolucao keeps it out, and lot 4 has none of the three and counts nowhere.
    // The balance is 100 - 30 = 70.
    scratch->exec(
        "insert into norva_ven.produto values (1, '1001', 'Costela suína congelada com osso e "
        "pele', 'KG');"
        "insert into norva_ven.recepcao_produto values (70, '2026-12-01 08:00');"
        "insert into norva_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, "
        "id_recepcao_produto,"
        "  sequencial_produto) values (700, 70, 1);"
        "insert into norva_pcp.lote_entrada (id_lote_entrada, peso, id_item_recepcao_produto,"
        "  id_tabela_pcp, id_item_lote_devolucao, id_rastreio_origem) values"
        " (1, 100, 1, null, null, 700), (2, 30, null, 5, null, 700),"
        " (3, 20, null, 5, 9, 700), (4, 7, null, null, null, 700)");
    const TRastreioOrigem r = BuscaRastreioOrigem(700);
    EXPECT_EQ(r.idOrdemRecebimento, 70);
    EXPECT_EQ(r.idRastreioOrigem, 700);
    EXPECT_EQ(r.dataRecebimento, QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
    EXPECT_EQ(r.pesoRecepcionado, 100);
    EXPECT_EQ(r.pesoProduzido, 30);
    EXPECT_EQ(r.saldoProduzir, 70);
    EXPECT_EQ(r.unidadeMedida, "KG");

    // With ignorar_recepcao set, the origin is treated as not found although its rows remain: the
    // order id is zero, the date is invalid and the unit is empty.
    scratch->exec("update norva_pcp.recepcao_item_rastreado set ignorar_recepcao = 1");
    const TRastreioOrigem none = BuscaRastreioOrigem(700);
    EXPECT_EQ(none.idOrdemRecebimento, 0);
    EXPECT_FALSE(none.dataRecebimento.isValid());
    EXPECT_EQ(none.unidadeMedida, "");
}

TEST_F(RoutinesTest, HostileTextIsDataEverywhere)
{
    scratch->exec("insert into norva_fis.empresa values (1, 'Um');"
                  "insert into norva_ven.produto values (1, '1001', 'Picanha', 'KG');"
                  "insert into norva_ven.layout_exp (id_layout_exp) values (1)");
    // Taken after the seed rows and before the first hostile call, so any later difference comes
    // from the calls in between.
    const QString before = fingerprint();
    // Each text tries another way out of a literal: a closing quote, a quote with a bracket, a
    // backslash before the quote, a bare condition and dollar quoting.
    const QStringList hostile = {
        "'; delete from norva_fis.empresa; --",   "x'); drop table norva_ven.produto; --",
        "\\'; truncate norva_ven.layout_exp; \\", "1 or 1=1",
        "$$; delete from norva_fis.empresa; $$",
    };
    // Each routine has its own correct outcome: as a key the text matches no product, as a
    // sequence name it raises an Exception, and as a list entry it is stored as it is.
    for (const QString& h : hostile) {
        EXPECT_TRUE(RetornaCampo("norva_ven.produto", "descricao", "codigo_produto", h).isNull())
            << h.toStdString();
        EXPECT_THROW(ProximoSequencial(h), Exception);
        InsereClausulaIn(3, h);
    }
    TQuery q;
    // Looks the first text up through a bound parameter. Exactly one match means it was stored
    // character for character.
    q.SQL() << "select count(*) from norva.clausula_in where chave = 3 and caracter = :c";
    q.ParamByName("c").setAsString(hostile[0]);
    q.Open();
    EXPECT_EQ(q.Fields(0).asInteger(), 1);
    // Has to precede the last fingerprint, which includes the rows of clausula_in_dados and would
    // otherwise differ because of the stored texts.
    LimpaClausulaIn(3);
    EXPECT_EQ(fingerprint(), before);
}

TEST(TextRoutines, SubstituiTexto)
{
    // The replacement contains the searched text and is not searched again, otherwise this would
    // never end.
    EXPECT_EQ(SubstituiTexto("aXbXc", "X", "YX"), "aYXbYXc");
    // The search respects case, so B does not match b.
    EXPECT_EQ(SubstituiTexto("abc", "B", "z"), "abc");
    // An empty search text changes nothing, whereas QString::replace would insert the replacement
    // around every character.
    EXPECT_EQ(SubstituiTexto("abc", "", "z"), "abc");
    // Matches are taken from the left without overlapping: the first two letters become b and the
    // third stays.
    EXPECT_EQ(SubstituiTexto("aaa", "aa", "b"), "ba");
}

TEST(TextRoutines, SubstituiNoSQLWorksLineByLine)
{
    TQuery q;
    q.SQL() << "select * from t"
            << "where 1=1 /*FILTRO*/"
            << "/*FILTRO*/";
    // Replaces the marker on every line that has it and keeps the number of lines, including the
    // last one, which consists of the marker alone.
    SubstituiNoSQL(q, "/*FILTRO*/", "and a = :a");
    EXPECT_EQ(q.SQL(), (QStringList{"select * from t", "where 1=1 and a = :a", "and a = :a"}));
}

TEST(TextRoutines, AlternaBlocoSQLSwitchesOffAndBackExactly)
{
    // The marker MAIS_PRODUZIDO has blocks on two lines, with another marker's block between them
    // that must stay as it is.
    const QStringList original = {
        "select * from tmp where x = :x",
        "/*MAIS_PRODUZIDO(I)*/ ORDER BY TMP.peso_produzido DESC, :p /*MAIS_PRODUZIDO(F)*/",
        "/*DESCRICAO(I)*/ ORDER BY descricao /*DESCRICAO(F)*/",
        "union /*MAIS_PRODUZIDO(I)*/ and y::int = :y /*MAIS_PRODUZIDO(F)*/",
    };
    TQuery q;
    q.SQL() = original;
    AlternaBlocoSQL(q, {"MAIS_PRODUZIDO"}, false);
    // Switching off joins the start and end comments into one comment around the block and doubles
    // each colon inside, so :p becomes ::p and the cast y::int becomes y::::int. Switching on
    // halves them again.
    EXPECT_EQ(q.SQL()[1],
              "/*MAIS_PRODUZIDO(R) ORDER BY TMP.peso_produzido DESC, ::p MAIS_PRODUZIDO(R)*/");
    EXPECT_EQ(q.SQL()[3], "union /*MAIS_PRODUZIDO(R) and y::::int = ::y MAIS_PRODUZIDO(R)*/");
    EXPECT_EQ(q.SQL()[2], original[2]);
    // Only x is left: p and y are inside switched-off blocks, and their doubled colons keep them
    // from being taken as parameters.
    EXPECT_EQ(q.paramNames(), QStringList{"x"});

    AlternaBlocoSQL(q, {"MAIS_PRODUZIDO"}, true);
    EXPECT_EQ(q.SQL(), original);
}

struct AlternaCase
{
    // Becomes the suffix of the test name, so it has to be unique in the list and hold only ASCII
    // letters, digits and underscores.
    const char* nome;
    // Lines are separated by \n, in esperado as well; the test splits and rejoins them.
    const char* sql;
    const char* marcadores; // separated by "|"
    // True switches the blocks on, from (R) to (I) and (F); false switches them off.
    bool ligar;
    const char* esperado;
};

class AlternaBlocoTest : public ::testing::TestWithParam<AlternaCase>
{
};

TEST_P(AlternaBlocoTest, SwitchesEachWholeBlock)
{
    const AlternaCase& c = GetParam();
    TQuery q;
    // The SQL is split into real lines because a block may start on one and end on another.
    // Comparing the joined text also catches a line added or lost.
    q.SQL() = QString::fromUtf8(c.sql).split('\n');
    AlternaBlocoSQL(q, QString::fromUtf8(c.marcadores).split('|'), c.ligar);
    EXPECT_EQ(q.SQL().join('\n'), QString::fromUtf8(c.esperado));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, AlternaBlocoTest,
    ::testing::Values(
        AlternaCase{"fimAntesDoInicio", "a /*M(F)*/ b /*M(I)*/ c", "M|N", false,
                    "a /*M(F)*/ b /*M(I)*/ c"},
        AlternaCase{"fimSoltoAntesDeUmBloco", "a /*M(F)*/ /*M(I)*/ b /*M(F)*/", "M", false,
                    "a /*M(F)*/ /*M(R) b M(R)*/"},
        AlternaCase{"fimDentroDeOutroMarcador",
                    "/*CODIGO_PRODUTO(R) x CODIGO_PRODUTO(R)*/\n/*PRODUTO(R) y PRODUTO(R)*/\n"
                    "/*PRODUTO(R) z PRODUTO(R)*/",
                    "PRODUTO", true,
                    "/*CODIGO_PRODUTO(R) x CODIGO_PRODUTO(R)*/\n/*PRODUTO(I)*/ y "
                    "/*PRODUTO(F)*/\n/*PRODUTO(I)*/ z /*PRODUTO(F)*/"},
        AlternaCase{"marcadorComDoisPontosDesliga", "/*A:B(I)*/ x = :x /*A:B(F)*/", "A:B", false,
                    "/*A:B(R) x = ::x A:B(R)*/"},
        AlternaCase{"marcadorComDoisPontosLiga", "/*A:B(R) x = ::x A:B(R)*/", "A:B", true,
                    "/*A:B(I)*/ x = :x /*A:B(F)*/"},
        AlternaCase{"comentarioQueNaoEBloco", "select 1 /*X(R)*/", "X", true, "select 1 /*X(R)*/"},
        AlternaCase{"blocoVazio", "/*X(R)X(R)*/", "X", true, "/*X(I)*//*X(F)*/"},
        AlternaCase{"variasLinhas", "a /*M(I)*/ b\n:c /*M(F)*/ d", "M", false,
                    "a /*M(R) b\n::c M(R)*/ d"},
        // A block inside a block goes off and on with it, as one nested comment.
        AlternaCase{"aninhadoDesliga", "a /*M(I)*/ b /*M(I)*/ :c /*M(F)*/ :d /*M(F)*/ :e", "M",
                    false, "a /*M(R) b /*M(R) ::c M(R)*/ ::d M(R)*/ :e"},
        AlternaCase{"aninhadoLiga", "a /*M(R) b /*M(R) ::c M(R)*/ ::d M(R)*/ :e", "M", true,
                    "a /*M(I)*/ b /*M(I)*/ :c /*M(F)*/ :d /*M(F)*/ :e"},
        AlternaCase{"inicioSemFimQueOEquilibre", "/*M(I)*/ a /*M(I)*/ b /*M(F)*/ c", "M", false,
                    "/*M(I)*/ a /*M(I)*/ b /*M(F)*/ c"},
        AlternaCase{"blocoDepoisDeUmAninhado",
                    "/*M(I)*/ /*M(I)*/ a /*M(F)*/ /*M(F)*/ :b /*M(I)*/ :c /*M(F)*/", "M", false,
                    "/*M(R) /*M(R) a M(R)*/ M(R)*/ :b /*M(R) ::c M(R)*/"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(TextRoutines, AlternaBlocoSQLRoundTripsEveryMarkerShape)
{
    // The shapes cover a colon inside the marker and P(R), which itself contains the text that
    // marks a switched-off block.
    for (const QString m : {"X", "A:B", "PRODUTO", "P(R)"}) {
        // Puts a cast, an empty block, a nested block and parameters both inside and outside the
        // blocks on one line.
        const QString original = "select :a /*" + m + "(I)*/ , x::int, :b /*" + m + "(F)*/ /*" + m +
                                 "(I)*//*" + m + "(F)*/ /*" + m + "(I)*/ :c /*" + m +
                                 "(I)*/ :d /*" + m + "(F)*/ /*" + m + "(F)*/ end";
        TQuery q;
        q.SQL() = {original};
        AlternaBlocoSQL(q, {m}, false);
        // No start marker may remain, which also proves that the empty and the inner block were
        // switched off. Without this check a call that did nothing would pass the round trip.
        EXPECT_FALSE(q.SQL()[0].contains("(I)*/")) << q.SQL()[0].toStdString();
        AlternaBlocoSQL(q, {m}, true);
        EXPECT_EQ(q.SQL()[0], original);
    }
}

TEST(TextRoutines, ExtraiCodigoLido)
{
    const QString digits = "123456789012345678901234567890";
    // Everything up to and including the first = is dropped, then at most 22 characters are kept.
    // Cutting first would count the prefix and lose digits. Later = signs belong to the code, so
    // a=b=c gives b=c.
    EXPECT_EQ(ExtraiCodigoLido("]C1=" + digits), digits.left(22));
    EXPECT_EQ(ExtraiCodigoLido(digits), digits.left(22));
    EXPECT_EQ(ExtraiCodigoLido("a=b=c"), "b=c");
    EXPECT_EQ(ExtraiCodigoLido("abc="), "");
    // A character outside the basic plane is two UTF-16 units: kept whole, counted once.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 21 digits and the emoji make 22 characters but 23 UTF-16 units. A cut at 22 units would
    // split the pair; the trailing 99 has to go.
    const QString comEmoji = digits.left(21) + emoji + "99";
    EXPECT_EQ(ExtraiCodigoLido(comEmoji), digits.left(21) + emoji);
    EXPECT_EQ(ExtraiCodigoLido("]C1=" + comEmoji), digits.left(21) + emoji);
    EXPECT_EQ(ExtraiCodigoLido(emoji.repeated(30)), emoji.repeated(22));
    // A lone half of a pair is a character of its own.
    const QString metade = digits.left(21) + emoji.at(0) + "9";
    // 21 digits and the lone half make 22, so the final 9 is dropped. Here characters and units
    // coincide, which is why left(22) gives the expected value.
    EXPECT_EQ(ExtraiCodigoLido(metade), metade.left(22));
}

TEST(TextRoutines, HexParaTextoReadsUtf16LittleEndian)
{
    // Four digits make one UTF-16 unit with the low byte first: E700 is 0x00E7, ç. The trailing
    // space, 2000, is kept.
    EXPECT_EQ(HexParaTexto("4100E700E300E9002000"), "Açãé ");
    // Fewer than four digits left at the end are dropped: 410 gives nothing and 41004 gives only
    // A.
    EXPECT_EQ(HexParaTexto("410"), "");
    EXPECT_EQ(HexParaTexto("41004"), "A");
    EXPECT_EQ(HexParaTexto(""), "");
    // Small hex digits are valid, and both bytes are nonzero here, so the byte order shows: 3a04
    // is U+043A.
    EXPECT_EQ(HexParaTexto("3a04"), QString(QChar(0x043a)));
}

class HexInvalidoTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(HexInvalidoTest, IsRefusedWithAClearError)
{
    // The message has to quote the refused input in full, so that the user can see which value was
    // wrong.
    const QString hex = QString::fromUtf8(GetParam());
    try {
        HexParaTexto(hex);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith("Valor hexadecimal inválido"))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(hex));
    }
}

// A prefix, a sign or a space would pass a lenient number parser such as QString::toInt, so each
// is listed. In 4100g, and in 4100 followed by a space or tab, the bad character is in the
// incomplete tail, which is dropped when valid but still has to be checked. The non-ASCII literal
// is split because \x takes as many hex digits as follow and would swallow the 000.
INSTANTIATE_TEST_SUITE_P(Casos, HexInvalidoTest,
                         ::testing::Values("zz00", "0x41", "-100", "4100zz00", "41 00", "4100\t",
                                           "4100g",
                                           "\xef\xbc\x91"
                                           "000",
                                           "4100 "));

struct TerminalCase
{
    // Null means that ClientName is not set at all, which differs from set but empty.
    const char* clientName;
    bool usesComputerName;
};

class NomeTerminalTest : public ::testing::TestWithParam<TerminalCase>
{
protected:
    // The environment belongs to the whole process, so a value left behind would reach later tests
    // that ask for the terminal name.
    void TearDown() override { qunsetenv("ClientName"); }
};

TEST_P(NomeTerminalTest, FallsBackToTheComputerName)
{
    const TerminalCase& c = GetParam();
    if (c.clientName)
        qputenv("ClientName", c.clientName);
    else
        qunsetenv("ClientName");
    // The fallback is the host name up to its first dot, cut to 15 characters and put in capitals.
    const QString computer = Maiusculas(QSysInfo::machineHostName().section('.', 0, 0).left(15));
    EXPECT_EQ(NomeTerminal(),
              c.usesComputerName ? computer : Maiusculas(QString::fromUtf8(c.clientName)));
}

// Falling back are a missing or blank value, the whole values Console and MS Sans Serif, the
// three-letter abc, and names holding ? or the character written as \xc3\xbf. Control characters
// around abc do not rescue it, but a leading no-break space does, and other non-ASCII letters are
// accepted. Literals such as "\x01" "abc" are split because a, b and c are hex digits and would
// join the escape.
INSTANTIATE_TEST_SUITE_P(Cases, NomeTerminalTest,
                         ::testing::Values(TerminalCase{nullptr, true}, TerminalCase{"", true},
                                           TerminalCase{"   ", true}, TerminalCase{"Console", true},
                                           TerminalCase{"MS Sans Serif", true},
                                           TerminalCase{"abc", true}, TerminalCase{"bal?nca", true},
                                           TerminalCase{"bal\xc3\xbf"
                                                        "nca",
                                                        true},
                                           TerminalCase{"balanca", false},
                                           TerminalCase{" pc12 ", false},
                                           TerminalCase{"\x01"
                                                        "abc\x1f",
                                                        true},
                                           TerminalCase{"\xc2\xa0"
                                                        "abc",
                                                        false},
                                           TerminalCase{"stra\xc3\x9f"
                                                        "e",
                                                        false}));
