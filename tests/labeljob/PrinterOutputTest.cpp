/*
 * Sends labels to a PrinterEmulator, to files and to the text device, and compares the bytes that
 * arrived, the result returned and the messages recorded. ImprimePorta takes a label file,
 * ImprimePortaDados and EntregaPortaDados its bytes, EnviaEtiqueta a rendered label; these report
 * by result and, for most failures, a message. EnviaImpressora takes text and throws an Exception
 * instead. Environment settings and the text device are shared by the whole process, so a test
 * that changes them must put them back.
 */
#include "Exceptions.h"
#include "LabelTestSupport.h"
#include "PrinterEmulator.h"

#include <gmock/gmock.h>

#include <QDir>
#include <QTcpServer>

using namespace norva;
using namespace norva::test;

namespace {

// A file that cannot be opened gives an empty array, so a missing output shows up as a failed
// comparison.
QByteArray leArquivo(const QString& caminho)
{
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Three label lines in Windows-1252, as the layout engine writes them.
const QByteArray kArquivo("^XA^FDA\xE7\xFA"
                          "car\r\n^FDP\xE3o\r\n^XZ\r\n");
// The line ends between the lines are gone and one CR LF closes the job. The literal is split
// before "car" because a hex escape takes in every hex digit that follows: \xFAca would be read as
// a single escape.
const QByteArray kUnidas("^XA^FDA\xE7\xFA"
                         "car^FDP\xE3o^XZ\r\n");

} // namespace

// GoogleTest builds a fresh fixture for each test, so job and message counts start at zero.
// Members are destroyed in reverse order, which keeps the temporary folder until the emulator is
// gone.
class PrinterOutputTest : public ::testing::Test
{
protected:
    PrivateTemp temp;
    MessageRecorder mensagens;
    PrinterEmulator impressora;
};

TEST_F(PrinterOutputTest, PortGetsTheLinesJoinedAndOneLineEnd)
{
    EXPECT_EQ(ImprimePorta(temp.file("etq", kArquivo), impressora.designation()), 0);
    // Asserted because the next line indexes the job list, which may still be empty when the wait
    // gives up.
    ASSERT_TRUE(impressora.waitForJobs(1));
    EXPECT_EQ(impressora.jobs()[0], kUnidas);
    EXPECT_TRUE(mensagens.mensagens().empty());
}

TEST_F(PrinterOutputTest, ANameMappedToANetworkPrinterReachesIt)
{
    // The variable carries the device name in capitals while the port is passed in small letters;
    // the lookup has to bridge that.
    qputenv("NORVA_DEVICES_ETIQUETADORA", impressora.designation().toUtf8());
    EXPECT_EQ(ImprimePorta(temp.file("etq", kArquivo), "etiquetadora"), 0);
    // Removed before the assertions: a failed ASSERT leaves the test at once and would leave the
    // name mapped for the tests after it.
    qunsetenv("NORVA_DEVICES_ETIQUETADORA");
    ASSERT_TRUE(impressora.waitForJobs(1));
    EXPECT_EQ(impressora.jobs()[0], kUnidas);
    EXPECT_TRUE(mensagens.mensagens().empty());
}

TEST_F(PrinterOutputTest, DeviceFileGetsTheSameBytes)
{
    // An ordinary file takes the place of a device node, so the bytes can be read back.
    const QString dispositivo = temp.path() + "/lp0";
    EXPECT_EQ(ImprimePorta(temp.file("etq", kArquivo), dispositivo), 0);
    EXPECT_EQ(leArquivo(dispositivo), kUnidas);
}

TEST_F(PrinterOutputTest, LowerCasePrnIsAFileOfThatName)
{
    // "prn" is a relative path here, so the file lands in the current directory, which is moved to
    // the temporary folder for the call.
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(temp.path());
    bool textoUsado = false;
    // The assignment both records the call and returns true, so a wrong turn to the text device
    // would look like a success and be caught by the flag alone.
    auto antes = setDispositivoTexto([&](const QStringList&) { return textoUsado = true; });
    EXPECT_EQ(ImprimePorta(temp.file("etq", kArquivo), "prn"), 0);
    // Must come before textoUsado goes out of scope, since the installed lambda holds a reference
    // to it.
    setDispositivoTexto(antes);
    QDir::setCurrent(anterior);
    EXPECT_FALSE(textoUsado);
    EXPECT_EQ(leArquivo(temp.path() + "/prn"), kUnidas);
}

TEST_F(PrinterOutputTest, PrnAndTsprnPrintTheTextAsLinesOnTheTextDevice)
{
    // One entry for each call to the device, each a list of lines. The file's Windows-1252 bytes
    // arrive decoded, E7 FA as "çú", and its three lines as a single one without a line end.
    QList<QStringList> impressos;
    auto antes = setDispositivoTexto([&](const QStringList& l) {
        impressos << l;
        return true;
    });
    EXPECT_EQ(ImprimePorta(temp.file("etq", kArquivo), "PRN"), 0);
    EXPECT_EQ(ImprimePorta(temp.file("etq", kArquivo), "TSPRN"), 0);
    EnviaImpressora("Coxão", "TSPRN");
    setDispositivoTexto(antes);
    ASSERT_EQ(impressos.size(), 3);
    EXPECT_EQ(impressos[0], QStringList{"^XA^FDAçúcar^FDPão^XZ"});
    EXPECT_EQ(impressos[1], impressos[0]);
    EXPECT_EQ(impressos[2], QStringList{"Coxão"});
}

TEST_F(PrinterOutputTest, EmptyFileSendsNothingAndSucceeds)
{
    // A file of nothing but line ends is empty once its lines are joined, so it is treated like
    // the file of no bytes: result 0 and no job.
    EXPECT_EQ(ImprimePorta(temp.file("vazio", ""), impressora.designation()), 0);
    EXPECT_EQ(ImprimePorta(temp.file("linhas", "\r\n\r\n"), impressora.designation()), 0);
    EXPECT_TRUE(impressora.jobsSoFar().empty());
    EXPECT_TRUE(mensagens.mensagens().empty());
}

TEST_F(PrinterOutputTest, MissingFileFailsWithoutMessage)
{
    // A missing label file and a failing port both give a result other than 0; only the failing
    // port also shows a message.
    EXPECT_NE(ImprimePorta(temp.path() + "/nao_existe", impressora.designation()), 0);
    EXPECT_TRUE(impressora.jobsSoFar().empty());
    EXPECT_TRUE(mensagens.mensagens().empty());
}

// A port that must fail and the message expected for it, in which %1 stands for the port.
struct FalhaCase
{
    const char* porta; // "RECUSADA": a TCP port nobody listens on
    const char* mensagem;
    friend void PrintTo(const FalhaCase& c, std::ostream* os) { *os << '"' << c.porta << '"'; }
};

// Takes the parameter through WithParamInterface because TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class PortFailureTest : public PrinterOutputTest, public ::testing::WithParamInterface<FalhaCase>
{
};

TEST_P(PortFailureTest, ShowsTheStepsMessageAndFails)
{
    // The refused port is known only at run time, so the table holds a marker that is replaced
    // here, before the port is used both for printing and in the expected text.
    QString porta = QString::fromUtf8(GetParam().porta);
    if (porta == "RECUSADA")
        porta = portaRecusada();
    EXPECT_NE(ImprimePorta(temp.file("etq", kArquivo), porta), 0);
    const auto m = mensagens.mensagens();
    ASSERT_EQ(m.size(), 1u);
    // The message of the failed write has no %1; arg() then returns the text unchanged.
    EXPECT_EQ(m[0].texto, QString::fromUtf8(GetParam().mensagem).arg(porta));
    EXPECT_EQ(m[0].fonte, 20);
    EXPECT_TRUE(m[0].som);
}

// The message tells which step failed. A refused connection or a path that does not exist is an
// open failure; a network address lacking its port or host, a folder and a blank name get the
// "conexão" wording. /dev/full opens normally and refuses the write, so it reaches the last step.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortFailureTest,
    ::testing::Values(
        FalhaCase{"RECUSADA", "Problemas ao abrir a porta %1 da impressora !"},
        FalhaCase{"/nao/existe/lp0", "Problemas ao abrir a porta %1 da impressora !"},
        FalhaCase{"tcp://127.0.0.1", "Problemas ao abrir conexão com a porta %1 da impressora !"},
        FalhaCase{"tcp://:9100", "Problemas ao abrir conexão com a porta %1 da impressora !"},
        FalhaCase{"/tmp", "Problemas ao abrir conexão com a porta %1 da impressora !"},
        FalhaCase{"   ", "Problemas ao abrir conexão com a porta %1 da impressora !"},
        FalhaCase{"/dev/full", "Problemas ao enviar dados para a impressora !"}));

