// The labels the station really sends, previewed and scanned: the demo plant's 4x6 inch
// GS1 label rendered from the database for a box, and every golden layout's output.
#include "ConfereCodigos.h"
#include "ParametrosEtiqueta.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <gmock/gmock.h>

using namespace norva;
using namespace norva::test;

namespace {

const QString caixa = QStringLiteral("000001234007");

class DemoLabelTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        scratch->carregaDemo();
        scratch->exec(
            QStringLiteral("insert into norva_pcp.lote_entrada (id_lote_entrada, numero_caixa, "
                           "peso, tara_total, sequencial_produto, id_parametro_lote, "
                           "id_tabela_pcp, codigo_sif, data_producao, data_validade) values "
                           "(1, '%1', 11.9, 0.6, 1, 1, 100, '1234', '2026-03-10', '2026-06-08')")
                .arg(caixa));
    }

    // The demo GS1 layout (2) as the label job renders and sends it for the box: a template
    // goes out as UTF-8.
    QByteArray etiqueta() const
    {
        TParametrosEtiquetaList lista;
        lista.Add({QStringLiteral("NUMERO_CAIXA"), caixa, tdTexto});
        const QStringList textos = lista.RenderizaLayout(QString(), QStringLiteral("1"), 2);
        EXPECT_EQ(textos.size(), 1);
        return textos.value(0).toUtf8() + "\r\n";
    }
};

} // namespace

TEST_F(DemoLabelTest, ScansToTheBoxAndPassesTheLint)
{
    const TPreview p = TPreviewZpl().renderiza(etiqueta());
    EXPECT_THAT(p.avisos, ::testing::IsEmpty());
    ASSERT_EQ(p.rotulos.size(), 1);
    EXPECT_EQ(p.rotulos[0].imagem.size(), QSize(812, 1218)); // 4x6 inches at 203 dpi
    ASSERT_EQ(p.rotulos[0].codigos.size(), 2);
    const std::vector<CodigoLido> lidos = confereCodigos(p);
    ASSERT_EQ(lidos.size(), 2u);
    // What the database holds for the box, element by element.
    const QList<TElementoGs1> esperados{
        {"01", "07890000000017"}, {"3102", "001190"}, {"11", "260310"},
        {"17", "260608"},         {"10", "42"},       {"21", caixa}};
    EXPECT_EQ(TGs1::separa(lidos[0].texto) + TGs1::separa(lidos[1].texto), esperados);
}

TEST_F(DemoLabelTest, AnImpossibleDateOrWrongGtinIsReported)
{
    scratch->exec("update norva_ven.produto_ean set codigo_ean = '7890000000018'");
    scratch->exec("update norva_ven.layout_exp set layout_etiqueta = replace(layout_etiqueta, "
                  "'17<<VALIDADE_GS1>>', '17261331') where id_layout_exp = 2");
    const TPreview p = TPreviewZpl().renderiza(etiqueta());
    const std::string avisos = p.avisos.join(QLatin1Char('\n')).toStdString();
    EXPECT_THAT(avisos, ::testing::HasSubstr("(01) 07890000000018: wrong check digit"));
    EXPECT_THAT(avisos, ::testing::HasSubstr("(17) 261331 is not a date"));
    // Drawn all the same, as the printer would print it.
    EXPECT_EQ(confereCodigos(p).size(), 2u);
}

// Every golden layout's expected output previews without warnings and, whatever barcodes
// it has, they scan to their data.
TEST(GoldenPreviewTest, EveryGoldenOutputPreviews)
{
    const QDir golden(QStringLiteral(NORVA_LABELJOB_GOLDEN_DIR));
    int casos = 0;
    for (const QString& caso : golden.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile prn(golden.filePath(caso + QStringLiteral("/esperado.prn")));
        if (!prn.open(QIODevice::ReadOnly))
            continue;
        SCOPED_TRACE(caso.toStdString());
        ++casos;
        const TPreview p = TPreviewZpl().renderiza(prn.readAll());
        EXPECT_THAT(p.avisos, ::testing::IsEmpty());
        ASSERT_FALSE(p.rotulos.isEmpty());
        for (const TRotuloPreview& r : p.rotulos)
            EXPECT_FALSE(r.imagem.isNull());
        confereCodigos(p);
    }
    EXPECT_GE(casos, 10);
}
