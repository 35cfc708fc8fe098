// The device tools answer --help with their usage on standard output, and say what is required.
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// One run of a tool: its path, its arguments, the expected exit code and a piece of text the
// output must contain.
struct Caso
{
    const char* programa;
    QStringList argumentos;
    int saida;
    const char* esperado; // in standard output for 0, in standard error otherwise
};

TEST(ToolsHelpTest, UsageAndExitCode)
{
    // Help ends with 0, unusable arguments with 2, and a file that cannot be read with 1. The
    // wrong arguments must be named in the message, so the operator sees which one to correct.
    const Caso casos[] = {
        {NORVA_SCALE_SIMULATOR, {"--help"}, 0, "--script STEPS"},
        {NORVA_SCALE_SIMULATOR, {"-h"}, 0, "--pty"},
        {NORVA_SCALE_SIMULATOR, {"--bogus"}, 2, "unknown option --bogus"},
        {NORVA_SCALE_SIMULATOR, {"--pty", "--decimals", "99"}, 2, "0 to 6"},
        {NORVA_SCALE_SIMULATOR, {"--pty", "--script", "settle:1e300:1"}, 2, "out of range"},
        {NORVA_PRINTER_EMULATOR, {"--help"}, 0, "Folder for the received jobs (required)"},
        {NORVA_PRINTER_EMULATOR, {"--port", "0"}, 2, "--dir is required"},
        {NORVA_PRINTER_EMULATOR, {"--dir", "/tmp", "--png", "--dpi", "5"}, 2, "bad --dpi"},
        {NORVA_LABEL_PREVIEW, {"--help"}, 0, "The printer's dots per inch"},
        {NORVA_LABEL_PREVIEW, {"only-one.prn"}, 2, "label"},
        {NORVA_LABEL_PREVIEW, {"--dpi", "x", "a.prn", "a.png"}, 2, "bad --dpi"},
        {NORVA_LABEL_PREVIEW, {"/nonexistent/a.prn", "a.png"}, 1, "/nonexistent/a.prn"},
    };
    for (const Caso& c : casos) {
        // Names the command in a failure message, since all cases share the same checks.
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.programa, c.argumentos.join(' ')).toStdString());
        QProcess p;
        p.start(QString::fromUtf8(c.programa), c.argumentos);
        // Also false when the program could not be started; the exit code and output would then
        // mean nothing, so the test stops.
        ASSERT_TRUE(p.waitForFinished(10000));
        // Checked separately because a crashed process has no meaningful exit code.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.saida);
        const QByteArray texto =
            c.saida == 0 ? p.readAllStandardOutput() : p.readAllStandardError();
        EXPECT_TRUE(texto.contains(c.esperado)) << texto.toStdString();
    }
}

} // namespace
