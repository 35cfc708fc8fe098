/*
 * Checks how the tare of a weighing is built up from packaging, wraps, reel, hook, pieces,
 * recipient and rods, and how standard weight and automatic weighing follow from the product. The
 * product rows go into the scratch database first; inicia then creates and shows the station, and
 * entra runs the product details and tare steps in their order. Results are read from the controls
 * of janela and from estacao->estado, which those steps share. Control handlers are called
 * directly, after the test has set the control they act on. Two parameterised suites run one
 * scenario each over a table of products.
 */
#include "EstacaoFixture.h"
#include "Exceptions.h"
#include "FormatSettings.h"

using namespace norva;
using norva::test::EstacaoTest;

namespace {

// Packaging of the products below and the products themselves (sequence, code, packaging,
// individual wrap, collective wrap, classification, hook flag, reel, hook).
const char* const kProdutos = R"(
insert into norva_ven.embalagem (id_embalagem, peso, utiliza_embalagem_plastica,
                                 peso_embalagem_plastica)
values (50, 0.650, 1, 0.050), (51, 0.600, 0, 0), (52, 0.500, 0, 0);
insert into norva_ven.produto (sequencial_produto, codigo_produto, descricao, id_embalagem,
    embalagem_individual, embalagem_coletiva, tipo_classificacao, utiliza_gancheira,
    tara_carretilha, tara_gancheira, utiliza_recipiente_industrial, tara_vara, peso_liquido,
    permite_peso_padrao, tipo_peso_padrao)
values (50, 'PLAST', 'Com plástico', 50, 0.150, 0, null, 0, 0, 0, 0, 0, null, 0, null),
       (51, 'CCO', 'Carcaça', 51, 0, 0, 'CCO', 1, 0, 0, 0, 0, null, 0, null),
       (52, 'CCO-CARR', 'Carcaça com carretilha', 51, 0, 0, 'CCO', 1, 1.000, 0, 0, 0, null, 0,
        null),
       (53, 'CCO-SEM-GANCHO', 'Carcaça sem gancho', 51, 0, 0, 'CCO', 0, 0, 0, 0, 0, null, 0,
        null),
       (54, 'PECAS', 'Por peça', 52, 0.010, 0.100, null, 0, 0, 0, 0, 0, null, 0, null),
       (55, 'RECIP', 'Em recipiente', 51, 0, 0, null, 0, 0, 0, 1, 0.350, null, 0, null),
       (56, 'NEGATIVA', 'Tara negativa', 51, 0, -1.000, null, 0, 0, 0, 0, 0, null, 0, null),
       (57, 'FIXO', 'Peso fixo', 52, 0, 0, null, 0, 0, 0, 0, 0, 10.000, 1, 'A'),
       (58, 'VARIAVEL', 'Peso variável', 52, 0, 0, null, 0, 0, 0, 0, 0, 10.000, 1, 'V');
update norva_pcp.parametros set tara_carretilha = 0.800, tara_gancheira = 0.150;
insert into norva_pcp.recipiente_industrial (id_recipiente_industrial, codigo, descricao, peso)
values (7, 'A1', 'Carrinho', 2.000), (8, 'B2', 'Bandeja', 0.400);
)";

class TarasTest : public EstacaoTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next line already uses scratch.
        EstacaoTest::SetUp();
        scratch->exec(QString::fromUtf8(kProdutos));
    }

    // Brings the station up and leaves the piece field at 1, so a test that needs another count
    // must set it after this call. A changed context has to be passed in here, or handed over
    // later with setContexto.
    void inicia(const TContextoEstacao& contexto = test::contextoDemo())
    {
        cria(contexto);
        ASSERT_TRUE(mostra());
        janela.defineValor(TControle::AdrockSpinEdit1, 1);
    }

    // Product entry as far as the tares go: the details, then the tare.
    void entra(const QString& codigo)
    {
        // The order matters: the details opened for this code feed the tare steps, and the
        // recipient list must be set up before today's recipient is suggested. The total comes
        // last so that it counts the suggested recipient and rods.
        janela.defineTexto(TControle::Edit2, codigo);
        abreDetalhesProduto(estacao->Q_DetalhesProduto, 0, {}, codigo, estacao->estado.Origem);
        estacao->taras.configuraRecipienteIndustrial(codigo);
        estacao->taras.sugereRecipienteDoDia();
        estacao->taras.calculaTaraRecipiente();
    }
};

