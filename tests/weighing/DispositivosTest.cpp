// Scale devices against real endpoints: pseudo-terminals and local TCP ports served by the
// scale simulator, in-process or as its own program.
#include "Balanca.h"
#include "ComDataPacket.h"
#include "DeteccaoPorta.h"
#include "FormatSettings.h"
#include "Mensagens.h"
#include "Rotinas.h"
#include "SimuladorBalanca.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace norva;

namespace {

// Joins the texts into one string that a failed comparison prints readably. An empty list and a
// list with one empty text give the same result, so checks that nothing was shown look at the list
// itself.
std::string junta(const QStringList& textos)
{
    return textos.join(QLatin1Char('|')).toStdString();
}

// Runs the event loop in slices of at most 10 ms until the condition holds or the time is up. The
// condition is tested before the deadline, so it runs at least once even with a time of zero, and
// it may run many times. A condition that stays false turns the call into a fixed pause during
// which signals and timers still work.
bool esperaAte(const std::function<bool()>& condicao, int ms = 5000)
{
    QDeadlineTimer prazo(ms);
    while (!condicao()) {
        if (prazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Starts a simulator on its own pseudo-terminal, at 100 frames per second. With enviando false the
// terminal exists and can be opened, but sending is not started, which gives the tests a mute
// port. A bad script or a failed open marks the test as failed without stopping it, so the caller
// still receives an object.
std::unique_ptr<sim::SimuladorBalanca> simuladorPty(sim::Formato formato, const char* roteiro,
                                                    bool enviando = true)
{
    sim::SimuladorBalanca::Opcoes o;
    o.formato = formato;
    o.frequencia = 100;
    std::string erro;
    if (!sim::Roteiro::interpreta(roteiro, &o.roteiro, &erro))
        ADD_FAILURE() << erro;
    auto s = std::make_unique<sim::SimuladorBalanca>(std::move(o));
    if (!s->abrePty(&erro))
        ADD_FAILURE() << erro;
    if (enviando)
        s->inicia();
    return s;
}

QString caminho(const sim::SimuladorBalanca& s)
{
    return QString::fromStdString(s.caminhoPty());
}

// Records what the operator would have been shown, and keeps PORT.INI in a scratch folder.
class Ambiente
{
public:
    // The old TMPDIR is read in the initialiser list, before the body replaces it. The scratch
    // folder is declared first, so it is created under the old TMPDIR and then becomes the new
    // one.
    Ambiente() : m_tmpAnterior(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
        // The handler captures this, so the object has to stay in place while it is installed.
        // Declare it first in a test, so that it is destroyed after the devices that may still
        // report something.
        m_anterior = setMensagemPadraoHandler(
            [this](const QString& texto, int, bool) { mensagens << texto; });
        m_separador = FormatSettings::decimalSeparator();
        FormatSettings::setDecimalSeparator(QLatin1Char('.'));
    }
    // Puts back the process-wide settings for the next test. The body runs before the members are
    // destroyed, so the handler is gone before the list it writes to.
    ~Ambiente()
    {
        setMensagemPadraoHandler(m_anterior);
        qputenv("TMPDIR", m_tmpAnterior);
        FormatSettings::setDecimalSeparator(m_separador);
    }
    QStringList mensagens;
    std::string textos() const { return junta(mensagens); }

private:
    QTemporaryDir m_tmp;
    QByteArray m_tmpAnterior;
    MensagemPadraoHandler m_anterior;
    QChar m_separador;
};

// Parameters for a line at 9600, 8 data bits, 1 stop bit, no parity and no flow control. A path
// like /dev/pts/3 goes in as /DEV/PTS/3, so a test that opens it also depends on the name being
// turned back into the system's own.
TParametrizacaoPeriferico serial(const QString& porta)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    // The parameters keep port names in capitals.
    p.PortaComunicacao = porta.toUpper();
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    p.Paridade = ppNenhum;
    p.ControleFluxo = cfNenhum;
    return p;
}

// Describes the generic frame: STX, status, blank, six digits with three decimals. Positions count
// from 1, and deslocamento is the number of leading characters the string no longer has. With 0
// the status is at 2 and the weight at 4; with 1, for a string without its STX, they are at 1 and
// 3. The digits 012500 then read as 12.5.
void configuraGenerico(TBalanca& b, qint16 deslocamento)
{
    b.setUtilizaEstabilizacaoBalanca(1);
    b.setCaracterPesoEstavel(QStringLiteral("S"));
    b.setPosicaoCaracterEstabilizacao(qint16(2 - deslocamento));
    b.setPosicaoInicioPeso(qint16(4 - deslocamento));
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(3);
}

const QString kPortaInexistente =
    QStringLiteral("Porta de Comunicação parametrizada \"%1\" não existe ou está indisponível.");

TEST(DispositivosTest, SerialScaleOnPseudoTerminalDeliversWeights)
{
    Ambiente ambiente;
    // The script swings around 3 before it settles at 12.5, so the wait below has to pass over
    // unstable readings first.
    auto simulador = simuladorPty(sim::Formato::Generico, "oscillate:3:0.5:4,settle:12.5:100000");
    QSerialPort porta;
    ASSERT_TRUE(abreBalanca(&porta, serial(caminho(*simulador))));
    EXPECT_TRUE(porta.isOpen());
    EXPECT_TRUE(ambiente.mensagens.isEmpty())
        << ambiente.mensagens.join(QLatin1Char('|')).toStdString();

    // The simulator has been sending since before the port was opened, so the first bytes may be
    // the tail of a frame. The start string makes the packet drop them, and both strings are set
    // before the port is attached so that they apply from the first read.
    TComDataPacket pacote;
    pacote.setStartString(QStringLiteral("\x02"));
    pacote.setStopString(QStringLiteral("\n"));
    pacote.setComPort(&porta);
    TBalanca balanca;
    configuraGenerico(balanca, 0);
    QObject::connect(&pacote, &TComDataPacket::packet,
                     [&](const QString& s) { balanca.processarString(s); });
    EXPECT_TRUE(esperaAte([&] { return balanca.PesoEstavel() && balanca.Peso() == 12.5; }));

    fechaDispositivo(&porta);
    EXPECT_FALSE(porta.isOpen());
    EXPECT_TRUE(QFile::exists(diretorioTemporario() + QStringLiteral("PORT.INI")));
}

TEST(DispositivosTest, MissingSerialPortWarns)
{
    Ambiente ambiente;
    QSerialPort porta;
    // The name is given in small letters and the message shows COM77, because serial() puts it in
    // capitals.
    EXPECT_FALSE(abreBalanca(&porta, serial(QStringLiteral("com77"))));
    EXPECT_FALSE(porta.isOpen());
    EXPECT_EQ(ambiente.textos(),
              junta(QStringList{kPortaInexistente.arg(QStringLiteral("COM77"))}));
    // /dev/null is a character device but not a terminal, so a path that merely exists does not
    // count as a port.
    EXPECT_FALSE(portaExiste(QStringLiteral("/dev/null")));
    EXPECT_FALSE(portaExiste(QString()));
}

TEST(DispositivosTest, UnparametrisedScaleLoadsPortIniAndOpensNothing)
{
    Ambiente ambiente;
    QSerialPort guardada;
    guardada.setPortName(QStringLiteral("ttyS9"));
    guardada.setBaudRate(4800);
    // This port is only a carrier for the settings and is not opened. The null folder name stands
    // for the folder where abreBalanca looks for PORT.INI, as the values read back below show.
    gravaConfiguracaoPorta(&guardada, QString(), QStringLiteral("PORT.INI"));

    QSerialPort porta;
    // Parametrizado is left unset here. The call returns false without a warning, unlike a missing
    // port, but it still fills the port with the saved name and rate.
    EXPECT_FALSE(abreBalanca(&porta, TParametrizacaoPeriferico{}));
    EXPECT_FALSE(porta.isOpen());
    EXPECT_EQ(porta.portName(), QStringLiteral("ttyS9"));
    EXPECT_EQ(porta.baudRate(), 4800);
    EXPECT_TRUE(ambiente.mensagens.isEmpty());
}

TEST(DispositivosTest, PortIniRoundTrip)
{
    Ambiente ambiente;
    QTemporaryDir pasta;
    // The values set here differ from those a new QSerialPort starts with (9600, 8 data bits, one
    // stop bit, no parity, no flow control). A setting lost on the way to the file or back
    // therefore shows up in b.
    QSerialPort a;
    a.setPortName(QStringLiteral("ttyUSB3"));
    a.setBaudRate(19200);
    a.setDataBits(QSerialPort::Data7);
    a.setStopBits(QSerialPort::OneAndHalfStop);
    a.setParity(QSerialPort::MarkParity);
    a.setFlowControl(QSerialPort::SoftwareControl);
    gravaConfiguracaoPorta(&a, pasta.path(), QStringLiteral("PORT.INI"));

    QSerialPort b;
    carregaConfiguracaoPorta(&b, pasta.path(), QStringLiteral("PORT.INI"));
    EXPECT_EQ(b.portName(), a.portName());
    EXPECT_EQ(b.baudRate(), 19200);
    EXPECT_EQ(b.dataBits(), QSerialPort::Data7);
    EXPECT_EQ(b.stopBits(), QSerialPort::OneAndHalfStop);
    EXPECT_EQ(b.parity(), QSerialPort::MarkParity);
    EXPECT_EQ(b.flowControl(), QSerialPort::SoftwareControl);
}

// One line configuration and what the port should hold afterwards. The expected rate is separate
// from the given one because a rate that is not accepted leaves 9600. The stop bits are a double
// in the parameters and an enumeration in the port.
struct CasoLinha
{
    const char* nome;
    bool leitor;
    int baud;
    double parada;
    qint32 baudEsperado;
    QSerialPort::StopBits paradaEsperada;
};

class LinhaTest : public ::testing::TestWithParam<CasoLinha>
{
};

TEST_P(LinhaTest, LineSettingsFromParameters)
{
    const CasoLinha& c = GetParam();
    Ambiente ambiente;
    // The simulator stays mute: the test needs a port that opens, not data.
    auto simulador = simuladorPty(sim::Formato::Generico, "zero:1", false);
    TParametrizacaoPeriferico p = serial(caminho(*simulador));
    QSerialPort porta;
    if (c.leitor) {
        // The reader has its own set of parameters. The scale's port name is copied into it, and 7
        // data bits with even parity differ from the scale's values, so reading the wrong set
        // would show.
        p.PortaComunicacaoLeitor = p.PortaComunicacao;
        p.BitsSegundosLeitor = c.baud;
        p.BitsDadosLeitor = 7;
        p.BitsParadaLeitor = c.parada;
        p.ParidadeLeitor = ppPar;
        p.StringInicioLeitor = QStringLiteral("]");
        p.StringFimLeitor = QStringLiteral("\r");
        TComDataPacket pacote;
        ASSERT_TRUE(abreLeitor(&porta, &pacote, p));
        // Opening the reader also attaches the packet to the port and gives it its start string,
        // so the caller does not do it.
        EXPECT_EQ(pacote.ComPort(), &porta);
        EXPECT_EQ(pacote.StartString(), QStringLiteral("]"));
        EXPECT_EQ(porta.dataBits(), QSerialPort::Data7);
        EXPECT_EQ(porta.parity(), QSerialPort::EvenParity);
    } else {
        p.BitsSegundos = c.baud;
        p.BitsParada = c.parada;
        ASSERT_TRUE(abreBalanca(&porta, p));
    }
    EXPECT_EQ(porta.baudRate(), c.baudEsperado);
    EXPECT_EQ(porta.stopBits(), c.paradaEsperada);
    porta.close();
}

// 1200 is accepted for a scale but not for a reader. In OddRateIgnored the parameter becomes
// 12345, so the expected 9600 cannot come from the parameters: it is the rate a QSerialPort starts
// with. Zero stop bits are taken as two.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinhaTest,
    ::testing::Values(CasoLinha{"Scale1200Taken", false, 1200, 1, 1200, QSerialPort::OneStop},
                      CasoLinha{"Reader1200Ignored", true, 1200, 1, 9600, QSerialPort::OneStop},
                      CasoLinha{"Reader19200Taken", true, 19200, 1, 19200, QSerialPort::OneStop},
                      CasoLinha{"OddRateIgnored", false, 12345, 1, 9600, QSerialPort::OneStop},
                      CasoLinha{"TwoStopBits", false, 9600, 2, 9600, QSerialPort::TwoStop},
                      CasoLinha{"ZeroStopBitsMeansTwo", false, 9600, 0, 9600,
                                QSerialPort::TwoStop}),
    [](const testing::TestParamInfo<CasoLinha>& i) { return std::string(i.param.nome); });

TEST(DispositivosTest, UnrecognisedDeviceWarns)
{
    Ambiente ambiente;
    // A plain QObject is neither a serial port nor a socket. Each of the two calls must warn once,
    // hence the same text twice.
    QObject outro;
    EXPECT_FALSE(abreBalanca(&outro, serial(QStringLiteral("COM1"))));
    EXPECT_FALSE(abreLeitor(&outro, nullptr, serial(QStringLiteral("COM1"))));
    const QString texto =
        QStringLiteral("Dispositivo desconhecido.\nEntre em contato com o suporte técnico!");
    EXPECT_EQ(ambiente.textos(), junta((QStringList{texto, texto})));
}

TEST(DispositivosTest, TcpScaleConnectsAndDeliversFrames)
{
    Ambiente ambiente;
    sim::SimuladorBalanca::Opcoes o;
    o.frequencia = 100;
    o.formato = sim::Formato::Generico;
    std::string erro;
    ASSERT_TRUE(sim::Roteiro::interpreta("settle:7.25:100000", &o.roteiro, &erro));
    sim::SimuladorBalanca simulador(std::move(o));
    // Port 0 lets the system choose a free one, so parallel runs do not collide. The number is
    // known only after this call, through portaTcp().
    ASSERT_TRUE(simulador.abreTcp("127.0.0.1", 0, &erro)) << erro;
    simulador.inicia();

    TParametrizacaoPeriferico p;
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = quint16(simulador.portaTcp());
    QTcpSocket cliente;
    // For a socket false does not mean failure: the connection has only been started. The outcome
    // comes later, through aguardaConexaoBalanca.
    EXPECT_FALSE(abreBalanca(&cliente, p));
    // The optional tells "not answered yet" from "answered false", which a plain bool could not.
    std::optional<bool> conectou;
    aguardaConexaoBalanca(&cliente, [&](bool c) { conectou = c; });
    EXPECT_FALSE(conectou.has_value()) << "the connection was waited for on the caller's thread";
    ASSERT_TRUE(esperaAte([&] { return conectou.has_value(); }));
    ASSERT_TRUE(*conectou);

    TBalanca balanca;
    configuraGenerico(balanca, 1);
    balanca.setCaracterInicioString(2);
    // A read from the socket may end in the middle of a frame, so each piece goes through
    // geraStringLeitura first, and a blank result is not processed. The start character, code 2,
    // is set for this step, and the shift of 1 matches strings without it.
    QObject::connect(&cliente, &QTcpSocket::readyRead, [&] {
        const QString leitura = balanca.geraStringLeitura(QString::fromLatin1(cliente.readAll()));
        if (!leitura.trimmed().isEmpty())
            balanca.processarString(leitura);
    });
    EXPECT_TRUE(esperaAte([&] { return balanca.PesoEstavel() && balanca.Peso() == 7.25; }));
    fechaDispositivo(&cliente);
    EXPECT_EQ(cliente.state(), QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(ambiente.mensagens.isEmpty());
}

TEST(DispositivosTest, TcpScaleDownWarns)
{
    Ambiente ambiente;
    // Listening and closing again yields a port number that was free a moment ago, so the
    // connection below finds nobody there.
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
    const quint16 porta = livre.serverPort();
    livre.close();

    TParametrizacaoPeriferico p;
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = porta;
    QTcpSocket cliente;
    EXPECT_FALSE(abreBalanca(&cliente, p));
    // The window keeps serving events while the scale does not answer; a second wait
    // replaces the first, which reports nothing.
    int batidas = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++batidas; });
    relogio.start(5);
    std::vector<bool> primeira, segunda;
    // Two waits on the same socket, each with its own list, so the test can see which of them
    // answered and how often.
    aguardaConexaoBalanca(&cliente, [&](bool c) { primeira.push_back(c); });
    aguardaConexaoBalanca(&cliente, [&](bool c) { segunda.push_back(c); });
    ASSERT_TRUE(esperaAte([&] { return !segunda.empty(); }));
    // More than 10 ticks of a 5 ms timer means at least about 55 ms of events served before the
    // answer.
    EXPECT_GT(batidas, 10);
    EXPECT_EQ(segunda, std::vector<bool>{false});
    // A pause of twice the connection deadline, with the result ignored on purpose. It gives the
    // replaced wait time to answer late, if it were still alive, before the list is checked for
    // being empty.
    esperaAte([] { return false; }, 2 * kPrazoConexaoBalancaMs);
    EXPECT_TRUE(primeira.empty());
    // The replaced wait must not warn either: one message is expected, with address and port where
    // a serial port's name would stand.
    EXPECT_EQ(ambiente.textos(),
              junta(QStringList{kPortaInexistente.arg(QStringLiteral("127.0.0.1:%1").arg(porta))}));
}

TEST(DispositivosTest, SimulatorProgramOnPseudoTerminal)
{
    Ambiente ambiente;
    QProcess programa;
    programa.start(QStringLiteral(NORVA_SCALE_SIMULATOR),
                   {QStringLiteral("--pty"), QStringLiteral("--format"), QStringLiteral("bracket"),
                    QStringLiteral("--rate"), QStringLiteral("100")});
    ASSERT_TRUE(programa.waitForStarted());
    // The program prints its terminal's path as its first line, so that line must be complete
    // before it is read.
    ASSERT_TRUE(esperaAte([&] { return programa.canReadLine(); }));
    const QString linha = QString::fromLatin1(programa.readLine()).trimmed();
    ASSERT_TRUE(linha.startsWith(QStringLiteral("pty /dev/"))) << linha.toStdString();

    QSerialPort porta;
    // Drops the four characters of "pty " and keeps the path.
    porta.setPortName(linha.mid(4));
    ASSERT_TRUE(porta.open(QIODevice::ReadWrite));
    QByteArray lido;
    // The condition adds to lido each time it is polled, so a bracket is found no matter how the
    // bytes are divided among the reads.
    EXPECT_TRUE(esperaAte([&] { return (lido += porta.readAll()).contains('['); }))
        << lido.toStdString();
    porta.close();

    // On Unix this sends SIGTERM. A normal exit with code 0 therefore requires the program to
    // catch the signal and finish by itself.
    programa.terminate();
    ASSERT_TRUE(programa.waitForFinished());
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(programa.exitCode(), 0);
}

// A workstation whose stored scale, item 7, points at a mute port and has detection switched on.
// Three terminals are open throughout each test, and only balanca sends, so a search can succeed
// on that one alone.
class DeteccaoTest : public norva::test::DbTest
{
protected:
    // The base class goes first because it provides the scratch database. The parameter row is
    // inserted before the item that refers to it.
    void SetUp() override
    {
        DbTest::SetUp();
        mudo1 = simuladorPty(sim::Formato::Toledo, "zero:1", false);
        mudo2 = simuladorPty(sim::Formato::Toledo, "zero:1", false);
        balanca = simuladorPty(sim::Formato::Toledo, "settle:5:100000");
        scratch->exec(
            QStringLiteral("INSERT INTO norva_pcp.parametro_balanca (id_parametro_balanca,"
                           " codigo_empresa, estacao) VALUES (1, 1, 'EST')"));
        scratch->exec(
            QStringLiteral(
                "INSERT INTO norva_pcp.parametro_balanca_item (id_parametro_balanca_item,"
                " id_parametro_balanca, padrao, porta, detectar_porta_serial, comunicacao)"
                " VALUES (7, 1, 1, '%1', 1, 'S')")
                .arg(caminho(*mudo1)));
    }

