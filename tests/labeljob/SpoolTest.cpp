// Printing through the test cupsd (scripts/services/cups.sh): its default queue sends raw
// to NORVA_TEST_CUPS_PRINTER_PORT, where each test runs its printer emulator.
#include "ImpressoraTexto.h"
#include "LabelTestSupport.h"
#include "PrinterEmulator.h"
#include "TestDatabase.h"

#include <QProcess>
#include <atomic>
#include <thread>
#include <unistd.h>

using namespace norva;
using namespace norva::test;

namespace {

// An ASSERT returns only from this function, not from the test or fixture method that called it.
// After a failed command the caller goes on, with the failure already recorded and the command's
// stderr in the report.
void cups(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    ASSERT_TRUE(p.waitForFinished(20000)) << programa.toStdString();
    ASSERT_EQ(p.exitCode(), 0) << programa.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
}

// Latin-1 bytes: E7 is ç, FA is ú and E3 is ã. The literal is split before "car" because c and a
// are hexadecimal digits and would otherwise be read as part of the \xFA escape. The CR LF after
// each piece lets the tests tell a raw copy from output rebuilt line by line.
const QByteArray kArquivo("^XA^FDA\xE7\xFA"
                          "car\r\n^FDP\xE3o\r\n^XZ\r\n");

} // namespace

class SpoolTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        fila = qEnvironmentVariable("NORVA_TEST_CUPS_QUEUE");
        const int porta = qEnvironmentVariableIntValue("NORVA_TEST_CUPS_PRINTER_PORT");
        ASSERT_FALSE(fila.isEmpty()) << "run through scripts/test.sh (cupsd)";
        impressora = std::make_unique<PrinterEmulator>(quint16(porta));
    }
    // The default queue outlives a test, so it is enabled and set to accept again here, where it
    // also happens after a failed assertion. Otherwise one test that stops or rejects it would
    // break those after it. The emulator goes last, which frees its port for the next test.
    void TearDown() override
    {
        cups("cupsenable", {fila});
        cups("cupsaccept", {fila});
        for (const QString& f : criadas)
            cups("lpadmin", {"-x", f});
        impressora.reset();
        DbTest::TearDown();
    }
    // A raw queue of our own, named so that it is unique on the test cupsd.
    QString novaFila(const QString& prefixo, const PrinterEmulator& destino)
    {
        // The process id keeps parallel runs apart. Within one test the prefix must differ from
        // call to call, or lpadmin would change the existing queue instead of adding one.
        const QString nome = QStringLiteral("%1_%2").arg(prefixo).arg(getpid());
        // After -p, the -E option enables the new queue and makes it accept jobs. Without it the
        // queue would start out stopped.
        cups("lpadmin",
             {"-p", nome, "-E", "-v", QStringLiteral("socket://127.0.0.1:%1").arg(destino.port())});
        criadas << nome;
        return nome;
    }

    PrivateTemp temp;
    MessageRecorder mensagens;
    QString fila;
    QStringList criadas;
    std::unique_ptr<PrinterEmulator> impressora;
};

TEST_F(SpoolTest, FileArrivesByteForByteOnTheDefaultDestination)
{
    // With no printer chosen by the test, the current one is the default queue of the spooler.
    EXPECT_EQ(ImpressoraAtual(), fila);
    EXPECT_EQ(ImprimeSpool(temp.file("etq", kArquivo)), 0);
    ASSERT_TRUE(impressora->waitForJobs(1, 20000));
    EXPECT_EQ(impressora->jobs()[0], kArquivo);
    EXPECT_TRUE(mensagens.mensagens().empty());
}

TEST_F(SpoolTest, GenericInAnyCaseGoesToTheDestinationByNameAndStaysCurrent)
{
    PrinterEmulator zebra;
    const QString nome = novaFila("Zebra_Generic", zebra);
    EXPECT_EQ(ImprimePorta(temp.file("etq", kArquivo), "gEnErIc"), 0);
    ASSERT_TRUE(zebra.waitForJobs(1, 20000));
    // Through the generic port the text arrives as UTF-8 and without its line ends, unlike the raw
    // copy that ImprimeSpool sends.
    EXPECT_EQ(zebra.jobs()[0], QByteArray("^XA^FDAçúcar^FDPão^XZ"));
    EXPECT_EQ(ImpressoraAtual(), nome);

    // No printer is named here: the file follows the current printer, which the generic port has
    // just changed. It arrives untouched, with its Latin-1 bytes and CR LF.
    EXPECT_EQ(ImprimeSpool(temp.file("etq2", kArquivo)), 0);
    ASSERT_TRUE(zebra.waitForJobs(2, 20000));
    EXPECT_EQ(zebra.jobs()[1], kArquivo);
    EnviaImpressora("Coxão", "GENERIC");
    ASSERT_TRUE(zebra.waitForJobs(3, 20000));
    EXPECT_EQ(zebra.jobs()[2], QByteArray("Coxão"));
    // The default queue must have received nothing, which shows that none of the three jobs was
    // sent to both printers.
    EXPECT_TRUE(entreguesPelaFila(*impressora, fila).empty());
}

