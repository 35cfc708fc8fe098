#pragma once

#include <QString>

namespace norva {

// The device path a Windows port name stands for: the setting Devices/<NAME> when there is
// one, else "LPTn" -> /dev/lp(n-1) and "COMn" -> /dev/ttyS(n-1); any other name as given.
// Printers and scales share it, so one setting redirects a port for both.
QString CaminhoDispositivo(const QString& porta);

} // namespace norva
