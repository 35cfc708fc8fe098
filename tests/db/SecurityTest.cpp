// The schema's security: what an operator's own login may do, the module's session and the
// role password, who it records, the conversion of older loads, the one-row DUAL, and rows
// private to a session.

#include "Exceptions.h"
#include "Norva.h"
#include "Query.h"
#include "SessionSetup.h"
#include "TestDatabase.h"

#include <cstring>
#include <libpq-fe.h>
#include <unistd.h>

using namespace norva;
using norva::test::DbTest;
using norva::test::ScratchDatabase;

namespace {

// A statement on a bare connection: its SQLSTATE, empty when it succeeded.
QString estado(PGconn* conn, const char* sql)
{
    PGresult* r = PQexec(conn, sql);
    const ExecStatusType status = PQresultStatus(r);
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const QString s = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK
                          ? QString()
                          : QString::fromLatin1(state ? state : "?");
    PQclear(r);
    return s;
}

} // namespace

class SecurityTest : public DbTest
{
};

TEST_F(SecurityTest, AnOperatorsOwnLoginReachesNoModuleTableWhateverRoleHeTries)
{
    scratch->exec("insert into norva_pcp.lote_entrada (id_lote_entrada, peso) values (1, 10)");
    PGconn* login = norva::test::connectOrFail(scratch->operatorConnInfo());
    // Every role of the server he might switch to, the module's login first.
    PGresult* r = PQexec(login, "select rolname from pg_roles where rolname <> session_user"
                                " order by rolname <> 'norva_user', rolname");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    ASSERT_GT(PQntuples(r), 1);
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "norva_user");
    for (int i = 0; i < PQntuples(r); ++i) {
        char* papel = PQescapeIdentifier(login, PQgetvalue(r, i, 0), strlen(PQgetvalue(r, i, 0)));
        for (const char* troca : {"set role %1", "set session authorization %1"}) {
            const QString sql = QString::fromLatin1(troca).arg(QString::fromUtf8(papel));
            const QString falha = estado(login, sql.toUtf8().constData());
            // A role another test dropped meanwhile cannot be entered either.
            EXPECT_TRUE(falha == "42501" || (i > 0 && falha == "42704")) << sql.toStdString();
        }
        PQfreemem(papel);
    }
    PQclear(r);
    // Naming himself an operator on his own session changes nothing.
    EXPECT_EQ(estado(login, "set norva.usuario = 'OPERADOR'"), "");
    for (const char* sql :
         {"select * from norva_pcp.lote_entrada",
          "insert into norva_pcp.lote_entrada (id_lote_entrada, peso) values (2, 20)",
          "update norva_pcp.lote_entrada set peso = 0", "delete from norva_pcp.lote_entrada",
          "select * from norva.norva_session", "select * from norva.clausula_in",
          "select norva.usuario()"})
        EXPECT_EQ(estado(login, sql), "42501") << sql;
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada where peso = 10"), 1);
    PQfinish(login);
    // Nor does his password open the module's login.
    PGconn* comoModulo =
        PQconnectdb(scratch->connInfoAs("norva_user", ScratchDatabase::operatorPassword())
                        .toUtf8()
                        .constData());
    EXPECT_NE(PQstatus(comoModulo), CONNECTION_OK);
    PQfinish(comoModulo);
}

TEST_F(SecurityTest, TheModulesSessionNeedsTheRolePasswordAndTouchesNothingWithoutIt)
{
    const QString senha = qEnvironmentVariable("NORVA_DATABASE_ROLEPASSWORD");
    PGconn* login = norva::test::connectOrFail(scratch->operatorConnInfo());
    for (const QString& errada :
         {QString(), QStringLiteral("ERRADA"), senha + "X", senha.toLower()}) {
        try {
            PQfinish(abreSessaoModulo(login, errada));
            ADD_FAILURE() << "role password accepted: '" << errada.toStdString() << "'";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains("NORVA_USER")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("Database/RolePassword")) << e.message().toStdString();
            if (!errada.isEmpty()) {
                EXPECT_FALSE(e.message().contains(errada)) << "the password was shown";
            }
        }
    }
    PGconn* modulo = abreSessaoModulo(login, senha);
    EXPECT_TRUE(PQconnectionUsedPassword(modulo));
    EXPECT_STREQ(PQuser(modulo), "norva_user");
    PQfinish(modulo);
    PQfinish(login);
    // The module's login is no one's role to enter, and keeps its password as a verifier.
    EXPECT_EQ(scratch->count("select count(*) from pg_auth_members"
                             " where roleid = 'norva_user'::regrole"),
              0);
    const QString verificador =
        scratch->scalar("select rolpassword from pg_authid where rolname = 'norva_user'")
            .toString();
    EXPECT_TRUE(verificador.startsWith("SCRAM-SHA-256$")) << verificador.toStdString();
    EXPECT_FALSE(verificador.contains(senha));
}

