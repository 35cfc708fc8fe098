// The confirmation of a weighing on the demo line with product 1001 entered: its refusals and
// what each leaves armed, the print-date window on the server clock, the variable standard
// weight, the end steps after an error, and one box per stable weight (frames of the demo
// Toledo scale handed to the connection; the polled scale's re-arm on its timer), a portioned
// label confirmed on entry. Labels are counted where the confirmation hands them to the label
// request; the return by piece is followed into the request itself.
#include "BalancaDemo.h"
#include "ConfirmacaoPesagem.h"
#include "EmissaoEtiqueta.h"
#include "EntradaProduto.h"
#include "EstacaoFixture.h"
#include "Exceptions.h"
#include "Mensagens.h"
#include "Quadros.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace norva;
using norva::test::EntradaEstacaoTest;

namespace {

// A label handed to the request: how many and the weight then.
struct Emitida
{
    int qtdEtq;
    double pesoGravar;
    double pesoPadraoReal;
};

class ConfirmacaoTest : public EntradaEstacaoTest
{
protected:
    test::BalancaDemo balanca{"zero:1000000"};

    void inicia()
    {
        cria();
        ASSERT_TRUE(mostra());
        entrada = std::make_unique<TEntradaProduto>(*estacao, ordem);
        emissao = std::make_unique<TEmissaoEtiqueta>(*estacao, *entrada);
        confirmacao = std::make_unique<TConfirmacaoPesagem>(*estacao, *entrada, ordem, *emissao);
        confirmacao->imprimeEtiqueta = [this](int qtd) {
            emitidas.push_back({qtd, estacao->estado.Peso_Gravar, estacao->estado.vPesoPadraoReal});
            return QString();
        };
        estacao->confirmaPesagem = [this](bool resposta) { confirmacao->BitBtn31Click(resposta); };
        estacao->liberaProducao();
        entrada->B_ProducaoClick();
        // No slaughter lots being edited.
        janela.habilita(TControle::b_confirmaLote, false);
        digita("1001");
    }

    // The station's own confirmation and request; each request stops at the job's start and
    // lands in pedidos.
    void iniciaComPedidos()
    {
        inicia();
        confirmacao = std::make_unique<TConfirmacaoPesagem>(*estacao, *entrada, ordem, *emissao);
        emissao->setInicioJob([this](TEtiqueta etq) {
            pedidos.push_back(std::move(etq));
            return std::shared_ptr<TGeraEtiquetaTesteira>();
        });
    }

    // A stable weight on the panel as the scale leaves it: gross and net shown, confirm lit.
    void pesa(const char* liquido)
    {
        if (janela.texto(TControle::Edit2).isEmpty())
            digita("1001");
        const double kg = QString::fromLatin1(liquido).toDouble();
        estacao->pesos().mostra(kg + quilos(estacao->pesos().tara()), kg);
        janela.habilita(TControle::BitBtn3, true);
        janela.marca(TControle::LedConfirma, true);
    }

    void pacote(double peso, bool estavel = true)
    {
        const std::string quadro = sim::montaQuadro(sim::Formato::Toledo, {peso, estavel, 0}, 2);
        estacao->balanca.conexao()->ComDataPacketBalancaPacket(QString::fromStdString(quadro));
    }

