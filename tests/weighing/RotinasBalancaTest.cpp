// The station's reading routines fed with the scale simulator's frames, one table per
// behaviour: weight shown, confirmation readiness, self-confirmation.
#include "RotinasBalanca.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "ListaBalancas.h"
#include "PainelGravado.h"
#include "PosCopy.h"
#include "Quadros.h"

#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace norva;
using namespace norva::sim;
using norva::test::PainelGravado;

namespace {

// Encodes a reading with the decimals that casasPadrao gives the format. NumeroDecimais in
// parametros has to match them: a Toledo sends 12.5 as 001250, which reads back correctly with 2.
QString quadro(Formato f, double peso, bool estavel)
{
    return QString::fromStdString(montaQuadro(f, Leitura{peso, estavel, 0}, casasPadrao(f)));
}

// The parameters a plant gives each scale the simulator speaks for.
TParametrizacaoPeriferico parametros(Formato f)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    // Shared by the brands below; the generic and Lider cases replace what differs. Start 2 and
    // end 3 are the \x02 and \x03 around the brand frames, and E and O are the status letters of a
    // stable and a moving weight.
    p.CaracterInicio = 2;
    p.CaracterFim = 3;
    p.CaracterEstab = QStringLiteral("E");
    p.CaracterOsc = QStringLiteral("O");
    p.NumeroDecimais = 2;
    switch (f) {
    case Formato::Generico:
        p.TipoRotinaBalanca = QStringLiteral("G");
        p.CaracterFim = 10;
        p.CaracterEstab = QStringLiteral("S");
        p.UtilizaEstabilizacaoBalanca = 1;
        // Positions count from 1 and include the start character, so the stability mark is the
        // second character of the frame and the six weight characters fill 4 to 9.
        p.PosicoesInicioEstab = 2;
        p.PosicoesInicioPeso = 4;
        p.TamanhoString = 6;
        p.NumeroDecimais = 3;
        break;
    case Formato::Lider:
        // Unparametrised: STX, ETX and "I" for motion.
        p = TParametrizacaoPeriferico{};
        p.TipoRotinaBalanca = QStringLiteral("L");
        p.Balanca = QStringLiteral("LIDER");
        break;
    case Formato::Toledo:
        p.TipoRotinaBalanca = QStringLiteral("T");
        p.Balanca = QStringLiteral("TOLEDO");
        break;
    case Formato::LibraTek:
        p.TipoRotinaBalanca = QStringLiteral("B");
        p.Balanca = QStringLiteral("LIBRATEK");
        break;
    case Formato::Digitron:
        p.TipoRotinaBalanca = QStringLiteral("D");
        p.Balanca = QStringLiteral("DIGITRON");
        // In \x02E001250\x03 the status is character 2 and the digits fill 3 to 8, which two
        // decimals turn into 12.50.
        p.PosicoesInicioEstab = 2;
        p.PosicoesInicioPeso = 3;
        p.TamanhoString = 6;
        break;
    default:
        break;
    }
    return p;
}

// Routines armed for a weighing, as after the start of production.
struct Estacao
{
    // Brings the station to the point where a frame is acted on. The cases that clear pesagemAtiva
    // or set the product name to "-" show that the panel is then told nothing.
    explicit Estacao(Formato f) : rotinas(painel)
    {
        FormatSettings::setDecimalSeparator(QLatin1Char('.'));
        const TParametrizacaoPeriferico p = parametros(f);
        rotinas.setParametros(p);
        rotinas.setModeloBalanca(p.Balanca);
        // Passes the parameters on to the parser, so it comes after setParametros; a test that
        // later changes the decimals or the buffer size has to call it again.
        rotinas.configuraParserBalanca();
        TEstadoPesagem& e = rotinas.estado();
        e.pesagemAtiva = true;
        e.detalhesProdutoAbertos = true;
        e.nomeProduto = QStringLiteral("COSTELA");
        e.codigoProduto = QStringLiteral("1234");
        // Arms one confirmation. The next needs a return to zero, or this flag set again by the
        // test.
        rotinas.Nova_Pesagem = true;
    }
    // Declared before rotinas, because members are built in this order and rotinas takes the panel
    // in its constructor; it is also destroyed after it.
    PainelGravado painel;
    TRotinasBalanca rotinas;
};

