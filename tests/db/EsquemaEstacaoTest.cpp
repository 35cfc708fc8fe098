/*
 * Runs functions of the plant's SQL schema against a scratch database filled with demo data, and
 * checks the rows and values they return. The fixture loads the data and then stops the clock, so
 * results that depend on the time can be compared with fixed values. A test changes the demo rows
 * through scratch and reads the outcome through TQuery. The cases turn around order 100, its item
 * 1000 and product 1001.
 */
#include "Query.h"
#include "TestDatabase.h"

#include <optional>

using namespace norva;
using norva::test::DbTest;

namespace {

// The demo plant, its clock stopped on 10/03/2026 10:00 for the operator's session.
class EsquemaEstacaoTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        scratch->carregaDemo();
        // The last argument, false, makes set_config hold for the session and not just the current
        // transaction, so queries run later on the same connection still see the stopped clock.
        TQuery relogio;
        relogio.SQL() << "select set_config('norva.relogio_fixo', '2026-03-10 10:00:00', false)"
                         " from dual";
        relogio.Open();
    }

    // The function's name cannot be a bound parameter, so funcao is pasted into the text, while
    // the order goes as a value.
    QString situacao(const char* funcao, double ordem)
    {
        TQuery q;
        q.SQL() << QString("select norva_pcp.pkg_historico_horas_tabela_pcp__%1(:id) s from dual")
                       .arg(funcao);
        q.ParamByName("id").setAsFloat(ordem);
        q.Open();
        return q.FieldByName("s").asString();
    }
};

// The product details as the weighing cycle opens them.
struct DetalhesCaso
{
    const char* nome;
    const char* preparo; // fixture SQL run first
    double ordem;
    // 0 stands for no item: the test then binds a null.
    double item;
    const char* produto;
    // Besides the empty state, 0 expects a row whose order columns are null, and another number is
    // the id of the order expected in the row.
    std::optional<double> idTabelaPcp; // no value: no row expected
    double exigeEtiquetaInterna = 0;
};

class DetalhesProdutoTest : public EsquemaEstacaoTest,
                            public ::testing::WithParamInterface<DetalhesCaso>
{
};

} // namespace

TEST_P(DetalhesProdutoTest, OneRowForTheProductAndTheOrderItemThatMakesIt)
{
    const DetalhesCaso& c = GetParam();
    if (*c.preparo)
        scratch->exec(c.preparo);
    TQuery q;
    q.SQL() << "SELECT /*PRG# 4902*/ * FROM norva_pcp.detalhes_produto(:ORDEM_PRODUCAO,"
            << " :ID_ITEM_TABELA_PCP, :CODIGO_PRODUTO, :ORIGEM)";
    q.ParamByName("ORDEM_PRODUCAO").setAsFloat(c.ordem);
    // A missing item still has to be bound, so it goes as a null with a declared type. A missing
    // order, by contrast, is sent as the number 0.
    if (c.item)
        q.ParamByName("ID_ITEM_TABELA_PCP").setAsFloat(c.item);
    else
        q.ParamByName("ID_ITEM_TABELA_PCP").clear(TFieldType::ftFloat);
    q.ParamByName("CODIGO_PRODUTO").setAsString(c.produto);
    q.ParamByName("ORIGEM").setAsString("P");
    q.Open();
    // An assertion and not an expectation: the field checks below need the row to exist.
    ASSERT_EQ(q.RecordCount(), c.idTabelaPcp ? 1 : 0);
    if (!c.idTabelaPcp)
        return;
    EXPECT_EQ(q.FieldByName("DESCRICAO").asString(), "Picanha bovina resfriada");
    EXPECT_EQ(q.FieldByName("SEQUENCIAL_PRODUTO").asFloat(), 1.0);
    EXPECT_EQ(q.FieldByName("ID_EMBALAGEM").asFloat(), 1.0);
    EXPECT_EQ(q.FieldByName("PESO_BRUTO").asFloat(), 13.0);
    EXPECT_EQ(q.FieldByName("ORIGEM").asString(), "P");
    // 90 days after the stopped clock's date, 10/03/2026: 21 days left in March, 30 in April, 31
    // in May and 8 in June.
    EXPECT_EQ(q.FieldByName("DATA_VALIDADE").asDateTime(),
              QDateTime(QDate(2026, 6, 8), QTime(0, 0)));
    EXPECT_EQ(q.FieldByName("EXIGE_ETIQUETA_INTERNA").asFloat(), c.exigeEtiquetaInterna);
    // Without an order the product's own columns are filled, but those of the order and its item
    // stay null, so the checks that follow do not apply.
    if (*c.idTabelaPcp == 0) {
        EXPECT_TRUE(q.FieldByName("ID_TABELA_PCP").isNull());
        EXPECT_TRUE(q.FieldByName("ID_ITEM_TABELA_PCP").isNull());
        return;
    }
    EXPECT_EQ(q.FieldByName("ID_TABELA_PCP").asFloat(), *c.idTabelaPcp);
    EXPECT_EQ(q.FieldByName("ID_ITEM_TABELA_PCP").asFloat(), 1000.0);
    // Compared with the table and not with a constant, because one case changes the operation to
    // 'R' before the query.
    EXPECT_EQ(q.FieldByName("OPERACAO").asString(),
              scratch->scalar("select operacao from norva_pcp.tabela_pcp").toString());
    EXPECT_EQ(q.FieldByName("ID_PARAMETRO_LOTE").asFloat(), 1.0);
    EXPECT_EQ(q.FieldByName("TIPO_UNIDADE_MEDIDA").asString(), "P");
    EXPECT_EQ(q.FieldByName("QUANTIDADE_PRODUZIR").asFloat(), 1000.0);
}

