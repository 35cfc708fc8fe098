#pragma once

#include <QString>

namespace norva {

// Box number from the sequence value n: n formatted with the company's mask (eight digits
// when it has none), followed by the line's factory code in three digits when
// imprimeEmpresa is 1. A factory code that is not a number is an error.
QString ComporNumeroCaixa(const QString& formato, double imprimeEmpresa, double n,
                          const QString& codigoFabrica);

} // namespace norva
