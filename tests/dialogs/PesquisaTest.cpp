/*
 * A lookup window wraps the caller's SQL in an outer select, adds a filter and a sort order, and
 * returns a value from the chosen row. The first tests check the generated SQL as text, without a
 * database. The others run the window over four products in a scratch database: Open blocks while
 * the window is modal, so abre queues the test's actions first and they run once it is open.
 * Errors raised by the window's handlers are collected in erros instead of being shown.
 */
#include "Guarda.h"
#include "SqlPesquisa.h"
#include "TF_PesquisaGlobal5.h"
#include "TQueryModel.h"
#include "TelaTeste.h"
#include "TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

using namespace norva;

namespace {

struct CasoFiltro
{
    TCaixaPesquisa caixa;
    int comparacao;
    TFieldCategory categoria;
    const char* texto;
    const char* linha;
    const char* valor;
};

class FiltroTest : public ::testing::TestWithParam<CasoFiltro>
{
};

} // namespace

TEST_P(FiltroTest, BuildsLineWithBoundValue)
{
    const CasoFiltro& c = GetParam();
    const auto f = TSqlPesquisa::filtro("Descrição", c.categoria, c.comparacao, c.caixa,
                                        QString::fromUtf8(c.texto));
    EXPECT_EQ(f.linha, QString::fromUtf8(c.linha));
    EXPECT_EQ(f.valor, QString::fromUtf8(c.valor));
}

// The number picks the comparison: 0 starts with ("cos%"), 1 ends with ("%Ela"), 2 contains, 3
// equals, 6 greater, 8 different. Outer blanks are trimmed and the value is put in the same case
// as the column expression, so " o'Brien; -- " becomes "%O'BRIEN; --%". The user's text appears
// solely in the bound value, not in the SQL line. A number column is compared as numeric under
// Identico; with Maiusculas it is compared as text.
INSTANTIATE_TEST_SUITE_P(
    Comparacoes, FiltroTest,
    ::testing::Values(
        CasoFiltro{TCaixaPesquisa::Maiusculas, 2, TFieldCategory::Text, " o'Brien; -- ",
                   "WHERE Upper(CAST(\"Descrição\" AS text)) LIKE :valor_pesquisa",
                   "%O'BRIEN; --%"},
        CasoFiltro{TCaixaPesquisa::Minusculas, 0, TFieldCategory::Text, "Cos",
                   "WHERE Lower(CAST(\"Descrição\" AS text)) LIKE :valor_pesquisa", "cos%"},
        CasoFiltro{TCaixaPesquisa::Identico, 1, TFieldCategory::Text, "Ela",
                   "WHERE CAST(\"Descrição\" AS text) LIKE :valor_pesquisa", "%Ela"},
        CasoFiltro{TCaixaPesquisa::Identico, 3, TFieldCategory::Text, "Costela",
                   "WHERE CAST(\"Descrição\" AS text) = :valor_pesquisa", "Costela"},
        CasoFiltro{TCaixaPesquisa::Identico, 6, TFieldCategory::Number, "2",
                   "WHERE \"Descrição\" > CAST(:valor_pesquisa AS numeric)", "2"},
        CasoFiltro{TCaixaPesquisa::Maiusculas, 8, TFieldCategory::Number, "2",
                   "WHERE Upper(CAST(\"Descrição\" AS text)) <> :valor_pesquisa", "2"}));

TEST(SqlPesquisa, QuotesColumnNamesAsIdentifiers)
{
    // A quote inside the name is doubled, so it cannot end the identifier early and let the rest
    // run as SQL.
    EXPECT_EQ(TSqlPesquisa::identificador("a\"; drop"), "\"a\"\"; drop\"");
}

TEST(SqlPesquisa, FilterAndSortEachKeepTheOther)
{
    // The marker comments give each clause its place: the filter lands before the ORDER BY
    // although the sort was set first, and "WHERE y" replaces "WHERE x" instead of adding to it.
    QStringList linhas = TSqlPesquisa::monta("select 1 a");
    TSqlPesquisa::defineOrdem(linhas, "A");
    TSqlPesquisa::defineFiltro(linhas, "WHERE x");
    TSqlPesquisa::defineFiltro(linhas, "WHERE y");
    EXPECT_EQ(linhas,
              (QStringList{"SELECT * FROM (", "select 1 a", ") pesquisa", "/* Clausula WHERE */",
                           "WHERE y", "/* Clausula ORDER BY */", "ORDER BY \"A\""}));
    TSqlPesquisa::defineOrdem(linhas, "B");
    EXPECT_EQ(linhas.mid(3), (QStringList{"/* Clausula WHERE */", "WHERE y",
                                          "/* Clausula ORDER BY */", "ORDER BY \"B\""}));
}

