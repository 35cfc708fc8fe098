// The station's scale connection against real endpoints: the simulator on a pseudo-terminal
// and on a local TCP port, the workstation's scale list in a scratch database, and a weight
// file. Waits are on events, with a deadline.
#include "ConexaoBalanca.h"
#include "ComDataPacket.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Mensagens.h"
#include "PainelGravado.h"
#include "Quadros.h"
#include "SimuladorBalanca.h"
#include "TestDatabase.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace norva;
using norva::test::PainelGravado;

namespace {

// What the operator would have been told, so that nothing opens a window.
class Avisos
{
public:
    Avisos()
    {
        m_anterior =
            setMensagemPadraoHandler([this](const QString& t, int, bool) { mensagens << t; });
    }
    ~Avisos() { setMensagemPadraoHandler(m_anterior); }
    QStringList mensagens;

private:
    MensagemPadraoHandler m_anterior;
};

std::unique_ptr<sim::SimuladorBalanca> simulador(sim::Formato formato, const char* roteiro,
                                                 bool repetir)
{
    sim::SimuladorBalanca::Opcoes o;
    o.formato = formato;
    o.frequencia = 50;
    std::string erro;
    if (!sim::Roteiro::interpreta(roteiro, &o.roteiro, &erro))
        ADD_FAILURE() << erro;
    o.roteiro.setRepetir(repetir);
    return std::make_unique<sim::SimuladorBalanca>(std::move(o));
}

// What the session keeps: the owner of the devices and their list.
struct Sessao
{
    QObject dono;
    TListaBalancas lista;
};

// The station after the start of production, confirming stable weights by itself the way
// the weighing cycle does: the lamp off and no new weighing until the scale is emptied.
struct Estacao
{
    explicit Estacao(TListaBalancas& lista) : conexao(painel, lista)
    {
        TEstadoPesagem& e = conexao.estado();
        e.pesagemAtiva = true;
        e.pesagemAutomatica = true;
        e.detalhesProdutoAbertos = true;
        e.nomeProduto = QStringLiteral("COSTELA");
        e.codigoProduto = QStringLiteral("1234");
        conexao.rotinas().Nova_Pesagem = true;
        painel.aoConfirmar = [this] {
            brutosConfirmados << painel.bruto;
            painel.habilitaConfirmacao(false);
        };
    }
    PainelGravado painel;
    TConexaoBalanca conexao;
    QStringList brutosConfirmados;
};

bool espera(const std::function<bool()>& condicao, int ms = 10000)
{
    return QTest::qWaitFor(condicao, ms);
}

class ListaBalancasTest : public norva::test::DbTest
{
protected:
    // One scale item of the workstation; colunas and valores add to the insert.
    void item(int id, const QString& porta, const char* comunicacao, const QString& colunas = {},
              const QString& valores = {})
    {
        scratch->exec(
            QStringLiteral("INSERT INTO norva_pcp.parametro_balanca_item"
                           " (id_parametro_balanca_item, id_parametro_balanca, padrao,"
                           " porta, comunicacao%1)"
                           " VALUES (%2, 1, 0, %3, '%4'%5)")
                .arg(colunas)
                .arg(id)
                .arg(porta.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(porta))
                .arg(QLatin1String(comunicacao))
                .arg(valores));
    }
    void SetUp() override
    {
        DbTest::SetUp();
        // A generic scale: STX, status S/M, blank, six digits with three decimals, CR LF.
        scratch->exec(QStringLiteral(
            "INSERT INTO norva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa,"
            " estacao, inicio_string, fim_string, caracter_estab, posicoes_estab, posicoes_peso,"
            " tamanho_string, numero_decimais, utiliza_estabilizacao_balanca, bits_segundos,"
            " bits_dados, bits_parada, paridade, controle_fluxo)"
            " VALUES (1, 1, 'EST', 2, 10, 'S', 2, 4, 6, 3, 1, 9600, 8, 1, 'NENHUM', 'NENHUM')"));
    }
};

TEST_F(ListaBalancasTest, SerialPortsNumberedFirstAndDevicesOutliveTheStation)
{
    item(1, QStringLiteral("ttyB"), "S");
    item(2, QString(), "I");
    item(3, QStringLiteral(""), "I");
    item(4, QStringLiteral("ttyA"), "S");
    item(5, QStringLiteral("ttyA"), "S");
    Sessao s;
    QPointer<QObject> tcp;
    {
        Estacao e(s.lista);
        TParametrizacaoPeriferico p;
        s.lista.criaListaBalancas(1, QStringLiteral("EST"), &s.dono, p);
        TListaBalancas& lista = s.lista;
        // An empty port is no port: it sorts with the null one, after the serial ports.
        ASSERT_EQ(lista.quantidade(), 3);
        EXPECT_EQ(qobject_cast<QSerialPort*>(lista.dispositivoBalanca(0)) != nullptr, true);
        EXPECT_EQ(qobject_cast<QSerialPort*>(lista.dispositivoBalanca(1)) != nullptr, true);
        tcp = lista.dispositivoBalanca(2);
        EXPECT_TRUE(qobject_cast<QTcpSocket*>(tcp.data()));
        EXPECT_EQ(lista.dispositivoBalanca(3), nullptr);
        EXPECT_EQ(lista.dispositivoBalanca(-1), nullptr);
        // The station's parameters hold the last row's item.
        EXPECT_EQ(p.id_parametro_balanca_item.toInt(), 2);
        // Built once.
        s.lista.criaListaBalancas(1, QStringLiteral("EST"), &s.dono, p);
        EXPECT_EQ(lista.quantidade(), 3);
    }
    EXPECT_TRUE(tcp);
    EXPECT_EQ(tcp->parent(), &s.dono);
}

TEST_F(ListaBalancasTest, ChosenSerialPortWithoutDeviceIsRefused)
{
    Sessao s;
    Estacao e(s.lista);
    TParametrizacaoPeriferico p;
    s.lista.criaListaBalancas(1, QStringLiteral("EST"), &s.dono, p);
    p.balancaComunicacao = QStringLiteral("S");
    e.conexao.rotinas().setParametros(p);
    EXPECT_THROW(e.conexao.conectaBalanca(0, 7), Exception);
}

// The scale on a pseudo-terminal settles at 12.5, goes back to zero and settles again: the
// lamp lights once per weighing. Then it falls silent, as when unplugged, and speaks again.
TEST_F(ListaBalancasTest, SerialScaleLightsTheLampOncePerWeighing)
{
    Avisos avisos;
    auto balanca = simulador(sim::Formato::Generico,
                             "zero:3,settle:12.5:10,zero:5,settle:12.5:1000000", false);
    std::string erro;
    ASSERT_TRUE(balanca->abrePty(&erro)) << erro;
    item(7, QString::fromStdString(balanca->caminhoPty()), "S");

    Sessao s;
    Estacao e(s.lista);
    TParametrizacaoPeriferico p;
    s.lista.criaListaBalancas(1, QStringLiteral("EST"), &s.dono, p);
    p = carregaParametrosPeriferico(1, QStringLiteral("EST"), 7);
    e.conexao.rotinas().setParametros(p);
    e.conexao.rotinas().setModeloBalanca(p.Balanca);
    e.conexao.rotinas().configuraParserBalanca();
    e.conexao.conectaBalanca(0, 7);
    ASSERT_TRUE(e.conexao.ComPortBalanca() && e.conexao.ComPortBalanca()->isOpen());
    EXPECT_EQ(e.conexao.rotinas().parametros().id_parametro_balanca_item.toInt(), 7);

    balanca->inicia();
    EXPECT_TRUE(espera([&] { return e.painel.conectada == true; }));
    ASSERT_TRUE(espera([&] { return e.painel.confirmacoes == 2; }));
    EXPECT_EQ(e.painel.acendimentos, 2);
    EXPECT_EQ(e.brutosConfirmados,
              QStringList({QStringLiteral("12.500"), QStringLiteral("12.500")}));

    // Silent: the connection lamp goes off within 2 s.
    balanca->para();
    QElapsedTimer relogio;
    relogio.start();
    ASSERT_TRUE(espera([&] { return e.painel.conectada == false; }, 5000));
    EXPECT_LT(relogio.elapsed(), 2000);
    // Speaking again: the lamp is back; the same weight on the scale confirms nothing more.
    const int conexoes = e.painel.conexoes;
    balanca->inicia();
    EXPECT_TRUE(espera([&] { return e.painel.conexoes == conexoes + 1; }));
    EXPECT_EQ(e.painel.confirmacoes, 2);
    EXPECT_EQ(e.painel.acendimentos, 2);
    EXPECT_TRUE(e.painel.erros.isEmpty()) << e.painel.erros.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(avisos.mensagens.isEmpty())
        << avisos.mensagens.join(QLatin1Char('|')).toStdString();
    balanca->para();
}

// The polled protocol: the scale's answer confirms only a weight that was asked for, once.
TEST_F(ListaBalancasTest, PolledScaleConfirmsOneAnswerPerRequest)
{
    Avisos avisos;
    auto balanca = simulador(sim::Formato::Generico, "zero:1", false);
    std::string erro;
    ASSERT_TRUE(balanca->abrePty(&erro)) << erro;
    item(7, QString::fromStdString(balanca->caminhoPty()), "S",
         QStringLiteral(", protocolo_captura_peso, comando_leitura_balanca"),
         QStringLiteral(", 1, 5"));

    Sessao s;
    auto estacao = std::make_unique<Estacao>(s.lista);
    Estacao& e = *estacao;
    e.conexao.estado().pesagemAutomatica = false;
    TParametrizacaoPeriferico p;
    s.lista.criaListaBalancas(1, QStringLiteral("EST"), &s.dono, p);
    p = carregaParametrosPeriferico(1, QStringLiteral("EST"), 7);
    ASSERT_EQ(p.protocoloBalancaPrix, 1);
    e.conexao.rotinas().setParametros(p);
    e.conexao.rotinas().configuraParserBalanca();
    e.conexao.conectaBalanca(0, 7);
    const QPointer<QSerialPort> porta = e.conexao.ComPortBalanca();
    ASSERT_TRUE(porta && porta->isOpen());

    const QByteArray resposta = QByteArray::fromStdString(
        sim::montaQuadro(sim::Formato::Generico, sim::Leitura{12.5, false, 0}, 3));
    TComDataPacket* pacote = e.conexao.ComDataPacketBalanca();
    pacote->recebe(resposta);
    EXPECT_EQ(e.painel.respostasPrt1, 0);
    EXPECT_EQ(e.painel.bruto, QStringLiteral("12.500"));
    e.conexao.solicitaPesoPrt1();
    pacote->recebe(resposta);
    pacote->recebe(resposta);
    EXPECT_EQ(e.painel.respostasPrt1, 1);
    e.conexao.solicitaPesoPrt1();
    pacote->recebe(resposta);
    EXPECT_EQ(e.painel.respostasPrt1, 2);
    EXPECT_TRUE(avisos.mensagens.isEmpty())
        << avisos.mensagens.join(QLatin1Char('|')).toStdString();

    // The station closes: its port is closed but stays the session's, for the next station.
    estacao.reset();
    ASSERT_TRUE(porta);
    EXPECT_FALSE(porta->isOpen());
    EXPECT_EQ(porta->parent(), &s.dono);
    EXPECT_EQ(s.lista.dispositivoBalanca(0), porta.data());
}

TParametrizacaoPeriferico toledoTcp(int porta)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.TipoRotinaBalanca = QStringLiteral("T");
    p.Balanca = QStringLiteral("TOLEDO");
    p.balancaComunicacao = QStringLiteral("I");
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = quint16(porta);
    p.CaracterInicio = 2;
    p.CaracterFim = 3;
    p.CaracterEstab = QStringLiteral("E");
    p.CaracterOsc = QStringLiteral("O");
    p.NumeroDecimais = 2;
    // The frame after its start character: "qAEx001250" and ETX.
    p.TamanhoBuffer = 11;
    return p;
}

