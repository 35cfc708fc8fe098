#pragma once

#include "ContextoOrdem.h"
#include "OrdemProducao.h"
#include "TestDatabase.h"

#include <QStringList>
#include <memory>

namespace norva::test {

// The window as a test sees it: messages and closings recorded, the product entry running
// the search again as the station does.
struct JanelaTeste : TJanelaOrdem
{
    TOrdemProducao* ordem = nullptr;
    QString produto;
    QStringList mensagens;
    int fechamentos = 0;
    int bloqueios = 0;
    int entradas = 0;
    bool pallet = false;

    QString campoProduto() const override { return produto; }
    bool campoProdutoHabilitado() const override { return true; }
    void defineCampoProduto(const QString& texto) override { produto = texto; }
    void mensagem(const QString& texto, int) override { mensagens << texto; }
    void fechaEntrada() override { ++fechamentos; }
    void bloqueiaCorrecoes() override { ++bloqueios; }
    void modoPallet(bool ligado) override { pallet = ligado; }
    void entradaProduto() override;
};

// Company 1, line 10 ("D", its company's parameters with the day starting at 05:00),
// products 1001 (EAN 7890000000017), 1002 and 1003, and no order; the server clock stopped
// at 2026-03-10 10:00 on "Data_Base".
class OrdemTest : public DbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    void relogio(const QString& momento);
    // An order of line 10 (programacao: an SQL date or NULL) and an item of a product.
    void criaOrdem(int id, const QString& programacao, int prioridade,
                   const QString& situacao = QStringLiteral("A"));
    void criaItem(int id, int ordem, int sequencialProduto, int prioridade = 1,
                  const QString& tipo = QStringLiteral("P"), double quantidade = 1000);
    // The product entered and the search run, as the product field's exit does.
    void entra(const QString& codigo);

    JanelaTeste janela;
    std::unique_ptr<TOrdemProducao> ordem;
    QStringList padroes;
};

} // namespace norva::test
