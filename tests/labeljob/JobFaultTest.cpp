/*
 * Breaks a label job at one chosen point and checks what the database holds afterwards. Each case
 * of the parameterised test first prepares the database or the request, then runs a two-label job
 * through executa() with a print step that can fail, throw or cut the job's session on the first
 * label. The labels counted as printed, the cancellation reason and the iteration reached are then
 * compared with the case. A separate test takes away the id sequence after the first box, to show
 * that a failure with no new id leaves the earlier box alone.
 */
#include "Database.h"
#include "Exceptions.h"
#include "LabelJobFixture.h"
#include "Query.h"

#include <functional>
#include <gmock/gmock.h>
#include <libpq-fe.h>

using namespace norva;
using norva::test::LabelJobTest;

namespace {

using Impressao = TGeraEtiquetaTesteira::TImpressaoLayout;

// Ends the job's own session from the server side, as a dropped network would.
void derrubaConexao(const test::ScratchDatabase& db, TGeraEtiquetaTesteira& job)
{
    // The process id comes from the job's connection, while the kill is sent through the scratch
    // database's own session, which survives it.
    const int pid = PQbackendPID(TDatabase::byName(job.dataBaseNameThread).handle());
    db.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
}

QString flagDoJob(TGeraEtiquetaTesteira& job)
{
    TQuery q(job.dataBaseNameThread);
    // The setting belongs to one session, so it is read through the job's own connection. One that
    // was never made reads as null, thanks to the true argument, and a cleared one as an empty
    // text; both count as "0".
    q.SQL() << "select coalesce(nullif(current_setting('pkg_lote_entrada.v_cancelando_impressao',"
               " true), ''), '0') flag";
    q.Open();
    return q.FieldByName("flag").asString();
}

} // namespace

// One fault on the road of a two-label job: how it is caused, what reason the box gets,
// how many labels are printed and whether the job goes on after it.
struct FalhaCaso
{
    const char* nome;
    // Prepares the database; may also change the request.
    std::function<void(const test::ScratchDatabase&, TEtiqueta&)> prepara;
    // The print step of label 1 (label 2 prints normally when the job goes on).
    std::function<bool(const test::ScratchDatabase&, TGeraEtiquetaTesteira&)> imprimeRotulo1;
    const char* motivo;
    int impressas;
    bool continua;
};

void PrintTo(const FalhaCaso& c, std::ostream* os)
{
    *os << c.nome;
}

class FalhaTest : public LabelJobTest, public ::testing::WithParamInterface<FalhaCaso>
{
};

TEST_P(FalhaTest, NoBoxIsLeftRegisteredWithoutItsLabelOrItsReason)
{
    const FalhaCaso& c = GetParam();
    TEtiqueta e = etiquetaValida();
    e.qtdEtiquetas = 2;
    c.prepara(*scratch, e);
    QStringList flags;
    const test::ScratchDatabase& db = *scratch;
    auto job = executa(e, [&](TGeraEtiquetaTesteira& j, bool secundaria) {
        if (secundaria)
            return true;
        bool impressa = true;
        // A label with no fault of its own here prints normally and reads the flag; in a job that
        // goes on, label 2 does so after the first box was cancelled.
        if (j.etiqueta.iteracaoEtiquetas == 1 && c.imprimeRotulo1)
            impressa = c.imprimeRotulo1(db, j);
        else
            flags << flagDoJob(j);
        if (impressa)
            registraImpressa(j.etiqueta.numeroCaixa);
        return impressa;
    });

    EXPECT_EQ(impressas().size(), c.impressas);
    EXPECT_EQ(job->Resultado().etiqueta.iteracaoEtiquetas, c.continua ? 2 : 1);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso"), 1);
    EXPECT_TRUE(scratch->scalar("select motivo from norva_pcp.lote_entrada_nao_impresso")
                    .toString()
                    .startsWith(QString::fromUtf8(c.motivo)));
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso where"
                             " id_lote_entrada = 1"),
              1)
        << "the box of the first label is the one cancelled";
    if (c.continua) {
        // Each() accepts an empty list, so this line makes sure that a label really read the flag.
        EXPECT_FALSE(flags.isEmpty());
        EXPECT_THAT(flags, ::testing::Each(QString("0"))) << "the cancellation flag was lowered";
    }
    confereCaixas();
}