// From OrderItem on, most cases differ from order 100, item 1000, product 1001 in one respect, and
// a mismatch of order or product or a concluded item gives no row. Internal labels are required in
// the case that ties the item to sales order 5 and sets the flag on the destination. With the
// operation at 'R' the answer is 0 although the product has its flag set.
INSTANTIATE_TEST_SUITE_P(
    Estacao, DetalhesProdutoTest,
    ::testing::Values(DetalhesCaso{"WithoutOrder", "", 0, 0, "1001", 0.0},
                      DetalhesCaso{"OrderItem", "", 100, 1000, "1001", 100.0},
                      DetalhesCaso{"AnotherOrder", "", 101, 1000, "1001", std::nullopt},
                      DetalhesCaso{"AnotherProduct", "", 100, 1000, "1002", std::nullopt},
                      DetalhesCaso{"UnknownProduct", "", 0, 0, "9999", std::nullopt},
                      DetalhesCaso{"ConcludedItem",
                                   "update norva_pcp.item_tabela_pcp set situacao = 'C'", 100, 1000,
                                   "1001", std::nullopt},
                      DetalhesCaso{"DestinationRequiresInternalLabels",
                                   "insert into norva_ven.ordem_venda values (5, 1);"
                                   "update norva_pec.destino_abate set exige_etiqueta_interna = 1;"
                                   "update norva_pcp.item_tabela_pcp set id_ordem_venda = 5",
                                   100, 1000, "1001", 100.0, 1},
                      DetalhesCaso{"OnlyProductionOrdersRequireThem",
                                   "update norva_ven.produto set exige_etiqueta_interna = 1;"
                                   "update norva_pcp.tabela_pcp set operacao = 'R'",
                                   100, 1000, "1001", 100.0, 0}),
    [](const auto& info) { return std::string(info.param.nome); });

// The updates have no where clause, so each one changes every history record. While a record is
// open, 'A' and 'S' both read as started and 'P' as stopped. Once data_fim is filled the order is
// finished, whatever letter the record still carries.
TEST_F(EsquemaEstacaoTest, AnOrderIsStartedWhileARecordInAOrSIsOpen)
{
    EXPECT_EQ(situacao("situacao_tabela_pcp", 100), "Iniciada");
    EXPECT_EQ(situacao("situacao_historico", 100), "A");
    scratch->exec("update norva_pcp.historico_horas_tabela_pcp set situacao = 'S'");
    EXPECT_EQ(situacao("situacao_tabela_pcp", 100), "Iniciada");
    scratch->exec("update norva_pcp.historico_horas_tabela_pcp set situacao = 'P'");
    EXPECT_EQ(situacao("situacao_tabela_pcp", 100), "Parada");
    scratch->exec("update norva_pcp.historico_horas_tabela_pcp set data_fim = data_inicio");
    EXPECT_EQ(situacao("situacao_tabela_pcp", 100), "Finalizada");
    EXPECT_EQ(situacao("situacao_historico", 100), "");
    EXPECT_EQ(situacao("situacao_tabela_pcp", 101), "Não Iniciada");
}

TEST_F(EsquemaEstacaoTest, AnOrderClosesWhenEveryItemIsConcluded)
{
    // Opening the select is what runs the function; its result is not read, and the effects are
    // checked in the tables.
    const auto encerra = [] {
        TQuery q;
        q.SQL() << "select norva_pcp.pkg_tabela_pcp__encerra_ordem_producao(:id) from dual";
        q.ParamByName("id").setAsFloat(100);
        q.Open();
    };
    // A second item, already concluded, beside one that is not: the first call must leave the
    // order open.
    scratch->exec("insert into norva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,"
                  " sequencial_produto, situacao) values (1001, 100, 2, 'C')");
    encerra();
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.tabela_pcp"
                             " where data_encerramento is null"),
              1);
    scratch->exec("update norva_pcp.item_tabela_pcp set situacao = 'C'");
    encerra();
    // The closing time is the fixture's stopped clock.
    EXPECT_EQ(scratch->scalar("select data_encerramento from norva_pcp.tabela_pcp").toString(),
              "2026-03-10 10:00:00");
    // Closing the order also ends its open hour records.
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.historico_horas_tabela_pcp"
                             " where data_fim is null"),
              0);
}

TEST_F(EsquemaEstacaoTest, ThePackagingWeightOfABox)
{
    // 0.6 of the box, 0.01 per piece wrapped, 0.05 of the collective wrap, and the tare.
    scratch->exec("update norva_ven.produto set embalagem_individual = 0.01,"
                  " embalagem_coletiva = 0.05 where sequencial_produto = 1");
    TQuery q;
    q.SQL() << "select norva_ven.peso_bruto_produto(1, 0, :pecas, 1, :tara) p from dual";
    q.ParamByName("pecas").setAsFloat(4);
    q.ParamByName("tara").setAsFloat(0.2);
    q.Open();
    // 0.6 + 4 pieces × 0.01 + 0.05 + 0.2 = 0.89.
    EXPECT_DOUBLE_EQ(q.FieldByName("p").asFloat(), 0.89);
}
