/*
 * Holds a snapshot of a query's rows in memory and serves it to Qt views and to callers that read
 * columns by name. Loading or emptying swaps the rows inside a model reset and drops the
 * selection; atualAlterado follows after the reset, so listeners already see the new rows. Reads
 * share one bounds-checked lookup, which gives an empty value for an unknown row or column.
 */
#include "OrdensModel.h"

#include "Query.h"

namespace norva {

TOrdensModel::TOrdensModel(QObject* parent) : QAbstractListModel(parent) {}

void TOrdensModel::carrega(TQuery& query)
{
    beginResetModel();
    m_nomes.clear();
    m_linhas.clear();
    for (int c = 0; c < query.FieldCount(); ++c)
        m_nomes << query.Fields(c).fieldName();
    for (query.First(); !query.Eof(); query.Next()) {
        std::vector<QVariant> linha;
        for (int c = 0; c < query.FieldCount(); ++c)
            linha.push_back(query.Fields(c).asVariant());
        m_linhas.push_back(std::move(linha));
    }
    m_atual = -1;
    endResetModel();
    emit atualAlterado(m_atual);
}

void TOrdensModel::limpa()
{
    beginResetModel();
    // The column names can stay, because campo rejects any row number while there are no rows.
    m_linhas.clear();
    m_atual = -1;
    endResetModel();
    emit atualAlterado(m_atual);
}

int TOrdensModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_linhas.size());
}

QVariant TOrdensModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return campo(index.row(), QStringLiteral("DESCRICAO")).toString();
}

QVariant TOrdensModel::campo(int linha, const QString& nome) const
{
    if (linha < 0 || linha >= rowCount())
        return {};
    for (int c = 0; c < m_nomes.size(); ++c) {
        if (m_nomes.at(c).compare(nome, Qt::CaseInsensitive) == 0)
            return m_linhas[linha][c];
    }
    return {};
}

int TOrdensModel::localiza(double idTabelaPcp) const
{
    for (int l = 0; l < rowCount(); ++l) {
        if (ordem(l) == idTabelaPcp)
            return l;
    }
    return -1;
}

void TOrdensModel::setAtual(int linha)
{
    // With 3 rows, -1 to 2 are accepted; 3 leaves the selection as it was and sends no signal.
    if (linha < -1 || linha >= rowCount())
        return;
    m_atual = linha;
    emit atualAlterado(m_atual);
}

} // namespace norva
