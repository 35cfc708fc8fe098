/*
 * Checks how a Windows port name becomes a Linux device path: whatever the case, the number is
 * lowered by one, so LPT1 gives /dev/lp0 and COM12 gives /dev/ttyS11. A text outside that pattern,
 * such as COM0 or LPT1: with its colon, comes back unchanged. An environment setting for a port
 * wins over the computed path.
 */
#include "Dispositivos.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace norva;

struct DispositivoCase
{
    const char* porta;
    const char* caminho;
    friend void PrintTo(const DispositivoCase& c, std::ostream* os) { *os << c.porta; }
};

class DevicePathTest : public ::testing::TestWithParam<DispositivoCase>
{
};

TEST_P(DevicePathTest, MapsWindowsPortNames)
{
    EXPECT_EQ(CaminhoDispositivo(GetParam().porta), QString(GetParam().caminho));
}

INSTANTIATE_TEST_SUITE_P(Cases, DevicePathTest,
                         ::testing::Values(DispositivoCase{"LPT1", "/dev/lp0"},
                                           DispositivoCase{"lpt4", "/dev/lp3"},
                                           DispositivoCase{"COM1", "/dev/ttyS0"},
                                           DispositivoCase{"COM12", "/dev/ttyS11"},
                                           DispositivoCase{"COM0", "COM0"},
                                           DispositivoCase{"LPT1:", "LPT1:"},
                                           DispositivoCase{"/dev/usb/lp0", "/dev/usb/lp0"}));

TEST(DevicePathSettingTest, SettingOverridesTheDefaultDevice)
{
    qputenv("NORVA_DEVICES_COM2", "/dev/ttyUSB0");
    EXPECT_EQ(CaminhoDispositivo("com2"), "/dev/ttyUSB0");
    // Removed again because the environment belongs to the process and would outlive this test.
    qunsetenv("NORVA_DEVICES_COM2");
}