    std::unique_ptr<TEmissaoEtiqueta> emissao;
    std::unique_ptr<TConfirmacaoPesagem> confirmacao;
    std::vector<Emitida> emitidas;
    std::vector<TEtiqueta> pedidos;
};

TEST_F(ConfirmacaoTest, AWeighingThatPassesIssuesOneLabelAndReArms)
{
    inicia();
    pesa("11.900");
    estacao->estado.pesagemAtiva = false;
    // The stop panel shown: the stop control sees the operator's activity.
    janela.mostra(TControle::pnlParar, true);
    extensao.chamadas.clear();
    confirmacao->BitBtn31Click();
    ASSERT_EQ(emitidas.size(), 1u);
    EXPECT_TRUE(extensao.chamadas.contains("registraAtividade"));
    EXPECT_EQ(emitidas[0].qtdEtq, 1);
    EXPECT_DOUBLE_EQ(emitidas[0].pesoGravar, 11.9);
    EXPECT_TRUE(mensagens->empty());
    EXPECT_TRUE(janela.avisos.isEmpty());
    EXPECT_TRUE(estacao->estado.validou);
    EXPECT_FALSE(janela.habilitado(TControle::BitBtn3));
    EXPECT_TRUE(estacao->estado.pesagemAtiva);
    EXPECT_EQ(janela.focado, TControle::Edit2);
    EXPECT_EQ(janela.texto(TControle::Edit2), "1001");
    EXPECT_DOUBLE_EQ(estacao->estado.p_quantidade, janela.valor(TControle::AdrockSpinEdit1));
    EXPECT_DOUBLE_EQ(estacao->estado.p_tara, 0.6);
}

// The scale writes its readings in a format of its own; the label takes the numbers behind them.
TEST_F(ConfirmacaoTest, TheLabelTakesTheWeightsNotTheTextsShown)
{
    inicia();
    pesa("11.900");
    estacao->pesos().mostraLeitura(12.5, 11.9, "12,50 kg", "11,90 kg");
    confirmacao->BitBtn31Click();
    ASSERT_EQ(emitidas.size(), 1u);
    EXPECT_DOUBLE_EQ(emitidas[0].pesoGravar, 11.9);
    EXPECT_DOUBLE_EQ(estacao->estado.p_tara, 0.6);
    EXPECT_EQ(janela.texto(TControle::lblPesoLiq), "11,90 kg") << "the text stays as shown";
}

class RecusaTest;

struct CasoRecusa
{
    const char* nome;
    std::function<void(RecusaTest&)> prepara;
    const char* texto;
    // Font of the standard message; 0: a warning with OK and Cancel.
    int fonte;
    bool confirmaHabilitado;
    std::optional<TControle> foco;
    // The closing steps ran (the next pre-label is read).
    bool fechamento;
};

class RecusaTest : public ConfirmacaoTest, public ::testing::WithParamInterface<CasoRecusa>
{
public:
    using ConfirmacaoTest::digita;
    using ConfirmacaoTest::entrada;
    using ConfirmacaoTest::estacao;
    using ConfirmacaoTest::fixaRelogio;
    using ConfirmacaoTest::janela;
    using ConfirmacaoTest::ordem;
    using ConfirmacaoTest::pesa;
    using ConfirmacaoTest::scratch;
};

std::ostream& operator<<(std::ostream& os, const CasoRecusa& c)
{
    return os << c.nome;
}

} // namespace

TEST_P(RecusaTest, EachRefusalShowsItsMessageAndIssuesNothing)
{
    const CasoRecusa& c = GetParam();
    inicia();
    estacao->estado.vAumomatizarLeituraPreEtiquetaSaidaProducao = true;
    pesa("11.900");
    c.prepara(*this);
    janela.focado.reset();
    extensao.chamadas.clear();
    estacao->estado.pesagemAtiva = false;
    confirmacao->BitBtn31Click();

    EXPECT_TRUE(emitidas.empty());
    if (c.fonte) {
        ASSERT_EQ(mensagens->size(), 1u);
        EXPECT_EQ(mensagens->at(0).texto, QString::fromUtf8(c.texto));
        EXPECT_EQ(mensagens->at(0).icone, c.fonte);
        EXPECT_TRUE(mensagens->at(0).som);
        EXPECT_TRUE(janela.avisos.isEmpty());
    } else {
        EXPECT_TRUE(mensagens->empty());
        EXPECT_EQ(janela.avisos, QStringList{QString::fromUtf8(c.texto)});
    }
    EXPECT_EQ(janela.habilitado(TControle::BitBtn3), c.confirmaHabilitado);
    // The lamp is left as the scale lit it.
    EXPECT_TRUE(janela.marcado(TControle::LedConfirma));
    EXPECT_EQ(janela.focado, c.foco);
    EXPECT_TRUE(estacao->estado.pesagemAtiva);
    EXPECT_EQ(extensao.chamadas.contains("btnLerPreEtiquetaClick"), c.fechamento);
}

