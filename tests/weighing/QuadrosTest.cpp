// The simulator's frames read back by the parser settings a plant would give that scale.
#include "Quadros.h"
#include "Balanca.h"
#include "FormatSettings.h"
#include "Roteiro.h"

#include <gtest/gtest.h>

using namespace norva;
using namespace norva::sim;

namespace {

class PontoDecimal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_anterior = FormatSettings::decimalSeparator();
        FormatSettings::setDecimalSeparator(QLatin1Char('.'));
    }
    void TearDown() override { FormatSettings::setDecimalSeparator(m_anterior); }
    QChar m_anterior;
};

QString quadro(Formato f, double peso, bool estavel, unsigned seq = 0)
{
    return QString::fromStdString(montaQuadro(f, Leitura{peso, estavel, seq}, casasPadrao(f)));
}

using QuadrosTest = PontoDecimal;

TEST_F(QuadrosTest, GenericFrameOverSerialAndTcp)
{
    const QString q = quadro(Formato::Generico, 12.5, true);
    ASSERT_EQ(q.size(), 26);
    // Serial: the packet keeps its start character.
    TBalanca serial;
    serial.setUtilizaEstabilizacaoBalanca(1);
    serial.setCaracterPesoEstavel(QStringLiteral("S"));
    serial.setPosicaoCaracterEstabilizacao(2);
    serial.setPosicaoInicioPeso(4);
    serial.setTamanhoPeso(6);
    serial.setCasasDecimaisPeso(3);
    serial.processarString(q);
    EXPECT_DOUBLE_EQ(serial.Peso(), 12.5);
    EXPECT_TRUE(serial.PesoEstavel());
    // TCP: the frame is what follows the start character, 25 characters by default.
    TBalanca tcp;
    tcp.setCaracterInicioString(2);
    tcp.setUtilizaEstabilizacaoBalanca(1);
    tcp.setCaracterPesoEstavel(QStringLiteral("S"));
    tcp.setPosicaoCaracterEstabilizacao(1);
    tcp.setPosicaoInicioPeso(3);
    tcp.setTamanhoPeso(6);
    tcp.setCasasDecimaisPeso(3);
    const QString leitura = tcp.geraStringLeitura(q + quadro(Formato::Generico, 3, false));
    tcp.processarString(leitura);
    EXPECT_DOUBLE_EQ(tcp.Peso(), 12.5);
    tcp.processarString(tcp.geraStringLeitura(QString()));
    EXPECT_DOUBLE_EQ(tcp.Peso(), 3);
    EXPECT_FALSE(tcp.PesoEstavel());
}

TEST_F(QuadrosTest, SequenceAndBracketFrames)
{
    EXPECT_EQ(quadro(Formato::GenericoSequencia, 1.234, true, 17),
              QStringLiteral("\x02"
                             "000017 001234\r\n"));
    EXPECT_EQ(quadro(Formato::Colchetes, 12.5, false), QStringLiteral("[U 12.50]\r\n"));
    EXPECT_EQ(quadro(Formato::Colchetes, 12.5, true), QStringLiteral("[12.50]\r\n"));
}

TEST_F(QuadrosTest, BrandFramesPutTheWeightWhereTheStationReadsIt)
{
    // Toledo: after the start character and one more, "AEx" and six digits.
    EXPECT_EQ(quadro(Formato::Toledo, 12.5, true), QStringLiteral("\x02qAEx001250\x03"));
    EXPECT_EQ(quadro(Formato::Toledo, 12.5, false), QStringLiteral("\x02qAOx001250\x03"));
    // LibraTek: 25 characters between start and end, the weight in 19 to 25.
    const QString l = quadro(Formato::LibraTek, 12.5, true);
    ASSERT_EQ(l.size(), 27);
    EXPECT_EQ(l.mid(1, 25).mid(18, 7), QStringLiteral("  12.50"));
    // Digitron: the start character, the status, six digits from position 3.
    EXPECT_EQ(quadro(Formato::Digitron, 12.5, true), QStringLiteral("\x02"
                                                                    "E001250\x03"));
    // Lider: the weight and the status between STX and ETX; I marks motion.
    EXPECT_EQ(quadro(Formato::Lider, 5, false), QStringLiteral("\x02   5.000I\x03"));
}

TEST(RoteiroTest, StepsInOrderAndRepeated)
{
    Roteiro r;
    std::string erro;
    ASSERT_TRUE(Roteiro::interpreta("zero:1,oscillate:5:0.5:2,settle:7:2", &r, &erro)) << erro;
    struct Esperado
    {
        double peso;
        bool estavel;
        unsigned seq;
    };
    const Esperado esperado[] = {{0, true, 0},  {5.5, false, 0}, {4.5, false, 0},
                                 {7, false, 1}, {7, true, 1},    {0, true, 1}};
    for (const Esperado& e : esperado) {
        Leitura l;
        ASSERT_TRUE(r.proxima(&l));
        EXPECT_DOUBLE_EQ(l.peso, e.peso);
        EXPECT_EQ(l.estavel, e.estavel);
        EXPECT_EQ(l.sequencia, e.seq);
    }
    r.setRepetir(false);
    Leitura l;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(r.proxima(&l));
    EXPECT_FALSE(r.proxima(&l));
}

TEST(RoteiroTest, BadStepsAreRefused)
{
    Roteiro r;
    std::string erro;
    for (const char* s : {"", "settle:1", "settle:x:2", "zero:0", "wobble:1:2"}) {
        EXPECT_FALSE(Roteiro::interpreta(s, &r, &erro)) << s;
    }
    EXPECT_TRUE(Roteiro::interpreta(Roteiro::padrao(), &r, &erro));
}

// A weight no scale shows would overflow the frame's digits: refused, never negated.
TEST(RoteiroTest, WeightsOutOfRangeAreRefused)
{
    Roteiro r;
    std::string erro;
    for (const char* s : {"settle:1e300:1", "settle:-1e300:1", "oscillate:5:1e7:2",
                          "zero:1,settle:1000000.5:1", "settle:nan:1", "settle:inf:1"}) {
        erro.clear();
        EXPECT_FALSE(Roteiro::interpreta(s, &r, &erro)) << s;
        EXPECT_NE(erro.find("out of range"), std::string::npos) << s << ": " << erro;
    }
    ASSERT_TRUE(Roteiro::interpreta("settle:-1000000:1", &r, &erro)) << erro;
    Leitura l;
    ASSERT_TRUE(r.proxima(&l));
    EXPECT_EQ(montaQuadro(Formato::Digitron, l, 6), "\x02O-1000000000000\x03");
}

} // namespace
