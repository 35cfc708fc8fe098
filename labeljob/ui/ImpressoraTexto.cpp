/*
 * Prints lines of text through QPrinter in a fixed-width font, and installs that routine as the
 * text device.
 */
#include "ImpressoraTexto.h"

#include "PrinterOutput.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace norva {

namespace {

bool imprimeLinhas(const QStringList& linhas)
{
    const QString nome = ImpressoraAtual();
    if (nome.isEmpty())
        return false;
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPrinterName(nome);
    if (!impressora.isValid())
        return false;
    QPainter pintor;
    if (!pintor.begin(&impressora))
        return false;
    pintor.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Measured against the printer, so line heights are in its pixels, the unit of limite.
    const QFontMetrics medidas(pintor.font(), &impressora);
    const int altura = medidas.lineSpacing();
    const int limite = impressora.pageLayout().paintRectPixels(impressora.resolution()).height();
    int y = medidas.ascent();
    for (const QString& linha : linhas) {
        // y is a baseline. With ascent 10, spacing 30 and limite 100, baselines 10, 40, 70 and 100
        // stay on the page; 130 starts a new one at 10.
        if (y > limite) {
            impressora.newPage();
            y = medidas.ascent();
        }
        pintor.drawText(0, y, linha);
        y += altura;
    }
    return pintor.end();
}

} // namespace

void InstalaImpressoraTextoQPrinter()
{
    setDispositivoTexto(imprimeLinhas);
}

} // namespace norva