INSTANTIATE_TEST_SUITE_P(
    Confirmacao, RecusaTest,
    ::testing::Values(
        CasoRecusa{"etiquetas_internas",
                   [](RecusaTest& t) {
                       t.scratch->exec("update norva_ven.produto set exige_etiqueta_interna = 1 "
                                       "where codigo_produto = '1001'");
                   },
                   "É necessário informar as etiquetas Internas <F3> ", 18, true, TControle::Edit2,
                   false},
        CasoRecusa{"lotes_abate",
                   [](RecusaTest& t) {
                       t.scratch->exec("update norva_pcp.item_tabela_pcp "
                                       "set lote_abate_etiqueta = 1");
                   },
                   "É necessário confirmar os Lotes <F3> ", 18, true, TControle::Edit2, false},
        // The item was closed since: read for the old item when the new one is unknown.
        CasoRecusa{"item_concluido",
                   [](RecusaTest& t) {
                       t.scratch->exec("update norva_pcp.item_tabela_pcp set situacao = 'C'");
                       t.ordem.item = QVariant();
                       t.estacao->estado.id_item_tabela_pcp_old = "1000";
                       t.estacao->estado.id_item_tabela_pcp_new.clear();
                   },
                   "Item já concluído!", 18, true, TControle::Edit2, false},
        // Refused at entry, then left again unchanged.
        CasoRecusa{"produto_recusado_na_entrada",
                   [](RecusaTest& t) {
                       t.scratch->exec("insert into norva_mat.historico_bloqueio_material"
                                       " (id_historico_bloqueio_material, codigo_material, tipo)"
                                       " select 999, codigo_material, 'B' from norva_ven.produto"
                                       " where codigo_produto = '1001'");
                       t.digita("");
                       t.digita("1001");
                       t.digita("1001");
                       t.pesa("11.900");
                   },
                   "O Produto informado está bloqueado. Verifique!", 15, true, TControle::Edit2,
                   false},
        // Typed over, never left: no entry accepted what the field shows.
        CasoRecusa{"produto_nao_confirmado",
                   [](RecusaTest& t) { t.janela.defineTexto(TControle::Edit2, "3001"); },
                   "Operação não permitida!\rInforme o produto que será produzido.", 15, true,
                   TControle::Edit2, false},
        CasoRecusa{"ordem_invalida", [](RecusaTest& t) { t.ordem.ordem = 0; },
                   "Ordem de Produção inválida!\rVerifique se a OP existe e foi iniciada pelo "
                   "controle de Produção",
                   18, true, TControle::Edit2, false},
        CasoRecusa{"dias_limite_ausente",
                   [](RecusaTest& t) {
                       t.scratch->exec("update norva_pcp.parametros set dias_limite_producao = "
                                       "null");
                       t.janela.habilita(TControle::AdrockDateTimeEdit1, true);
                   },
                   "É necessário parametrizar \"Dias Limite de Produção\" no cadastro de "
                   "parâmetro de produção, aba Pesagem Desossa",
                   0, false, TControle::AdrockDateTimeEdit1, false},
        // Refused, but the rest of the cycle and the closing steps run.
        CasoRecusa{"data_fora_do_limite",
                   [](RecusaTest& t) {
                       t.fixaRelogio("2025-03-10 10:00:00");
                       t.janela.defineData(TControle::AdrockDateTimeEdit1, QDate(2025, 3, 13));
                   },
                   "Data de Impressão não permitida! \r\nSão válidas apenas datas entre "
                   "08/03/2025 e 12/03/2025 conforme limite de 2 dias configurado nos "
                   "parametros de produção, aba Pesagem Desossa!",
                   0, false, TControle::AdrockDateTimeEdit1, true},
        CasoRecusa{"peso_negativo", [](RecusaTest& t) { t.pesa("-0.250"); },
                   "Peso Líquido inválido!\rVerifique o peso para não ser negativo", 18, false,
                   std::nullopt, false},
        CasoRecusa{"pre_etiqueta", [](RecusaTest& t) { t.entrada->vUtilizaPrePesagem = true; },
                   "É Necessário ler a Pré-Etiqueta!", 18, false, std::nullopt, false},
        CasoRecusa{"peso_padrao_variavel",
                   [](RecusaTest& t) {
                       t.scratch->exec("update norva_ven.produto set peso_liquido = 5, "
                                       "variacao_peso_padrao_minimo = 0.2, "
                                       "variacao_peso_padrao_maximo = 0.3 "
                                       "where codigo_produto = '1001'");
                       t.janela.marca(TControle::cbPesoPadraoVariavel, true);
                       t.janela.marca(TControle::CheckBox5, true);
                       t.janela.habilita(TControle::ndtPesoPadrao, true);
                       t.janela.mostra(TControle::ndtPesoPadrao, true);
                       t.pesa("5.400");
                   },
                   "Peso Líquido Inválido\rDeve estar entre 4.800 Kg e 5.300 Kg !", 20, false,
                   TControle::ndtPesoPadrao, true}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(ConfirmacaoTest, AnEmptyProductIssuesNothingAndStillRunsTheEndAndClosingSteps)
{
    inicia();
    estacao->estado.vAumomatizarLeituraPreEtiquetaSaidaProducao = true;
    pesa("11.900");
    janela.defineTexto(TControle::Edit2, "");
    estacao->estado.pesagemAtiva = false;
    extensao.chamadas.clear();
    confirmacao->BitBtn31Click();
    EXPECT_TRUE(emitidas.empty());
    EXPECT_TRUE(mensagens->empty());
    EXPECT_TRUE(estacao->estado.pesagemAtiva);
    EXPECT_TRUE(extensao.chamadas.contains("btnLerPreEtiquetaClick"));
}

TEST_F(ConfirmacaoTest, ADatabaseErrorStillRunsTheEndStepsAndPropagates)
{
    inicia();
    estacao->estado.vAumomatizarLeituraPreEtiquetaSaidaProducao = true;
    scratch->exec("alter table norva_pcp.parametros rename column dias_limite_producao to dlp");
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        pesa("11.900");
        estacao->estado.pesagemAtiva = false;
        extensao.chamadas.clear();
        // The second time shows the first one left no confirmation running.
        EXPECT_THROW(confirmacao->BitBtn31Click(), EDatabaseError);
        EXPECT_TRUE(estacao->estado.pesagemAtiva);
        EXPECT_FALSE(extensao.chamadas.contains("btnLerPreEtiquetaClick"));
    }
    EXPECT_TRUE(emitidas.empty());
}

// Limit 2 days on the server's 10/03/2025, whatever the workstation's clock says.
TEST_F(ConfirmacaoTest, PrintDateMustLieWithinTheLimitAroundTheServerDate)
{
    scratch->exec("update norva_pcp.parametros set confirmar_produto_saida_prod = 1");
    inicia();
    fixaRelogio("2025-03-10 10:00:00");
    struct Caso
    {
        int dia;
        bool aceita;
    } const casos[] = {{7, false}, {8, true}, {10, true}, {12, true}, {13, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dia);
        pesa("11.900");
        janela.defineData(TControle::AdrockDateTimeEdit1, QDate(2025, 3, c.dia));
        emitidas.clear();
        janela.avisos.clear();
        confirmacao->BitBtn31Click();
        EXPECT_EQ(emitidas.size(), c.aceita ? 1u : 0u);
        if (c.aceita) {
            EXPECT_TRUE(janela.avisos.isEmpty());
            EXPECT_EQ(entrada->p_data, QDate(2025, 3, c.dia));
        } else {
            ASSERT_EQ(janela.avisos.size(), 1);
            EXPECT_TRUE(janela.avisos[0].contains("entre 08/03/2025 e 12/03/2025"));
        }
        // The next box needs its product again, issued or not.
        EXPECT_EQ(janela.texto(TControle::Edit2), "");
    }
}

TEST_F(ConfirmacaoTest, VariableStandardWeightLabelsTheNominalWeightWithinTheTolerance)
{
    scratch->exec("update norva_ven.produto set peso_liquido = 5, variacao_peso_padrao_minimo = "
                  "0.2, variacao_peso_padrao_maximo = 0.3 where codigo_produto = '1001'");
    inicia();
    struct Caso
    {
        const char* liquido;
        double real;
        bool aceita;
    } const casos[] = {
        {"5.250", 5.25, true}, {"4.800", 4.8, true}, {"5.300", 5.3, true},
        {"4.799", 0, false},   {"5.301", 0, false},  {"5.400", 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.liquido);
        emitidas.clear();
        mensagens->clear();
        pesa(c.liquido);
        // A product entry puts the box back to the product's own standard-weight mode.
        janela.marca(TControle::cbPesoPadraoVariavel, true);
        confirmacao->BitBtn31Click();
        if (c.aceita) {
            ASSERT_EQ(emitidas.size(), 1u);
            EXPECT_DOUBLE_EQ(emitidas[0].pesoGravar, 5);
            EXPECT_DOUBLE_EQ(emitidas[0].pesoPadraoReal, c.real);
            EXPECT_TRUE(mensagens->empty());
        } else {
            EXPECT_TRUE(emitidas.empty());
            ASSERT_EQ(mensagens->size(), 1u);
            EXPECT_EQ(mensagens->at(0).texto,
                      "Peso Líquido Inválido\rDeve estar entre 4.800 Kg e 5.300 Kg !");
        }
    }
    // Reset at the next confirmation.
    janela.marca(TControle::cbPesoPadraoVariavel, false);
    pesa("11.900");
    confirmacao->BitBtn31Click();
    EXPECT_EQ(estacao->estado.vPesoPadraoReal, 0);
}

// Right after start-up no old item is known: its situation is read for no item, not for ''.
TEST_F(ConfirmacaoTest, FirstConfirmationWithoutAnOldItemPasses)
{
    inicia();
    estacao->estado.id_item_tabela_pcp_old.clear();
    pesa("11.900");
    EXPECT_NO_THROW(confirmacao->BitBtn31Click());
    EXPECT_EQ(emitidas.size(), 1u);
}

TEST_F(ConfirmacaoTest, MultipleLabelsHandOverAndAreResetEvenAfterAnError)
{
    inicia();
    for (const bool falha : {false, true}) {
        SCOPED_TRACE(falha);
        pesa("11.900");
        estacao->pesos().mostra(12.5, 11.9);
        janela.marca(TControle::CheckBox1, true);
        estacao->estado.replicar = 1;
        estacao->estado.clausula_in = "'1','2'";
        estacao->estado.pesagemAtiva = true;
        extensao.chamadas.clear();
        extensao.falhaPorQuantidade = falha;
        if (falha)
            EXPECT_THROW(confirmacao->BitBtn31Click(), std::runtime_error);
        else
            confirmacao->BitBtn31Click();
        EXPECT_TRUE(extensao.chamadas.contains("etiquetasPorQuantidade"));
        EXPECT_TRUE(emitidas.empty());
        EXPECT_EQ(estacao->estado.replicar, 0);
        EXPECT_FALSE(janela.marcado(TControle::CheckBox1));
        EXPECT_TRUE(estacao->estado.clausula_in.isEmpty());
        EXPECT_EQ(estacao->estado.peso_bruto_repl, 0);
        EXPECT_FALSE(janela.habilitado(TControle::BitBtn3));
        EXPECT_FALSE(janela.marcado(TControle::LedConfirma));
        EXPECT_TRUE(estacao->estado.pesagemAtiva);
    }
}

// Automatic weighing: repeated stable frames confirm once; emptying the scale arms the next.
TEST_F(ConfirmacaoTest, OneStableWeightGivesOneBoxWithAutomaticWeighing)
{
    scratch->exec("update norva_pcp.parametros set impressao_automatica_producao = 1");
    inicia();
    ASSERT_TRUE(janela.marcado(TControle::CheckBox2));
    for (int i = 0; i < 6; ++i)
        pacote(12.5);
    ASSERT_EQ(emitidas.size(), 1u);
    EXPECT_DOUBLE_EQ(emitidas[0].pesoGravar, 11.9);
    pacote(12.5, false);
    pacote(12.5);
    EXPECT_EQ(emitidas.size(), 1u);
    pacote(0);
    pacote(0);
    for (int i = 0; i < 4; ++i)
        pacote(12.5);
    EXPECT_EQ(emitidas.size(), 2u);
}

// Manual weighing: a double F5 and the same weight staying on the scale give one box.
TEST_F(ConfirmacaoTest, OneStableWeightGivesOneBoxWithTheConfirmKey)
{
    // Weighed by hand: the operator confirms.
    scratch->exec("update norva_pcp.parametros set impressao_automatica_producao = 0");
    inicia();
    pacote(12.5);
    pacote(12.5);
    ASSERT_TRUE(janela.habilitado(TControle::BitBtn3));
    confirmacao->BitBtn31Click();
    confirmacao->BitBtn31Click();
    EXPECT_EQ(emitidas.size(), 1u);
    for (int i = 0; i < 4; ++i)
        pacote(12.5);
    EXPECT_FALSE(janela.habilitado(TControle::BitBtn3));
    EXPECT_FALSE(janela.marcado(TControle::LedConfirma));
    confirmacao->BitBtn31Click();
    EXPECT_EQ(emitidas.size(), 1u);

    pacote(0);
    pacote(12.5);
    pacote(12.5);
    ASSERT_TRUE(janela.habilitado(TControle::BitBtn3));
    confirmacao->BitBtn31Click();
    EXPECT_EQ(emitidas.size(), 2u);
}

// A confirmation reached again while one runs (a frame handled inside a message's event loop)
// does nothing.
TEST_F(ConfirmacaoTest, AConfirmationInsideAConfirmationIsIgnored)
{
    inicia();
    janela.marca(TControle::cbPesoPadraoVariavel, true);
    pesa("99.000");
    // Unguarded, the inner confirmation would issue 11.900.
    auto anterior = setMensagemPadraoHandler([this](const QString&, int, bool) {
        janela.marca(TControle::cbPesoPadraoVariavel, false);
        pesa("11.900");
        confirmacao->BitBtn31Click();
    });
    confirmacao->BitBtn31Click();
    setMensagemPadraoHandler(anterior);
    EXPECT_TRUE(emitidas.empty());
}

// The polled scale: F5 asks for a weight, the answer confirms once, an echo of it nothing;
// the next request waits for the re-arm timer, which lights the confirm again.
TEST_F(ConfirmacaoTest, PolledScaleConfirmsOneAnswerAndReArmsOnItsTimer)
{
    scratch->exec("update norva_pcp.parametro_balanca_item set protocolo_captura_peso = 1,"
                  " comando_leitura_balanca = 5");
    inicia();
    confirmacao->timerRearme().setInterval(200);
    ASSERT_TRUE(janela.habilitado(TControle::BitBtn3));
    EXPECT_EQ(janela.texto(TControle::lblPesoBruto), "Aguardando pesagem...");

    pacote(12.5);
    pacote(12.5);
    EXPECT_TRUE(emitidas.empty());
    confirmacao->BitBtn31Click();
    EXPECT_TRUE(emitidas.empty());
    pacote(12.5);
    pacote(12.5);
    ASSERT_EQ(emitidas.size(), 1u);
    EXPECT_FALSE(janela.habilitado(TControle::BitBtn3));
    EXPECT_TRUE(confirmacao->timerRearme().isActive());
    EXPECT_TRUE(estacao->estado.pesagemAtiva);

    // Before the re-arm a press asks for nothing: the answer confirms nothing.
    confirmacao->BitBtn31Click();
    pacote(12.5);
    pacote(12.5);
    EXPECT_EQ(emitidas.size(), 1u);

    QSignalSpy rearme(&confirmacao->timerRearme(), &QTimer::timeout);
    ASSERT_TRUE(rearme.wait(5000));
    EXPECT_TRUE(janela.habilitado(TControle::BitBtn3));
    EXPECT_TRUE(janela.marcado(TControle::LedConfirma));
    EXPECT_EQ(janela.texto(TControle::lblPesoBruto), "Aguardando pesagem...");
    EXPECT_EQ(janela.texto(TControle::lblPesoLiq), "0.000");

    confirmacao->BitBtn31Click();
    pacote(12.5);
    pacote(12.5);
    EXPECT_EQ(emitidas.size(), 2u);
}

// The product field waits for the polled scale's answer before it is emptied for the next box.
TEST_F(ConfirmacaoTest, PolledScaleEmptiesTheProductAfterTheAnswerNotAfterTheRequest)
{
    scratch->exec("update norva_pcp.parametro_balanca_item set protocolo_captura_peso = 1,"
                  " comando_leitura_balanca = 5");
    scratch->exec("update norva_pcp.parametros set confirmar_produto_saida_prod = 1");
    inicia();
    confirmacao->timerRearme().setInterval(50);
    pacote(12.5);
    pacote(12.5);
    confirmacao->BitBtn31Click();
    EXPECT_EQ(janela.texto(TControle::Edit2), "1001");
    pacote(12.5);
    ASSERT_EQ(emitidas.size(), 1u);
    EXPECT_EQ(janela.texto(TControle::Edit2), "");
    // No product when the re-arm comes: nothing to ask for.
    QSignalSpy rearme(&confirmacao->timerRearme(), &QTimer::timeout);
    ASSERT_TRUE(rearme.wait(10000));
    EXPECT_FALSE(janela.habilitado(TControle::BitBtn3));
    EXPECT_NE(janela.texto(TControle::lblPesoBruto), "Aguardando pesagem...");
}

// The slaughter lots give the box its pieces: rows without pieces are dropped.
TEST_F(ConfirmacaoTest, SlaughterLotsWithoutPiecesAreDroppedAndGiveThePieces)
{
    scratch->exec("update norva_pcp.item_tabela_pcp set lote_abate_etiqueta = 1");
    inicia();
    struct Caso
    {
        std::vector<double> pecas;
        std::size_t linhas;
        double total;
    } const casos[] = {{{3, 0, 0}, 1, 3}, {{2, 4}, 2, 6}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.total);
        TLotesAbateModel& lotes = estacao->lotes.Q_LoteAbate();
        lotes.limpa();
        for (double p : c.pecas)
            lotes.acrescenta({QString::number(p), 1, 1, p});
        emitidas.clear();
        pesa("11.900");
        confirmacao->BitBtn31Click();
        ASSERT_EQ(emitidas.size(), 1u);
        EXPECT_EQ(lotes.linhas().size(), c.linhas);
        EXPECT_EQ(janela.valor(TControle::AdrockSpinEdit1), c.total);
        EXPECT_EQ(estacao->estado.p_quantidade, c.total);
    }
}

