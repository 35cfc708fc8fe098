/*
 * Checks which products the lookup offers for a station's context and that its statement carries
 * values as parameters. The query built from the context is opened in the real lookup dialog,
 * where a queued reply records the listed codes and makes the choice. The data mixes the line's
 * own order, the company's default order on another line, a blocked material and a description
 * full of quotes.
 */
#include "PesquisaProduto.h"
#include "Modal.h"
#include "OrdemFixture.h"
#include "TF_PesquisaGlobal5.h"
#include "TQueryModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace norva;
using namespace norva::test;

namespace {

// Line 10 has order 1 with 1001 (step 4) and a product whose description is written to
// break a statement that pastes text; the company's default order 2, of another line,
// has 1002; 1003 is in order 1 but its material is blocked.
class PesquisaProdutoTest : public OrdemTest
{
protected:
    void SetUp() override
    {
        OrdemTest::SetUp();
        // Materials 8 and 9 have the same two history entries in opposite order, so the latest one
        // has to decide: 8 ends in B and its product stays out, 9 ends in L and its product is
        // listed.
        scratch->exec(
            "INSERT INTO norva_ven.produto (sequencial_produto, codigo_produto, descricao,"
            "  codigo_material) VALUES (4, '1004', 'O''Brien''; DROP TABLE norva_ven.produto; --', "
            "9);"
            "UPDATE norva_ven.produto SET codigo_material = 8 WHERE sequencial_produto = 3;"
            "INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao)"
            "  VALUES (20, 1, 'LINHA 20');"
            "INSERT INTO norva_mat.historico_bloqueio_material VALUES (1, 8, 'L'), (2, 8, 'B'),"
            "  (3, 9, 'B'), (4, 9, 'L');"
            "UPDATE norva_pcp.parametros SET id_tabela_pcp_padrao = 2");
        criaOrdem(1, "'2026-03-10'", 1);
        criaItem(11, 1, 1, 3);
        criaItem(13, 1, 3, 1);
        criaItem(14, 1, 4, 2);
        scratch->exec("UPDATE norva_pcp.item_tabela_pcp SET id_processo = 4"
                      " WHERE id_item_tabela_pcp = 11");
        scratch->exec("INSERT INTO norva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa,"
                      " id_linha_producao, situacao) VALUES (2, 1, 20, 'A')");
        criaItem(21, 2, 2, 1);
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    }

    void TearDown() override
    {
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal5 = nullptr;
        RespostasModais::limpa();
        OrdemTest::TearDown();
    }

    // The codes the lookup lists, and the one chosen after searching for texto.
    QStringList abre(const TContextoOrdem& contexto, const QString& texto, QVariant& escolhido)
    {
        QStringList listados;
        // Must be queued before Open, which returns after the dialog has closed. With no text the
        // current row is confirmed; otherwise the description is searched and Localizar has to
        // deliver the row by itself.
        RespostasModais::enfileira([&](QDialog&) {
            TQueryModel* m = F_PesquisaGlobal5->modelo();
            for (int l = 0; l < m->rowCount(); ++l)
                listados << m->valor(l, 0).toString();
            if (texto.isEmpty()) {
                F_PesquisaGlobal5->Confirma();
                return;
            }
            F_PesquisaGlobal5->ComboBox1->setCurrentText("Descrição");
            F_PesquisaGlobal5->ComboBox2->setCurrentIndex(2);
            F_PesquisaGlobal5->RadioIdentico->setChecked(true);
            F_PesquisaGlobal5->Word_Search->setText(texto);
            F_PesquisaGlobal5->Localizar();
        });
        const TConsultaPesquisa c = pesquisaProduto(contexto);
        F_PesquisaGlobal5->Open(c.sql, c.parametros, 1, escolhido);
        return listados;
    }
};

} // namespace

TEST_F(PesquisaProdutoTest, ValuesTravelAsBindsAndQuotesAreJustText)
{
    const TConsultaPesquisa c = pesquisaProduto(ordem->contexto);
    EXPECT_FALSE(c.sql.contains("10")) << "the line is not written into the statement";
    EXPECT_TRUE(c.sql.contains(":id_linha_producao"));

    QVariant escolhido;
    const QStringList listados = abre(ordem->contexto, "O'Brien'; DROP", escolhido);
    // The order follows the item priorities 1, 2 and 3; 1003, also priority 1, is missing because
    // of its material.
    EXPECT_EQ(listados, (QStringList{"1002", "1004", "1001"}));
    EXPECT_EQ(escolhido.toString(), "1004");
    // The fixture's three products and 1004 are still there, so the quoted text ran as no
    // statement.
    EXPECT_EQ(scratch->count("SELECT count(*) FROM norva_ven.produto"), 4);
}

TEST_F(PesquisaProdutoTest, StepPanelFiltersByTheStep)
{
    // Works on a copy, leaving the fixture's context as it was. Step 4 is set on item 11 alone, so
    // the default order's 1002 drops out as well.
    TContextoOrdem contexto = ordem->contexto;
    contexto.etapasVisiveis = true;
    contexto.idProcesso = 4;
    QVariant escolhido;
    EXPECT_EQ(abre(contexto, {}, escolhido), QStringList{"1001"});
    EXPECT_EQ(escolhido.toString(), "1001");
}
