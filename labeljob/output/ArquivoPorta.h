#pragma once

#include <QString>

namespace norva {

// "PORT.INI": the workstation's printer port, one line "[PORTA] " + port, in the process's
// current folder.
QString CaminhoPortaIni();
// The port the file holds (from its eighth character on, trimmed); empty when absent.
QString LePortaIni(const QString& caminho = CaminhoPortaIni());
// Replaces the file with the single line "[PORTA] " + porta (no line end). False when it
// could not be written.
bool GravaPortaIni(const QString& porta, const QString& caminho = CaminhoPortaIni());

} // namespace norva