TEST_F(PrinterOutputTest, FailingTextDeviceIsAnOpenFailure)
{
    // Two calls fail below but one message is recorded: ImprimePorta shows its failure,
    // EnviaImpressora throws and leaves showing it to the caller.
    auto antes = setDispositivoTexto([](const QStringList&) { return false; });
    EXPECT_NE(ImprimePorta(temp.file("etq", kArquivo), "PRN"), 0);
    EXPECT_THROW(EnviaImpressora("x", "TSPRN"), Exception);
    setDispositivoTexto(antes);
    const auto m = mensagens.mensagens();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].texto, "Problemas ao abrir a porta PRN da impressora !");
}

TEST_F(PrinterOutputTest, DirectTextGoesAsUtf8WithALineEnd)
{
    // Unlike a label file, whose bytes pass unconverted, this text is encoded as UTF-8, and it
    // gets the CR LF that it lacks.
    EnviaImpressora("^XA^FDCoração ÿ €^XZ", impressora.designation());
    ASSERT_TRUE(impressora.waitForJobs(1));
    EXPECT_EQ(impressora.jobs()[0], QByteArray("^XA^FDCoração ÿ €^XZ\r\n"));
}

TEST_F(PrinterOutputTest, DirectTextOfBlanksSendsNothing)
{
    EXPECT_NO_THROW(EnviaImpressora(" \t\r\n ", impressora.designation()));
    // The port would refuse the connection, so the absence of an exception shows that empty text
    // returns before any port is opened.
    EXPECT_NO_THROW(EnviaImpressora("", portaRecusada()));
    EXPECT_TRUE(impressora.jobsSoFar().empty());
}

