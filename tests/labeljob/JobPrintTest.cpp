// The job with its real print step: the layout engine renders the registered box and the
// printer output sends it to a network label printer.

#include "LabelJobFixture.h"
#include "LabelTestSupport.h"
#include "PrinterEmulator.h"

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
