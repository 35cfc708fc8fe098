/*
 * Covers the message windows and their sounds: the standard message, the error player and the
 * station window with its three buttons. Callbacks queued in RespostasModais act on each window
 * while it is open, and ContaBipes counts the beeps. The station window is one shared object whose
 * texts, fonts and button visibility last between showings, so tests configure it through the Cria
 * function and must release it at the end.
 */
#include "Mensagens.h"
#include "PlayerErro.h"
#include "TF_ImpressaoEtiquetasMensagem.h"
#include "TF_MensagemPadrao.h"
#include "TelaTeste.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <atomic>
#include <thread>

using namespace norva;

namespace {

class MensagemPadraoTest : public test::JanelaTest
{
protected:
    void SetUp() override
    {
        // Clears the handler and keeps the old one for TearDown, so that the installation below
        // starts from none.
        m_anterior = setMensagemPadraoHandler({});
        instalaMensagemPadrao();
    }
    void TearDown() override
    {
        setMensagemPadraoHandler(m_anterior);
        test::JanelaTest::TearDown();
    }

private:
    MensagemPadraoHandler m_anterior;
};

} // namespace

TEST_F(MensagemPadraoTest, ShowsTrimmedTextWithOkOnlyAndNoSoundUnlessAsked)
{
    test::ContaBipes bipes;
    QString texto;
    int tamanho = 0;
    bool soOk = false;
    RespostasModais::enfileira([&](QDialog& d) {
        auto& janela = dynamic_cast<TF_MensagemPadrao&>(d);
        texto = janela.lblMsg->text();
        tamanho = janela.lblMsg->font().pointSize();
        // Read while the window is open, since isVisible is false for every button once its window
        // closes.
        soOk =
            janela.btnOk->isVisible() && !janela.btnSim->isVisible() && !janela.btnNao->isVisible();
        EXPECT_EQ(janela.windowTitle(), "Mensagem");
        EXPECT_EQ(janela.size(), QSize(710, 295));
        test::salvaTela(d, "TF_MensagemPadrao");
        janela.btnOk->click();
    });
    // The spaces, line break and tab around the text should be trimmed, 24 is the font's point
    // size, and false asks for no sound.
    MensagemPadrao("  \n Lote de abate sem saldo para esta caixa. \t", 24, false);
    EXPECT_EQ(texto, "Lote de abate sem saldo para esta caixa.");
    EXPECT_EQ(tamanho, 24);
    EXPECT_TRUE(soOk);
    EXPECT_EQ(bipes.bipes, 0);

    // The default sound file does not exist here: the default beep instead.
    RespostasModais::enfileiraResultado(QDialog::Accepted);
    MensagemPadrao("Balança desligada", 18, true);
    EXPECT_EQ(bipes.bipes, 1);
}

TEST_F(MensagemPadraoTest, FromAnotherThreadShowsOnWindowThreadAndWaits)
{
    // Atomic because the job thread writes it while the window's thread reads it, both in the
    // callback and in the wait below.
    std::atomic<bool> voltou{false};
    bool naThreadDaJanela = false;
    bool esperando = false;
    RespostasModais::enfileira([&](QDialog& d) {
        naThreadDaJanela = QThread::currentThread() == qApp->thread();
        // If the call had returned without waiting for the answer, voltou could already be true
        // while the window is still open.
        esperando = !voltou;
        d.accept();
    });
    std::thread job([&] {
        MensagemPadrao("Impressora sem papel", 20, false);
        voltou = true;
    });
    // The wait keeps processing events, which lets this thread show the window for the job.
    // Calling join() straight away would deadlock: the job waits for the window, and this thread
    // for the job.
    ASSERT_TRUE(QTest::qWaitFor([&] { return voltou.load(); }, 10000));
    job.join();
    EXPECT_TRUE(naThreadDaJanela);
    EXPECT_TRUE(esperando);
}

TEST(PlayerErro, UnplayableFileGivesTheBeep)
{
    test::ContaBipes bipes;
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("Erro.wav");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists but holds plain text, so the fallback is tested for a playback failure and
    // not only for a missing file.
    f.write("isto não é um arquivo wav");
    f.close();
    qputenv("NORVA_SOUNDS_MENSAGEMPADRAO", arquivo.toLocal8Bit());
    TPlayerErro player(setting::SoundMensagemPadrao, nullptr);
    EXPECT_EQ(player.arquivo(), arquivo);
    player.SomErro();
    qunsetenv("NORVA_SOUNDS_MENSAGEMPADRAO");
    // Playback may report its failure later through the event loop, so the beep is awaited for up
    // to 10 seconds instead of being checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bipes.bipes == 1; }, 10000));
}

