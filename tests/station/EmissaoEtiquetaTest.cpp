/*
 * Tests how a confirmed weighing becomes a label request, and separately the rounding function R.
 * The fixture builds a demo station on a scratch database, replaces the job starter with one that
 * stores requests in pedidos, and leaves the state of a finished confirmation. A test typically
 * calls inicia, alters station state or database rows, calls emite and compares the request with
 * what the station held. Cases in a loop share the same station and database, so rows changed by
 * one case stay for the next and the order of some tables matters.
 */
#include "EmissaoEtiqueta.h"
#include "Arredondamento.h"
#include "EntradaProduto.h"
#include "EstacaoFixture.h"
#include "GeraEtiquetaTesteira.h"
#include "PrinterEmulator.h"

#include <cmath>
#include <optional>

using namespace norva;
using norva::test::EntradaEstacaoTest;

namespace {

// A component of the window, only for its address.
struct ConsultaVazia : TConsultaJanela
{
    // Closed, and at its end from the start, so a loop that runs until Eof would not execute its
    // body.
    bool Active() const override { return false; }
    void Open() override {}
    void Close() override {}
    void First() override {}
    void Next() override {}
    bool Eof() const override { return true; }
    QVariant FieldValue(const QString&) const override { return {}; }
    bool Locate(const QString&, const QVariant&) override { return false; }
};

// Wired in as pnlEtiquetaExpedida, its address must come back in the request as
// pnlConfirmaPesagem.
struct PainelVazio : TPainelJanela
{
    void mostra() override {}
    void oculta() override {}
};

// The demo station after product 1001 was entered and 12.5 kg confirmed: the requests it
// hands to the job are captured instead of started.
class EmissaoTest : public EntradaEstacaoTest
{
protected:
    void SetUp() override
    {
        EntradaEstacaoTest::SetUp();
        // The next box number drawn is 1234.
        scratch->exec("select setval('norva_pcp.sq_numero_caixa', 1233, true)");
    }

    void inicia(TContextoEstacao contexto = test::contextoDemo())
    {
        // Overwrites the port of whatever context is passed in, so a test that needs a real
        // printer has to replace the context after this call, as the real job test does.
        contexto.portaImpressora = "PRINTER";
        cria(contexto);
        ASSERT_TRUE(mostra());
        // Production started (F1): product entry is open.
        estacao->Habilita_Desabilita_Botoes(1);
        // Drops the calls recorded while the window was opening, so that later checks on chamadas
        // see what the request itself caused.
        extensao.chamadas.clear();
        entrada = std::make_unique<TEntradaProduto>(*estacao, ordem);
        emissao = std::make_unique<TEmissaoEtiqueta>(*estacao, *entrada);
        // The null job returned here means no thread, database registration or printing follows;
        // what the station does after the start can be checked as soon as ImprimeEtiqueta returns.
        emissao->setInicioJob([this](TEtiqueta etq) {
            pedidos.push_back(std::move(etq));
            return std::shared_ptr<TGeraEtiquetaTesteira>();
        });
        TComponentesEmissao componentes;
        componentes.Q_Resumo = &resumo;
        componentes.Q_Rastreabilidade = &rastreabilidade;
        componentes.pnlEtiquetaExpedida = &painel;
        emissao->setComponentes(componentes);
        confirma();
    }

    // What product entry and the confirmation leave for the request.
    void confirma(double peso = 12.5, double pecas = 1)
    {
        janela.defineTexto(TControle::Edit2, "1001");
        janela.defineTexto(TControle::Label22, "42");
        estacao->lotes.parametro_lote = 1;
        estacao->lotes.operacao_lote = "PR";
        // Opening the details again picks up the current product row. A test that updates a
        // product column read through Q_DetalhesProduto must therefore call confirma after the
        // update and before emite.
        abreDetalhesProduto(estacao->Q_DetalhesProduto, 100, 1000.0, "1001", "P");
        entrada->peso_minimo = 9.1;
        entrada->peso_maximo = 22.1;
        entrada->atualizaDataProducao();
        estacao->estado.Peso_Gravar = peso;
        estacao->estado.p_quantidade = pecas;
    }

    // One request through the station, as the confirmation makes it.
    const TEtiqueta& emite(bool somenteImpressao = false)
    {
        // The piece count becomes the label count only when etiquetaPorPeca accepts it: 3 pieces
        // give 3 labels with return by piece and 1 label without. The reference returned points
        // into pedidos, so it must be read before another request is appended, which may move the
        // elements.
        const double pecas = estacao->estado.p_quantidade;
        const int qtd = emissao->etiquetaPorPeca(pecas) ? int(pecas) : 1;
        numero = emissao->ImprimeEtiqueta(qtd, QString(), somenteImpressao);
        EXPECT_FALSE(pedidos.empty()) << "no request was started";
        // An empty request is added so that back() has an element to return; the expectation above
        // has already failed the test by then.
        if (pedidos.empty())
            pedidos.emplace_back();
        return pedidos.back();
    }