TEST_F(PrinterOutputTest, DirectTextFailureRaisesOneMessageAndShowsNone)
{
    const QString porta = portaRecusada();
    // For a refused port this text says "abrir conexão com a porta", where ImprimePorta says
    // "abrir a porta"; the two wordings are not interchangeable.
    try {
        EnviaImpressora("^XA^XZ", porta);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(),
                  "Problemas ao abrir conexão com a porta " + porta + " da impressora !");
    }
    EXPECT_TRUE(mensagens.mensagens().empty());
}

TEST_F(PrinterOutputTest, LargeLabelArrivesWhole)
{
    // Each line is 28 bytes with its CR LF, about 1.1 MB in all. Joining takes 2 bytes from each
    // of the 40000 lines and adds 2 at the end: 1120000 - 80000 + 2 = 1040002.
    QByteArray grande;
    for (int i = 0; i < 40000; ++i)
        grande += "^FO10,10^GFA,4,4,1,FFFF^FS\r\n";
    EXPECT_EQ(ImprimePorta(temp.file("grande", grande), impressora.designation()), 0);
    ASSERT_TRUE(impressora.waitForJobs(1));
    EXPECT_EQ(impressora.jobs()[0].size(), grande.size() - 2 * 40000 + 2);
}

TEST_F(PrinterOutputTest, TheLabelFolderIsPrivateAndAFolderInItsPlaceThatIsNotIsRefused)
{
    // cleanPath drops a trailing slash if there is one, so that the link made further down can
    // take exactly this name.
    const QString pasta = QDir::cleanPath(PastaEtiquetas());
    ASSERT_TRUE(QDir().mkpath(pasta));
    // The folder is first opened to group and others, so the test shows that writing a label
    // narrows a folder that already exists, and not merely that a new one is created private.
    QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                     QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                     QFile::ExeOther);
    const QString arquivo = GravaArquivoEtiqueta("7", kArquivo);
    EXPECT_EQ(leArquivo(arquivo), kArquivo);
    // The bits of the owner and of the current user are masked out; whatever remains belongs to
    // group or others and must be none.
    EXPECT_EQ(QFileInfo(pasta).permissions() &
                  ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser | QFile::ReadOwner |
                    QFile::WriteOwner | QFile::ExeOwner),
              QFile::Permissions())
        << "group and others were left a way in";

    // A link put in its place, say to a folder another user controls.
    ASSERT_TRUE(QDir(pasta).removeRecursively());
    // The link leads to a folder that exists and can be written, so the refusal has to come from
    // its being a link.
    ASSERT_TRUE(QFile::link(temp.path(), pasta));
    EXPECT_THROW(GravaArquivoEtiqueta("8", kArquivo), Exception);
}

