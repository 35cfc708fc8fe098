// The second copy and the last-label reprint at the demo station, from the keyboard: the login,
// two boxes weighed on the demo scale and labelled at a printer emulator, then F10 and F8.

#include "BalancaDemo.h"
#include "EstacaoDemoFixture.h"
#include "ExtensaoCorrecoes.h"
#include "TF_ImpressaoEtiquetasDetalhe.h"
#include "TF_ImpressaoEtiquetasMensagem.h"
#include "TF_VerificaSenha.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace norva;
using norva::test::controle;

namespace {

// Upper bound for each wait on the printer, the scale or a dialog. The waits end as soon as their
// condition holds, so the value costs time only when a test is failing.
constexpr int kEsperaMs = 20000;

// Drives the real station window by key presses. Its dialogs are modal, so the code that answers
// each one is queued before the key that opens it, in the order of appearance: the password first,
// then the box dialog. Station messages that come up inside a dialog are answered from the same
// queue and their texts gathered in estacao.
class CorrecoesJanelaTest : public test::EstacaoDemoTest
{
protected:
    CorrecoesJanelaTest() : EstacaoDemoTest(CriaF_ImpressaoEtiquetasCorrecoes) {}

    void SetUp() override
    {
        // The base must run first: it provides the scratch database that the next statement
        // changes.
        EstacaoDemoTest::SetUp();
        // Both rights are granted, since F10 and F8 check different ones. The limit of 1 lets the
        // first copy of a box through (0 made) and refuses the second (1 made).
        scratch->exec("update norva_rh.funcionario set permite_impressao_2_via = 1,"
                      " permite_reimpressao_etiquetas = 1;"
                      "update norva_pcp.parametros set quantidade_segunda_via = 1");
    }

    // The password dialog answered with the demo password and Enter.
    static void senha()
    {
        // Runs later, when the dialog opens. The cast is unchecked, so an answer queued in the
        // wrong order would treat another dialog as the password dialog.
        RespostasModais::enfileira([](QDialog& d) {
            auto& dialogo = static_cast<TF_VerificaSenha&>(d);
            QTest::keyClicks(dialogo.Senha, QString::fromLatin1(kSenha));
            QTest::keyClick(dialogo.Senha, Qt::Key_Return);
            // Tested on a worker: its answer closes the dialog.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogo.isVisible(); }, kEsperaMs));
        });
    }

    // The station's message window: its text recorded, then OK.
    void mensagemEstacao()
    {
        // Queue this just before the step that provokes the message, also from inside another
        // dialog's answer, as the F10 test does.
        RespostasModais::enfileira([this](QDialog& d) {
            auto& m = static_cast<TF_ImpressaoEtiquetasMensagem&>(d);
            estacao << m.Panel1->text();
            // Return may already have closed the window. The button is clicked only if it is still
            // open, because a modal window left open would block the test.
            QTest::keyClick(&m, Qt::Key_Return);
            if (m.isVisible())
                m.SpeedButton1Click();
        });
    }

    // Types into the focused box of the dialog and presses Enter.
    static void digita(QDialog& d, const QString& texto)
    {
        // Focus moves, and so fields are left, only in the active window.
        ASSERT_TRUE(test::mostraAtiva(d));
        // The key events go to whichever box has the focus, so the caller has to move it first. A
        // failed ASSERT here leaves only this helper, not the calling answer.
        QWidget* foco = d.focusWidget();
        ASSERT_NE(foco, nullptr);
        // Selecting everything makes the new text replace the old: after "999" the box number is
        // typed over it, not behind it.
        QTest::keyClick(foco, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(foco, texto);
        QTest::keyClick(foco, Qt::Key_Return);
    }

    // ordem counts from 0 in order of id: 0 is the first box issued, 1 the second.
    QString numeroCaixa(int ordem) const
    {
        return scratch
            ->scalar(QStringLiteral("select numero_caixa from norva_pcp.lote_entrada"
                                    " order by id_lote_entrada offset %1 limit 1")
                         .arg(ordem))
            .toString();
    }

    // Texts of the answered station messages, oldest first. They pile up until cleared, so a test
    // clears them before it checks a new step.
    QStringList estacao;
};

TEST_F(CorrecoesJanelaTest, F10PrintsTheOldBoxAgainWithinItsLimitAndF8CountsTheLastBox)
{
    // Two loads of 12.5, each between stretches of zero, give two separate boxes. The numbers
    // after the steps are frame counts, and their sum is awaited below.
    test::BalancaDemo balanca("zero:5,settle:12.5:20,zero:5,settle:12.5:20,zero:3", false);
    naEstacao([&](TF_ImpressaoEtiquetas& janela) {
        // The ASSERTs inside the helper would end only the helper. This wrapper ends the station
        // block too, so no weighing starts without a product.
        ASSERT_NO_FATAL_FAILURE(test::entraProduto(janela, "1001", kEsperaMs));
        balanca.simulador->inicia();
        ASSERT_TRUE(QTest::qWaitFor([&] { return impressora.jobs().size() >= 2; }, kEsperaMs))
            << "the demo scale issued two boxes";
        // 5 + 20 + 5 + 20 + 3 = 53 frames, the whole script. Once they are sent, the scale cannot
        // issue another box while the dialogs are open.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return balanca.simulador->quadrosEnviados() == 5 + 20 + 5 + 20 + 3; },
            kEsperaMs));
        // A label at the printer does not prove that its job has finished, so the jobs are awaited
        // before rows are counted.
        TGeraEtiquetaTesteira::AguardaTodos();
        ASSERT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 2);
        const QString primeira = numeroCaixa(0);
        // Drawing a box number would move last_value. Comparing it after the copy shows that none
        // was drawn.
        const QString sequencia =
            scratch->scalar("select last_value from norva_pcp.sq_numero_caixa").toString();