    double ultimaCaixa() const
    {
        // setval with true marks 1233 as already drawn. A result of 1233 therefore means that no
        // number was taken since the reset, and 1234 that exactly one was.
        return scratch->scalar("select last_value from norva_pcp.sq_numero_caixa").toDouble();
    }

    std::unique_ptr<TEmissaoEtiqueta> emissao;
    // In the order of the starts, and not emptied by emite, so a test that counts requests per
    // case clears it first.
    std::vector<TEtiqueta> pedidos;
    // The box number returned by the latest emite; the next call overwrites it.
    QString numero;
    ConsultaVazia resumo;
    ConsultaVazia rastreabilidade;
    PainelVazio painel;
};

} // namespace

TEST(ArredondamentoTest, RoundsHalfAwayFromZeroAsTheDecimalReads)
{
    // Values are rounded to three decimals, and one that misses the half by a hair still counts as
    // a half: 1.2344999999999 is 1e-13 short of 1.2345 and goes up to 1.235, while 2.0004999 is
    // 1e-7 short of 2.0005 and goes down to 2.0. A difference such as 2.45 - 0.8 must come out as
    // the very double written 1.65.
    struct Caso
    {
        double x;
        double esperado;
    } const casos[] = {
        {2.0005, 2.001},
        {-2.0005, -2.001},
        {2.0004999, 2.0},
        {2.0015, 2.002},
        {1.0 / 3, 0.333},
        {10.0 / 3, 3.333},
        {2.6665, 2.667},
        {-2.6665, -2.667},
        {1.5, 1.5},
        {0.0, 0.0},
        {123456.7895, 123456.79},
        {2.45 - 0.8, 1.65},
        {1.2344999999999, 1.235},
        {-0.0004, 0.0},
        // Beyond 2^53 thousandths: still the double nearest to the decimal result.
        {9007199254741.021484375, 9007199254741.021484375},
        {79000000679589.0, 79000000679589.0},
        {-79000000884561.6875, -79000000884561.6875},
        {999999999999999.875, 999999999999999.875},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.x);
        // Exactly the double nearest to the decimal result.
        EXPECT_EQ(R(c.x), c.esperado);
    }
    // Negative zero compares equal to 0.0, so the table above cannot tell them apart; the sign bit
    // has to be tested on its own.
    EXPECT_FALSE(std::signbit(R(-0.0004)));
    // NaN is unequal even to itself, hence isnan instead of a comparison.
    EXPECT_TRUE(std::isnan(R(std::nan(""))));
    // Neighbouring doubles are 2 apart at this size, so there are no decimals left to round and
    // the value must pass through unchanged.
    EXPECT_EQ(R(1e16), 1e16);
}

