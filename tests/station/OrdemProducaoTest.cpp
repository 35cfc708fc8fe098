/*
 * Checks how an order is chosen for a product and how it is closed, against a scratch database and
 * a recording window instead of real widgets. A typical test creates orders and items, enters a
 * product code, then compares the chosen order, the selector's list and the window's recorded
 * messages and closings. The order object remembers the last product, and entering the same one
 * again keeps the list, so tests that need a rebuild clear that memory or enter another product.
 * The day's cases and the quantity cases run from value tables.
 */
#include "DiaProducao.h"
#include "Exceptions.h"
#include "Norva.h"
#include "OrdemFixture.h"
#include "Query.h"

#include <libpq-fe.h>

using namespace norva;
using namespace norva::test;

namespace {

// One row of the table: the server time, the start of the production day and the id of the order
// that must be chosen. The start is pasted into an UPDATE as it is, so it carries its own SQL
// quotes, which lets NULL go through the same statement.
struct CasoDia
{
    const char* relogio;
    const char* inicioDia; // SQL, or NULL
    int ordemEsperada;
};

class DiaProducaoTest : public OrdemTest, public ::testing::WithParamInterface<CasoDia>
{
};

} // namespace

// Order 1 was programmed for 09/03, order 2 for 10/03; both have the same priority, so only
// the production day puts one before the other.
TEST_P(DiaProducaoTest, DayStartsAtTheParameterOnTheServerClock)
{
    const CasoDia& c = GetParam();
    scratch->exec(QStringLiteral("UPDATE norva_pcp.parametros SET hora_inicio_dia = %1")
                      .arg(QString::fromLatin1(c.inicioDia)));
    criaOrdem(1, "'2026-03-09'", 1);
    criaOrdem(2, "'2026-03-10'", 1);
    criaItem(11, 1, 1);
    criaItem(21, 2, 1);
    // The clock is set before the product is entered, since the search takes the production day
    // from it.
    relogio(QString::fromLatin1(c.relogio));

    entra("1001");

    EXPECT_EQ(ordem->vIdTabelaPcP, c.ordemEsperada);
    EXPECT_EQ(ordem->generica, 0);
    EXPECT_TRUE(janela.mensagens.isEmpty());
}

// With a 05:00 start, 04:30 on 10/03 still belongs to 09/03 and picks order 1, while 05:00 sharp
// already belongs to 10/03 and picks order 2. Without a start the day changes at midnight, so
// 04:30 picks order 2. At 00:10 on 11/03 the production day is still 10/03, hence order 2 again.
INSTANTIATE_TEST_SUITE_P(Relogio, DiaProducaoTest,
                         ::testing::Values(CasoDia{"2026-03-10 04:30:00", "'2000-01-01 05:00'", 1},
                                           CasoDia{"2026-03-10 05:00:00", "'2000-01-01 05:00'", 2},
                                           CasoDia{"2026-03-10 04:30:00", "NULL", 2},
                                           CasoDia{"2026-03-11 00:10:00", "'2000-01-01 05:00'",
                                                   2}));

// A time before the start gives the previous date, and a time equal to it gives the same date. An
// empty start moves nothing, even at 00:00.
TEST(DiaProducao, ComparesTheTimesOfDay)
{
    const QDate hoje(2026, 3, 10);
    EXPECT_EQ(diaProducao("05:00", "04:59", hoje), QDate(2026, 3, 9));
    EXPECT_EQ(diaProducao("05:00", "05:00", hoje), hoje);
    EXPECT_EQ(diaProducao("", "00:00", hoje), hoje);
}

// Order 1 is the day's order; order 3, undated, comes first by priority.
TEST_F(OrdemTest, IndustrializedLineLetsThePrioritySearchDecide)
{
    criaOrdem(1, "'2026-03-10'", 5);
    criaOrdem(3, "NULL", 1);
    criaItem(11, 1, 1);
    criaItem(31, 3, 1);
    for (const auto& [tipo, esperada] : {std::pair{"D", 1}, std::pair{"I", 3}}) {
        SCOPED_TRACE(tipo);
        // A new object per type starts with no remembered product or list. Its context is empty
        // too, so company, line and type are filled in again, and the window is pointed at the new
        // object because the former one is destroyed here.
        ordem = std::make_unique<TOrdemProducao>(janela);
        janela.ordem = ordem.get();
        ordem->contexto.codigoEmpresa = 1;
        ordem->contexto.idLinhaProducao = 10;
        ordem->contexto.tipoProcesso = QString::fromLatin1(tipo);
        entra("1001");
        EXPECT_EQ(ordem->vIdTabelaPcP, esperada);
    }
}

