// The station's scale without a window: the selector, the choice of a scale and the readings
// of the demo terminal's Toledo scale through the station's inputs. The scale port is a
// pseudo-terminal of the simulator; frames are handed to the connection directly.
#include "EstacaoFixture.h"
#include "FormatSettings.h"
#include "Quadros.h"
#include "SimuladorBalanca.h"

#include <QFile>
#include <QSerialPort>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace norva;
using norva::test::EstacaoTest;

namespace {

// The demo terminal's scale port "SCALE" (and "SCALE2") on pseudo-terminals nobody writes to.
class BalancaEstacaoTest : public EstacaoTest
{
protected:
    // The environment entries are set before a test body calls cria(), so the names SCALE and
    // SCALE2 stored as ports in the database already resolve to the pseudo-terminals. A test that
    // overrides SetUp must keep that order.
    void SetUp() override
    {
        EstacaoTest::SetUp();
        std::string erro;
        // A failed ASSERT leaves SetUp at once, so neither port is mapped if a pseudo-terminal
        // could not be opened.
        for (auto* s : {&m_porta1, &m_porta2})
            ASSERT_TRUE(s->abrePty(&erro)) << erro;
        qputenv("NORVA_DEVICES_SCALE", QByteArray::fromStdString(m_porta1.caminhoPty()));
        qputenv("NORVA_DEVICES_SCALE2", QByteArray::fromStdString(m_porta2.caminhoPty()));
    }
    // The fixture's members are destroyed only after TearDown, so both pseudo-terminals still
    // exist while the base class tears down. The variables are process-wide and would leak into
    // later tests if left set.
    void TearDown() override
    {
        EstacaoTest::TearDown();
        qunsetenv("NORVA_DEVICES_SCALE");
        qunsetenv("NORVA_DEVICES_SCALE2");
    }

    // A second scale of the terminal, not the default one.
    void segundaBalanca()
    {
        // Must run before cria() for the station to find two scales. The port name has to match
        // the variable suffix set in SetUp, and the 3 decimals are what tells this scale apart
        // once it is chosen.
        scratch->exec(
            "insert into norva_pcp.parametro_balanca_item (id_parametro_balanca_item,"
            " id_parametro_balanca, id_balanca, padrao, comunicacao, porta, bits_segundos,"
            " bits_dados, bits_parada, paridade, controle_fluxo, inicio_string,"
            " fim_string, caracter_estab, caracter_zerada, numero_decimais,"
            " protocolo_captura_peso, detectar_porta_serial)"
            " values (2, 1, 1, 0, 'S', 'SCALE2', 9600, 8, 1, 'NENHUM', 'NENHUM', 2, 3,"
            " 'E', 'O', 3, 0, 0)");
    }

    // What F1 and the entry of product 1001 leave for the scale.
    void entraProduto()
    {
        // Writes the fields and state directly instead of driving the entry handlers, so the
        // reading tests depend only on what the scale code consumes. The station must already
        // exist.
        janela.defineTexto(TControle::Edit2, "1001");
        janela.defineTexto(TControle::Label5, "Produto demo");
        abreDetalhesProduto(estacao->Q_DetalhesProduto, 100, 1000, "1001", "P");
        // This tare turns the 12.5 kg frames of the tests into a net weight of 11.9 kg.
        estacao->estado.p_tara = 0.6;
        estacao->estado.pesagemAtiva = true;
        estacao->balanca.reconectaBalanca();
        estacao->balanca.conexao()->rotinas().Nova_Pesagem = true;
    }

    // Calls the packet handler synchronously, bypassing the serial device and the event loop, so
    // the effects of a frame can be checked on the next line.
    void pacote(double peso, bool estavel)
    {
        const std::string quadro = sim::montaQuadro(sim::Formato::Toledo, {peso, estavel, 0}, 2);
        estacao->balanca.conexao()->ComDataPacketBalancaPacket(QString::fromStdString(quadro));
    }

