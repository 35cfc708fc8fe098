/*
 * Checks the balance between heads deboned for an order and the pieces made from them, for one
 * product and for the others of its group. The rows are laid out so that some must be left out of
 * each sum.
 */
#include "OrdemFixture.h"
#include "RastreabilidadePecas.h"

using namespace norva;
using namespace norva::test;

namespace {

// Order 1 makes 1001 (group 1, factor 2) and 1002 (group 1, no factor); group 1 is made of
// group 7, whose product 1003 was deboned three times for the order on line 10 ("D").
class RastreabilidadeTest : public OrdemTest
{
protected:
    // Deboning rows 1 to 3 are for product 3, in the raw material group; row 4 is for product 1
    // and must not be counted as a head.
    void SetUp() override
    {
        OrdemTest::SetUp();
        criaOrdem(1, "'2026-03-10'", 1);
        criaItem(11, 1, 1);
        criaItem(12, 1, 2);
        scratch->exec(
            "UPDATE norva_ven.produto SET id_grupo = 1 WHERE sequencial_produto IN (1, 2);"
            "UPDATE norva_ven.produto SET id_grupo = 7 WHERE sequencial_produto = 3;"
            "UPDATE norva_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 2"
            "  WHERE id_item_tabela_pcp = 11;"
            "INSERT INTO norva_pcp.grupo_materia_prima VALUES (1, 7);"
            "INSERT INTO norva_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp,"
            "  id_linha_producao) VALUES (1, 1, 10);"
            "INSERT INTO norva_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao,"
            "  sequencial_produto) VALUES (1, 1, 3), (2, 1, 3), (3, 1, 3), (4, 1, 1);"
            "INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp,"
            "  id_item_tabela_pcp, sequencial_produto, quantidade, producao) VALUES"
            "  (1, 1, 11, 1, 4, 1), (2, 1, 11, 1, 9, 0), (3, 1, 12, 2, 3, 1)");
    }
};

} // namespace

// 1002 has no factor, so its 3 pieces count one for one in the group figure, which leaves out 1001
// itself. The rest is 3 - 2 - 3 = -2 and may go below zero.
TEST_F(RastreabilidadeTest, HeadsInAgainstPiecesOut)
{
    const auto r = abreRastreabilidadePecas("1001", 11);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->pecasTotais.toDouble(), 3);
    // 4 / 2 + 0.49999 rounds to 2; the box not of production does not count.
    EXPECT_EQ(r->produzidas.toDouble(), 2);
    EXPECT_EQ(r->produzidasGrupo.toDouble(), 3);
    EXPECT_EQ(r->restante.toDouble(), -2);
}

// A factor of zero can't divide the pieces, so the caller gets no value and must test for that
// before reading any figure.
TEST_F(RastreabilidadeTest, FactorZeroLeavesTheGroupEmpty)
{
    scratch->exec("UPDATE norva_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 0");
    EXPECT_FALSE(abreRastreabilidadePecas("1001", 11).has_value());
    EXPECT_TRUE(padroes.isEmpty());
}
