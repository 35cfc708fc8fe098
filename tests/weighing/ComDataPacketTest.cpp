/*
 * Feeds byte pieces to a TComDataPacket and compares the packets it signals with the expected
 * list. The table cases share one test body, which sets the start and stop strings, connects a
 * collecting lambda, then sends the arrivals in order. A separate test sends a packet that does
 * not end, to check that the stored text stays bounded.
 */
#include "ComDataPacket.h"

#include <gtest/gtest.h>
#include <vector>

using namespace norva;

namespace {

struct CasoPacote
{
    const char* nome;
    const char* inicio;
    const char* fim;
    std::vector<QByteArray> chegadas;
    QStringList pacotes;
};

class ComDataPacketTest : public ::testing::TestWithParam<CasoPacote>
{
};

TEST_P(ComDataPacketTest, CutsTheStream)
{
    const CasoPacote& c = GetParam();
    TComDataPacket pacote;
    pacote.setStartString(QString::fromLatin1(c.inicio));
    pacote.setStopString(QString::fromLatin1(c.fim));
    QStringList recebidos;
    QObject::connect(&pacote, &TComDataPacket::packet, [&](const QString& s) { recebidos << s; });
    for (const QByteArray& b : c.chegadas)
        pacote.recebe(b);
    // Compares the whole list, so a missing, extra or reordered packet fails as well as a wrong
    // text.
    EXPECT_EQ(recebidos, c.pacotes);
}

// Literals are split after an escape such as \x02 because a hex escape swallows the hex digits
// that follow: "\x0212" would not be STX, 1, 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComDataPacketTest,
    ::testing::Values(
        CasoPacote{"StartAndStopKept",
                   "\x02",
                   "\x03",
                   {"xx\x02"
                    "12\x03\x02"
                    "3",
                    "4\x03"},
                   {"\x02"
                    "12\x03",
                    "\x02"
                    "34\x03"}},
        CasoPacote{"StopOnly", "", "\n", {"S 001\r\nM 0", "02\r\n"}, {"S 001\r\n", "M 002\r\n"}},
        CasoPacote{"StartOnly", "[", "", {"ab[1.0]", "[2.0]"}, {"[1.0]", "[2.0]"}},
        CasoPacote{"NeitherGivesEachArrival", "", "", {"abc", "de"}, {"abc", "de"}},
        CasoPacote{"SplitMultiCharacterStrings", "<<", ">>", {"x<", "<1>", ">"}, {"<<1>>"}},
        CasoPacote{"HighBytesAsLatin1",
                   "",
                   "\n",
                   {QByteArray("\xB0\xE9\n")},
                   {QString::fromUtf8("°é\n")}}),
    [](const testing::TestParamInfo<CasoPacote>& i) { return std::string(i.param.nome); });

TEST(ComDataPacketLimitTest, EndlessPacketIsBounded)
{
    TComDataPacket pacote;
    pacote.setStartString(QStringLiteral("\x02"));
    pacote.setStopString(QStringLiteral("\x03"));
    QStringList recebidos;
    QObject::connect(&pacote, &TComDataPacket::packet, [&](const QString& s) { recebidos << s; });
    pacote.recebe("\x02" + QByteArray(100000, 'a'));
    pacote.recebe("\x02"
                  "ok\x03");
    ASSERT_EQ(recebidos.size(), 1);
    // The second arrival adds four characters, STX, o, k and ETX, so the margin of 5 covers it
    // with one to spare.
    EXPECT_LE(recebidos[0].size(), TComDataPacket::TamanhoMaximo + 5);
    EXPECT_TRUE(recebidos[0].endsWith(QStringLiteral("ok\x03")));
}

} // namespace
