/*
 * Checks how a box number is composed and which labels the validation of a label job lets through.
 * The first tests call ComporNumeroCaixa directly with formats and factory codes; the others run
 * jobs against a scratch database. A test starts from a valid request, changes it or the rows it
 * depends on, builds a job and validates it, then reads validouEtq and the recorded messages.
 * Messages pile up during a test, so one that validates several labels has to allow for those
 * already recorded. The last test runs whole jobs, to check which clock the dates are compared
 * with.
 */
#include "Exceptions.h"
#include "FormatSettings.h"
#include "LabelJobFixture.h"
#include "NumeracaoValidacao.h"

#include <functional>
#include <gmock/gmock.h>

using namespace norva;
using norva::test::LabelJobTest;

// One call of ComporNumeroCaixa and the text it must return. An empty format stands for eight
// digits with leading zeros.
struct ComposicaoCaso
{
    const char* formato;
    // In these cases only 1 appends the factory code; 0 and 2 leave it out.
    double imprimeEmpresa;
    double n;
    const char* codigoFabrica;
    const char* esperado;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const ComposicaoCaso& c, std::ostream* os)
{
    *os << c.esperado;
}

class ComposicaoTest : public ::testing::TestWithParam<ComposicaoCaso>
{
};

TEST_P(ComposicaoTest, FormatsTheSequenceAndAppendsTheFactoryCode)
{
    const ComposicaoCaso& c = GetParam();
    EXPECT_EQ(ComporNumeroCaixa(c.formato, c.imprimeEmpresa, c.n, c.codigoFabrica), c.esperado);
}

// With an empty format 345 becomes 00000345, and code 12 is padded to three digits, giving
// 00000345012. A number longer than the format is not cut: 123456789 keeps its nine digits. The
// last case has an empty code and still passes, because with 2 the code isn't used; with 1 an
// empty code is an error.
INSTANTIATE_TEST_SUITE_P(Casos, ComposicaoTest,
                         ::testing::Values(ComposicaoCaso{"", 0, 345, "12", "00000345"},
                                           ComposicaoCaso{"", 1, 345, "12", "00000345012"},
                                           ComposicaoCaso{"", 1, 345, "7", "00000345007"},
                                           ComposicaoCaso{"000000000", 1, 345, "12",
                                                          "000000345012"},
                                           ComposicaoCaso{"#####0", 0, 345, "12", "345"},
                                           ComposicaoCaso{"", 2, 123456789, "", "123456789"}));

// Sets the separators that number reading depends on, and serves both the parameterized test and a
// plain one.
class CodigoFabricaTest : public ::testing::TestWithParam<const char*>
{
protected:
    // As while the station is open: "." decimals, "," thousands.
    void SetUp() override
    {
        FormatSettings::setDecimalSeparator('.');
        FormatSettings::setThousandSeparator(',');
    }
    // The separators are static and shared by the whole program, so they are set back to "," for
    // decimals and "." for thousands. Otherwise later tests would read and write numbers
    // differently.
    void TearDown() override
    {
        FormatSettings::setDecimalSeparator(',');
        FormatSettings::setThousandSeparator('.');
    }
};

TEST_P(CodigoFabricaTest, AFactoryCodeThatIsNotANumberIsAnError)
{
    EXPECT_THROW(ComporNumeroCaixa("", 1, 345, QString::fromUtf8(GetParam())), Exception);
}

// Edge cases of number reading: "1,000" is refused although the comma is the thousands separator,
// tabs are refused although the next test accepts spaces, "nan" and "inf" don't count as numbers,
// and "1e400" is beyond the range of a double.
INSTANTIATE_TEST_SUITE_P(Casos, CodigoFabricaTest,
                         ::testing::Values("AB", "", "nan", "NAN", "inf", "-inf", "1,000", "\t7",
                                           "7\t", "0x7", "1e400", "7 7"));