    QString portaGravada() const
    {
        return scratch
            ->scalar(QStringLiteral("SELECT porta FROM norva_pcp.parametro_balanca_item"
                                    " WHERE id_parametro_balanca_item = 7"))
            .toString();
    }

    std::unique_ptr<sim::SimuladorBalanca> mudo1, mudo2, balanca;
};

// The ports probed one after another while the window serves its events; the answer comes
// by signal, never during the call.
TEST_F(DeteccaoTest, FindsTheScaleOnAnotherPortWhileEventsAreServed)
{
    Ambiente ambiente;
    const TParametrizacaoPeriferico p = carregaParametrosPerifericoPadrao(1, QStringLiteral("EST"));
    ASSERT_EQ(p.detectar_porta_serial, 1);
    QSerialPort porta;
    // The stored name may be in another form than the system's, so it is converted before the port
    // gets it.
    porta.setPortName(nomePortaSistema(p.PortaComunicacao));
    TDeteccaoPorta deteccao;
    QSignalSpy fim(&deteccao, &TDeteccaoPorta::terminou);
    int batidas = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++batidas; });
    // The tick count measures whether the window was served. Three silent probes last 3 *
    // kEscutaMs, and the check asks for half the ticks that fit, to allow for a busy machine. If
    // kEscutaMs were 500, 300 ticks would fit and more than 150 would be required.
    relogio.start(5);
    ASSERT_TRUE(deteccao.inicia(p, &porta, {caminho(*mudo1), caminho(*mudo2), caminho(*balanca)}));
    // Checked right after the start, before events run: an answer sent from inside inicia would
    // already be counted here.
    EXPECT_EQ(fim.count(), 0);
    EXPECT_TRUE(deteccao.ativa());
    ASSERT_TRUE(fim.wait(5000));
    // Three mute probes (the configured port, then two) before the scale.
    EXPECT_GT(batidas, 3 * TDeteccaoPorta::kEscutaMs / 5 / 2);
    EXPECT_EQ(fim.at(0), (QVariantList{true, caminho(*balanca)}));
    EXPECT_TRUE(porta.isOpen());
    // QSerialPort gives its name without the /dev/ prefix, so it is converted before being
    // compared with the full path.
    EXPECT_EQ(nomePortaSistema(porta.portName()), caminho(*balanca));
    EXPECT_FALSE(deteccao.ativa());
    EXPECT_TRUE(ambiente.mensagens.isEmpty());
}

