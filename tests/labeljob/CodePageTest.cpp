/*
 * Checks the conversion between text and printer bytes, mostly for Windows-1252. The parameterized
 * cases compare exact bytes and, where nothing was lost, decode them back; a further test sends
 * all 256 byte values through both directions. The last one steps through NORVA_PRINT_CODEPAGE,
 * calling fromSettings again after each change.
 */
#include "CodePage.h"

#include <gtest/gtest.h>

using namespace norva;

struct EncodeCase
{
    const char* texto; // UTF-8
    QByteArray bytes;
    // GoogleTest finds this by argument lookup and shows the text in its messages instead of a
    // dump of the struct.
    friend void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.texto; }
};

class Windows1252Test : public ::testing::TestWithParam<EncodeCase>
{
};

TEST_P(Windows1252Test, EncodesAndDecodes)
{
    const CodePage cp = CodePage::windows1252();
    const QString texto = QString::fromUtf8(GetParam().texto);
    EXPECT_EQ(cp.encode(texto), GetParam().bytes);
    if (!GetParam().bytes.contains('?')) {
        EXPECT_EQ(cp.decode(GetParam().bytes), texto);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Windows1252Test,
    ::testing::Values(
        EncodeCase{"Peso Líquido", QByteArray("Peso L\xEDquido")},
        EncodeCase{"ç ã é Ç Ã É", QByteArray("\xE7 \xE3 \xE9 \xC7 \xC3 \xC9")},
        EncodeCase{"€ ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž",
                   QByteArray("\x80 \x82 \x83 \x84 \x85 \x86 \x87 \x88 \x89 \x8A \x8B \x8C \x8E")},
        EncodeCase{"‘’“”•–—˜™š›œžŸ",
                   QByteArray("\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F")},
        EncodeCase{"ÿ\u00A0°ºª", QByteArray("\xFF\xA0\xB0\xBA\xAA")},
        // Characters the code page lacks, a surrogate pair among them, become one "?" each.
        EncodeCase{"ąĀ😀x", QByteArray("??"
                                      "?x")},
        EncodeCase{"", QByteArray()}));

TEST(CodePageTest, EveryByteSurvivesDecodeAndEncode)
{
    const CodePage cp = CodePage::windows1252();
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(cp.encode(cp.decode(all)), all);
}

TEST(CodePageTest, SettingChoosesTheCodePage)
{
    qputenv("NORVA_PRINT_CODEPAGE", "UTF-8");
    EXPECT_EQ(CodePage::fromSettings().encode(QStringLiteral("ção")), QByteArray("ção"));
    qputenv("NORVA_PRINT_CODEPAGE", "iso-8859-1");
    // ISO-8859-1 has ç at E7 but no euro sign, hence the "?"; Windows-1252, expected below once
    // the variable is unset, has it at 80.
    EXPECT_EQ(CodePage::fromSettings().encode(QStringLiteral("ç€")), QByteArray("\xE7?"));
    qputenv("NORVA_PRINT_CODEPAGE", "cp850-unknown");
    // An unknown name falls back to Windows-1252 instead of failing.
    EXPECT_EQ(CodePage::fromSettings().name(), QStringLiteral("Windows-1252"));
    qunsetenv("NORVA_PRINT_CODEPAGE");
    EXPECT_EQ(CodePage::fromSettings().encode(QStringLiteral("ç€")), QByteArray("\xE7\x80"));
}