// The confirmation and the label request together: n labels of one piece with a share of the
// weight only when the product and the lot both return raw material by piece; otherwise one
// label carries the whole box (n labels each with the whole weight would inflate stock).
TEST_F(ConfirmacaoTest, ReturnByPieceReachesTheJobAsOneRequestWithTheWeightShared)
{
    struct Caso
    {
        const char* nome;
        int lote;
        int etiquetas;
        double liquido;
        double tara;
        int qtdPC;
        bool retorno;
    } const casos[] = {
        {"produto_e_lote", 1, 3, 3.333, 0.2, 1, true},
        {"so_produto", 0, 1, 10.0, 0.6, 3, false},
    };
    scratch->exec("update norva_ven.produto set retorno_mp_etiqueta_por_peca = 1 "
                  "where codigo_produto = '1001'");
    iniciaComPedidos();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        scratch->exec(
            QStringLiteral("update norva_pcp.parametro_lote set retorno_materia_prima = %1")
                .arg(c.lote));
        pedidos.clear();
        pesa("10.000");
        janela.defineValor(TControle::AdrockSpinEdit1, 3);
        confirmacao->BitBtn31Click();
        ASSERT_EQ(pedidos.size(), 1u);
        const TEtiqueta& e = pedidos[0];
        EXPECT_EQ(e.qtdEtiquetas, c.etiquetas);
        EXPECT_DOUBLE_EQ(e.pesoLiquido, c.liquido);
        EXPECT_DOUBLE_EQ(e.tara, c.tara);
        EXPECT_EQ(e.qtdPC, c.qtdPC);
        EXPECT_EQ(e.etiquetaRetornoMateriaPrima, c.retorno);
        EXPECT_DOUBLE_EQ(e.pesoRetornoMateriaPrima, c.retorno ? 10.0 : 0.0);
        EXPECT_DOUBLE_EQ(e.qtdeEtiquetaRetorno, c.retorno ? 3 : 0);
    }
}

