/*
 * Checks how TBalanca turns scale readings into a weight, a stability flag and a repetition count,
 * and how it cuts a character stream into frames. Most checks are tables: a case holds the
 * settings and a list of readings, which are fed in order to one object, so an expected result
 * depends on the readings before it. The decimal separator is state shared by the whole program,
 * so the parsing tests set it through a guard that puts the old one back. Frame cases pair each
 * piece of the stream with the frame its call must return.
 */
#include "Balanca.h"
#include "FormatSettings.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

using namespace norva;

namespace {

// Parser settings of one case; what is not set keeps the creation value.
struct Config
{
    // The values as they stand read six characters from position 1 with three implied decimals, so
    // "001234" gives 1.234.
    qint16 posEstab = 0;
    QString carEstab;
    qint16 posPeso = 1;
    qint16 tamPeso = 6;
    qint16 casas = 3;
    qint16 modoEstab = 0;
    qint16 verificacoes = 0;
    bool prt1 = false;
    qint16 protocolo = 0;
    qint16 tamBuffer = 0;
    qint16 formaEnvio = 0;
    qint16 posSeq = 0;
    // Not a setting of the scale object: aplica leaves it out, and the test sets it through
    // SeparadorDecimal.
    QChar separador = QLatin1Char('.');
};

// Sets every field, defaults included, so a case does not depend on what the constructor chose.
void aplica(TBalanca& b, const Config& c)
{
    b.setPosicaoCaracterEstabilizacao(c.posEstab);
    b.setCaracterPesoEstavel(c.carEstab);
    b.setPosicaoInicioPeso(c.posPeso);
    b.setTamanhoPeso(c.tamPeso);
    b.setCasasDecimaisPeso(c.casas);
    b.setUtilizaEstabilizacaoBalanca(c.modoEstab);
    b.setQuantidadeVerificacoesPeso(c.verificacoes);
    b.setUtilizaProtocoloPrt1(c.prt1);
    b.setProtocoloCapturaPeso(c.protocolo);
    b.setTamanhoBuffer(c.tamBuffer);
    b.setFormaEnvioPeso(c.formaEnvio);
    b.setPosicaoInicioIndicadorPesagem(c.posSeq);
}

// One reading and what the parser shows after it.
struct Passo
{
    // The weight is the one shown after the reading, which for a rejected reading is still the
    // earlier one. An empty repeticoes leaves the counter unchecked.
    const char* leitura;
    double peso;
    bool estavel;
    bool processada;
    std::optional<int> repeticoes = std::nullopt;
};

struct Caso
{
    // Becomes part of the test's name, so it must be unique in its suite and made of letters and
    // digits.
    const char* nome;
    Config config;
    std::vector<Passo> passos;
};

// Restores the separator in the destructor, so the next test finds it unchanged even when this one
// stops early. The old value is read in the initialiser list, before the body overwrites it.
class SeparadorDecimal
{
public:
    explicit SeparadorDecimal(QChar c) : m_anterior(FormatSettings::decimalSeparator())
    {
        FormatSettings::setDecimalSeparator(c);
    }
    ~SeparadorDecimal() { FormatSettings::setDecimalSeparator(m_anterior); }

private:
    QChar m_anterior;
};

class ProcessarStringTest : public ::testing::TestWithParam<Caso>
{
};

// One object takes all the readings of a case, because counters and the last weight carry over.
// The checks do not stop the case, so a failure still shows how the later readings went, and the
// trace gives the reading's number, counted from 1.
TEST_P(ProcessarStringTest, ReadingsGiveWeightAndStability)
{
    const Caso& c = GetParam();
    SeparadorDecimal separador(c.config.separador);
    TBalanca b;
    aplica(b, c.config);
    int n = 0;
    for (const Passo& p : c.passos) {
        SCOPED_TRACE(testing::Message() << "reading " << ++n << " '" << p.leitura << "'");
        b.processarString(QString::fromLatin1(p.leitura));
        EXPECT_DOUBLE_EQ(b.Peso(), p.peso);
        EXPECT_EQ(b.PesoEstavel(), p.estavel);
        EXPECT_EQ(b.StringProcessada(), p.processada);
        if (p.repeticoes) {
            EXPECT_EQ(b.QuantidadeVezesPesoVerificado, *p.repeticoes);
        }
    }
}

// Mode 1 decides stability by a character. With "S", position 1 and weight position 2, "S001000"
// is a stable 1.0 and "M001000" the same weight, not stable.
Config estab(QString c, qint16 pos, qint16 posPeso)
{
    Config r;
    r.modoEstab = 1;
    r.carEstab = c;
    r.posEstab = pos;
    r.posPeso = posPeso;
    return r;
}

// Leaves mode 0, where equal readings decide. With n = 2 a new weight starts at 0 repetitions and
// is stable at its third reading.
Config repeticoes(qint16 n)
{
    Config r;
    r.verificacoes = n;
    return r;
}

// Seven characters leave room for the separators: "1.234,5" loses both, becomes 12345 and with one
// decimal gives 1234.5.
Config comSeparador(qint16 casas, QChar separador)
{
    Config r;
    r.casas = casas;
    r.tamPeso = 7;
    r.separador = separador;
    return r;
}

// Neither a stability character nor repetitions are set, so the stable result can come only from
// this flag.
Config prt1()
{
    Config r;
    r.prt1 = true;
    return r;
}

// The weight field runs from 15 to 22 but the reading is cut at 20, so only six of its eight
// characters remain. One repetition is enough to be stable.
Config buffer(qint16 tamanho)
{
    Config r = repeticoes(1);
    r.tamBuffer = tamanho;
    r.posPeso = 15;
    r.tamPeso = 8;
    return r;
}

// Mode 1 without a stability character: the U inside the frame signals motion instead.
Config colchetes()
{
    Config r;
    r.protocolo = 2;
    r.modoEstab = 1;
    return r;
}

// The number starts at position 2, after one leading character, and the weight follows the blank:
// "#16 001000" is number 16 and weight 1.0.
Config sequencia()
{
    Config r;
    r.formaEnvio = 1;
    r.posSeq = 2;
    // Mode 0 with no repetitions would rule every weight unstable.
    r.modoEstab = 1;
    return r;
}

// Only the first point and the first comma are taken out. "1,2,345" leaves "12,345", which is no
// number, and "1.2.345" leaves "12.345", which converts only when the separator is a point. A
// reading that fails keeps the weight and the count, so noise between equal readings neither adds
// to them nor starts them over. A first "000000" already counts as one repetition, because it
// equals the 0 of a new object.
INSTANTIATE_TEST_SUITE_P(
    Positional, ProcessarStringTest,
    ::testing::Values(
        Caso{"ImpliedDecimals", {}, {{"001234", 1.234, false, true}, {"\r\n001234\r\n", 1.234, false, true}}},
        Caso{"SignAndEmptyKeepPreviousWeight",
             {},
             {{"001234", 1.234, false, true},
              {"00-123", 1.234, false, false, 0},
              {"", 1.234, false, false, 0},
              {"12a456", 1.234, false, false, 0},
              {"+01234", 1.234, false, false, 0},
              {"1e3456", 1.234, false, false, 0}}},
        Caso{"PointAndCommaBothRemoved", comSeparador(1, QLatin1Char('.')),
             {{"1.234,5", 1234.5, false, true}, {"12,5", 12.5, false, true}}},
        Caso{"SecondCommaIsInvalid", comSeparador(1, QLatin1Char('.')),
             {{"0012,50", 125.0, false, true}, {"1,2,345", 125.0, false, false}}},
        Caso{"BlankBetweenDigitsIsInvalid", comSeparador(0, QLatin1Char('.')),
             {{"  12345", 12345, false, true}, {"12 345 ", 12345, false, false}}},
        // With the module's "," a point left after removing the first one does not convert.
        Caso{"LeftoverPointFollowsDecimalSeparator", comSeparador(0, QLatin1Char(',')),
             {{"0001234", 1234, false, true}, {"1.2.345", 1234, false, false}}},
        Caso{"LeftoverPointUnderStationSeparator", comSeparador(0, QLatin1Char('.')),
             {{"1.2.345", 12.345, false, true}}},
        Caso{"StabilityCharacter", estab("S", 1, 2),
             {{"S001000", 1.0, true, true},
              {"M001000", 1.0, false, true},
              {"M001000", 1.0, false, true},
              {"S001000", 1.0, true, true, 3}}},
        Caso{"StabilityCharacterBeyondReading", estab("S", 9, 1), {{"001000", 1.0, false, true}}},
        Caso{"RepetitionsMakeStable", repeticoes(2),
             {{"000000", 0, false, true, 1},
              {"005000", 5, false, true, 0},
              {"005000", 5, false, true, 1},
              {"005000", 5, true, true, 2},
              {"005000", 5, true, true, 3}}},
        Caso{"DifferentWeightResetsRepetitions", repeticoes(2),
             {{"005000", 5, false, true, 0},
              {"005000", 5, false, true, 1},
              {"005002", 5.002, false, true, 0},
              {"005000", 5, false, true, 0},
              {"005000", 5, false, true, 1},
              {"005000", 5, true, true, 2}}},
        Caso{"NoiseIsNotARepetition", repeticoes(2),
             {{"005000", 5, false, true, 0},
              {"005000", 5, false, true, 1},
              {"00?000", 5, false, false, 1},
              {"0#5000", 5, false, false, 1},
              {"005000", 5, true, true, 2}}},
        Caso{"ZeroRepetitionsNeverStable", repeticoes(0),
             {{"005000", 5, false, true}, {"005000", 5, false, true}, {"005000", 5, false, true}}},
        Caso{"Prt1AlwaysStable", prt1(), {{"005000", 5, true, true}, {"007000", 7, true, true}}},
        Caso{"Prt1OverridesStabilityCharacter",
             [] {
                 // The reading carries M, so without the flag it would be unstable.
                 Config c = estab("S", 1, 2);
                 c.prt1 = true;
                 return c;
             }(),
             {{"M005000", 5, true, true}}},
        Caso{"OtherModeNeverStable",
             [] {
                 // The reading carries the right character, so it is the unknown mode alone that
                 // denies stability.
                 Config c = estab("S", 1, 2);
                 c.modoEstab = 3;
                 return c;
             }(),
             {{"S005000", 5, false, true}}},
        Caso{"FixedLengthCutsLongReading", buffer(20),
             // Only 20 characters are kept: the weight field ends at the cut.
             {{"ABCDEFGHIJKLMN0012345678", 1.234, false, true, 0},
              {"ABCDEFGHIJKLMN001234", 1.234, true, true, 1}}},
        Caso{"FixedLengthRejectsShortReading", buffer(20),
             {{"ABCDEFGHIJKLMN005000", 5, false, true, 0},
              {"ABCDEFGHIJKLMN005000", 5, true, true, 1},
              {"ABCDEFGHIJKLMN00700", 5, false, false, 1},
              {"ABCDEFGHIJKLMN007000", 7, false, true, 0},
              {"short", 7, false, false, 0}}}),
    [](const testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// A value is accepted at its third equal frame; until then the earlier weight stays, marked
// unstable and not processed. Rejected frames do not undo a confirmation: in PreCheckRejects the
// "[5.00]" after four bad frames is stable at once. In "[7.0]0]" a closing bracket is left over
// after the first is removed, so the frame is refused and the weight stays at 7.
INSTANTIATE_TEST_SUITE_P(
    Bracket, ProcessarStringTest,
    ::testing::Values(
        Caso{"ThirdEqualReadingAccepted",
             colchetes(),
             {{"[12.50]", 0, false, false},
              {"[12.50]", 0, false, false},
              {"[12.50]", 12.5, true, true},
              {"[12.50]", 12.5, true, true}}},
        Caso{"MotionMarkGivesUnstable",
             colchetes(),
             {{"[U 12.50]", 0, false, false},
              {"[U 12.50]", 0, false, false},
              {"[U 12.50]", 12.5, false, true}}},
        Caso{"NegativeIsStable",
             colchetes(),
             {{"[-0.50]", 0, false, false},
              {"[-0.50]", 0, false, false},
              {"[-0.50]", -0.5, true, true}}},
        Caso{"ChangeRestartsConfirmation",
             colchetes(),
             {{"[1.00]", 0, false, false},
              {"[1.00]", 0, false, false},
              {"[1.00]", 1, true, true},
              // The accepted weight stays, never with the stability of the value to come.
              {"[2.00]", 1, false, false},
              {"[2.00]", 1, false, false},
              {"[2.00]", 2, true, true}}},
        // Rejected frames keep the weight shown and vouch for no stability.
        Caso{"PreCheckRejects",
             colchetes(),
             {{"[5.00]", 0, false, false},
              {"[5.00]", 0, false, false},
              {"[5.00]", 5, true, true},
              {"[ 12.50][", 5, false, false},
              {"[1.2.3]", 5, false, false},
              {"[1U2]", 5, false, false},
              {"[UU 1]", 5, false, false},
              {"[5.00]", 5, true, true}}},
        // Found by fuzzing: the malformed frame brought back the box before, as stable.
        Caso{"RejectedFrameNeverBringsBackTheBoxBefore",
             colchetes(),
             {{"[5.00]", 0, false, false},
              {"[5.00]", 0, false, false},
              {"[5.00]", 5, true, true},
              {"[7.00]", 5, false, false},
              {"[7.00]", 5, false, false},
              {"[7.00]", 7, true, true},
              {"[7.0]0]", 7, false, false}}},
        Caso{"UnreadableValueIsNotStable",
             colchetes(),
             {{"[5.00]", 0, false, false},
              {"[5.00]", 0, false, false},
              {"[5.00]", 5, true, true},
              {"[5x]", 5, false, false},
              {"[1,000]", 5, false, false},
              {"[]", 5, false, false}}},
        Caso{"CommaUnderStationSeparatorIsNotANumber",
             colchetes(),
             {{"[1,5]", 0, false, false}, {"[1,5]", 0, false, false}, {"[1,5]", 0, false, false}}}),
    [](const testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// A changed number gives a stable zero, and its weight shows from the next reading with the same
// number. An unreadable number leaves the last one in force: after "#1x" the number 16 is still
// known, so "#16 001000" gives 1.0 and not a new zero.
INSTANTIATE_TEST_SUITE_P(
    Sequence, ProcessarStringTest,
    ::testing::Values(
        Caso{"NewNumberStartsWeighing",
             sequencia(),
             {{"#16 001000", 0, true, true},
              {"#16 001000", 1.0, true, true},
              {"#17 001234", 0, true, true},
              {"#17 001234", 1.234, true, true},
              {"#17 001240", 1.24, true, true}}},
        Caso{"UnreadableNumberOrMissingBlank",
             sequencia(),
             {{"#16 001000", 0, true, true},
              // The number is unreadable: no new weighing, the weight after the blank counts.
              {"#1x 002000", 2.0, true, true},
              {"#16 001000", 1.0, true, true},
              // Without the blank the weight cannot be found.
              {"#16001000", 1.0, false, false}}},
        // Found by fuzzing: a short frame after a new weighing brought back the box before.
        Caso{"ShortFrameAfterNewWeighingKeepsZero",
             [] {
                 // A full frame has 16 characters: the start character, six digits, a blank, six
                 // digits and two line ends. Without the final line feed it has 15 and is
                 // rejected, and the zero of weighing 17 must stay, not the 5 of weighing 16.
                 Config c = sequencia();
                 c.tamBuffer = 16;
                 return c;
             }(),
             {{"\x02"
               "000016 005000\r\n",
               0, true, true},
              {"\x02"
               "000016 005000\r\n",
               5, true, true},
              {"\x02"
               "000017 000000\r\n",
               0, true, true},
              {"\x02"
               "000017 000000\r",
               0, false, false},
              {"\x02"
               "000017 000000\r\n",
               0, true, true}}}),
    [](const testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// The sequence cases start from the 0 checked here, so their first number, 16, already opens a new
// weighing.
TEST(BalancaTest, CreationValues)
{
    TBalanca b;
    EXPECT_EQ(b.ProtocoloCapturaPeso(), 0);
    EXPECT_EQ(b.TamanhoBuffer(), 0);
    EXPECT_EQ(b.vSeqPesagemAnterior, 0);
    EXPECT_FALSE(b.StringProcessada());
    EXPECT_EQ(b.Peso(), 0);
    EXPECT_FALSE(b.PesoEstavel());
}

// A counter that overflowed could turn negative, fall below the required repetitions and make a
// steady weight unstable on a scale left running for long.
TEST(BalancaTest, RepetitionCountersStopAtTheirMaximum)
{
    SeparadorDecimal separador(QLatin1Char('.'));
    constexpr qint32 kMaximo = std::numeric_limits<qint32>::max();
    TBalanca posicional;
    aplica(posicional, repeticoes(2));
    posicional.processarString(QStringLiteral("005000"));
    // Set after the first reading, which would otherwise reset it as a change of weight. The first
    // pass of the loop reaches the maximum and the next two must stay there.
    posicional.QuantidadeVezesPesoVerificado = kMaximo - 1;
    for (int i = 0; i < 3; ++i) {
        posicional.processarString(QStringLiteral("005000"));
        EXPECT_EQ(posicional.QuantidadeVezesPesoVerificado, kMaximo);
        EXPECT_TRUE(posicional.PesoEstavel());
    }

    TBalanca colchete;
    aplica(colchete, colchetes());
    // Makes 5.00 the value under confirmation, so that the next equal frame adds to the counters
    // instead of starting them again.
    colchete.processarString(QStringLiteral("[5.00]"));
    colchete.QuantidadeChecagemPeso = kMaximo;
    colchete.QuantidadeVezesPesoVerificado = kMaximo;
    colchete.processarString(QStringLiteral("[5.00]"));
    EXPECT_EQ(colchete.QuantidadeChecagemPeso, kMaximo);
    EXPECT_DOUBLE_EQ(colchete.Peso(), 5);
    EXPECT_TRUE(colchete.StringProcessada());
}

// A null variant becomes empty text and is refused like any reading without digits. A byte array
// is converted to text, and with no decimals configured "000042" stays 42.
TEST(BalancaTest, NullVariantReadsAsEmptyText)
{
    SeparadorDecimal separador(QLatin1Char('.'));
    TBalanca b;
    b.setPosicaoInicioPeso(1);
    b.setTamanhoPeso(6);
    b.processarString(QVariant());
    EXPECT_FALSE(b.StringProcessada());
    b.processarString(QVariant(QByteArray("000042")));
    EXPECT_DOUBLE_EQ(b.Peso(), 42);
}

TEST(BalancaTest, SequenceFindsWeightAfterTheBlank)
{
    SeparadorDecimal separador(QLatin1Char('.'));
    TBalanca b;
    b.setFormaEnvioPeso(1);
    // Positions count from 1: the start character is 1, the colon 2 and the number begins at 3.
    b.setPosicaoInicioIndicadorPesagem(3);
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(2);
    b.processarString(QStringLiteral("\x02:123 001250\r\n"));
    // The three digits and the blank after them make 4, so the weight begins at 3 + 4 = 7. The
    // parser sets that position itself; the test does not configure it.
    EXPECT_EQ(b.TamanhoIndicadorPesagem(), 4);
    EXPECT_EQ(b.PosicaoInicioPeso(), 7);
    EXPECT_EQ(b.vSeqPesagemAnterior, 123);
    // The first reading only opened weighing 123. The repeat delivers the weight, 001250 with two
    // decimals.
    b.processarString(QStringLiteral("\x02:123 001250\r\n"));
    EXPECT_DOUBLE_EQ(b.Peso(), 12.5);
}

// Entry i of esperado is what the call with entry i of pedacos returns, an empty text where no
// frame is complete. A tamanho of 0 stands for 25 characters.
struct Pedacos
{
    const char* nome;
    int inicio;
    qint16 tamanho;
    std::vector<QString> pedacos;
    std::vector<QString> esperado;
};

class GeraStringLeituraTest : public ::testing::TestWithParam<Pedacos>
{
};

TEST_P(GeraStringLeituraTest, AssemblesFrames)
{
    const Pedacos& c = GetParam();
    TBalanca b;
    b.setCaracterInicioString(c.inicio);
    b.setTamanhoBuffer(c.tamanho);
    // Fatal, because the loop indexes both lists with one counter.
    ASSERT_EQ(c.pedacos.size(), c.esperado.size());
    for (size_t i = 0; i < c.pedacos.size(); ++i)
        EXPECT_EQ(b.geraStringLeitura(c.pedacos[i]), c.esperado[i]) << "piece " << i;
}

// Kept apart from the text that follows it: written in one literal, digits or letters A to F after
// \x02 would become part of the escape.
const QString kStx = QStringLiteral("\x02");
// Has 24 characters; the line feed that its case adds completes the frame of 25.
const QString k25 = QStringLiteral("S 001234 kg             ");

// A call returns at most one frame and keeps the rest, so in OneFramePerCall the empty pieces
// fetch the second and third. Code 35 is the # sign. In TenTenTen the leftover "1234" and the "5"
// of the next piece stand before a start character and are dropped; the 8 letters after it and the
// 17 of the last piece make the second frame of 25.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeraStringLeituraTest,
    ::testing::Values(
        // 30 characters in pieces of ten: the frame comes with the third, four stay behind.
        Pedacos{"TenTenTen",
                2,
                0,
                {kStx + QStringLiteral("ABCDEFGHI"), QStringLiteral("JKLMNOPQRS"),
                 QStringLiteral("TUVWXY1234"),
                 QStringLiteral("5") + kStx + QStringLiteral("ABCDEFGH"),
                 QStringLiteral("IJKLMNOPQRSTUVWXY")},
                {QString(), QString(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), QString(),
                 QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY")}},
        Pedacos{"GarbageBeforeStartDropped",
                2,
                5,
                {QStringLiteral("xx"), QStringLiteral("yy") + kStx + QStringLiteral("12"),
                 QStringLiteral("345") + kStx + QStringLiteral("6")},
                {QString(), QString(), QStringLiteral("12345")}},
        Pedacos{"NoStartCharacter", 2, 5, {QStringLiteral("1234567890")}, {QString()}},
        Pedacos{"OneFramePerCall",
                35,
                3,
                {QStringLiteral("#abc#def#ghi"), QString(), QString(), QString()},
                {QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("ghi"), QString()}},
        Pedacos{"StartCharacterNotInFrame",
                2,
                25,
                {kStx + k25 + QLatin1Char('\n')},
                {k25 + QLatin1Char('\n')}}),
    [](const testing::TestParamInfo<Pedacos>& i) { return std::string(i.param.nome); });

// Bounds the memory used when a scale sends characters without a start character.
TEST(GeraStringLeituraTest, BufferKeepsTheLast200Characters)
{
    TBalanca b;
    b.setCaracterInicioString(2);
    b.setTamanhoBuffer(10);
    // No start character: everything waits, but only the last 200 characters stay.
    EXPECT_EQ(b.geraStringLeitura(QString(500, QLatin1Char('a'))), QString());
    // A frame needs the start character plus 10; 195 of the old characters plus these fit.
    const QString frame = kStx + QStringLiteral("0123456789");
    // The cut must take the oldest characters from the front. If it kept the first 200 instead,
    // the buffer would stay full of noise and this frame would be lost.
    EXPECT_EQ(b.geraStringLeitura(frame), QStringLiteral("0123456789"));
    // The noise before the frame went with it, so an empty piece finds nothing more to return.
    EXPECT_EQ(b.geraStringLeitura(QString()), QString());
}

} // namespace
