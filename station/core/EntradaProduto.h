#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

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
    // The order list has rows and its selector shows none: it shows that order. True when
    // the selector was empty.
    virtual bool preencheSeletorVazio(double /*ordem*/) { return false; }
};

// A product the weighing may not use, with the message its entry gave.
struct TRecusaProduto
{
    QString texto;
    int tamanhoFonte = 15;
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
    // Product entry asked by the product grid, the search, the reader or the order search;
    // asked while an entry runs (an EAN code translated), that entry starts over.
    void entradaProduto();

    void AdrockSpinEdit1Enter();
    void AdrockSpinEdit1Change();
    void AdrockSpinEdit1Exit();
    // The pieces default of the product just entered.
    void pecasPadrao();

    // The product details for the located order and item, the slaughter-lot area and the
    // product's label language.
    void reabreDetalhesProduto(const QString& codigo, const QVariant& item);

    // Why the product about to be weighed (codigo, the one in the field) may not be: the
    // message of the entry that refused it, or a request for the product when no entry
    // accepted it. Nothing when its entry accepted it.
    std::optional<TRecusaProduto> recusaPesagem(const QString& codigo) const;

    void atualizaDataProducao();
    void AdrockDateTimeEdit1PropertiesChange();
    void AdrockDateTimeEdit1Exit();
    void Checkbox_DataClick();
    // Clicks on the labels of the print-date boxes.
    void lblDataImpressaoClick();
    void lblFixarClick();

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
    // Steps of Edit2Exit for the code in the field; true when the entry must start over.
    bool entra(const QString& codigoAnterior, const QString& itemAnterior);
    // Its steps: the field emptied; internal labels read for another product discarded (false:
    // the operator kept them); the order located (false: none); a new product's checks and
    // details (false: refused); the tares, dates and closing that follow every entry.
    void esvaziaProduto();
    bool descartaEtiquetasInternas(const QString& codigo, const QString& codigoAnterior);
    bool aceitaOrdem(const QString& codigo);
    bool trocaProduto(const QString& codigo);
    // The product has its EAN and is not blocked.
    bool produtoCadastradoLivre(const QString& codigo);
    void aplicaDetalhes();
    void produtoForaDaOrdem();
    void concluiEntrada(const QString& codigo);
    void encerraEntrada(const QString& codigo);
    void mostraDescricao(const QString& descricao);
    // A refused product: reading off, lot labels emptied, back to the product field.
    void recusaProduto();
    // The entry's refusal of the product, shown in the station's message window.
    void recusaComMensagem(const QString& texto, int tamanhoFonte);
    void carregaLoteDoItem();
    void leDestinoAbate();
    bool tendal() const;

    TEstacao& m_estacao;
    TOrdemEntrada& m_ordem;
    bool m_emEntrada = false;
    bool m_repete = false;
    // The product the last entry accepted, and the refusal of the entry running or last run.
    QString m_aceito;
    std::optional<TRecusaProduto> m_recusa;
};

// Point size of the product description: 24 up to 30 characters, 21 up to 40, 18 above.
int tamanhoFonteDescricao(qsizetype caracteres);

} // namespace norva
