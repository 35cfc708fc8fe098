#pragma once

#include <QString>

namespace norva {

// The reading of an automatic-production entry: the pre-label reading, the pieces in two
// digits and the net weight in grams, "%"-separated and ended by "g".
QString StringPlc(const QString& leitura, double qtdePecas, double pesoLiquido);

} // namespace norva