// This is a plain TEST_F on a parameterized fixture, so it must not call GetParam. All four
// spellings have the value seven and give the same 007: the code is formatted from its value, not
// copied as text.
TEST_F(CodigoFabricaTest, NumbersAsThePlatformReadsThem)
{
    EXPECT_EQ(ComporNumeroCaixa("", 1, 345, " 7 "), "00000345007");
    EXPECT_EQ(ComporNumeroCaixa("", 1, 345, "+7"), "00000345007");
    EXPECT_EQ(ComporNumeroCaixa("", 1, 345, "7e0"), "00000345007");
    EXPECT_EQ(ComporNumeroCaixa("", 1, 345, "7.0"), "00000345007");
}

class NumeroCaixaTest : public LabelJobTest
{
};

TEST_F(NumeroCaixaTest, UsesTheCompanyFormatAndTheLineFactoryCode)
{
    // This job finds no format row, so it uses eight digits without the factory code.
    auto job = jobDireto(etiquetaValida());
    EXPECT_EQ(job->GeraNumeroCaixa(), "00000001") << "no format row: eight digits";
    // The factory code is copied from the production line into the label even when the number
    // doesn't include it.
    EXPECT_EQ(job->etiqueta.codigoFabricaCodBar, "7");

    // Setting the sequence to 344 makes the next number 345. With printing of the code switched on
    // and code 12, the next job must give 00000345012.
    scratch->exec("insert into norva_pcp.parametro_numero_etiqueta (codigo_empresa, "
                  "formato_numero_caixa, imprime_empresa) values (1, '', 1);"
                  "update norva_pcp.linha_producao set codigo_fabrica = '12';"
                  "select setval('norva_pcp.sq_numero_caixa', 344)");
    auto outro = jobDireto(etiquetaValida());
    EXPECT_EQ(outro->GeraNumeroCaixa(), "00000345012");
    // The first job shares the sequence, hence 346, but keeps the format it read before the row
    // was inserted, so no 012 follows.
    EXPECT_EQ(job->GeraNumeroCaixa(), "00000346") << "a job reads the format once";

    scratch->exec("update norva_pcp.linha_producao set codigo_fabrica = 'X1'");
    auto terceiro = jobDireto(etiquetaValida());
    // ComporNumeroCaixa throws for such a code, while GeraNumeroCaixa answers with an empty
    // number. Callers have to check for that.
    EXPECT_EQ(terceiro->GeraNumeroCaixa(), "") << "a factory code that is not a number";
    // The code is still stored in the label as it was read, even though no number could be made
    // from it.
    EXPECT_EQ(terceiro->etiqueta.codigoFabricaCodBar, "X1");

    scratch->exec("update norva_pcp.linha_producao set codigo_fabrica = 'nan'");
    auto quarto = jobDireto(etiquetaValida());
    EXPECT_EQ(quarto->GeraNumeroCaixa(), "") << "not 00000347nan";
}

// One check of the validation: a change to the request (and to the data) and the message it
// must give, or none.
struct ChecagemCaso
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters and digits.
    const char* nome;
    // Runs before the job is built, so that the job sees the changed request and rows.
    std::function<void(TEtiqueta&, const test::ScratchDatabase&)> prepara;
    const char* mensagem; // nullptr: the label passes
    // Compared only when a message is expected; passing cases leave it at 0.
    int fonte;
};

void PrintTo(const ChecagemCaso& c, std::ostream* os)
{
    *os << c.nome;
}

// WithParamInterface is used because LabelJobTest already brings in the GoogleTest base class;
// TestWithParam would add a second one. The plain tests further down share this fixture and must
// not call GetParam.
class ChecagemTest : public LabelJobTest, public ::testing::WithParamInterface<ChecagemCaso>
{
};

TEST_P(ChecagemTest, FailsWithItsMessageOrPasses)
{
    const ChecagemCaso& c = GetParam();
    TEtiqueta e = etiquetaValida();
    c.prepara(e, *scratch);
    auto job = jobDireto(e);
    job->ValidaEtiqueta();
    // A passing label must leave no message at all, not just a true flag.
    if (!c.mensagem) {
        EXPECT_TRUE(job->validouEtq);
        EXPECT_THAT(textosMensagens(), ::testing::IsEmpty());
        return;
    }
    EXPECT_FALSE(job->validouEtq);
    ASSERT_EQ(mensagens().size(), 1u) << "only the first failure is shown";
    EXPECT_EQ(mensagens()[0].texto, QString::fromUtf8(c.mensagem));
    EXPECT_EQ(mensagens()[0].fonte, c.fonte);
    EXPECT_TRUE(mensagens()[0].som);
}

