// The change-of-lot validation on the demo station without a window: which lots a typed
// number names for this line, station kind, operation and user.

#include "AlteraLote.h"
#include "EstacaoFixture.h"

using namespace norva;
using norva::test::EstacaoTest;

namespace {

// Lots of the demo user beside the demo's 42: 43 weighs, 44 of company 2, 45 another
// operation, 46 another station kind; 47 is nobody's.
const char* const kLotes = R"(
insert into norva_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao,
    origem, operacao, valida_peso, valida_qtde_peca)
values (43, 1, 43, 'LOTE PESADO', 'P', 'PR', 1, 0), (44, 2, 44, 'OUTRA EMPRESA', 'P', 'PR', 0, 1),
       (45, 1, 45, 'RECLASSIFICA', 'P', 'RC', 0, 0), (46, 1, 46, 'MIUDOS', 'M', 'PR', 0, 0),
       (47, 1, 47, 'DE NINGUEM', 'P', 'PR', 0, 0);
insert into norva_pcp.parametro_lote_usuario (id_parametro_lote, usuario)
select l.id, u.usuario from norva_pcp.parametro_lote_usuario u, (values (43), (44), (45), (46)) l(id)
 where u.id_parametro_lote = 1;
)";

class AlteraLoteTest : public EstacaoTest
{
protected:
    void SetUp() override
    {
        EstacaoTest::SetUp();
        scratch->exec(QString::fromUtf8(kLotes));
        cria();
        ASSERT_TRUE(mostra());
    }
};

TEST_F(AlteraLoteTest, ALotIsValidForTheLinesCompanyKindOperationAndUser)
{
    struct Caso
    {
        double empresaLinha;
        const char* numero;
        double parametroLote; // 0: refused
    } const casos[] = {
        {1, "43", 43},
        {1, " 42 ", 1},
        {1, "44", 0},
        {1, "45", 0},
        {1, "46", 0},
        {1, "47", 0},
        {1, "", 0},
        {1, "4x", 0},
        // The line's company decides, not the session's (company 1).
        {2, "44", 44},
        {2, "43", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.empresaLinha) + " " + c.numero);
        TContextoEstacao contexto = test::contextoDemo();
        contexto.codigoEmpresa = c.empresaLinha;
        estacao->setContexto(contexto);
        janela.mensagensEstacao.clear();
        const QString antes = janela.texto(TControle::Label22);
        TAlteraLote lote(*estacao);
        const std::optional<TTrocaLote> t = lote.valida(c.numero);
        EXPECT_EQ(t ? t->parametroLote : 0, c.parametroLote);
        if (t) {
            EXPECT_TRUE(janela.mensagensEstacao.empty());
            EXPECT_FALSE(t->confirmado) << "only the dialog's OK confirms";
        } else {
            ASSERT_EQ(janela.mensagensEstacao.size(), 1u);
            EXPECT_EQ(janela.mensagensEstacao[0].linha1,
                      "Lote inválido ou não permitido para o usuário!");
            EXPECT_TRUE(janela.mensagensEstacao[0].vermelho);
        }
        // Validation writes nothing into the station.
        EXPECT_EQ(janela.texto(TControle::Label22), antes);
    }
}

TEST_F(AlteraLoteTest, TheWeightCheckFollowsTheLotsValidaPesoAlone)
{
    TAlteraLote lote(*estacao);
    const std::optional<TTrocaLote> t = lote.valida("43");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->validaPesoMinimoMaximo);
    EXPECT_EQ(t->validaQtdePeca, 0);
    EXPECT_EQ(t->numeroDigitado, "43");
    EXPECT_EQ(t->descricao, "LOTE PESADO");
}

} // namespace
