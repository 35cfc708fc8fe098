/*
 * Feeds raw reader text to a TLeitorProduto over a fake window and checks whether it ended as a
 * product entry, an EAN lookup or nothing. The window's switches are set before the reading and
 * its lists are compared afterwards. The second half calls preparaDataEtiqueta, which turns one
 * input struct into one result, and checks the date switch and the production date it picks.
 */
#include "DataEtiqueta.h"
#include "LeitorProduto.h"

#include <gtest/gtest.h>

using namespace norva;

namespace {

// entradaProduto records what the field holds at that moment, so a reading appears in entradas
// only if defineCampoProduto ran first.
struct Janela : TJanelaOrdem
{
    QString produto;
    bool habilitado = true;
    bool porCodigoBarras = false;
    QStringList entradas;
    QStringList eans;

    bool campoProdutoHabilitado() const override { return habilitado; }
    void defineCampoProduto(const QString& t) override { produto = t; }
    void entradaProduto() override { entradas << produto; }
    bool identificaProdutoPorCodigoBarras() const override { return porCodigoBarras; }
    void localizaProdutoPorEAN(const QString& t) override { eans << t; }
};

} // namespace

// The reading is trimmed before anything looks at it: a blank one is no reading, and the
// EAN lookup gets the code without the reader's line end.
TEST(LeitorProduto, TrimmedBeforeItIsTestedAndLookedUp)
{
    // The explicit length 3 keeps the leading NUL, where a plain literal would end at it. Both NUL
    // rows expect no entry, whether the discard is on or off.
    struct Caso
    {
        QString leitura;
        bool descartaNulos;
        bool porCodigoBarras;
        QStringList entradas, eans;
    } const casos[] = {
        {QString::fromLatin1("\0\r\n", 3), true, false, {}, {}},
        {QString::fromLatin1("\0\r\n", 3), false, false, {}, {}},
        {" \r\n", false, true, {}, {}},
        {"7890000000017\r", false, true, {}, {"7890000000017"}},
        {"\r\n 1002 \r\n", false, false, {"1002"}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.leitura.toStdString());
        Janela janela;
        janela.porCodigoBarras = c.porCodigoBarras;
        TLeitorProduto leitor(janela);
        QString antigo = "1001";
        if (c.descartaNulos)
            leitor.descartaNulosBalanca();
        leitor.processaLeituraProduto(c.leitura, antigo);
        EXPECT_EQ(janela.entradas, c.entradas);
        EXPECT_EQ(janela.eans, c.eans);
        // The old code is cleared exactly when an EAN lookup ran; after a blank reading or a plain
        // product it is still "1001".
        EXPECT_EQ(antigo.isEmpty(), !c.eans.isEmpty());
    }
}

TEST(LeitorProduto, ReadingBecomesTheProductUnlessTheFieldIsClosed)
{
    Janela janela;
    TLeitorProduto leitor(janela);
    QString antigo = "1001";

    leitor.descartaNulosBalanca();
    // Eight characters: NUL, space, 1002, NUL and CR. With the discard on, only 1002 reaches the
    // field.
    leitor.processaLeituraProduto(QString::fromLatin1("\0 1002\0\r", 8), antigo);
    leitor.limpaLeitor();
    EXPECT_EQ(janela.entradas, QStringList{"1002"});
    EXPECT_FALSE(leitor.descartaNulos());

    janela.habilitado = false;
    leitor.processaLeituraProduto("1003", antigo);
    EXPECT_EQ(janela.entradas.size(), 1);

    janela.habilitado = true;
    janela.porCodigoBarras = true;
    leitor.processaLeituraProduto("7890000000017", antigo);
    EXPECT_EQ(janela.eans, QStringList{"7890000000017"});
    EXPECT_TRUE(antigo.isEmpty());
    EXPECT_EQ(janela.entradas.size(), 1);
}

namespace {

struct CasoData
{
    // The first six flags are copied to the input in this order; habilitado is expected for both
    // the enabled and the checked state.
    bool tendal, linhaPermite, dataOp, operadorPermite, dataAbate, porcionado;
    bool habilitado;
};

class DataEtiquetaTest : public ::testing::TestWithParam<CasoData>
{
};

} // namespace

TEST_P(DataEtiquetaTest, DateSwitchFollowsLineItemOperatorAndReading)
{
    const CasoData& c = GetParam();
    TEntradaDataEtiqueta e;
    e.tipoProcessoTendal = c.tendal;
    e.linhaPermiteAlterarData = c.linhaPermite;
    e.dataEtiquetaInformadaOp = c.dataOp;
    e.permiteAlterarDataImpressa = c.operadorPermite;
    e.dataProducaoDataAbate = c.dataAbate;
    e.leituraEtiquetaPorcionado = c.porcionado;
    const TDataEtiqueta r = preparaDataEtiqueta(e);
    EXPECT_EQ(r.checkboxDataHabilitado, c.habilitado);
    EXPECT_EQ(r.checkboxDataMarcado, c.habilitado);
}

// Row three opens the switch with the permission of the line and the operator alone, and each row
// after it changes one flag and closes it. Row two shows tendal opening it without the line's
// permission.
INSTANTIATE_TEST_SUITE_P(Casos, DataEtiquetaTest,
                         ::testing::Values(CasoData{false, false, false, true, false, false, false},
                                           CasoData{true, false, false, true, false, false, true},
                                           CasoData{false, true, false, true, false, false, true},
                                           CasoData{false, true, true, true, false, false, false},
                                           CasoData{false, true, false, false, false, false, false},
                                           CasoData{false, true, false, true, true, false, false},
                                           CasoData{false, true, false, true, false, true, false}));

TEST(DataEtiqueta, ProductionDateFromThePortionedLabelOrTheSlaughter)
{
    TEntradaDataEtiqueta e;
    e.dataServidor = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
    e.dataProducaoDataAbate = true;
    // The slaughter date is asked for but not set yet, so the server's date is used.
    EXPECT_EQ(preparaDataEtiqueta(e).dataProducao, e.dataServidor);
    e.dataAbateProduto = QDateTime(QDate(2026, 3, 8), QTime());
    EXPECT_EQ(preparaDataEtiqueta(e).dataProducao, QDateTime(QDate(2026, 3, 8), QTime()));
    // The portioned label wins over the slaughter date although that flag is still on: 1 March,
    // not 8 March, and the date is marked as fixed.
    e.leituraEtiquetaPorcionado = true;
    e.dataProducaoPorcionado = QDateTime(QDate(2026, 3, 1), QTime());
    const TDataEtiqueta r = preparaDataEtiqueta(e);
    EXPECT_EQ(r.dataProducao, e.dataProducaoPorcionado);
    EXPECT_TRUE(r.dataFixada);
    // Resetting the input also removes the server's date, so there is nothing left to fall back
    // on.
    e = {};
    EXPECT_FALSE(preparaDataEtiqueta(e).dataProducao.has_value());
}
