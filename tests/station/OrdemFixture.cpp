/*
 * Sets up a small database and an order object for tests that locate production orders. SetUp
 * inserts one company, one line and three products, fixes the clock, then ties the order object
 * and the test window to each other; the tests add orders and items with criaOrdem and criaItem
 * and enter a product with entra. An item refers to its order by id, so the order is normally
 * created first. TearDown undoes the message handler and the order object before the database
 * fixture goes.
 */
#include "OrdemFixture.h"

#include "FormatSettings.h"
#include "Mensagens.h"
#include "Query.h"

namespace norva::test {

// Acts as the operator at the product field: it counts the request and answers with the code
// stored in produto. An empty produto means nobody typed anything, so the code is cleared and no
// order is looked up. It needs the ordem pointer that SetUp fills in.
void JanelaTeste::entradaProduto()
{
    ++entradas;
    ordem->codigo_produto_new = produto;
    if (!produto.isEmpty())
        ordem->LocalizaOrdemProducao(produto);
}

void OrdemTest::SetUp()
{
    DbTest::SetUp();
    scratch->exec(
        "INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'E1');"
        "INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao,"
        "  tipo_processo, permite_selecionar_op) VALUES (10, 1, 'LINHA 10', 'D', 0);"
        "INSERT INTO norva_pcp.parametros (id_parametros, codigo_empresa, hora_inicio_dia,"
        "  utiliza_controle_producao) VALUES (1, 1, '2000-01-01 05:00', 0);"
        "INSERT INTO norva_ven.produto (sequencial_produto, codigo_produto, descricao, peso_bruto)"
        "  VALUES (1, '1001', 'Picanha', 13), (2, '1002', 'Alcatra', 10),"
        "         (3, '1003', 'Costela', 5);"
        "INSERT INTO norva_ven.produto_ean (sequencial_produto, codigo_ean, codigo_empresa)"
        "  VALUES (1, '7890000000017', 1);");
    // A fixed time keeps date-dependent lookups the same on any day the tests run. 10:00 is past
    // the 05:00 stored in hora_inicio_dia.
    relogio("2026-03-10 10:00:00");
    ordem = std::make_unique<TOrdemProducao>(janela);
    janela.ordem = ordem.get();
    ordem->contexto.codigoEmpresa = 1;
    ordem->contexto.idLinhaProducao = 10;
    ordem->contexto.tipoProcesso = "D";
    ordem->contexto.nomeTerminal = "ESTACAO01";
    // Keeps the text and drops the other two arguments. The lambda captures this, so it must not
    // outlive the fixture; TearDown removes it first.
    setMensagemPadraoHandler([this](const QString& texto, int, bool) { padroes << texto; });
    // As the station sets them while it is open.
    FormatSettings::setDecimalSeparator(u'.');
    FormatSettings::setThousandSeparator(u',');
}

void OrdemTest::TearDown()
{
    setMensagemPadraoHandler({});
    ordem.reset();
    DbTest::TearDown();
}

// The last argument of set_config, false, makes the setting last for the session and not just the
// transaction, so later queries on the same connection still see it.
void OrdemTest::relogio(const QString& momento)
{
    TQuery q;
    q.SQL() << "SELECT set_config('norva.relogio_fixo', :momento, false)";
    q.ParamByName("momento").setAsString(momento);
    q.Open();
}

// programacao goes into the SQL without quotes, so pass an expression, a quoted date or NULL;
// situacao gets its quotes here. The id is used twice: 7 also gives the description "OP 7".
void OrdemTest::criaOrdem(int id, const QString& programacao, int prioridade,
                          const QString& situacao)
{
    scratch->exec(QStringLiteral("INSERT INTO norva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa,"
                                 " id_linha_producao, data_programacao, situacao, prioridade,"
                                 " descricao, operacao) VALUES (%1, 1, 10, %2, '%3', %4,"
                                 " 'OP %1', 'P')")
                      .arg(id)
                      .arg(programacao)
                      .arg(situacao)
                      .arg(prioridade));
}

// tipo is quoted here, so pass it bare. The item is created with situacao 'A', and its order must
// be given by the id used in criaOrdem.
void OrdemTest::criaItem(int id, int ordemId, int sequencialProduto, int prioridade,
                         const QString& tipo, double quantidade)
{
    scratch->exec(QStringLiteral("INSERT INTO norva_pcp.item_tabela_pcp (id_item_tabela_pcp,"
                                 " id_tabela_pcp, sequencial_produto, situacao,"
                                 " prioridade_producao, tipo_unidade_medida, quantidade_produzir)"
                                 " VALUES (%1, %2, %3, 'A', %4, '%5', %6)")
                      .arg(id)
                      .arg(ordemId)
                      .arg(sequencialProduto)
                      .arg(prioridade)
                      .arg(tipo)
                      .arg(quantidade));
}

// Looks the order up directly, so entradas doesn't count it, and unlike entradaProduto it does so
// even for an empty code. Storing the code in the window means a later entradaProduto answers with
// the same product.
void OrdemTest::entra(const QString& codigo)
{
    janela.produto = codigo;
    ordem->codigo_produto_new = codigo;
    ordem->LocalizaOrdemProducao(codigo);
}

} // namespace norva::test
