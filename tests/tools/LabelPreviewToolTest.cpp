// The label preview as people reach it: the command-line tool and the printer emulator's
// images beside its jobs.
#include "LeituraCodigos.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>

using namespace norva::test;
using norva::test::DbTest;

namespace {

// A GS1-128 whose GTIN has a wrong check digit, and a command the preview does not know.
const QByteArray rotulo = "^XA^MMT^FO60,60^BY2^BCN,100^FD>;>80107890000000018>810L42^FS^XZ";
// The ^FO60,60 origin counts dots, so the same rectangle finds the barcode at 300 dpi in the first
// test and at the emulator's own setting in the second. Its 130 rows leave room below bars that
// are 100 dots high.
const QRect areaCodigo(60, 60, 500, 130);

// The digits 0789000000001, weighted 3 and 1 in turn, sum to 7 + 24 + 9 + 3 = 43, so the GTIN's
// check digit is 50 - 43 = 7, while the label carries 8. A doubtful label is still drawn: the exit
// code stays 0 and the warnings are plain output.
TEST(LabelPreviewToolTest, WritesTheImageAndPrintsTheWarnings)
{
    QTemporaryDir dir;
    QFile prn(dir.filePath(QStringLiteral("a.prn")));
    ASSERT_TRUE(prn.open(QIODevice::WriteOnly));
    prn.write(rotulo);
    // Closing flushes the buffered bytes before another process opens the file.
    prn.close();
    QProcess p;
    p.start(QStringLiteral(NORVA_LABEL_PREVIEW),
            {QStringLiteral("--dpi"), QStringLiteral("300"), prn.fileName(),
             dir.filePath(QStringLiteral("a.png"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString saida = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_THAT(saida.toStdString(), ::testing::HasSubstr("^MM not understood"));
    EXPECT_THAT(saida.toStdString(), ::testing::HasSubstr("wrong check digit, should be 7"));
    const QImage imagem(dir.filePath(QStringLiteral("a.png")));
    // At 300 dots per inch this is a label of 4 by 6 inches.
    EXPECT_EQ(imagem.size(), QSize(1200, 1800));
    const CodigoLido lido = leCodigo(imagem, areaCodigo);
    EXPECT_EQ(lido.texto, "0107890000000018"
                          "10L42");
}

TEST(LabelPreviewToolTest, PrinterEmulatorWritesAPreviewBesideEachJob)
{
    QTemporaryDir dir;
    QProcess emulador;
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The emulator
    // prints the port it got as its first output line.
    emulador.start(QStringLiteral(NORVA_PRINTER_EMULATOR),
                   {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--png"),
                    QStringLiteral("--dir"), dir.path()});
    ASSERT_TRUE(emulador.waitForReadyRead(10000));
    // toUInt gives 0 for text that is not a number, so the check below also catches an unexpected
    // first line.
    const quint16 porta = quint16(emulador.readLine().trimmed().toUInt());
    ASSERT_NE(porta, 0);
    QTcpSocket impressora;
    impressora.connectToHost(QHostAddress::LocalHost, porta);
    ASSERT_TRUE(impressora.waitForConnected(10000));
    impressora.write(rotulo);
    ASSERT_TRUE(impressora.waitForBytesWritten(10000));
    impressora.disconnectFromHost();
    // The image is written before the job counts, and the warnings go to standard error.
    const QString png = dir.filePath(QStringLiteral("job-000001.png"));
    // qWaitFor keeps the event loop running, which QProcess needs to collect the emulator's output
    // while the test polls.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(png); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return emulador.readAllStandardError().contains("job-000001.prn: label 1"); },
        10000));
    // Stopped and waited for here, before the files are read and before the temporary folder goes
    // away.
    emulador.terminate();
    emulador.waitForFinished(10000);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("job-000001.prn"))));
    const CodigoLido lido = leCodigo(QImage(png), areaCodigo);
    EXPECT_EQ(lido.formato, "Code128");
    // The FNC1 right after the start character is what makes a Code 128 symbol a GS1-128.
    EXPECT_TRUE(lido.gs1);
}

} // namespace