TEST_F(DeteccaoTest, DataOnTheConfiguredPortStoresNothing)
{
    Ambiente ambiente;
    TParametrizacaoPeriferico p = carregaParametrosPerifericoPadrao(1, QStringLiteral("EST"));
    QSerialPort porta;
    // The port object is pointed at the sending scale, whatever the stored parameters say. The
    // only other candidate is mute, so the success has to come from the port itself.
    porta.setPortName(caminho(*balanca));
    TDeteccaoPorta deteccao;
    QSignalSpy fim(&deteccao, &TDeteccaoPorta::terminou);
    ASSERT_TRUE(deteccao.inicia(p, &porta, {caminho(*mudo2)}));
    ASSERT_TRUE(fim.wait(5000));
    // Success with an empty name means that the configured port was right. A name is given only
    // when the scale was found on another port.
    EXPECT_EQ(fim.at(0), (QVariantList{true, QString()}));
    EXPECT_TRUE(porta.isOpen());
}

TEST_F(DeteccaoTest, NoScaleAnywhereWarnsAndClosesThePort)
{
    Ambiente ambiente;
    TParametrizacaoPeriferico p = carregaParametrosPerifericoPadrao(1, QStringLiteral("EST"));
    QSerialPort porta;
    porta.setPortName(caminho(*mudo1));
    TDeteccaoPorta deteccao;
    QSignalSpy fim(&deteccao, &TDeteccaoPorta::terminou);
    ASSERT_TRUE(deteccao.inicia(p, &porta, {caminho(*mudo1), caminho(*mudo2)}));
    // Nothing may be said when the search starts; the warning belongs to its end, after the
    // candidates have stayed silent.
    EXPECT_TRUE(ambiente.mensagens.isEmpty());
    ASSERT_TRUE(fim.wait(5000));
    EXPECT_EQ(fim.at(0), (QVariantList{false, QString()}));
    EXPECT_FALSE(porta.isOpen());
    EXPECT_EQ(ambiente.textos(), junta(QStringList{QStringLiteral(
                                     "Atenção! Balança não localizada! Verifique se a Balança "
                                     "está ligada e conectada na Estação de Trabalho!!")}));

    // Detection switched off probes nothing.
    ambiente.mensagens.clear();
    p.detectar_porta_serial = 0;
    // False here means that no search was started, so no signal follows either. The wait below
    // lasts three listening times, enough for a probe started by mistake to report.
    EXPECT_FALSE(deteccao.inicia(p, &porta, {caminho(*mudo1)}));
    EXPECT_FALSE(porta.isOpen());
    EXPECT_FALSE(fim.wait(3 * TDeteccaoPorta::kEscutaMs));
    EXPECT_TRUE(ambiente.mensagens.isEmpty());
}

