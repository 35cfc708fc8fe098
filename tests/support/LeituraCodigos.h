#pragma once

// Barcodes read back from an image by zxing-cpp (link ZXing::ZXing).
#include <QImage>
#include <QString>
// text() as UTF-8, the interface zxing-cpp moves to.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace norva::test {

// A barcode zxing-cpp found on an image.
struct CodigoLido
{
    QString formato;
    QString texto; // FNC1 after the first as GS
    bool gs1 = false;
};

// The barcode read on the part of the image around area (its quiet zone included); an
// empty format when nothing was read. One barcode at a time: zxing-cpp 1.4 asserts when it
// compares some linear results of one image.
inline CodigoLido leCodigo(const QImage& imagem, const QRect& area)
{
    const int margem = 30;
    const QImage cinza = imagem.copy(area.adjusted(-margem, -margem, margem, margem))
                             .convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints dicas;
    dicas.setTryHarder(true);
    dicas.setTryRotate(true);
    const ZXing::Result r =
        ZXing::ReadBarcode(ZXing::ImageView(cinza.constBits(), cinza.width(), cinza.height(),
                                            ZXing::ImageFormat::Lum, int(cinza.bytesPerLine())),
                           dicas);
    if (!r.isValid())
        return {};
    return CodigoLido{QString::fromStdString(ZXing::ToString(r.format())),
                      QString::fromStdString(r.text()), r.symbologyIdentifier() == "]C1"};
}

} // namespace norva::test
