/*
 * Checks what a login attempt leaves behind: its result code, the message shown, the session
 * fields and the printer port stored in a scratch database. The login tests open a session first
 * and share it with the login object, so what confirma decides can be read back from the session,
 * the database and the recorded messages. Tests that expect a message box call respondeMensagens
 * before confirma. The printer port rule and the password check are also tested alone, without a
 * session, the asynchronous check partly against a socket that accepts and stays silent.
 */
#include "LoginEstacao.h"
#include "AcessoFixture.h"
#include "PortaImpressoraLogin.h"
#include "SessaoEstacao.h"
#include "TesteSenha.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>
#include <optional>

using namespace norva;
using norva::test::AcessoTest;
using norva::test::PapelTeste;

namespace {

class LoginTest : public AcessoTest
{
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, since scratch and papel come from it. abre reads the
        // user's lines here, so a test that changes rights later must call abre again.
        AcessoTest::SetUp();
        sessao.abre();
    }

    QString portaGravada() const
    {
        // Read from the table and not from the session, so it proves the write itself. Until a
        // login saves a port the value is "PRINTER".
        return scratch
            ->scalar("select porta_impressora_1 from norva_pcp.parametro_balanca"
                     " where id_parametro_balanca = 1")
            .toString();
    }

    // The default port differs from the stored "PRINTER", so a save and a missing save can be told
    // apart.
    TResultadoLogin confirma(const QString& senha, const QString& porta = "LPT2")
    {
        return login.confirma(papel->nome(), senha, porta);
    }

    // Must stay declared before login, which is built with it: members are initialised in order of
    // declaration.
    TSessaoEstacao sessao;
    TLoginEstacao login{sessao};
};

} // namespace

TEST_F(LoginTest, TheDemoOperatorIsClearedWithUserIdAndReversalRights)
{
    EXPECT_EQ(confirma(kSenha), TResultadoLogin::Liberado);
    EXPECT_TRUE(mensagens->empty());
    EXPECT_TRUE(sessao.conectou);
    EXPECT_EQ(sessao.current_user, papel->nome());
    EXPECT_EQ(sessao.codigo_user, papel->oid());
    EXPECT_EQ(sessao.portaImpressora, "LPT2");
    EXPECT_EQ(portaGravada(), "LPT2");
    // An assertion that stops the test, because row 0 is read below.
    ASSERT_EQ(sessao.Q_DireitosUsuarioEstorno().rowCount(), 1);
    const int coluna = sessao.Q_DireitosUsuarioEstorno().indiceCampo("TIPO_PERMISSAO_ESTORNO");
    EXPECT_EQ(sessao.Q_DireitosUsuarioEstorno().valor(0, coluna).toString(), "T");
}

TEST_F(LoginTest, AWrongPasswordFailsAfterThePrinterPortWasSaved)
{
    // A leftover user name, so the empty name expected below proves that a failed login clears it.
    sessao.current_user = "ALGUEM";
    respondeMensagens(1);
    EXPECT_EQ(confirma("senha-errada"), TResultadoLogin::SenhaInvalida);
    EXPECT_EQ(textos(), QStringList{"Senha e usuário não combinam !"});
    EXPECT_EQ(mensagens->at(0).icone, int(QMessageBox::Critical));
    EXPECT_FALSE(sessao.conectou);
    EXPECT_TRUE(sessao.current_user.isEmpty());
    // The port is stored even though the password failed: saving it does not depend on the
    // password check.
    EXPECT_EQ(portaGravada(), "LPT2");
}

TEST_F(LoginTest, AnUnknownUserIsAWrongPassword)
{
    respondeMensagens(1);
    // Same result and same text as for a wrong password, so the operator cannot tell from the
    // message which of the two was wrong.
    EXPECT_EQ(login.confirma("NINGUEM_14", kSenha, "LPT1"), TResultadoLogin::SenhaInvalida);
    EXPECT_EQ(textos(), QStringList{"Senha e usuário não combinam !"});
}