TEST_F(EmissaoTest, DemoBoxRequestCarriesTheStationsState)
{
    inicia();
    // A print date the operator chose and did not fix: the label carries it.
    const QDate ontem = entrada->data_producao.addDays(-1);
    // One day away from data_producao, so a request that mixed up the production date and the
    // printed date would fail below.
    entrada->p_data = ontem;
    estacao->estado.vPesoPadraoReal = 12.75;
    // A leftover number that the request must not reuse: a fresh one is drawn, and this field is
    // empty afterwards.
    estacao->estado.numero_caixa = "999";
    // Lamp and focus start out opposite to the state expected after the start, so the checks at
    // the end prove that the request changed them.
    janela.marca(TControle::LedConfirma, true);
    janela.focado.reset();

    const TEtiqueta& e = emite();
    EXPECT_EQ(numero, "000001234007");
    EXPECT_EQ(e.numeroCaixa, numero);
    EXPECT_TRUE(e.geraLoteEntrada);
    EXPECT_FALSE(e.geraProducaoAutomatica);
    EXPECT_TRUE(e.validaTesteira);
    EXPECT_TRUE(e.imprimeTesteira);
    EXPECT_EQ(e.qtdEtiquetas, 1);
    EXPECT_EQ(e.qtdPC, 1);
    EXPECT_DOUBLE_EQ(e.pesoLiquido, 12.5);
    EXPECT_DOUBLE_EQ(e.pesoPadraoReal, 12.75);
    EXPECT_TRUE(e.imprimeCodigoFabricaCodBar);
    EXPECT_EQ(e.codigoFabricaCodBar, "7");
    EXPECT_EQ(e.codigoSif, "1234");
    EXPECT_EQ(e.dataProducao.date(), entrada->data_producao);
    EXPECT_EQ(e.dataImpressa.date(), ontem);
    EXPECT_EQ(e.dataValidade, estacao->Q_DetalhesProduto.valor("DATA_VALIDADE").toDateTime());
    EXPECT_TRUE(e.dataAbate.isNull());
    EXPECT_TRUE(e.dataCongelamento.isNull());
    EXPECT_EQ(e.origemProcessoLinha, "D");
    EXPECT_EQ(e.operacaoProcessoTela, "PR");
    EXPECT_EQ(e.producao, 1);
    EXPECT_DOUBLE_EQ(e.numeroLote, 42);
    EXPECT_DOUBLE_EQ(e.idParametroLote, 1);
    EXPECT_FALSE(e.validaPesoMinimoMaximo);
    EXPECT_DOUBLE_EQ(e.pesoMinimo, 9.1);
    EXPECT_DOUBLE_EQ(e.pesoMaximo, 22.1);
    EXPECT_EQ(e.unidadeMedidaProduto, "P");
    EXPECT_DOUBLE_EQ(e.idLayoutImpressao, 1);
    EXPECT_DOUBLE_EQ(e.idLayoutImpressaoSecundaria, 0);
    EXPECT_EQ(e.portaImpressora, "PRINTER");
    EXPECT_EQ(e.tipoEmbalagem, QVariant(1.0));
    EXPECT_EQ(e.especieMovimento, "PRD");
    EXPECT_DOUBLE_EQ(e.tipoMovimento, 1);
    EXPECT_TRUE(e.validaTara);
    EXPECT_TRUE(e.validaPeso);
    EXPECT_DOUBLE_EQ(e.idLinhaProducao, 10);
    EXPECT_EQ(e.idTabelaPcp.toDouble(), 100);
    EXPECT_EQ(e.idItemTabelaPcp.toDouble(), 1000);
    EXPECT_TRUE(e.idLocalProducao.isNull());
    EXPECT_EQ(e.codigoProduto, "1001");
    EXPECT_DOUBLE_EQ(e.sequencialProduto, estacao->Q_DetalhesProduto.numero("SEQUENCIAL_PRODUTO"));
    EXPECT_EQ(e.nomeTerminal, "ESTACAO01");
    EXPECT_FALSE(e.utilizaRendimento);
    EXPECT_EQ(e.Q_Resumo.data(), &resumo);
    // Without piece control the traceability grid is not refreshed.
    EXPECT_EQ(e.Q_Rastreabilidade.data(), nullptr);
    EXPECT_EQ(e.pnlConfirmaPesagem.data(), &painel);
    EXPECT_TRUE(e.idRecepcaoOrigem.isNull());

    // After the start: the per-label fields are reset and the window is ready again.
    EXPECT_TRUE(estacao->estado.numero_caixa.isEmpty());
    EXPECT_FALSE(janela.marcado(TControle::LedConfirma));
    EXPECT_EQ(janela.focado, TControle::Edit2);
    EXPECT_TRUE(extensao.chamadas.contains("BuscaResumoProducao"));
    // Box numbers are gathered in this clause during a multiple-label run; a single box leaves it
    // empty.
    EXPECT_TRUE(estacao->estado.clausula_in.isEmpty());
}

TEST_F(EmissaoTest, BoxNumberFollowsTheCompanysFormatAndFactoryCode)
{
    // The drawn number 1234 is padded to nine digits when no format is set, and factory code 7 is
    // appended as 007, giving 000001234007. With the format 0000000 and the factory code switched
    // off it is just 0001234.
    struct Caso
    {
        const char* nome;
        const char* formato; // empty: NULL
        int imprimeEmpresa;
        const char* dado;
        const char* esperado;
        // Stays at 1233 in numero_dado: a number supplied by the caller is used as it is and takes
        // nothing from the sequence.
        double ultimaCaixa;
    } const casos[] = {
        {"sem_formato_com_fabrica", "", 1, "", "000001234007", 1234},
        {"formato_sem_fabrica", "0000000", 0, "", "0001234", 1234},
        {"numero_dado", "000000000", 1, "000000777007", "000000777007", 1233},
    };
    inicia();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases draw from one sequence; without this reset the second would get 1235 instead
        // of 1234.
        scratch->exec("select setval('norva_pcp.sq_numero_caixa', 1233, true)");
        scratch->exec(
            QStringLiteral("update norva_pcp.parametro_numero_etiqueta set "
                           "formato_numero_caixa = nullif('%1', ''), imprime_empresa = %2")
                .arg(QLatin1String(c.formato))
                .arg(c.imprimeEmpresa));
        pedidos.clear();
        const QString n = emissao->ImprimeEtiqueta(1, QString::fromLatin1(c.dado), false);
        EXPECT_EQ(n, c.esperado);
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].numeroCaixa, c.esperado);
        EXPECT_EQ(pedidos[0].imprimeCodigoFabricaCodBar, c.imprimeEmpresa == 1);
        EXPECT_EQ(ultimaCaixa(), c.ultimaCaixa);
    }
}

TEST_F(EmissaoTest, EmptyProductFieldStartsNothingAndDrawsNoNumber)
{
    inicia();
    // Blanks alone count as an empty field. The call must give up before it draws a number, or the
    // sequence would advance for a box that never existed.
    janela.defineTexto(TControle::Edit2, "  ");
    EXPECT_TRUE(emissao->ImprimeEtiqueta(1, QString(), false).isEmpty());
    EXPECT_TRUE(pedidos.empty());
    EXPECT_EQ(ultimaCaixa(), 1233);
    EXPECT_FALSE(extensao.chamadas.contains("BuscaResumoProducao"));
}

