/*
 * Checks the conversions between text and numbers, dates and company codes: formatting by mask,
 * writing and reading back a double, and day numbers that count from 30/12/1899. The decimal and
 * thousand separators are shared state in FormatSettings, so a test that depends on them sets them
 * first, and a change lasts until someone sets them again. Reading with tryStrToFloat takes the
 * separator as an argument instead.
 */
#include "Exceptions.h"
#include "FormatSettings.h"
#include "SessionSetup.h"

#include "QtPrinters.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace norva;

struct MaskCase
{
    const char* mask;
    double value;
    const char* expected;
};

class FormatFloatTest : public ::testing::TestWithParam<MaskCase>
{
protected:
    // The expected texts are written with a decimal point and a thousands comma.
    void SetUp() override
    {
        FormatSettings::setDecimalSeparator('.');
        FormatSettings::setThousandSeparator(',');
    }
    // Puts back the comma as decimal and the point as thousand separator for the tests that run
    // afterwards.
    void TearDown() override
    {
        FormatSettings::setDecimalSeparator(',');
        FormatSettings::setThousandSeparator('.');
    }
};

TEST_P(FormatFloatTest, FollowsTheMask)
{
    const MaskCase& c = GetParam();
    EXPECT_EQ(formatFloat(c.mask, c.value), QString::fromUtf8(c.expected))
        << c.mask << " " << c.value;
}

// A "0" forces a digit and a "#" shows one only if needed, so "#" with 0 is empty. Halves round
// away from zero on the decimal value: 2.675 gives 2.68 although the nearest double lies slightly
// below it. A negative that rounds to zero loses its sign. A semicolon separates the sections for
// positive, negative and zero. In "0#,###" the leftmost "0" forces all five places, so 12 becomes
// 00,012.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFloatTest,
    ::testing::Values(MaskCase{"###0.000", 12.3456, "12.346"}, MaskCase{"###0.000", 0, "0.000"},
                      MaskCase{"###0.000", -1.5, "-1.500"}, MaskCase{"000000", 42, "000042"},
                      MaskCase{"#", 0, ""}, MaskCase{"0.##", 1.5, "1.5"}, MaskCase{"0.##", 2, "2"},
                      MaskCase{"#,##0.00", 1234567.891, "1,234,567.89"},
                      MaskCase{"0.00", 2.675, "2.68"}, MaskCase{"0.00", -0.001, "0.00"},
                      MaskCase{"CX 0000", 7, "CX 0007"}, MaskCase{",0", 1234567, "1,234,567"},
                      MaskCase{"0.0;(0.0)", -3.25, "(3.3)"}, MaskCase{"0.0;-0.0;'zero'", 0, "zero"},
                      // Every placeholder from the leftmost "0" on is forced.
                      MaskCase{"0#", 5, "05"}, MaskCase{"#0#.#", 5, "05"},
                      MaskCase{"#0##", 7, "007"}, MaskCase{"0#,###", 12, "00,012"},
                      MaskCase{"0.#0", 1.5, "1.50"}));

TEST(FormatSettingsTest, NumbersUseTheModuleSeparatorNotTheLocale)
{
    FormatSettings::setDecimalSeparator(',');
    EXPECT_EQ(floatToStr(1.5), "1,5");
    EXPECT_DOUBLE_EQ(strToFloat("1,25"), 1.25);
    // With the comma in force a point is refused, not taken as a thousand separator.
    EXPECT_THROW(strToFloat("1.25"), Exception);
    EXPECT_THROW(strToFloat("1a"), Exception);
    // Text for the server keeps the point whatever the module's separator is.
    EXPECT_EQ(floatToServerText(0.1), "0.1");
}

// Whatever floatToStr writes, tryStrToFloat reads back as the same double, with either
// separator: chosen values at the edges of the range and a fixed sweep over bit patterns.
TEST(FormatSettingsTest, FloatToStrReadsBackExactly)
{
    // Includes the smallest subnormal (5e-324), the smallest normal and the largest finite double,
    // and both zeros.
    std::vector<double> valores = {
        1.5e-05, -1.5e-05, 0.0001, 1e-300, 5e-324,     2.2250738585072014e-308,
        1e21,    -1e22,    0.1,    -2.5,   123456.789, 1.7976931348623157e308,
        -0.0,    0.0,      1e15,   1e16};
    // The constant seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937_64 gerador(32);
    while (valores.size() < 20000) {
        const quint64 bits = gerador();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Random bits can also form a NaN or an infinity, which the reader refuses, so those are
        // passed over and the loop goes on until there are 20000 values.
        if (std::isfinite(v))
            valores.push_back(v);
    }
    const QChar anterior = FormatSettings::decimalSeparator();
    int falhas = 0;
    QString primeira;
    for (const QChar separador : {QLatin1Char(','), QLatin1Char('.')}) {
        FormatSettings::setDecimalSeparator(separador);
        for (const double v : valores) {
            const QString texto = floatToStr(v);
            double lido = 0;
            // Compared by value, so -0.0 and 0.0 count as equal.
            if (!tryStrToFloat(texto, separador, &lido) || lido != v) {
                // Only the first failing text is kept; the rest are counted, which keeps the
                // report to one line.
                if (falhas++ == 0)
                    primeira = texto;
            }
        }
    }
    FormatSettings::setDecimalSeparator(anterior);
    EXPECT_EQ(falhas, 0) << "first: " << primeira.toStdString();
}

