/*
 * Checks what changing the production line does to a running station: scales, production button,
 * label, automatic weighing and product entry. Each case starts the station on the demo line,
 * leaves traces of work in progress, and calls trocaLinha with a context for another line. Whether
 * the scales were rebuilt is seen from the lifetime of the old device object, not from its
 * settings.
 */
#include "TrocaLinha.h"
#include "EstacaoFixture.h"
#include "OrdemProducao.h"

#include <QPointer>

using namespace norva;
using namespace norva::test;

namespace {

// The first three fields make up the new context; the others are what the station must show after
// the change.
struct CasoLinha
{
    double empresa;
    double linha;
    const char* origem;
    bool reconstroiBalancas;
    bool producaoLiberada;
    const char* rotulo;
};

// After the demo start-up, the operator changes to line 11 of the same company (giblets,
// automatic weighing on), line 20 of company 2 (which has a scale for this terminal) or
// line 30 of company 3 (none).
class TrocaLinhaTest : public EstacaoTest, public ::testing::WithParamInterface<CasoLinha>
{
protected:
    void SetUp() override
    {
        EstacaoTest::SetUp();
        scratch->carregaDemo();
        // The update runs before the inserts, so it reaches only the parameter rows that already
        // exist. Company 2 gets a scale for ESTACAO01 and company 3 deliberately gets none.
        scratch->exec(
            "UPDATE norva_pcp.parametros SET impressao_automatica_miudos = 1;"
            "INSERT INTO norva_fis.empresa (codigo_empresa, razao_social)"
            "  VALUES (2, 'E2'), (3, 'E3');"
            "INSERT INTO norva_pcp.parametros (id_parametros, codigo_empresa, producao)"
            "  VALUES (2, 2, 1), (3, 3, 1);"
            "INSERT INTO norva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa,"
            "  estacao, terminal_sem_porta_serial) VALUES (2, 2, 'ESTACAO01', 0);"
            "INSERT INTO norva_pcp.parametro_balanca_item (id_parametro_balanca_item,"
            "  id_parametro_balanca, id_balanca, padrao, porta) VALUES (2, 2, 1, 1, 'SCALE')");
    }
};

} // namespace

TEST_P(TrocaLinhaTest, AnotherLinesCompanyRebuildsTheScales)
{
    const CasoLinha& c = GetParam();
    cria();
    ASSERT_TRUE(mostra());
    ASSERT_TRUE(janela.habilitado(TControle::B_Producao));
    // Leaves the product field open and filled, so that finding it empty and locked later is an
    // effect of the change.
    janela.habilita(TControle::Edit2, true);
    janela.defineTexto(TControle::Edit2, "1001");
    extensao.chamadas.clear();
    // A QPointer turns null when its object is destroyed, so it shows a rebuild even if a new
    // device were to get the same address.
    const QPointer<QObject> dispositivoAntes = listaBalancas.dispositivoBalanca(0);
    ASSERT_TRUE(dispositivoAntes);
    TJanelaOrdem semJanela;
    TOrdemProducao ordem(semJanela);

    TContextoEstacao novo = contextoDemo();
    novo.codigoEmpresa = c.empresa;
    novo.idLinhaProducao = c.linha;
    novo.descricaoLinha = QString::fromLatin1(c.origem);
    novo.v_origem = QString::fromLatin1(c.origem);
    trocaLinha(*estacao, ordem, novo);

    EXPECT_EQ(dispositivoAntes.isNull(), c.reconstroiBalancas);
    EXPECT_EQ(listaBalancas.quantidade(), c.empresa == 3 ? 0 : 1);
    EXPECT_EQ(janela.habilitado(TControle::B_Producao), c.producaoLiberada);
    // A message appears exactly when production is not released, so the operator is told why the
    // button is locked.
    EXPECT_EQ(janela.textosMensagens().isEmpty(), c.producaoLiberada);
    EXPECT_EQ(janela.texto(TControle::Label15), QString::fromUtf8(c.rotulo));
    // Only the giblets setting was switched on, so the tick must follow the new line's origin.
    EXPECT_EQ(janela.marcado(TControle::CheckBox2), QByteArray(c.origem) == "M");
    EXPECT_EQ(janela.texto(TControle::Edit2), "");
    EXPECT_FALSE(janela.habilitado(TControle::Edit2));
    EXPECT_EQ(ordem.Q_OrdemProducao().rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Linhas, TrocaLinhaTest,
                         ::testing::Values(CasoLinha{1, 11, "M", false, true, "Miúdos"},
                                           CasoLinha{2, 20, "E", true, true, "Embutidos"},
                                           CasoLinha{3, 30, "D", true, false, "Desossa"}));
