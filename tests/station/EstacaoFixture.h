#pragma once

#include "../access/AcessoFixture.h"
#include "EntradaProduto.h"
#include "Estacao.h"
#include "JanelaMemoria.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace norva::test {

// The demo plant's line "DESOSSA 1" as the login hands it to the station.
TContextoEstacao contextoDemo();

// A station without a window over the demo plant, run by the test's operator.
class EstacaoTest : public AcessoTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the station with the context and runs its creation.
    void cria(const TContextoEstacao& contexto = contextoDemo());
    // The start-up; false when it stopped.
    bool mostra();
    // Stops the server clock of the module's connection at that time.
    void fixaRelogio(const QString& momento);

    TJanelaMemoria janela;
    TExtensaoRegistro extensao;
    // What the session keeps for the station: the scale devices and their owner.
    QObject donoDispositivos;
    TListaBalancas listaBalancas;
    std::unique_ptr<TEstacao> estacao;
};

// The order search as the test sets it: the demo order 100 and its item 1000 unless changed.
struct OrdemTeste : TOrdemEntrada
{
    double ordem = 100;
    QVariant item = 1000.0;
    int proximas = 0;
    QStringList procurados;
    // Runs inside the search (the EAN table's translation).
    std::function<void()> durante;

    double LocalizaOrdemProducao(const QString& codigo) override;
    QVariant itemLocalizado() const override { return item; }
    void LocalizaProximaOrdem() override { ++proximas; }
};

// The station with product entry over the test's order search.
class EntradaEstacaoTest : public EstacaoTest
{
protected:
    // Types a product into the field and leaves it.
    void digita(const QString& codigo);

    OrdemTeste ordem;
    std::unique_ptr<TEntradaProduto> entrada;
};

} // namespace norva::test