// One row of the tare table: the product, whether the line asks for pieces, the number in the
// piece field, and the three expected labels. The tares are texts with three decimals because they
// are compared with what the panel shows.
struct CasoTara
{
    const char* codigo;
    int informarPecas;
    double pecas;
    const char* tara;
    const char* carretilha;
    const char* gancheira;
};

// GoogleTest prints the parameter through this operator when a case fails, instead of dumping its
// bytes.
std::ostream& operator<<(std::ostream& os, const CasoTara& c)
{
    return os << c.codigo << " pecas " << c.pecas;
}

class TaraTabelaTest : public TarasTest, public ::testing::WithParamInterface<CasoTara>
{
};

} // namespace

TEST_P(TaraTabelaTest, TareShown)
{
    const CasoTara& c = GetParam();
    TContextoEstacao contexto = test::contextoDemo();
    // Set before inicia, so the station is created with the line's setting.
    contexto.informarQtdePecas = c.informarPecas;
    inicia(contexto);
    // Replaces the 1 that inicia left in the field, and does so before entra works out the tare.
    janela.defineValor(TControle::AdrockSpinEdit1, c.pecas);
    entra(QString::fromLatin1(c.codigo));
    EXPECT_EQ(janela.texto(TControle::lblTara), c.tara);
    EXPECT_EQ(janela.texto(TControle::lblCarretilha), c.carretilha);
    EXPECT_EQ(janela.texto(TControle::lblGancheira), c.gancheira);
    // The stored tare is formatted like the label, so rounding noise in the double cannot fail the
    // comparison.
    EXPECT_EQ(formatFloat("###0.000", estacao->estado.p_tara), c.tara);
}