// A search started again drops the one under way: one answer, for the newer search.
TEST_F(DeteccaoTest, StartingAgainDropsTheSearchUnderWay)
{
    Ambiente ambiente;
    const TParametrizacaoPeriferico p = carregaParametrosPerifericoPadrao(1, QStringLiteral("EST"));
    QSerialPort porta;
    porta.setPortName(caminho(*mudo1));
    TDeteccaoPorta deteccao;
    QSignalSpy fim(&deteccao, &TDeteccaoPorta::terminou);
    ASSERT_TRUE(deteccao.inicia(p, &porta, {caminho(*mudo2)}));
    // The first search may have changed the port's name, so it is set again to start the second
    // from a known mute port.
    porta.setPortName(caminho(*mudo1));
    ASSERT_TRUE(deteccao.inicia(p, &porta, {caminho(*balanca)}));
    ASSERT_TRUE(fim.wait(5000));
    // The dropped search had two mute ports to try, mudo1 and mudo2. Three listening times are
    // enough for it to finish, so a survivor would show up as a second signal or as a "not found"
    // warning.
    EXPECT_FALSE(fim.wait(3 * TDeteccaoPorta::kEscutaMs));
    ASSERT_EQ(fim.count(), 1);
    EXPECT_EQ(fim.at(0), (QVariantList{true, caminho(*balanca)}));
    EXPECT_TRUE(ambiente.mensagens.isEmpty());
}

} // namespace

