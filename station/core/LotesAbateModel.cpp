/*
 * Presents an in-memory list of lot rows to Qt views as a flat two-column table. Edits wrap the
 * vector change in the model's notifications, so attached views stay in step with it. The mode
 * given at construction changes just the first column's value and the captions; the pieces column,
 * the sum and the search work alike in both.
 */
#include "LotesAbateModel.h"

namespace norva {

int TLotesAbateModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int TLotesAbateModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TLotesAbateModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const TLinhaLoteAbate& l = m_linhas[size_t(index.row())];
    if (index.column() == 1)
        return l.quantidadePeca;
    return m_vista == Vista::Resumo ? QVariant(l.numeroLote) : QVariant(l.sequencia);
}

QVariant TLotesAbateModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    if (m_vista == Vista::Resumo)
        return section == 0 ? QStringLiteral("Lote Abate") : QStringLiteral("Quantidade");
    return section == 0 ? QStringLiteral("Número Lote") : QStringLiteral("Qtd de peças");
}

void TLotesAbateModel::acrescenta(const TLinhaLoteAbate& linha)
{
    const int n = rowCount();
    // Both bounds are inclusive: with 3 rows stored, the new one is announced as 3 to 3.
    beginInsertRows({}, n, n);
    m_linhas.push_back(linha);
    endInsertRows();
}

void TLotesAbateModel::altera(int linha, const TLinhaLoteAbate& valores)
{
    // The caller must pass an existing row, such as a non-negative result of linhaDaSequencia.
    m_linhas[size_t(linha)] = valores;
    emit dataChanged(index(linha, 0), index(linha, 1));
}

void TLotesAbateModel::remove(int linha)
{
    beginRemoveRows({}, linha, linha);
    m_linhas.erase(m_linhas.begin() + linha);
    endRemoveRows();
}

void TLotesAbateModel::limpa()
{
    beginResetModel();
    m_linhas.clear();
    endResetModel();
}

double TLotesAbateModel::somaPecas() const
{
    double soma = 0;
    for (const TLinhaLoteAbate& l : m_linhas)
        soma += l.quantidadePeca;
    return soma;
}

int TLotesAbateModel::linhaDaSequencia(const QString& sequencia) const
{
    for (size_t i = 0; i < m_linhas.size(); ++i) {
        // With duplicate sequences, the first row wins.
        if (m_linhas[i].sequencia == sequencia)
            return int(i);
    }
    return -1;
}

} // namespace norva