TEST_F(OrdemTest, GenericOrderIsFoundListedAndUsed)
{
    criaOrdem(7, "NULL", 1);
    criaItem(71, 7, 1);

    entra("1001");

    // With no dated order to find, the undated one is used, and generica becomes 1 to tell it from
    // a dated choice.
    EXPECT_EQ(ordem->vIdTabelaPcP, 7);
    EXPECT_EQ(ordem->generica, 1);
    ASSERT_EQ(ordem->Q_OrdemProducao().rowCount(), 1);
    EXPECT_EQ(ordem->Q_OrdemProducao().ordemAtual(), 7);
    EXPECT_EQ(ordem->Q_OrdemProducao().textoAtual(), "7 - OP 7");
    EXPECT_TRUE(janela.mensagens.isEmpty());
    EXPECT_EQ(janela.fechamentos, 0);
}

TEST_F(OrdemTest, SelectorListsOneOrEveryOrderByTheLineFlag)
{
    criaOrdem(1, "'2026-03-10'", 2);
    criaOrdem(2, "'2026-03-09'", 1);
    criaItem(11, 1, 1);
    criaItem(21, 2, 1);
    for (const int permite : {0, 1}) {
        SCOPED_TRACE(permite);
        // The flag is set both in the object's context and in the line's row, so the two agree in
        // each round.
        ordem->contexto.permiteSelecionarOp = permite == 1;
        // Without this the second round would enter the same product again and keep the one-row
        // list of the first.
        ordem->codigo_produto_old.clear();
        scratch->exec(
            QStringLiteral("UPDATE norva_pcp.linha_producao SET permite_selecionar_op = %1")
                .arg(permite));
        entra("1001");
        EXPECT_EQ(ordem->seletorHabilitado(), permite == 1);
        EXPECT_EQ(ordem->Q_OrdemProducao().rowCount(), permite == 1 ? 2 : 1);
        // The first item by order priority.
        EXPECT_EQ(ordem->Q_OrdemProducao().ordem(0), 2);
        EXPECT_EQ(ordem->Q_OrdemProducao().atual(), 0);
    }
}

TEST_F(OrdemTest, SameProductAndItemKeepTheListAndTheOperatorsChoice)
{
    scratch->exec("UPDATE norva_pcp.linha_producao SET permite_selecionar_op = 1");
    ordem->contexto.permiteSelecionarOp = true;
    criaOrdem(1, "'2026-03-10'", 1);
    criaOrdem(2, "'2026-03-10'", 2);
    criaItem(11, 1, 1);
    criaItem(21, 2, 1);
    entra("1001");
    ASSERT_EQ(ordem->Q_OrdemProducao().rowCount(), 2);
    EXPECT_EQ(ordem->vIdTabelaPcP, 1);

    // Entering the selector remembers the current order, as text; the click on row 1, the second
    // row, then moves the choice to order 2.
    ordem->cmbPrioridadeOPEnter();
    EXPECT_EQ(ordem->id_tabela_pcp_old, "1");
    ordem->cmbPrioridadeOPClick(1);
    EXPECT_EQ(ordem->vIdTabelaPcP, 2);

    // A new order appears; the list is not rebuilt for the same product and item.
    criaOrdem(3, "'2026-03-10'", 0);
    criaItem(31, 3, 1);
    entra("1001");
    // Order 3 has priority 0 and would come first in a rebuilt list. Two rows, with order 2 still
    // current, show that neither the list nor the operator's choice was touched.
    EXPECT_EQ(ordem->Q_OrdemProducao().rowCount(), 2);
    EXPECT_EQ(ordem->Q_OrdemProducao().ordemAtual(), 2);
    EXPECT_EQ(ordem->vIdTabelaPcP, 2);

    // Another product rebuilds it, and the remembered order is found again.
    criaItem(22, 2, 2);
    // Product 1002 is an item of order 2 alone, so the rebuilt list has one row.
    entra("1002");
    EXPECT_EQ(ordem->Q_OrdemProducao().rowCount(), 1);
    EXPECT_EQ(ordem->Q_OrdemProducao().ordemAtual(), 2);
}

// The first entry fills the selector while the order is active. The second finds it inactive and
// takes "1 - OP 1" for the message from the list kept for the same product, then closes the entry
// and blocks the corrections.
TEST_F(OrdemTest, InactiveDefaultOrderIsReportedWithTheSelectorsText)
{
    criaOrdem(1, "'2026-03-10'", 1);
    criaItem(11, 1, 1);
    entra("1001");
    ASSERT_EQ(ordem->Q_OrdemProducao().ordemAtual(), 1);

    scratch->exec("UPDATE norva_pcp.tabela_pcp SET situacao = 'I' WHERE id_tabela_pcp = 1");
    entra("1001");

    EXPECT_EQ(janela.mensagens,
              QStringList{"A Ordem de Produção escolhida como padrão (1 - OP 1) está Inativa! "});
    EXPECT_EQ(janela.fechamentos, 1);
    EXPECT_EQ(janela.bloqueios, 1);
}

