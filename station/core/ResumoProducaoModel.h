#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace norva {

// The production summary of this terminal for an order, newest label first: box number,
// weight ("###,###,###,##0.000"), label time and product.
class TResumoProducaoModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Coluna
    {
        Caixa,
        Peso,
        Hora,
        Produto,
        Colunas
    };

    struct Linha
    {
        double idLoteEntrada = 0;
        QString codigoProduto;
        QString hora;
        QString numeroCaixa;
        double peso = 0;
    };

    explicit TResumoProducaoModel(QObject* parent = nullptr);

    // Q_Resumo for the order and terminal; the step filter applies when filtraProcesso.
    void abre(double idTabelaPcp, const QString& nomeTerminal, bool filtraProcesso,
              double idProcesso);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const Linha& linha(int i) const { return m_linhas.at(i); }

private:
    std::vector<Linha> m_linhas;
};

} // namespace norva
