// The reversal of a box (F11) and of the last weighing (Alt+F11) on the demo station without a
// window, and the database function every reversal goes through.

#include "Estorno.h"
#include "CaixasFixture.h"
#include "EntradaProduto.h"
#include "EstacaoFixture.h"
#include "Exceptions.h"
#include "LinhasMensagens.h"
#include "Query.h"
#include "ResumoProducaoModel.h"

#include <QTest>
#include <libpq-fe.h>

using namespace norva;
using norva::test::DialogosTeste;
using norva::test::EntradaEstacaoTest;
using norva::test::insereCaixa;

namespace {

// The nine-digit, zero-padded box id followed by 007: 501 gives 000000501 + 007.
const char* const kCaixa1 = "000000501007";
const char* const kCaixa2 = "000000502007";

// Runs the reversal against an in-memory window and prepared dialog answers. A click passes
// through the station, the dialogs and the database; the tests then read the messages from janela
// and the outcome from estado(). Box 501 is what the dialog names and box 502 is the newest one,
// so a test can tell which path chose the box.
class EstornoTest : public EntradaEstacaoTest
{
protected:
    void SetUp() override
    {
        EntradaEstacaoTest::SetUp();
        insereCaixa(*scratch, 501, kCaixa1);
        // The last argument moves the production time by seconds: box 501 is made at 10:00:00 and
        // box 502 at 10:00:02. The time limit tests depend on this gap.
        insereCaixa(*scratch, 502, kCaixa2, 2);
        // Only box 501 gets an internal label and a shelf place, so that freeing links can be told
        // from having none.
        scratch->exec("update norva_pcp.etiqueta_interna set id_lote_entrada = 501"
                      " where id_etiqueta_interna = 9001;"
                      "insert into norva_pcp.prateleira (id_prateleira, numero_prateleira)"
                      " values (1, 1);"
                      "insert into norva_pcp.item_prateleira (id_item_prateleira, id_prateleira,"
                      " ordem, id_lote_entrada) values (1, 1, 1, 501)");
        cria();
        ASSERT_TRUE(mostra());
        estacao->Habilita_Desabilita_Botoes(1);
        // Both buttons are enabled by hand, because a click on a disabled one is ignored.
        janela.habilita(TControle::B_Estorno, true);
        janela.habilita(TControle::b_EstornaUltimaEtiqueta, true);
        // The order matters: TEstorno is given the station and the entry object, so both must
        // exist before it.
        entrada = std::make_unique<TEntradaProduto>(*estacao, ordem);
        estorno = std::make_unique<TEstorno>(*estacao, *entrada, dialogos);
        // With this value empty the reversal is refused for lack of permission, before any dialog.
        estorno->formaLeitura = "A";
        // Queries the summary at each call, so after a reversal it gives the next newest box. Row
        // 0 is the newest; with no rows the result is an empty string.
        estorno->ultimaCaixa = [this] {
            TResumoProducaoModel resumo;
            resumo.abre(100, "ESTACAO01", false, 0);
            return resumo.rowCount() > 0 ? resumo.linha(0).numeroCaixa : QString();
        };
        // The box dialog's answer for the whole test: box 501 with reason 1.
        dialogos.informada = TCaixaInformada{{501, kCaixa1}, "1"};
        // Four seconds after box 501 and two after box 502, so both are inside the limit of 5
        // seconds.
        relogio("2026-03-10 10:00:04");
    }

    // Fixes the database clock. The third argument false keeps the setting for the session instead
    // of only the current transaction, and it holds just for the connection that runs the query.
    void relogio(const char* momento)
    {
        TQuery q;
        q.SQL() << "select set_config('norva.relogio_fixo', :momento, false)";
        q.ParamByName("momento").setAsString(momento);
        q.Open();
    }

