/*
 * Drives the base windows with simulated keys and clicks, then checks focus, visibility, text and
 * dialog results. Two small windows derived from the bases supply the controls, and the login
 * window is used directly. Windows are shown and active before keys are sent, since focus depends
 * on it. In the modal tests the user's actions are queued first, because ExecutaModal returns once
 * the dialog has closed; what they observe is kept in locals and checked afterwards.
 */
#include "Exceptions.h"
#include "Guarda.h"
#include "TCF_Login.h"
#include "TF_Single_Form5.h"
#include "TFilter5.h"
#include "TNumEdit.h"
#include "TelaTeste.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace norva;
using test::mostraAtiva;

namespace {

class JanelaPrincipal : public TF_Single_Form5
{
public:
    JanelaPrincipal()
    {
        setWindowTitle(QStringLiteral("Janela de teste"));
        // The controls are children of Corpo, so Qt deletes them and these pointers own nothing.
        // Qt's default tab order follows creation, which puts edit2 right after edit1.
        edit1 = new QLineEdit(Corpo);
        edit2 = new QLineEdit(Corpo);
        memo = new QPlainTextEdit(Corpo);
        grade = new QTableView(Corpo);
        modelo.setColumnCount(3);
        modelo.setHorizontalHeaderLabels({"Código", "Descrição", "Peso"});
        for (int r = 0; r < 2; ++r)
            modelo.appendRow({new QStandardItem("1"), new QStandardItem("Costela"),
                              new QStandardItem("12.500")});
        grade->setModel(&modelo);
        for (QWidget* w : std::initializer_list<QWidget*>{edit1, edit2, memo, grade})
            LayoutCorpo->addWidget(w);
        resize(520, 420);
    }
    QLineEdit* edit1;
    QLineEdit* edit2;
    QPlainTextEdit* memo;
    QTableView* grade;
    QStandardItemModel modelo;
};

// A filter dialog with two text boxes and a number limited to 1 to 99, so that a test can enter a
// value which the control refuses.
class Dialogo : public TFilter5
{
public:
    Dialogo()
    {
        setWindowTitle(QStringLiteral("Dialogo de teste"));
        edit1 = new QLineEdit(Corpo);
        edit2 = new QLineEdit(Corpo);
        peso = new TNumEdit(Corpo);
        peso->setDecimals(3);
        peso->setMinValue(1);
        peso->setMaxValue(99);
        peso->setValue(10);
        LayoutCorpo->addWidget(edit1);
        LayoutCorpo->addWidget(edit2);
        LayoutCorpo->addWidget(peso);
    }
    QLineEdit* edit1;
    QLineEdit* edit2;
    TNumEdit* peso;
};

} // namespace

using BaseWindowsTest = test::JanelaTest;

TEST_F(BaseWindowsTest, SingleFormEnterMovesOnAndWrapsInGrid)
{
    JanelaPrincipal janela;
    ASSERT_TRUE(mostraAtiva(janela));
    janela.edit1->setFocus();
    QTest::keyClick(janela.edit1, Qt::Key_Return);
    EXPECT_TRUE(janela.edit2->hasFocus());

    janela.grade->setFocus();
    janela.grade->setCurrentIndex(janela.modelo.index(1, 0));
    // Starting from column 0, four Enters give 1, 2, back to 0, then 1. The row stays at 1
    // throughout, so the wrap stays within the row.
    const int esperadas[] = {1, 2, 0, 1};
    for (int esperada : esperadas) {
        QTest::keyClick(janela.grade, Qt::Key_Return);
        EXPECT_EQ(janela.grade->currentIndex().column(), esperada);
        EXPECT_EQ(janela.grade->currentIndex().row(), 1);
    }
    test::salvaTela(janela, "TF_Single_Form5");
}

TEST_F(BaseWindowsTest, EnterInACellEditorCommitsAndMovesToNextColumn)
{
    JanelaPrincipal janela;
    ASSERT_TRUE(mostraAtiva(janela));
    janela.grade->setFocus();
    janela.grade->setCurrentIndex(janela.modelo.index(0, 1));
    janela.grade->edit(janela.modelo.index(0, 1));
    // Opening the editor moves the focus to it, which is how the test gets hold of a widget the
    // view created itself.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, janela.grade);
    // Qt selects the cell's text when it opens a line editor, so the typed word replaces "Costela"
    // instead of being added to it.
    QTest::keyClicks(editor, "Picanha");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(janela.modelo.item(0, 1)->text(), "Picanha");
    EXPECT_EQ(janela.grade->currentIndex().column(), 2);
    EXPECT_TRUE(janela.grade->hasFocus());
}

TEST_F(BaseWindowsTest, SingleFormEnterInMultiLineBoxIsANewLine)
{
    JanelaPrincipal janela;
    ASSERT_TRUE(mostraAtiva(janela));
    janela.memo->setFocus();
    QTest::keyClicks(janela.memo, "a");
    QTest::keyClick(janela.memo, Qt::Key_Return);
    QTest::keyClicks(janela.memo, "b");
    // Enter must reach the box as text here, although in the single-line boxes of the same window
    // it moves the focus.
    EXPECT_EQ(janela.memo->toPlainText(), "a\nb");
    EXPECT_TRUE(janela.memo->hasFocus());
}

TEST_F(BaseWindowsTest, SingleFormClosesOnEscAndSair)
{
    JanelaPrincipal janela;
    ASSERT_TRUE(mostraAtiva(janela));
    janela.edit1->setFocus();
    QTest::keyClick(janela.edit1, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());

    // Esc has just hidden the window, so it is shown again before the button gets its turn.
    ASSERT_TRUE(mostraAtiva(janela));
    janela.B_Sair->click();
    EXPECT_FALSE(janela.isVisible());
}

