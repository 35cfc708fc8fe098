/*
 * Checks the list of products that a running order has to make in one process step, read from a
 * scratch database. Each test refreshes the model with an order, a step, a terminal filter, a
 * station name and a sort order, then reads its rows. The model stays alive between refreshes,
 * which is how the tests see whether the current product survives a new sort.
 */
#include "OrdemFixture.h"
#include "ProdutosProcessoModel.h"

#include <QAbstractItemModelTester>

using namespace norva;
using namespace norva::test;

namespace {

// Order 1, running (an open time record in A), with three products for step 4: 1001 with
// 1234.5 kg of 2000 made, 1002 with 300 kg of 200 (more than asked), 1003 closed with
// nothing made; and 1001 for step 5. Only 1002 is assigned to this terminal.
class ProdutosProcessoTest : public OrdemTest
{
protected:
    void SetUp() override
    {
        OrdemTest::SetUp();
        criaOrdem(1, "'2026-03-10'", 1);
        criaItem(11, 1, 1, 1, "P", 2000);
        criaItem(12, 1, 2, 2, "P", 200);
        criaItem(13, 1, 3, 3, "U", 10);
        criaItem(14, 1, 1, 4, "P", 50);
        // The first update puts every item in step 4 and the second moves item 14 to step 5, so
        // their order matters. Lots 1 and 2 both belong to item 11 and add up to 1000 + 234.5 =
        // 1234.5 kg.
        scratch->exec(
            "UPDATE norva_pcp.item_tabela_pcp SET id_processo = 4;"
            "UPDATE norva_pcp.item_tabela_pcp SET id_processo = 5 WHERE id_item_tabela_pcp = 14;"
            "UPDATE norva_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 13;"
            "INSERT INTO norva_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp,"
            "  situacao) VALUES (1, 1, 'A');"
            "INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, peso, id_tabela_pcp,"
            "  id_item_tabela_pcp, sequencial_produto) VALUES"
            "  (1, 1000, 1, 11, 1), (2, 234.5, 1, 11, 1), (3, 300, 1, 12, 2);"
            "INSERT INTO norva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, "
            "estacao)"
            "  VALUES (1, 1, 'ESTACAO01');"
            "INSERT INTO norva_pcp.linha_producao_proc_terminal (id_linha_producao_proc_term,"
            "  id_parametro_balanca, tipo) VALUES (1, 1, 'S');"
            "INSERT INTO norva_pcp.linha_proc_terminal_produto (id_linha_producao_proc_term,"
            "  sequencial_produto) VALUES (1, 2)");
        // The tester follows the model through every later refresh and checks that its signals and
        // indexes agree. In Warning mode it logs a breach and doesn't fail the test.
        tester = std::make_unique<QAbstractItemModelTester>(
            &modelo, QAbstractItemModelTester::FailureReportingMode::Warning);
    }

    QStringList codigos() const
    {
        QStringList lista;
        for (int i = 0; i < modelo.rowCount(); ++i)
            lista << modelo.linha(i).codigoProduto;
        return lista;
    }

    TProdutosProcessoModel modelo;
    // Declared after the model so that it is destroyed first, while the model it watches still
    // exists.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

// Most produced goes by weight: 1234.5, 300 and 0 kg. By percentage 1002 with 150 would come
// first.
TEST_F(ProdutosProcessoTest, ThreeSortOrdersAndTheCurrentProductKept)
{
    const struct
    {
        TOrdemProdutosProcesso ordem;
        QStringList esperado;
    } casos[] = {
        {TOrdemProdutosProcesso::DESCRICAO, {"1002", "1003", "1001"}},
        {TOrdemProdutosProcesso::CODIGO_PRODUTO, {"1001", "1002", "1003"}},
        {TOrdemProdutosProcesso::MAIS_PRODUZIDO, {"1001", "1002", "1003"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.ordem));
        modelo.atualiza(1, 4, 0, "ESTACAO01", c.ordem);
        EXPECT_EQ(codigos(), c.esperado);
    }
    // 1003 is in row 2 here and in row 1 once sorted by description. The selection must follow the
    // product and not the row number.
    modelo.setAtual(modelo.rowCount() - 1);
    EXPECT_EQ(modelo.codigoAtual(), "1003");
    modelo.atualiza(1, 4, 0, "ESTACAO01", TOrdemProdutosProcesso::DESCRICAO);
    EXPECT_EQ(modelo.atual(), 1);
    EXPECT_EQ(modelo.codigoAtual(), "1003");
}

// 1234.5 / 2000 is 61.725 percent, rounded to 61.73, and the two lots count as two boxes. The
// percentage isn't capped: 300 of 200 kg gives 150.
TEST_F(ProdutosProcessoTest, ProducedAgainstPlannedWithTheirPercentage)
{
    modelo.atualiza(1, 4, 0, "ESTACAO01", TOrdemProdutosProcesso::CODIGO_PRODUTO);
    ASSERT_EQ(modelo.rowCount(), 3);
    const auto& picanha = modelo.linha(0);
    EXPECT_EQ(picanha.descricaoPercentual, "1.234,5 / 2.000,0 KG");
    EXPECT_DOUBLE_EQ(picanha.percentualProduzido, 61.73);
    EXPECT_EQ(picanha.caixas, 2);
    EXPECT_EQ(modelo.data(modelo.index(0), TProdutosProcessoModel::PercentualRole).toDouble(),
              61.73);
    EXPECT_DOUBLE_EQ(modelo.linha(1).percentualProduzido, 150);
    // Closed: 100 whatever was made; counted in units, planned weight is units x 5 kg.
    EXPECT_DOUBLE_EQ(modelo.linha(2).percentualProduzido, 100);
    EXPECT_DOUBLE_EQ(modelo.linha(2).pesoProduzir, 50);
    EXPECT_DOUBLE_EQ(modelo.linha(2).pecasProduzir, 10);
}

TEST_F(ProdutosProcessoTest, StepTerminalAndRunningOrderFilter)
{
    modelo.atualiza(1, 5, 0, "ESTACAO01", TOrdemProdutosProcesso::DESCRICAO);
    EXPECT_EQ(codigos(), QStringList{"1001"});
    // With the third argument at 1 only products assigned to the named station remain. A station
    // without assignments, as below, gets an empty list and not the full one.
    modelo.atualiza(1, 4, 1, "ESTACAO01", TOrdemProdutosProcesso::DESCRICAO);
    EXPECT_EQ(codigos(), QStringList{"1002"});
    modelo.atualiza(1, 4, 1, "ESTACAO02", TOrdemProdutosProcesso::DESCRICAO);
    EXPECT_TRUE(codigos().isEmpty());
    // A stopped order lists nothing.
    scratch->exec("UPDATE norva_pcp.historico_horas_tabela_pcp SET situacao = 'P'");
    modelo.atualiza(1, 4, 0, "ESTACAO01", TOrdemProdutosProcesso::DESCRICAO);
    EXPECT_EQ(modelo.rowCount(), 0);
}