    sim::SimuladorBalanca m_porta1{{}};
    sim::SimuladorBalanca m_porta2{{}};
};

struct CasoSeletor
{
    const char* nome;
    // An empty string means no statement is run, in which case the test looks at the case name
    // instead.
    const char* sql;
    bool visivel;
    bool habilitado;
    // Compared only when the selector is expected to be visible.
    TCorCampo cor;
};

// GoogleTest uses this operator to print the parameter in its output; without it a failing case
// would show up as raw bytes.
std::ostream& operator<<(std::ostream& os, const CasoSeletor& c)
{
    return os << c.nome;
}

class SeletorTest : public BalancaEstacaoTest, public ::testing::WithParamInterface<CasoSeletor>
{
};

} // namespace

TEST_P(SeletorTest, SelectorFollowsTheTerminal)
{
    const CasoSeletor& c = GetParam();
    // The database is changed before the station is created, so the selector is built from the
    // changed rows. The two-scale case is recognised by its name: renaming it in the list below
    // would silently leave the terminal with one scale.
    if (*c.sql)
        scratch->exec(c.sql);
    else if (std::string(c.nome) == "duas_balancas")
        segundaBalanca();
    cria();
    ASSERT_TRUE(mostra());
    EXPECT_EQ(janela.visivel(TControle::cmbBalanca), c.visivel);
    EXPECT_EQ(janela.visivel(TControle::lblBalanca), c.visivel);
    if (c.visivel) {
        EXPECT_EQ(janela.habilitado(TControle::cmbBalanca), c.habilitado);
        EXPECT_EQ(janela[TControle::cmbBalanca].cor, c.cor);
    }
}