namespace {

TEST(DispositivosTest, TcpScaleWithBadAddressWarnsWithTheSocketError)
{
    Ambiente ambiente;
    TParametrizacaoPeriferico p;
    p.balancaIP = QStringLiteral("");
    p.balancaIpPorta = 9;
    QTcpSocket cliente;
    // The return value is false for a good address too, as the connection test above shows. The
    // failure is read from the callback.
    EXPECT_FALSE(abreBalanca(&cliente, p));
    std::optional<bool> conectou;
    aguardaConexaoBalanca(&cliente, [&](bool c) { conectou = c; });
    ASSERT_TRUE(esperaAte([&] { return conectou.has_value(); }));
    EXPECT_FALSE(*conectou);
    // Told once, with the socket's error, not again as a port that does not answer.
    esperaAte([] { return false; }, 2 * kPrazoConexaoBalancaMs);
    // An assertion that stops the test, because the next check indexes the first message. Only the
    // beginning of that message is compared, since the rest carries the socket's own error text.
    ASSERT_EQ(ambiente.mensagens.size(), 1) << ambiente.textos();
    EXPECT_TRUE(ambiente.mensagens[0].startsWith(
        QStringLiteral("Não foi possível abrir a porta de comunicação \":9\r")))
        << ambiente.textos();
}

} // namespace