// A Toledo scale over TCP gives its weight (its frames keep their start character), and a
// scale that went away is called again until it is back.
TEST(ConexaoBalancaTest, ToledoOverTcpAndBackAfterAnOutage)
{
    Avisos avisos;
    auto balanca = simulador(sim::Formato::Toledo, "settle:12.5:1000000", false);
    std::string erro;
    ASSERT_TRUE(balanca->abreTcp("127.0.0.1", 0, &erro)) << erro;
    const int porta = balanca->portaTcp();
    balanca->inicia();

    Sessao s;
    Estacao e(s.lista);
    const TParametrizacaoPeriferico p = toledoTcp(porta);
    e.conexao.rotinas().setParametros(p);
    e.conexao.rotinas().setModeloBalanca(p.Balanca);
    e.conexao.rotinas().configuraParserBalanca();
    e.conexao.conectaBalanca(0, QVariant());
    ASSERT_TRUE(espera([&] { return e.painel.confirmacoes == 1; }));
    EXPECT_EQ(e.brutosConfirmados, QStringList{QStringLiteral("12.500")});
    EXPECT_TRUE(espera([&] { return e.painel.conectada == true; }));

    balanca.reset();
    QElapsedTimer relogio;
    relogio.start();
    ASSERT_TRUE(espera([&] { return e.painel.conectada == false; }, 5000));
    EXPECT_LT(relogio.elapsed(), 2000);

    auto volta = simulador(sim::Formato::Toledo, "zero:3,settle:12.5:1000000", false);
    ASSERT_TRUE(volta->abreTcp("127.0.0.1", porta, &erro)) << erro;
    volta->inicia();
    EXPECT_TRUE(espera([&] { return e.painel.conectada == true; }));
    ASSERT_TRUE(espera([&] { return e.painel.confirmacoes == 2; }));
    EXPECT_EQ(e.painel.acendimentos, 2);
    EXPECT_TRUE(avisos.mensagens.isEmpty())
        << avisos.mensagens.join(QLatin1Char('|')).toStdString();
}

