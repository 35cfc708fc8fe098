// The label preview of the demo plant's 4x6 inch GS1 label (db/demo), filled as the template
// layout fills it: time to draw it whole, barcodes and GS1 checks included, at 203 and
// 300 dpi. Prints its figures (target: under 20 ms per label at 203 dpi); asserts no timing.
//
//   bench_preview [labels]   (default 200)
#include "Medidas.h"
#include "ParametrosEtiqueta.h"
#include "PreviewZpl.h"

#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <vector>

using namespace norva;
using namespace norva::bench;

namespace {

// The template as the demo SQL stores it, between its $zpl$ quotes.
QString modeloDemo()
{
    QFile f(QStringLiteral(NORVA_DEMO_DIR "/30_etiqueta_gs1.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString sql = QString::fromUtf8(f.readAll());
    const QString aspas = QStringLiteral("$zpl$");
    const qsizetype inicio = sql.indexOf(aspas) + aspas.size();
    return sql.mid(inicio, sql.indexOf(aspas, inicio) - inicio);
}

} // namespace

int main(int argc, char** argv)
{
    previewSemTela();
    QGuiApplication app(argc, argv);
    const int rotulos = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const QString modelo = modeloDemo();
    if (modelo.isEmpty()) {
        std::fprintf(stderr, "bench_preview: the demo label template was not found\n");
        return 1;
    }
    const QStringList nomes =
        QStringLiteral("EMPRESA|SIF|PRODUTO|CODIGO_PRODUTO|PESO_LIQUIDO|TARA|PRODUCAO|VALIDADE|"
                       "LOTE|NUMERO_CAIXA|GTIN|PESO_GS1|PRODUCAO_GS1|VALIDADE_GS1")
            .split(QLatin1Char('|'));
    const QStringList valores =
        QStringLiteral("Frigorífico Demonstração Ltda|1234|Picanha bovina resfriada|1001|11,900|"
                       "0,600|10/03/2026|08/06/2026|42|000001234007|07890000000017|001190|"
                       "260310|260608")
            .split(QLatin1Char('|'));
    // A template label goes to the printer as UTF-8.
    const QByteArray etiqueta = PreencheModelo(modelo, nomes, valores).toUtf8() + "\r\n";
    for (const int dpi : {203, 300}) {
        const TPreviewZpl preview(dpi);
        const TPreview primeira = preview.renderiza(etiqueta);
        if (!primeira.avisos.isEmpty() || primeira.rotulos.size() != 1) {
            std::fprintf(stderr, "bench_preview: the demo label previews with warnings: %s\n",
                         qPrintable(primeira.avisos.join(QLatin1Char('\n'))));
            return 1;
        }
        std::vector<double> tempos;
        for (int i = 0; i < rotulos; ++i) {
            const auto t0 = Clock::now();
            const TPreview p = preview.renderiza(etiqueta);
            tempos.push_back(ms(Clock::now() - t0));
        }
        std::printf("preview of the demo label at %d dpi (%d labels): median %.2f ms, p95 %.2f ms, "
                    "max %.2f ms%s\n",
                    dpi, rotulos, percentil(tempos, 0.5), percentil(tempos, 0.95),
                    percentil(tempos, 1.0), dpi == 203 ? " (target under 20 ms)" : "");
    }
    return 0;
}
