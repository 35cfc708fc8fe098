/*
 * Builds a station over an in-memory window and a recorder of hook calls, and takes it through
 * creation, start-up and teardown. cria has to run before mostra, which uses the station and
 * reports an EAbort as false. Product entry is simulated by calling the field's handlers directly.
 */
#include "EstacaoFixture.h"

#include "Exceptions.h"
#include "Query.h"

#include <utility>

namespace norva::test {

TContextoEstacao contextoDemo()
{
    TContextoEstacao c;
    c.codigoEmpresa = 1;
    c.idLinhaProducao = 10;
    c.descricaoLinha = QStringLiteral("DESOSSA 1");
    c.codigoFabrica = QStringLiteral("7");
    c.informarQtdePecas = 1;
    c.v_origem = QStringLiteral("D");
    c.tipoPermissaoEstorno = QStringLiteral("T");
    return c;
}

void EstacaoTest::SetUp()
{
    AcessoTest::SetUp();
}

void EstacaoTest::TearDown()
{
    // A test may not have called cria. FormDestroy still needs the station, so reset comes after
    // it.
    if (estacao)
        estacao->FormDestroy();
    estacao.reset();
    AcessoTest::TearDown();
}

void EstacaoTest::cria(const TContextoEstacao& contexto)
{
    estacao = std::make_unique<TEstacao>(janela, extensao);
    estacao->setContexto(contexto);
    // Confirmations are recorded with the hooks called.
    estacao->confirmaPesagem = [this](bool respostaBalanca) {
        extensao.chamadas << (respostaBalanca ? QStringLiteral("confirmaRespostaBalanca")
                                              : QStringLiteral("BitBtn3Click"));
    };
    estacao->balanca.defineDispositivos(listaBalancas, &donoDispositivos);
    estacao->FormCreate();
}

bool EstacaoTest::mostra()
{
    try {
        estacao->FormShow();
        return true;
    } catch (const EAbort&) {
        return false;
    }
}

void EstacaoTest::fixaRelogio(const QString& momento)
{
    TQuery q;
    // The false makes the setting last for the session, not just the transaction.
    q.SQL() << "select set_config('norva.relogio_fixo', :momento, false)";
    q.ParamByName("momento").setAsString(momento);
    q.Open();
}

double OrdemTeste::LocalizaOrdemProducao(const QString& codigo)
{
    procurados << codigo;
    // The hook is emptied before it runs, so a search made from inside it does not run it again.
    if (durante)
        std::exchange(durante, nullptr)();
    return ordem;
}

void EntradaEstacaoTest::digita(const QString& codigo)
{
    entrada->Edit2Enter();
    janela.defineTexto(TControle::Edit2, codigo);
    entrada->Edit2Change();
    entrada->Edit2Exit();
}

} // namespace norva::test