TEST_F(LoginTest, AUserWithoutLinesIsToldSo)
{
    scratch->exec("update norva_rh.funcionario set imprimir_etiqueta_desossa = 0");
    // The lines were already read in SetUp with the old right; without this second call the login
    // would still find them.
    sessao.abre();
    respondeMensagens(1);
    EXPECT_EQ(confirma(kSenha), TResultadoLogin::SemPermissao);
    EXPECT_EQ(textos(), QStringList{"O Usuário sem permissão para esta operação ! "});
    EXPECT_EQ(mensagens->at(0).icone, int(QMessageBox::Warning));
}

TEST_F(LoginTest, ALineWithoutActiveOrderGivesTheStandardMessage)
{
    // An end equal to the start closes every record, which leaves the line with no open one. The
    // session needs no reopening, as the order is looked up during confirma.
    scratch->exec("update norva_pcp.historico_horas_tabela_pcp set data_fim = data_inicio");
    EXPECT_EQ(confirma(kSenha), TResultadoLogin::SemOrdem);
    ASSERT_EQ(mensagens->size(), 1u);
    const test::MensagemMostrada& m = mensagens->at(0);
    EXPECT_TRUE(m.padrao);
    // Compared in full, with the carriage return and the double space; the line appears as its
    // number and description, "10 - DESOSSA 1".
    EXPECT_EQ(m.texto, "Não é possível iniciar a pesagem! \rNão existe Ordem de Produção ativa"
                       "  para a linha 10 - DESOSSA 1 !");
    EXPECT_EQ(m.icone, 27);
    EXPECT_TRUE(m.som);
}

TEST_F(LoginTest, ProductionPlacesRequiredAndMissingCloseTheLogin)
{
    scratch->exec("update norva_pcp.parametros set producao_por_local = 1");
    respondeMensagens(1);
    EXPECT_EQ(confirma(kSenha), TResultadoLogin::SemLocalProducao);
    EXPECT_EQ(textos(), QStringList{"Nenhhum \"Local de Produção\" cadastrado para o usuário " +
                                    papel->nome() +
                                    ".\n Informe o Local de Produção nos Parâmetros para "
                                    "continuar !"});
    // The flag is set even though the login was refused, and it was read during confirma, not by
    // the earlier abre.
    EXPECT_TRUE(sessao.UsandoLocalProducao);

    scratch->exec(QStringLiteral("insert into norva_pcp.local_producao values (4, 'SALA');"
                                 "insert into norva_pcp.local_producao_usuario values (1, 4, '%1')")
                      .arg(papel->nome()));
    // The same login and session objects are used again: a refusal must not block a later attempt
    // once the place exists.
    EXPECT_EQ(confirma(kSenha), TResultadoLogin::Liberado);
    EXPECT_EQ(sessao.ID_Local_Producao, 4);
}

TEST_F(LoginTest, APathAsPrinterPortIsRefusedAndNothingIsSavedOrTouched)
{
    // A real file with known content, so that opening the path for writing as if it were a device
    // would show as lost or changed bytes.
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("etiquetas.txt");
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("dados que ficam");
    arquivo.close();
    respondeMensagens(1);
    EXPECT_EQ(confirma(kSenha, caminho), TResultadoLogin::PortaInvalida);
    ASSERT_EQ(mensagens->size(), 1u);
    EXPECT_TRUE(mensagens->at(0).texto.startsWith("Porta de impressora inválida: \"" + caminho));
    // With the right password, the refusal comes from the port alone, and it comes before the
    // save: the old value stays, unlike after a wrong password.
    EXPECT_EQ(portaGravada(), "PRINTER");
    EXPECT_FALSE(sessao.conectou);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), QByteArray("dados que ficam"));
}

struct PortaCaso
{
    const char* nome;
    const char* porta;
    bool aceita;
};

class PortaTest : public ::testing::TestWithParam<PortaCaso>
{
};