// n labels with a share of the weight each only when the product and the lot both return raw
// material by piece; otherwise one label carries the whole box.
TEST_F(EmissaoTest, ReturnByPieceNeedsTheProductAndTheLotFlag)
{
    // With both flags on and 3 pieces, 10.0 kg becomes 3.333 and the tare of 0.6 becomes 0.2 per
    // label, each label standing for one piece. Three shares add up to 9.999, so the undivided
    // 10.0 travels separately in pesoRetornoMateriaPrima. If either flag is off, one label carries
    // 10.0 kg and all 3 pieces. A single piece is an ordinary label even with both flags on.
    struct Caso
    {
        const char* nome;
        int produto;
        int lote;
        double pecas;
        int etiquetas;
        double liquido;
        double tara;
        int qtdPC;
        bool retorno;
    } const casos[] = {
        {"produto_e_lote", 1, 1, 3, 3, 3.333, 0.2, 1, true},
        {"so_produto", 1, 0, 3, 1, 10.0, 0.6, 3, false},
        {"so_lote", 0, 1, 3, 1, 10.0, 0.6, 3, false},
        {"uma_peca", 1, 1, 1, 1, 10.0, 0.6, 1, false},
    };
    inicia();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        scratch->exec(
            QStringLiteral("update norva_ven.produto set retorno_mp_etiqueta_por_peca = "
                           "%1 where codigo_produto = '1001';"
                           "update norva_pcp.parametro_lote set retorno_materia_prima = %2")
                .arg(c.produto)
                .arg(c.lote));
        confirma(10.0, c.pecas);
        // confirma does not touch the tare, so it is set here for each case.
        estacao->estado.p_tara = 0.6;
        const TEtiqueta& e = emite();
        EXPECT_EQ(e.qtdEtiquetas, c.etiquetas);
        EXPECT_DOUBLE_EQ(e.pesoLiquido, c.liquido);
        // This tare is not added to the gross weight, which equals the net weight as long as there
        // is no aggregated tare.
        EXPECT_DOUBLE_EQ(e.pesoBruto, c.liquido);
        EXPECT_DOUBLE_EQ(e.tara, c.tara);
        EXPECT_EQ(e.qtdPC, c.qtdPC);
        EXPECT_EQ(e.etiquetaRetornoMateriaPrima, c.retorno);
        EXPECT_DOUBLE_EQ(e.pesoRetornoMateriaPrima, c.retorno ? 10.0 : 0.0);
        EXPECT_DOUBLE_EQ(e.qtdeEtiquetaRetorno, c.retorno ? 3 : 0);
    }
}

TEST_F(EmissaoTest, TareChainDropsReelAndHookAndSwapsThePlasticForTheExternalPackaging)
{
    // First case: 2.450 less reel 0.800 and hook 0.150 leaves 1.500, and the gross weight stays at
    // 12.5. Second case: 0.200 less the plastic 0.050 plus the aggregated tare 0.650 gives 0.800.
    // That aggregated tare also raises the gross weight, 12.5 + 0.650 = 13.15.
    struct Caso
    {
        double tara, carretilha, gancheira, agregado, taraAgregada;
        double esperada, bruto;
    } const casos[] = {
        {2.450, 0.800, 0.150, 0, 0, 1.500, 12.5},
        {0.200, 0, 0, 0.050, 0.650, 0.800, 13.15},
    };
    inicia();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tara);
        TEstadoEstacao& e = estacao->estado;
        e.p_tara = c.tara;
        e.p_pesoCarretilha = c.carretilha;
        e.p_pesoGancheira = c.gancheira;
        e.peso_embalagem_agregado = c.agregado;
        e.taraAgregada = c.taraAgregada;
        // These two weights travel in the request in fields of their own; the first case shows
        // that they do not alter the total tare.
        e.tara_embalagem = 0.05;
        e.peso_embalagem_externa = 0.6;
        const TEtiqueta& etq = emite();
        // Subtracting decimals in binary leaves tiny remainders, so tare and gross weight are
        // compared with a tolerance.
        EXPECT_NEAR(etq.tara, c.esperada, 1e-9);
        EXPECT_NEAR(etq.pesoBruto, c.bruto, 1e-9);
        EXPECT_DOUBLE_EQ(etq.pesoLiquido, 12.5);
        EXPECT_DOUBLE_EQ(etq.taraEmbalagem, 0.05);
        EXPECT_DOUBLE_EQ(etq.taraCaixa, 0.6);
    }
}

