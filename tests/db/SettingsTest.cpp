// The settings table: what each typed read gives for what the file or the environment holds,
// and the README's table of settings, which must be the table's own.

#include "ModuleSettings.h"
#include "QtPrinters.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <vector>

using namespace norva;

namespace {

// One row of the parameterised read test. An absent file or env means that the source is not
// written at all, which differs from an empty string: "FlagEmptyIsDefault" stores "" in the file,
// while "FlagDefaultTrue" stores nothing.
struct ReadCase
{
    const char* name;
    const char* key; // as written in the file; its environment name follows from it
    std::optional<const char*> file;
    std::optional<const char*> env;
    // Hides the setting's type behind a text result, so integers, flags, texts and family keys
    // share one test body. The setting read inside must be the one that key names. Nothing links
    // the two, and a mismatch would write one key and read another.
    std::function<QString()> read;
    const char* expected;
    // GoogleTest finds this through argument-dependent lookup and prints the case name in failures
    // instead of the raw bytes of the struct.
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

// Gives the number as decimal text, so that it can be compared with the expected string of a
// ReadCase.
QString integer(const IntegerSetting& s)
{
    return QString::number(ModuleSettings::integer(s));
}

QString flag(const FlagSetting& s)
{
    return ModuleSettings::flag(s) ? QStringLiteral("true") : QStringLiteral("false");
}

class SettingsReadTest : public ::testing::TestWithParam<ReadCase>
{
protected:
    // Directs the settings path to a norva.ini in this case's own temporary directory. The
    // previous value has to be read before it is overwritten, because TearDown puts it back.
    void SetUp() override
    {
        m_oldFile = qgetenv("NORVA_SETTINGS");
        qputenv("NORVA_SETTINGS", m_dir.filePath(QStringLiteral("norva.ini")).toLocal8Bit());
    }
    void TearDown() override
    {
        // Environment variables belong to the whole process, so one left behind would override a
        // later case with the same key. For example, the " YES" of FlagYesAnyCase would turn
        // FlagDefaultFalse into true if that ran afterwards. Unsetting a variable that a case did
        // not set does no harm.
        qunsetenv(ModuleSettings::environmentName(QString::fromLatin1(GetParam().key)).toLatin1());
        qputenv("NORVA_SETTINGS", m_oldFile);
    }