TEST_P(PortaTest, OnlyPortsTheJobCanUseAreAccepted)
{
    // Gives the name ETIQUETADORA a destination for the MappedName case, which passes
    // "etiquetadora" and so also shows that case does not matter.
    qputenv("NORVA_DEVICES_ETIQUETADORA", "tcp://127.0.0.1:9100");
    EXPECT_EQ(PortaImpressoraAceita(GetParam().porta), GetParam().aceita) << GetParam().porta;
    // Removed so that later tests in this process do not see the mapping. The check above is an
    // EXPECT, so a failed comparison still reaches this line.
    qunsetenv("NORVA_DEVICES_ETIQUETADORA");
}

INSTANTIATE_TEST_SUITE_P(
    Login, PortaTest,
    ::testing::Values(PortaCaso{"FixedItem", "TSPRN", true}, PortaCaso{"Generic", "GENERIC", true},
                      PortaCaso{"Serial", "COM3", true}, PortaCaso{"Parallel", "LPT1", true},
                      PortaCaso{"NetworkPrinter", "tcp://127.0.0.1:9100", true},
                      PortaCaso{"MappedName", "etiquetadora", true},
                      PortaCaso{"NetworkWithoutPort", "tcp://127.0.0.1", false},
                      PortaCaso{"NetworkWithPath", "tcp://impressora:9100/x", false},
                      PortaCaso{"DevicePath", "/dev/null", false},
                      PortaCaso{"RelativePath", "../etiquetas.txt", false},
                      PortaCaso{"WindowsPath", "C:\\temp\\x.txt", false},
                      PortaCaso{"Empty", "", false},
                      PortaCaso{"UnknownDestination", "NAO_EXISTE_14", false}),
    [](const auto& info) { return std::string(info.param.nome); });

// Passwords are sent as they are, whatever they hold; only the exact one opens a session.
struct SenhaCaso
{
    const char* nome;
    const char* senha;
};

// WithParamInterface and not TestWithParam, because AcessoTest already brings the ::testing::Test
// base and a second one would be ambiguous.
class SenhaTest : public AcessoTest, public ::testing::WithParamInterface<SenhaCaso>
{
};

TEST_P(SenhaTest, OnlyTheExactPasswordPasses)
{
    const QString senha = QString::fromUtf8(GetParam().senha);
    // A role of its own for each case, as papel has the fixed password kSenha.
    PapelTeste outro(*scratch, senha);
    EXPECT_EQ(TestaSenha(outro.nome(), senha), TTesteSenha::Confere);
    EXPECT_EQ(TestaSenha(outro.nome(), senha + "x"), TTesteSenha::NaoConfere);
    // One character less. For " dois  brancos " this drops just the last blank, so a check that
    // trimmed passwords would wrongly accept it.
    EXPECT_EQ(TestaSenha(outro.nome(), senha.chopped(1)), TTesteSenha::NaoConfere);
    EXPECT_EQ(TestaSenha(outro.nome(), QString()), TTesteSenha::NaoConfere);
    EXPECT_EQ(TestaSenha(QString(), senha), TTesteSenha::NaoConfere);
}

