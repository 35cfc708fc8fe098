#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace norva {

// One slaughter lot of the next box: the sequence the operator types, the lot it stands for
// and its pieces.
struct TLinhaLoteAbate
{
    QString sequencia;
    double numeroLote = 0;
    double idLoteAbate = 0;
    double quantidadePeca = 0;
};

// The slaughter lots of the next box (Q_LoteAbate): a list in memory that never reaches the
// database from the window. Columns "Número Lote" (the sequence) and "Qtd de peças".
class TLotesAbateModel : public QAbstractTableModel
{
public:
    // Resumo: the slaughter lots of the boxes labelled since the product was entered
    // (Q_ResumoLote), columns "Lote Abate" (the lot's number) and "Quantidade".
    enum class Vista
    {
        Entrada,
        Resumo,
    };
    explicit TLotesAbateModel(Vista vista = Vista::Entrada) : m_vista(vista) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const std::vector<TLinhaLoteAbate>& linhas() const { return m_linhas; }
    bool vazio() const { return m_linhas.empty(); }
    void acrescenta(const TLinhaLoteAbate& linha);
    void altera(int linha, const TLinhaLoteAbate& valores);
    void remove(int linha);
    void limpa();
    double somaPecas() const;
    // The row of a sequence; -1 when none.
    int linhaDaSequencia(const QString& sequencia) const;

private:
    Vista m_vista;
    std::vector<TLinhaLoteAbate> m_linhas;
};

} // namespace norva
