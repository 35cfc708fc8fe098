/*
 * Exceptions thrown in slots connected through conecta, or in event handlers of a Protegido
 * widget, are expected to end at the installed exception handler instead of escaping into Qt. The
 * fixture swaps in a handler that records sender and message, then puts the former one back. The
 * last two tests cover modal windows, where an answer queued beforehand ends the dialog without a
 * user.
 */
#include "Guarda.h"
#include "Exceptions.h"
#include "Modal.h"
#include "Protegido.h"
#include "TelaTeste.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

using namespace norva;

namespace {

// Records what reaches the handler for uncaught exceptions.
class GuardaTest : public test::JanelaTest
{
protected:
    void SetUp() override
    {
        // The handler being replaced is returned and kept for TearDown. The lambda captures this,
        // so it must be uninstalled before the fixture is destroyed.
        m_anterior = setExceptionHandler([this](QObject* sender, const std::exception& e) {
            remetentes.push_back(sender);
            mensagens << QString::fromUtf8(e.what());
        });
    }
    void TearDown() override
    {
        setExceptionHandler(m_anterior);
        test::JanelaTest::TearDown();
    }

    std::vector<QObject*> remetentes;
    QStringList mensagens;

private:
    ExceptionHandler m_anterior;
};

class TeclaQueFalha : public Protegido<QWidget>
{
protected:
    void keyPressEvent(QKeyEvent*) override { throw Exception(QStringLiteral("tecla falhou")); }
};

} // namespace

TEST_F(GuardaTest, ExceptionInButtonHandlerReachesHandlerAndAbortIsSilent)
{
    QPushButton botao;
    bool abortar = false;
    conecta(&botao, &QPushButton::clicked, &botao, [&] {
        if (abortar)
            Abort();
        throw EDatabaseError(QStringLiteral("ORA-00001: restrição exclusiva violada"));
    });

    botao.click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens.at(0), "ORA-00001: restrição exclusiva violada");
    EXPECT_EQ(remetentes.at(0), &botao);

    abortar = true;
    // Read before the second click, so the comparison shows that an abort is not even counted as a
    // handled exception.
    const quint64 antes = excecoesTratadas();
    botao.click();
    EXPECT_EQ(mensagens.size(), 1);
    EXPECT_EQ(excecoesTratadas(), antes);
}

TEST_F(GuardaTest, HandlerTakesSignalArgumentsOrNone)
{
    QPushButton botao;
    botao.setCheckable(true);
    bool recebido = false;
    int chamadas = 0;
    conecta(&botao, &QPushButton::toggled, &botao, [&](bool marcado) { recebido = marcado; });
    // toggled carries a bool; a callable without parameters must be accepted for the same signal.
    conecta(&botao, &QPushButton::toggled, &botao, [&] { ++chamadas; });
    botao.toggle();
    EXPECT_TRUE(recebido);
    EXPECT_EQ(chamadas, 1);
}

TEST_F(GuardaTest, ExceptionInWindowEventHandlerReachesHandler)
{
    TeclaQueFalha janela;
    // keyClick sends a press and a release. The press handler alone throws, hence exactly one
    // message.
    QTest::keyClick(&janela, Qt::Key_A);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens.at(0), "tecla falhou");
    EXPECT_EQ(remetentes.at(0), &janela);
}

TEST_F(GuardaTest, HandlerThatFailsDoesNotEscape)
{
    // Replaces the recording handler; TearDown restores the one saved in SetUp, so nothing is
    // undone here.
    setExceptionHandler(
        [](QObject*, const std::exception&) { throw EDatabaseError(QStringLiteral("sem banco")); });
    QPushButton botao;
    conecta(&botao, &QPushButton::clicked, &botao,
            [] { throw Exception(QStringLiteral("primeira")); });
    EXPECT_NO_THROW(botao.click());
}

TEST_F(GuardaTest, PreparedAnswerEndsMessageBox)
{
    RespostasModais::enfileiraResultado(QMessageBox::No);
    EXPECT_EQ(MessageDlg(QStringLiteral("Continuar?"), QMessageBox::Question,
                         QMessageBox::Yes | QMessageBox::No),
              QMessageBox::No);
}

TEST_F(GuardaTest, PreparedAnswerThatLeavesWindowOpenStillEndsIt)
{
    QDialog dialogo;
    // This answer does not touch the dialog, yet ExecutaModal must still return instead of waiting
    // for input.
    RespostasModais::enfileira([](QDialog&) {});
    EXPECT_EQ(ExecutaModal(dialogo), QDialog::Rejected);
}