struct NumberCase
{
    const char* text;
    char separator;
    bool number;
    double value;
    friend void PrintTo(const NumberCase& c, std::ostream* os)
    {
        *os << '"' << c.text << "\" with '" << c.separator << "'";
    }
};

class StrToFloatTest : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(StrToFloatTest, ReadsOnlyWhatThePlatformReads)
{
    const NumberCase& c = GetParam();
    // A value no case expects, so a refused text that wrote to v would show.
    double v = -42;
    EXPECT_EQ(tryStrToFloat(QString::fromUtf8(c.text), QLatin1Char(c.separator), &v), c.number);
    EXPECT_DOUBLE_EQ(v, c.number ? c.value : -42) << "a refused text leaves the value alone";
}

// Spaces around the number are accepted, but not a tab, a line break or a no-break space (the
// bytes c2 a0). That literal is split because a "1" right after \xa0 would be read as part of the
// escape. Too small a number becomes 0 (1e-400), while one too large is refused (1e400). The last
// case is a digit of another script, also refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToFloatTest,
    ::testing::Values(NumberCase{"1.25", '.', true, 1.25}, NumberCase{"  -1.5  ", '.', true, -1.5},
                      NumberCase{"+7", '.', true, 7}, NumberCase{".5", '.', true, 0.5},
                      NumberCase{"5.", '.', true, 5}, NumberCase{"1e3", '.', true, 1000},
                      NumberCase{"1,5E-2", ',', true, 0.015}, NumberCase{"2E+2", '.', true, 200},
                      NumberCase{"007", '.', true, 7}, NumberCase{"1e-400", '.', true, 0},
                      NumberCase{"0.0000e999999", '.', true, 0}, NumberCase{"nan", '.', false, 0},
                      NumberCase{"NaN", '.', false, 0}, NumberCase{"inf", '.', false, 0},
                      NumberCase{"-inf", '.', false, 0}, NumberCase{"Infinity", '.', false, 0},
                      NumberCase{"1,000", '.', false, 0}, NumberCase{"1.5", ',', false, 0},
                      NumberCase{"\t1", '.', false, 0}, NumberCase{"1\t", '.', false, 0},
                      NumberCase{"1\n", '.', false, 0},
                      NumberCase{"\xc2\xa0"
                                 "1",
                                 '.', false, 0},
                      NumberCase{"1e", '.', false, 0}, NumberCase{"1e+", '.', false, 0},
                      NumberCase{".", '.', false, 0}, NumberCase{"-", '.', false, 0},
                      NumberCase{"", '.', false, 0}, NumberCase{"   ", '.', false, 0},
                      NumberCase{"1 2", '.', false, 0}, NumberCase{"- 1", '.', false, 0},
                      NumberCase{"--1", '.', false, 0}, NumberCase{"1.2.3", '.', false, 0},
                      NumberCase{"0x10", '.', false, 0}, NumberCase{"1e400", '.', false, 0},
                      NumberCase{"-1e400", '.', false, 0}, NumberCase{"\xd9\xa1", '.', false, 0}));

TEST(FormatSettingsTest, DefaultCompanyIsANumberOrOne)
{
    EXPECT_EQ(companyFromParam("3"), 3);
    EXPECT_EQ(companyFromParam(" 4 "), 4);
    // Whatever does not read as a number falls back to company 1.
    for (const char* t : {"", "abc", "nan", "inf", "\t5"})
        EXPECT_EQ(companyFromParam(t), 1) << t;
}

TEST(FormatSettingsTest, DatesAsDayNumbers)
{
    EXPECT_EQ(toDelphiDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // 01/01/1900 is two days after day zero, and 18:00 is 18/24 = 0.75 of a day.
    EXPECT_EQ(toDelphiDate(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    EXPECT_EQ(fromDelphiDate(2.75), QDateTime(QDate(1900, 1, 1), QTime(18, 0)));
    // Midnight is written as the date alone.
    EXPECT_EQ(dateTimeToStr(QDateTime(QDate(2026, 3, 5), QTime(0, 0))), "05/03/2026");
    EXPECT_EQ(dateTimeToStr(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9))), "05/03/2026 07:08:09");
    EXPECT_EQ(strToDateTime("05/03/2026 07:08"), QDateTime(QDate(2026, 3, 5), QTime(7, 8)));
    // A day that does not exist gives an invalid value, not an exception.
    EXPECT_FALSE(strToDateTime("31/02/2026").isValid());
}
