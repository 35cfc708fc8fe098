/*
 * Declares the adapter through which product entry searches orders and learns the located item.
 */
#pragma once

#include "EntradaProduto.h"

namespace norva {

class TOrdemProducao;

// Product entry over the station's order search.
class TOrdemEntradaProducao : public TOrdemEntrada
{
public:
    explicit TOrdemEntradaProducao(TOrdemProducao& ordem) : m_ordem(ordem) {}

    double LocalizaOrdemProducao(const QString& codigoProduto) override;
    QVariant itemLocalizado() const override { return m_item; }
    void LocalizaProximaOrdem() override;
    bool preencheSeletorVazio(double ordem) override;

private:
    void leItem();

    // Not owned: the order search must outlive this object.
    TOrdemProducao& m_ordem;
    QString m_codigo;
    // Null when the last search gave no open item.
    QVariant m_item;
};

} // namespace norva