// The connection goes on while the window serves its events, the station busy meanwhile; the
// scale asked for again while it connects is not connected a second time.
TEST(ConexaoBalancaTest, TcpScaleConnectsOnceWithoutHoldingTheWindow)
{
    Avisos avisos;
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    Sessao s;
    Estacao e(s.lista);
    const TParametrizacaoPeriferico p = toledoTcp(servidor.serverPort());
    e.conexao.rotinas().setParametros(p);
    QSignalSpy estados(e.conexao.ssClientBalanca(), &QAbstractSocket::stateChanged);
    e.conexao.conectaBalanca(0, QVariant());
    EXPECT_TRUE(e.conexao.conectando());
    EXPECT_EQ(e.painel.conectando, std::vector<bool>{true});
    e.conexao.conectaBalanca(0, QVariant());
    ASSERT_TRUE(espera([&] { return !e.conexao.conectando(); }));
    EXPECT_EQ(e.painel.conectando, (std::vector<bool>{true, false}));
    EXPECT_EQ(e.conexao.ssClientBalanca()->state(), QAbstractSocket::ConnectedState);
    for (const QList<QVariant>& estado : estados)
        EXPECT_NE(estado.at(0).value<QAbstractSocket::SocketState>(),
                  QAbstractSocket::UnconnectedState)
            << "a second connection was started";
    EXPECT_TRUE(avisos.mensagens.isEmpty());
}

