#pragma once

#include "Gs1.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace norva {

// A barcode the preview drew and what a scanner should read from it.
struct TCodigoPreview
{
    // "Code128", "GS1-128", "EAN-13", "ITF", "QRCode" or "DataMatrix".
    QString simbologia;
    // The data as the layout meant it (FNC1 as GS in a GS1-128).
    QString dados;
    // The elements of a GS1-128.
    QList<TElementoGs1> elementos;
    // Where it lies on the label, in dots.
    QRect area;
};

struct TRotuloPreview
{
    QImage imagem;
    QList<TCodigoPreview> codigos;
    int quantidade = 1; // ^PQ
};

struct TPreview
{
    QList<TRotuloPreview> rotulos;
    // Commands not understood, fields outside the label, barcodes refused, GS1 problems.
    QStringList avisos;

    // Every label, one below the other.
    QImage imagem() const;
};

// An image of the labels a job sends to the printer, at the printer's dots per inch: ZPL
// formats field by field (built-in fonts approximated by a condensed sans, barcodes drawn
// by Zint), and the fixed-width text labels as monospaced text. Needs a QGuiApplication
// (fonts); runs on any thread.
class TPreviewZpl
{
public:
    explicit TPreviewZpl(int dpi = 203) : m_dpi(dpi) {}
    TPreview renderiza(const QByteArray& job) const;

private:
    TPreview renderizaTexto(const QByteArray& job) const;
    int m_dpi;
};

// For programs that draw labels and show nothing: fonts without a screen, unless a platform
// was chosen. Call before the QGuiApplication is made.
void previewSemTela();
// The printer resolution an option gives (dots per inch, 100 to 600); 0 when it is not one.
int dpiDoTexto(const QString& texto);

} // namespace norva