        // F10: an unknown number first, then box 1 with reason 1.
        senha();
        // Starts as true, so the later check fails if the dialog's answer never ran.
        bool okComDesconhecida = true;
        RespostasModais::enfileira([&](QDialog& d) {
            auto& dialogo = static_cast<TF_ImpressaoEtiquetasDetalhe&>(d);
            EXPECT_EQ(dialogo.windowTitle(), "Segunda Via");
            EXPECT_EQ(d.focusWidget(), controle(d, "Edit1"));
            EXPECT_FALSE(controle(d, "CheckBox2")->isEnabled()) << "no product in a correction";
            mensagemEstacao();
            digita(d, "999");
            okComDesconhecida = dialogo.SpeedButton2->isEnabled();
            // Goes back to the number box, so that digita types the valid number there.
            QTest::keyClick(d.focusWidget(), Qt::Key_Backtab);
            digita(d, primeira);
            EXPECT_EQ(controle<QLabel>(d, "Label10")->text(), primeira);
            // An accepted number leaves the focus on the reason, so the "1" that follows goes into
            // this box, and F5 confirms.
            EXPECT_EQ(d.focusWidget(), controle(d, "Edit3"));
            QTest::keyClicks(d.focusWidget(), "1");
            QTest::keyClick(d.focusWidget(), Qt::Key_F5);
        });
        // Sent only now: both answers must be waiting before the dialogs open.
        test::tecla(janela, Qt::Key_F10);
        ASSERT_TRUE(QTest::qWaitFor([&] { return impressora.jobs().size() >= 3; }, kEsperaMs))
            << estacao.join('|').toStdString();
        TGeraEtiquetaTesteira::AguardaTodos();
        EXPECT_FALSE(okComDesconhecida);
        // The window shows the message's carriage return as a line break.
        EXPECT_EQ(estacao, QStringList{"Número de Etiqueta inexistente ou já expedida!\n"
                                       "Caso a etiqueta for expedida, utilize a reimpressão."});
        const std::vector<QByteArray> etiquetas = impressora.jobsSoFar();
        ASSERT_EQ(etiquetas.size(), 3u);
        // Jobs 0 and 1 are the original labels and job 2 is the copy of box 1.
        EXPECT_EQ(etiquetas[2], etiquetas[0]) << "the old box's label, byte for byte";
        EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 2);
        EXPECT_EQ(scratch->scalar("select last_value from norva_pcp.sq_numero_caixa").toString(),
                  sequencia);
        // A copy leaves two traces: the mark on the box and a row in the copies table with the
        // reason.
        EXPECT_EQ(scratch->count("select segunda_via from norva_pcp.lote_entrada"
                                 " where numero_caixa = '" +
                                 primeira + "'"),
                  1);
        EXPECT_EQ(scratch->count("select count(*) from norva_pcp.segunda_via s"
                                 " join norva_pcp.lote_entrada l using (id_lote_entrada)"
                                 " where l.numero_caixa = '" +
                                 primeira + "' and s.id_motivo_segunda_via = 1"),
                  1);

        // F10 again for box 1: the limit of one copy is reached.
        estacao.clear();
        senha();
        RespostasModais::enfileira([&](QDialog& d) {
            // The lookup of box 1 succeeds without a message, so this answer stays queued until
            // the limit text appears after F5.
            mensagemEstacao();
            digita(d, primeira);
            QTest::keyClicks(d.focusWidget(), "1");
            QTest::keyClick(d.focusWidget(), Qt::Key_F5);
        });
        test::tecla(janela, Qt::Key_F10);
        TGeraEtiquetaTesteira::AguardaTodos();
        EXPECT_EQ(estacao, QStringList{"A quantidade permitida de 2° Via para etiqueta \"" +
                                       primeira + "\" foi atingida. Limite: 1"});
        EXPECT_EQ(impressora.jobsSoFar().size(), 3u);

        // F8: the newest box of this terminal, counted against its own limit.
        senha();
        // Only the password was queued: F8 asks for no box and no reason.
        test::tecla(janela, Qt::Key_F8);
        ASSERT_TRUE(QTest::qWaitFor([&] { return impressora.jobs().size() >= 4; }, kEsperaMs));
        TGeraEtiquetaTesteira::AguardaTodos();
        EXPECT_EQ(impressora.jobsSoFar()[3], impressora.jobsSoFar()[1]);
        // No reason was asked for, so the row carries null there. That also tells it apart from
        // the F10 copy.
        EXPECT_EQ(scratch->count("select count(*) from norva_pcp.segunda_via s"
                                 " join norva_pcp.lote_entrada l using (id_lote_entrada)"
                                 " where l.numero_caixa = '" +
                                 numeroCaixa(1) + "' and s.id_motivo_segunda_via is null"),
                  1);
        EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 2);
    });
    // Checked outside the station block, so it runs even when an ASSERT has ended that block
    // early.
    EXPECT_TRUE(mensagens->empty()) << textos().join('|').toStdString();
}

} // namespace
