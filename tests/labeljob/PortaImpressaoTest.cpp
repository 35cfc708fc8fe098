/*
 * Checks how the chosen printer port is kept in PORT.INI and offered again by the dialog.
 * GravaPortaIni and LePortaIni are tried on the file directly, then through the dialog, whose OK
 * button stores the choice that a later dialog shows. The file name is relative, so each test runs
 * in its own temporary folder as current directory.
 */
#include "PortaImpressao.h"
#include "ArquivoPorta.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace norva;

class PortaImpressaoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The current directory belongs to the whole process; TearDown puts it back before m_dir
        // is destroyed and its folder removed.
        m_anterior = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }
    void TearDown() override { QDir::setCurrent(m_anterior); }

    static QByteArray portIni()
    {
        QFile f("PORT.INI");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    QTemporaryDir m_dir;
    QString m_anterior;
};

TEST_F(PortaImpressaoTest, FileHoldsOneLineWithoutLineEnd)
{
    EXPECT_EQ(LePortaIni(), QString());
    ASSERT_TRUE(GravaPortaIni("COM2"));
    EXPECT_EQ(portIni(), QByteArray("[PORTA] COM2"));
    EXPECT_EQ(LePortaIni(), "COM2");
    ASSERT_TRUE(GravaPortaIni("tcp://10.0.0.5:9100"));
    EXPECT_EQ(portIni(), QByteArray("[PORTA] tcp://10.0.0.5:9100"));
}

TEST_F(PortaImpressaoTest, ReadsFromTheEighthCharacterTrimmed)
{
    // The tag "[PORTA]" takes seven characters, so the value starts at the eighth: "   LPT2  "
    // here, trimmed to LPT2. The second line must not reach the result.
    QFile f("PORT.INI");
    f.open(QIODevice::WriteOnly);
    f.write("[PORTA]   LPT2  \r\n[OUTRA] X\r\n");
    f.close();
    EXPECT_EQ(LePortaIni(), "LPT2");
}

TEST_F(PortaImpressaoTest, OffersThePortsInOrder)
{
    TF_PortaImpressao dialogo;
    QStringList itens;
    for (int i = 0; i < dialogo.cmbPorta->count(); ++i)
        itens << dialogo.cmbPorta->itemText(i);
    EXPECT_EQ(itens, (QStringList{"PRN", "TSPRN", "GENERIC", "LPT1", "LPT2", "LPT3", "LPT4", "COM1",
                                  "COM2", "COM3", "COM4"}));
    EXPECT_EQ(dialogo.windowTitle(), "Porta Impressão");
}

TEST_F(PortaImpressaoTest, ReopenedDialogShowsTheChosenPort)
{
    {
        TF_PortaImpressao dialogo;
        dialogo.show();
        dialogo.cmbPorta->setCurrentText("COM2");
        dialogo.b_OK->click();
        EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    }
    EXPECT_EQ(portIni(), QByteArray("[PORTA] COM2"));
    TF_PortaImpressao outro;
    outro.show();
    EXPECT_EQ(outro.cmbPorta->currentText(), "COM2");
}

TEST_F(PortaImpressaoTest, NoPortChosenWarnsAndStaysOpen)
{
    ASSERT_TRUE(GravaPortaIni("LPT1"));
    TF_PortaImpressao dialogo;
    dialogo.show();
    dialogo.cmbPorta->setCurrentText("   ");
    QString aviso;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    // The message box blocks click() until it is closed, so the answer is queued first; the timer
    // fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            aviso = box->text();
            icone = box->icon();
            box->button(QMessageBox::Ok)->click();
        }
    });
    dialogo.b_OK->click();
    EXPECT_EQ(aviso, "A porta de impressão não foi selecionada!");
    EXPECT_EQ(icone, QMessageBox::Critical);
    EXPECT_TRUE(dialogo.isVisible());
    // The refused choice left the port stored before it untouched.
    EXPECT_EQ(portIni(), QByteArray("[PORTA] LPT1"));
}
