// Faults between the box and its label: printers that take the bytes and do not print them,
// a full label folder, a server restart, sessions that die at chosen statements and a
// station killed in the middle of a label. Each ends with the database checked box by box
// against what the printer really read.

#include "EtiquetasPendentes.h"
#include "EtiquetasPendentesJanela.h"
#include "JobPrintFixture.h"
#include "TrabalhadorEtiquetas.h"

#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <condition_variable>
#include <csignal>
#include <sys/resource.h>

using namespace norva;
using norva::test::Ajuste;
using norva::test::JobPrintTest;

namespace {

struct ImpressoraCaso
{
    const char* nome;
    PrinterEmulator::Mode modo;
};

void PrintTo(const ImpressoraCaso& c, std::ostream* os)
{
    *os << c.nome;
}

// The job's session ends at the statement a trigger sits on, the first `vezes` times it
// runs (every time for 0), as a crashed backend's would.
void derrubaEm(const test::ScratchDatabase& db, const char* momento, int vezes)
{
    db.exec(
        QStringLiteral("create sequence public.quedas;"
                       "create function public.derruba() returns trigger language plpgsql"
                       " security definer as $$ begin"
                       " if %1 = 0 or nextval('public.quedas') <= %1 then"
                       " perform pg_terminate_backend(pg_backend_pid()); end if;"
                       " return coalesce(new, old); end $$;"
                       "create trigger derruba %2 for each row execute function public.derruba()")
            .arg(vezes)
            .arg(QLatin1String(momento)));
}

} // namespace

class ImpressoraDefeituosaTest : public JobPrintTest,
                                 public ::testing::WithParamInterface<ImpressoraCaso>
{
};

// The printer refused the label or reset before reading it whole: the box is cancelled,
// never counted as printed, and the job ends within the bounded wait.
TEST_P(ImpressoraDefeituosaTest, TheBoxIsCancelledAndNeverCountedAsPrinted)
{
    Ajuste prazo("NORVA_PRINT_DELIVERYTIMEOUTMS", "300");
    PrinterEmulator impressora;
    impressora.setMode(GetParam().modo);
    TEtiqueta e = paraImpressora(impressora.designation());
    e.qtdEtiquetas = 2;
    auto job = executa(e, {});
    EXPECT_FALSE(job->Resultado().etiquetaImpressa);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 0);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso"
                             " where motivo = '04-Falha na impressão'"),
              2);
    // A reset may come while the bytes are still being written.
    const QStringList falhas = textosMensagens().filter(
        QRegularExpression("não confirmou o recebimento|Problemas ao enviar dados"));
    EXPECT_EQ(falhas.size(), 2) << textosMensagens().join('|').toStdString();
    impressora.setMode(PrinterEmulator::Mode::Normal);
    confereContraImpressora(impressora);
}

INSTANTIATE_TEST_SUITE_P(
    Impressoras, ImpressoraDefeituosaTest,
    ::testing::Values(ImpressoraCaso{"AcceptAndClose", PrinterEmulator::Mode::AcceptAndClose},
                      ImpressoraCaso{"ReadHalfThenReset",
                                     PrinterEmulator::Mode::ReadHalfThenReset}),
    [](const ::testing::TestParamInfo<ImpressoraCaso>& info) { return info.param.nome; });

// A label file that cannot be written whole (a full folder: the file size limit makes the
// kernel refuse the write as a full disk would) is not sent, and its box is cancelled.
TEST_F(JobPrintTest, AFullLabelFolderCancelsTheBoxAndSendsNothing)
{
    PrinterEmulator impressora;
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    const auto sinalAntes = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cheio{2, antes.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cheio), 0);
    auto job = TGeraEtiquetaTesteira::CriarEtq(paraImpressora(impressora.designation()), false);
    const bool terminou = job->AguardaTermino(120000);
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinalAntes);
    ASSERT_TRUE(terminou);
    EXPECT_FALSE(job->Resultado().etiquetaImpressa);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 0);
    EXPECT_EQ(textosMensagens().filter("Não foi possível gravar o arquivo de etiqueta").size(), 1);
    EXPECT_TRUE(impressora.jobsSoFar().empty());
    confereContraImpressora(impressora);
}

