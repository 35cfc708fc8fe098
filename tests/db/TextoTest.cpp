/*
 * Checks how text is trimmed, capitalised and turned into column names, where the expected results
 * differ from Unicode-wide trimming and full case mapping. Three parameterised suites share one
 * type of input and expected output, both read as UTF-8, and need no server. The last test sends a
 * query through a database session to see the column names arrive on real result fields.
 */
#include "Texto.h"
#include "Query.h"
#include "TestDatabase.h"

using namespace norva;
using norva::test::DbTest;

struct TextoCaso
{
    const char* entrada;
    const char* esperado;
    friend void PrintTo(const TextoCaso& c, std::ostream* os) { *os << '"' << c.entrada << '"'; }
};

class TrimTest : public ::testing::TestWithParam<TextoCaso>
{
};

TEST_P(TrimTest, DropsCodesUpTo32Only)
{
    EXPECT_EQ(Trim(QString::fromUtf8(GetParam().entrada)), QString::fromUtf8(GetParam().esperado));
}

// The no-break space (C2 A0 in UTF-8) and 7F lie above 32 and stay, even at the ends. Literals
// such as "\x1f" "abc" are split because a hex escape would otherwise take in the letters a, b and
// c as further digits.
INSTANTIATE_TEST_SUITE_P(Casos, TrimTest,
                         ::testing::Values(TextoCaso{"  ab c \t", "ab c"},
                                           TextoCaso{"\x01\x1f"
                                                     "abc\r\n",
                                                     "abc"},
                                           TextoCaso{"\xc2\xa0"
                                                     "abc\xc2\xa0",
                                                     "\xc2\xa0"
                                                     "abc\xc2\xa0"},
                                           TextoCaso{"\x7f"
                                                     "a",
                                                     "\x7f"
                                                     "a"},
                                           TextoCaso{" \x02 ", ""}, TextoCaso{"", ""}));

class MaiusculasTest : public ::testing::TestWithParam<TextoCaso>
{
};

TEST_P(MaiusculasTest, OneCharacterForOne)
{
    EXPECT_EQ(Maiusculas(QString::fromUtf8(GetParam().entrada)),
              QString::fromUtf8(GetParam().esperado));
}

// Characters whose full capital form is longer stay as they are: "ß" does not become "SS", nor the
// "ﬁ" ligature "FI". "𐐨" takes two UTF-16 units, so converting unit by unit would miss it.
INSTANTIATE_TEST_SUITE_P(Casos, MaiusculasTest,
                         ::testing::Values(TextoCaso{"straße", "STRAßE"},
                                           TextoCaso{"descrição", "DESCRIÇÃO"},
                                           TextoCaso{"ﬁm", "ﬁM"}, TextoCaso{"𐐨x", "𐐀X"},
                                           TextoCaso{"Já 1_a", "JÁ 1_A"}));

class NomeColunaTest : public ::testing::TestWithParam<TextoCaso>
{
};

TEST_P(NomeColunaTest, FoldedNamesComeBackInCapitals)
{
    EXPECT_EQ(oracleColumnName(QString::fromUtf8(GetParam().entrada)),
              QString::fromUtf8(GetParam().esperado));
}

// An unaccented capital marks a quoted name, which is kept: "Peso" and "pesoL" come back
// unchanged. Accented capitals do not count, because the server may fold just the ASCII letters:
// "descriÇÃo" still gives "DESCRIÇÃO".
INSTANTIATE_TEST_SUITE_P(
    Casos, NomeColunaTest,
    ::testing::Values(TextoCaso{"peso", "PESO"}, TextoCaso{"descriÇÃo", "DESCRIÇÃO"},
                      TextoCaso{"descrição", "DESCRIÇÃO"}, TextoCaso{"x_1", "X_1"},
                      TextoCaso{"?column?", "?COLUMN?"}, TextoCaso{"Peso", "Peso"},
                      TextoCaso{"pesoL", "pesoL"}, TextoCaso{"PESO", "PESO"}));

class NomeColunaServidorTest : public DbTest
{
};

TEST_F(NomeColunaServidorTest, AccentedUnquotedNamesAreFoundInCapitals)
{
    TQuery q;
    // The third column would become "PREÇO", which differs from the quoted "Preço" in case alone,
    // so it is expected with the suffix _1.
    q.SQL() << QStringLiteral("select 'x' as DESCRIÇÃO, 1 as \"Preço\", 2 as preço");
    q.Open();
    EXPECT_EQ(q.Fields(0).fieldName(), QStringLiteral("DESCRIÇÃO"));
    EXPECT_EQ(q.Fields(1).fieldName(), QStringLiteral("Preço"));
    EXPECT_EQ(q.Fields(2).fieldName(), QStringLiteral("PREÇO_1"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRIÇÃO")).asString(), "x");
}