TEST(PlayerErro, PathIsASetting)
{
    qputenv("NORVA_SOUNDS_IMPRESSAOETIQUETASMENSAGEM", "/tmp/outro.wav");
    TPlayerErro player(setting::SoundImpressaoEtiquetas, nullptr);
    EXPECT_EQ(player.arquivo(), "/tmp/outro.wav");
    qunsetenv("NORVA_SOUNDS_IMPRESSAOETIQUETASMENSAGEM");
    // The same player returns the default once the variable is gone, so the path is looked up on
    // each call and not stored at construction.
    EXPECT_EQ(player.arquivo(), "C:\\Work\\Erro.wav");
}

namespace {

class MensagemEstacaoTest : public test::JanelaTest
{
protected:
    void TearDown() override
    {
        // Released after each test, or the texts and button states set by one would show up in the
        // next.
        LiberaF_ImpressaoEtiquetasMensagem();
        test::JanelaTest::TearDown();
    }

    // Shows the shared window as a caller would and returns the modal result.
    int mostra(std::function<void(TF_ImpressaoEtiquetasMensagem&)> acao)
    {
        TF_ImpressaoEtiquetasMensagem& janela = CriaF_ImpressaoEtiquetasMensagem();
        // Queued before ExecutaModal, which returns only when acao has closed the window. acao is
        // copied into the callback, while janela is captured by reference because it is the shared
        // window itself.
        RespostasModais::enfileira([&janela, acao](QDialog&) {
            EXPECT_TRUE(test::mostraAtiva(janela));
            acao(janela);
        });
        return ExecutaModal(janela);
    }
};

// One button and its two separate answers: modal is what ExecutaModal returns, resultado is what
// the window stores. Both are needed, as SpeedButton1 and SpeedButton2 both give Accepted and
// differ only in resultado, 1 against 6.
struct CasoBotao
{
    const char* botao;
    int modal;
    int resultado;
};

class BotaoEstacaoTest : public MensagemEstacaoTest, public ::testing::WithParamInterface<CasoBotao>
{
};

} // namespace

TEST_P(BotaoEstacaoTest, ButtonGivesItsResult)
{
    const CasoBotao& c = GetParam();
    // mostra fetches the window again and gets this same object, so what is set here applies to
    // the showing.
    TF_ImpressaoEtiquetasMensagem& janela = CriaF_ImpressaoEtiquetasMensagem();
    janela.Panel1->setText("Confirma a troca do lote?");
    janela.SpeedButton1->setVisible(true);
    janela.SpeedButton2->setVisible(true);
    janela.SpeedButton3->setVisible(true);
    const int modal = mostra(
        [&](TF_ImpressaoEtiquetasMensagem& j) { j.findChild<QToolButton*>(c.botao)->click(); });
    EXPECT_EQ(modal, c.modal);
    EXPECT_EQ(janela.resultado, c.resultado);
}

INSTANTIATE_TEST_SUITE_P(Botoes, BotaoEstacaoTest,
                         ::testing::Values(CasoBotao{"SpeedButton1", QDialog::Accepted, 1},
                                           CasoBotao{"SpeedButton2", QDialog::Accepted, 6},
                                           CasoBotao{"SpeedButton3", QDialog::Rejected, 7}));

TEST_F(MensagemEstacaoTest, EscAnswersNaoEvenWhenHiddenAndEveryShowingBeeps)
{
    test::ContaBipes bipes;
    TF_ImpressaoEtiquetasMensagem& janela = CriaF_ImpressaoEtiquetasMensagem();
    EXPECT_FALSE(janela.montagem_pallet);
    janela.Panel1->setText("Produto não pertence à ordem de produção.");
    janela.Label1->setText("Leia outra etiqueta.");
    janela.SpeedButton1->setVisible(true);
    janela.SpeedButton2->setVisible(false);
    janela.SpeedButton3->setVisible(false);
    const int modal = mostra([](TF_ImpressaoEtiquetasMensagem& j) {
        test::salvaTela(j, "TF_ImpressaoEtiquetasMensagem_aviso");
        // Esc gives the same pair as SpeedButton3, Rejected and 7, although that button is hidden
        // here.
        QTest::keyClick(&j, Qt::Key_Escape);
    });
    EXPECT_EQ(modal, QDialog::Rejected);
    EXPECT_EQ(janela.resultado, 7);
    EXPECT_EQ(bipes.bipes, 1);

    // The second showing raises the total from 1 to 2, so the beep belongs to the showing and not
    // to the window's creation.
    mostra([](TF_ImpressaoEtiquetasMensagem& j) { j.SpeedButton1->click(); });
    EXPECT_EQ(bipes.bipes, 2);
}

