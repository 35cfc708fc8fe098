#pragma once

#include <QString>

namespace norva {

// Message texts break lines with a bare carriage return, which a Qt label shows on one
// line: CR LF and CR become LF.
QString QuebraLinhas(const QString& texto);

} // namespace norva