TEST_F(PrinterOutputTest, ARenderedLabelIsSentFromMemoryAndItsFileRemoved)
{
    TEtiquetaRenderizada etiqueta;
    etiqueta.modo = TEtiquetaRenderizada::TModo::Arquivo;
    etiqueta.arquivo = kArquivo;
    etiqueta.porta = impressora.designation();
    etiqueta.numeroCaixa = "00000042";
    QString arquivo;
    // The second argument receives the path the label was written to, which the checks below need
    // because the file is gone by then. It may be left out, as in the second delivery.
    EXPECT_EQ(EnviaEtiqueta(etiqueta, &arquivo), TEntrega::Entregue);
    ASSERT_TRUE(impressora.waitForJobs(1));
    EXPECT_EQ(impressora.jobs()[0], kUnidas);
    EXPECT_EQ(QFileInfo(arquivo).fileName(), "etiqueta_00000042");
    EXPECT_FALSE(QFileInfo::exists(arquivo));

    // The same label again, now to a port that refuses it: the result is Falhou, a certain
    // failure, as no byte could reach a printer.
    etiqueta.porta = portaRecusada();
    EXPECT_EQ(EnviaEtiqueta(etiqueta), TEntrega::Falhou);
    ASSERT_EQ(mensagens.mensagens().size(), 1u);
    EXPECT_EQ(mensagens.mensagens()[0].texto,
              "Problemas ao abrir a porta " + etiqueta.porta + " da impressora !");
}

namespace {

// What the sender can know (entrega) is kept apart from what the printer really read (inteira),
// since an uncertain delivery may go with either.
struct EntregaCaso
{
    const char* nome;
    PrinterEmulator::Mode modo;
    qsizetype bytes;  // of the label; 0: the three-line label
    TEntrega entrega; // how the delivery ends
    bool inteira;     // the printer read the whole label
};

void PrintTo(const EntregaCaso& c, std::ostream* os)
{
    *os << c.nome;
}

} // namespace

class UnconfirmedDeliveryTest : public PrinterOutputTest,
                                public ::testing::WithParamInterface<EntregaCaso>
{
};

// Bytes the local socket accepted are not a printed label: only a printer that read them
// all and closed its side confirms one. Yet a printer that took every byte may print it:
// only a printer that cannot have the whole label has certainly not printed it.
TEST_P(UnconfirmedDeliveryTest, TellsACertainFailureFromAnUncertainOne)
{
    const EntregaCaso& c = GetParam();
    // A printer that stays silent is waited for until this time runs out; 300 ms keeps those cases
    // short.
    Ajuste prazo("NORVA_PRINT_DELIVERYTIMEOUTMS", "300");
    // The big label's own time is short, so that the test is.
    Ajuste taxa("NORVA_PRINT_MINIMUMRATEBYTESPERSECOND", "1000000000");
    // The big label is a single line that already ends in CR LF, so joining leaves it as it is and
    // the expected bytes equal the input.
    const QByteArray rotulo = c.bytes ? QByteArray(c.bytes, 'Z') + "\r\n" : kArquivo;
    const QByteArray unidas = c.bytes ? rotulo : kUnidas;
    impressora.setMode(c.modo);
    EXPECT_EQ(EntregaPortaDados(rotulo, impressora.designation()), c.entrega);
    const auto m = mensagens.mensagens();
    ASSERT_EQ(m.size(), 1u);
    const QString porta = impressora.designation();
    if (c.entrega == TEntrega::Incerta) {
        EXPECT_EQ(m[0].texto, "A impressora " + porta +
                                  " recebeu a etiqueta, mas não confirmou a impressão: ela pode "
                                  "ter sido impressa !");
    } else {
        // A reset may come while the bytes are still being written.
        EXPECT_THAT(m[0].texto.toStdString(),
                    ::testing::AnyOf(
                        ("A impressora " + porta + " não confirmou o recebimento da etiqueta !")
                            .toStdString(),
                        std::string("Problemas ao enviar dados para a impressora !")));
    }
    EXPECT_TRUE(m[0].som);
    // Only now may a held connection go on: released earlier, the printer could confirm the label
    // and the case would no longer be uncertain.
    impressora.release();
    impressora.setMode(PrinterEmulator::Mode::Normal);
    // Counts the jobs that equal the whole label, so a half-read job does not count as one.
    int inteiras = 0;
    for (const QByteArray& lido : impressora.jobsSoFar())
        inteiras += lido == unidas;
    EXPECT_EQ(inteiras, c.inteira ? 1 : 0);
}