TEST_F(EmissaoTest, ShelfStorageFollowsTheProductsShelvesAndThePrintOnlyCall)
{
    // The cases build on one another. The second creates a shelf with position 1 taken and
    // position 2 free, which gives type P. The third keeps those rows but changes the origin to M,
    // which switches shelf control off. The last fills both positions, and a full shelf gives type
    // A.
    struct Caso
    {
        const char* nome;
        const char* sql;
        const char* origem;
        bool controla;
        const char* tipo;
    } const casos[] = {
        {"sem_prateleira", "", "D", false, ""},
        {"posicao_livre",
         "insert into norva_pcp.prateleira (id_prateleira, numero_prateleira, sequencial_produto,"
         " corredor) select 1, 1, sequencial_produto, 1 from norva_ven.produto"
         " where codigo_produto = '1001';"
         "insert into norva_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem,"
         " id_lote_entrada) values (1, 1, 1, 5), (2, 1, 2, null)",
         "D", true, "P"},
        {"miudos_sem_estocagem_de_miudos", "", "M", false, ""},
        {"cheia", "update norva_pcp.item_prateleira set id_lote_entrada = 6", "E", true, "A"},
    };
    scratch->exec("update norva_pcp.parametros set utiliza_estocagem_producao = 1");
    inicia();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // An empty statement means that the case works with the rows left by the previous ones.
        if (*c.sql)
            scratch->exec(QString::fromUtf8(c.sql));
        TContextoEstacao contexto = estacao->contexto();
        contexto.v_origem = c.origem;
        estacao->setContexto(contexto);
        // Runs after the context is replaced, because the origin takes part in the decision that
        // the next requests carry.
        emissao->VerificaPrateleira();
        EXPECT_EQ(emissao->controla_prateleira, c.controla);
        if (c.controla) {
            EXPECT_EQ(emissao->tipo_prateleira, c.tipo);
        }

        const TEtiqueta& normal = emite();
        EXPECT_EQ(normal.atualizaPrateleira, c.controla);
        EXPECT_TRUE(normal.validaTesteira);
        // Printing alone neither validates the box nor occupies a shelf position, even where the
        // product is under shelf control. The earlier reference is not used past this call, which
        // may move the stored requests.
        const TEtiqueta& soImpressao = emite(true);
        EXPECT_FALSE(soImpressao.validaTesteira);
        EXPECT_FALSE(soImpressao.atualizaPrateleira);
        EXPECT_TRUE(soImpressao.tipoPrateleira.isEmpty());
    }
}

// A read pre-label keeps the product field read-only until the request carrying it is handed
// to the job; without one the field is left as it is.
TEST_F(EmissaoTest, ARequestCarryingAPreLabelFreesTheProductFieldBeforeTheJobStarts)
{
    inicia();
    // Stays empty until the starter runs, so a start that never happened is not mistaken for an
    // editable field.
    std::optional<bool> somenteLeituraNoInicio;
    // Records the field at the very moment of the start; looking at it after emite could not show
    // which of the two came first.
    emissao->setInicioJob([&](TEtiqueta etq) {
        somenteLeituraNoInicio = janela.eSomenteLeitura(TControle::Edit2);
        pedidos.push_back(std::move(etq));
        return std::shared_ptr<TGeraEtiquetaTesteira>();
    });
    for (const double preEtiqueta : {57.0, 0.0}) {
        SCOPED_TRACE(preEtiqueta);
        // Locked again for both passes: with 57 the request must release the field before the
        // start, with 0 it must still be locked then.
        janela.somenteLeitura(TControle::Edit2, true);
        estacao->estado.vPreEtiquetasID = preEtiqueta;
        estacao->estado.vPreEtiquetasEtiqueta = "PRE57";
        const TEtiqueta& e = emite();
        ASSERT_TRUE(somenteLeituraNoInicio.has_value());
        EXPECT_EQ(*somenteLeituraNoInicio, preEtiqueta == 0);
        EXPECT_EQ(e.geraProducaoAutomatica, preEtiqueta > 0);
        EXPECT_EQ(e.PreEtiquetaID, preEtiqueta);
        // The next box waits for its own pre-label.
        EXPECT_EQ(estacao->estado.vPreEtiquetasID, 0);
    }
}

// A product that requires its internal labels: those read for this box are discarded once
// its request is with the job, so the next box must read its own.
TEST_F(EmissaoTest, InternalLabelsReadAreDiscardedAfterTheStartWhenTheProductRequiresThem)
{
    inicia();
    // A copy of the calls made up to the start. Comparing it with the full list afterwards shows
    // that the discard comes after the hand-over and not before it.
    QStringList chamadasNoInicio;
    emissao->setInicioJob([&](TEtiqueta etq) {
        chamadasNoInicio = extensao.chamadas;
        pedidos.push_back(std::move(etq));
        return std::shared_ptr<TGeraEtiquetaTesteira>();
    });
    for (const bool exige : {true, false}) {
        SCOPED_TRACE(exige);
        scratch->exec(QStringLiteral("update norva_ven.produto set exige_etiqueta_interna = %1 "
                                     "where codigo_produto = '1001'")
                          .arg(exige ? 1 : 0));
        // Opens the product details again so that the flag just updated is the one the request
        // sees.
        confirma();
        ASSERT_EQ(estacao->Q_DetalhesProduto.numero("EXIGE_ETIQUETA_INTERNA"), exige ? 1 : 0);
        // Set to the opposite of the expected value, so the check after emite passes only if the
        // request really rewrote it.
        estacao->estado.vProdutoExigeLeituraEtiqueta = !exige;
        extensao.etiquetasInternas = 3;
        extensao.chamadas.clear();
        emite();
        EXPECT_FALSE(chamadasNoInicio.contains("descartaEtiquetasInternas"));
        EXPECT_EQ(estacao->estado.vProdutoExigeLeituraEtiqueta, exige);
        EXPECT_EQ(extensao.chamadas.contains("descartaEtiquetasInternas"), exige);
        EXPECT_EQ(extensao.chamadas.contains("limpaEtiquetaInternaPendente"), exige);
        // The three labels survive when the product does not require them; otherwise none is left
        // for the next box.
        EXPECT_EQ(extensao.etiquetasInternas, exige ? 0 : 3);
    }
}