namespace {

// Quoted aliases keep their accents and case. The unquoted column is listed in the window as
// SEQUENCIAL_PRODUTO, the name the tests select.
const char* const kSql = "select codigo_produto \"Código\", descricao \"Descrição\", "
                         "sequencial_produto from norva_ven.produto";

class PesquisaTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        scratch->exec(
            "insert into norva_ven.produto (sequencial_produto, codigo_produto, descricao) "
            "values (2, 'P2', 'Costela'), (10, 'P10', 'Picanha O''Brien; --'), "
            "(3, 'P3', 'Fraldinha'), (4, 'P4', 'Acém')");
        m_anterior = setExceptionHandler(
            [this](QObject*, const std::exception& e) { erros << QString::fromUtf8(e.what()); });
        janela = std::make_unique<TF_PesquisaGlobal5>();
        // Watches the window's model and reports broken row, column or signal behaviour during all
        // the searches and sorts. TearDown drops it before the window whose model it observes.
        tester = std::make_unique<QAbstractItemModelTester>(janela->modelo());
    }
    void TearDown() override
    {
        tester.reset();
        janela.reset();
        setExceptionHandler(m_anterior);
        // An answer left over means an expected window did not open. Clearing the queue keeps it
        // from answering a dialog in the next test.
        EXPECT_EQ(RespostasModais::pendentes(), 0);
        RespostasModais::limpa();
        test::DbTest::TearDown();
    }

    // Opens the lookup with the module's usual settings; acao drives it.
    QVariant abre(std::function<void(TF_PesquisaGlobal5&)> acao, const char* sql = kSql)
    {
        // Must be queued before Open, which does not return until the window closes. The action is
        // captured by value because it runs later, from inside that call.
        RespostasModais::enfileira([this, acao](QDialog&) {
            ASSERT_TRUE(test::mostraAtiva(*janela));
            acao(*janela);
        });
        // A starting value that no row holds: a null result afterwards shows that cancelling
        // really wrote to the variable.
        QVariant resultado = QStringLiteral("não tocado");
        janela->Open(QString::fromUtf8(sql), 1, resultado, {}, pgWordSearch, 3, 2);
        return resultado;
    }

    // Follows the user's path, text and then Return in the search field, so the key handling is
    // tested along with the query.
    static void pesquisa(TF_PesquisaGlobal5& j, const QString& texto)
    {
        j.Word_Search->setFocus();
        j.Word_Search->setText(texto);
        QTest::keyClick(j.Word_Search, Qt::Key_Return);
    }

    static QStringList coluna(TF_PesquisaGlobal5& j, int c)
    {
        QStringList valores;
        for (int r = 0; r < j.modelo()->rowCount(); ++r)
            valores << j.modelo()->index(r, c).data().toString();
        return valores;
    }

    std::unique_ptr<TF_PesquisaGlobal5> janela;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QStringList erros;

private:
    ExceptionHandler m_anterior;
};

} // namespace

TEST_F(PesquisaTest, OpensWithSearchPanelDefaults)
{
    abre([](TF_PesquisaGlobal5& j) {
        EXPECT_EQ(j.windowTitle(), "Pesquisa ");
        EXPECT_EQ(j.modelo()->rowCount(), 4);
        EXPECT_EQ(j.ComboBox1->currentText(), "Descrição");
        EXPECT_EQ(j.ComboBox2->currentText(), "Contendo");
        EXPECT_TRUE(j.Word_Search->hasFocus());
        EXPECT_FALSE(j.B_Localiza->isEnabled());
        j.Word_Search->setText("a");
        EXPECT_TRUE(j.B_Localiza->isEnabled());
        test::salvaTela(j, "TF_PesquisaGlobal5");
        j.B_Cancela->click();
    });
}

TEST_F(PesquisaTest, SearchFindingOneRowReturnsItAtOnce)
{
    // The default search is "contains" regardless of case, so "cost" finds Costela alone. A single
    // hit confirms itself, and no button is clicked.
    const QVariant r = abre([](TF_PesquisaGlobal5& j) { pesquisa(j, "cost"); });
    EXPECT_EQ(r.toString(), "P2");
}

