#pragma once

#include "ExtensaoEstacao.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace norva {

class TEstacao;

// What the change-of-lot dialog does without its widgets: a lot number is valid when the
// lot belongs to the company of the station's line, to its kind and operation, and to the
// session's user. Nothing is written into the station here: it applies the lot on OK only.
class TAlteraLote
{
public:
    explicit TAlteraLote(TEstacao& estacao);

    // The lot's fields for the number typed (empty is lot 0); none, with the station's
    // message, when the lot is not valid here.
    std::optional<TTrocaLote> valida(const QString& numero);

    // The lots the search lists, with the values its binds take.
    static const QString kSqlPesquisa;
    QVariantMap parametrosPesquisa() const;

private:
    TEstacao& m_estacao;
};

} // namespace norva