TEST_F(EmissaoTest, LabelLanguageIsTheOperatorsElseTheProducts)
{
    inicia();
    estacao->estado.idioma_padrao = 5;
    // An operator language of 0 means none was chosen, so the product's 5 applies; 2 takes
    // precedence over it.
    for (const auto& [idioma, esperado] : {std::pair{0.0, 5.0}, std::pair{2.0, 2.0}}) {
        estacao->estado.idioma = idioma;
        EXPECT_EQ(emite().idIdioma.toDouble(), esperado);
    }
}

TEST_F(EmissaoTest, LayoutOfTheOrderItemElseOfTheMaterial)
{
    const QString inativo = QStringLiteral("Layout (1) encontra-se Inativo! Alterar o layout no "
                                           "Produto Origem para prosseguir com a copia!");
    // Changes accumulate from case to case. An item without a main layout yields 0 and does not
    // fall back to the material's. Once the layouts are inactive, the item's secondary layout is
    // dropped to 0 without a message, whereas the material's layout 1 is still returned but raises
    // a message in red.
    struct Caso
    {
        const char* nome;
        const char* sql;
        double ordem; // 0: the product without order, so no item
        double principal;
        double secundario;
        bool aviso;
    } const casos[] = {
        {"item", "", 100, 1, 0, false},
        {"item_sem_layout_ignora_material",
         "update norva_pcp.item_tabela_pcp set id_layout_exp = "
         "null, id_layout_exp_secundario = 1",
         100, 0, 1, false},
        {"material", "", 0, 1, 0, false},
        {"secundario_inativo", "update norva_ven.layout_exp set ativo = 0", 100, 0, 0, false},
        {"material_inativo", "", 0, 1, 0, true},
    };
    inicia();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (*c.sql)
            scratch->exec(QString::fromUtf8(c.sql));
        // Cleared per case, since the check below expects exactly one message or none.
        janela.mensagensEstacao.clear();
        // Order 0 goes with a null item, which is what sends the lookup to the material.
        abreDetalhesProduto(estacao->Q_DetalhesProduto, c.ordem,
                            c.ordem ? QVariant(1000.0) : QVariant(), "1001", "P");
        EXPECT_EQ(emissao->escolheLayoutImpressao(), c.principal);
        EXPECT_EQ(emissao->buscaLayoutImpressaoSecundario(), c.secundario);
        if (c.aviso) {
            ASSERT_EQ(janela.mensagensEstacao.size(), 1u);
            EXPECT_EQ(janela.mensagensEstacao[0].linha1, inativo);
            EXPECT_TRUE(janela.mensagensEstacao[0].vermelho);
        } else {
            EXPECT_TRUE(janela.mensagensEstacao.empty());
        }
    }
}

TEST_F(EmissaoTest, ProcessRowOfTheLineDecidesWhetherTheLabelPrints)
{
    // The product flag comes first: at 0 nothing prints. With the process panel hidden the process
    // is ignored, so 7 prints although its row says no. With the panel visible the row of the line
    // decides, 7 no and 8 yes, and a process without a row, such as 9, prints.
    struct Caso
    {
        const char* nome;
        int produto;
        bool painel;
        QVariant processo;
        bool imprime;
    } const casos[] = {
        {"produto_nao_imprime", 0, false, {}, false}, {"sem_painel", 1, false, 7.0, true},
        {"processo_sem_linha", 1, true, 9.0, true},   {"processo_nao_imprime", 1, true, 7.0, false},
        {"processo_imprime", 1, true, 8.0, true},
    };
    scratch->exec("insert into norva_pcp.processo (id_processo, descricao) values (7, 'CORTE'),"
                  " (8, 'EMBALAGEM');"
                  "insert into norva_pcp.linha_producao_processo (id_linha_producao_processo,"
                  " id_linha_producao, id_processo, sequencia, agrupar, imprimir_etiqueta)"
                  " values (1, 10, 7, 1, 'G1', 0), (2, 10, 8, 2, 'G1', 1)");
    inicia();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        scratch->exec(QStringLiteral("update norva_ven.produto set imprimir_etiqueta_producao = %1 "
                                     "where codigo_produto = '1001'")
                          .arg(c.produto));
        TContextoEstacao contexto = estacao->contexto();
        contexto.idProcesso = c.processo;
        estacao->setContexto(contexto);
        janela.mostra(TControle::pnlProcesso, c.painel);
        // Filled beforehand so that clearing can be seen: the request empties this field when the
        // process panel is visible and leaves it alone otherwise.
        janela.defineTexto(TControle::edtEtiqueta, "X");
        // Must see the product flag updated just above although the details were not opened again.
        EXPECT_EQ(emissao->ImprimirEtiqueta("1001"), c.imprime);
        const TEtiqueta& e = emite();
        EXPECT_EQ(e.imprimeTesteira, c.imprime);
        EXPECT_EQ(janela.texto(TControle::edtEtiqueta).isEmpty(), c.painel);
        if (c.painel && c.processo == QVariant(7.0)) {
            EXPECT_EQ(e.agruparProcesso, "G1");
            EXPECT_DOUBLE_EQ(e.idProcesso, 7);
            // Two processes of the line share the group.
            EXPECT_TRUE(e.utilizaProcessoProducao);
        }
    }
}

