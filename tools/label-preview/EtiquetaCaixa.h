#pragma once

#include <QByteArray>
#include <QString>

namespace norva {

// The bytes a label job sends for a registered box, rendered from a layout in the database
// the host program's settings name (Host/ConnectionString, Database/RolePassword). idLayout 0:
// the layout of the box's order item. Leaves the database as it was. Throws Exception.
QByteArray EtiquetaDaCaixa(const QString& numeroCaixa, double idLayout);

} // namespace norva
