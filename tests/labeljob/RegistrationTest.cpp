/*
 * Checks what a label job writes to the database for a box: its row, the rows linked to it, its
 * shelf place and the marks on slaughter records. Most tests fill a TEtiqueta, make a job from it
 * with jobDireto, call one step such as RegistraCaixa or ReservaPrateleira, and read the tables
 * back through scratch. The shelf tests also open connections of their own as other stations,
 * whose transactions stay open while another box takes its place. There the order of reserving and
 * committing is what is being tested.
 */
#include "LabelJobFixture.h"
#include "Query.h"
#include "RegistroCaixa.h"

#include <barrier>
#include <gmock/gmock.h>
#include <libpq-fe.h>
#include <mutex>
#include <thread>

using namespace norva;
using norva::test::LabelJobTest;

// The weight is given in kilograms and appears in the result in grams.
struct PlcCaso
{
    const char* leitura;
    double pecas;
    double peso;
    const char* esperado;
};

void PrintTo(const PlcCaso& c, std::ostream* os)
{
    *os << c.esperado;
}

class StringPlcTest : public ::testing::TestWithParam<PlcCaso>
{
};

TEST_P(StringPlcTest, JoinsReadingPiecesAndGrams)
{
    // The parts are joined with percent signs: reading R, 3 pieces padded to two digits and 12.5
    // kg as 12500 g give R%03%12500g.
    const PlcCaso& c = GetParam();
    EXPECT_EQ(StringPlc(c.leitura, c.pecas, c.peso), c.esperado);
}

INSTANTIATE_TEST_SUITE_P(Casos, StringPlcTest,
                         ::testing::Values(PlcCaso{"R", 3, 12.5, "R%03%12500g"},
                                           PlcCaso{"PRE123", 12, 12.345, "PRE123%12%12345g"}));

class RegistraCaixaTest : public LabelJobTest
{
};