TEST_F(EmissaoTest, LotOperationChoosesTheStockMovement)
{
    // The operation PR gives the demo movement PRD of type 1. For RP the parameter points to
    // movement type 2, whose kind is the RPX inserted below. The station's reclassification flag
    // outranks the operation, so PR with the flag set ends up as RCL.
    struct Caso
    {
        const char* operacao;
        bool reclassifica;
        const char* especie;
        double tipo;
    } const casos[] = {
        {"PR", false, "PRD", 1},
        {"RP", false, "RPX", 2},
        // No reclassification movement in the parameters: the default kind, no type.
        {"RC", false, "RCL", 0},
        {"PR", true, "RCL", 0},
    };
    scratch->exec("insert into norva_mat.tipo_movimentacao (codigo_tipo_movimentacao,"
                  " codigo_especie) values (2, 'RPX');"
                  "update norva_pcp.parametros set reprocessamento = 2, reclassificacao = null");
    inicia();
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.operacao << c.reclassifica);
        estacao->lotes.operacao_lote = c.operacao;
        estacao->estado.reclassifica = c.reclassifica;
        const TEtiqueta& e = emite();
        EXPECT_EQ(e.especieMovimento, c.especie);
        EXPECT_DOUBLE_EQ(e.tipoMovimento, c.tipo);
        // Follows the station's flag and not the lot operation: RC without the flag still gives 0.
        EXPECT_EQ(e.reclassificacao, c.reclassifica ? 1 : 0);
    }
}

TEST_F(EmissaoTest, RequiredReceptionOfTheOrderIsCarriedWhenPresent)
{
    // An empty QVariant stands for a null field. In the second case the order has reception 77 but
    // a traced item of 0, which counts as none; the third updates that same row to 88.
    struct Caso
    {
        const char* nome;
        const char* sql;
        QVariant recepcao;
        QVariant rastreio;
    } const casos[] = {
        {"sem_recepcao", "", {}, {}},
        {"recepcao_sem_item_rastreado",
         "insert into norva_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp,"
         " id_recepcao_produto, id_recepcao_item_rastreado) values (1, 100, 77, 0)",
         77.0,
         {}},
        {"recepcao_com_item_rastreado",
         "update norva_pcp.ordem_producao set id_recepcao_item_rastreado = 88", 77.0, 88.0},
    };
    TContextoEstacao contexto = test::contextoDemo();
    // Set in the context before the station is created, so it starts with the reception already
    // required.
    contexto.obrigaOrdemRecebimentoOp = true;
    inicia(contexto);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (*c.sql)
            scratch->exec(QString::fromUtf8(c.sql));
        const TEtiqueta& e = emite();
        EXPECT_EQ(e.idRecepcaoOrigem, c.recepcao);
        EXPECT_EQ(e.idRastreioOrigem, c.rastreio);
    }
}

TEST_F(EmissaoTest, MultipleLabelRunQuotesEachBoxAndASummaryErrorIsSwallowed)
{
    inicia();
    estacao->estado.replicar = 1;
    emite();
    // Copied because the second emite overwrites numero.
    const QString primeiro = numero;
    // Makes the summary refresh fail for the second box. Its request must still be started and its
    // number, drawn as 1235, still be added to the clause after the first.
    extensao.falhaResumo = true;
    emite();
    EXPECT_EQ(estacao->estado.clausula_in, QStringLiteral("'%1' , '%2'").arg(primeiro, numero));
    EXPECT_EQ(pedidos.size(), 2u);
}

