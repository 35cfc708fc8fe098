#pragma once

#include <QString>
#include <QStringList>

namespace norva {

// The fixed items of the login's printer-port box.
const QStringList& ItensPortaImpressora();

// A printer port the label job may open: a fixed item, "tcp://host:port", a port named by
// a Devices/<NAME> setting, or a spooler (CUPS) destination. Anything else (a file path
// above all, which the job would truncate) is refused.
bool PortaImpressoraAceita(const QString& porta);

} // namespace norva