// The server restarts while a label is at the printer: every session ends and new ones are
// refused for a while. The job waits for the server, then records the delivery.
TEST_F(JobPrintTest, AServerRestartedDuringAPrintLosesNeitherTheBoxNorItsDelivery)
{
    std::mutex lock;
    std::condition_variable tentou;
    int tentativas = 0;
    auto anterior = TTrabalhadorEtiquetas::setObservadorReconexao([&](int) {
        std::lock_guard guard(lock);
        ++tentativas;
        tentou.notify_all();
    });
    PrinterEmulator impressora;
    impressora.setMode(PrinterEmulator::Mode::HoldUntilReleased);
    auto job = TGeraEtiquetaTesteira::CriarEtq(paraImpressora(impressora.designation()), false);
    ASSERT_TRUE(impressora.waitForHeld(60000));
    const QString banco = scratch->name();
    // As while the server is down: no session is let in (set from inside the database).
    scratch->exec(QStringLiteral("update pg_database set datallowconn = false where datname = '%1'")
                      .arg(banco));
    encerraSessoes();
    impressora.release();
    {
        std::unique_lock guard(lock);
        EXPECT_TRUE(tentou.wait_for(guard, std::chrono::seconds(60), [&] {
            return tentativas >= 2;
        })) << "the job did not try again while the server was down";
    }
    scratch->exec(QStringLiteral("update pg_database set datallowconn = true where datname = '%1'")
                      .arg(banco));
    aguarda(*job);
    TTrabalhadorEtiquetas::setObservadorReconexao(std::move(anterior));
    EXPECT_TRUE(job->Resultado().etiquetaImpressa);
    EXPECT_TRUE(mensagens().empty()) << textosMensagens().join('|').toStdString();
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 1);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.etiqueta_pendente"), 0);
    impressora.setMode(PrinterEmulator::Mode::Normal);
    confereContraImpressora(impressora);
}

// The job's session dies at one statement; what the box ends as.
struct QuedaCaso
{
    const char* nome;
    const char* momento;   // the trigger that ends the session
    bool impressoraRecusa; // the printer fails, so that the box is cancelled
    int caixas;            // boxes in stock at the end
    int pendentes;         // of which still marked pending
    int canceladas;
};

void PrintTo(const QuedaCaso& c, std::ostream* os)
{
    *os << c.nome;
}

class QuedaTest : public JobPrintTest, public ::testing::WithParamInterface<QuedaCaso>
{
};

TEST_P(QuedaTest, TheBoxIsDeliveredOrCancelledOrShownAsPending)
{
    const QuedaCaso& c = GetParam();
    derrubaEm(*scratch, c.momento, 1);
    PrinterEmulator impressora;
    TEtiqueta e = paraImpressora(impressora.designation());
    if (c.impressoraRecusa)
        impressora.setMode(PrinterEmulator::Mode::AcceptAndClose);
    e.qtdEtiquetas = 2;
    executa(e, {});
    impressora.setMode(PrinterEmulator::Mode::Normal);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), c.caixas);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.etiqueta_pendente"), c.pendentes);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso"),
              c.canceladas);
    confereContraImpressora(impressora);
}

INSTANTIATE_TEST_SUITE_P(
    Quedas, QuedaTest,
    ::testing::Values(
        // The box's transaction is lost: nothing registered, nothing printed.
        QuedaCaso{"AoRegistrarACaixa", "before insert on norva_pcp.lote_entrada", false, 0, 0, 0},
        // The box's transaction is lost with its mark: nothing registered, nothing printed.
        QuedaCaso{"AoMarcarPendente", "before insert on norva_pcp.etiqueta_pendente", false, 0, 0,
                  0},
        // Printed; the delivery is recorded on a new session, and the job goes on.
        QuedaCaso{"AoRegistrarAEntrega", "before delete on norva_pcp.etiqueta_pendente", false, 2,
                  0, 0},
        // The cancellation is repeated on a new session.
        QuedaCaso{"DentroDoCancelamento", "before delete on norva_pcp.lote_entrada", true, 0, 0,
                  2}),
    [](const ::testing::TestParamInfo<QuedaCaso>& info) { return info.param.nome; });