namespace {

using Db = const test::ScratchDatabase&;

// Counts from the workstation's date and writes it as the messages do. Negative values go back in
// time.
QString hojeMais(int dias)
{
    return QDate::currentDate().addDays(dias).toString("dd/MM/yyyy");
}

} // namespace

// Each case changes only what its check needs, and most of the optional checks also need their
// flag set. Lot 43 shows that a lot number which is filled in can still get the message for a
// missing lot. A product code of blanks counts as empty. For pieces only zero counts as missing,
// so -2 passes.
INSTANTIATE_TEST_SUITE_P(
    Checagens, ChecagemTest,
    ::testing::Values(
        ChecagemCaso{"Valida", [](TEtiqueta&, Db) {}, nullptr, 0},
        ChecagemCaso{"SemOrdem",
                     [](TEtiqueta& e, Db) {
                         // An invalid QVariant means no order. Zero pieces would give a message of
                         // their own, so a single message proves that the order is checked first
                         // and that validation stops there.
                         e.idTabelaPcp = QVariant();
                         e.qtdPC = 0; // a later failure is not shown
                     },
                     "Ordem de Produção não informada!\rÉ necessário Informar!", 24},
        ChecagemCaso{"SemLote", [](TEtiqueta& e, Db) { e.numeroLote = 43; }, "Informe o Lote!", 35},
        ChecagemCaso{"SemProduto", [](TEtiqueta& e, Db) { e.codigoProduto = "  "; },
                     "Informe o Produto!", 35},
        ChecagemCaso{"SemPecas", [](TEtiqueta& e, Db) { e.qtdPC = 0; },
                     "Informe a Quantidade de Peças!", 35},
        ChecagemCaso{"PecasNegativas", [](TEtiqueta& e, Db) { e.qtdPC = -2; }, nullptr, 0},
        ChecagemCaso{"TaraZero",
                     [](TEtiqueta& e, Db) {
                         // Zero is the lowest tare allowed; the next case shows that -0.001 is
                         // already refused.
                         e.validaTara = true;
                         e.tara = 0;
                     },
                     nullptr, 0},
        ChecagemCaso{"TaraNegativa",
                     [](TEtiqueta& e, Db) {
                         e.validaTara = true;
                         e.tara = -0.001;
                     },
                     "Tara inválida, não pode ser negativa!", 30},
        ChecagemCaso{"PesoZero",
                     [](TEtiqueta& e, Db) {
                         e.validaPeso = true;
                         e.pesoLiquido = 0;
                     },
                     "Peso inválido!\rPeso 0(zerado)!", 30},
        ChecagemCaso{
            "PoucasPecas",
            [](TEtiqueta& e, Db) {
                // The valid label has four pieces: too few for a minimum of 5 here, too many for
                // the maximum of 3 in the next case.
                e.validaQtdMinima = true;
                e.qtdPcMinima = 5;
            },
            "Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 5 )", 20},
        ChecagemCaso{
            "MuitasPecas",
            [](TEtiqueta& e, Db) {
                e.validaQtdMaxima = true;
                e.qtdPcMaxima = 3;
            },
            "Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: 3 )", 20},
        ChecagemCaso{"ItemEmPausa",
                     [](TEtiqueta&, Db db) {
                         // No where clause is needed, as the scratch database holds only the item
                         // of this order. The same goes for the two updates that follow.
                         db.exec("update norva_pcp.item_tabela_pcp set situacao = 'P'");
                     },
                     "Item em Pausa!", 35},
        ChecagemCaso{"ItemConcluido",
                     [](TEtiqueta&, Db db) {
                         db.exec("update norva_pcp.item_tabela_pcp set situacao = 'C'");
                     },
                     "Item já concluído!", 35},
        ChecagemCaso{"ProducaoManual",
                     [](TEtiqueta&, Db db) {
                         // The item shows three produced, with no box issued by this test to
                         // account for them, which the validation takes as manual production.
                         db.exec("update norva_pcp.item_tabela_pcp set quantidade_produzida = 3");
                     },
                     "Operação não permitida! Já existe lançamento de produção manual para este "
                     "produto P500 e OP 100 !",
                     18},
        ChecagemCaso{"IdiomaAusente",
                     [](TEtiqueta& e, Db) {
                         // The product has no row for language 2. The next case adds that row and
                         // passes, so the row alone decides.
                         e.validaIdiomaProduto = true;
                         e.idIdioma = 2.0;
                     },
                     "Idioma não cadastrado para o produto selecionado!", 20},
        ChecagemCaso{"IdiomaPresente",
                     [](TEtiqueta& e, Db db) {
                         e.validaIdiomaProduto = true;
                         e.idIdioma = 2.0;
                         db.exec("insert into norva_ven.produto_pcp (sequencial_produto, "
                                 "id_idioma, descricao) values (500, 2, 'PICANHA ES')");
                     },
                     nullptr, 0},
        ChecagemCaso{"IdiomaQueNaoENumero",
                     [](TEtiqueta& e, Db db) {
                         // The row for language 2 exists, so the refusal comes from the value
                         // itself: text that merely begins with 2 is not read as the number 2, and
                         // it gets the ordinary message for a missing language.
                         e.validaIdiomaProduto = true;
                         e.idIdioma = QString("2) OR (1=1");
                         db.exec("insert into norva_ven.produto_pcp (sequencial_produto, "
                                 "id_idioma, descricao) values (500, 2, 'PICANHA ES')");
                     },
                     "Idioma não cadastrado para o produto selecionado!", 20},
        ChecagemCaso{"PesoIgualAoMaximo",
                     [](TEtiqueta& e, Db) {
                         // The label weighs 12.5 kg, exactly the maximum, so the upper limit is
                         // inclusive.
                         e.validaPesoMinimoMaximo = true;
                         e.pesoMinimo = 10;
                         e.pesoMaximo = 12.5;
                     },
                     nullptr, 0},
        // The station's limit of a 13 kg product, 13 × 1.7, is 22.099999999999998.
        ChecagemCaso{"PesoIgualAoMaximoCalculado",
                     [](TEtiqueta& e, Db) {
                         // In plain floating point 22.1 is greater than the computed maximum, so
                         // an exact comparison would refuse a weight that equals the limit. This
                         // case keeps the comparison tolerant of such rounding.
                         e.validaPesoMinimoMaximo = true;
                         e.pesoLiquido = 22.1;
                         e.pesoMinimo = 13 * 0.7;
                         e.pesoMaximo = 13 * 1.7;
                     },
                     nullptr, 0},
        ChecagemCaso{"PesoAbaixoDoMinimo",
                     [](TEtiqueta& e, Db) {
                         // One gram under the minimum is enough to be refused, so the tolerance
                         // for rounding must stay below a gram. The message writes both limits
                         // with three decimals.
                         e.validaPesoMinimoMaximo = true;
                         e.pesoMinimo = 12.501;
                         e.pesoMaximo = 20;
                     },
                     "Peso inválido!\rDeve estar entre 12.501 Kg e 20.000 Kg", 23},
        ChecagemCaso{"LinhaTSemOrdemNemLote",
                     [](TEtiqueta& e, Db) {
                         // Order 999, lot 999 and zero pieces would each fail on another line.
                         // With origin T these checks are skipped.
                         e.origemProcessoLinha = "T";
                         e.idTabelaPcp = 999.0;
                         e.numeroLote = 999;
                         e.qtdPC = 0;
                     },
                     nullptr, 0},
        ChecagemCaso{"LinhaTSemCodigoDeFabrica",
                     [](TEtiqueta& e, Db) {
                         // Origin T doesn't skip everything: a label that prints the factory code
                         // in its bar code still needs one on the line.
                         e.origemProcessoLinha = "T";
                         e.imprimeCodigoFabricaCodBar = true;
                     },
                     "É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de "
                     "Produção! Linha código => 10",
                     20},
        ChecagemCaso{"ProducaoNoLimiteDeDias",
                     [](TEtiqueta& e, Db db) {
                         e.validarDataValidade = true;
                         // Three days ahead is the last day allowed, and 23:00 still passes, so
                         // the limit goes by the day and not by the hour.
                         e.dataProducao = QDateTime(QDate::currentDate().addDays(3), QTime(23, 0));
                         // The limit is reached through the product: its warehouse 5 belongs to
                         // company 1, whose parameter allows three days.
                         db.exec("insert into norva_mat.parametro_materiais (codigo_empresa, "
                                 "dias_futuros_estoque) values (1, 3);"
                                 "insert into norva_mat.almoxarifado (codigo_almoxarifado, "
                                 "codigo_empresa) values (5, 1);"
                                 "update norva_ven.produto set codigo_almoxarifado = 5");
                     },
                     nullptr, 0},
        ChecagemCaso{"OrdemNaoIniciada", [](TEtiqueta& e, Db) { e.utilizaRendimento = true; },
                     "Ordem de Produção não Iniciada pelo Controle de Produção!", 25},
        ChecagemCaso{"SemParametroDeRendimento",
                     [](TEtiqueta& e, Db db) {
                         // The order counts as started here, with producao set and an open hours
                         // record, so validation gets past the refusal of the case above and
                         // reaches the yield parameter.
                         e.utilizaRendimento = true;
                         e.producao = 1;
                         db.exec("insert into norva_pcp.historico_horas_tabela_pcp "
                                 "(id_historico_horas, id_tabela_pcp, situacao) values "
                                 "(1, 100, 'A')");
                     },
                     "Rendimento ativado!!!\rProduto P500 não possui \"parâmetro de rendimento\" "
                     "cadastrado.\rProcesso abortado!",
                     25}),
    [](const ::testing::TestParamInfo<ChecagemCaso>& info) { return info.param.nome; });

