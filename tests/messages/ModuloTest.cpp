#include "Exceptions.h"
#include "Guarda.h"
#include "Mensagens.h"
#include "Module.h"
#include "TF_Erro.h"
#include "TF_PesquisaGlobal5.h"
#include "TelaTeste.h"
#include "TestDatabase.h"

#include <QPushButton>
#include <libpq-fe.h>

using namespace norva;

// The module's life wires the windows: load creates them, DBSync routes uncaught
// exceptions to the error window, LibExit clears and frees them.
TEST(ModuloTest, LoadSyncAndExitWireTheWindows)
{
    test::ScratchDatabase scratch;
    PGconn* host = test::connectAsHost(scratch);
    Modulo& modulo = Modulo::instance();

    modulo.load();
    ASSERT_NE(F_Erro, nullptr);
    ASSERT_NE(F_PesquisaGlobal5, nullptr);

    QString mostrada;
    RespostasModais::enfileira([&](QDialog& d) {
        mostrada = d.objectName();
        d.accept();
    });
    MensagemPadrao("Teste", 15, false);
    EXPECT_EQ(mostrada, "F_MensagemPadrao");

    modulo.DBSync(host);
    QPushButton botao;
    conecta(&botao, &QPushButton::clicked, &botao,
            [] { throw EDatabaseError("ORA-01403: no data found"); });
    RespostasModais::enfileira([&](QDialog& d) {
        mostrada = d.objectName();
        d.accept();
    });
    botao.click();
    EXPECT_EQ(mostrada, "F_Erro");

    modulo.LibExit();
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(modulo.dataModule(), nullptr);
    // Nothing is left to show: the exception only reaches the log.
    RespostasModais::enfileiraResultado(QDialog::Accepted);
    botao.click();
    EXPECT_EQ(RespostasModais::pendentes(), 1);
    RespostasModais::limpa();
    PQfinish(host);
}