TEST_F(PesquisaTest, SearchTextWithQuotesAndCommentsReachesServerAsData)
{
    const QVariant r = abre([](TF_PesquisaGlobal5& j) { pesquisa(j, "o'brien; --"); });
    EXPECT_EQ(r.toString(), "P10");

    const QVariant nada = abre([](TF_PesquisaGlobal5& j) {
        pesquisa(j, "x'); delete from norva_ven.produto; --");
        // With no hits the window stays open, so the test leaves with Escape and expects a null
        // result. The count of 4 below shows that the delete in the search text was not executed.
        EXPECT_EQ(j.modelo()->rowCount(), 0);
        EXPECT_TRUE(j.isVisible());
        QTest::keyClick(j.Word_Search, Qt::Key_Escape);
    });
    EXPECT_TRUE(nada.isNull());
    EXPECT_EQ(scratch->count("select count(*) from norva_ven.produto"), 4);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(PesquisaTest, SortAndSearchKeepEachOther)
{
    abre([](TF_PesquisaGlobal5& j) {
        // Sorted by description, then filtered by "i", the list keeps its order. Sorting the
        // filtered rows by column 2 keeps the filter and puts 3 before 10, which a text sort would
        // reverse.
        j.OrdenaPor(1);
        EXPECT_EQ(coluna(j, 1),
                  (QStringList{"Acém", "Costela", "Fraldinha", "Picanha O'Brien; --"}));
        pesquisa(j, "i");
        EXPECT_EQ(coluna(j, 1), (QStringList{"Fraldinha", "Picanha O'Brien; --"}));
        EXPECT_EQ(j.DBGrid1->currentIndex().row(), 0);
        j.OrdenaPor(2);
        EXPECT_EQ(coluna(j, 0), (QStringList{"P3", "P10"}));
        j.DBGrid1->setCurrentIndex(j.modelo()->index(1, 0));
        j.B_OK->click();
    });
}

TEST_F(PesquisaTest, ExactComparisonOnNumberColumnComparesNumbers)
{
    const QVariant r = abre(
        [](TF_PesquisaGlobal5& j) {
            j.ComboBox1->setCurrentText("SEQUENCIAL_PRODUTO");
            j.ComboBox2->setCurrentText(">");
            // Without this choice the column would be compared as text, where "10" sorts before
            // "3".
            j.RadioIdentico->setChecked(true);
            pesquisa(j, "3");
            // 10 > 3 as numbers; as text it would not be.
            EXPECT_EQ(coluna(j, 0), (QStringList{"P10", "P4"}));
            j.DBGrid1->setFocus();
            // Row 0 is P10 because the caller's own descending order survives the wrapping: 10,
            // then 4.
            j.DBGrid1->setCurrentIndex(j.modelo()->index(0, 0));
            QTest::keyClick(j.DBGrid1, Qt::Key_Return);
        },
        "select codigo_produto \"Código\", descricao \"Descrição\", sequencial_produto "
        "from norva_ven.produto order by sequencial_produto desc");
    EXPECT_EQ(r.toString(), "P10");
}

TEST_F(PesquisaTest, RejectedFilterReportsAndLeavesWindowOpenWithQueryClosed)
{
    abre([this](TF_PesquisaGlobal5& j) {
        j.ComboBox1->setCurrentText("SEQUENCIAL_PRODUTO");
        j.ComboBox2->setCurrentText("=");
        j.RadioIdentico->setChecked(true);
        // "abc" cannot be cast to numeric, so the server rejects the query. The error goes to the
        // handler once and the window remains usable, with an empty list.
        pesquisa(j, "abc");
        EXPECT_EQ(erros.size(), 1);
        EXPECT_TRUE(j.isVisible());
        EXPECT_FALSE(j.Query.active());
        EXPECT_EQ(j.modelo()->rowCount(), 0);
        j.B_Cancela->click();
    });
}

TEST_F(PesquisaTest, RowidColumnIsNeitherShownNorListed)
{
    abre(
        [](TF_PesquisaGlobal5& j) {
            // The column is still part of the model, so column indexes count it; it is hidden in
            // the grid and left out of the search choices.
            ASSERT_EQ(j.modelo()->nomesCampos().first(), "ROWID");
            EXPECT_TRUE(j.DBGrid1->isColumnHidden(0));
            EXPECT_EQ(j.ComboBox1->findText("ROWID"), -1);
            EXPECT_EQ(j.ComboBox1->currentText(), "Código");
            pesquisa(j, "p1");
            EXPECT_TRUE(j.DBGrid1->isColumnHidden(0));
        },
        "select ctid::text rowid, codigo_produto \"Código\", descricao \"Descrição\" "
        "from norva_ven.produto");
}

TEST_F(PesquisaTest, DoubleClickConfirms)
{
    const QVariant r = abre(
        [](TF_PesquisaGlobal5& j) {
            j.DBGrid1->setCurrentIndex(j.modelo()->index(1, 0));
            // The signal is emitted directly, without a mouse. Codes sort as text, P10, P2, P3,
            // P4, so row 1 is P2.
            emit j.DBGrid1->doubleClicked(j.modelo()->index(1, 0));
        },
        "select codigo_produto \"Código\", descricao \"Descrição\" from norva_ven.produto "
        "order by 1");
    EXPECT_EQ(r.toString(), "P2");
}
