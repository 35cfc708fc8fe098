// The schema's security: what an operator's own login may do, the one-row DUAL, the role
// password and its check, and rows private to a session.

#include "Exceptions.h"
#include "Norva.h"
#include "Query.h"
#include "SessionSetup.h"
#include "TestDatabase.h"

#include <libpq-fe.h>

using namespace norva;
using norva::test::DbTest;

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

TEST_F(SecurityTest, AnOperatorsOwnLoginCannotTouchTheModuleTables)
{
    scratch->exec("insert into norva_pcp.lote_entrada (id_lote_entrada, peso) values (1, 10)");
    EXPECT_EQ(scratch->scalar("select rolinherit::text from pg_roles where rolname = 'OPERADOR'")
                  .toString(),
              "false");
    PGconn* login = norva::test::connectOrFail(scratch->operatorConnInfo());
    EXPECT_EQ(estado(login, "insert into norva_pcp.lote_entrada (id_lote_entrada, peso)"
                            " values (2, 20)"),
              "42501");
    EXPECT_EQ(estado(login, "delete from norva_pcp.lote_entrada"), "42501");
    EXPECT_EQ(estado(login, "select * from norva_pcp.lote_entrada"), "42501");
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 1);
    // A wrong role password leaves the login as it was.
    try {
        enterModuleRole(login, "ERRADA");
        ADD_FAILURE() << "a wrong role password was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith("ORA-01979")) << e.message().toStdString();
    }
    EXPECT_EQ(estado(login, "delete from norva_pcp.lote_entrada"), "42501");
    // Once the role is entered, the module's work is allowed.
    enterModuleRole(login, qEnvironmentVariable("NORVA_DATABASE_ROLEPASSWORD"));
    EXPECT_EQ(estado(login, "delete from norva_pcp.lote_entrada"), "");
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 0);
    PQfinish(login);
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

TEST_F(SecurityTest, TheRolePasswordIsASaltedHashCheckedByANonSuperuser)
{
    const QString hash =
        scratch->scalar("select hash from norva.senha_papel where papel = 'NORVA_USER'").toString();
    EXPECT_TRUE(hash.startsWith("$2a$")) << hash.toStdString(); // Blowfish crypt
    const QString senha = qEnvironmentVariable("NORVA_DATABASE_ROLEPASSWORD");
    EXPECT_FALSE(hash.contains(senha));
    EXPECT_NE(hash, scratch->scalar("select encode(sha256(convert_to('" + senha +
                                    "', 'UTF8')), 'hex')")
                        .toString());
    // The same password hashed again gets another salt.
    EXPECT_NE(hash, scratch->scalar("select norva_cripto.crypt('" + senha +
                                    "', norva_cripto.gen_salt('bf', 8))")
                        .toString());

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
    EXPECT_EQ(scratch->scalar("select r.rolname from pg_proc p join pg_roles r on r.oid ="
                              " p.proowner where p.oid ="
                              " 'norva.confere_senha_papel(text)'::regprocedure")
                  .toString(),
              "norva_seguranca");

    // The module's role cannot read the hash.
    TQuery q;
    q.SQL() << "select hash from norva.senha_papel";
    EXPECT_THROW(q.Open(), EDatabaseError);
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
