#pragma once

#include <QVariant>
#include <optional>

namespace norva {

// Piece traceability of an order item (the group "Rastreabilidade Peças"): heads that went
// in, pieces made of the product, of its group, and what remains. Null values stay Null.
struct TRastreabilidadePecas
{
    QVariant pecasTotais;     // QUANTIDADE_PC_ENTRADA_CONV
    QVariant produzidas;      // QUANTIDADE_PC_SAIDA_PRODUTO
    QVariant produzidasGrupo; // QUANTIDADE_PC_SAIDA_GRUPO
    QVariant restante;        // QUANTIDADE_PC_RESTANTE
};

// Q_Rastreabilidade for the item and product. A database error (a factor of 0, say)
// leaves the group empty: no value, no message.
std::optional<TRastreabilidadePecas> abreRastreabilidadePecas(const QString& codigoProduto,
                                                              double idItemTabelaPcp);

} // namespace norva