// Cases whose message depends on the day the test runs.
TEST_F(ChecagemTest, DatesAreCheckedAgainstTheServerClock)
{
    scratch->exec(
        "insert into norva_mat.parametro_materiais (codigo_empresa, dias_futuros_estoque) values "
        "(1, 3);"
        "insert into norva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa) values (5, 1);"
        "update norva_ven.produto set codigo_almoxarifado = 5");
    TEtiqueta e = etiquetaValida();
    e.validarDataValidade = true;
    // Midnight of the fourth day is the first moment beyond the limit of three days.
    e.dataProducao = QDateTime(QDate::currentDate().addDays(4), QTime(0, 0));
    auto job = jobDireto(e);
    job->ValidaEtiqueta();
    EXPECT_FALSE(job->validouEtq);
    // The message names both the date given, four days ahead, and the latest one allowed, three
    // days ahead.
    EXPECT_THAT(textosMensagens(),
                ::testing::ElementsAre("Data de Produção(" + hojeMais(4) + ") inválida!!\r" +
                                       "A maior data possível setada nos parâmetros de Materiais "
                                       "(parâmetro \"Dias Futuro Estoque\") é " +
                                       hojeMais(3) +
                                       ".\rAltere o parâmetro ou modifique a data "
                                       "de produção na Ordem de Produção."));

    // An expiry at the start of today is already past at the server's time.
    TEtiqueta v = etiquetaValida();
    // Unlike the production date, the expiry is compared with its time of day: midnight today has
    // passed, although the date is still today's.
    v.dataValidade = QDateTime(QDate::currentDate(), QTime(0, 0));
    auto validade = jobDireto(v);
    validade->ValidaEtiqueta();
    EXPECT_FALSE(validade->validouEtq);
    // The message of the first label is still recorded, so only the last one belongs to this
    // label.
    EXPECT_EQ(textosMensagens().last(), "Data de Validade(" + hojeMais(0) + ") inválida!!");
}

