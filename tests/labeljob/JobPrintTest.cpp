// The job with its real print step: the layout engine renders the registered box and the
// printer output sends it to a network label printer.

#include "LabelJobFixture.h"
#include "LabelTestSupport.h"
#include "PrinterEmulator.h"

#include <libpq-fe.h>

using namespace norva;
using norva::test::LabelJobTest;

class JobPrintTest : public LabelJobTest
{
protected:
    void SetUp() override
    {
        LabelJobTest::SetUp();
        scratch->exec("INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, sql, ativo)"
                      " VALUES (1, 'CAIXA', 'select numero_caixa, peso from norva_pcp.lote_entrada"
                      " where numero_caixa = :NUMERO_CAIXA', 1);"
                      "INSERT INTO norva_ven.layout_exp_registro (id_layout_exp_registro,"
                      " id_layout_exp, ordem, fixo) VALUES (1, 1, 1, 0);"
                      "INSERT INTO norva_ven.layout_exp_campo (id_layout_exp_campo,"
                      " id_layout_exp_registro, ordem, tipo, conteudo, elimina_espaco_vazio)"
                      " VALUES (1, 1, 1, 'C', 'CX ', 0), (2, 1, 2, 'V', 'NUMERO_CAIXA', 0)");
    }

    TEtiqueta paraImpressora(const QString& designacao) const
    {
        TEtiqueta e = etiquetaValida();
        e.idLayoutImpressao = 1;
        e.idLayoutImpressaoSecundaria = 0;
        e.sqlFixaImpressao.clear();
        e.usaSpoolImpressora = false;
        e.portaImpressora = designacao;
        return e;
    }

    // Ends every session of the test's database but the window's (the job worker's among
    // them) and waits until they are gone, as a dropped network or a server restart would.
    void encerraSessoes() const
    {
        scratch->exec(QStringLiteral("select pg_terminate_backend(pid, 10000) from "
                                     "pg_stat_activity where datname = current_database() and "
                                     "pid <> pg_backend_pid() and pid <> %1")
                          .arg(PQbackendPID(hostConnection)));
    }

    // The box numbers whose labels the printer received, as printed.
    void registraRecebidas(PrinterEmulator& impressora)
    {
        for (const QByteArray& rotulo : impressora.jobsSoFar())
            registraImpressa(QString::fromLatin1(rotulo.mid(3).trimmed()));
    }

    // Label files of their own: parallel test programs draw the same box numbers.
    test::PrivateTemp temp;
};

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