TEST_F(OrdemTest, EanCodeIsTranslatedAndTheEntryRunsAgain)
{
    criaOrdem(1, "'2026-03-10'", 1);
    criaItem(11, 1, 1);

    // The search replaces the EAN in the field with 1001 and triggers the product entry, which
    // searches again with the translated code. One recorded entry shows that the second search
    // does not trigger a third.
    entra("7890000000017");

    EXPECT_EQ(janela.entradas, 1);
    EXPECT_EQ(janela.produto, "1001");
    EXPECT_EQ(ordem->vIdTabelaPcP, 1);
    EXPECT_EQ(ordem->codigo_produto_old, "1001");
    EXPECT_EQ(ordem->Q_OrdemProducao().ordemAtual(), 1);
    EXPECT_TRUE(janela.mensagens.isEmpty());
}

TEST_F(OrdemTest, ProductWithoutOrderClosesEntry)
{
    criaOrdem(1, "'2026-03-10'", 1);
    criaItem(11, 1, 1);

    entra("1003");

    // The id is -1 when nothing is found. No repeated entry is expected, because 1003 is already a
    // product code and needs no translation.
    EXPECT_EQ(ordem->vIdTabelaPcP, -1);
    EXPECT_EQ(janela.mensagens,
              QStringList{"Não existe Ordem de Produção ativa para o Produto 1003!"});
    EXPECT_EQ(janela.fechamentos, 1);
    EXPECT_EQ(janela.entradas, 0);
}

TEST_F(OrdemTest, OrderListIsPrivateToTheSession)
{
    criaOrdem(1, "'2026-03-10'", 1);
    criaOrdem(2, "'2026-03-10'", 2);
    criaItem(11, 1, 1);
    criaItem(21, 2, 1);
    scratch->exec("UPDATE norva_pcp.linha_producao SET permite_selecionar_op = 1");
    ordem->contexto.permiteSelecionarOp = true;

    // Another station's session writes its own list 9.
    PGconn* outra = connectAsHost(*scratch);
    TDatabase outroBanco(QStringLiteral("Outra"));
    outroBanco.adoptHandle(outra);
    {
        // The row uses the same key 9 with order 2, so a list shared between sessions would show
        // up on either side: as an extra row here or as a deleted row there.
        TQuery q(outroBanco);
        q.SQL() << "INSERT INTO norva.clausula_in (chave, numero) VALUES (9, 2)";
        q.ExecSQL();
    }

    entra("1001");
    entra("1002"); // no order: the list is rebuilt empty

    EXPECT_EQ(ordem->Q_OrdemProducao().rowCount(), 0);
    // Counted over the other connection, which must still see its own single row after this
    // session has filled and rebuilt its list.
    TQuery q(outroBanco);
    q.SQL() << "SELECT count(*) n FROM norva.clausula_in WHERE chave = 9";
    q.Open();
    EXPECT_EQ(q.FieldByName("n").asInteger(), 1);
    PQfinish(outra);
}

namespace {

// The item's type and target quantity, the boxes to insert with the weight of each, and the item's
// expected status: C closed, A still open.
struct CasoQuantidade
{
    const char* tipo;
    double quantidade;
    int caixas;
    double pesoCaixa;
    const char* situacaoEsperada;
};

class QuantidadeTest : public OrdemTest, public ::testing::WithParamInterface<CasoQuantidade>
{
};

} // namespace

TEST_P(QuantidadeTest, ItemClosesWhenItsQuantityIsReached)
{
    const CasoQuantidade& c = GetParam();
    criaOrdem(1, "'2026-03-10'", 1);
    criaItem(11, 1, 1, 1, QString::fromLatin1(c.tipo), c.quantidade);
    for (int i = 0; i < c.caixas; ++i) {
        scratch->exec(QStringLiteral("INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, peso,"
                                     " id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,"
                                     " producao) VALUES (%1, %2, 1, 11, 1, 1)")
                          .arg(100 + i)
                          .arg(c.pesoCaixa));
    }
    // A box not of production never counts.
    scratch->exec(
        "INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, peso, id_tabela_pcp,"
        " id_item_tabela_pcp, sequencial_produto, producao) VALUES (99, 500, 1, 11, 1, 0)");
    // Besides choosing the order, this fills the product field; with a blank field the quantity
    // check does nothing.
    entra("1001");

    ordem->VerificaQuantidadeProduzida(11, 1);

    const QString situacao = QString::fromLatin1(c.situacaoEsperada);
    EXPECT_EQ(scratch->scalar("SELECT situacao FROM norva_pcp.item_tabela_pcp").toString(),
              situacao);
    // The only item closed closes the order.
    EXPECT_EQ(scratch->scalar("SELECT situacao FROM norva_pcp.tabela_pcp").toString(),
              situacao == "C" ? "C" : "A");
}

