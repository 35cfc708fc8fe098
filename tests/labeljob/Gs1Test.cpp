// GS1 element strings: read, written for a barcode and checked.
#include "Gs1.h"

#include <gmock/gmock.h>

using namespace norva;

namespace {

const QString GS(QChar(TGs1::GS));

struct LintCase
{
    const char* nome;
    QString cadeia;
    const char* problema; // nullptr: sound
    // Shows the case's name in gtest's failure output in place of a dump of the struct.
    friend void PrintTo(const LintCase& c, std::ostream* os) { *os << c.nome; }
};

class Gs1LintTest : public ::testing::TestWithParam<LintCase>
{
};

} // namespace

TEST_P(Gs1LintTest, FindsTheProblem)
{
    const LintCase& c = GetParam();
    const QStringList p = TGs1::verificaCadeia(c.cadeia);
    // Problems are joined with "|" and searched for a fragment, so a faulty string may report
    // further problems without failing; a sound one must report none.
    if (!c.problema)
        EXPECT_THAT(p, ::testing::IsEmpty());
    else
        EXPECT_THAT(p.join(QLatin1Char('|')).toStdString(), ::testing::HasSubstr(c.problema));
}

// In lot_swallows_weight the lot has no separator and runs to the end of the string: L423102011900
// has 13 characters, within the limit of 20, so what gives it away is a tail that reads as a whole
// (3102) element. In fnc1_after_fixed_not_predefined, 422 takes exactly three characters, 076, but
// still needs the separator before 10.
INSTANTIATE_TEST_SUITE_P(
    Casos, Gs1LintTest,
    ::testing::Values(
        LintCase{"demo_box",
                 "0107890000000017"
                 "3102011900"
                 "11261215"
                 "17270315"
                 "10L42" +
                     GS + "21000000001007",
                 nullptr},
        LintCase{"wrong_check_digit", "0107890000000018",
                 "(01) 07890000000018: wrong check "
                 "digit, should be 7"},
        LintCase{"sscc_check_digit", "00178900000000000011", "(00) 178900000000000011: wrong"},
        LintCase{"impossible_date",
                 "0107890000000017"
                 "17260230",
                 "(17) 260230 is not a date"},
        LintCase{"month_13", "11261301", "(11) 261301 is not a date"},
        LintCase{"day_00_is_end_of_month", "17260200", nullptr},
        LintCase{"leap_day", "11280229", nullptr},
        LintCase{"not_a_leap_day", "11270229", "(11) 270229 is not a date"},
        LintCase{"date_and_time", "70032612152460", "is not a date and time"},
        LintCase{"six_decimals", "3106001234", "(3106): a weight or measure has at most 5"},
        LintCase{"weight_not_digits", "31020012A4", "(3102) must hold digits only"},
        LintCase{"short_gtin", "0178900000", "(01) must have 14 characters, has 8"},
        LintCase{"unknown_ai", "23123", "(23) is not a known application identifier"},
        LintCase{"variable_too_long", "10ABCDEFGHIJKLMNOPQRSTU", "has 21 characters, at most 20"},
        LintCase{"lot_swallows_weight",
                 "10L42"
                 "3102011900",
                 "(10) L423102011900 ends with "
                 "(3102)011900: FNC1 missing"},
        LintCase{"fnc1_after_fixed_not_predefined", "42207610L42", "FNC1 missing after (422)"},
        LintCase{"character_not_allowed", "10LOTÉ", "(10) holds \"É\""},
        LintCase{"empty", "", "no element"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Gs1Test, WritesFnc1OnlyAfterVariableFieldsAndReadsItBack)
{
    const QList<TElementoGs1> elementos{
        {"01", "07890000000017"}, {"10", "L42"}, {"3102", "011900"}, {"21", "000000001007"}};
    const QString cadeia = TGs1::cadeia(elementos);
    // One separator, after L42: 01 and 3102 have predefined lengths, and 21 is variable but last,
    // so nothing needs to mark its end.
    EXPECT_EQ(cadeia, "0107890000000017"
                      "10L42" +
                          GS +
                          "3102011900"
                          "21000000001007");
    EXPECT_EQ(TGs1::separa(cadeia), elementos);
    EXPECT_EQ(TGs1::legivel(elementos), "(01)07890000000017(10)L42(3102)011900(21)000000001007");
    QStringList problemas;
    EXPECT_EQ(TGs1::separaParenteses(TGs1::legivel(elementos), &problemas), elementos);
    EXPECT_THAT(problemas, ::testing::IsEmpty());
    // problemas is still empty from the call before, so the single entry expected next can come
    // from the stray "x" alone.
    TGs1::separaParenteses("x(01)07890000000017", &problemas);
    EXPECT_THAT(problemas, ::testing::ElementsAre("text outside an element: \"x\""));
}

TEST(Gs1Test, CheckDigit)
{
    // From the right, digits weigh 3 and 1 in turn: 1×3 + 9×1 + 8×3 + 7×1 = 43, and 7 more reaches
    // 50. A leading zero adds nothing, so the next line expects 7 as well.
    EXPECT_EQ(TGs1::digitoVerificador(u"789000000001"), 7);
    EXPECT_EQ(TGs1::digitoVerificador(u"0789000000001"), 7);
    EXPECT_EQ(TGs1::digitoVerificador(u"629104150021"), 3);
    // Here the weighted sum is 60, already a multiple of ten, so the digit is 0 and not 10.
    EXPECT_EQ(TGs1::digitoVerificador(u"1234567"), 0);
}
