/*
 * Describes the station's settings in one compile-time table and hands out typed keys into it.
 * tableIsValid checks the rows of kSettings during the build, and a SettingKey looks its name up
 * there, also during the build, keeping only the row's index. At run time a constant from the
 * setting namespace leads through info() straight to the row, with no search and no failure case.
 * Reading the settings file itself is not done here; this is only the description a reader works
 * from.
 */
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace norva {

// Chooses the check tableIsValid makes on a row's default, and serves as the template argument
// that separates one kind of SettingKey from another.
enum class SettingType
{
    // Text defaults are not checked, so a Text row may hold an empty default or a number such as
    // "1".
    Text,
    Integer,
    Flag
};

// One key of the settings file. A key ending in "<NAME>" stands for a family of keys
// ("Devices/<NAME>": "Devices/COM1", "Devices/PRINTER", ...).
struct SettingInfo
{
    // Written as "Section/Name": a key without a slash, or one that repeats an earlier row, stops
    // the build.
    std::string_view key;
    SettingType type;
    std::string_view defaultValue; // as the file spells it; empty: none
    // Compared only for Integer rows; Text and Flag rows carry a 0 that plays no part in their
    // check.
    int minimum;                   // integers below it, or unreadable, give the default
    std::string_view meaning;      // README text (Markdown)
};

// Every key the station reads, in the order the README lists them.
inline constexpr SettingInfo kSettings[] = {
    {"Host/ConnectionString", SettingType::Text, "", 0,
     "libpq connection string the host program opens; the password may stay out of it, in a "
     "libpq password file named by `passfile=` (mode 0600)"},
    {"Host/Company", SettingType::Text, "1", 0, "company the host leaves in the module's session"},
    {"Host/Language", SettingType::Text, "1", 0,
     "language the host leaves in the module's session (1 Portuguese, 2 Spanish, 3 English)"},
    {"Host/Module", SettingType::Text, "libnorva_etiquetas.so", 0,
     "path of the module; a relative one is taken from `norva_host`'s folder"},
    {"Database/RolePassword", SettingType::Text, "", 0,
     "password of the role `NORVA_USER`: the module's login, the only one that reaches the "
     "module's tables; a wrong or missing one stops the host with a message before anything is "
     "written"},
    {"Labels/ConfirmationPauseMs", SettingType::Integer, "800", 0,
     "how long the confirmation panel stays after a good label, in milliseconds; the window's "
     "own timer, no label waits for it"},
    {"Labels/ReconnectLimitMs", SettingType::Integer, "30000", 0,
     "how long a label job keeps trying to reopen its database session (pause growing from "
     "100 ms to 5 s) before it gives up, in milliseconds"},
    {"Print/DeliveryTimeoutMs", SettingType::Integer, "5000", 0,
     "how long a printer may take to confirm a label, in milliseconds, plus the label's size at "
     "`Print/MinimumRateBytesPerSecond`"},
    {"Print/MinimumRateBytesPerSecond", SettingType::Integer, "20000", 1,
     "the slowest rate a printer may take a label's bytes at: what a big label adds to the "
     "delivery time (an hour at most)"},
    {"Print/TcpWaitClose", SettingType::Flag, "true", 0,
     "`false` for network printers that never close the connection: only the acknowledgement "
     "of every byte is awaited"},
    {"Print/HostStatus", SettingType::Flag, "false", 0,
     "`true`: ask a network printer \"~HS\" after each label; paper out, head open or pause is "
     "a failure"},
    {"Print/CodePage", SettingType::Text, "Windows-1252", 0,
     "code page of label files and port output: `Windows-1252`, `ISO-8859-1` (`Latin1`) or "
     "`UTF-8`"},
    {"Devices/<NAME>", SettingType::Text, "", 0,
     "device path a port name stands for (`Devices/COM1=/dev/ttyUSB0`); printers and scales "
     "alike; a printer's name may also stand for `tcp://host:port`"},
    {"Scale/WeightFile", SettingType::Text, "", 0,
     "file the weight is read from instead of the file the scale's parameters name"},
    {"Sounds/MensagemPadrao", SettingType::Text, "c:\\work\\Erro.wav", 0,
     "\".wav\" file of the message window's error sound (a missing file gives the beep)"},
    {"Sounds/ImpressaoEtiquetasMensagem", SettingType::Text, "C:\\Work\\Erro.wav", 0,
     "\".wav\" file of the label printing message's error sound (a missing file gives the "
     "beep)"},
};

namespace detail {

// Looks at the ending alone: "Devices/<NAME>" is a family, while a member of it such as
// "Devices/COM1" is not.
constexpr bool isFamily(std::string_view key)
{
    return key.ends_with("<NAME>");
}

// Accepts plain decimal digits only, so a sign, a blank or a unit makes the text invalid. "800"
// builds up as 8, 80, 800 and passes with a minimum of 0.
constexpr bool isInteger(std::string_view text, int minimum)
{
    long value = 0;
    for (char c : text) {
        // The limit is tested before each multiplication, so value never exceeds 100000000 * 10 +
        // 9 = 1000000009, which fits even a 32-bit long.
        if (c < '0' || c > '9' || value > 100000000)
            return false;
        value = value * 10 + (c - '0');
    }
    // An empty text skips the loop with value 0 and would pass a minimum of 0, hence the separate
    // test.
    return !text.empty() && value >= minimum;
}

constexpr bool tableIsValid()
{
    for (std::size_t i = 0; i < std::size(kSettings); ++i) {
        const SettingInfo& s = kSettings[i];
        // Comparing with the earlier rows only is enough to meet each pair once.
        for (std::size_t j = 0; j < i; ++j)
            if (kSettings[j].key == s.key)
                return false;
        if (s.key.find('/') == std::string_view::npos || s.meaning.empty())
            return false;
        // The default has to respect the row's own minimum: "20000" passes with minimum 1, "0"
        // would not.
        if (s.type == SettingType::Integer && !isInteger(s.defaultValue, s.minimum))
            return false;
        // The spelling is exact, so a default of "TRUE" or "1" does not build.
        if (s.type == SettingType::Flag && s.defaultValue != "true" && s.defaultValue != "false")
            return false;
    }
    return true;
}

static_assert(tableIsValid(), "settings: a key twice, or a default its type cannot read");

} // namespace detail

// A key of the table known to hold a T: naming a key the table lacks, or one of another type,
// does not build.
template <SettingType T, bool Family = false> class SettingKey
{
public:
    // Being consteval, it cannot take a key that is known only at run time. It is not explicit, so
    // a constant string view converts to a key implicitly.
    consteval SettingKey(std::string_view key) : m_index(find(key)) {}

    // The index comes from find, so it is always within the table, and the reference stays valid
    // for the whole run.
    const SettingInfo& info() const { return kSettings[m_index]; }

private:
    static consteval std::size_t find(std::string_view key)
    {
        // Name, type and family must all agree. "Host/Module" as a TextSetting gives index 3;
        // "Devices/<NAME>" as a TextSetting matches nothing, because it needs Family to be true.
        for (std::size_t i = 0; i < std::size(kSettings); ++i)
            if (kSettings[i].key == key && kSettings[i].type == T &&
                detail::isFamily(key) == Family)
                return i;
        // Reaching a throw during constant evaluation is a compile error, and that is how a wrong
        // key stops the build.
        throw "no such setting of this type";
    }

    // A position, not a copy of the row: after rows are reordered, a rebuild finds the new index
    // by itself.
    std::size_t m_index;
};

using TextSetting = SettingKey<SettingType::Text>;
using TextSettingFamily = SettingKey<SettingType::Text, true>;
using IntegerSetting = SettingKey<SettingType::Integer>;
using FlagSetting = SettingKey<SettingType::Flag>;

namespace setting {

// A new setting takes a row in kSettings and then a constant here. Renaming a key in only one of
// the two places stops the build.
inline constexpr TextSetting ConnectionString{"Host/ConnectionString"};
// Company and Language are Text rows although their defaults are digits, so declaring them as
// IntegerSetting would not compile.
inline constexpr TextSetting Company{"Host/Company"};
inline constexpr TextSetting Language{"Host/Language"};
inline constexpr TextSetting ModulePath{"Host/Module"};
inline constexpr TextSetting RolePassword{"Database/RolePassword"};
inline constexpr IntegerSetting ConfirmationPauseMs{"Labels/ConfirmationPauseMs"};
inline constexpr IntegerSetting ReconnectLimitMs{"Labels/ReconnectLimitMs"};
inline constexpr IntegerSetting DeliveryTimeoutMs{"Print/DeliveryTimeoutMs"};
inline constexpr IntegerSetting MinimumRateBytesPerSecond{"Print/MinimumRateBytesPerSecond"};
inline constexpr FlagSetting TcpWaitClose{"Print/TcpWaitClose"};
inline constexpr FlagSetting HostStatus{"Print/HostStatus"};
inline constexpr TextSetting CodePage{"Print/CodePage"};
// Its info().key still ends in the literal "<NAME>"; the port name has to take that place before a
// device's entry can be looked up.
inline constexpr TextSettingFamily DevicePath{"Devices/<NAME>"};
inline constexpr TextSetting WeightFile{"Scale/WeightFile"};
inline constexpr TextSetting SoundMensagemPadrao{"Sounds/MensagemPadrao"};
inline constexpr TextSetting SoundImpressaoEtiquetas{"Sounds/ImpressaoEtiquetasMensagem"};

} // namespace setting

} // namespace norva