namespace {

// A noisy line: corrupted frames may show odd weights for a moment, but with stability by
// repetition no weight outside the script ever becomes stable.
TEST(DispositivosTest, NoisyLineNeverGivesAStableWeightOutsideTheScript)
{
    Ambiente ambiente;
    sim::SimuladorBalanca::Opcoes o;
    o.formato = sim::Formato::Generico;
    o.frequencia = 400;
    o.ruido = 0.5;
    // A fixed seed makes the noise the same on each run.
    o.semente = 7;
    std::string erro;
    // The script is 3 + 60 + 10 = 73 frames, the number waited for below, and it is not repeated,
    // so it ends on the settled 12.5. At 400 frames per second it takes about 0.2 s.
    ASSERT_TRUE(sim::Roteiro::interpreta("zero:3,oscillate:12.5:0.25:60,settle:12.5:10", &o.roteiro,
                                         &erro));
    o.roteiro.setRepetir(false);
    sim::SimuladorBalanca simulador(std::move(o));
    ASSERT_TRUE(simulador.abrePty(&erro)) << erro;

    QSerialPort porta;
    ASSERT_TRUE(abreBalanca(&porta, serial(caminho(simulador))));
    TComDataPacket pacote;
    pacote.setStartString(QStringLiteral("\x02"));
    pacote.setStopString(QStringLiteral("\n"));
    pacote.setComPort(&porta);
    TBalanca balanca;
    configuraGenerico(balanca, 0);
    // Has to come after configuraGenerico, which turns the status character on. With it off,
    // stability rests on repeated equal weights, here with a count of 2.
    balanca.setUtilizaEstabilizacaoBalanca(0);
    balanca.setQuantidadeVerificacoesPeso(2);
    QList<double> estaveis;
    int leituras = 0;
    // Counts each packet, damaged or not, and records the weight whenever the scale reports it
    // stable. The same weight may therefore appear many times in the list.
    QObject::connect(&pacote, &TComDataPacket::packet, [&](const QString& s) {
        ++leituras;
        balanca.processarString(s);
        if (balanca.PesoEstavel())
            estaveis << balanca.Peso();
    });
    // Sending starts only once the port, the packet and the lambda are connected, so the short
    // script is not partly lost.
    simulador.inicia();
    // Waits for the whole script to be sent and for at least 60 packets. Up to 13 frames may be
    // lost, since noise can damage the characters that delimit them. The result is not checked
    // here because the count is asserted below.
    esperaAte([&] { return simulador.quadrosEnviados() >= 73 && leituras >= 60; });
    // Leaves 200 ms for the last frames still on their way to be read before sending stops.
    esperaAte([] { return false; }, 200);
    simulador.para();

    EXPECT_GE(leituras, 60);
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(estaveis.isEmpty());
    // Both weights are exact in binary, so plain equality is enough. A stable 12.25 or 12.75 from
    // the swinging part would fail, just like a weight made up by noise.
    for (double peso : estaveis)
        EXPECT_TRUE(peso == 0 || peso == 12.5) << peso;
    EXPECT_EQ(estaveis.last(), 12.5);
}

} // namespace