// The request as the real job takes it: validated, registered and printed.
TEST_F(EmissaoTest, RealJobRegistersTheBoxAndPrintsItsLabel)
{
    // Stays set until all jobs have ended and is removed then, so that other tests in the process
    // do not inherit it.
    qputenv("NORVA_LABELS_CONFIRMATIONPAUSEMS", "0");
    PrinterEmulator impressora;
    TContextoEstacao contexto = test::contextoDemo();
    inicia(contexto);
    // The port is changed on the station's current context because inicia has put the placeholder
    // PRINTER there.
    contexto = estacao->contexto();
    contexto.portaImpressora = impressora.designation();
    estacao->setContexto(contexto);
    // An empty function removes the capturing starter, so the request goes to the real job.
    emissao->setInicioJob({});

    const QString caixa = emissao->ImprimeEtiqueta(1, QString(), false);
    ASSERT_TRUE(emissao->v_gera_etiqueta);
    ASSERT_TRUE(emissao->v_gera_etiqueta->AguardaTermino(120000));
    // Waited for before the database and the printer are examined, since the job works in the
    // background.
    TGeraEtiquetaTesteira::AguardaTodos();
    qunsetenv("NORVA_LABELS_CONFIRMATIONPAUSEMS");

    EXPECT_EQ(textos(), QStringList());
    EXPECT_EQ(caixa, "000001234007");
    EXPECT_EQ(scratch->count(QStringLiteral("select count(*) from norva_pcp.lote_entrada where "
                                            "numero_caixa = '%1' and peso = 12.5 and "
                                            "id_tabela_pcp = 100")
                                 .arg(caixa)),
              1);
    // Printing may finish after the job does; the assertion also guarantees an element for front()
    // below.
    ASSERT_TRUE(impressora.waitForJobs(1));
    // The demo layout: box number, net weight and the registered validity.
    const QString validade =
        scratch
            ->scalar(QStringLiteral("select to_char(data_validade, 'DD/MM/YYYY') from "
                                    "norva_pcp.lote_entrada where numero_caixa = '%1'")
                         .arg(caixa))
            .toString();
    // The validity is taken from the registered row, so label and database must agree. The weight
    // of 12.5 is printed with three decimals and a comma, 12,500.
    EXPECT_EQ(impressora.jobs().front(),
              "CX " + caixa.toLatin1() + " 12,500 KG VAL " + validade.toLatin1() + "\r\n");
}

TEST_F(EmissaoTest, SlaughterLotsOfTheGridGoWithTheBoxInGridOrder)
{
    // Changed before inicia, which opens the product details that the request relies on.
    scratch->exec("update norva_pcp.item_tabela_pcp set lote_abate_etiqueta = 1");
    inicia();
    janela.mostra(TControle::pnlLoteAbate, true);
    TLotesAbateModel& grade = estacao->lotes.Q_LoteAbate();
    grade.limpa();
    // Sequence 2 is added before sequence 1 on purpose: a request that sorted the lots by sequence
    // would fail the checks on order.
    grade.acrescenta({"2", 502, 12, 3});
    grade.acrescenta({"1", 501, 11, 4});
    // The 3 and 4 pieces of the two lots together.
    janela.defineValor(TControle::AdrockSpinEdit1, 7);

    const TEtiqueta& e = emite();
    EXPECT_EQ(e.atualizaLoteAbate, 1);
    ASSERT_EQ(e.listaLoteAbate.size(), 2);
    EXPECT_EQ(e.listaLoteAbate[0].idLoteAbate.toDouble(), 12);
    EXPECT_EQ(e.listaLoteAbate[0].quantidadePeca.toDouble(), 3);
    EXPECT_EQ(e.listaLoteAbate[1].idLoteAbate.toDouble(), 11);
    EXPECT_EQ(e.listaLoteAbate[1].quantidadePeca.toDouble(), 4);
    // The next box counts its pieces from its own lots.
    EXPECT_EQ(janela.valor(TControle::AdrockSpinEdit1), 0);
    // The summary shows the lots the box went with, in grid order.
    const TLotesAbateModel& resumo = estacao->lotes.Q_ResumoLote();
    ASSERT_EQ(resumo.rowCount(), 2);
    for (const int i : {0, 1}) {
        SCOPED_TRACE(i);
        const TLinhaLoteAbate& esperada = grade.linhas()[std::size_t(i)];
        const TLinhaLoteAbate& linha = resumo.linhas()[std::size_t(i)];
        EXPECT_EQ(linha.sequencia, esperada.sequencia);
        EXPECT_EQ(linha.numeroLote, esperada.numeroLote);
        EXPECT_EQ(linha.idLoteAbate, esperada.idLoteAbate);
        EXPECT_EQ(linha.quantidadePeca, esperada.quantidadePeca);
    }

    // Without the panel the box takes no slaughter lots.
    janela.mostra(TControle::pnlLoteAbate, false);
    // The lots are still in the grid, so it is the hidden panel alone that keeps them out of this
    // request.
    const TEtiqueta& semPainel = emite();
    EXPECT_EQ(semPainel.atualizaLoteAbate, 0);
    EXPECT_TRUE(semPainel.listaLoteAbate.isEmpty());
    // A box without slaughter lots leaves the summary of the previous box as it was.
    EXPECT_EQ(resumo.rowCount(), 2);
}