// The tool on a box of the demo plant: its label rendered from the database, which the
// preview leaves as it was.
class LabelPreviewBoxTest : public DbTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the next lines already use scratch.
        DbTest::SetUp();
        scratch->carregaDemo();
        scratch->exec("insert into norva_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, "
                      "tara_total, sequencial_produto, id_parametro_lote, id_tabela_pcp, "
                      "id_item_tabela_pcp, codigo_sif, data_producao, data_validade) values "
                      "(1, '000001234007', 11.9, 0.6, 1, 1, 100, 1000, '1234', '2026-03-10', "
                      "'2026-06-08')");
    }

    // Runs the tool on a box; its exit code, with its warnings (standard output) and errors.
    int previa(const QStringList& argumentos, QString& saida, QString& erros)
    {
        QProcess p;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // Added to a copy of the system environment, so the tool still finds its libraries and
        // other settings. It must be set before start, which hands the environment to the child.
        ambiente.insert(QStringLiteral("NORVA_HOST_CONNECTIONSTRING"), scratch->operatorConnInfo());
        p.setProcessEnvironment(ambiente);
        p.start(QStringLiteral(NORVA_LABEL_PREVIEW), argumentos);
        // EXPECT and not ASSERT: the fatal form returns without a value, which a function
        // returning int cannot do.
        EXPECT_TRUE(p.waitForFinished(30000));
        saida = QString::fromUtf8(p.readAllStandardOutput());
        erros = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }

    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it. Each test gets a new fixture object
    // and with it an empty folder.
    const QString png = dir.filePath(QStringLiteral("caixa.png"));
};

TEST_F(LabelPreviewBoxTest, DrawsTheBoxLabelFromItsLayout)
{
    QString saida, erros;
    // The demo item's record layout: one text line.
    ASSERT_EQ(previa({QStringLiteral("--box"), QStringLiteral("000001234007"), png}, saida, erros),
              0)
        << erros.toStdString();
    // No output means no warnings. Exit code 0 alone would not show that, since a label with
    // warnings also ends with 0.
    EXPECT_EQ(saida, QString());
    EXPECT_FALSE(QImage(png).isNull());
    // The demo GS1 label: its barcodes carry the box.
    ASSERT_EQ(previa({QStringLiteral("--box"), QStringLiteral("000001234007"),
                      QStringLiteral("--layout"), QStringLiteral("2"), png},
                     saida, erros),
              0)
        << erros.toStdString();
    EXPECT_EQ(saida, QString());
    const QImage imagem(png);
    EXPECT_EQ(imagem.size(), QSize(812, 1218));
    // Application identifier 10 holds the lot 42 and 21 holds the box number. Identifier 10 has
    // variable length, so the group separator 0x1D must end it before 21 starts.
    EXPECT_EQ(leCodigo(imagem, QRect(70, 1010, 330, 140)).texto,
              "1042" + QString(QChar(0x1D)) + "21000001234007");
    // A preview is not a use of the layout, so no row may have received a usage date.
    EXPECT_EQ(scratch->count("select count(*) from norva_ven.layout_exp"
                             " where data_utilizacao is not null"),
              0);
}

TEST_F(LabelPreviewBoxTest, SaysWhatIsMissing)
{
    QString saida, erros;
    EXPECT_EQ(previa({QStringLiteral("--box"), QStringLiteral("999"), png}, saida, erros), 1);
    EXPECT_THAT(erros.toStdString(), ::testing::HasSubstr("box 999 not found"));
    EXPECT_EQ(previa({QStringLiteral("--box"), QStringLiteral("000001234007"),
                      QStringLiteral("--layout"), QStringLiteral("77"), png},
                     saida, erros),
              1);
    // The folder started empty, so this proves that neither failed run left an image behind.
    EXPECT_FALSE(QFile::exists(png));
}
