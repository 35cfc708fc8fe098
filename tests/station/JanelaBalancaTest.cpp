// The demo station window with the demo scale: the simulator speaks Toledo on a
// pseudo-terminal mapped as the port "SCALE".
#include "BalancaDemo.h"
#include "ComDataPacket.h"
#include "FormatSettings.h"
#include "JanelaFixture.h"
#include "SimuladorBalanca.h"
#include "TF_ImpressaoEtiquetas.h"
#include "TelaTeste.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

using namespace norva;
using norva::test::controle;

namespace {

class JanelaBalancaTest : public test::SessaoDemoTest
{
protected:
    // What F1 and the entry of product 1001 leave for the scale, until they are built: the
    // product, its details and tare, the chosen scale connected and a new weighing armed.
    static void produzProduto(TF_ImpressaoEtiquetas& janela)
    {
        TEstacao& estacao = janela.estacao();
        estacao.Habilita_Desabilita_Botoes(1);
        janela.controles().defineTexto(TControle::Edit2, "1001");
        janela.controles().defineTexto(TControle::Label5, "Produto demo");
        abreDetalhesProduto(estacao.Q_DetalhesProduto, 100, 1000, "1001", "P");
        estacao.taras.Atualiza_Tara();
        estacao.balanca.reconectaBalanca();
        estacao.balanca.conexao()->rotinas().Nova_Pesagem = true;
        estacao.estado.pesagemAtiva = true;
    }
};

} // namespace

TEST_F(JanelaBalancaTest, TheDemoStationShowsTheScaleLiveAndLightsTheLamp)
{
    test::BalancaDemo balanca("zero:10,settle:12.5:1000000");
    TF_ImpressaoEtiquetas janela(sessao, nullptr, &extensao);
    int confirmacoes = 0;
    janela.estacao().confirmaPesagem = [&confirmacoes](bool) { ++confirmacoes; };
    ASSERT_TRUE(test::mostraAtiva(janela));
    produzProduto(janela);
    auto* bruto = controle<QLabel>(janela, "lblPesoBruto");
    auto* liquido = controle<QLabel>(janela, "lblPesoLiq");
    auto* lampada = controle<QAbstractButton>(janela, "LedConfirma");
    auto* conexao = controle<QAbstractButton>(janela, "StatusBalanca");
    const QString tara = controle<QLabel>(janela, "lblTara")->text();
    EXPECT_FALSE(lampada->isChecked());

    balanca.simulador->inicia();
    // The empty scale first, then the settled weight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bruto->text() == QStringLiteral("0.000"); }, 10000));
    EXPECT_FALSE(lampada->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bruto->text() == QStringLiteral("12.500"); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lampada->isChecked(); }, 10000));
    EXPECT_TRUE(controle<QWidget>(janela, "BitBtn3")->isEnabled());
    EXPECT_EQ(liquido->text(), formatFloat("###0.000", 12.5 - tara.toDouble()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return conexao->isChecked(); }, 10000));
    // No automatic weighing on the demo line: the operator confirms.
    EXPECT_EQ(confirmacoes, 0);

    // Switching the reading off and on re-arms it: the lamp waits for fresh equal readings.
    auto* liga = controle<QAbstractButton>(janela, "b_Liga");
    liga->setChecked(true);
    EXPECT_TRUE(janela.estacao().balanca.conexao()->ligado());
    liga->setChecked(false);
    EXPECT_FALSE(janela.estacao().balanca.conexao()->ligado());
    EXPECT_TRUE(mensagens->empty());
}

TEST_F(JanelaBalancaTest, TheScaleDevicesOutliveTheStationWindow)
{
    test::BalancaDemo balanca("settle:12.5:1000000");
    QPointer<QObject> dispositivo;
    {
        TF_ImpressaoEtiquetas janela(sessao, nullptr, &extensao);
        ASSERT_TRUE(test::mostraAtiva(janela));
        produzProduto(janela);
        dispositivo = sessao.listaBalancas.dispositivoBalanca(0);
        ASSERT_TRUE(dispositivo);
        EXPECT_TRUE(qobject_cast<QSerialPort*>(dispositivo.data())->isOpen());
    }
    // Closed with the window, kept by the session for the next one.
    ASSERT_TRUE(dispositivo);
    EXPECT_FALSE(qobject_cast<QSerialPort*>(dispositivo.data())->isOpen());

    TF_ImpressaoEtiquetas janela(sessao, nullptr, &extensao);
    ASSERT_TRUE(test::mostraAtiva(janela));
    produzProduto(janela);
    EXPECT_EQ(sessao.listaBalancas.dispositivoBalanca(0), dispositivo.data());
    EXPECT_EQ(janela.estacao().balanca.conexao()->ComPortBalanca(), dispositivo.data());
    balanca.simulador->inicia();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controle<QAbstractButton>(janela, "LedConfirma")->isChecked(); }, 10000));
    EXPECT_TRUE(mensagens->empty());
}

// F1, product 1001 and the demo scale settling: F5 pressed twice and the same weight staying on
// the scale give one label; emptying the scale arms the next one.
TEST_F(JanelaBalancaTest, TheConfirmKeyIssuesOneLabelPerSettledWeight)
{
    test::BalancaDemo balanca("zero:10,settle:12.5:100,zero:20,settle:12.5:1000000");
    TF_ImpressaoEtiquetas janela(sessao, nullptr, &extensao);
    int etiquetas = 0;
    janela.confirmacao().imprimeEtiqueta = [&etiquetas](int) {
        ++etiquetas;
        return QString();
    };
    ASSERT_TRUE(test::mostraAtiva(janela));
    QTest::keyClick(janela.focusWidget(), Qt::Key_F1);
    TEntradaProduto& entrada = janela.entrada();
    entrada.Edit2Enter();
    janela.controles().defineTexto(TControle::Edit2, "1001");
    entrada.Edit2Change();
    entrada.Edit2Exit();
    ASSERT_FALSE(janela.estacao().Q_DetalhesProduto.vazio());
    // Weighed by hand: the operator confirms.
    controle<QAbstractButton>(janela, "CheckBox2")->setChecked(false);

    auto* lampada = controle<QAbstractButton>(janela, "LedConfirma");
    auto* confirma = controle<QAbstractButton>(janela, "BitBtn3");
    QSignalSpy pacotes(janela.estacao().balanca.conexao()->ComDataPacketBalanca(),
                       &TComDataPacket::packet);
    balanca.simulador->inicia();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lampada->isChecked(); }, 10000));
    QTest::keyClick(janela.focusWidget(), Qt::Key_F5);
    QTest::keyClick(janela.focusWidget(), Qt::Key_F5);
    EXPECT_EQ(etiquetas, 1);
    EXPECT_TRUE(mensagens->empty());

    // The settled weight keeps coming.
    const qsizetype depois = pacotes.count();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pacotes.count() >= depois + 5; }, 10000));
    EXPECT_EQ(janela.controles().texto(TControle::lblPesoBruto), "12.500");
    EXPECT_FALSE(lampada->isChecked());
    EXPECT_FALSE(confirma->isEnabled());
    QTest::keyClick(janela.focusWidget(), Qt::Key_F5);
    EXPECT_EQ(etiquetas, 1);

    // Back to zero and settled again: the next box.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return janela.controles().texto(TControle::lblPesoBruto) == QStringLiteral("0.000");
        },
        10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lampada->isChecked(); }, 10000));
    QTest::keyClick(janela.focusWidget(), Qt::Key_F5);
    EXPECT_EQ(etiquetas, 2);
}
