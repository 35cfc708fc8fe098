#include "PrinterEmulator.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

using norva::PrinterEmulator;

namespace {

void envia(const PrinterEmulator& impressora, const QByteArray& dados)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), impressora.port());
    ASSERT_TRUE(s.waitForConnected(5000));
    s.write(dados);
    ASSERT_TRUE(s.waitForBytesWritten(5000));
    s.disconnectFromHost();
}

QByteArray le(const QDir& pasta, const QString& nome)
{
    QFile f(pasta.filePath(nome));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

// Labels of an earlier run stay in the folder; a new run numbers on after the highest.
TEST(PrinterEmulatorTest, JobFilesGoOnFromTheHighestNumberInTheFolder)
{
    QTemporaryDir temp;
    const QDir pasta(temp.path());
    for (const char* nome : {"job-000002.prn", "job-000007.prn", "job-x.prn", "notes.txt"}) {
        QFile f(pasta.filePath(QString::fromLatin1(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    {
        PrinterEmulator impressora(0, temp.path());
        envia(impressora, "first");
        ASSERT_TRUE(impressora.waitForJobs(1));
    }
    PrinterEmulator impressora(0, temp.path());
    envia(impressora, "second");
    ASSERT_TRUE(impressora.waitForJobs(1));

    EXPECT_EQ(le(pasta, "job-000007.prn"), "old");
    EXPECT_EQ(le(pasta, "job-000008.prn"), "first");
    EXPECT_EQ(le(pasta, "job-000009.prn"), "second");
}

TEST(PrinterEmulatorTest, EmptyFolderStartsAtOne)
{
    QTemporaryDir temp;
    PrinterEmulator impressora(0, temp.path() + "/labels");
    envia(impressora, "x");
    ASSERT_TRUE(impressora.waitForJobs(1));
    EXPECT_EQ(le(QDir(temp.path() + "/labels"), "job-000001.prn"), "x");
}

// A printer jammed on a label: it reads every byte (more than the sockets could buffer), keeps
// no job and never closes, so the sender cannot tell whether it printed.
TEST(PrinterEmulatorTest, ReadAllNeverCloseReadsEverythingKeepsNothingAndStaysOpen)
{
    PrinterEmulator impressora;
    impressora.setMode(PrinterEmulator::Mode::ReadAllNeverClose);
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), impressora.port());
    ASSERT_TRUE(s.waitForConnected(5000));
    s.write(QByteArray(32 << 20, 'x'));
    while (s.bytesToWrite() > 0)
        ASSERT_TRUE(s.waitForBytesWritten(5000)) << "the emulator stopped reading";
    ASSERT_EQ(::shutdown(int(s.socketDescriptor()), SHUT_WR), 0);

    // Connections are taken one at a time: once the marker is counted, the jammed one has
    // read the end of its label.
    EXPECT_TRUE(impressora.jobsSoFar().empty());
    pollfd aberta{int(s.socketDescriptor()), POLLIN | POLLRDHUP, 0};
    EXPECT_EQ(::poll(&aberta, 1, 0), 0) << "the emulator closed or answered";
}
