#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace norva {

class TQuery;

// The order list behind the order selector: one row per order (with the item of the
// product), shown by its description, every column readable by name, and the row the
// selector shows (-1 for none).
class TOrdensModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TOrdensModel(QObject* parent = nullptr);

    void carrega(TQuery& query);
    void limpa();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Null for an unknown row or column.
    QVariant campo(int linha, const QString& nome) const;
    QVariant campoAtual(const QString& nome) const { return campo(m_atual, nome); }
    // The order of a row; 0 when none.
    double ordem(int linha) const
    {
        return campo(linha, QStringLiteral("ID_TABELA_PCP")).toDouble();
    }
    double ordemAtual() const { return ordem(m_atual); }
    QString textoAtual() const { return campoAtual(QStringLiteral("DESCRICAO")).toString(); }
    // The first row showing the order; -1 when none.
    int localiza(double idTabelaPcp) const;

    int atual() const { return m_atual; }
    // -1 shows nothing; an out-of-range row is ignored.
    void setAtual(int linha);

signals:
    void atualAlterado(int linha);

private:
    QStringList m_nomes;
    std::vector<std::vector<QVariant>> m_linhas;
    int m_atual = -1;
};

} // namespace norva
