#pragma once

#include <QString>

namespace norva {

class TDatabase;

// Box number from the sequence value n: n formatted with the company's mask (eight digits
// when it has none), followed by the line's factory code in three digits when
// imprimeEmpresa is 1. A factory code that is not a number is an error.
QString ComporNumeroCaixa(const QString& formato, double imprimeEmpresa, double n,
                          const QString& codigoFabrica);

// Draws the next box number from the sequence (ComporNumeroCaixa) and writes it in the
// journal of drawn numbers, so that a number whose box never comes is still found.
QString SorteiaNumeroCaixa(TDatabase& banco, const QString& formato, double imprimeEmpresa,
                           const QString& codigoFabrica, const QString& terminal);
// A drawn number whose weighing was dropped before its box was registered: the journal
// keeps why. A number whose box was registered is left alone.
void DescartaNumeroCaixa(TDatabase& banco, const QString& numeroCaixa, const QString& motivo);

} // namespace norva