// Quotes, blanks, backslashes and "host=" have a meaning in a connection string of key=value
// pairs. Unless escaped, they would change the connection instead of reaching the server as part
// of the password.
INSTANTIATE_TEST_SUITE_P(Login, SenhaTest,
                         ::testing::Values(SenhaCaso{"Plain", "segredo"},
                                           SenhaCaso{"QuoteAndHost", "a' host=/tmp x"},
                                           SenhaCaso{"Blanks", " dois  brancos "},
                                           SenhaCaso{"Backslash", "a\\' b"}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(AcessoTest, TheServerChecksTheOperatorsPassword)
{
    // No trust rule lets the operator in: a wrong password must fail on the test server.
    EXPECT_EQ(TestaSenha("OPERADOR", "nao-e-a-senha"), TTesteSenha::NaoConfere);
    EXPECT_EQ(TestaSenha(papel->nome(), kSenha), TTesteSenha::Confere);
    // The user code is the oid of the role, and 0 stands for a user that does not exist.
    EXPECT_EQ(CodigoUsuario(papel->nome()), papel->oid());
    EXPECT_EQ(CodigoUsuario("NINGUEM_14"), 0);
}

// The test runs on a worker: a server that accepts and never answers holds no window event,
// and the answer comes back later on the context's thread. Without a context no answer comes.
TEST_F(AcessoTest, ThePasswordTestAnswersLaterOnTheWindowsThread)
{
    std::optional<TTesteSenha> real;
    TestaSenhaAssincrona(papel->nome(), kSenha, qApp, [&](TTesteSenha t) { real = t; });
    // Holds even if the worker is already done: the answer needs this thread's event loop, which
    // does not run until qWaitFor below.
    EXPECT_FALSE(real.has_value()) << "tested during the call";
    ASSERT_TRUE(QTest::qWaitFor([&] { return real.has_value(); }, 15000));
    EXPECT_EQ(*real, TTesteSenha::Confere);

    // Listens on a free port chosen by the system and never sends a byte, so the password test
    // connects and then hangs.
    QTcpServer mudo;
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost));
    const TServidorSenha servidor{"127.0.0.1", QByteArray::number(mudo.serverPort()), "x"};
    std::optional<TTesteSenha> resultado;
    bool naThreadDoContexto = false;
    auto contexto = std::make_unique<QObject>();
    TestaSenhaAssincrona(servidor, "u", "p", contexto.get(), [&](TTesteSenha t) {
        naThreadDoContexto = QThread::currentThread() == qApp->thread();
        resultado = t;
    });
    // The second call loses its context right after it starts. Its callback must then be dropped,
    // or it would run for a window that is gone.
    bool perdido = false;
    auto outro = std::make_unique<QObject>();
    TestaSenhaAssincrona(servidor, "u", "p", outro.get(), [&](TTesteSenha) { perdido = true; });
    outro.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mudo.hasPendingConnections(); }, 5000));
    QTcpSocket* par = mudo.nextPendingConnection();
    // Counts timer ticks on this thread while the server is silent. Ten ticks of 5 ms can only
    // arrive if the event loop keeps running, so a blocking password test would fail here.
    int batidas = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++batidas; });
    relogio.start(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return batidas >= 10; }, 5000));
    EXPECT_FALSE(resultado.has_value()) << "the server has not answered";

    // The server goes away: the test fails, told on the window's thread.
    mudo.close();
    // Resetting the connection ends the worker's wait at once, without relying on a timeout.
    par->abort();
    for (QTcpSocket* s = mudo.nextPendingConnection(); s; s = mudo.nextPendingConnection())
        s->abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return resultado.has_value(); }, 15000));
    // A lost connection counts as a password not confirmed, with the same value as a wrong one.
    EXPECT_EQ(*resultado, TTesteSenha::NaoConfere);
    EXPECT_TRUE(naThreadDoContexto);
    EXPECT_FALSE(perdido);
}

// The test server trusts its administrator over the socket: whatever is typed opens a session,
// and that confirms no password.
TEST_F(LoginTest, AServerThatNeverAskedForThePasswordConfirmsNothing)
{
    const QString administrador = QString::fromLocal8Bit(qgetenv("NORVA_TEST_PGADMIN"));
    ASSERT_FALSE(administrador.isEmpty());
    // A third value besides Confere and NaoConfere: the session opened, but the server never asked
    // for the password, so nothing is known about it.
    EXPECT_EQ(TestaSenha(administrador, "qualquer-coisa"), TTesteSenha::NaoConferida);

    respondeMensagens(1);
    // The login turns this case into SenhaInvalida as well; only the message tells it from a
    // mistyped password.
    EXPECT_EQ(login.confirma(administrador, "qualquer-coisa", "LPT2"),
              TResultadoLogin::SenhaInvalida);
    EXPECT_FALSE(sessao.conectou);
    ASSERT_EQ(textos().size(), 1);
    EXPECT_TRUE(textos()[0].startsWith("A senha não foi conferida: o servidor aceitou o usuário "
                                       "sem pedir a senha."))
        << textos()[0].toStdString();
}
