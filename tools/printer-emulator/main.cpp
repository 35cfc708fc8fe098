// norva-printer-emulator [--port N] [--address A] [--mode M] [--png] --dir FOLDER
// Listens like a network label printer and saves each job it receives as a file; prints
// the port it listens on as its first line. A fault mode makes it behave like a broken printer.
// With --png each job-N.prn gets the label preview job-N.png beside it.
#include "PreviewZpl.h"
#include "PrinterEmulator.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <pthread.h>

// Bad options end the program with 2 and a failure to listen ends it with 1. Once listening, this
// thread only waits for a signal, while the emulator's own thread takes the jobs and runs the
// preview callback.
int main(int argc, char** argv)
{
    norva::previewSemTela();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Network label printer emulator: saves each received job as a file in\n"
                       "the folder given by --dir (required), numbered on from the highest\n"
                       "job-NNNNNN.prn already there, and prints its port as its first line."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("TCP port (0: any free port)."),
                      QStringLiteral("port"), QStringLiteral("9100")});
    parser.addOption({QStringLiteral("address"), QStringLiteral("Address to listen on."),
                      QStringLiteral("address"), QStringLiteral("127.0.0.1")});
    parser.addOption({QStringLiteral("dir"),
                      QStringLiteral("Folder for the received jobs (required)."),
                      QStringLiteral("folder")});
    parser.addOption({QStringLiteral("mode"),
                      QStringLiteral("normal, accept-and-close, never-read, "
                                     "read-half-then-reset or read-all-never-close."),
                      QStringLiteral("mode"), QStringLiteral("normal")});
    parser.addOption(
        {QStringLiteral("png"), QStringLiteral("Also write the label preview job-N.png beside each "
                                               "job-N.prn; its warnings go to stderr.")});
    parser.addOption({QStringLiteral("dpi"),
                      QStringLiteral("The printer's dots per inch, for --png."),
                      QStringLiteral("dpi"), QStringLiteral("203")});
    // Answers --help and refuses unknown options by ending the process itself, so the checks below
    // see only options declared above.
    parser.process(app);
    norva::PrinterEmulator::Mode mode{};
    if (!norva::PrinterEmulator::modeFromName(parser.value(QStringLiteral("mode")), mode)) {
        std::fprintf(stderr, "bad --mode\n");
        return 2;
    }
    if (!parser.isSet(QStringLiteral("dir"))) {
        std::fprintf(stderr, "--dir is required\n\n%s", qPrintable(parser.helpText()));
        return 2;
    }
    bool ok = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
    // toUInt clears ok for text that is no number and for negative ones. The upper limit keeps the
    // later cast to quint16 from wrapping: 65536 would become 0, which means any free port.
    if (!ok || port > 65535) {
        std::fprintf(stderr, "bad --port\n");
        return 2;
    }
    // Blocked before the listener's thread starts, so that only sigwait sees them.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGHUP);
    // A new thread inherits the signal mask of the thread that creates it, so this has to come
    // before the emulator is constructed.
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    try {
        norva::PrinterEmulator emulator(quint16(port), parser.value(QStringLiteral("dir")),
                                        parser.value(QStringLiteral("address")));
        emulator.setMode(mode);
        if (parser.isSet(QStringLiteral("png"))) {
            // Read only with --png; without it a bad --dpi goes unnoticed. A result of 0 is
            // treated as refused text.
            const int dpi = norva::dpiDoTexto(parser.value(QStringLiteral("dpi")));
            if (dpi == 0) {
                std::fprintf(stderr, "bad --dpi\n");
                return 2;
            }
            const norva::TPreviewZpl preview(dpi);
            // Runs on the emulator's thread, after this block has ended, so the preview object is
            // captured by copy and not by reference.
            emulator.setOnSaved([preview](const QString& file, const QByteArray& job) {
                norva::TPreview p;
                try {
                    p = preview.renderiza(job);
                } catch (const std::exception& e) {
                    // Caught here so that a label that cannot be drawn costs only its preview: the
                    // .prn is already on disk, and the exception does not reach the emulator's
                    // thread.
                    std::fprintf(stderr, "%s: no preview: %s\n", qPrintable(file), e.what());
                    return;
                }
                const QFileInfo prn(file);
                // completeBaseName drops only the last suffix, so job-000012.prn gives
                // job-000012.png in the same folder.
                const QString png =
                    prn.dir().filePath(prn.completeBaseName() + QStringLiteral(".png"));
                for (const QString& aviso : p.avisos)
                    std::fprintf(stderr, "%s: %s\n", qPrintable(prn.fileName()), qPrintable(aviso));
                if (!p.imagem().save(png, "PNG"))
                    std::fprintf(stderr, "%s: cannot write the preview\n", qPrintable(png));
            });
        }
        // The port on stdout, so that a script can start it on port 0 and learn the port.
        std::printf("%u\n", unsigned(emulator.port()));
        // Stdout is fully buffered when it goes to a pipe, so without the flush a waiting script
        // would not get the port. By now the mode and the callback are set.
        std::fflush(stdout);
        int received = 0;
        // Whichever of the three signals comes, sigwait returns normally instead of the process
        // being killed, so the emulator's destructor runs at the end of the try block.
        sigwait(&sinais, &received);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
