// The job with its real print step: the layout engine renders the registered box and the
// printer output sends it to a network label printer.

#include "JobPrintFixture.h"

using namespace norva;
using norva::test::JobPrintTest;

TEST_F(JobPrintTest, TheRegisteredBoxIsRenderedAndSentToThePrinter)
{
    PrinterEmulator impressora;
    auto job = executa(paraImpressora(impressora.designation()), {});
    ASSERT_TRUE(impressora.waitForJobs(1));
    const QString numero = job->Resultado().etiqueta.numeroCaixa;
    EXPECT_EQ(impressora.jobs()[0], ("CX " + numero + "\r\n").toLatin1());
    EXPECT_TRUE(job->Resultado().etiquetaImpressa);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 1);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso"), 0);
    EXPECT_EQ(scratch->count("select count(*) from norva_ven.layout_exp"
                             " where id_layout_exp = 1 and data_utilizacao is not null"),
              1);
    registraImpressa(numero);
    confereCaixas();
}

// Weighings faster than the confirmation pause: each label reaches the printer after the one
// of the box registered before it, never after a later box's.
TEST_F(JobPrintTest, TheNthLabelAtThePrinterIsTheNthBoxs)
{
    test::Ajuste pausa("NORVA_LABELS_CONFIRMATIONPAUSEMS", "800");
    PrinterEmulator impressora;
    std::vector<std::shared_ptr<TGeraEtiquetaTesteira>> jobs;
    for (int i = 0; i < 5; ++i)
        jobs.push_back(
            TGeraEtiquetaTesteira::CriarEtq(paraImpressora(impressora.designation()), false, {}));
    for (const auto& job : jobs)
        aguarda(*job);
    registraRecebidas(impressora);
    EXPECT_EQ(impressas().size(), 5);
    EXPECT_EQ(impressas().join(' '),
              scratch
                  ->scalar("select string_agg(numero_caixa, ' ' order by id_lote_entrada)"
                           " from norva_pcp.lote_entrada")
                  .toString());
    confereContraImpressora(impressora);
}

TEST_F(JobPrintTest, APrinterThatCannotBeReachedCancelsTheBox)
{
    auto job = executa(paraImpressora(test::portaRecusada()), {});
    EXPECT_FALSE(job->Resultado().etiquetaImpressa);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 0);
    EXPECT_EQ(scratch->scalar("select motivo from norva_pcp.lote_entrada_nao_impresso").toString(),
              "04-Falha na impressão");
    ASSERT_FALSE(mensagens().empty());
    EXPECT_TRUE(mensagens().front().som);
    confereCaixas();
}

// A label that cannot be rendered cancels its box, and nothing the label linked to the box
// (its slaughter lots) outlives it.
TEST_F(JobPrintTest, ALabelThatCannotBeRenderedLeavesNothingOfItsBox)
{
    scratch->exec("update norva_ven.layout_exp set ativo = 0 where id_layout_exp = 1");
    PrinterEmulator impressora;
    TEtiqueta e = paraImpressora(impressora.designation());
    e.atualizaLoteAbate = 1;
    e.listaLoteAbate = {{7.0, 4.0}};
    auto job = executa(e, {});
    EXPECT_FALSE(job->Resultado().etiquetaImpressa);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 0);
    EXPECT_TRUE(scratch->scalar("select motivo from norva_pcp.lote_entrada_nao_impresso")
                    .toString()
                    .startsWith("03-"));
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_lote_abate"), 0);
    EXPECT_TRUE(impressora.jobsSoFar().empty());
}

TEST_F(JobPrintTest, AWorkerWhoseSessionEndedBetweenTwoRequestsOpensItAgain)
{
    PrinterEmulator impressora;
    executa(paraImpressora(impressora.designation()), {});
    encerraSessoes();
    auto segundo = executa(paraImpressora(impressora.designation()), {});
    EXPECT_TRUE(segundo->Resultado().etiquetaImpressa);
    EXPECT_TRUE(mensagens().empty()) << textosMensagens().join('|').toStdString();
    registraRecebidas(impressora);
    EXPECT_EQ(impressas().size(), 2);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 2);
    confereCaixas();
}

// The session of the job ends while its second box is being registered (a server restart
// does that to every session): that box is not left in stock without its label, the job
// says why it stopped, and the next request is served on a new session.
TEST_F(JobPrintTest, ASessionLostInTheMiddleOfABatchLeavesNoBoxWithoutItsLabel)
{
    scratch->exec("create sequence public.insercoes;"
                  "create function public.cai_na_segunda() returns trigger language plpgsql"
                  " security definer as $$ begin"
                  " if nextval('public.insercoes') = 2 then"
                  " perform pg_terminate_backend(pg_backend_pid()); end if;"
                  " return new; end $$;"
                  "create trigger cai_na_segunda before insert on norva_pcp.lote_entrada"
                  " for each row execute function public.cai_na_segunda()");
    PrinterEmulator impressora;
    TEtiqueta lote = paraImpressora(impressora.designation());
    lote.qtdEtiquetas = 3;
    auto job = executa(lote, {});
    EXPECT_EQ(job->Resultado().etiqueta.iteracaoEtiquetas, 2) << "the job stopped at the lost box";
    ASSERT_FALSE(mensagens().empty());
    EXPECT_TRUE(mensagens().back().texto.startsWith("Problemas ao gerar Etiqueta Testeira!"));

    executa(paraImpressora(impressora.designation()), {});
    registraRecebidas(impressora);
    EXPECT_EQ(impressas().size(), 2);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 2);
    confereCaixas();
}