// Every column of the box row from its own field, each value one that no other column
// holds: two binds swapped, or a field bound to the wrong column, put a value where it does
// not belong.
TEST_F(RegistraCaixaTest, EveryColumnHoldsItsOwnField)
{
    // Apart from the boolean, each value carries its column's place in the list below: the pallet,
    // thirtieth, is 30, and the total tare, twelfth, is 12.25. A wrong value therefore tells which
    // field it came from. The fractions are quarters, which binary numbers hold exactly, and the
    // times of day are not midnight so that dropping them can be seen.
    TEtiqueta e;
    e.numeroCaixa = "CX-0002";
    e.dataProducao = QDateTime(QDate(2031, 1, 3), QTime(10, 0));
    e.sequencialProduto = 504;
    e.pesoLiquido = 5.25;
    e.tipoMovimento = 6;
    e.especieMovimento = "ESP7";
    e.idParametroLote = 8;
    e.dataValidade = QDateTime(QDate(2031, 1, 9), QTime(11, 0));
    e.qtdPC = 10;
    e.tipoEmbalagem = 11.0;
    e.tara = 12.25;
    e.reimpressao = 13;
    e.producao = 14;
    e.reprocessamento = 15;
    e.taraEmbalagem = 16.25;
    e.taraCaixa = 17.25;
    e.idTabelaPcp = 18.0;
    e.idIdioma = 19.0;
    e.idItemTabelaPcp = 20.0;
    e.dataImpressa = QDateTime(QDate(2031, 1, 21), QTime(12, 0));
    e.dataAbate = QDate(2031, 1, 22);
    e.idLoteAnteriorRep = 23.0;
    e.dataCongelamento = QDate(2031, 1, 24);
    e.sexo = QString("SX25");
    e.codigoSif = "SIF26";
    e.idLocalProducao = 27.0;
    e.idLinhaProducao = 28;
    e.idOrdemVenda = 29.0;
    e.idPallet = 30.0;
    e.nomeTerminal = "TERM31";
    e.pesoPadraoReal = 32.25;
    e.idProcesso = 33;
    e.agruparProcesso = "AGR34";
    e.utilizaProcessoProducao = true;
    e.qtdeVara = 36;
    e.idRecipienteIndustrial = 37;
    e.taraTotalVara = 38.25;
    e.pesoRecipiente = 39.25;
    e.idRecepcaoOrigem = 40.0;
    e.idRastreioOrigem = 41.0;
    jobDireto(e)->RegistraCaixa();

    // The expected text of each column, as PostgreSQL casts it. The first is the key the database
    // gave to the first box, and the boolean is stored as 1.
    const std::vector<std::pair<const char*, const char*>> colunas = {
        {"id_lote_entrada", "1"},
        {"numero_caixa", "CX-0002"},
        {"data_producao", "2031-01-03 00:00:00"},
        {"sequencial_produto", "504"},
        {"peso", "5.25"},
        {"tipo_movimento", "6"},
        {"especie_movimento", "ESP7"},
        {"id_parametro_lote", "8"},
        {"data_validade", "2031-01-09 00:00:00"},
        {"quantidade", "10"},
        {"tipo_embalagem", "11"},
        {"tara_total", "12.25"},
        {"reimpressao", "13"},
        {"producao", "14"},
        {"reprocessamento", "15"},
        {"tara_embalagem", "16.25"},
        {"tara_caixa", "17.25"},
        {"id_tabela_pcp", "18"},
        {"id_idioma", "19"},
        {"id_item_tabela_pcp", "20"},
        {"data_impressa", "2031-01-21 00:00:00"},
        {"data_abate", "2031-01-22 00:00:00"},
        {"id_lote_anterior", "23"},
        {"data_congelamento", "2031-01-24 00:00:00"},
        {"sexo", "SX25"},
        {"codigo_sif", "SIF26"},
        {"id_local_producao", "27"},
        {"id_linha_producao", "28"},
        {"id_ordem_venda", "29"},
        {"id_pallet", "30"},
        {"nome_terminal", "TERM31"},
        {"peso_padrao_real", "32.25"},
        {"id_processo", "33"},
        {"agruparprocesso", "AGR34"},
        {"utiliza_processo_producao", "1"},
        {"qtde_vara", "36"},
        {"id_recipiente_industrial", "37"},
        {"tara_total_vara", "38.25"},
        {"peso_recipiente", "39.25"},
        {"id_recepcao_origem", "40"},
        {"id_rastreio_origem", "41"},
    };
    // Guards the list itself: an entry lost in an edit would otherwise leave its column unchecked
    // without a failure.
    ASSERT_EQ(colunas.size(), 41u);
    // A column name cannot be bound as a parameter, so it is put into the SQL text. No where
    // clause is needed, as the test records a single box.
    for (const auto& [coluna, esperado] : colunas)
        EXPECT_EQ(scratch
                      ->scalar(QStringLiteral("select %1::text from norva_pcp.lote_entrada")
                                   .arg(QLatin1String(coluna)))
                      .toString(),
                  QString::fromUtf8(esperado))
            << coluna;
}

TEST_F(RegistraCaixaTest, StoresTheRequestWithNullsForZerosAndDaysForDates)
{
    // Starts from a valid label and changes what matters here; the weight of 12.5 and the quantity
    // of 4 checked below come from etiquetaValida.
    TEtiqueta e = etiquetaValida();
    e.numeroCaixa = "00000009007";
    e.dataProducao = QDateTime(QDate(2026, 12, 14), QTime(22, 47, 13));
    e.dataValidade = QDateTime(QDate(2027, 3, 14), QTime(9, 30));
    e.dataImpressa = QDateTime(QDate(2026, 12, 15), QTime(1, 2, 3));
    e.dataAbate = QDate(2026, 12, 10);
    e.sexo = QString("M");
    e.idIdioma = 1.0;
    // This zero is kept as 0, unlike the zeros below it, which are stored as null.
    e.qtdeVara = 0;
    e.pesoPadraoReal = 0;
    e.idProcesso = 0;
    e.idRecipienteIndustrial = 0;
    e.idRecepcaoOrigem = 0.0;
    e.idRastreioOrigem = QVariant();
    e.utilizaProcessoProducao = true;
    e.producao = 1;
    auto job = jobDireto(e);
    job->RegistraCaixa();

    // The new key is read from the job's own etiqueta, which is where RegistraCaixa leaves it.
    const QString id = job->etiqueta.idLoteEntradaGerado.toString();
    EXPECT_EQ(id, "1");
    auto coluna = [&](const char* c) {
        return scratch->scalar(QStringLiteral("select %1::text from norva_pcp.lote_entrada where "
                                              "id_lote_entrada = %2")
                                   .arg(QLatin1String(c), id));
    };
    EXPECT_EQ(coluna("numero_caixa").toString(), "00000009007");
    EXPECT_EQ(coluna("data_producao").toString(), "2026-12-14 00:00:00");
    EXPECT_EQ(coluna("data_validade").toString(), "2027-03-14 00:00:00");
    EXPECT_EQ(coluna("data_impressa").toString(), "2026-12-15 00:00:00");
    EXPECT_EQ(coluna("data_abate").toString(), "2026-12-10 00:00:00");
    EXPECT_EQ(coluna("peso").toDouble(), 12.5);
    EXPECT_EQ(coluna("quantidade").toInt(), 4);
    EXPECT_EQ(coluna("producao").toInt(), 1);
    EXPECT_EQ(coluna("sexo").toString(), "M");
    EXPECT_EQ(coluna("utiliza_processo_producao").toInt(), 1);
    EXPECT_EQ(coluna("qtde_vara").toString(), "0");
    // Three ways to end as null: a zero number, an invalid QVariant, and a freezing date that this
    // test does not set.
    for (const char* nulo : {"peso_padrao_real", "id_processo", "id_recipiente_industrial",
                             "id_recepcao_origem", "id_rastreio_origem", "data_congelamento"})
        EXPECT_TRUE(coluna(nulo).isNull()) << nulo;
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.conta_corrente_lote where tipo = 'E'"),
              1)
        << "the lot ledger saw the entry";
}

