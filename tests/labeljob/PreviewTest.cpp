// The label preview: ZPL drawn to an image whose every barcode scans to what the layout meant.
#include "ConfereCodigos.h"

#include <gmock/gmock.h>

using namespace norva;
using namespace norva::test;
using ::testing::HasSubstr;

namespace {

// One barcode field and what must be read from it. The test adds ^FO80,80 and ^FS, so campo
// carries the rest: the barcode command, its data and any command that must come before. It is a
// byte array so that bytes like E3 reach the renderer unconverted.
struct CodigoCase
{
    const char* nome;
    QByteArray campo; // the field between ^FO and ^FS
    const char* simbologia;
    QString lido; // what a scanner reads (GS for FNC1)
    // Found by GoogleTest through the argument type; failures then show the case name instead of a
    // dump of the object's bytes.
    friend void PrintTo(const CodigoCase& c, std::ostream* os) { *os << c.nome; }
};

const QString GS(QChar(TGs1::GS));

class CodigoPreviewTest : public ::testing::TestWithParam<CodigoCase>
{
};

// Mid-grey is the border, so a smoothed edge pixel still counts as either black or white. The
// point must lie inside the image.
bool preto(const QImage& imagem, int x, int y)
{
    return qGray(imagem.pixel(x, y)) < 128;
}

} // namespace

TEST_P(CodigoPreviewTest, DrawsABarcodeThatScansToItsData)
{
    const CodigoCase& c = GetParam();
    const TPreview p = TPreviewZpl().renderiza("^XA^FO80,80" + c.campo + "^FS^XZ");
    EXPECT_THAT(p.avisos, ::testing::IsEmpty());
    // The counts are asserted, not just expected, because the lines after them index the first
    // label and its first code.
    ASSERT_EQ(p.rotulos.size(), 1);
    ASSERT_EQ(p.rotulos[0].codigos.size(), 1);
    EXPECT_EQ(p.rotulos[0].codigos[0].simbologia, QLatin1String(c.simbologia));
    const std::vector<CodigoLido> lidos = confereCodigos(p);
    ASSERT_EQ(lidos.size(), 1u);
    EXPECT_EQ(lidos[0].texto, c.lido);
}