namespace {

// prepara is called without a check, and an empty std::function would throw, so cases with nothing
// to prepare pass this.
void semFalha(const test::ScratchDatabase&, TEtiqueta&) {}

// Makes an insert into tabela fail with a known text, whose ORA-00001 the expected reason has to
// carry. The function and trigger names are fixed, so it can be used once per database.
void triggerQueFalha(const test::ScratchDatabase& db, const char* tabela)
{
    db.exec(
        QStringLiteral("create function norva_pcp.falha() returns trigger language plpgsql as $$"
                       " begin raise exception 'ORA-00001: restrição exclusiva violada'; end $$;"
                       "create trigger falha before insert on %1"
                       " for each row execute function norva_pcp.falha()")
            .arg(QLatin1String(tabela)));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Falhas, FalhaTest,
    ::testing::Values(
        FalhaCaso{"ImpressaoFalha", semFalha,
                  [](const test::ScratchDatabase&, TGeraEtiquetaTesteira&) { return false; },
                  "04-Falha na impressão", 1, true},
        FalhaCaso{"ImpressaoLancaErro", semFalha,
                  [](const test::ScratchDatabase&, TGeraEtiquetaTesteira&) -> bool {
                      // Throwing ends the job with no second label, whereas returning false in the
                      // case above lets it go on; the reason is the same.
                      throw Exception("impressora desligada");
                  },
                  "04-Falha na impressão", 0, false},
        FalhaCaso{"ConsultaDoLayoutSemLinhas", semFalha,
                  [](const test::ScratchDatabase&, TGeraEtiquetaTesteira& j) {
                      // The step names its own reason before it returns false, and that one must
                      // stay instead of the general 04.
                      j.CancelaImpressao("02-Etiqueta não impressa, faça a pesagem novamente.");
                      return false;
                  },
                  "02-Etiqueta não impressa", 1, true},
        FalhaCaso{"ConexaoDerrubadaNaImpressao", semFalha,
                  [](const test::ScratchDatabase& db, TGeraEtiquetaTesteira& j) {
                      // The session is cut before the failure is reported, yet the box must get
                      // its reason and label 2 must print, so the job needs a working session
                      // again.
                      derrubaConexao(db, j);
                      return false;
                  },
                  "04-Falha na impressão", 1, true},
        FalhaCaso{"ProducaoAutomaticaFalha",
                  [](const test::ScratchDatabase& db, TEtiqueta& e) {
                      e.geraProducaoAutomatica = true;
                      triggerQueFalha(db, "norva_pcp.producao_automatica");
                  },
                  nullptr, "05-Problemas ao gerar Etiqueta Testeira! \rORA-00001", 0, false},
        FalhaCaso{"LoteAbateFalha",
                  [](const test::ScratchDatabase& db, TEtiqueta& e) {
                      e.atualizaLoteAbate = 1;
                      e.listaLoteAbate = {{7.0, 1.0}};
                      triggerQueFalha(db, "norva_pcp.lote_entrada_lote_abate");
                  },
                  nullptr, "06-Problemas ao gerar Etiqueta Testeira! \rORA-00001", 0, false},
        FalhaCaso{"PrateleiraFalha",
                  [](const test::ScratchDatabase& db, TEtiqueta& e) {
                      e.atualizaPrateleira = true;
                      e.tipoPrateleira = "P";
                      // Fails for the first box alone: its id is 1, so the highest id is 1 and the
                      // reservation raises; with the second box the highest is 2 and it passes.
                      db.exec(
                          "create or replace function norva_pcp.reserva_prateleira("
                          "p_tipo_prateleira varchar, p_sequencial_produto numeric,"
                          " p_numero_caixa varchar) returns void language plpgsql as $$ begin"
                          " if (select max(id_lote_entrada) from norva_pcp.lote_entrada) = 1 then"
                          " raise exception 'ORA-00054: recurso ocupado'; end if; end $$");
                  },
                  nullptr, "01-ORA-00054: recurso ocupado", 1, true}),
    [](const ::testing::TestParamInfo<FalhaCaso>& info) { return info.param.nome; });

TEST_F(LabelJobTest, AFailureBeforeTheIdIsDrawnCancelsNoEarlierBox)
{
    TEtiqueta e = etiquetaValida();
    e.qtdEtiquetas = 2;
    const test::ScratchDatabase& db = *scratch;
    auto job = executa(e, [&](TGeraEtiquetaTesteira& j, bool secundaria) {
        if (!secundaria) {
            registraImpressa(j.etiqueta.numeroCaixa);
            // Done from the first label's print step, so box 1 is already registered and the
            // insert of box 2 is the first to be refused an id.
            db.exec("revoke usage, update on sequence norva_pcp.sq_lote_entrada from norva_user");
        }
        return true;
    });
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 1);
    // A cancellation here would have hit box 1, whose label is already printed, since box 2 never
    // had an id.
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso"), 0);
    // The id is drawn by the insert itself: the server's refusal is the message.
    ASSERT_EQ(mensagens().size(), 1u);
    EXPECT_TRUE(mensagens()[0].texto.startsWith("Problemas ao gerar Etiqueta Testeira! \r"));
    EXPECT_TRUE(mensagens()[0].texto.contains("sq_lote_entrada"));
    confereCaixas();
}
