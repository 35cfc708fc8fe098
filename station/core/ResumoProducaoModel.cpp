/*
 * Feeds a read-only table with the boxes one terminal labelled for an order. abre runs the query
 * and replaces the rows inside a model reset; the views then read from that copy until the next
 * call. Cells and headers are both chosen by the Coluna values, so a new column needs a case in
 * data and in headerData and a place before Colunas.
 */
#include "ResumoProducaoModel.h"

#include "FormatSettings.h"
#include "Query.h"

namespace norva {

TResumoProducaoModel::TResumoProducaoModel(QObject* parent) : QAbstractTableModel(parent) {}

void TResumoProducaoModel::abre(double idTabelaPcp, const QString& nomeTerminal,
                                bool filtraProcesso, double idProcesso)
{
    TQuery q;
    // With the step flag at 0 the step comparison has no effect; with 1, boxes without a step drop
    // out as well. A Null estorno counts as not reversed. Sorting uses the full label timestamp,
    // since hora holds just hours and minutes, and the id settles labels of the same moment.
    q.SQL() << QStringLiteral("SELECT /*PRG# 4902*/ le.id_lote_entrada, pr.codigo_produto,")
            << QStringLiteral("       to_char(le.data_etiqueta, 'HH24:MI') hora, le.numero_caixa, "
                              "le.peso")
            << QStringLiteral("  FROM norva_pcp.lote_entrada le")
            << QStringLiteral("  JOIN norva_ven.produto pr ON pr.sequencial_produto = "
                              "le.sequencial_produto")
            << QStringLiteral(" WHERE le.id_tabela_pcp = :id_tabela_pcp")
            << QStringLiteral("   AND le.nome_terminal = :nome_terminal")
            << QStringLiteral("   AND coalesce(le.estorno, 0) = 0")
            << QStringLiteral("   AND (:filtra_processo = 0 OR le.id_processo = :id_processo)")
            << QStringLiteral(" ORDER BY le.data_etiqueta DESC, le.id_lote_entrada DESC");
    q.ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloat(idTabelaPcp);
    q.ParamByName(QStringLiteral("nome_terminal")).setAsString(nomeTerminal);
    q.ParamByName(QStringLiteral("filtra_processo")).setAsInteger(filtraProcesso ? 1 : 0);
    q.ParamByName(QStringLiteral("id_processo")).setAsFloat(idProcesso);
    q.Open();
    // Starts after the query is open, so an exception from it leaves the previous rows showing.
    beginResetModel();
    m_linhas.clear();
    for (; !q.Eof(); q.Next()) {
        // The values fill Linha by position, so this order must follow the struct's declaration.
        m_linhas.push_back({q.FieldByName(QStringLiteral("id_lote_entrada")).asFloat(),
                            q.FieldByName(QStringLiteral("codigo_produto")).asString(),
                            q.FieldByName(QStringLiteral("hora")).asString(),
                            q.FieldByName(QStringLiteral("numero_caixa")).asString(),
                            q.FieldByName(QStringLiteral("peso")).asFloat()});
    }
    endResetModel();
}

int TResumoProducaoModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int TResumoProducaoModel::columnCount(const QModelIndex& parent) const
{
    // Colunas is the last enumerator, so its value is the number of real columns, 4.
    return parent.isValid() ? 0 : Colunas;
}

QVariant TResumoProducaoModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Linha& l = m_linhas[index.row()];
    if (role == Qt::TextAlignmentRole) {
        return index.column() == Peso ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Caixa:
        return l.numeroCaixa;
    case Peso:
        // The weight leaves as text with three decimals, so sorting by this role would compare
        // characters, not numbers.
        return formatFloat(QStringLiteral("###,###,###,##0.000"), l.peso);
    case Hora:
        return l.hora;
    case Produto:
        return l.codigoProduto;
    default:
        return {};
    }
}

QVariant TResumoProducaoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers stay blank: only horizontal display text is supplied.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    switch (section) {
    case Caixa:
        return QStringLiteral("Caixa");
    case Peso:
        return QStringLiteral("Peso");
    case Hora:
        return QStringLiteral("Hora");
    case Produto:
        return QStringLiteral("Produto");
    default:
        return {};
    }
}

} // namespace norva
