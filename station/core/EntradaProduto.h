#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace norva {

class TEstacao;

// The order search as product entry uses it: locating the order of a product (its id, 0 or
// less when none, and its item) and moving to the next order.
class TOrdemEntrada
{
public:
    virtual ~TOrdemEntrada() = default;
    virtual double LocalizaOrdemProducao(const QString& codigoProduto) = 0;
    // The located item; Null when none.
    virtual QVariant itemLocalizado() const = 0;
    virtual void LocalizaProximaOrdem() = 0;
};

// Production start (F1), the product field and the pieces field, and the production and
// print dates of the next box.
class TEntradaProduto
{
public:
    TEntradaProduto(TEstacao& estacao, TOrdemEntrada& ordem) : m_estacao(estacao), m_ordem(ordem) {}

    void B_ProducaoClick();
    void Edit2Enter();
    void Edit2Change();
    void Edit2Exit();

    void AdrockSpinEdit1Enter();
    void AdrockSpinEdit1Change();
    void AdrockSpinEdit1Exit();
    // The pieces default of the product just entered.
    void pecasPadrao();

    void atualizaDataProducao();
    void AdrockDateTimeEdit1PropertiesChange();
    void AdrockDateTimeEdit1Exit();
    void Checkbox_DataClick();

    double vIdTabelaPcP = 0;
    QString id_tabela_pcp_new;
    QString codigo_produto_new_pecas;
    QString codigo_produto_old_pecas;
    bool vUtilizaPrePesagem = false;
    double peso_minimo = 0;
    double peso_maximo = 0;
    QDate data_producao;
    QDate p_data;

private:
    // A refused product: reading off, lot labels emptied, back to the product field.
    void recusaProduto();
    void carregaLoteDoItem();
    void leDestinoAbate();
    bool tendal() const;

    TEstacao& m_estacao;
    TOrdemEntrada& m_ordem;
};

} // namespace norva
