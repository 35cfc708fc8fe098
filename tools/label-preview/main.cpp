// norva-label-preview [--dpi N] LABEL.prn IMAGE.png
// norva-label-preview [--dpi N] --box NUMBER [--layout ID] IMAGE.png
// Draws the labels a job sends to the printer (ZPL or fixed-width text) to one PNG, one label
// below the other, and prints the preview's warnings: commands not understood, fields outside
// the label, barcodes that could not be drawn, GS1 element strings that break the standard.
// With --box the job is the label of a registered box, rendered from its layout in the
// database the host program's settings name.
#include "EtiquetaCaixa.h"
#include "PreviewZpl.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    norva::previewSemTela();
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
    parser.addOption({QStringLiteral("box"),
                      QStringLiteral("Instead of a job file, the label of this registered box, "
                                     "rendered from the database (settings "
                                     "Host/ConnectionString, Database/RolePassword)."),
                      QStringLiteral("number")});
    parser.addOption({QStringLiteral("layout"),
                      QStringLiteral("With --box: the layout to render (default: the layout of "
                                     "the box's order item)."),
                      QStringLiteral("id"), QStringLiteral("0")});
    parser.addPositionalArgument(QStringLiteral("label"),
                                 QStringLiteral("The job (.prn); not with --box."));
    parser.addPositionalArgument(QStringLiteral("image"), QStringLiteral("The PNG to write."));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    const int dpi = norva::dpiDoTexto(parser.value(QStringLiteral("dpi")));
    if (dpi == 0) {
        std::fprintf(stderr, "bad --dpi\n");
        return 2;
    }
    const bool caixa = parser.isSet(QStringLiteral("box"));
    bool ok = false;
    const double layout = parser.value(QStringLiteral("layout")).toDouble(&ok);
    if (!ok || layout < 0) {
        std::fprintf(stderr, "bad --layout\n");
        return 2;
    }
    if (args.size() != (caixa ? 1 : 2)) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    QByteArray job;
    if (caixa) {
        try {
            job = norva::EtiquetaDaCaixa(parser.value(QStringLiteral("box")), layout);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    } else {
        QFile entrada(args[0]);
        if (!entrada.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(args[0]),
                         qPrintable(entrada.errorString()));
            return 1;
        }
        job = entrada.readAll();
    }
    const QString imagem = args.back();
    const norva::TPreview preview = norva::TPreviewZpl(dpi).renderiza(job);
    for (const QString& aviso : preview.avisos)
        std::printf("%s\n", qPrintable(aviso));
    if (!preview.imagem().save(imagem, "PNG")) {
        std::fprintf(stderr, "%s: cannot write the image\n", qPrintable(imagem));
        return 1;
    }
    return 0;
}