    // GoogleTest builds a new fixture for each case and QTemporaryDir deletes its directory on
    // destruction, so no case sees a file written by another.
    QTemporaryDir m_dir;
    QByteArray m_oldFile;
};

} // namespace

TEST_P(SettingsReadTest, ReadsTheFileTheEnvironmentOrTheDefault)
{
    const ReadCase& c = GetParam();
    const QString key = QString::fromLatin1(c.key);
    // The inner block matters: QSettings writes pending changes at the latest in its destructor,
    // so the value is on disk before c.read() looks for it.
    if (c.file) {
        QSettings ini(ModuleSettings::filePath(), QSettings::IniFormat);
        ini.setValue(key, QString::fromUtf8(*c.file));
    }
    if (c.env)
        qputenv(ModuleSettings::environmentName(key).toLatin1(), *c.env);
    EXPECT_EQ(c.read(), QString::fromUtf8(c.expected));
}

// Integers are trimmed, so " 1200 " reads as 1200. A value that is out of range or unreadable is
// replaced, not passed on: "-5" reads as 5000, and "30 s" as 30000, not 30. Zero depends on the
// setting: ReconnectLimitMs keeps it, MinimumRateBytesPerSecond gives 20000. For flags, an empty
// value means the default, but another word such as "no" means false. For texts, an empty
// environment value still beats the file's "3". The names become test names, so they must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsReadTest,
    ::testing::Values(
        ReadCase{"IntegerDefault",
                 "Labels/ConfirmationPauseMs",
                 {},
                 {},
                 [] { return integer(setting::ConfirmationPauseMs); },
                 "800"},
        ReadCase{"IntegerFromFile",
                 "Labels/ConfirmationPauseMs",
                 " 1200 ",
                 {},
                 [] { return integer(setting::ConfirmationPauseMs); },
                 "1200"},
        ReadCase{"IntegerZeroAllowed",
                 "Labels/ReconnectLimitMs",
                 "0",
                 {},
                 [] { return integer(setting::ReconnectLimitMs); },
                 "0"},
        ReadCase{"IntegerBelowMinimum",
                 "Print/DeliveryTimeoutMs",
                 "-5",
                 {},
                 [] { return integer(setting::DeliveryTimeoutMs); },
                 "5000"},
        ReadCase{"IntegerZeroRateRefused",
                 "Print/MinimumRateBytesPerSecond",
                 "0",
                 {},
                 [] { return integer(setting::MinimumRateBytesPerSecond); },
                 "20000"},
        ReadCase{"IntegerUnreadable",
                 "Labels/ReconnectLimitMs",
                 "30 s",
                 {},
                 [] { return integer(setting::ReconnectLimitMs); },
                 "30000"},
        ReadCase{"EnvironmentBeatsFile", "Labels/ConfirmationPauseMs", "1200", "250",
                 [] { return integer(setting::ConfirmationPauseMs); }, "250"},
        ReadCase{"FlagDefaultTrue",
                 "Print/TcpWaitClose",
                 {},
                 {},
                 [] { return flag(setting::TcpWaitClose); },
                 "true"},
        ReadCase{"FlagEmptyIsDefault",
                 "Print/TcpWaitClose",
                 "",
                 {},
                 [] { return flag(setting::TcpWaitClose); },
                 "true"},
        ReadCase{"FlagOff",
                 "Print/TcpWaitClose",
                 "false",
                 {},
                 [] { return flag(setting::TcpWaitClose); },
                 "false"},
        ReadCase{"FlagOtherWordIsOff",
                 "Print/TcpWaitClose",
                 "no",
                 {},
                 [] { return flag(setting::TcpWaitClose); },
                 "false"},
        ReadCase{"FlagDefaultFalse",
                 "Print/HostStatus",
                 {},
                 {},
                 [] { return flag(setting::HostStatus); },
                 "false"},
        ReadCase{"FlagYesAnyCase",
                 "Print/HostStatus",
                 {},
                 " YES",
                 [] { return flag(setting::HostStatus); },
                 "true"},
        ReadCase{"TextDefault",
                 "Host/Company",
                 {},
                 {},
                 [] { return ModuleSettings::text(setting::Company); },
                 "1"},
        ReadCase{"TextFromFile",
                 "Print/CodePage",
                 "UTF-8",
                 {},
                 [] { return ModuleSettings::text(setting::CodePage); },
                 "UTF-8"},
        ReadCase{"TextEmptyEnvironmentWins", "Host/Language", "3", "",
                 [] { return ModuleSettings::text(setting::Language); }, ""},
        ReadCase{"FamilyKeyOfName",
                 "Devices/COM2",
                 "/dev/ttyUSB0",
                 {},
                 [] { return ModuleSettings::text(setting::DevicePath, QStringLiteral("COM2")); },
                 "/dev/ttyUSB0"},
        ReadCase{"FamilyOtherName",
                 "Devices/COM2",
                 "/dev/ttyUSB0",
                 {},
                 [] { return ModuleSettings::text(setting::DevicePath, QStringLiteral("COM3")); },
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// These words are compared with the README's type column, so changing one means changing the
// README too. There is no default label, which lets a compiler warn about an enumerator that is
// not handled; Text breaks out to the final return.
const char* typeName(SettingType t)
{
    switch (t) {
    case SettingType::Integer:
        return "integer";
    case SettingType::Flag:
        return "flag";
    case SettingType::Text:
        break;
    }
    return "text";
}

// The README's rows, header included: from "| key |" to the first line that is no row.
std::vector<std::string> readmeTable()
{
    QFile readme(QStringLiteral(NORVA_README));
    // An unreadable README gives no rows, so the comparison fails on all the expected rows instead
    // of passing unnoticed.
    if (!readme.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    std::vector<std::string> rows;
    bool inTable = false;
    while (!readme.atEnd()) {
        // Trimming removes the line end and any indentation, which the rows built by
        // expectedTable() do not have.
        const std::string line = readme.readLine().trimmed().toStdString();
        // Outside the table, just the header can switch the state on; inside it, a line without a
        // leading bar switches it off. Tables with another header are therefore passed over.
        inTable = inTable ? line.starts_with('|') : line.starts_with("| key |");
        if (inTable)
            rows.push_back(line);
    }
    return rows;
}

// Builds the rows character for character as the README must hold them, spacing and separator line
// included.
std::vector<std::string> expectedTable()
{
    std::vector<std::string> rows{"| key | type | default | meaning |", "|---|---|---|---|"};
    for (const SettingInfo& s : kSettings) {
        std::ostringstream row;
        row << "| `" << s.key << "` | " << typeName(s.type) << " | ";
        // A setting without a default gets an empty cell with no backticks. The two separators
        // then meet, as in "| text |  | meaning", with two blanks between the bars.
        if (!s.defaultValue.empty())
            row << '`' << s.defaultValue << '`';
        row << " | " << s.meaning << " |";
        rows.push_back(row.str());
    }
    return rows;
}

} // namespace

TEST(SettingsTableTest, ReadmeListsEveryKeyWithItsTypeAndDefault)
{
    const std::vector<std::string> readme = readmeTable();
    const std::vector<std::string> expected = expectedTable();
    // The two loops come before the full comparison so that a failure names the exact row that is
    // missing or surplus.
    for (const std::string& row : expected)
        EXPECT_TRUE(std::ranges::find(readme, row) != readme.end())
            << "README.md lacks this row of db/SettingsTable.h, or has it otherwise:\n"
            << row;
    for (const std::string& row : readme)
        EXPECT_TRUE(std::ranges::find(expected, row) != expected.end())
            << "README.md has a row db/SettingsTable.h lacks:\n"
            << row;
    // Catches what the loops let through: rows in another order, or a row listed twice.
    EXPECT_EQ(readme, expected) << "the same rows, in the same order";
}