TEST_F(SecurityTest, TheModulesSessionNamesTheOperatorItWasOpenedFor)
{
    // The host's session: the module's login, the operator everywhere a user is recorded.
    TQuery q;
    q.SQL() << "select session_user, norva.usuario() from dual";
    q.Open();
    EXPECT_EQ(q.Fields(0).asString(), "norva_user");
    EXPECT_EQ(q.Fields(1).asString(), "OPERADOR");
    EXPECT_EQ(RetornaUsuario(), "OPERADOR");
    TQuery caixa;
    caixa.SQL() << "insert into norva_pcp.lote_entrada (id_lote_entrada, peso) values (7, 1)";
    caixa.ExecSQL();
    EXPECT_EQ(scratch
                  ->scalar("select usuario from norva_pcp.lote_entrada"
                           " where id_lote_entrada = 7")
                  .toString(),
              "OPERADOR");

    // A name libpq would split at its blank or backslash reaches the setting whole.
    const QString nome = QStringLiteral("Op Teste\\%1").arg(getpid());
    scratch->exec(QStringLiteral("create role \"%1\" login password '%2'")
                      .arg(nome, ScratchDatabase::operatorPassword()));
    PGconn* outro = norva::test::connectAsHost(
        QStringLiteral("%1 user='%2'")
            .arg(scratch->operatorConnInfo(), QString(nome).replace("\\", "\\\\")));
    PGresult* r = PQexec(outro, "select norva.usuario()");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    EXPECT_EQ(QString::fromUtf8(PQgetvalue(r, 0, 0)), nome);
    PQclear(r);
    PQfinish(outro);
    scratch->exec(QStringLiteral("drop role \"%1\"").arg(nome));

    // The module's login opened without an operator records no one.
    PGconn* semOperador = norva::test::connectOrFail(
        scratch->connInfoAs("norva_user", qEnvironmentVariable("NORVA_DATABASE_ROLEPASSWORD")));
    EXPECT_EQ(estado(semOperador, "select norva.usuario()"), "28000");
    EXPECT_EQ(
        estado(semOperador, "insert into norva_pcp.lote_entrada (id_lote_entrada) values (8)"),
        "28000");
    PQfinish(semOperador);
}

TEST_F(SecurityTest, AnOlderDatabaseConvertsWhenTheSchemaIsLoadedAgain)
{
    // What an older load left: operators as members of the module's role, the role
    // password's hash table, its check and their owner.
    const QString antigo = QStringLiteral("T25_%1").arg(getpid());
    scratch->exec(
        QStringLiteral("create role \"%1\" login noinherit password '%2' in role norva_user")
            .arg(antigo, ScratchDatabase::operatorPassword()));
    scratch->exec("do $$ begin if not exists (select 1 from pg_roles where rolname ="
                  " 'norva_seguranca') then create role norva_seguranca nologin; end if; end $$");
    scratch->exec("create table norva.senha_papel (papel varchar(30) primary key, hash text);"
                  "alter table norva.senha_papel owner to norva_seguranca;"
                  "grant usage on schema norva to norva_seguranca;"
                  "create function norva.confere_senha_papel(p_senha text) returns void"
                  " language sql as 'select null::void';"
                  "alter function norva.confere_senha_papel(text) owner to norva_seguranca;"
                  "alter table norva_pcp.lote_entrada drop column usuario");
    scratch->exec("insert into norva_pcp.lote_entrada (id_lote_entrada) values (1)");

    scratch->recarregaEsquema();
    EXPECT_EQ(scratch->count("select count(*) from pg_auth_members"
                             " where roleid = 'norva_user'::regrole"),
              0);
    EXPECT_EQ(scratch->count("select count(*) from pg_roles where rolname = 'norva_seguranca'"), 0);
    EXPECT_TRUE(scratch->scalar("select to_regclass('norva.senha_papel')::text").isNull());
    EXPECT_TRUE(scratch->scalar("select to_regprocedure('norva.confere_senha_papel(text)')::text")
                    .isNull());
    // Boxes older than the user column name no one, not the loader.
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada where usuario is null"),
              1);
    // The former member's own login is now as bare as any operator's.
    PGconn* login = norva::test::connectOrFail(
        scratch->connInfoAs(antigo, ScratchDatabase::operatorPassword()));
    EXPECT_EQ(estado(login, "set role norva_user"), "42501");
    PQfinish(login);
    scratch->exec(QStringLiteral("drop role \"%1\"").arg(antigo));
    // The module still works on its session.
    EXPECT_EQ(RetornaUsuario(), "OPERADOR");
}