    // "estorno producao" of a box, its 'S' ledger rows and its links (internal label, shelf).
    QString estado(int id) const
    {
        // Six numbers in a fixed order; box 501 starts as "0 1 0 0 1 1". The coalesce is needed
        // because concat_ws skips nulls: a missing reason would otherwise drop out and shift the
        // later numbers.
        return scratch
            ->scalar(
                QStringLiteral(
                    "select concat_ws(' ', l.estorno, l.producao, coalesce(l.id_motivo_estorno, 0),"
                    " (select count(*) from norva_pcp.conta_corrente_lote c"
                    "   where c.id_lote_entrada = l.id_lote_entrada and c.tipo = 'S'),"
                    " (select count(*) from norva_pcp.etiqueta_interna e"
                    "   where e.id_lote_entrada = l.id_lote_entrada),"
                    " (select count(*) from norva_pcp.item_prateleira i"
                    "   where i.id_lote_entrada = l.id_lote_entrada))"
                    " from norva_pcp.lote_entrada l where l.id_lote_entrada = %1")
                    .arg(id))
            .toString();
    }

    // Declared before estorno, which is given it by reference, so it is destroyed after it.
    DialogosTeste dialogos;
    std::unique_ptr<TEstorno> estorno;
};

TEST_F(EstornoTest, F11ReversesTheNamedBoxOnceAndFreesItsLinks)
{
    EXPECT_EQ(estado(501), "0 1 0 0 1 1");
    estorno->B_EstornoClick();
    // The dialog is told that it serves a reversal and which reading form applies.
    EXPECT_TRUE(dialogos.pedido.estorno);
    EXPECT_EQ(dialogos.pedido.formaLeitura, "A");
    EXPECT_EQ(linhasMensagens(janela), QStringList{"Estorno de Etiqueta realizado com sucesso!"});
    // Reversed, out of production, the reason kept, one exit in the ledger, links freed.
    EXPECT_EQ(estado(501), "1 0 1 1 0 0");
    // The other box is untouched; it had no links to begin with.
    EXPECT_EQ(estado(502), "0 1 0 0 0 0");
    EXPECT_TRUE(extensao.chamadas.contains("BuscaResumoProducao"));
    // The station is back in production mode, though the entry box stays disabled.
    EXPECT_FALSE(estorno->Estorno);
    EXPECT_TRUE(estacao->estado.producao);
    EXPECT_FALSE(janela[TControle::Edit2].habilitado);

    // Messages accumulate in the window, so the first click's text is removed before the second is
    // checked.
    janela.mensagensEstacao.clear();
    estorno->B_EstornoClick();
    EXPECT_EQ(linhasMensagens(janela),
              QStringList{"A Etiqueta 000000501007 já passou pelo Estorno!"});
    // Still one exit: the refused second attempt wrote no further ledger row.
    EXPECT_EQ(estado(501), "1 0 1 1 0 0");
}

TEST_F(EstornoTest, AFailingStatementLeavesTheBoxAndAllItsLinksAsTheyWere)
{
    // The trigger fires only when the estorno column of box 501 is updated, so the statements
    // before that one succeed and there is something to roll back.
    scratch->exec("create function norva_pcp.falha_estorno() returns trigger language plpgsql as"
                  " $$ begin raise exception 'falha no estorno'; end $$;"
                  "create trigger falha_estorno before update of estorno on norva_pcp.lote_entrada"
                  " for each row when (new.id_lote_entrada = 501)"
                  " execute function norva_pcp.falha_estorno()");
    // The database error reaches the caller instead of becoming a station message.
    EXPECT_THROW(estorno->B_EstornoClick(), EDatabaseError);
    // Shelf place and internal label were freed by earlier statements: rolled back with it.
    EXPECT_EQ(estado(501), "0 1 0 0 1 1");
    EXPECT_TRUE(linhasMensagens(janela).isEmpty());
    EXPECT_FALSE(estorno->Estorno) << "the station leaves reversal mode on an error too";
    EXPECT_TRUE(estacao->estado.producao);
}

// A box the station may not reverse: its message, and nothing changed.
TEST_F(EstornoTest, BoxesThisStationMayNotReverseAreRefusedWithTheirMessage)
{
    // Each case puts box 501 into a refusable state with preparo and takes it back with desfaz, so
    // one case's reason cannot hide the next one's.
    struct Caso
    {
        const char* nome;
        const char* preparo;
        const char* desfaz;
        const char* mensagem;
        // Expected fonte of the message: 20 for three of the refusals, 0 for the pending label
        // with its longer text.
        int fonte;
    } const casos[] = {
        {"offal box", "update norva_pcp.tabela_pcp set origem = 'M' where id_tabela_pcp = 100",
         "update norva_pcp.tabela_pcp set origem = 'D' where id_tabela_pcp = 100",
         "A Etiqueta 000000501007 deverá ser estornada pelo Miúdos!", 20},
        {"shipped", "update norva_pcp.lote_entrada set expedido = 1 where id_lote_entrada = 501",
         "update norva_pcp.lote_entrada set expedido = 0",
         "A Etiqueta 000000501007 já foi Expedida!", 20},
        {"awaiting approval",
         "update norva_pcp.lote_entrada set estorno = 2 where id_lote_entrada = 501",
         "update norva_pcp.lote_entrada set estorno = 0",
         "A Etiqueta 000000501007 já passou pelo Estorno!", 20},
        {"label pending",
         "insert into norva_pcp.etiqueta_pendente (id_lote_entrada, numero_caixa)"
         " values (501, '000000501007')",
         "delete from norva_pcp.etiqueta_pendente",
         "A primeira etiqueta da caixa 000000501007 ainda não foi confirmada pela impressora: "
         "reimprima-a pela lista de etiquetas pendentes.",
         0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        scratch->exec(c.preparo);
        janela.mensagensEstacao.clear();
        // Taken after preparo, which may itself change the state: awaiting approval already reads
        // "2 1 0 0 1 1".
        const QString antes = estado(501);
        estorno->B_EstornoClick();
        // Must stop the test on failure, since the next lines index the first message.
        ASSERT_EQ(janela.mensagensEstacao.size(), 1u);
        EXPECT_EQ(janela.mensagensEstacao[0].linha1, c.mensagem);
        EXPECT_EQ(janela.mensagensEstacao[0].fonte, c.fonte);
        EXPECT_EQ(estado(501), antes);
        scratch->exec(c.desfaz);
    }
}

TEST_F(EstornoTest, WithoutReadingRightOrAnsweredNoNothingIsAsked)
{
    estorno->formaLeitura.clear();
    estorno->B_EstornoClick();
    // The confirmation would be answered yes, so the refusal can only come from the missing
    // permission.
    janela.respostaConfirma = true;
    estorno->b_EstornaUltimaEtiquetaClick();
    EXPECT_EQ(dialogos.caixas, 0);
    // One message per click: F11 and Alt+F11 are refused with the same text.
    EXPECT_EQ(janela.textosMensagens(),
              QStringList(2, "ATENÇÃO: É necessário configurar a permissão de Estorno Produção "
                             "para o usuário: em Parâmetros Módulo Produção -> Aba Permissões -> "
                             "Aba Estorno Produção."));

    // F11 on a disabled button does nothing.
    estorno->formaLeitura = "A";
    janela.habilita(TControle::B_Estorno, false);
    estorno->B_EstornoClick();
    EXPECT_EQ(dialogos.caixas, 0);
    EXPECT_EQ(estado(501), "0 1 0 0 1 1");
}

TEST_F(EstornoTest, AltF11ReversesTheNewestBoxWithinItsTimeLimitAndNeverAPendingOne)
{
    // Alt+F11 asks for confirmation before it looks at the newest box.
    janela.respostaConfirma = true;
    // Pending: refused, the newest box stays.
    scratch->exec("insert into norva_pcp.etiqueta_pendente (id_lote_entrada, numero_caixa)"
                  " values (502, '000000502007')");
    // Being pending is checked even though the clock is still within the time limit.
    estorno->b_EstornaUltimaEtiquetaClick();
    EXPECT_EQ(janela.confirmacoes, QStringList{"Deseja estornar a última pesagem?"});
    EXPECT_EQ(estado(502), "0 1 0 0 0 0");
    ASSERT_EQ(janela.mensagensEstacao.size(), 1u);
    scratch->exec("delete from norva_pcp.etiqueta_pendente");

    // Past the limit (5 s after 10:00:02): the warning, no change.
    relogio("2026-03-10 10:00:08");
    estorno->b_EstornaUltimaEtiquetaClick();
    EXPECT_EQ(estado(502), "0 1 0 0 0 0");
    ASSERT_EQ(janela.mensagens.size(), 1u);
    // Only the opening is compared; the rest of the text names the limit and the production time.
    EXPECT_TRUE(janela.mensagens[0].texto.startsWith(
        "ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida."));

    // Exactly 5 seconds after 10:00:02 and still accepted: the limit is inclusive, while the 6
    // seconds at 10:00:08 were too many.
    relogio("2026-03-10 10:00:07");
    estorno->b_EstornaUltimaEtiquetaClick();
    EXPECT_EQ(estado(502), "1 0 1 1 0 0") << "the company's reason";
    // The prepared dialog answer names box 501, yet it stays as it was: Alt+F11 takes its box from
    // ultimaCaixa.
    EXPECT_EQ(estado(501), "0 1 0 0 1 1");
    // The reversed box left the summary: the next newest is box 1.
    EXPECT_EQ(estorno->ultimaCaixa(), kCaixa1);
}

// Two sessions reverse one box at once: the second waits for the first, then is refused.
TEST_F(EstornoTest, TwoConcurrentReversalsOfOneBoxGiveOneExit)
{
    // Two connections of their own, since each session needs its own transaction and locks.
    PGconn* primeira = test::connectAsHost(*scratch);
    PGconn* segunda = test::connectAsHost(*scratch);
    // The open transaction keeps the first reversal's lock on the box until the commit below.
    PQclear(PQexec(primeira, "begin"));
    PGresult* r =
        PQexec(primeira, "select norva_pcp.pkg_lote_entrada__estorna_lote_entrada(501, 1)");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(primeira);
    PQclear(r);
    const int pid = PQbackendPID(segunda);
    // Sent without waiting for the result. PQexec would block this thread on the lock, and the
    // commit that releases it would never be reached.
    ASSERT_EQ(
        PQsendQuery(segunda, "select norva_pcp.pkg_lote_entrada__estorna_lote_entrada(501, 1)"), 1);
    // Committing before the second session is really waiting would test two reversals in a row,
    // not two at once. The server's own activity view shows when it is blocked on a lock.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return scratch->count(QStringLiteral("select count(*) from pg_stat_activity"
                                                 " where pid = %1 and wait_event_type = 'Lock'")
                                      .arg(pid)) == 1;
        },
        10000));
    PQclear(PQexec(primeira, "commit"));
    // Blocks until the second call ends, which the commit has now made possible.
    r = PQgetResult(segunda);
    EXPECT_EQ(PQresultStatus(r), PGRES_FATAL_ERROR);
    EXPECT_STREQ(PQresultErrorField(r, PG_DIAG_SQLSTATE), "NV001");
    EXPECT_STREQ(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY),
                 "A Etiqueta 000000501007 já passou pelo Estorno!");
    PQclear(r);
    // libpq has finished a sent command only when PQgetResult returns null, so the remaining
    // results are fetched and freed.
    while ((r = PQgetResult(segunda)))
        PQclear(r);
    PQfinish(primeira);
    PQfinish(segunda);
    // The function was called directly here, so the two links are still there; F11 on the same box
    // ends with "0 0".
    EXPECT_EQ(estado(501), "1 0 1 1 1 1") << "one 'S' row; links are the station's statements";
}

} // namespace