// Check digits are left to the renderer where the field omits them: 789000000001 weighs 7+9 plus 3
// times 8+1, which is 43, so EAN-13 adds 7; ITF 1234567 sums to 60 and adds 0. In gs1_mode_d a GS
// follows the lot L42, whose length varies, but not the (01) number of fixed length. The same word
// Coxão comes as byte E3 without ^CI28 and as C3 A3 with it.
INSTANTIATE_TEST_SUITE_P(
    Simbologias, CodigoPreviewTest,
    ::testing::Values(
        CodigoCase{"code128", "^BY2^BCN,100,Y,N,N^FDCX 000123", "Code128", "CX 000123"},
        CodigoCase{"code128_invocation_codes", "^BCN,100^FD>:AB>5123456><", "Code128", "AB123456>"},
        CodigoCase{"code128_hex", "^FH^BCN,80^FDA_42_43", "Code128", "ABC"},
        CodigoCase{"code128_rotated", "^BCR,100,N^FDROT-1", "Code128", "ROT-1"},
        // FNC1 after a field of predefined length is left out, as the standard wants.
        CodigoCase{"gs1_fnc1", "^BY2^BCN,120^FD>;>80107890000000017>83102011900>810L42", "GS1-128",
                   "01078900000000173102011900"
                   "10L42"},
        CodigoCase{"gs1_mode_d", "^BCN,120,Y,N,N,D^FD(01)07890000000017(10)L42(3102)011900",
                   "GS1-128",
                   "0107890000000017"
                   "10L42" +
                       GS + "3102011900"},
        CodigoCase{"ean13", "^BEN,80^FD789000000001", "EAN-13", "7890000000017"},
        CodigoCase{"itf_check_digit", "^B2N,80,Y,N,Y^FD1234567", "ITF", "12345670"},
        CodigoCase{"qr", "^BQN,2,4^FDQA,https://example.com/caixa/1", "QRCode",
                   "https://example.com/caixa/1"},
        CodigoCase{"qr_manual", "^BQN,2,4^FDHM,A0123456789", "QRCode", "0123456789"},
        CodigoCase{"datamatrix", "^BXN,6,200^FDLOTE 42", "DataMatrix", "LOTE 42"},
        CodigoCase{"latin1_field", "^BCN,80^FDCox\xE3o", "Code128", "Coxão"},
        CodigoCase{"utf8_field", "^CI28^BCN,80^FDCox\xC3\xA3o", "Code128", "Coxão"},
        CodigoCase{"utf8_qr", "^CI28^BQN,2,4^FDQA,Cox\xC3\xA3o", "QRCode", "Coxão"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(PreviewTest, ReportsWhatItDoesNotDraw)
{
    // One label gathers the faults, so this also shows that a warning does not stop the commands
    // after it from being handled.
    const QByteArray zpl = "lixo^XA^MMT~SD20^PW400^LL300"
                           "^FO350,10^GB100,50,50^FS"           // beyond ^PW
                           "^FO10,10^BEN,80^FDABC^FS"           // EAN-13 of letters
                           "^FO10,150^BQN,2,3^FDsem prefixo^FS" // QR without "QA,"
                           "^FO10,10^BCN,80^FD>;>80107890000000018^FS"
                           "^XZ";
    const TPreview p = TPreviewZpl().renderiza(zpl);
    const std::string avisos = p.avisos.join(QLatin1Char('\n')).toStdString();
    EXPECT_THAT(avisos, HasSubstr("text outside ^XA...^XZ"));
    EXPECT_THAT(avisos, HasSubstr("^MM not understood"));
    EXPECT_THAT(avisos, HasSubstr("~SD not understood"));
    EXPECT_THAT(avisos, HasSubstr("field outside the label at 350,10"));
    EXPECT_THAT(avisos, HasSubstr("EAN-13 \"ABC\" not drawn"));
    EXPECT_THAT(avisos, HasSubstr("^BQ data should begin"));
    // The digits before the last weigh 7 + 3*8 + 9 + 3*1 = 43, and 7 more reach 50, so the 8 sent
    // is wrong.
    EXPECT_THAT(
        avisos,
        HasSubstr(
            "GS1-128 (01)07890000000018: (01) 07890000000018: wrong check digit, should be 7"));
    // Of the three barcodes in the job only the EAN-13 is dropped; the QR code without its prefix
    // is warned about but still counted.
    ASSERT_EQ(p.rotulos.size(), 1);
    // The faulty GS1-128 is drawn all the same, so that the label shows what was sent.
    EXPECT_EQ(p.rotulos[0].codigos.size(), 2);
    EXPECT_EQ(p.rotulos[0].imagem.size(), QSize(400, 300));
}

TEST(PreviewTest, PlacesGraphicsByHomeOriginAndReverse)
{
    // ^LH100,50 is added to each origin: the first box covers x 100 to 139 and y 50 to 89. The ^FT
    // box has its bottom-left corner at 300,110 and is 30 high, so it starts near y 80, between
    // the probes at 75 and 100. The last two boxes start at x 100 and 120, both 40 wide, and so
    // overlap from 120 to 139.
    const TPreview p = TPreviewZpl().renderiza("^XA^LH100,50"
                                               "^FO0,0^GB40,40,40^FS"    // filled
                                               "^FO100,0^GB60,60,4^FS"   // a frame
                                               "^FT200,60^GB20,30,20^FS" // bottom-left origin
                                               "^FO0,100^GB40,40,40^FS"
                                               "^FO20,100^FR^GB40,40,40^FS" // flips the overlap
                                               "^XZ");
    ASSERT_EQ(p.rotulos.size(), 1);
    const QImage& i = p.rotulos[0].imagem;
    EXPECT_TRUE(preto(i, 120, 70));
    EXPECT_FALSE(preto(i, 10, 10)); // ^LH moved it
    EXPECT_TRUE(preto(i, 202, 52));
    EXPECT_FALSE(preto(i, 230, 80)); // inside the frame
    EXPECT_TRUE(preto(i, 310, 100));
    EXPECT_FALSE(preto(i, 310, 75));  // above the ^FT box
    EXPECT_TRUE(preto(i, 110, 160));  // left part: black
    EXPECT_FALSE(preto(i, 130, 160)); // overlap: reversed to white
    EXPECT_TRUE(preto(i, 150, 160));  // right part: black where it was white
}

TEST(PreviewTest, FieldBlockWrapsAndReportsLinesThatDoNotFit)
{
    const QByteArray texto = "^FDcarne bovina resfriada embalada a vacuo^FS";
    // The same text in the same 200-dot block, first with room for four lines and then for one;
    // only the second may warn.
    const TPreview quatro =
        TPreviewZpl().renderiza("^XA^FO10,10^A0N,30,30^FB200,4,0,L" + texto + "^XZ");
    EXPECT_THAT(quatro.avisos, ::testing::IsEmpty());
    const TPreview uma =
        TPreviewZpl().renderiza("^XA^FO10,10^A0N,30,30^FB200,1,0,L" + texto + "^XZ");
    EXPECT_THAT(uma.avisos.join(QLatin1Char('\n')).toStdString(),
                HasSubstr("needs 4 lines, the field block has 1"));
    // Ink down to the fourth line, and nothing right of the block.
    auto tinta = [](const QImage& i, QRect r) {
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=
        // in both loops.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (preto(i, x, y))
                    return true;
        return false;
    };
    const QImage& i = quatro.rotulos[0].imagem;
    // Lines are 30 dots high from y 10, so the fourth takes y 100 to 129. The block ends at x 210,
    // and the next probe starts at 212 to leave a little slack.
    EXPECT_TRUE(tinta(i, QRect(10, 100, 200, 30)));
    EXPECT_FALSE(tinta(i, QRect(212, 0, 200, 200)));
    // With one line allowed, the text that does not fit must leave no ink below that line.
    EXPECT_FALSE(tinta(uma.rotulos[0].imagem, QRect(10, 45, 200, 60)));
}

TEST(PreviewTest, EachFormatIsALabelWithItsQuantity)
{
    const TPreview p = TPreviewZpl(300).renderiza(
        "^XA^FO10,10^FDa^FS^PQ3^XZ\r\n^XA^PW600^LL400^FO10,10^FDb^FS^XZ\r\n");
    EXPECT_THAT(p.avisos, ::testing::IsEmpty());
    ASSERT_EQ(p.rotulos.size(), 2);
    EXPECT_EQ(p.rotulos[0].quantidade, 3);
    EXPECT_EQ(p.rotulos[0].imagem.size(), QSize(1200, 1800)); // 4x6 inches at 300 dpi
    // A format without ^PQ counts as one copy, and the 3 of the format before it does not carry
    // over.
    EXPECT_EQ(p.rotulos[1].quantidade, 1);
    EXPECT_EQ(p.rotulos[1].imagem.size(), QSize(600, 400));
    // The joined image is as wide as the wider label and taller than 1800 + 400, so the labels
    // stand one under the other with some space besides.
    EXPECT_EQ(p.imagem().width(), 1200);
    EXPECT_GT(p.imagem().height(), 2200);
}

TEST(PreviewTest, TextLabelIsMonospacedLines)
{
    // No ^XA here: the job is taken as plain text and drawn line by line, without barcodes.
    const TPreview uma = TPreviewZpl().renderiza("CX 000000001007 11,900 KG VAL 08/06/2026\r\n");
    const TPreview duas =
        TPreviewZpl().renderiza("CX 000000001007 11,900 KG VAL 08/06/2026\r\nLOTE 42\r\n");
    const TPreview curta = TPreviewZpl().renderiza("LOTE 42\r\n");
    EXPECT_THAT(uma.avisos, ::testing::IsEmpty());
    ASSERT_EQ(uma.rotulos.size(), 1);
    EXPECT_TRUE(uma.rotulos[0].codigos.isEmpty());
    const QImage a = uma.rotulos[0].imagem, b = duas.rotulos[0].imagem, c = curta.rotulos[0].imagem;
    // The second, shorter line adds height but no width. Less a margin of 20 on each side, the
    // widths of the 40-character and the 7-character line must stand as 40 to 7, about 5.7.
    EXPECT_EQ(a.width(), b.width());
    EXPECT_GT(b.height(), a.height());
    // Monospaced: width grows with the characters of the longest line.
    EXPECT_NEAR(double(a.width() - 2 * 20) / (c.width() - 2 * 20), 40.0 / 7, 0.2);
}

// A printer emulator previews whatever reaches its port: nothing may crash it or take all
// its memory.
TEST(PreviewTest, GarbageAndExtremeValuesAreBounded)
{
    // Twelve formats, two beyond the limit of ten drawn labels.
    QByteArray muitos;
    for (int i = 0; i < 12; ++i)
        muitos += "^XA^FO10,10^FDx^FS^XZ";
    // Each case names the warning text to look for and, where the size matters, the size the first
    // label must be held to: 99999 by 99999 dots must come out as 1725 by 2436, while an oversized
    // font or module leaves the default 812 by 1218.
    struct Caso
    {
        const char* nome;
        QByteArray job;
        const char* aviso; // nullptr: none expected
        QSize tamanho;     // of the first label; empty: not looked at
    } const casos[] = {
        {"huge_label", "^XA^PW99999^LL99999^XZ", "^PW 99999 is larger than a label can be",
         QSize(1725, 2436)},
        {"huge_font_and_module", "^XA^FO10,10^A0N,99999,99999^FDx^FS^BY9999^FO10,10^BCN^FDx^FS^XZ",
         nullptr, QSize(812, 1218)},
        {"qr_of_latin1", "^XA^FO10,10^BQN,2,3^FD\xE3\xE3,x^FS^XZ", "^BQ data should begin", {}},
        {"empty_barcode", "^XA^FO10,10^BCN^FS^XZ", nullptr, {}},
        {"cut_command", "^XA^FO10,10^", "^XZ missing at the end", {}},
        {"field_never_ended", "^XA^FO10,10^FDabc", "^XZ missing at the end", {}},
        {"many_labels", muitos, "only the first 10 labels are drawn", {}},
        {"long_text_line", QByteArray(100000, 'x'), "lines cut at 250 characters", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TPreview p = TPreviewZpl().renderiza(c.job);
        const std::string avisos = p.avisos.join(QLatin1Char('\n')).toStdString();
        if (c.aviso) {
            EXPECT_THAT(avisos, HasSubstr(c.aviso));
        }
        // Even an unfinished or empty format yields a label; the size check below indexes the
        // first one.
        ASSERT_FALSE(p.rotulos.isEmpty());
        EXPECT_LE(p.rotulos.size(), 10);
        // A size given as {} is an invalid QSize, for which isEmpty() is true, so those cases skip
        // the check.
        if (!c.tamanho.isEmpty()) {
            EXPECT_EQ(p.rotulos[0].imagem.size(), c.tamanho);
        }
        // The joined image is bounded too: the line of 100000 characters counts here with the 250
        // it is cut to.
        EXPECT_LT(p.imagem().width(), 6000);
    }
}