// Each request says how its weight came to be: the stable frames of the scale, the standard
// weight, or a weight shown with no stable reading behind it (typed).
TEST_F(ConfirmacaoTest, TheRequestSaysWhereItsWeightCameFrom)
{
    iniciaComPedidos();
    struct Caso
    {
        const char* origem;
        std::function<void()> pesa;
        int quadros;
    } const casos[] = {
        {"balanca",
         [this] {
             for (int i = 0; i < 4; ++i)
                 pacote(12.5);
         },
         2},
        {"peso_padrao",
         [this] {
             pesa("11.900");
             janela.marca(TControle::CheckBox5, true);
         },
         0},
        {"digitado", [this] { pesa("11.900"); }, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.origem);
        // The scale emptied since the box before.
        pacote(0);
        pacote(0);
        pedidos.clear();
        c.pesa();
        confirmacao->BitBtn31Click();
        janela.marca(TControle::CheckBox5, false);
        ASSERT_EQ(pedidos.size(), 1u);
        const QJsonObject v = QJsonDocument::fromJson(pedidos[0].evidenciaPesagem).object();
        EXPECT_EQ(v.value("origem").toString(), c.origem);
        EXPECT_EQ(v.value("quadros").toArray().size(), c.quadros);
        EXPECT_EQ(v.value("tara").toString(), "0.600");
    }
}