TEST_F(RegistraCaixaTest, RecordsTheAutomaticProductionOfAPreLabel)
{
    TEtiqueta e = etiquetaValida();
    e.geraProducaoAutomatica = true;
    e.PreEtiquetaID = 55;
    // Reading, pieces and net weight go through the same format as in StringPlcTest: R, 3 and 12.5
    // kg become R%03%12500g.
    e.PreEtiquetasLeitura = "R";
    e.PreEtiquetaQtdePecas = 3;
    auto job = jobDireto(e);
    job->RegistraCaixa();
    // All the expected values stand in the where clause, so a single wrong column brings the count
    // to 0.
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.producao_automatica where"
                             " string_plc = 'R%03%12500g' and id_pre_etiqueta = 55"
                             " and id_lote_entrada = 1 and id_linha_producao = 10"
                             " and mensagem_erro = 'Gerado Lote Entrada (Saída de Produção)'"
                             " and usuario_criacao = 'OPERADOR' and origem_automatica = 0"),
              1);
}

TEST_F(RegistraCaixaTest, SlaughterLotsOfTheSameLotAddUpAndAreLinkedOnce)
{
    TEtiqueta e = etiquetaValida();
    // Two boxes in one job, to show that the slaughter lots are linked to the first and not again
    // to the second.
    e.qtdEtiquetas = 2;
    e.atualizaLoteAbate = 1;
    // Lot 7 comes twice, with 2 and 3 pieces, and must end as one row of 5; with lot 8 that makes
    // two rows.
    e.listaLoteAbate = {{7.0, 2.0}, {8.0, 1.0}, {7.0, 3.0}};
    executa(e, impressoraOk());
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 2);
    // Here count() returns the number the query selects, the pieces of the row, not a number of
    // rows.
    EXPECT_EQ(scratch->count("select quantidade_peca from norva_pcp.lote_entrada_lote_abate"
                             " where id_lote_entrada = 1 and id_lote_abate = 7"),
              5);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_lote_abate"), 2)
        << "the second box of the job links nothing";
}

TEST_F(RegistraCaixaTest, InternalLabelsConsumedByTheBoxPointToIt)
{
    class Internas : public TConsultaJanela
    {
    public:
        bool Active() const override { return ativa; }
        void Open() override
        {
            ativa = true;
            ++aberturas;
        }
        void Close() override { ativa = false; }
        void First() override { linha = 0; }
        void Next() override { ++linha; }
        bool Eof() const override { return linha >= 2; }
        QVariant FieldValue(const QString&) const override { return 31.0 + linha; }
        bool Locate(const QString&, const QVariant&) override { return false; }
        // The query starts out active, as in a window that already shows its rows.
        bool ativa = true;
        int linha = 0;
        int aberturas = 0;
    } internas;
    // Label 33 exists in the table but not in the query's rows, so it must stay without a box;
    // linking by any wider condition would give 3 instead of 2.
    scratch->exec(
        "insert into norva_pcp.etiqueta_interna (id_etiqueta_interna) values (31), (32), (33)");
    TEtiqueta e = etiquetaValida();
    e.Q_EtiquetaInterna = &internas;
    jobDireto(e)->RegistraCaixa();
    EXPECT_EQ(
        scratch->count("select count(*) from norva_pcp.etiqueta_interna where id_lote_entrada = 1"),
        2);
    // Although the query was already active, Open is called once, so the window's rows are read
    // again after the labels were linked or before; a second call would fail here.
    EXPECT_EQ(internas.aberturas, 1);
}

