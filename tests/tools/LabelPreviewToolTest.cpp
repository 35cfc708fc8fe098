// The label preview as people reach it: the command-line tool and the printer emulator's
// images beside its jobs.
#include "LeituraCodigos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>

using namespace norva::test;

namespace {

// A GS1-128 whose GTIN has a wrong check digit, and a command the preview does not know.
const QByteArray rotulo = "^XA^MMT^FO60,60^BY2^BCN,100^FD>;>80107890000000018>810L42^FS^XZ";
const QRect areaCodigo(60, 60, 500, 130);

TEST(LabelPreviewToolTest, WritesTheImageAndPrintsTheWarnings)
{
    QTemporaryDir dir;
    QFile prn(dir.filePath(QStringLiteral("a.prn")));
    ASSERT_TRUE(prn.open(QIODevice::WriteOnly));
    prn.write(rotulo);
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
    EXPECT_EQ(imagem.size(), QSize(1200, 1800));
    const CodigoLido lido = leCodigo(imagem, areaCodigo);
    EXPECT_EQ(lido.texto, "0107890000000018"
                          "10L42");
}

TEST(LabelPreviewToolTest, PrinterEmulatorWritesAPreviewBesideEachJob)
{
    QTemporaryDir dir;
    QProcess emulador;
    emulador.start(QStringLiteral(NORVA_PRINTER_EMULATOR),
                   {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--png"),
                    QStringLiteral("--dir"), dir.path()});
    ASSERT_TRUE(emulador.waitForReadyRead(10000));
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(png); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return emulador.readAllStandardError().contains("job-000001.prn: label 1"); },
        10000));
    emulador.terminate();
    emulador.waitForFinished(10000);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("job-000001.prn"))));
    const CodigoLido lido = leCodigo(QImage(png), areaCodigo);
    EXPECT_EQ(lido.formato, "Code128");
    EXPECT_TRUE(lido.gs1);
}

} // namespace