TEST_F(SpoolTest, StoppedQueueFailsWithTheSpoolersCode)
{
    // A stopped queue may still accept jobs, so acceptance alone must not count as success: the
    // call has to report failure.
    cups("cupsdisable", {fila});
    const int codigo = ImprimeSpool(temp.file("etq", kArquivo));
    EXPECT_NE(codigo, 0);
    const auto m = mensagens.mensagens();
    ASSERT_EQ(m.size(), 1u);
    // The number in the message must be the very code that was returned, not just some nonzero
    // value.
    EXPECT_EQ(
        m[0].texto,
        "Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo Técnico do Erro => " +
            QString::number(codigo));
    EXPECT_EQ(m[0].fonte, 9);
    EXPECT_TRUE(m[0].som);
}

TEST_F(SpoolTest, RejectingQueueFailsToo)
{
    // Here the queue still runs but refuses new jobs, so the failure comes at submission. Only the
    // start of the message is compared, which leaves the code open.
    cups("cupsreject", {fila});
    EXPECT_NE(ImprimeSpool(temp.file("etq", kArquivo)), 0);
    ASSERT_EQ(mensagens.mensagens().size(), 1u);
    EXPECT_TRUE(
        mensagens.mensagens()[0].texto.startsWith("Problemas ao adicionar a impressão na fila"));
}

TEST_F(SpoolTest, UnknownPrinterNamesLpt1)
{
    // No queue has this name, so the failure is reported as a missing printer, with a text that
    // carries no spooler code.
    setImpressoraAtual("nao_instalada");
    EXPECT_NE(ImprimeSpool(temp.file("etq", kArquivo)), 0);
    const auto m = mensagens.mensagens();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].texto,
              "Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma "
              "ou use impressão diretamente para porta da Impressora selecionando por exemplo a "
              "porta \"LPT1\"!");
    EXPECT_EQ(m[0].fonte, 9);
}

TEST_F(SpoolTest, StoppedQueueCancelsTheBoxWith04)
{
    // The smallest layout that prints something: layout 10, one record and one field holding X.
    // The id must match idLayoutImpressao below.
    scratch->exec("INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, sql, novo_layout) "
                  "VALUES (10, 'CAIXA', 'select 1 as um', 0)");
    scratch->exec("INSERT INTO norva_ven.layout_exp_registro VALUES (1, 10, 1, 0)");
    scratch->exec(
        "INSERT INTO norva_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, "
        "ordem, tipo, conteudo) VALUES (1, 1, 1, 'C', 'X')");
    cups("cupsdisable", {fila});
    TEtiqueta dados;
    dados.idLayoutImpressao = 10;
    dados.numeroCaixa = "000900";
    dados.usaSpoolImpressora = true;
    FakeHooks job;
    TLayoutEngine engine(dados, TDatabase::byName(TDatabase::moduleName()), job);
    TResultadoLayoutEtiqueta resultado;
    EXPECT_FALSE(imprimeComoJob(engine, job, false, resultado));
    // The spooler's failure must reach the job as exactly one cancellation, besides the single
    // message to the user.
    EXPECT_EQ(job.cancelamentos, QStringList{"04-Falha na impressão"});
    ASSERT_EQ(mensagens.mensagens().size(), 1u);
    EXPECT_TRUE(
        mensagens.mensagens()[0].texto.startsWith("Problemas ao adicionar a impressão na fila"));
}

TEST_F(SpoolTest, TextDevicePrintsTheLinesOnTheCurrentPrinter)
{
    EXPECT_EQ(ImprimePorta(temp.file("etq", kArquivo), "PRN"), 0);
    ASSERT_TRUE(impressora->waitForJobs(1, 20000));
    // The text device writes UTF-8 and joins the lines like the generic port, but closes the
    // output with one CR LF.
    EXPECT_EQ(impressora->jobs()[0], QByteArray("^XA^FDAçúcar^FDPão^XZ\r\n"));
}

TEST_F(SpoolTest, QPrinterTextDevicePrintsADocumentOnTheCurrentPrinter)
{
    InstalaImpressoraTextoQPrinter();
    EXPECT_EQ(ImprimePorta(temp.file("etq", kArquivo), "TSPRN"), 0);
    // The text device is put back before the assertion that may end the test, so that later tests
    // don't inherit the QPrinter one.
    setDispositivoTexto({});
    ASSERT_TRUE(impressora->waitForJobs(1, 30000));
    // The job is a rendered document, so its bytes are not the file's, and only its presence is
    // checked.
    EXPECT_FALSE(impressora->jobs()[0].isEmpty());
    EXPECT_TRUE(mensagens.mensagens().empty());
}

// Queued is not printed: a job the spooler cancels while it prints is a failure.
TEST_F(SpoolTest, AJobCancelledInTheSpoolerIsAFailure)
{
    // The emulator holds the job open, which keeps it printing long enough to be cancelled.
    impressora->setMode(PrinterEmulator::Mode::HoldUntilReleased);
    std::atomic<int> codigo{-1};
    // The call waits for the outcome of the job, so it needs its own thread while this one
    // cancels.
    std::thread envio([&] { codigo = ImprimeSpoolDados(kArquivo); });
    // The result is kept and asserted only after the join. An ASSERT that returned earlier would
    // destroy a joinable thread, and that terminates the whole test program.
    const bool segura = impressora->waitForHeld(20000);
    cups("cancel", {"-a", fila});
    impressora->release();
    envio.join();
    ASSERT_TRUE(segura);
    EXPECT_NE(codigo.load(), 0);
    const auto m = mensagens.mensagens();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].texto.startsWith("Problemas ao escalonar impressão na fila de Impressão!"));
}