class PrateleiraTest : public LabelJobTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first, since the inserts use its scratch database. Place ids
        // are the shelf times ten plus the position, so 21 is shelf 2, position 1. Box 900 is
        // inserted by hand because these tests reserve a place without recording the box first.
        LabelJobTest::SetUp();
        // Product shelves 1 (corridor 2) and 2 (corridor 1), three places each; shelf 3
        // takes any product.
        scratch->exec("insert into norva_pcp.prateleira values (1, 1, 500, 2), (2, 2, 500, 1), (3, "
                      "3, null, 1);"
                      "insert into norva_pcp.item_prateleira values"
                      " (11, 1, 1, null), (12, 1, 2, null), (13, 1, 3, null),"
                      " (21, 2, 1, null), (22, 2, 2, null), (23, 2, 3, null), (31, 3, 1, null);"
                      "insert into norva_pcp.lote_entrada (id_lote_entrada, numero_caixa) values "
                      "(900, 'CX900')");
    }

    // Reserves a place for box 900 and returns the id of the place it now holds, null if it holds
    // none. It expects success, so a test of a failing reservation has to build its own job.
    QVariant reserva(const char* tipo, double produto = 500)
    {
        TEtiqueta e = etiquetaValida();
        e.tipoPrateleira = tipo;
        e.sequencialProduto = produto;
        e.numeroCaixa = "CX900";
        EXPECT_TRUE(jobDireto(e)->ReservaPrateleira());
        return scratch->scalar(
            "select id_item_prateleira from norva_pcp.item_prateleira where id_lote_entrada = 900");
    }
};

TEST_F(PrateleiraTest, TakesTheNextPositionInCorridorOrder)
{
    // Position 1 is free on both product shelves; shelf 2 wins because it stands in corridor 1,
    // although its number is higher.
    EXPECT_EQ(reserva("P").toInt(), 21);
}

TEST_F(PrateleiraTest, AfterAFullShelfTakesTheLowestFreePlaceOfEachShelf)
{
    // Shelf 2 is full and shelf 1 has lost its first place, which leaves 12 and 13; the lower one
    // is taken.
    scratch->exec(
        "update norva_pcp.item_prateleira set id_lote_entrada = 1 where id_item_prateleira"
        " in (21, 22, 23, 11)");
    EXPECT_EQ(reserva("P").toInt(), 12);
}

TEST_F(PrateleiraTest, TwoJobsAtOnceNeverTakeTheSamePlace)
{
    // Another station's label is taking its place, not yet committed.
    PGconn* outra = test::connectOrFail(scratch->adminConnInfo());
    auto executa = [outra](const char* sql) { PQclear(PQexec(outra, sql)); };
    // The transaction is left open, so place 21 is held by a lock that other connections cannot
    // yet see as an occupied place.
    executa("begin;"
            "insert into norva_pcp.lote_entrada (id_lote_entrada, numero_caixa) values"
            " (901, 'CX901');"
            "select norva_pcp.reserva_prateleira('P', 500, 'CX901')");
    // Blocking on that place would be a failure too, not a wait.
    TQuery limite;
    // If the reservation waited for that lock, it would fail after five seconds instead of
    // hanging: the other transaction commits further down in this same thread, so the wait could
    // not end by itself.
    limite.SQL() << "set lock_timeout = '5s'";
    limite.ExecSQL();
    // Place 21 is locked and is passed over; the next in order is position 1 of the other shelf.
    EXPECT_EQ(reserva("P").toInt(), 11);
    executa("commit");
    PQfinish(outra);
    // After the commit the other box still holds 21, so neither reservation overwrote the other.
    EXPECT_EQ(scratch->count("select id_item_prateleira from norva_pcp.item_prateleira"
                             " where id_lote_entrada = 901"),
              21);
}

