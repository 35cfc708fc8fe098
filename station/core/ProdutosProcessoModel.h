#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace norva {

// Sort order of the product grid, in the order of the items of cmbClassificar.
enum class TOrdemProdutosProcesso
{
    DESCRICAO,
    CODIGO_PRODUTO,
    MAIS_PRODUZIDO,
};

// The product grid of the production-step panel: the items of an order for a step with
// what was produced of each, and the row the grid shows (-1 for none).
class TProdutosProcessoModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Papel
    {
        CodigoRole = Qt::UserRole + 1,
        DescricaoRole,
        QuantidadeRole, // "produced / to produce KG"
        PercentualRole, // 0..100 (a closed item is 100)
    };

    struct Linha
    {
        QString codigoProduto;
        QString descricao;
        QString codigoUnidadeMedida;
        double quantidadeProduzir = 0;
        double pesoProduzido = 0;
        double caixas = 0;
        double pesoProduzir = 0;
        double pecasProduzir = 0;
        QString situacaoItem;
        double percentualProduzido = 0;
        QString descricaoPercentual;
    };

    explicit TProdutosProcessoModel(QObject* parent = nullptr);

    // atualizarGridProdutosProcessos: filtraMinhaEstacao 1 lists only the products assigned
    // to the terminal, 0 all. The product shown before stays shown when it is still listed.
    void atualiza(double idTabelaPcp, double idProcessoProducao, double filtraMinhaEstacao,
                  const QString& vNomeTerminal, TOrdemProdutosProcesso ordenacao);
    void limpa();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const Linha& linha(int i) const { return m_linhas.at(i); }
    int atual() const { return m_atual; }
    void setAtual(int linha);
    // CODIGO_PRODUTO of the row shown; empty when none.
    QString codigoAtual() const;

signals:
    void atualAlterado(int linha);

private:
    std::vector<Linha> m_linhas;
    int m_atual = -1;
};

} // namespace norva