TEST_F(MensagemEstacaoTest, SettingsStayForTheNextCaller)
{
    TF_ImpressaoEtiquetasMensagem& janela = CriaF_ImpressaoEtiquetasMensagem();
    janela.Panel1->setText("Pallet concluído com sucesso.");
    janela.Label1->clear();
    // palette() hands out a copy, so the change takes effect only through setPalette; the font
    // below works the same way.
    QPalette azul = janela.Panel1->palette();
    azul.setColor(QPalette::WindowText, Qt::blue);
    janela.Panel1->setPalette(azul);
    QFont fonte = janela.Panel1->font();
    fonte.setPixelSize(15);
    janela.Panel1->setFont(fonte);
    janela.SpeedButton1->setVisible(false);
    janela.SpeedButton2->setVisible(true);
    janela.SpeedButton3->setVisible(true);
    mostra([](TF_ImpressaoEtiquetasMensagem& j) { j.SpeedButton2->click(); });

    // The next caller changes nothing and finds the same window.
    EXPECT_EQ(&CriaF_ImpressaoEtiquetasMensagem(), &janela);
    // Nothing is set between the two showings, so each value checked here was left by the first
    // caller. The visibility checks have to run while the window is open.
    mostra([](TF_ImpressaoEtiquetasMensagem& j) {
        EXPECT_EQ(j.Panel1->text(), "Pallet concluído com sucesso.");
        EXPECT_EQ(j.Panel1->palette().color(QPalette::WindowText), QColor(Qt::blue));
        EXPECT_EQ(j.Panel1->font().pixelSize(), 15);
        EXPECT_FALSE(j.SpeedButton1->isVisible());
        EXPECT_TRUE(j.SpeedButton2->isVisible());
        test::salvaTela(j, "TF_ImpressaoEtiquetasMensagem_pergunta");
        j.SpeedButton3->click();
    });
    // The first showing ended with SpeedButton2, which stores 6; the 7 shows that each answer
    // replaces the last.
    EXPECT_EQ(janela.resultado, 7);
}

TEST_F(MensagemPadraoTest, ACarriageReturnBreaksTheLineInEveryMessageWindow)
{
    // Holds a lone \r and a \r\n pair. Each must become a single \n, so the pair may not turn into
    // two breaks.
    const QString texto = "Parametro Lote Inválido!\rVerifique o lote\r\n42";
    const QString mostrado = "Parametro Lote Inválido!\nVerifique o lote\n42";
    QStringList vistos;
    RespostasModais::enfileira([&](QDialog& d) {
        vistos << static_cast<QMessageBox&>(d).text();
        d.accept();
    });
    MessageDlg(texto, QMessageBox::Critical, QMessageBox::Ok);
    RespostasModais::enfileira([&](QDialog& d) {
        vistos << dynamic_cast<TF_MensagemPadrao&>(d).lblMsg->text();
        d.accept();
    });
    MensagemPadrao(texto, 18, false);
    TF_ImpressaoEtiquetasMensagem& estacao = CriaF_ImpressaoEtiquetasMensagem();
    estacao.Panel1->setText(texto);
    estacao.Label1->setText("Segunda\rlinha");
    RespostasModais::enfileira([&](QDialog&) {
        // Read during the showing: the labels were given the raw text, and by now the line breaks
        // must have been converted.
        vistos << estacao.Panel1->text() << estacao.Label1->text();
        estacao.SpeedButton1->click();
    });
    ExecutaModal(estacao);
    // This fixture's TearDown does not release the station window, so the test does it itself.
    LiberaF_ImpressaoEtiquetasMensagem();
    EXPECT_EQ(vistos, (QStringList{mostrado, mostrado, mostrado, "Segunda\nlinha"}));
}