// With a single scale there is nothing to choose, so the selector is shown but disabled in the
// button-face colour; a second one enables it in white. The case names become test names, so they
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Estacao, SeletorTest,
    ::testing::Values(CasoSeletor{"uma_balanca", "", true, false, TCorCampo::FaceBotao},
                      CasoSeletor{"duas_balancas", "", true, true, TCorCampo::Branco},
                      CasoSeletor{"terminal_sem_porta_serial",
                                  "update norva_pcp.parametro_balanca"
                                  " set terminal_sem_porta_serial = 1",
                                  false, false, TCorCampo::Branco}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(BalancaEstacaoTest, ChoosingTheSecondScaleConnectsItsPort)
{
    segundaBalanca();
    cria();
    ASSERT_TRUE(mostra());
    // Fatal on purpose, since the steps below use index 1 of the list.
    ASSERT_EQ(listaBalancas.quantidade(), 2);
    janela.defineIndice(TControle::cmbBalanca, 1);
    // The handler is called by hand after the index is set, in the order a user's choice would
    // produce.
    estacao->balanca.cmbBalancaClick();
    const TConexaoBalanca& conexao = *estacao->balanca.conexao();
    EXPECT_EQ(estacao->estado.parametroPeriferico.id_parametro_balanca_item.toInt(), 2);
    EXPECT_EQ(estacao->estado.parametroPeriferico.NumeroDecimais, 3);
    ASSERT_NE(conexao.ComPortBalanca(), nullptr);
    // Compares pointers: the connection must use the very device the session's list holds, not
    // another one opened on the same port.
    EXPECT_EQ(conexao.ComPortBalanca(), listaBalancas.dispositivoBalanca(1));
    EXPECT_TRUE(conexao.ComPortBalanca()->isOpen());

    // Back to the first: its port, the other one let go.
    janela.defineIndice(TControle::cmbBalanca, 0);
    estacao->balanca.cmbBalancaClick();
    EXPECT_EQ(conexao.ComPortBalanca(), listaBalancas.dispositivoBalanca(0));
    EXPECT_TRUE(conexao.ComPortBalanca()->isOpen());
    EXPECT_TRUE(mensagens->empty());

    // The station goes, the devices stay with the session, closed.
    estacao->FormDestroy();
    estacao.reset();
    ASSERT_EQ(listaBalancas.quantidade(), 2);
    EXPECT_FALSE(qobject_cast<QSerialPort*>(listaBalancas.dispositivoBalanca(0))->isOpen());
}

// A TCP scale connects while the window serves its events; meanwhile the selector says so and
// takes no other choice.
TEST_F(BalancaEstacaoTest, TcpScaleConnectingKeepsTheSelectorBusy)
{
    // No port is given, so the system picks a free one; it is written into the scale's row below,
    // which is why the server must listen first.
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    scratch->exec(
        QStringLiteral("insert into norva_pcp.parametro_balanca_item (id_parametro_balanca_item,"
                       " id_parametro_balanca, id_balanca, padrao, comunicacao, ip, ip_porta,"
                       " inicio_string, fim_string, caracter_estab, caracter_zerada,"
                       " numero_decimais, protocolo_captura_peso, detectar_porta_serial)"
                       " values (2, 1, 1, 0, 'I', '127.0.0.1', %1, 2, 3, 'E', 'O', 2, 0, 0)")
            .arg(servidor.serverPort()));
    cria();
    ASSERT_TRUE(mostra());
    // Taken before the choice, because the connecting text replaces it and it has to come back
    // afterwards.
    const QString rotulo = janela.texto(TControle::lblBalanca);
    janela.defineIndice(TControle::cmbBalanca, 1);
    estacao->balanca.cmbBalancaClick();
    // No events have been processed since the click, so the connection cannot have completed yet
    // and the busy state can be observed without a race.
    EXPECT_TRUE(estacao->balanca.conexao()->conectando());
    EXPECT_FALSE(janela.habilitado(TControle::cmbBalanca));
    EXPECT_EQ(janela.texto(TControle::lblBalanca), "Conectando...");
    // qWaitFor runs the event loop, which lets the socket connect, and gives up after 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !estacao->balanca.conexao()->conectando(); }, 5000));
    // The end of the connecting state alone could also mean a failure; a connection pending at the
    // server shows it was really reached.
    EXPECT_TRUE(servidor.hasPendingConnections());
    EXPECT_TRUE(janela.habilitado(TControle::cmbBalanca));
    EXPECT_EQ(janela.texto(TControle::lblBalanca), rotulo);
    EXPECT_TRUE(mensagens->empty());
}

namespace {

struct CasoEscolha
{
    const char* nome;
    int protocolo;
    bool pesoPadrao;
    const char* produto;
    // Applied after the window is shown, unlike in the selector cases, so the choice itself has to
    // notice the setting.
    bool terminalSemPorta;
    const char* bruto;
    const char* liquido;
    bool pronto;
};

std::ostream& operator<<(std::ostream& os, const CasoEscolha& c)
{
    return os << c.nome;
}

class EscolhaTest : public BalancaEstacaoTest, public ::testing::WithParamInterface<CasoEscolha>
{
};

} // namespace

TEST_P(EscolhaTest, ChoosingAScaleSetsThePanel)
{
    const CasoEscolha& c = GetParam();
    // There is no where clause, so every scale row gets the case's protocol.
    scratch->exec(QStringLiteral("update norva_pcp.parametro_balanca_item"
                                 " set protocolo_captura_peso = %1")
                      .arg(c.protocolo));
    cria();
    ASSERT_TRUE(mostra());
    if (c.terminalSemPorta)
        scratch->exec("update norva_pcp.parametro_balanca set terminal_sem_porta_serial = 1");
    janela.defineTexto(TControle::Edit2, c.produto);
    janela.marca(TControle::CheckBox5, c.pesoPadrao);
    // The marker texts reveal which labels the choice writes. In the continuous case the gross
    // becomes "0.00" while the net must still read "y".
    janela.defineTexto(TControle::lblPesoBruto, "x");
    janela.defineTexto(TControle::lblPesoLiq, "y");
    // The opposite of what is expected, unless the panel is to be left alone.
    const bool inicial = c.terminalSemPorta ? c.pronto : !c.pronto;
    janela.marca(TControle::LedConfirma, inicial);
    janela.habilita(TControle::BitBtn3, inicial);
    estacao->balanca.cmbBalancaClick();
    EXPECT_EQ(janela.texto(TControle::lblPesoBruto), c.bruto);
    EXPECT_EQ(janela.texto(TControle::lblPesoLiq), c.liquido);
    EXPECT_EQ(janela.marcado(TControle::LedConfirma), c.pronto);
    EXPECT_EQ(janela.habilitado(TControle::BitBtn3), c.pronto);
    const QSerialPort* porta = estacao->balanca.conexao()->ComPortBalanca();
    // The device may be null, so it is tested before isOpen(); a missing device counts as not
    // open.
    EXPECT_EQ(porta && porta->isOpen(), !c.terminalSemPorta);
}

// The polled scale waits for a weighing, with confirm lit, only when a product is entered and the
// standard weight is off. Lacking either condition, the panel ends up as with the continuous
// protocol.
INSTANTIATE_TEST_SUITE_P(
    Estacao, EscolhaTest,
    ::testing::Values(
        CasoEscolha{"continuo", 0, false, "1001", false, "0.00", "y", false},
        CasoEscolha{"consulta", 1, false, "1001", false, "Aguardando pesagem...", "0.000", true},
        CasoEscolha{"consulta_sem_produto", 1, false, "", false, "0.00", "y", false},
        CasoEscolha{"consulta_com_peso_padrao", 1, true, "1001", false, "0.00", "y", false},
        // Parameters loaded, nothing connected, the panel left alone.
        CasoEscolha{"terminal_sem_porta_serial", 1, false, "1001", true, "x", "y", true}),
    [](const auto& info) { return std::string(info.param.nome); });

namespace {

struct CasoLeitura
{
    const char* nome;
    // Changes one input after the product is entered; left empty when the case needs no change.
    std::function<void(test::TJanelaMemoria&, TEstadoEstacao&)> ajusta;
    const char* bruto;
    const char* liquido;
    bool pronto;
    // The full list of extension calls expected, so an extra or repeated call fails the case too.
    QStringList chamadas;
};

std::ostream& operator<<(std::ostream& os, const CasoLeitura& c)
{
    return os << c.nome;
}

class LeituraTest : public BalancaEstacaoTest, public ::testing::WithParamInterface<CasoLeitura>
{
};

} // namespace

// Two equal stable Toledo frames after the product was entered, with the station's inputs as
// each case leaves them.
TEST_P(LeituraTest, StationInputsReachTheReading)
{
    const CasoLeitura& c = GetParam();
    cria();
    ASSERT_TRUE(mostra());
    entraProduto();
    // Clears whatever opening the window and entering the product left, so that anything on the
    // panel afterwards comes from the adjustment or the frames.
    janela.defineTexto(TControle::lblPesoBruto, "");
    janela.defineTexto(TControle::lblPesoLiq, "");
    janela.marca(TControle::LedConfirma, false);
    janela.habilita(TControle::BitBtn3, false);
    // Calling an empty std::function would throw, hence the check.
    if (c.ajusta)
        c.ajusta(janela, estacao->estado);
    extensao.chamadas.clear();
    pacote(12.5, true);
    pacote(12.5, true);
    EXPECT_EQ(janela.texto(TControle::lblPesoBruto), c.bruto);
    EXPECT_EQ(janela.texto(TControle::lblPesoLiq), c.liquido);
    EXPECT_EQ(janela.marcado(TControle::LedConfirma), c.pronto);
    EXPECT_EQ(janela.habilitado(TControle::BitBtn3), c.pronto);
    EXPECT_EQ(extensao.chamadas, c.chamadas);
    // Refused readings have no expected net, so the weight to record is checked only for accepted
    // ones. The tolerance absorbs the rounding of 12.5 - 0.6 in binary.
    if (*c.liquido) {
        EXPECT_NEAR(estacao->estado.Peso_Gravar, QString(c.liquido).toDouble(), 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Estacao, LeituraTest,
    ::testing::Values(
        CasoLeitura{"aceita", {}, "12.500", "11.900", true, {}},
        CasoLeitura{"pesagem_inativa",
                    [](auto&, TEstadoEstacao& e) { e.pesagemAtiva = false; },
                    "",
                    "",
                    false,
                    {}},
        CasoLeitura{"peso_padrao",
                    [](test::TJanelaMemoria& j, auto&) { j.marca(TControle::CheckBox5, true); },
                    "",
                    "",
                    false,
                    {}},
        CasoLeitura{"sem_produto",
                    [](test::TJanelaMemoria& j, auto&) { j.defineTexto(TControle::Label5, ""); },
                    "",
                    "",
                    false,
                    {}},
        CasoLeitura{"embalagem_plastica",
                    [](auto&, TEstadoEstacao& e) {
                        e.vUtilizaEmbalagemPlastica = 1;
                        // The aggregated tare is added back to the net for the gross shown: 12.5 -
                        // 0.6 = 11.9 net, and 11.9 + 0.5 = 12.4 gross.
                        e.taraAgregada = 0.5;
                    },
                    "12.400",
                    "11.900",
                    true,
                    {}},
        // The stable weight confirms itself once.
        CasoLeitura{"automatica",
                    [](test::TJanelaMemoria& j, auto&) { j.marca(TControle::CheckBox2, true); },
                    "12.500",
                    "11.900",
                    true,
                    {"BitBtn3Click"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// The polled protocol: one request, one answer handed to the confirmation.
TEST_F(BalancaEstacaoTest, PolledAnswerReachesTheConfirmation)
{
    scratch->exec("update norva_pcp.parametro_balanca_item set protocolo_captura_peso = 1,"
                  " comando_leitura_balanca = 5");
    cria();
    ASSERT_TRUE(mostra());
    entraProduto();
    extensao.chamadas.clear();
    // A stable frame nobody asked for must not reach the confirmation.
    pacote(12.5, true);
    EXPECT_TRUE(extensao.chamadas.isEmpty());
    // One request is good for one answer: of the two frames that follow, only one may produce a
    // call.
    estacao->balanca.conexao()->solicitaPesoPrt1();
    pacote(12.5, true);
    pacote(12.5, true);
    EXPECT_EQ(extensao.chamadas, QStringList{"confirmaRespostaBalanca"});
}

// The weight file of the plant: three equal readings light the lamp, the net weight takes off
// the tare the station recomputes for the product.
TEST_F(BalancaEstacaoTest, WeightFileReadingsTakeTheStationsTare)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    TContextoEstacao contexto = test::contextoDemo();
    // The path has to be in the context before the station is created from it.
    contexto.arquivo_balanca = pasta.filePath("peso.txt");
    cria(contexto);
    ASSERT_TRUE(mostra());
    EXPECT_TRUE(janela.visivel(TControle::b_Liga));
    entraProduto();
    // Wipes the 0.6 set by the product entry, so a positive tare at the end can only have been
    // recomputed.
    estacao->estado.p_tara = 0;
    janela.marca(TControle::LedConfirma, false);
    TConexaoBalanca& conexao = *estacao->balanca.conexao();
    // Each tick of the timer handler, called directly, consumes the file, so it is written anew
    // every time. The lamp is checked before each tick, which proves it is still off after two
    // readings and lights on the third.
    for (int leitura = 1; leitura <= 3; ++leitura) {
        // The Toledo weight file: the weight in hundredths from the fourth character.
        QFile arquivo(contexto.arquivo_balanca);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        // After three filler characters, 001250 hundredths give 12.50 kg.
        arquivo.write("xxx001250\r\n");
        arquivo.close();
        EXPECT_FALSE(janela.marcado(TControle::LedConfirma)) << leitura;
        conexao.Timer2Timer();
        EXPECT_FALSE(QFile::exists(contexto.arquivo_balanca));
    }
    EXPECT_TRUE(janela.marcado(TControle::LedConfirma));
    EXPECT_EQ(janela.texto(TControle::lblPesoBruto), "12.500");
    // Read back from the panel instead of being fixed here, so the net is checked against whatever
    // tare the product's data yields.
    const double tara = janela.texto(TControle::lblTara).toDouble();
    EXPECT_GT(tara, 0);
    EXPECT_EQ(janela.texto(TControle::lblPesoLiq), formatFloat("###0.000", 12.5 - tara));
    EXPECT_NEAR(estacao->estado.Peso_Gravar, 12.5 - tara, 1e-9);
}