class PendenteTest : public JobPrintTest
{
protected:
    // A box whose label the printer refused and whose cancellation fails on every session.
    double caixaPendente(PrinterEmulator& impressora)
    {
        derrubaEm(*scratch, "before delete on norva_pcp.lote_entrada", 0);
        impressora.setMode(PrinterEmulator::Mode::AcceptAndClose);
        auto job = executa(paraImpressora(impressora.designation()), {});
        impressora.setMode(PrinterEmulator::Mode::Normal);
        scratch->exec("drop trigger derruba on norva_pcp.lote_entrada");
        numero = job->Resultado().etiqueta.numeroCaixa;
        EXPECT_EQ(textosMensagens()
                      .filter("A caixa " + numero + " está sem etiqueta e não pôde ser cancelada")
                      .size(),
                  1)
            << textosMensagens().join('|').toStdString();
        return job->Resultado().etiqueta.idLoteEntradaGerado.toDouble();
    }
    QString numero;
};

TEST_F(PendenteTest, ABoxThatCouldNotBeCancelledIsListedAndReprintedAsItWasRendered)
{
    PrinterEmulator impressora;
    const double id = caixaPendente(impressora);
    TEtiquetasPendentes pendentes(*database, "ESTACAO01");
    const auto lista = pendentes.Lista();
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].numeroCaixa, numero);
    EXPECT_TRUE(lista[0].podeReimprimir);
    EXPECT_FALSE(lista[0].impressaoIncerta) << "the printer refused it: no label came out";
    EXPECT_EQ(lista[0].motivo(), "A etiqueta não chegou à impressora");
    EXPECT_EQ(lista[0].produto, "P500 - PICANHA");
    EXPECT_EQ(lista[0].pesoLiquido, 12.5);
    EXPECT_TRUE(TEtiquetasPendentes(*database, "OUTRA").Lista().empty());

    EXPECT_EQ(pendentes.Reimprime(id), TEntrega::Entregue);
    ASSERT_TRUE(impressora.waitForJobs(1));
    EXPECT_EQ(impressora.jobs().back(), ("CX " + numero + "\r\n").toLatin1());
    EXPECT_EQ(scratch->count("select reimpressao from norva_pcp.lote_entrada"), 1);
    EXPECT_TRUE(pendentes.Lista().empty());
    confereContraImpressora(impressora);
}

TEST_F(PendenteTest, APendingBoxCancelledFromTheListCarriesTheReason)
{
    PrinterEmulator impressora;
    const double id = caixaPendente(impressora);
    TEtiquetasPendentes pendentes(*database, "ESTACAO01");
    pendentes.Cancela(id);
    EXPECT_TRUE(pendentes.Lista().empty());
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 0);
    EXPECT_EQ(scratch->scalar("select motivo from norva_pcp.lote_entrada_nao_impresso").toString(),
              "04-Falha na impressão");
    confereContraImpressora(impressora);
}

TEST_F(PendenteTest, AReprintThePrinterDoesNotConfirmKeepsTheMark)
{
    Ajuste prazo("NORVA_PRINT_DELIVERYTIMEOUTMS", "300");
    PrinterEmulator impressora;
    const double id = caixaPendente(impressora);
    impressora.setMode(PrinterEmulator::Mode::ReadHalfThenReset);
    TEtiquetasPendentes pendentes(*database, "ESTACAO01");
    EXPECT_EQ(pendentes.Reimprime(id), TEntrega::Falhou);
    EXPECT_EQ(pendentes.Lista().size(), 1u);
    EXPECT_EQ(scratch->count("select reimpressao from norva_pcp.lote_entrada"), 0);
    impressora.setMode(PrinterEmulator::Mode::Normal);
    confereContraImpressora(impressora);
}

// The station process itself: killed with SIGKILL while its label is at the printer, then
// started again. The same test program plays the station when these variables are set.
namespace {

const char* const kEstacaoConexao = "NORVA_TEST_ESTACAO_CONEXAO";
const char* const kEstacaoImpressora = "NORVA_TEST_ESTACAO_IMPRESSORA";
const char* const kEstacaoRecupera = "NORVA_TEST_ESTACAO_RECUPERA";

} // namespace

