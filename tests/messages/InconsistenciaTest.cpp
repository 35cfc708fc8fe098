/*
 * Tests the window that lists accounting inconsistencies and prints them as a report. The fixture
 * stores one company and three entries; the window takes its titles from the database when built,
 * and its rows when abreInconsistencias is called. The same data is then checked on screen, in the
 * generated HTML and in a PDF printed through the button.
 */
#include "FormatSettings.h"
#include "Norva.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "TelaTeste.h"
#include "TestDatabase.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

using namespace norva;

class InconsistenciaTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        scratch->exec("insert into norva_fis.empresa values (1, 'Frigorífico <Teste>')");
        TQuery q;
        // The rows go in out of order, K2, K1, K3, so a listing without sorting would be noticed.
        // The markup in one description and in the company name exercises HTML escaping, and the
        // 300 characters exceed what the report prints.
        q.SQL() << "insert into norva_fis.inconsistencia_contabilizacao "
                   "(codigo_empresa, data, chave, especie, documento, descricao_erro) values "
                   "(1, '2026-12-14', 'K2', 'NF', '100', :longa), "
                   "(1, '2026-12-14', 'K1', 'CT', '101', 'Conta <b>inativa</b>'), "
                   "(1, '2026-12-13', 'K3', 'NF', '102', 'Histórico ausente')";
        q.ParamByName("longa").setAsString(QString(300, QLatin1Char('x')));
        q.ExecSQL();
    }
};

TEST_F(InconsistenciaTest, ListsRowsInOrderWithCountAndTitles)
{
    TF_ProcessarContabilizacaoInconsistencia janela;
    EXPECT_EQ(janela.windowTitle(), "Inconsistências Contábeis");
    EXPECT_EQ(janela.sEmpresaContabil, "FRIGORÍFICO <TESTE>");
    // Taken from the server's clock, as the window's default period is compared with it; both ends
    // of the period are the same day.
    const QString hoje = dateToStr(DataServidor().date());
    EXPECT_EQ(janela.sPeriodoContabil, hoje + " a " + hoje);
    // Asserted, because the cell checks further down rely on three rows being there.
    ASSERT_EQ(janela.abreInconsistencias(), 3);
    EXPECT_EQ(janela.lblTotal->text(), "Total:3");

    QStringList titulos;
    QHeaderView* cabecalho = janela.cxGrid1->horizontalHeader();
    // v is the position on screen, while headerData and isColumnHidden expect the model's column.
    // The mapping yields the titles in the order the user sees them.
    for (int v = 0; v < cabecalho->count(); ++v) {
        const int logico = cabecalho->logicalIndex(v);
        if (!janela.cxGrid1->isColumnHidden(logico))
            titulos << janela.cxGrid1->model()->headerData(logico, Qt::Horizontal).toString();
    }
    EXPECT_EQ(titulos,
              (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));

    auto* modelo = janela.cxGrid1->model();
    const int chave = 2;
    // K3 is from the 13th and precedes both rows of the 14th, although it was inserted last.
    EXPECT_EQ(modelo->index(0, chave).data().toString(), "K3");
    EXPECT_EQ(modelo->index(1, chave).data().toString(), "K1"); // same day: by species
    EXPECT_EQ(modelo->index(2, chave).data().toString(), "K2");

    ASSERT_TRUE(test::mostraAtiva(janela));
    test::salvaTela(janela, "TF_ProcessarContabilizacaoInconsistencia");
    QTest::keyClick(janela.cxGrid1, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
}

TEST_F(InconsistenciaTest, PrintsReportToPrinter)
{
    TF_ProcessarContabilizacaoInconsistencia janela;
    janela.abreInconsistencias();
    const QString html = janela.relatorioHtml();
    EXPECT_TRUE(html.contains("Relação Inconsistências Contabilização"));
    EXPECT_TRUE(html.contains("Período:"));
    // The name is put in upper case first and escaped afterwards; the other way round, the
    // entities would read &LT; and &GT;.
    EXPECT_TRUE(html.contains("FRIGORÍFICO &lt;TESTE&gt;"));
    EXPECT_TRUE(html.contains("Conta &lt;b&gt;inativa&lt;/b&gt;"));
    // Finding 250 x's but not 251 in a row pins the cut at exactly 250 of the 300 characters.
    EXPECT_TRUE(html.contains(QString(250, QLatin1Char('x'))));
    EXPECT_FALSE(html.contains(QString(251, QLatin1Char('x'))));

    QTemporaryDir pasta;
    const QString pdf = pasta.filePath("relatorio.pdf");
    // Must be set before the click, so that the job goes to a file in the temporary folder and
    // needs no real printer.
    janela.impressora().setOutputFormat(QPrinter::PdfFormat);
    janela.impressora().setOutputFileName(pdf);
    EXPECT_EQ(janela.B_Imprime->toolTip(), "Imprimir o relatório");
    janela.B_Imprime->click();
    QFile arquivo(pdf);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // A PDF starts with this signature; an empty or shorter file would fail the check.
    EXPECT_TRUE(arquivo.read(5).startsWith("%PDF"));
}
