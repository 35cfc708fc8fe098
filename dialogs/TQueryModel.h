#pragma once

#include "Query.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace norva {

// The rows of an opened query, held for a grid: lists in this module are short.
class TQueryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TQueryModel(QObject* parent = nullptr);

    // Reads every row of the open query (from the first).
    void carrega(TQuery& query);
    void limpa();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const QStringList& nomesCampos() const { return m_nomes; }
    int indiceCampo(const QString& nome) const;
    TFieldCategory categoria(int coluna) const { return m_categorias.at(coluna); }
    // The value as read (Null, double, QDateTime or QString).
    QVariant valor(int linha, int coluna) const { return m_linhas.at(linha).at(coluna); }

    // Column titles shown instead of the field names.
    void defineTitulo(const QString& campo, const QString& titulo);

private:
    QStringList m_nomes;
    std::vector<TFieldCategory> m_categorias;
    std::vector<std::vector<QVariant>> m_linhas;
    QHash<QString, QString> m_titulos;
};

} // namespace norva