// The confirmation reopens the product details: the product's language becomes the default,
// and a language the operator chose still wins.
TEST_F(ConfirmacaoTest, TheOperatorsLabelLanguageOutlivesTheConfirmation)
{
    scratch->exec("update norva_ven.produto set id_idioma = 3 where codigo_produto = '1001'");
    iniciaComPedidos();
    for (const double escolhido : {0.0, 2.0}) {
        SCOPED_TRACE(escolhido);
        pedidos.clear();
        estacao->estado.idioma = escolhido;
        pesa("10.000");
        confirmacao->BitBtn31Click();
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_DOUBLE_EQ(pedidos[0].idIdioma.toDouble(), escolhido != 0 ? escolhido : 3.0);
        EXPECT_DOUBLE_EQ(estacao->estado.idioma, escolhido);
    }
}

// A portioned label carries its own weight: with automatic weighing, entering it confirms the
// box at once; otherwise the operator confirms.
TEST_F(ConfirmacaoTest, APortionedLabelIsConfirmedOnEntryWithAutomaticWeighing)
{
    struct Caso
    {
        const char* nome;
        bool porcionado;
        // The product's fixed standard weight, which a portioned label's weight replaces.
        bool pesoPadrao;
        bool automatica;
        std::size_t emitidas;
    } const casos[] = {
        {"porcionado_automatica", true, true, true, 1},
        {"porcionado_manual", true, true, false, 0},
        {"sem_etiqueta_lida", false, false, true, 0},
    };
    scratch->exec("update norva_rh.funcionario set utiliza_peso_padrao = 1;"
                  "update norva_pcp.parametros set impressao_automatica_producao = 1");
    inicia();
    // A portioned label's code begins with "F".
    scratch->exec("update norva_ven.produto set codigo_produto = 'F1001' "
                  "where codigo_produto = '1001'");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        scratch->exec(QStringLiteral("update norva_ven.produto set permite_peso_padrao = %1, "
                                     "tipo_peso_padrao = 'A' where codigo_produto = 'F1001'")
                          .arg(c.pesoPadrao ? 1 : 0));
        // Every case enters the label anew.
        digita("");
        emitidas.clear();
        extensao.porcionado.reset();
        if (c.porcionado)
            extensao.porcionado = TEtiquetaPorcionadoLida{9.5, 1};
        janela.marca(TControle::CheckBox2, c.automatica);
        entrada->Edit2Enter();
        janela.defineTexto(TControle::Edit2, "F1001");
        entrada->Edit2Change();
        // The standard weight lights the confirm.
        janela.habilita(TControle::BitBtn3, true);
        entrada->Edit2Exit();
        ASSERT_EQ(emitidas.size(), c.emitidas);
        if (c.emitidas) {
            EXPECT_DOUBLE_EQ(emitidas[0].pesoGravar, 9.5);
            // A portioned label lives for one box.
            EXPECT_EQ(janela.texto(TControle::Edit2), "");
        } else {
            EXPECT_EQ(janela.texto(TControle::Edit2), "F1001");
            EXPECT_EQ(janela.marcado(TControle::CheckBox2), c.automatica);
        }
        EXPECT_TRUE(mensagens->empty());
    }
}
