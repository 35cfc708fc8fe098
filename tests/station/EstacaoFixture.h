#pragma once

#include "../access/AcessoFixture.h"
#include "Estacao.h"
#include "JanelaMemoria.h"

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

} // namespace norva::test