TEST(PosCopyTest, OneBasedPositionsAsThePlatformCountsThem)
{
    const QString abc = QStringLiteral("abc");
    EXPECT_EQ(Pos(QStringLiteral("b"), abc), 2);
    EXPECT_EQ(Pos(QStringLiteral("bc"), abc), 2);
    EXPECT_EQ(Pos(QStringLiteral("x"), abc), 0);
    // An unset mark is found nowhere, not at the start of every text.
    EXPECT_EQ(Pos(QString(), abc), 0);
    EXPECT_EQ(Pos(QString(), QString()), 0);
    EXPECT_EQ(Copy(abc, 1, 2), QStringLiteral("ab"));
    // A start below 1 counts as 1 and costs no characters, so this is still two long. A count past
    // the end is clipped, and a start past the end or a count of zero or less gives an empty text.
    EXPECT_EQ(Copy(abc, 0, 2), QStringLiteral("ab"));
    EXPECT_EQ(Copy(abc, -1, 3), QStringLiteral("abc"));
    EXPECT_EQ(Copy(abc, 3, 5), QStringLiteral("c"));
    EXPECT_EQ(Copy(abc, 4, 1), QString());
    EXPECT_EQ(Copy(abc, 2, 0), QString());
    EXPECT_EQ(Copy(abc, 2, -1), QString());
}

TEST(RetornaValorTest, LastCompletePair)
{
    const QString s = QStringLiteral("<");
    const QString e = QStringLiteral(">");
    struct Caso
    {
        const char* texto;
        const char* valor;
    };
    // Pairs are taken from left to right and the latest closed one wins: <1><2 gives 1 because the
    // second pair is never closed. Within a pair the earliest start mark counts, so <<7> gives <7,
    // and an end mark before any start is skipped, as in >x<3>.
    for (const Caso& c :
         {Caso{"<5.000S>", "5.000S"}, Caso{"<1><2>", "2"}, Caso{"<1><2", "1"}, Caso{">x<3>", "3"},
          Caso{"a>b<c", ""}, Caso{"<>", ""}, Caso{"no marks", ""}, Caso{"<<7>", "<7"}}) {
        EXPECT_EQ(RetornaValor(s, e, QString::fromLatin1(c.texto)), QString::fromLatin1(c.valor))
            << c.texto;
    }
    EXPECT_EQ(RetornaValor(QString(), e, QStringLiteral("<1>")), QString());
}

// One frame and the panel after it: readiness (nullopt: never told) and gross text.
struct Passo
{
    QString quadro;
    std::optional<bool> pronto;
    // Left null, the gross text is not compared; an empty text demands that the panel still shows
    // no weight.
    const char* bruto = nullptr;
};

struct Caso
{
    const char* nome;
    Formato formato;
    // Runs after the station is fully armed, so a case can undo or replace a single condition.
    std::function<void(Estacao&)> ajuste;
    std::vector<Passo> passos;
};

class QuadrosMarcaTest : public ::testing::TestWithParam<Caso>
{
};

// Plays the frames through one station without resetting it, so an expectation depends on the
// frames before it. A frame that the routine ignores leaves pronto at the value told last. No case
// turns on automatic weighing, so the lamp may light but nothing may be confirmed.
TEST_P(QuadrosMarcaTest, ReadinessAfterEachFrame)
{
    const Caso& c = GetParam();
    Estacao e(c.formato);
    if (c.ajuste)
        c.ajuste(e);
    int n = 0;
    for (const Passo& p : c.passos) {
        SCOPED_TRACE(testing::Message() << "frame " << ++n);
        e.rotinas.leitura(p.quadro);
        EXPECT_EQ(e.painel.pronto, p.pronto);
        if (p.bruto) {
            EXPECT_EQ(e.painel.bruto, QString::fromLatin1(p.bruto));
        }
    }
    EXPECT_EQ(e.painel.confirmacoes, 0);
    EXPECT_TRUE(e.painel.erros.isEmpty());
}

const QString kSemProduto;

Passo q(Formato f, double peso, bool estavel, std::optional<bool> pronto,
        const char* bruto = nullptr)
{
    return Passo{quadro(f, peso, estavel), pronto, bruto};
}

std::vector<Passo> repete(const Passo& p, int vezes)
{
    return std::vector<Passo>(size_t(vezes), p);
}

const Formato L = Formato::Lider;
const Formato T = Formato::Toledo;
const Formato B = Formato::LibraTek;
const Formato D = Formato::Digitron;
const Formato G = Formato::Generico;