// Every complete frame of a TCP read is read at once, none left behind the next piece.
TEST(ConexaoBalancaTest, SeveralFramesInOneTcpReadAreAllRead)
{
    Avisos avisos;
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    Sessao s;
    Estacao e(s.lista);
    e.conexao.estado().pesagemAutomatica = false;
    const TParametrizacaoPeriferico p = toledoTcp(servidor.serverPort());
    e.conexao.rotinas().setParametros(p);
    e.conexao.rotinas().setModeloBalanca(p.Balanca);
    e.conexao.rotinas().configuraParserBalanca();
    e.conexao.conectaBalanca(0, QVariant());
    ASSERT_TRUE(espera([&] { return servidor.hasPendingConnections(); }));
    QTcpSocket* balanca = servidor.nextPendingConnection();
    // Two equal stable frames in one piece: the second readies the button.
    balanca->write("\x02qAEx001250\x03\x02qAEx001250\x03");
    ASSERT_TRUE(espera([&] { return e.painel.pronto.has_value(); }));
    EXPECT_EQ(e.painel.pronto, true);
    EXPECT_EQ(e.painel.bruto, QStringLiteral("12.500"));
}

// With a weight file in use the scale device is ignored; with standard weight too.
TEST(ConexaoBalancaTest, StandardWeightOrWeightFileIgnorePackets)
{
    Sessao s;
    Estacao e(s.lista);
    TParametrizacaoPeriferico p = toledoTcp(0);
    e.conexao.rotinas().setParametros(p);
    e.conexao.rotinas().setModeloBalanca(p.Balanca);
    const QString q = QString::fromStdString(
        sim::montaQuadro(sim::Formato::Toledo, sim::Leitura{12.5, true, 0}, 2));
    e.conexao.estado().pesoPadrao = true;
    e.conexao.ComDataPacketBalancaPacket(q);
    EXPECT_EQ(e.painel.pesosMostrados, 0);
    e.conexao.estado().pesoPadrao = false;
    e.conexao.setArquivoBalanca(QStringLiteral("/tmp/peso-nao-existe.txt"));
    e.conexao.ComDataPacketBalancaPacket(q);
    EXPECT_EQ(e.painel.pesosMostrados, 0);
    e.conexao.setArquivoBalanca(QString());
    e.conexao.ComDataPacketBalancaPacket(q);
    EXPECT_EQ(e.painel.pesosMostrados, 1);
}

class ArquivoPesoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        arquivo = pasta.filePath(QStringLiteral("peso.txt"));
        qputenv("NORVA_SCALE_WEIGHTFILE", arquivo.toLocal8Bit());
        e.conexao.setArquivoBalanca(QStringLiteral("C:\\BALANCA\\PESO.TXT"));
        e.conexao.rotinas().setModeloBalanca(QStringLiteral("TOLEDO"));
        e.conexao.estado().pesagemAutomatica = false;
        // The station's number format, set while it is open.
        m_decimal = FormatSettings::decimalSeparator();
        m_milhar = FormatSettings::thousandSeparator();
        ajustaSeparadoresDecimais();
    }
    void TearDown() override
    {
        qunsetenv("NORVA_SCALE_WEIGHTFILE");
        FormatSettings::setDecimalSeparator(m_decimal);
        FormatSettings::setThousandSeparator(m_milhar);
    }

    // One tick with the line the external program wrote; whether the file was consumed.
    bool tique(const char* linha)
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(linha);
        f.write("\r\n");
        f.close();
        e.conexao.Timer2Timer();
        return !QFile::exists(arquivo);
    }

    QTemporaryDir pasta;
    QString arquivo;
    Sessao s;
    Estacao e{s.lista};
    QChar m_decimal, m_milhar;
};

TEST_F(ArquivoPesoTest, SettingOverridesThePlantPath)
{
    EXPECT_EQ(e.conexao.arquivoPesoEmUso(), arquivo);
    qunsetenv("NORVA_SCALE_WEIGHTFILE");
    e.conexao.setArquivoBalanca(QStringLiteral("C:\\BALANCA\\PESO.TXT"));
    EXPECT_EQ(e.conexao.arquivoPesoEmUso(), QStringLiteral("C:\\BALANCA\\PESO.TXT"));
    e.conexao.setArquivoBalanca(QString());
    EXPECT_EQ(e.conexao.arquivoPesoEmUso(), QString());
}

TEST_F(ArquivoPesoTest, ZerosAreNoWeighingAndThreeEqualReadingsAre)
{
    ASSERT_TRUE(tique("XYZ001250"));
    e.conexao.Liga();
    EXPECT_TRUE(e.conexao.ligado());
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(e.painel.pronto, false);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(tique("   000000"));
    EXPECT_EQ(e.painel.pronto, false);
    EXPECT_EQ(e.painel.confirmacoes, 0);
    EXPECT_EQ(e.painel.bruto, QStringLiteral("0.000"));

    e.painel.tara = 0.5;
    ASSERT_TRUE(tique("   001250"));
    ASSERT_TRUE(tique("   001250"));
    EXPECT_EQ(e.painel.pronto, false);
    ASSERT_TRUE(tique("   001250"));
    EXPECT_EQ(e.painel.acendimentos, 1);
    EXPECT_EQ(e.painel.confirmacoes, 1);
    EXPECT_EQ(e.painel.bruto, QStringLiteral("12.500"));
    EXPECT_EQ(e.painel.liquido, QStringLiteral("12.000"));
    EXPECT_DOUBLE_EQ(e.conexao.rotinas().Peso_Gravar, 12);

    // An unreadable line is dropped with its file.
    ASSERT_TRUE(tique("   00x250"));
    e.conexao.Desliga();
    EXPECT_FALSE(e.conexao.ligado());
}

TEST_F(ArquivoPesoTest, AfterSwitchingOnAWeightAboveTheLimitCountsAsZero)
{
    e.conexao.estado().limitePeso = 5;
    e.conexao.Liga();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(tique("   001250"));
    EXPECT_EQ(e.painel.bruto, QStringLiteral("0.000"));
    EXPECT_EQ(e.painel.confirmacoes, 0);
    ASSERT_TRUE(tique("   000300"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(tique("   001250"));
    EXPECT_GE(e.painel.confirmacoes, 1);
    EXPECT_EQ(e.painel.bruto, QStringLiteral("12.500"));
}

TEST_F(ArquivoPesoTest, FileWaitsForTheProduct)
{
    e.conexao.Liga();
    e.conexao.estado().detalhesProdutoAbertos = false;
    EXPECT_FALSE(tique("   001250"));
    e.conexao.estado().codigoProduto.clear();
    e.conexao.estado().detalhesProdutoAbertos = true;
    EXPECT_FALSE(tique("   001250"));
    EXPECT_EQ(e.painel.pesosMostrados, 0);
}

} // namespace