TEST_F(ChecagemTest, TraceablePiecesAreCountedFromWhatEnteredTheOrder)
{
    // One deboning weighing of the order, in no raw-material group, at two pieces a head.
    scratch->exec(
        "update norva_pcp.item_tabela_pcp set fator_rastreabilidade_desossa = 2;"
        "insert into norva_pcp.linha_producao (id_linha_producao, tipo_processo) values (11, 'D');"
        "insert into norva_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, "
        "id_linha_producao) values (1, 100, 11);"
        "insert into norva_ven.produto (sequencial_produto, codigo_produto) values (600, 'MP');"
        "insert into norva_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, "
        "sequencial_produto, peso) values (1, 1, 600, 30)");
    // One weighing at a factor of 2 allows two pieces. A request for 2 just fits and one for 3 is
    // refused, with 2 given as the quantity still possible.
    TEtiqueta e = etiquetaValida();
    e.validaPcPrdRastreabilidade = true;
    e.qtdPC = 2;
    auto passa = jobDireto(e);
    passa->ValidaEtiqueta();
    EXPECT_TRUE(passa->validouEtq);

    e.qtdPC = 3;
    auto falha = jobDireto(e);
    falha->ValidaEtiqueta();
    EXPECT_FALSE(falha->validouEtq);
    // Only the second label may have left a message, so a count of one also shows that the first
    // passed silently.
    ASSERT_EQ(mensagens().size(), 1u);
    EXPECT_EQ(mensagens()[0].texto,
              "Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (3) "
              "ultrapassou a quantidade restante possível(2) em Relação a Matéria Prima que "
              "Entrou na Produção!");
    EXPECT_EQ(mensagens()[0].fonte, 18);
}

