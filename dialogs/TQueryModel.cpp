/*
 * Copies a whole query result into memory and serves it to Qt views as a read-only table. carrega
 * fills column names, column categories and row values, which data() indexes together by the same
 * column number, so they may change only together and inside a model reset. Titles set through
 * defineTitulo are kept apart from the rows and outlive both a reload and limpa.
 */
#include "TQueryModel.h"

#include "FormatSettings.h"

namespace norva {

TQueryModel::TQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

void TQueryModel::carrega(TQuery& query)
{
    beginResetModel();
    m_nomes.clear();
    m_categorias.clear();
    m_linhas.clear();
    for (int c = 0; c < query.FieldCount(); ++c) {
        m_nomes << query.Fields(c).fieldName();
        m_categorias.push_back(query.Fields(c).category());
    }
    // The loop moves the query's own cursor, so First() is called again afterwards to leave it on
    // the first row.
    for (query.First(); !query.Eof(); query.Next()) {
        std::vector<QVariant> linha;
        linha.reserve(m_nomes.size());
        for (int c = 0; c < query.FieldCount(); ++c)
            linha.push_back(query.Fields(c).asVariant());
        m_linhas.push_back(std::move(linha));
    }
    query.First();
    endResetModel();
}

void TQueryModel::limpa()
{
    beginResetModel();
    m_nomes.clear();
    m_categorias.clear();
    m_linhas.clear();
    endResetModel();
}

int TQueryModel::rowCount(const QModelIndex& parent) const
{
    // Cells of a flat table have no children, so a valid parent gets 0 by Qt's convention.
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int TQueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_nomes.size());
}

int TQueryModel::indiceCampo(const QString& nome) const
{
    for (int c = 0; c < m_nomes.size(); ++c) {
        if (m_nomes.at(c).compare(nome, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QVariant TQueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const QVariant& v = m_linhas[index.row()][index.column()];
    if (role == Qt::TextAlignmentRole) {
        return m_categorias[index.column()] == TFieldCategory::Number
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    if (v.isNull())
        return QString();
    switch (m_categorias[index.column()]) {
    case TFieldCategory::Number:
        return floatToStr(v.toDouble());
    case TFieldCategory::Date:
        return dateTimeToStr(v.toDateTime());
    default:
        return v.toString();
    }
}

QVariant TQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_nomes.size())
        return {};
    // Keys are upper-cased here and in defineTitulo, so the case of a field name does not matter;
    // a field without a title shows its own name.
    return m_titulos.value(m_nomes.at(section).toUpper(), m_nomes.at(section));
}

void TQueryModel::defineTitulo(const QString& campo, const QString& titulo)
{
    m_titulos.insert(campo.toUpper(), titulo);
}

} // namespace norva
