// The label preview: ZPL drawn to an image whose every barcode scans to what the layout meant.
#include "LeituraCodigos.h"
#include "PreviewZpl.h"

#include <gmock/gmock.h>

using namespace norva;
using namespace norva::test;

TEST(PreviewTest, Smoke)
{
    const QByteArray zpl = "^XA^FO50,50^A0N,40,40^FDHello^FS"
                           "^FO50,150^BY3^BCN,120,Y,N,N^FD>;>80107891234567895>8103102001234^FS"
                           "^FO50,400^BQN,2,5^FDQA,https://example.com/box/1^FS"
                           "^FO400,400^BXN,6,200^FDBOX-1^FS"
                           "^FO50,700^BEN,80,Y,N^FD789123456789^FS"
                           "^FO400,700^B2N,80,Y,N,N^FD12345678^FS^XZ";
    const TPreview p = TPreviewZpl().renderiza(zpl);
    ASSERT_EQ(p.rotulos.size(), 1);
    p.rotulos[0].imagem.save(QStringLiteral("/tmp/i31-smoke.png"));
    for (const auto& a : p.avisos)
        ADD_FAILURE() << a.toStdString();
    for (const auto& c : p.rotulos[0].codigos) {
        const auto l = leCodigo(p.rotulos[0].imagem, c.area);
        std::printf(
            "%s %s %d,%d %dx%d -> %s %s %d\n", qPrintable(c.simbologia), qPrintable(c.dados),
            c.area.x(), c.area.y(), c.area.width(), c.area.height(), qPrintable(l.formato),
            qPrintable(QString(l.texto).replace(QChar(0x1d), QStringLiteral("<GS>"))), l.gs1);
    }
}