TEST_F(PrateleiraTest, EveryPlaceOfTheNextPositionBeingTakenLeavesTheNextFreeOne)
{
    // Two other stations' labels hold the first position of both product shelves.
    std::vector<PGconn*> outras;
    // The connections are opened one after the other and kept open: box 901 locks 21, and box 902
    // passes over it and locks 11. arg() fills every %1 of the text with the same number.
    for (int caixa : {901, 902}) {
        PGconn* outra = test::connectOrFail(scratch->adminConnInfo());
        PQclear(
            PQexec(outra, QStringLiteral("begin;"
                                         "insert into norva_pcp.lote_entrada (id_lote_entrada,"
                                         " numero_caixa) values (%1, 'CX%1');"
                                         "select norva_pcp.reserva_prateleira('P', 500, 'CX%1')")
                              .arg(caixa)
                              .toUtf8()
                              .constData()));
        outras.push_back(outra);
    }
    // Position 1 is locked on both shelves, so the choice moves to position 2, where corridor 1
    // again comes first.
    EXPECT_EQ(reserva("P").toInt(), 22);
    for (PGconn* outra : outras) {
        PQclear(PQexec(outra, "commit"));
        PQfinish(outra);
    }
    // Ordered by box, so the list reads as the places of 900, 901 and 902.
    EXPECT_EQ(scratch->scalar("select string_agg(id_item_prateleira::text, ' '"
                              " order by id_lote_entrada) from norva_pcp.item_prateleira"
                              " where id_lote_entrada is not null"),
              "22 21 11");
}

TEST_F(PrateleiraTest, NoFreePlaceCancelsTheBoxWithItsReason)
{
    // Place 31 on shelf 3 stays free, so the failure also shows that type P does not fall back on
    // a shelf for any product.
    scratch->exec("update norva_pcp.item_prateleira set id_lote_entrada = 1 where id_prateleira"
                  " in (1, 2)");
    TEtiqueta e = etiquetaValida();
    e.tipoPrateleira = "P";
    e.sequencialProduto = 500;
    e.numeroCaixa = "CX900";
    // Set by hand because RegistraCaixa is not called here; it ties the label to the box row that
    // the cancellation must delete.
    e.idLoteEntradaGerado = 900.0;
    e.atualizaPrateleira = true;
    auto job = jobDireto(e);
    EXPECT_FALSE(job->ReservaPrateleira());
    EXPECT_FALSE(job->validouEtq) << "the label of a cancelled box goes no further";
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 0);
    // The box row is gone by now, so the reason has to be kept in this separate table.
    EXPECT_EQ(scratch->scalar("select motivo from norva_pcp.lote_entrada_nao_impresso"
                              " where numero_caixa = 'CX900'"),
              "01-Não há lugar livre nas prateleiras para a caixa CX900.");
    EXPECT_EQ(textosMensagens().size(), 1);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.item_prateleira"
                             " where id_lote_entrada = 900"),
              0);
}

