#include "Exceptions.h"
#include "FormatSettings.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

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
    void SetUp() override
    {
        FormatSettings::setDecimalSeparator('.');
        FormatSettings::setThousandSeparator(',');
    }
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

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFloatTest,
    ::testing::Values(MaskCase{"###0.000", 12.3456, "12.346"}, MaskCase{"###0.000", 0, "0.000"},
                      MaskCase{"###0.000", -1.5, "-1.500"}, MaskCase{"000000", 42, "000042"},
                      MaskCase{"#", 0, ""}, MaskCase{"0.##", 1.5, "1.5"}, MaskCase{"0.##", 2, "2"},
                      MaskCase{"#,##0.00", 1234567.891, "1,234,567.89"},
                      MaskCase{"0.00", 2.675, "2.68"}, MaskCase{"0.00", -0.001, "0.00"},
                      MaskCase{"CX 0000", 7, "CX 0007"}, MaskCase{",0", 1234567, "1,234,567"},
                      MaskCase{"0.0;(0.0)", -3.25, "(3.3)"},
                      MaskCase{"0.0;-0.0;'zero'", 0, "zero"}));

TEST(FormatSettingsTest, NumbersUseTheModuleSeparatorNotTheLocale)
{
    FormatSettings::setDecimalSeparator(',');
    EXPECT_EQ(floatToStr(1.5), "1,5");
    EXPECT_DOUBLE_EQ(strToFloat("1,25"), 1.25);
    EXPECT_DOUBLE_EQ(strToFloat("1.25"), 1.25);
    EXPECT_THROW(strToFloat("1a"), Exception);
    EXPECT_EQ(floatToServerText(0.1), "0.1");
}

TEST(FormatSettingsTest, DatesAsDayNumbers)
{
    EXPECT_EQ(toDelphiDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_EQ(toDelphiDate(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    EXPECT_EQ(fromDelphiDate(2.75), QDateTime(QDate(1900, 1, 1), QTime(18, 0)));
    EXPECT_EQ(dateTimeToStr(QDateTime(QDate(2026, 3, 5), QTime(0, 0))), "05/03/2026");
    EXPECT_EQ(dateTimeToStr(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9))), "05/03/2026 07:08:09");
    EXPECT_EQ(strToDateTime("05/03/2026 07:08"), QDateTime(QDate(2026, 3, 5), QTime(7, 8)));
    EXPECT_FALSE(strToDateTime("31/02/2026").isValid());
}