// Carcasses count by the slaughter line they were weighed on, also for an order that runs on
// a deboning line; a return label that passes on its label count is checked on its pieces.
TEST_F(ChecagemTest, CarcassesOfASlaughterLineCountForADeboningOrder)
{
    scratch->exec(
        "update norva_pcp.item_tabela_pcp set fator_rastreabilidade_desossa = 2,"
        "  id_ordem_venda = 70;"
        "update norva_pcp.tabela_pcp set data_programacao = '2026-12-10 05:00';"
        "insert into norva_pcp.linha_producao (id_linha_producao, tipo_processo) values (12, 'M');"
        "insert into norva_pec.destino_abate (id_destino_abate, modelo_rastreabilidade) values"
        "  (3, 'N');"
        "insert into norva_ven.ordem_venda (id_ordem_venda, id_destino_abate) values (70, 3);"
        "insert into norva_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa) values"
        "  (8, 1);"
        "insert into norva_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data_abate)"
        "  values (9, 8, '2026-12-10 14:00');"
        "insert into norva_pec.registro_abate (id_registro_abate, resultado_classificacao)"
        "  values (4, 'EX');"
        "insert into norva_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate,"
        "  id_registro_abate, id_linha_producao) values (1, 9, 4, 12)");
    struct Caso
    {
        bool retorno;
        int etiquetas;
        int pecas;
        // The quantity the message must name: the label count or the piece count, whichever broke
        // the limit.
        const char* informada; // nullptr: passes
    };
    // The limit is 2 throughout. An ordinary label is judged by its pieces: 2 pass, 3 fail. A
    // return label is judged by its labels first, so 3 labels with one piece fail on the labels.
    // One label with 3 pieces passes that step and then fails on the pieces.
    for (const Caso& c :
         {Caso{false, 1, 2, nullptr}, Caso{false, 1, 3, "3"}, Caso{true, 2, 2, nullptr},
          Caso{true, 3, 1, "3"}, Caso{true, 1, 3, "3"}}) {
        TEtiqueta e = etiquetaValida();
        e.validaPcPrdRastreabilidade = true;
        e.etiquetaRetornoMateriaPrima = c.retorno;
        e.qtdEtiquetas = c.etiquetas;
        e.qtdPC = c.pecas;
        // The recorder isn't emptied between rounds, so the count before validation marks where
        // this label's messages begin.
        const size_t antes = mensagens().size();
        auto job = jobDireto(e);
        job->ValidaEtiqueta();
        SCOPED_TRACE(testing::Message() << "return " << c.retorno << ", labels " << c.etiquetas
                                        << ", pieces " << c.pecas);
        // This check comes first: its message, when it fails, is the first of the label.
        const QString primeira = mensagens().size() > antes ? mensagens()[antes].texto : QString();
        if (c.informada) {
            EXPECT_FALSE(job->validouEtq);
            EXPECT_TRUE(primeira.contains(
                QStringLiteral("informada (%1) ultrapassou a quantidade restante possível(2)")
                    .arg(QLatin1String(c.informada))))
                << primeira.toStdString();
        } else {
            // The label may still be refused by some later check, so neither validouEtq nor an
            // empty message list is asserted here.
            EXPECT_FALSE(primeira.startsWith("Rastreabilidade")) << primeira.toStdString();
        }
    }
}

