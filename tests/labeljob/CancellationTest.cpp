/*
 * Runs CancelaImpressao against a scratch database and checks which rows it leaves behind. SetUp
 * stores one box, id 5, on one shelf position, and job() builds a label job for that box whose two
 * flags choose whether the shelf, the box or both are undone. The tests then count boxes, freed
 * positions and the rows kept for unprinted boxes. A session setting marks a running cancellation,
 * and it has to read '0' again whether the deletion succeeded or was refused.
 */
#include "Exceptions.h"
#include "LabelJobFixture.h"
#include "Query.h"

using namespace norva;
using norva::test::LabelJobTest;

class CancelaImpressaoTest : public LabelJobTest
{
protected:
    // The id 5 used here for the box and the shelf position is the one job() puts in
    // idLoteEntradaGerado; change them together, or the cancellation finds no row.
    void SetUp() override
    {
        LabelJobTest::SetUp();
        scratch->exec(
            "insert into norva_pcp.lote_entrada (id_lote_entrada, numero_caixa) values (5, 'CX5');"
            "insert into norva_pcp.prateleira (id_prateleira, numero_prateleira) values (1, 1);"
            "insert into norva_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem,"
            "  id_lote_entrada) values (1, 1, 1, 5)");
    }

    std::unique_ptr<TGeraEtiquetaTesteira> job(bool prateleira, bool loteEntrada)
    {
        TEtiqueta e = etiquetaValida();
        e.atualizaPrateleira = prateleira;
        e.geraLoteEntrada = loteEntrada;
        e.idLoteEntradaGerado = 5.0;
        return jobDireto(e);
    }

    QString flagDaSessao() const
    {
        TQuery q;
        // With true as its second argument, current_setting gives null for a setting the session
        // never defined instead of raising an error. nullif also turns an empty value into null,
        // so both cases read as '0'.
        q.SQL() << "select coalesce(nullif(current_setting("
                   "'pkg_lote_entrada.v_cancelando_impressao', true), ''), '0') flag";
        q.Open();
        return q.FieldByName("flag").asString();
    }
};

TEST_F(CancelaImpressaoTest, FreesTheShelfAndDeletesTheBoxWithItsReason)
{
    job(true, true)->CancelaImpressao("03-Erro ao Imprimir Etiqueta");
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 0);
    EXPECT_EQ(scratch->count(
                  "select count(*) from norva_pcp.item_prateleira where id_lote_entrada is null"),
              1);
    EXPECT_EQ(scratch->scalar(
                  "select motivo || '/' || numero_caixa from norva_pcp.lote_entrada_nao_impresso"),
              "03-Erro ao Imprimir Etiqueta/CX5");
    EXPECT_EQ(flagDaSessao(), "0");

    // An ordinary deletion on the same session afterwards is not taken for a cancellation.
    scratch->exec("insert into norva_pcp.lote_entrada (id_lote_entrada) values (6)");
    TQuery d;
    d.SQL() << "delete from norva_pcp.lote_entrada where id_lote_entrada = 6";
    d.ExecSQL();
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso"), 1);
}

TEST_F(CancelaImpressaoTest, WithNeitherFlagNothingRuns)
{
    auto j = job(false, false);
    j->dataBaseNameThread = "sem_conexao"; // any statement would fail
    EXPECT_NO_THROW(j->CancelaImpressao("01-x"));
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 1);
}

TEST_F(CancelaImpressaoTest, OnlyTheShelfOrOnlyTheBox)
{
    job(true, false)->CancelaImpressao("01-x");
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 1);
    EXPECT_EQ(scratch->count(
                  "select count(*) from norva_pcp.item_prateleira where id_lote_entrada is null"),
              1);

    // Puts box 5 back on the position the first job freed. The second job then has a reference it
    // must leave alone: the box goes, the position still holds 5.
    scratch->exec("update norva_pcp.item_prateleira set id_lote_entrada = 5");
    job(false, true)->CancelaImpressao("02-y");
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 0);
    EXPECT_EQ(
        scratch->count("select count(*) from norva_pcp.item_prateleira where id_lote_entrada = 5"),
        1);
}

TEST_F(CancelaImpressaoTest, ARefusedDeletionReportsTheServerErrorAndLowersTheFlag)
{
    scratch->exec("create function norva_pcp.recusa() returns trigger language plpgsql as $$"
                  " begin raise exception 'ORA-20001: caixa em expedição'; end $$;"
                  "create trigger recusa before delete on norva_pcp.lote_entrada"
                  " for each row execute function norva_pcp.recusa()");
    // Both flags are set so that the shelf is released before the trigger refuses the box, which
    // shows that the refusal doesn't undo the release.
    auto j = job(true, true);
    try {
        j->CancelaImpressao("04-Falha na impressão");
        FAIL() << "the deletion was refused";
    } catch (const EDatabaseError& e) {
        // The comparison is exact: the text raised by the trigger, without the severity prefix or
        // context lines of a full PostgreSQL report.
        EXPECT_EQ(e.message(), "ORA-20001: caixa em expedição");
    }
    EXPECT_EQ(flagDaSessao(), "0");
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 1);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso"), 0);
    EXPECT_EQ(scratch->count(
                  "select count(*) from norva_pcp.item_prateleira where id_lote_entrada is null"),
              1)
        << "the shelf release before the deletion stays";
}