INSTANTIATE_TEST_SUITE_P(
    Taras, TaraTabelaTest,
    ::testing::Values(
        // 0.800 total, 0.600 taken off for the plastic packaging.
        CasoTara{"PLAST", 1, 1, "0.200", "0.000", "0.000"},
        // Packaging 0.600, the parameters' reel 0.800 and hook 0.150.
        CasoTara{"CCO", 1, 1, "1.550", "0.800", "0.150"},
        CasoTara{"CCO-CARR", 1, 1, "1.750", "1.000", "0.150"},
        CasoTara{"CCO-SEM-GANCHO", 1, 1, "1.400", "0.800", "0.000"},
        // 0.500 + pieces × 0.010 + 0.100.
        CasoTara{"PECAS", 1, 12, "0.720", "0.000", "0.000"},
        CasoTara{"PECAS", 1, 3, "0.630", "0.000", "0.000"},
        // A line that does not ask for pieces weighs one piece, whatever the field shows.
        CasoTara{"PECAS", 0, 12, "0.610", "0.000", "0.000"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them to
        // be unique. The hyphens therefore go, and the piece count and flag keep the three PECAS
        // rows apart, as in PECAS_12_1, PECAS_3_1 and PECAS_12_0.
        return QString::fromLatin1(info.param.codigo).remove('-').toStdString() + "_" +
               std::to_string(int(info.param.pecas)) + "_" +
               std::to_string(info.param.informarPecas);
    });

TEST_F(TarasTest, PlasticPackagingIsAddedBackOnTheLabel)
{
    inicia();
    entra("PLAST");
    const TEstadoEstacao& e = estacao->estado;
    // The external packaging and its plastic part are kept beside p_tara, because p_tara alone no
    // longer shows what was taken off. With them the label gets back to 0.200 - 0.050 + 0.650 =
    // 0.800.
    EXPECT_DOUBLE_EQ(e.taraAgregada, 0.650);
    EXPECT_DOUBLE_EQ(e.peso_embalagem_agregado, 0.050);
    // The label's tare: shown tare without the plastic, with the external packaging.
    EXPECT_EQ(formatFloat("0.000", e.p_tara - e.peso_embalagem_agregado + e.taraAgregada), "0.800");
    EXPECT_EQ(janela.texto(TControle::DBText1), "0.650");
    EXPECT_EQ(janela.texto(TControle::DBText6), "0.050");
    EXPECT_EQ(janela.texto(TControle::DBText2), "0.150");
    EXPECT_EQ(janela.valor(TControle::NumEdit2), 0.650);
}

TEST_F(TarasTest, APieceFieldClosedAfterAProductWithTwelvePiecesWeighsOnePiece)
{
    // Kept in a variable because the same context is changed and handed to the running station
    // further down.
    TContextoEstacao contexto = test::contextoDemo();
    inicia(contexto);
    janela.defineValor(TControle::AdrockSpinEdit1, 12);
    entra("PECAS");
    EXPECT_EQ(janela.texto(TControle::lblTara), "0.720");
    // The next line does not ask for pieces; the field still shows 12.
    contexto.informarQtdePecas = 0;
    // The station stays open and the piece field is not touched, so only the new context can
    // change the result. One piece gives 0.500 + 0.010 + 0.100 = 0.610, where twelve gave 0.720.
    estacao->setContexto(contexto);
    entra("PECAS");
    EXPECT_EQ(janela.texto(TControle::lblTara), "0.610");
}

TEST_F(TarasTest, ANegativeTareChangesNeitherTareNorPanel)
{
    inicia();
    // A valid product goes first, so that there are known values the refused one could overwrite.
    entra("PLAST");
    ASSERT_EQ(janela.texto(TControle::lblTara), "0.200");
    janela.defineTexto(TControle::Edit2, "NEGATIVA");
    // Only the details are opened here, not the whole of entra, so that the exception can be
    // pinned to the one call below. The product's tare would be 0.600 - 1.000 = -0.400.
    abreDetalhesProduto(estacao->Q_DetalhesProduto, 0, {}, "NEGATIVA", "P");
    EXPECT_THROW(estacao->taras.Atualiza_Tara(), EAbort);
    EXPECT_EQ(janela.textosMensagens(),
              QStringList{"O valor da tara não pode ser menor que zero! Verifique no cadastro do "
                          "produto os pesos das embalagens e taras cadastradas!"});
    EXPECT_EQ(janela.texto(TControle::lblTara), "0.200");
    // State and panel must still agree on the values of PLAST: the refusal has to come before
    // anything is stored or shown.
    EXPECT_DOUBLE_EQ(estacao->estado.p_tara, 0.200);
    EXPECT_DOUBLE_EQ(estacao->estado.taraAgregada, 0.650);
    EXPECT_EQ(janela.texto(TControle::DBText1), "0.650");
}

TEST_F(TarasTest, RecipientAndRods)
{
    inicia();
    // The rods are entered before the product, since entra already multiplies them: 3 × 0.350 =
    // 1.050.
    janela.defineValor(TControle::edtVaras, 3);
    entra("RECIP");
    EXPECT_TRUE(janela.visivel(TControle::pnlTaraRecipienteIndustrial));
    EXPECT_TRUE(janela.habilitado(TControle::B_Tara));
    EXPECT_EQ(janela[TControle::GroupBox2].altura, 174);
    EXPECT_EQ(janela[TControle::cmbRecipienteIndustrial].itens,
              (QStringList{"Carrinho", "Bandeja"}));
    // The first recipient of the list is preselected when none is suggested; here that is Carrinho
    // with 2.000.
    EXPECT_EQ(janela.indice(TControle::cmbRecipienteIndustrial), 0);
    EXPECT_EQ(janela.texto(TControle::lblTaraRecipiente), "2.000");
    EXPECT_EQ(janela.texto(TControle::lblTaraVara), "1.050");
    // This total already contains the rods, 2.000 + 1.050 = 3.050, so adding vTaraTotalVara to it
    // would count them twice.
    EXPECT_DOUBLE_EQ(estacao->estado.vTaraTotalRecipiente, 3.050);
    EXPECT_DOUBLE_EQ(estacao->estado.vTaraTotalVara, 1.050);
    // Packaging 0.600 plus recipient and rods.
    EXPECT_EQ(janela.texto(TControle::lblTara), "3.650");

    estacao->taras.B_TaraClick();
    EXPECT_EQ(janela.focado, TControle::cmbRecipienteIndustrial);

    // A product without recipient hides the panel, locks Alt+F6 and zeroes the rods.
    janela.focado.reset();
    entra("CCO-SEM-GANCHO");
    EXPECT_FALSE(janela.visivel(TControle::pnlTaraRecipienteIndustrial));
    EXPECT_FALSE(janela.habilitado(TControle::B_Tara));
    EXPECT_EQ(janela[TControle::GroupBox2].altura, 144);
    EXPECT_EQ(janela.valor(TControle::edtVaras), 0);
    EXPECT_EQ(janela.texto(TControle::lblTaraVara), "0.000");
    // Packaging 0.600 and the parameters' reel 0.800 only: nothing of the previous product's
    // recipient or rods may remain in the tare.
    EXPECT_EQ(janela.texto(TControle::lblTara), "1.400");
    estacao->taras.B_TaraClick();
    EXPECT_FALSE(janela.focado.has_value());
}

TEST_F(TarasTest, TheRecipientOfTodaysLastBoxIsSuggested)
{
    // The box is dated with the database's own clock, so it counts as today's whenever the test
    // runs. It names recipient 8, the second in the list, and two rods, so neither expected value
    // can be mistaken for a default.
    scratch->exec("insert into norva_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, "
                  "sequencial_produto, data_producao, id_recipiente_industrial, qtde_vara, "
                  "id_parametro_lote, peso, quantidade) "
                  "values (900, 100, 55, date_trunc('day', norva.sysdate()), 8, 2, 1, 10, 1)");
    inicia();
    entra("RECIP");
    EXPECT_EQ(janela.indice(TControle::cmbRecipienteIndustrial), 1);
    EXPECT_EQ(janela.valor(TControle::edtVaras), 2);
    EXPECT_EQ(janela.texto(TControle::lblTaraRecipiente), "0.400");
    // The suggested rods are already in the tare: 2 × 0.350 = 0.700.
    EXPECT_EQ(janela.texto(TControle::lblTaraVara), "0.700");
}

TEST_F(TarasTest, FixedStandardWeight)
{
    // Without this right the standard weight stays locked, as the test for a user without it
    // shows.
    scratch->exec("update norva_rh.funcionario set utiliza_peso_padrao = 1");
    inicia();
    entra("FIXO");
    // Not part of entra, which stops at the tares, so tests about standard weight call it
    // themselves once the product is loaded.
    estacao->taras.configuraPesoPadrao(true);
    EXPECT_TRUE(janela.marcado(TControle::CheckBox5));
    EXPECT_TRUE(janela.habilitado(TControle::CheckBox5));
    EXPECT_FALSE(janela.habilitado(TControle::CheckBox2));
    EXPECT_TRUE(janela.habilitado(TControle::CheckBox1));
    EXPECT_FALSE(janela.visivel(TControle::cbPesoPadraoVariavel));

    // The box was already ticked by configuraPesoPadrao, so the handler takes its switching-on
    // path.
    estacao->taras.CheckBox5Click();
    EXPECT_TRUE(janela.visivel(TControle::ndtPesoPadrao));
    // The field holds a gross weight: the registered net 10.000 plus the packaging's 0.500. The
    // net label takes the tare off again.
    EXPECT_EQ(janela.valor(TControle::ndtPesoPadrao), 10.5);
    EXPECT_EQ(janela.texto(TControle::lblPesoBruto), "10.500");
    EXPECT_EQ(janela.texto(TControle::lblPesoLiq), "10.000");
    // Standard weight and the live scale exclude each other, and the weight cannot be recorded
    // until the operator has left the field with a value.
    EXPECT_FALSE(janela.habilitado(TControle::BitBtn3));
    EXPECT_FALSE(janela.marcado(TControle::b_Liga));
    EXPECT_FALSE(janela.habilitado(TControle::b_Liga));
    EXPECT_EQ(janela.focado, TControle::ndtPesoPadrao);

    estacao->taras.ndtPesoPadraoEnter();
    janela.defineValor(TControle::ndtPesoPadrao, 10.8);
    // Leaving the field takes over what was typed: 10.800 gross less 0.500 gives 10.300 net, and
    // that net weight is what goes to Peso_Gravar.
    estacao->taras.ndtPesoPadraoExit();
    EXPECT_EQ(janela.texto(TControle::lblPesoBruto), "10.800");
    EXPECT_EQ(janela.texto(TControle::lblPesoLiq), "10.300");
    EXPECT_DOUBLE_EQ(estacao->estado.Peso_Gravar, 10.8 - 0.5);
    EXPECT_TRUE(janela.habilitado(TControle::BitBtn3));
    EXPECT_TRUE(janela.marcado(TControle::LedConfirma));

    // Entering the field again withdraws the confirmation at once, so a half-typed weight cannot
    // be recorded.
    estacao->taras.ndtPesoPadraoEnter();
    EXPECT_FALSE(janela.habilitado(TControle::BitBtn3));
    // Zero is not accepted as a weight, so leaving the field does not give the confirmation back.
    janela.defineValor(TControle::ndtPesoPadrao, 0);
    estacao->taras.ndtPesoPadraoExit();
    EXPECT_FALSE(janela.habilitado(TControle::BitBtn3));
    EXPECT_FALSE(janela.marcado(TControle::LedConfirma));

    // The tick is removed before the handler runs, because the handler decides by the state of the
    // box. Going back to the scale clears the gross weight and starts weighing again.
    janela.marca(TControle::CheckBox5, false);
    estacao->taras.CheckBox5Click();
    EXPECT_FALSE(janela.visivel(TControle::ndtPesoPadrao));
    EXPECT_EQ(janela.texto(TControle::lblPesoBruto), "0.000");
    EXPECT_TRUE(janela.marcado(TControle::b_Liga));
    EXPECT_TRUE(estacao->estado.pesagemAtiva);
}

TEST_F(TarasTest, StandardWeightIsNotOfferedToAUserWithoutTheRight)
{
    inicia();
    entra("FIXO");
    // The product itself allows a standard weight; only the user's right differs from the
    // fixed-weight test.
    estacao->taras.configuraPesoPadrao(true);
    EXPECT_FALSE(janela.marcado(TControle::CheckBox5));
    EXPECT_FALSE(janela.habilitado(TControle::CheckBox5));
    EXPECT_FALSE(janela.habilitado(TControle::CheckBox1));
}

TEST_F(TarasTest, RegisteredNetWeightIsZeroWithoutAProduct)
{
    inicia();
    EXPECT_EQ(estacao->taras.pesoLiquidoCadastro("FIXO"), 10.0);
    // An unknown code gives zero rather than an exception, so a caller cannot tell it from a
    // product registered with no net weight.
    EXPECT_EQ(estacao->taras.pesoLiquidoCadastro("NAO-EXISTE"), 0.0);
}

// One row for the automatic weighing box: product, whether a portioned label was read, the scale
// protocol setting, and the expected tick and enabled state of CheckBox2. nome only serves as the
// test's name.
struct CasoAutomatica
{
    const char* nome;
    const char* codigo;
    bool porcionado;
    qint16 prix;
    bool marcada;
    bool habilitada;
};

class AutomaticaTest : public TarasTest, public ::testing::WithParamInterface<CasoAutomatica>
{
};

TEST_P(AutomaticaTest, AutomaticWeighingOffer)
{
    const CasoAutomatica& c = GetParam();
    // Both switches are on in every row, so the differences come only from the product, the label
    // and the scale.
    scratch->exec("update norva_rh.funcionario set utiliza_peso_padrao = 1;"
                  "update norva_pcp.parametros set impressao_automatica_producao = 1");
    inicia();
    estacao->estado.parametroPeriferico.protocoloBalancaPrix = c.prix;
    if (c.porcionado)
        extensao.porcionado = TEtiquetaPorcionadoLida{9.5};
    janela.habilita(TControle::Edit2, true);
    // The box starts disabled, so finding it enabled afterwards proves that configuraPesoPadrao
    // did it.
    janela.habilita(TControle::CheckBox2, false);
    entra(QString::fromLatin1(c.codigo));
    estacao->estado.codigo_produto_new = QString::fromLatin1(c.codigo);
    estacao->taras.configuraPesoPadrao(true);
    EXPECT_EQ(janela.marcado(TControle::CheckBox2), c.marcada);
    EXPECT_EQ(janela.habilitado(TControle::CheckBox2), c.habilitada);
    // Leaves the VARIAVEL and PLAST rows. The code is wrapped in a QByteArray so that its text is
    // compared and not the pointer.
    if (!c.porcionado && QByteArray(c.codigo) != "FIXO") {
        // Leaving standard weight offers automatic weighing again, unless the scale is polled.
        janela.marca(TControle::CheckBox5, false);
        estacao->taras.CheckBox5Click();
        EXPECT_EQ(janela.marcado(TControle::CheckBox2), c.prix == 0);
        EXPECT_EQ(janela.habilitado(TControle::CheckBox2), c.prix == 0);
    }
}

// A fixed weight typed by hand rules automatic weighing out, while one from a portioned label only
// leaves it unticked. Protocol 1 turns it off for each product listed here.
INSTANTIATE_TEST_SUITE_P(
    Taras, AutomaticaTest,
    ::testing::Values(CasoAutomatica{"fixo", "FIXO", false, 0, false, false},
                      CasoAutomatica{"fixo_porcionado", "FIXO", true, 0, false, true},
                      CasoAutomatica{"fixo_porcionado_prt1", "FIXO", true, 1, false, false},
                      CasoAutomatica{"variavel", "VARIAVEL", false, 0, true, true},
                      CasoAutomatica{"variavel_prt1", "VARIAVEL", false, 1, false, false},
                      CasoAutomatica{"sem_peso_padrao", "PLAST", false, 0, true, true},
                      CasoAutomatica{"sem_peso_padrao_prt1", "PLAST", false, 1, false, false}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(TarasTest, AFixedStandardWeightFromAPortionedLabel)
{
    scratch->exec("update norva_rh.funcionario set utiliza_peso_padrao = 1");
    inicia();
    // The label's net weight is set before the product is entered and must win over the registered
    // 10.000.
    extensao.porcionado = TEtiquetaPorcionadoLida{9.5};
    entra("FIXO");
    janela.marca(TControle::CheckBox5, true);
    estacao->taras.AtualizaPesoPadrao();
    // Gross again: 9.500 from the label plus 0.500 tare. The registered weight would have given
    // 10.500. The field stays hidden because there is nothing for the operator to type.
    EXPECT_EQ(janela.valor(TControle::ndtPesoPadrao), 10.0);
    EXPECT_FALSE(janela.visivel(TControle::ndtPesoPadrao));
    EXPECT_EQ(janela.texto(TControle::lblPesoBruto), "10.000");
    EXPECT_EQ(janela.texto(TControle::lblPesoLiq), "9.500");
}

TEST_F(TarasTest, BeforeTheDayStartsTheNightShiftGetsYesterdaysRecipient)
{
    // Production days begin at 06:00; at 03:00 the boxes still belong to the 9th.
    scratch->exec("update norva_pcp.parametros set hora_inicio_dia = '2000-01-01 06:00';"
                  "insert into norva_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, "
                  "sequencial_produto, data_producao, id_recipiente_industrial, qtde_vara, "
                  "id_parametro_lote, peso, quantidade) "
                  "values (901, 100, 55, '2026-03-09', 8, 4, 1, 10, 1)");
    // The clock is fixed before the station starts and the product is entered, as the suggestion
    // depends on the production day.
    fixaRelogio("2026-03-10 03:00:00");
    inicia();
    entra("RECIP");
    EXPECT_EQ(janela.indice(TControle::cmbRecipienteIndustrial), 1);
    EXPECT_EQ(janela.valor(TControle::edtVaras), 4);
    fixaRelogio("2026-03-10 07:00:00");
    // Clears the four rods suggested before. At 07:00 the production day is the 10th, which has no
    // box, so the field must stay at zero and the list falls back to its first entry.
    janela.defineValor(TControle::edtVaras, 0);
    entra("RECIP");
    EXPECT_EQ(janela.indice(TControle::cmbRecipienteIndustrial), 0);
    EXPECT_EQ(janela.valor(TControle::edtVaras), 0);
}