TEST_F(ChecagemTest, ReturnLabelsNeedAReturnBalance)
{
    // The product is set up as a return product, with matching piece types in its own row and in
    // the parameters. The order has 50 kg weighed and 45 kg already returned, which leaves a
    // balance of 5 kg.
    scratch->exec("insert into norva_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, "
                  "id_linha_producao) values (1, 100, 10);"
                  "insert into norva_pcp.parametros (id_parametros, codigo_empresa) values (1, 1);"
                  "update norva_ven.produto set tipo_peca = 'RET' where sequencial_produto = 500;"
                  "insert into norva_pcp.parametros_produto_retorno (id_parametros, "
                  "sequencial_produto, tipo_peca_retorno) values (1, 500, 'RET');"
                  "insert into norva_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, "
                  "sequencial_produto, peso) values (1, 1, 500, 50);"
                  "insert into norva_pec.entrada_desossa_retorno (id_entrada_desossa_retorno, "
                  "id_ordem_producao, peso_retorno) values (1, 1, 45)");
    TEtiqueta e = etiquetaValida();
    e.etiquetaRetornoMateriaPrima = true;
    // Returning 6.5 kg against a balance of 5 kg falls 1.5 kg short, which is the 1.500Kg in the
    // second message.
    e.pesoRetornoMateriaPrima = 6.5;
    e.qtdPC = 0; // the balance is checked even after a failure
    auto job = jobDireto(e);
    job->ValidaEtiqueta();
    EXPECT_FALSE(job->validouEtq);
    // Two messages in this order: the return balance adds its own to that of the first failure,
    // unlike the checks in the table, which stop at the first.
    EXPECT_THAT(textosMensagens(),
                ::testing::ElementsAre("Informe a Quantidade de Peças!",
                                       "Atenção! Não há saldo para realizar o Retorno de Estoque. "
                                       "Para esta operação é necessário que exista ao menos "
                                       "1.500Kg lançados na Entrada da Produção !"));
}

TEST_F(ChecagemTest, TheOriginBalanceLimitsTheNetWeight)
{
    // Both lots trace back to origin 90. The first is the 20 kg received, tied to a reception
    // item; the second is the 10 kg already produced for order 100. That leaves 10 kg.
    scratch->exec(
        "insert into norva_ven.recepcao_produto (id_recepcao_produto, data_recepcao) values (9, "
        "'2026-03-01 10:00');"
        "insert into norva_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado,"
        "  id_recepcao_produto, sequencial_produto) values (90, 9, 500);"
        "update norva_ven.produto set codigo_unidade_medida = 'kg';"
        "insert into norva_pcp.lote_entrada (id_lote_entrada, peso, id_item_recepcao_produto,"
        "  id_rastreio_origem) values (1, 20, 1, 90);"
        "insert into norva_pcp.lote_entrada (id_lote_entrada, peso, id_tabela_pcp,"
        "  id_rastreio_origem) values (2, 10, 100, 90)");
    TEtiqueta e = etiquetaValida();
    e.idRastreioOrigem = 90.0;
    // Exactly the remaining balance, which still passes.
    e.pesoLiquido = 10;
    auto passa = jobDireto(e);
    passa->ValidaEtiqueta();
    EXPECT_TRUE(passa->validouEtq);

    // Ten grams above the balance is enough to be refused.
    e.pesoLiquido = 10.01;
    auto falha = jobDireto(e);
    falha->ValidaEtiqueta();
    EXPECT_FALSE(falha->validouEtq);
    EXPECT_THAT(textosMensagens(),
                ::testing::ElementsAre("Atenção! Saldo a produzir insuficiente! Quantidade "
                                       "recepcionada: 20.00 Kg, Quantidade Produzida 10.00 Kg. "
                                       "Ordem de Recebimento 9 de 01/03/2026 10:00:00 ID. "
                                       "Rastreio: 90"));
}