TEST_F(SecurityTest, DualCannotBeWritten)
{
    for (const char* sql : {"insert into dual values ('Y')", "delete from dual",
                            "update dual set dummy = 'Y'", "truncate dual"}) {
        TQuery q;
        q.SQL() << QString::fromLatin1(sql);
        EXPECT_THROW(q.ExecSQL(), EDatabaseError) << sql;
    }
    // Not even its owner adds a row.
    EXPECT_THROW(scratch->exec("insert into public.dual values ('Y')"), std::runtime_error);
    EXPECT_EQ(scratch->count("select count(*) from public.dual"), 1);
    TQuery q;
    q.SQL() << "select dummy from dual";
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0).asString(), "X");
    // So every NEXTVAL FROM DUAL takes one number.
    scratch->exec("create sequence norva_pcp.sq_teste_dual");
    scratch->exec("grant usage, select on norva_pcp.sq_teste_dual to norva_user");
    EXPECT_EQ(ProximoSequencial("norva_pcp.sq_teste_dual"), 1.0);
    EXPECT_EQ(ProximoSequencial("norva_pcp.sq_teste_dual"), 2.0);
}

TEST_F(SecurityTest, DefinerRoutinesRunAsNoSuperuserWithAPathOfTheirOwn)
{
    // Every SECURITY DEFINER routine of the schema: owned by a role that is not a
    // superuser, with a search path of its own.
    const int definers = scratch->count(
        "select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
        " where p.prosecdef and n.nspname like 'norva%'");
    EXPECT_GE(definers, 1);
    EXPECT_EQ(scratch->count(
                  "select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
                  " join pg_roles r on r.oid = p.proowner"
                  " where p.prosecdef and n.nspname like 'norva%'"
                  "   and not r.rolsuper and not r.rolcanlogin"
                  "   and exists (select 1 from unnest(p.proconfig) c"
                  "                where c = 'search_path=pg_catalog, pg_temp')"),
              definers);
}

TEST_F(SecurityTest, ASessionNeverReadsTheRowsOfADeadBackendWithItsPid)
{
    // Rows another backend left with the pid this session now has (its start differs):
    // written by the administrator's backend under the host connection's pid.
    const int pid = PQbackendPID(hostConnection);
    scratch->exec(QStringLiteral("insert into norva.norva_session_dados (sid, name, c_value,"
                                 " n_value) values (%1, '*BDE*LANGUAGE', '2', 0)")
                      .arg(pid));
    scratch->exec(
        QStringLiteral("insert into norva.clausula_in_dados (sid, chave, numero) values (%1, 7, 1)")
            .arg(pid));
    scratch->exec(QStringLiteral("insert into norva_fis.inconsistencia_contabilizacao_dados"
                                 " (sid, chave) values (%1, 'morta')")
                      .arg(pid));
    EXPECT_EQ(LeParametrosSessao(), "");
    TQuery q;
    q.SQL() << "select (select count(*) from norva.clausula_in where chave = 7),"
               " (select count(*) from norva_fis.inconsistencia_contabilizacao)";
    q.Open();
    EXPECT_EQ(q.Fields(0).asInteger(), 0);
    EXPECT_EQ(q.Fields(1).asInteger(), 0);
    // The dead session's rows are left alone, and this session's own are its own.
    EXPECT_EQ(scratch->count("select count(*) from norva.norva_session_dados"), 1);
    InsereClausulaIn(7, 5);
    q.Close();
    q.Open();
    EXPECT_EQ(q.Fields(0).asInteger(), 1);
    TQuery minhas;
    minhas.SQL() << "insert into norva.norva_session (name, c_value, n_value)"
                    " values ('*BDE*LANGUAGE', '3', 0)";
    minhas.ExecSQL();
    EXPECT_EQ(LeParametrosSessao(), "LANGUAGE=3\r\n");
    EXPECT_EQ(scratch->count("select count(*) from norva.norva_session_dados"), 1);
}