// The cases show how many equal stable readings light the lamp: four for Lider, two for Toledo,
// LibraTek and Digitron, one for the generic routine. Lider looks at the latest four, so in 0, 5,
// 5.002, 5, 5, 5, 5 the lamp waits for the seventh frame; at the sixth, 5.002 is still among them.
// A moving frame gives false, while nullopt means that the frames so far were passed over without
// a word to the panel. Toledo digits have two decimals and the panel three: 001250 is shown as
// 12.500.
INSTANTIATE_TEST_SUITE_P(
    Brands, QuadrosMarcaTest,
    ::testing::Values(
        Caso{"LiderInMotionNeverReady", L, {}, repete(q(L, 5, false, false, "005.000"), 6)},
        Caso{"LiderReadyOnFourthEqual",
             L,
             {},
             {q(L, 0, true, false), q(L, 5, true, false), q(L, 5, true, false),
              q(L, 5, true, false), q(L, 5, true, true, "005.000")}},
        Caso{"LiderNeedsFourEqualInTheRing",
             L,
             {},
             {q(L, 0, true, false), q(L, 5, true, false), q(L, 5.002, true, false),
              q(L, 5, true, false), q(L, 5, true, false), q(L, 5, true, false),
              q(L, 5, true, true)}},
        Caso{"ToledoReadyOnSecondEqual",
             T,
             {},
             {Passo{QStringLiteral("\x02qAEx001250\x03"), false, "12.500"},
              Passo{QStringLiteral("\x02qAEx001250\x03"), true, "12.500"}}},
        // An emptied ring holds nothing a real weight can match, 2 kg included.
        Caso{"ToledoTwoDecimalsTwoKilogramsAfterAZero",
             T,
             {},
             {Passo{QStringLiteral("\x02qAEx000000\x03"), std::nullopt, "0.000"},
              Passo{QStringLiteral("\x02qAEx000200\x03"), false, "2.000"},
              Passo{QStringLiteral("\x02qAEx000200\x03"), true, "2.000"}}},
        Caso{"ToledoModelNameTrimmedAndUpperCased",
             T,
             [](Estacao& e) { e.rotinas.setModeloBalanca(QStringLiteral(" toledo ")); },
             {q(T, 12.5, true, false), q(T, 12.5, true, true, "12.500")}},
        Caso{"ToledoMotionShowsButNeverReadies",
             T,
             {},
             {q(T, 12.5, false, false, "12.500"), q(T, 12.5, false, false),
              q(T, 12.5, false, false)}},
        Caso{"ToledoUnknownModelIgnored",
             T,
             [](Estacao& e) { e.rotinas.setModeloBalanca(QStringLiteral("PRIX")); },
             {q(T, 12.5, true, std::nullopt), q(T, 12.5, true, std::nullopt)}},
        Caso{"ToledoWaitsForAProduct",
             T,
             [](Estacao& e) { e.rotinas.estado().nomeProduto = QStringLiteral("-"); },
             {q(T, 12.5, true, std::nullopt), q(T, 12.5, true, std::nullopt)}},
        Caso{"ToledoEmptyMarksFoundNowhere",
             T,
             [](Estacao& e) {
                 // With both marks empty, neither a stable nor a moving state is found, so the
                 // panel is told nothing. If an empty mark were found at the start of every text,
                 // these frames could pass as stable.
                 TParametrizacaoPeriferico p = e.rotinas.parametros();
                 p.CaracterEstab.clear();
                 p.CaracterOsc.clear();
                 e.rotinas.setParametros(p);
             },
             {q(T, 12.5, true, std::nullopt), q(T, 12.5, true, std::nullopt)}},
        Caso{"LibraTek25Characters",
             B,
             {},
             {q(B, 12.5, true, false, "12.500"), q(B, 12.5, true, true, "12.500")}},
        Caso{"LibraTek24CharactersIgnored",
             B,
             {},
             repete(Passo{QStringLiteral("\x02"
                                         "E                  12.50\x03"),
                          std::nullopt, ""},
                    3)},
        Caso{"DigitronOnlyDigitsCount",
             D,
             {},
             {Passo{QStringLiteral("\x02"
                                   "E0 1250\x03"),
                    false, "12.500"},
              Passo{QStringLiteral("\x02"
                                   "E0 1250\x03"),
                    true, "12.500"}}},
        Caso{"DigitronReadyOnSecondEqual",
             D,
             {},
             {q(D, 12.5, false, false, "12.500"), q(D, 12.5, true, false),
              q(D, 12.5, true, true)}},
        // The end before the start is no frame, not the frame before read again.
        Caso{"DigitronEndBeforeStartIsNoFrame",
             D,
             {},
             {q(D, 12.5, true, false), Passo{QStringLiteral("\x03\x02"
                                                            "E001250"),
                                             false}}},
        Caso{"DigitronEmptyStabilityMarkNeverReadies",
             D,
             [](Estacao& e) {
                 // Unlike Toledo, this scale still shows the weight and tells the panel false:
                 // without a stability mark no frame qualifies, however often it repeats.
                 TParametrizacaoPeriferico p = e.rotinas.parametros();
                 p.CaracterEstab.clear();
                 e.rotinas.setParametros(p);
             },
             repete(q(D, 12.5, true, false, "12.500"), 3)},
        Caso{"GenericStableAfterStabilityCharacter",
             G,
             {},
             {q(G, 12.5, false, false, "12.500"), q(G, 12.5, true, true, "12.500")}},
        Caso{"InactiveWeighingReadsNothing",
             T,
             [](Estacao& e) { e.rotinas.estado().pesagemAtiva = false; },
             {Passo{quadro(T, 12.5, true), std::nullopt, ""},
              Passo{quadro(T, 12.5, true), std::nullopt, ""}}}),
    [](const testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

TEST(RotinasBalancaTest, SelectorDisabledForOneScaleHiddenWithoutSerialPorts)
{
    struct Caso
    {
        qint32 semPorta;
        int balancas;
        bool visivel, habilitado;
    };
    for (const Caso& c : {Caso{0, 1, true, false}, Caso{0, 2, true, true}, Caso{0, 0, true, true},
                          Caso{1, 1, false, false}, Caso{1, 3, false, false}}) {
        // The missing serial port wins over the count: with semPorta at 1, even three scales give
        // a hidden, disabled selector. Otherwise a single scale leaves nothing to choose, so the
        // selector is shown but disabled, and an empty list leaves it enabled.
        const TSeletorBalanca s = seletorBalanca(c.semPorta, c.balancas);
        EXPECT_EQ(s.visivel, c.visivel) << c.semPorta << " " << c.balancas;
        EXPECT_EQ(s.habilitado, c.habilitado) << c.semPorta << " " << c.balancas;
    }
}

// After a zero or after the weight-file switch, a first reading of exactly 1, 2 or 3 kg is
// no more stable than any other: the ring is empty and every counter on it starts over.
TEST(RotinasBalancaTest, AFirstReadingOfOneTwoOrThreeKilogramsNeedsEqualOnesAfterIt)
{
    for (Formato f : {L, T, B, D}) {
        for (double kg : {1.0, 2.0, 3.0}) {
            SCOPED_TRACE(testing::Message() << nomeDoFormato(f) << " " << kg << " kg");
            // The number of equal readings the routine asks for, so the lamp has to light at the
            // last turn of the loop and not before.
            const int leituras = f == L ? 4 : 2;
            Estacao e(f);
            // The zero empties the ring. A slot left with a small number such as 1, 2 or 3 could
            // pass for an earlier reading of the same weight and light the lamp too early.
            e.rotinas.leitura(quadro(f, 0, true));
            for (int i = 1; i <= leituras; ++i) {
                e.rotinas.leitura(quadro(f, kg, true));
                EXPECT_EQ(e.painel.pronto, i == leituras) << "reading " << i;
            }
            if (f == L)
                continue;
            // The switch empties the ring between two readings of the same weight.
            Estacao s(f);
            s.rotinas.leitura(quadro(f, kg, true));
            s.rotinas.Liga();
            s.rotinas.leitura(quadro(f, kg, true));
            // Had the ring kept the reading from before the switch, this would be the second equal
            // one and the lamp would be lit.
            EXPECT_EQ(s.painel.pronto, false);
            s.rotinas.leitura(quadro(f, kg, true));
            EXPECT_EQ(s.painel.pronto, true);
        }
    }
}

struct CasoArquivo
{
    const char* modelo;
    // Has to be as long as pronto, because the loop reads both with the same index.
    std::vector<const char*> linhas;
    std::vector<bool> pronto; // after each line
};

// The weight file after its switch was turned on: lit only while the reading just taken
// equals the two before it.
TEST(RotinasBalancaTest, WeightFileLightsOnlyOnThreeEqualReadingsEndingWithTheLast)
{
    // The third equal line lights the lamp and a fourth keeps it lit; a 7 after four lines of 5
    // puts it out at once. In 3, 2, 3 two of the three values agree, which is not enough.
    const CasoArquivo casos[] = {
        {"LIDER",
         {"0005.000", "0005.000", "0005.000", "0005.000", "0007.000"},
         {false, false, true, true, false}},
        {"LIDER", {"0001.000", "0001.000", "0001.000"}, {false, false, true}},
        {"LIDER", {"0002.000", "0002.000", "0002.000"}, {false, false, true}},
        {"LIDER", {"0003.000", "0003.000", "0003.000"}, {false, false, true}},
        {"LIDER", {"0003.000", "0002.000", "0003.000"}, {false, false, false}},
        {"DIGITRON", {"0003.000", "0003.000", "0003.000"}, {false, false, true}},
        {"TOLEDO", {"   000100", "   000100", "   000100"}, {false, false, true}},
        {"TOLEDO", {"   000200", "   000200", "   000200"}, {false, false, true}},
        {"TOLEDO", {"   000300", "   000300", "   000300"}, {false, false, true}},
    };
    for (const CasoArquivo& c : casos) {
        Estacao e(L);
        // The model name alone changes, while the routine and parameters stay those of Lider, so
        // the layout of a line follows the model: Toledo lines carry digits without a decimal
        // point.
        e.rotinas.setModeloBalanca(QLatin1String(c.modelo));
        e.rotinas.estado().limitePeso = 10;
        e.rotinas.Liga();
        for (size_t i = 0; i < c.linhas.size(); ++i) {
            SCOPED_TRACE(testing::Message() << c.modelo << " line " << i + 1 << " " << c.linhas[i]);
            const int antes = e.painel.confirmacoes;
            ASSERT_TRUE(e.rotinas.leituraArquivo(QLatin1String(c.linhas[i])));
            EXPECT_EQ(e.painel.pronto, c.pronto[i]);
            EXPECT_EQ(e.painel.confirmacoes, antes + (c.pronto[i] ? 1 : 0));
        }
    }
}

// Net 1 kg or less never readies a brand scale while the weight check is on, also when the
// subtraction leaves a binary fraction above it (2.200 - 1.200).
TEST(RotinasBalancaTest, NetOfOneKilogramNeverReadiesUnderTheWeightCheck)
{
    struct Caso
    {
        double bruto;
        double tara;
    };
    for (const Caso c : {Caso{1.5, 0.5}, Caso{2.2, 1.2}}) {
        for (Formato f : {T, B, D}) {
            SCOPED_TRACE(nomeDoFormato(f) + std::to_string(c.bruto));
            Estacao e(f);
            e.rotinas.estado().validaPesoMinimoMaximo = true;
            e.rotinas.estado().p_tara = c.tara;
            // Four equal frames are twice what these brands ask for, so it is the net weight that
            // keeps the lamp off.
            for (int i = 0; i < 4; ++i)
                e.rotinas.leitura(quadro(f, c.bruto, true));
            EXPECT_EQ(e.painel.pronto, false);
            EXPECT_EQ(e.painel.liquido, QStringLiteral("1.000"));
            // The new weight again has to come twice. With 1.5 and a tare of 0.5 the gross becomes
            // 1.52 and the net 1.02, just above the limit and still exact in frames with two
            // decimals.
            e.rotinas.leitura(quadro(f, c.bruto + 0.02, true));
            e.rotinas.leitura(quadro(f, c.bruto + 0.02, true));
            EXPECT_EQ(e.painel.pronto, true);
            EXPECT_DOUBLE_EQ(e.rotinas.Peso_Gravar, 1.02);
        }
    }
}

// Automatic weighing confirms a settled weight once; only a return to zero arms the next.
TEST(RotinasBalancaTest, NoRelightWithoutAReturnToZero)
{
    for (Formato f : {G, L, T, B, D}) {
        SCOPED_TRACE(nomeDoFormato(f));
        Estacao e(f);
        e.rotinas.estado().pesagemAutomatica = true;
        // One moving frame, then six stable ones: more than the four Lider needs, so the routines
        // have settled and the extra frames would reveal a second confirmation.
        const auto assenta = [&](double peso) {
            e.rotinas.leitura(quadro(f, peso, false));
            for (int i = 0; i < 6; ++i)
                e.rotinas.leitura(quadro(f, peso, true));
        };
        assenta(12.5);
        EXPECT_EQ(e.painel.confirmacoes, 1);
        EXPECT_EQ(e.painel.acendimentos, 1);
        // The lamp was lit once and is off again by the end of the same run, although the weight
        // is still on the scale.
        EXPECT_EQ(e.painel.pronto, false);
        assenta(12.5);
        assenta(14);
        EXPECT_EQ(e.painel.confirmacoes, 1);
        for (int i = 0; i < 2; ++i)
            e.rotinas.leitura(quadro(f, 0, true));
        assenta(12.5);
        EXPECT_EQ(e.painel.confirmacoes, 2);
        EXPECT_EQ(e.painel.acendimentos, 2);
        EXPECT_TRUE(e.painel.erros.isEmpty());
    }
}

// A stable weight's evidence is the frames its rule accepted, byte for byte as they came, and
// only those: not the moving frame before them, nor the stable weight before that; a scale
// emptied keeps none for the next weighing.
TEST(RotinasBalancaTest, AStableWeightKeepsTheFramesItsRuleAccepted)
{
    struct
    {
        Formato formato;
        size_t quadros;
    } const casos[] = {{G, 1}, {L, 4}, {T, 2}, {B, 2}, {D, 2}};
    for (const auto& c : casos) {
        SCOPED_TRACE(nomeDoFormato(c.formato));
        Estacao e(c.formato);
        e.rotinas.leitura(quadro(c.formato, 12.4, true));
        e.rotinas.leitura(quadro(c.formato, 12.5, false));
        // Brands that need two frames get four here, yet quadros holds two: the evidence keeps to
        // the size of the rule and does not grow while the weight stays on the scale.
        for (int i = 0; i < 4; ++i)
            e.rotinas.leitura(quadro(c.formato, 12.5, true));
        ASSERT_EQ(e.painel.pronto, true);

        const TLeituraEstavel& estavel = e.rotinas.leituraEstavel();
        EXPECT_FALSE(estavel.regra.isEmpty());
        ASSERT_EQ(estavel.quadros.size(), c.quadros);
        for (const TQuadroBalanca& q : estavel.quadros) {
            EXPECT_EQ(q.bytes, quadro(c.formato, 12.5, true).toLatin1());
            EXPECT_TRUE(q.chegada.isValid());
        }
        // Frames are kept oldest first. Two that arrive within the same clock tick still pass,
        // because is_sorted accepts equal times.
        EXPECT_TRUE(std::is_sorted(estavel.quadros.begin(), estavel.quadros.end(),
                                   [](const TQuadroBalanca& a, const TQuadroBalanca& b) {
                                       return a.chegada < b.chegada;
                                   }));

        for (int i = 0; i < 2; ++i)
            e.rotinas.leitura(quadro(c.formato, 0, true));
        EXPECT_TRUE(e.rotinas.leituraEstavel().vazia());
    }
}

TEST(RotinasBalancaTest, GenericReadingsCloserThanTheWaitAreDropped)
{
    Estacao e(G);
    TParametrizacaoPeriferico p = e.rotinas.parametros();
    // So long a wait that the second frame falls inside it. pesosMostrados staying at 1 shows that
    // the panel was not even called for that frame.
    p.TempoEspera = 60000;
    e.rotinas.setParametros(p);
    e.rotinas.leitura(quadro(G, 12.5, true));
    EXPECT_EQ(e.painel.bruto, QStringLiteral("12.500"));
    e.rotinas.leitura(quadro(G, 7, true));
    EXPECT_EQ(e.painel.bruto, QStringLiteral("12.500"));
    EXPECT_EQ(e.painel.pesosMostrados, 1);
}

TEST(RotinasBalancaTest, GenericRoutineShowsAFailedConfirmation)
{
    Estacao e(G);
    e.rotinas.estado().pesagemAutomatica = true;
    // A single stable generic frame confirms, so the exception is raised inside leitura. The
    // routine catches it and gives the panel a message with its own prefix, instead of letting it
    // reach the caller.
    e.painel.aoConfirmar = [] { throw Exception(QStringLiteral("Impressora desligada")); };
    e.rotinas.leitura(quadro(G, 12.5, true));
    EXPECT_EQ(e.painel.erros,
              QStringList{QStringLiteral(
                  "Erro na Rotina de Pesagem Genérica. Erro: Impressora desligada")});
    // Abort ends the confirmation silently, so erros keeps just the entry from before.
    // Nova_Pesagem is set by hand because no zero re-arms the station here.
    e.painel.aoConfirmar = [] { norva::Abort(); };
    e.rotinas.Nova_Pesagem = true;
    e.rotinas.leitura(quadro(G, 12.5, true));
    EXPECT_EQ(e.painel.erros.size(), 1);
}

TEST(RotinasBalancaTest, PlasticPackagingAddsTheAggregatedTareBack)
{
    Estacao e(T);
    TEstadoPesagem& s = e.rotinas.estado();
    s.p_tara = 0.8;
    s.taraAgregada = 0.3;
    e.rotinas.leitura(quadro(T, 12.5, true));
    EXPECT_EQ(e.painel.bruto, QStringLiteral("12.500"));
    EXPECT_EQ(e.painel.liquido, QStringLiteral("11.700"));
    // The gross shown is now the net plus taraAgregada, 11.7 + 0.3 = 12.0, while the weight to
    // store stays the net, 12.5 - 0.8 = 11.7. The state is live, so the flag acts on the next
    // frame without another call.
    s.vUtilizaEmbalagemPlastica = 1;
    e.rotinas.leitura(quadro(T, 12.5, true));
    EXPECT_EQ(e.painel.bruto, QStringLiteral("12.000"));
    EXPECT_DOUBLE_EQ(e.rotinas.Peso_Gravar, 11.7);
}

struct CasoParametro
{
    qint32 decimais;
    qint32 buffer;
    const char* mensagem; // nullptr: accepted
};

TEST(RotinasBalancaTest, ParametersNoReadingCouldUseAreRefused)
{
    // Both limits of the decimals are tried with their neighbours: 0 and 10 pass, -1 and 11 do
    // not. The buffer passes at 200, the largest size allowed.
    for (const CasoParametro& c :
         {CasoParametro{10, 200, nullptr}, CasoParametro{0, 0, nullptr},
          CasoParametro{11, 0,
                        "Parâmetro de balança inválido: o número de decimais do peso (11) deve "
                        "estar entre 0 e 10."},
          CasoParametro{-1, 0,
                        "Parâmetro de balança inválido: o número de decimais do peso (-1) deve "
                        "estar entre 0 e 10."},
          CasoParametro{3, 250,
                        "Parâmetro de balança inválido: o tamanho do buffer (250) não pode passar "
                        "de 200 caracteres."}}) {
        Estacao e(G);
        TParametrizacaoPeriferico p = e.rotinas.parametros();
        p.NumeroDecimais = c.decimais;
        p.TamanhoBuffer = c.buffer;
        // Storing the parameters does not check them; the refusal comes when the parser is
        // configured.
        e.rotinas.setParametros(p);
        if (!c.mensagem) {
            EXPECT_NO_THROW(e.rotinas.configuraParserBalanca());
            EXPECT_EQ(e.rotinas.objBalanca().CasasDecimaisPeso(), c.decimais);
            EXPECT_EQ(e.rotinas.objBalanca().TamanhoBuffer(), c.buffer);
            continue;
        }
        try {
            e.rotinas.configuraParserBalanca();
            ADD_FAILURE() << "accepted " << c.decimais << " " << c.buffer;
        } catch (const Exception& ex) {
            EXPECT_EQ(ex.message(), QString::fromUtf8(c.mensagem));
        }
    }
}

// A brand scale's parser is configured for the TCP stream too.
TEST(RotinasBalancaTest, BrandScalesGetTheStreamSettings)
{
    Estacao e(T);
    TParametrizacaoPeriferico p = e.rotinas.parametros();
    // A Toledo frame such as \x02qAEx001250\x03 has 11 characters after its start character, the
    // part that is cut from a TCP stream. The station has already configured its parser once, so
    // the new size needs a second call.
    p.TamanhoBuffer = 11;
    e.rotinas.setParametros(p);
    e.rotinas.configuraParserBalanca();
    EXPECT_EQ(e.rotinas.objBalanca().CaracterInicioString(), 2);
    EXPECT_EQ(e.rotinas.objBalanca().TamanhoBuffer(), 11);
}

} // namespace