TEST_F(ChecagemTest, TheBoxThatCompletesAGenericItemClosesItAndTheNextIsRefused)
{
    // With a tolerance of 0 the item is complete at exactly 10.
    scratch->exec("update norva_pcp.item_tabela_pcp set quantidade_produzir = 10, tolerancia = 0");
    // Ten lots of 1 each, tied to the item, already reach the 10 to be produced before any label
    // is validated.
    for (int i = 1; i <= 10; ++i)
        scratch->exec(QStringLiteral("insert into norva_pcp.lote_entrada (id_lote_entrada, peso,"
                                     " id_tabela_pcp, id_item_tabela_pcp, sequencial_produto)"
                                     " values (%1, 1, 100, 1000, 500)")
                          .arg(1000 + i));
    TEtiqueta e = etiquetaValida();
    e.OrdemProducaoGenerica = true;
    e.unidadeMedidaProduto = "U";
    auto decima = jobDireto(e);
    decima->ValidaEtiqueta();
    // Validation closes the item while letting this label through: the status becomes C in the
    // same call that leaves validouEtq true.
    EXPECT_TRUE(decima->validouEtq) << "the eleventh box is still issued";
    EXPECT_EQ(scratch->scalar("select situacao from norva_pcp.item_tabela_pcp").toString(), "C");

    // The next job finds the status C that the previous one wrote and is refused by the ordinary
    // check for a finished item.
    auto seguinte = jobDireto(e);
    seguinte->ValidaEtiqueta();
    EXPECT_FALSE(seguinte->validouEtq);
    EXPECT_THAT(textosMensagens(), ::testing::ElementsAre("Item já concluído!"));
}

// The dates of a running job are checked against the clock of the server, read on the
// job's own connection: here twenty days behind the workstation, for that connection only.
TEST_F(LabelJobTest, DatesFollowTheServerClockOfTheJobsOwnConnection)
{
    // PostgreSQL applies a database setting only to sessions opened afterwards. It must therefore
    // be made before the job connects, and the connection already open here keeps its normal
    // clock.
    scratch->exec(
        QStringLiteral("alter database \"%1\" set norva.deslocamento_relogio = '-20 days'")
            .arg(scratch->name()));
    scratch->exec(
        "insert into norva_mat.parametro_materiais (codigo_empresa, dias_futuros_estoque) values "
        "(1, 3);"
        "insert into norva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa) values (5, 1);"
        "update norva_ven.produto set codigo_almoxarifado = 5");

    // Expired by the workstation's clock, not by the server's.
    TEtiqueta vencida = etiquetaValida();
    // Five days ago for the workstation is still fifteen days ahead for a server that is twenty
    // days behind, so the label is printed.
    vencida.dataValidade = QDateTime(QDate::currentDate().addDays(-5), QTime(0, 0));
    executa(vencida, impressoraOk());
    EXPECT_EQ(impressas().size(), 1);
    EXPECT_TRUE(mensagens().empty()) << textosMensagens().join('|').toStdString();

    // Allowed by the workstation's clock, too far ahead of the server's.
    TEtiqueta futura = etiquetaValida();
    futura.validarDataValidade = true;
    // The server's today is day -20, and three days ahead of it is day -17. Day -16 is one day too
    // far, though it lies in the past for the workstation.
    futura.dataProducao = QDateTime(QDate::currentDate().addDays(-16), QTime(0, 0));
    executa(futura, impressoraOk());
    // Still one: this is the label printed before, and the refused one added nothing.
    EXPECT_EQ(impressas().size(), 1);
    EXPECT_THAT(textosMensagens(),
                ::testing::ElementsAre("Data de Produção(" + hojeMais(-16) + ") inválida!!\r" +
                                       "A maior data possível setada nos parâmetros de Materiais "
                                       "(parâmetro \"Dias Futuro Estoque\") é " +
                                       hojeMais(-17) +
                                       ".\rAltere o parâmetro ou modifique a data "
                                       "de produção na Ordem de Produção."));
}