// 32 << 20 is 33554432 bytes. At 20 kB/s a label of that size would be allowed some 28 minutes; at
// the rate set in the test it adds about 34 ms.
INSTANTIATE_TEST_SUITE_P(
    Impressoras, UnconfirmedDeliveryTest,
    ::testing::Values(
        EntregaCaso{"AcceptAndClose", PrinterEmulator::Mode::AcceptAndClose, 0, TEntrega::Falhou,
                    false},
        EntregaCaso{"ReadHalfThenReset", PrinterEmulator::Mode::ReadHalfThenReset, 0,
                    TEntrega::Falhou, false},
        // Its system took every byte; the printer may still read and print them.
        EntregaCaso{"NeverReadASmallLabel", PrinterEmulator::Mode::NeverRead, 0, TEntrega::Incerta,
                    false},
        // More than its buffers hold: the rest is dropped, so it never gets the whole label.
        EntregaCaso{"NeverReadABigLabel", PrinterEmulator::Mode::NeverRead, 32 << 20,
                    TEntrega::Falhou, false},
        EntregaCaso{"ReadAllThenHold", PrinterEmulator::Mode::HoldUntilReleased, 0,
                    TEntrega::Incerta, true}),
    [](const ::testing::TestParamInfo<EntregaCaso>& info) { return info.param.nome; });

TEST(PrazoEntregaTest, TheLabelsSizeCountsAtTheMinimumRate)
{
    Ajuste base("NORVA_PRINT_DELIVERYTIMEOUTMS", "5000");
    EXPECT_EQ(PrazoEntregaMs(0), 5000);
    // A 6 MB graphic label at 20 kB/s: five minutes more, not an hour and more.
    EXPECT_EQ(PrazoEntregaMs(6000000), 5000 + 300000);
    // At 1000 bytes per second a byte costs one millisecond, so 2500 bytes add 2500 ms. For 2^40
    // bytes that would be about 1.1e12 ms; the part due to size stops at 3600000, and the base
    // time is still added on top.
    Ajuste taxa("NORVA_PRINT_MINIMUMRATEBYTESPERSECOND", "1000");
    EXPECT_EQ(PrazoEntregaMs(2500), 5000 + 2500);
    EXPECT_EQ(PrazoEntregaMs(qsizetype(1) << 40), 5000 + 3600000) << "an hour at most";
}

TEST(ChaveDestinoTest, DesignationsOfOnePrinterShareOneKey)
{
    // Two names are mapped, one to a network printer and one to a device path; the key has to come
    // from what a name leads to, not from the name.
    Ajuste mapa("NORVA_DEVICES_ETIQUETADORA", "tcp://127.0.0.1:9100");
    Ajuste lpt("NORVA_DEVICES_LPT2", "/dev/usb/lp0");
    const QString rede = ChaveDestino("tcp://127.0.0.1:9100", false);
    EXPECT_EQ(ChaveDestino(" TCP://127.0.0.1:9100 ", false), rede);
    EXPECT_EQ(ChaveDestino("etiquetadora", false), rede);
    EXPECT_NE(ChaveDestino("tcp://127.0.0.1:9101", false), rede);
    EXPECT_EQ(ChaveDestino("LPT2", false), ChaveDestino("/dev/usb/lp0", false));
    // With the second argument true, a device path and a network address share one key, which
    // still differs from the key of the same name with false.
    EXPECT_EQ(ChaveDestino("LPT2", true), ChaveDestino("tcp://127.0.0.1:9100", true));
    EXPECT_NE(ChaveDestino("LPT2", true), ChaveDestino("LPT2", false));
}

