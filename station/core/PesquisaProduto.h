#pragma once

#include "ContextoOrdem.h"

#include <QString>
#include <QVariantMap>

namespace norva {

// A lookup's statement and the values of its parameters, which travel as binds.
struct TConsultaPesquisa
{
    QString sql;
    QVariantMap parametros;
};

// The products the station may make now: active items of the company's default order and
// of the line's active orders (of the step when the step panel is shown), unless the
// product's material is blocked; with their EAN codes, by item priority.
TConsultaPesquisa pesquisaProduto(const TContextoOrdem& contexto);

} // namespace norva