// Four stations issuing at once on the two shelves of the product, with room for all: every box
// one place of its own. Each round the four labels take their places before any commits, as
// labels whose transactions are still rendering.
TEST_F(PrateleiraTest, FourStationsAtOnceGiveEveryBoxItsOwnPlace)
{
    constexpr int kEstacoes = 4;
    constexpr int kCaixas = 25;
    // Adds positions 4 to 60 on both shelves, 114 places beside the 6 there are, against 100
    // boxes. The new ids, from 104 to 160 and from 204 to 260, do not collide with the old ones.
    scratch->exec("insert into norva_pcp.item_prateleira"
                  " select 100 * p + o, p, o, null"
                  "  from generate_series(1, 2) p, generate_series(4, 60) o");
    std::barrier rodada(kEstacoes);
    std::mutex trava;
    QStringList erros;
    // Errors are collected instead of ending the thread: a station that stopped early would leave
    // the other three waiting at the barrier for good. PQexec stops at the first statement that
    // fails and returns its error, so one check covers the whole batch.
    const auto executa = [&](PGconn* c, const QString& sql) {
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        const bool ok =
            PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        if (!ok) {
            // The station threads share this list, so each addition takes the lock.
            std::lock_guard guarda(trava);
            erros << QString::fromUtf8(PQerrorMessage(c));
        }
    };
    std::vector<std::thread> estacoes;
    for (int estacao = 0; estacao < kEstacoes; ++estacao) {
        // The station number is copied because the loop goes on changing it while the thread runs.
        // Each thread opens its own connection, as a PGconn must not be used by two threads at
        // once and each station needs its own transaction.
        estacoes.emplace_back([&, estacao] {
            PGconn* c = PQconnectdb(scratch->adminConnInfo().toUtf8().constData());
            for (int n = 0; n < kCaixas; ++n) {
                // Each station has a block of 100 numbers and uses 25 of them, so no two boxes
                // share one; station 3 runs from 10300 to 10324.
                const int caixa = 10000 + estacao * 100 + n;
                executa(c, QStringLiteral("begin;"
                                          "insert into norva_pcp.lote_entrada (id_lote_entrada,"
                                          " numero_caixa) values (%1, 'T%1');"
                                          "select norva_pcp.reserva_prateleira('P', 500, 'T%1')")
                               .arg(caixa));
                // Holds the commit until all four stations have reserved, so four open
                // transactions compete in each round.
                rodada.arrive_and_wait();
                executa(c, QStringLiteral("commit"));
                // Waits for the last commit, so that no station starts its next round while a
                // place of this one is still locked.
                rodada.arrive_and_wait();
            }
            PQfinish(c);
        });
    }
    // The threads refer to local variables and write to erros, so all of them must have ended
    // before anything is checked.
    for (std::thread& t : estacoes)
        t.join();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada l"
                             " where l.numero_caixa like 'T%' and (select count(*)"
                             "  from norva_pcp.item_prateleira i"
                             "  where i.id_lote_entrada = l.id_lote_entrada) = 1"),
              kEstacoes * kCaixas)
        << "every box has exactly one place";
    // A place given twice would hold just the later box, which would bring this total below 100.
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.item_prateleira"
                             " where id_lote_entrada is not null"),
              kEstacoes * kCaixas)
        << "no place was given twice";
}

TEST_F(PrateleiraTest, NoShelfOfTheProductTakesNothingAndIsNoFailure)
{
    // Shelf 3 would take product 501, but a request of type P does not consider it; an unknown
    // type finds no shelf either. In both cases reserva still expects ReservaPrateleira to return
    // true.
    EXPECT_TRUE(reserva("P", 501).isNull());
    EXPECT_TRUE(reserva("X").isNull());
    // The same box, left without a place by the two calls above, gets one as soon as the type fits
    // shelf 3.
    EXPECT_EQ(reserva("A").toInt(), 31);
    EXPECT_TRUE(textosMensagens().isEmpty());
}

TEST_F(RegistraCaixaTest, SlaughterRecordsAreMarkedPrintedOrSecondCopy)
{
    scratch->exec("insert into norva_pec.registro_abate (id_registro_abate, cracha, data_abate,"
                  " codigo_empresa, imprimiu) values"
                  " (1, '12340001', '2026-12-10', 1, null), (2, '1234', '2026-12-10', 1, null),"
                  " (3, '9999', '2026-12-10', 1, null)");
    TEtiqueta e = etiquetaValida();
    // The label's tag shares only its leading 1234 with records 1 and 2, yet both must be marked;
    // 9999 must not.
    e.cracha = "1234XYZ";
    e.dataAbate = QDate(2026, 12, 10);
    auto job = jobDireto(e);
    job->MarcaRegistroAbate(e);
    EXPECT_EQ(scratch->count("select count(*) from norva_pec.registro_abate where imprimiu = 1"),
              2);

    // The two records are already marked printed, so the same call with this flag records a second
    // copy and its user.
    e.seta2ViaImpressa = true;
    job->MarcaRegistroAbate(e);
    EXPECT_EQ(scratch->count("select count(*) from norva_pec.registro_abate where segunda_via = 1"
                             " and usuario_segunda_via = 'OPERADOR'"),
              2);
    // The flag is still set, but record 3 has not been printed before; what is already in the
    // record decides which mark it gets.
    e.cracha = "9999";
    job->MarcaRegistroAbate(e);
    EXPECT_EQ(
        scratch->count("select count(*) from norva_pec.registro_abate where id_registro_abate = 3"
                       " and imprimiu = 1 and segunda_via is null"),
        1)
        << "a record never printed is marked printed, not second copy";
}