// A status reply and the problems it must be turned into, worded as they appear in the message.
struct EstadoCaso
{
    const char* nome;
    const char* resposta;  // the three status strings of "~HS"
    const char* problemas; // empty: printed
};

void PrintTo(const EstadoCaso& c, std::ostream* os)
{
    *os << c.nome;
}

class HostStatusTest : public PrinterOutputTest, public ::testing::WithParamInterface<EstadoCaso>
{
};

TEST_P(HostStatusTest, APrinterThatReportsAFaultHasNotPrinted)
{
    Ajuste consulta("NORVA_PRINT_HOSTSTATUS", "true");
    impressora.setHostStatus(GetParam().resposta);
    const QString problemas = QString::fromUtf8(GetParam().problemas);
    // A reported fault makes the result 1 although every byte arrived, which the job check at the
    // end confirms.
    EXPECT_EQ(ImprimePortaDados(kArquivo, impressora.designation()), problemas.isEmpty() ? 0 : 1);
    const auto m = mensagens.mensagens();
    if (problemas.isEmpty()) {
        EXPECT_TRUE(m.empty());
    } else {
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].texto,
                  "A impressora " + impressora.designation() + " informou: " + problemas + " !");
    }
    ASSERT_TRUE(impressora.waitForJobs(1));
    EXPECT_EQ(impressora.jobs()[0], kUnidas) << "the query is not part of the label";
}

// Each string is framed by the bytes 02 and 03 and a CR LF. In the first string the second field
// set to 1 means paper out and the third means paused; in the second string the third field means
// head open. The last case sets both of the latter, and the head is named first. The literals are
// split after \x02 because the digits that follow would otherwise become part of the escape.
INSTANTIATE_TEST_SUITE_P(Estados, HostStatusTest,
                         ::testing::Values(EstadoCaso{"Pronta",
                                                      "\x02"
                                                      "030,0,0,0245,000,0,0,0,000,0,0,0\x03\r\n"
                                                      "\x02"
                                                      "001,0,0,0,1,2,6,0,00000000,1,000\x03\r\n\x02"
                                                      "1234,0\x03\r\n",
                                                      ""},
                                           EstadoCaso{"SemPapel",
                                                      "\x02"
                                                      "030,1,0,0245,000,0,0,0,000,0,0,0\x03\r\n"
                                                      "\x02"
                                                      "001,0,0,0,1,2,6,0,00000000,1,000\x03\r\n\x02"
                                                      "1234,0\x03\r\n",
                                                      "sem papel"},
                                           EstadoCaso{"CabecaAbertaEmPausa",
                                                      "\x02"
                                                      "030,0,1,0245,000,0,0,0,000,0,0,0\x03\r\n"
                                                      "\x02"
                                                      "001,0,1,0,1,2,6,0,00000000,1,000\x03\r\n\x02"
                                                      "1234,0\x03\r\n",
                                                      "cabeça aberta, em pausa"}),
                         [](const ::testing::TestParamInfo<EstadoCaso>& info) {
                             return info.param.nome;
                         });

TEST_F(PrinterOutputTest, APrinterThatNeverAnswersTheStatusQueryMayHavePrinted)
{
    // The emulator is given no status to answer with, so the query runs into the 300 ms limit. The
    // label had been sent by then, hence Incerta and not Falhou.
    Ajuste consulta("NORVA_PRINT_HOSTSTATUS", "true");
    Ajuste prazo("NORVA_PRINT_DELIVERYTIMEOUTMS", "300");
    EXPECT_EQ(EntregaPortaDados(kArquivo, impressora.designation()), TEntrega::Incerta);
    ASSERT_EQ(mensagens.mensagens().size(), 1u);
    EXPECT_TRUE(mensagens.mensagens()[0].texto.contains("não confirmou"));
}
