// norva-label-preview [--dpi N] LABEL.prn IMAGE.png
// Draws the labels a job sends to the printer (ZPL or fixed-width text) to one PNG, one label
// below the other, and prints the preview's warnings: commands not understood, fields outside
// the label, barcodes that could not be drawn, GS1 element strings that break the standard.
#include "PreviewZpl.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // Drawing needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Label preview: draws the labels of a printer job (ZPL or fixed-width\n"
                       "text) to PNG and prints its warnings, one a line. Exits 0 when the\n"
                       "image was written, warnings or not."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("dpi"),
                      QStringLiteral("The printer's dots per inch (203, 300 or 600)."),
                      QStringLiteral("dpi"), QStringLiteral("203")});
    parser.addPositionalArgument(QStringLiteral("label"), QStringLiteral("The job (.prn)."));
    parser.addPositionalArgument(QStringLiteral("image"), QStringLiteral("The PNG to write."));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    bool ok = false;
    const int dpi = parser.value(QStringLiteral("dpi")).toInt(&ok);
    if (!ok || dpi < 100 || dpi > 600) {
        std::fprintf(stderr, "bad --dpi\n");
        return 2;
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    QFile entrada(args[0]);
    if (!entrada.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[0]), qPrintable(entrada.errorString()));
        return 1;
    }
    const norva::TPreview preview = norva::TPreviewZpl(dpi).renderiza(entrada.readAll());
    for (const QString& aviso : preview.avisos)
        std::printf("%s\n", qPrintable(aviso));
    if (!preview.imagem().save(args[1], "PNG")) {
        std::fprintf(stderr, "%s: cannot write the image\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