class EstacaoTest : public JobPrintTest
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kEstacaoConexao))
            GTEST_SKIP() << "run by EstacaoMortaTest as the station process";
        qputenv("NORVA_LABELS_CONFIRMATIONPAUSEMS", "0");
        FormatSettings::setDecimalSeparator(QLatin1Char('.'));
        FormatSettings::setThousandSeparator(QLatin1Char(','));
        // The session the host hands over for the operator's login.
        hostConnection = test::connectAsHost(qEnvironmentVariable(kEstacaoConexao));
        database = std::make_unique<TDatabase>(QStringLiteral("Data_Base"));
        database->adoptHandle(hostConnection);
        // The parent reads what the operator was told.
        setMensagemPadraoHandler([](const QString& texto, int, bool) {
            std::printf("MENSAGEM: %s\n", texto.toUtf8().constData());
            std::fflush(stdout);
        });
    }
    void TearDown() override
    {
        TGeraEtiquetaTesteira::AguardaTodos();
        setMensagemPadraoHandler({});
        database.reset();
        PQfinish(hostConnection);
    }
};

TEST_F(EstacaoTest, ImprimeUmaEtiqueta)
{
    auto job = TGeraEtiquetaTesteira::CriarEtq(
        paraImpressora(qEnvironmentVariable(kEstacaoImpressora)), false);
    ASSERT_TRUE(job->AguardaTermino(600000));
    if (qEnvironmentVariableIsSet(kEstacaoRecupera)) {
        // The operator reprints what the start showed him.
        TEtiquetasPendentes pendentes(*database, "ESTACAO01");
        for (const TCaixaPendente& c : pendentes.Lista())
            EXPECT_EQ(pendentes.Reimprime(c.idLoteEntrada), TEntrega::Entregue);
    }
}

class EstacaoMortaTest : public JobPrintTest
{
protected:
    void roda(bool recupera, QProcess& estacao, const QString& impressora)
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(kEstacaoConexao, scratch->operatorConnInfo());
        ambiente.insert(kEstacaoImpressora, impressora);
        ambiente.insert("NORVA_PRINT_DELIVERYTIMEOUTMS", "600000");
        if (recupera)
            ambiente.insert(kEstacaoRecupera, "1");
        estacao.setProcessEnvironment(ambiente);
        estacao.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        estacao.start(QCoreApplication::applicationFilePath(),
                      {"--gtest_filter=EstacaoTest.ImprimeUmaEtiqueta"});
        EXPECT_TRUE(estacao.waitForStarted());
    }
};

TEST_F(EstacaoMortaTest, AStationKilledDuringALabelShowsItsBoxAtTheNextStart)
{
    PrinterEmulator impressora;
    impressora.setMode(PrinterEmulator::Mode::NeverRead);
    QProcess primeira;
    roda(false, primeira, impressora.designation());
    // Connected to the printer: the box and its mark are committed.
    ASSERT_TRUE(impressora.waitForConnections(1, 120000));
    ::kill(pid_t(primeira.processId()), SIGKILL);
    ASSERT_TRUE(primeira.waitForFinished(60000));
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 1);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.etiqueta_pendente"
                             " where nome_terminal = 'ESTACAO01'"),
              1);
    const QString morta =
        scratch->scalar("select numero_caixa from norva_pcp.lote_entrada").toString();

    impressora.setMode(PrinterEmulator::Mode::Normal);
    QProcess segunda;
    roda(true, segunda, impressora.designation());
    ASSERT_TRUE(segunda.waitForFinished(300000));
    const QString saida = QString::fromUtf8(segunda.readAllStandardOutput());
    EXPECT_EQ(segunda.exitCode(), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains("MENSAGEM: Caixas aguardando etiqueta neste terminal: " + morta))
        << saida.toStdString();
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 2);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada where reimpressao = 1"),
              1);
    confereContraImpressora(impressora);
}

TEST_F(PendenteTest, TheWindowListsThePendingBoxAndItsButtonResolvesIt)
{
    PrinterEmulator impressora;
    caixaPendente(impressora);
    TF_EtiquetasPendentes janela(*database, "ESTACAO01");
    ASSERT_EQ(janela.grdPendentes->rowCount(), 1);
    EXPECT_EQ(janela.grdPendentes->item(0, 0)->text(), numero);
    janela.btnReimprimir->click();
    // Printed on the label worker; the list reads itself again on its answer.
    QTRY_COMPARE_WITH_TIMEOUT(janela.grdPendentes->rowCount(), 0, 60000);
    EXPECT_FALSE(janela.btnReimprimir->isEnabled());
    EXPECT_FALSE(janela.btnCancelar->isEnabled());
    ASSERT_TRUE(impressora.waitForJobs(1));
    EXPECT_EQ(impressora.jobs().back(), ("CX " + numero + "\r\n").toLatin1());
    confereContraImpressora(impressora);
}