// Type U counts boxes: 10 light ones reach 10, while 9 of 50 kg do not. Type P adds weights: 4 x
// 25 = 100 closes, 4 x 24.9 = 99.6 does not. The extra 500 kg box would tip both open cases if it
// counted, as the tenth box or as weight. A target of 0 is reached without boxes.
INSTANTIATE_TEST_SUITE_P(Itens, QuantidadeTest,
                         ::testing::Values(CasoQuantidade{"U", 10, 10, 1.5, "C"},
                                           CasoQuantidade{"U", 10, 9, 50, "A"},
                                           CasoQuantidade{"P", 100, 4, 25, "C"},
                                           CasoQuantidade{"P", 100, 4, 24.9, "A"},
                                           CasoQuantidade{"P", 0, 0, 0, "C"}));

TEST_F(OrdemTest, BlankProductFieldChecksNothing)
{
    criaOrdem(1, "'2026-03-10'", 1);
    criaItem(11, 1, 1, 1, "U", 0);
    entra("1001");
    // The item's target is 0, so the check would close it at once; a field holding just spaces
    // must prevent that.
    janela.produto = "  ";
    ordem->VerificaQuantidadeProduzida(11, 1);
    EXPECT_EQ(scratch->scalar("SELECT situacao FROM norva_pcp.item_tabela_pcp").toString(), "A");
}

TEST_F(OrdemTest, PalletOrderNeedsAnActiveLayout)
{
    criaOrdem(1, "'2026-03-10'", 1);
    criaItem(11, 1, 1);
    scratch->exec("UPDATE norva_pcp.item_tabela_pcp SET imprime_etiqueta_pallet = 1");

    // The search is abandoned by an exception after the message, so the entry is closed and pallet
    // mode stays off.
    EXPECT_THROW(entra("1001"), EAbort);
    EXPECT_EQ(padroes, QStringList{"Não existe Layout Pallet Homogêneo configurado nos parametros"
                                   " de produção ou o mesmo encontra-se Inativo!"});
    EXPECT_EQ(janela.fechamentos, 1);
    EXPECT_FALSE(janela.pallet);

    scratch->exec("INSERT INTO norva_ven.layout_exp (id_layout_exp, ativo) VALUES (5, 1);"
                  "UPDATE norva_pcp.parametros SET layout_pallet_homogeneo = 5");
    // Makes the second entry count as a new product, whatever the aborted one left remembered. The
    // layout now exists, is active and is named in the parameters.
    ordem->codigo_produto_old.clear();
    entra("1001");
    EXPECT_TRUE(janela.pallet);
}

TEST_F(OrdemTest, SummaryShowsThisTerminalsBoxesNewestFirst)
{
    criaOrdem(1, "'2026-03-10'", 1);
    criaItem(11, 1, 1);
    scratch->exec("INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, peso, id_tabela_pcp,"
                  " id_item_tabela_pcp, sequencial_produto, numero_caixa, nome_terminal,"
                  " data_etiqueta) VALUES"
                  " (1, 1234.5, 1, 11, 1, '000000001007', 'ESTACAO01', '2026-03-10 08:05'),"
                  " (2, 12.25, 1, 11, 1, '000000002007', 'ESTACAO01', '2026-03-10 09:15'),"
                  " (3, 10, 1, 11, 1, '000000003007', 'OUTRA', '2026-03-10 09:20')");

    // Box 3 is the newest but belongs to another terminal, so two rows remain: box 2 from 09:15,
    // then box 1 from 08:05. Weights here take a comma for thousands and three decimals: 1234.5
    // becomes "1,234.500".
    entra("1001");

    const TResumoProducaoModel& r = ordem->Q_Resumo();
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.data(r.index(0, TResumoProducaoModel::Caixa)).toString(), "000000002007");
    EXPECT_EQ(r.data(r.index(0, TResumoProducaoModel::Hora)).toString(), "09:15");
    EXPECT_EQ(r.data(r.index(1, TResumoProducaoModel::Peso)).toString(), "1,234.500");
    EXPECT_EQ(r.data(r.index(1, TResumoProducaoModel::Produto)).toString(), "1001");
}