TEST_F(BaseWindowsTest, FilterOkRunsExitHandlerBeforeClosing)
{
    Dialogo dialogo;
    int saidas = 0;
    bool abertoNaSaida = false;
    QString textoNaSaida;
    // Records the state while the exit handler runs: still visible proves that it ran before the
    // close, and the text proves that it saw what was typed. The count of one shows that closing
    // does not run it again.
    conectaSaida(dialogo.edit1, [&] {
        ++saidas;
        abertoNaSaida = dialogo.isVisible();
        textoNaSaida = dialogo.edit1->text();
    });
    RespostasModais::enfileira([&](QDialog& d) {
        ASSERT_TRUE(mostraAtiva(d));
        dialogo.edit1->setFocus();
        QTest::keyClicks(dialogo.edit1, "lote 7");
        test::salvaTela(d, "TFilter5");
        dialogo.SpeedButton2->click();
    });
    EXPECT_EQ(ExecutaModal(dialogo), QDialog::Accepted);
    EXPECT_EQ(saidas, 1);
    EXPECT_TRUE(abertoNaSaida);
    EXPECT_EQ(textoNaSaida, "lote 7");
}

TEST_F(BaseWindowsTest, FilterOkStaysWhileAControlRefusesItsExit)
{
    Dialogo dialogo;
    test::ContaBipes bipes;
    bool ficouAberto = false;
    RespostasModais::enfileira([&](QDialog& d) {
        ASSERT_TRUE(mostraAtiva(d));
        dialogo.peso->setFocus();
        // 150 is above the maximum of 99, so the first OK is refused with one beep and the focus
        // stays. "15" is then typed without clearing the box, and the value must be 15, so it
        // replaces the refused text. The second OK closes without another beep.
        QTest::keyClicks(dialogo.peso, "150");
        dialogo.SpeedButton2->click();
        ficouAberto = d.isVisible() && dialogo.peso->hasFocus();
        QTest::keyClicks(dialogo.peso, "15");
        dialogo.SpeedButton2->click();
    });
    EXPECT_EQ(ExecutaModal(dialogo), QDialog::Accepted);
    EXPECT_TRUE(ficouAberto);
    EXPECT_EQ(bipes.bipes, 1);
    EXPECT_DOUBLE_EQ(dialogo.peso->Value(), 15);
}

TEST_F(BaseWindowsTest, FilterOkStaysWhenTheExitHandlerFails)
{
    Dialogo dialogo;
    QStringList erros;
    // The handler holds a reference to the local list, so the previous one must be put back before
    // this test returns.
    const ExceptionHandler anterior = setExceptionHandler(
        [&](QObject*, const std::exception& e) { erros << QString::fromUtf8(e.what()); });
    // The exception has to end up in the installed handler and keep the dialog open, not escape
    // through the button's click.
    conectaSaida(dialogo.edit1, [] { throw Exception(QStringLiteral("Lote inválido")); });
    bool ficouAberto = false;
    RespostasModais::enfileira([&](QDialog& d) {
        ASSERT_TRUE(mostraAtiva(d));
        dialogo.edit1->setFocus();
        dialogo.SpeedButton2->click();
        ficouAberto = d.isVisible() && dialogo.edit1->hasFocus();
        EXPECT_EQ(erros, QStringList{"Lote inválido"});
        // Cancel still leaves, whatever the exit handler says.
        dialogo.SpeedButton1->click();
    });
    EXPECT_EQ(ExecutaModal(dialogo), QDialog::Rejected);
    setExceptionHandler(anterior);
    EXPECT_TRUE(ficouAberto);
}

TEST_F(BaseWindowsTest, FilterEnterMovesOnAndEscDoesNothing)
{
    Dialogo dialogo;
    ASSERT_TRUE(mostraAtiva(dialogo));
    dialogo.edit1->setFocus();
    QTest::keyClick(dialogo.edit1, Qt::Key_Return);
    EXPECT_TRUE(dialogo.edit2->hasFocus());
    // Unlike the single form, which closes on Esc, the filter stays open and is left through its
    // button.
    QTest::keyClick(dialogo.edit2, Qt::Key_Escape);
    EXPECT_TRUE(dialogo.isVisible());
    dialogo.SpeedButton1->click();
    EXPECT_FALSE(dialogo.isVisible());
    EXPECT_EQ(dialogo.result(), QDialog::Rejected);
}

TEST_F(BaseWindowsTest, LoginPasswordIsTypedInLowerCase)
{
    TCF_Login login;
    ASSERT_TRUE(mostraAtiva(login));
    login.Edit1->setFocus();
    QTest::keyClicks(login.Edit1, "OPERADOR");
    QTest::keyClick(login.Edit1, Qt::Key_Return);
    ASSERT_TRUE(login.Edit2->hasFocus());
    // The keys are sent in mixed case, so the folding to "senha1" happens in the login window. The
    // user name next to it keeps its capitals, which shows that the folding is limited to the
    // password box.
    QTest::keyClicks(login.Edit2, "SeNhA1");
    EXPECT_EQ(login.Edit1->text(), "OPERADOR");
    EXPECT_EQ(login.Edit2->text(), "senha1");
    EXPECT_EQ(login.Edit2->echoMode(), QLineEdit::Password);
    test::salvaTela(login, "TCF_Login");
}
