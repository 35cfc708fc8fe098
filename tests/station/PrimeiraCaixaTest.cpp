// The first box end to end, as an operator meets it: the login window, the station, the demo
// Toledo scale on a pseudo-terminal and a network label printer, on the demo plant with the
// server's clock stopped for every session (the label job opens sessions of its own).

#include "BalancaDemo.h"
#include "FabricaEstacao.h"
#include "GeraEtiquetaTesteira.h"
#include "JanelaFixture.h"
#include "PrinterEmulator.h"
#include "ResumoProducaoModel.h"
#include "TF_ImpressaoEtiquetas.h"
#include "TF_ImpressaoEtiquetasLogin.h"
#include "TF_ImpressaoEtiquetasMensagem.h"
#include "TelaTeste.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace norva;
using norva::test::AcessoTest;
using norva::test::controle;
using norva::test::tecla;

namespace {

constexpr int kEsperaMs = 20000;

class PrimeiraCaixaTest : public AcessoTest
{
protected:
    void preparaBanco() override
    {
        // The admin session loads the demo plant: its order is programmed for that day too.
        scratch->exec(QStringLiteral("ALTER DATABASE \"%1\" SET norva.relogio_fixo = "
                                     "'2026-03-10 10:00:00';"
                                     "SET norva.relogio_fixo = '2026-03-10 10:00:00'")
                          .arg(scratch->name()));
    }

    void SetUp() override
    {
        AcessoTest::SetUp();
        qputenv("NORVA_DEVICES_PRINTER", impressora.designation().toUtf8());
        qputenv("NORVA_LABELS_CONFIRMATIONPAUSEMS", "0");
        m_fabrica = setFabricaEstacao(CriaF_ImpressaoEtiquetas);
    }

    void TearDown() override
    {
        TGeraEtiquetaTesteira::AguardaTodos();
        setFabricaEstacao(m_fabrica);
        qunsetenv("NORVA_LABELS_CONFIRMATIONPAUSEMS");
        AcessoTest::TearDown();
    }

    // Logs in with the typed password (the login lowers it), runs the steps on the station
    // it opens, waits for the label jobs, and closes the station.
    void naEstacao(const std::function<void(TF_ImpressaoEtiquetas&)>& passos)
    {
        TF_ImpressaoEtiquetasLogin login;
        bool abriu = false;
        RespostasModais::enfileira([](QDialog& d) {
            auto& janela = static_cast<TF_ImpressaoEtiquetasLogin&>(d);
            EXPECT_TRUE(test::mostraAtiva(janela));
            QTest::keyClicks(janela.Edit2, QString::fromLatin1(kSenha));
            QTest::keyClick(janela.Edit2, Qt::Key_Return);
        });
        RespostasModais::enfileira([&](QDialog& d) {
            auto* estacao = qobject_cast<TF_ImpressaoEtiquetas*>(&d);
            ASSERT_NE(estacao, nullptr);
            abriu = true;
            EXPECT_TRUE(test::mostraAtiva(*estacao));
            passos(*estacao);
            TGeraEtiquetaTesteira::AguardaTodos();
            d.accept();
        });
        ExecutaModal(login);
        EXPECT_TRUE(abriu) << textos().join('|').toStdString();
    }

    static QString texto(QWidget& janela, const char* nome)
    {
        return static_cast<QLabel*>(controle(janela, nome))->text();
    }
    // The box number the station draws next: the sequence formatted "000000000", then the
    // line's factory code 7 as "007".
    QString proximaCaixa(int depois = 0) const
    {
        const qint64 n =
            scratch
                ->scalar("select case when is_called then last_value + 1 else last_value end"
                         " from norva_pcp.sq_numero_caixa")
                .toLongLong();
        return QStringLiteral("%1").arg(n + depois, 9, 10, QLatin1Char('0')) +
               QStringLiteral("007");
    }

    int caixas() const { return scratch->count("select count(*) from norva_pcp.lote_entrada"); }

    PrinterEmulator impressora;

private:
    TFabricaEstacao m_fabrica;
};

} // namespace

TEST_F(PrimeiraCaixaTest, ASettledWeightIsOneBoxWithItsLabelAndASecondSettleTheNextBox)
{
    // A trailing zero marks the end of the frames: once the window shows it, it has read
    // every frame before it.
    test::BalancaDemo balanca("zero:5,settle:12.5:20,zero:5,settle:12.5:20,zero:3", false);
    const QString primeira = proximaCaixa();
    const QString segunda = proximaCaixa(1);
    int lampadaAcesa = 0;
    double pecas = -1;

    naEstacao([&](TF_ImpressaoEtiquetas& janela) {
        ASSERT_NO_FATAL_FAILURE(test::entraProduto(janela, "1001", kEsperaMs));
        EXPECT_TRUE(mensagens->empty()) << textos().join('|').toStdString();
        // The demo plant weighs automatically: the product turns it on, the scale confirms.
        auto* automatica = static_cast<QAbstractButton*>(controle(janela, "CheckBox2"));
        ASSERT_TRUE(automatica->isEnabled());
        ASSERT_TRUE(automatica->isChecked());
        pecas = static_cast<QSpinBox*>(controle(janela, "AdrockSpinEdit1"))->value();
        QObject::connect(static_cast<QAbstractButton*>(controle(janela, "LedConfirma")),
                         &QAbstractButton::toggled, [&](bool acesa) { lampadaAcesa += acesa; });

        balanca.simulador->inicia();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return texto(janela, "lblPesoBruto") == "12.500"; }, kEsperaMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return lampadaAcesa > 0; }, kEsperaMs))
            << "the settled weight lights the lamp";
        EXPECT_EQ(texto(janela, "lblPesoLiq"), "11.900");

        // The first settle, then its zero: one box, whatever the remaining stable frames did.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !impressora.jobs().empty(); }, kEsperaMs))
            << "no label reached the printer";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return balanca.simulador->quadrosEnviados() > 5 + 20 &&
                       texto(janela, "lblPesoBruto") == "0.000";
            },
            kEsperaMs));
        TGeraEtiquetaTesteira::AguardaTodos();
        EXPECT_EQ(caixas(), 1);
        EXPECT_EQ(impressora.jobsSoFar().size(), 1u);

        // The second settle and the final zero: exactly one more box.
        ASSERT_TRUE(QTest::qWaitFor([&] { return impressora.jobs().size() >= 2; }, kEsperaMs))
            << "the second settle issued no label";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return balanca.simulador->quadrosEnviados() == 5 + 20 + 5 + 20 + 3 &&
                       texto(janela, "lblPesoBruto") == "0.000";
            },
            kEsperaMs));

        // The summary grid shows the two boxes, the newest first.
        TGeraEtiquetaTesteira::AguardaTodos();
        const TResumoProducaoModel& resumo = janela.extensaoOrdem().ordem().Q_Resumo();
        ASSERT_EQ(resumo.rowCount(), 2);
        EXPECT_EQ(resumo.data(resumo.index(0, TResumoProducaoModel::Caixa)).toString(), segunda);
        EXPECT_EQ(resumo.data(resumo.index(1, TResumoProducaoModel::Caixa)).toString(), primeira);
    });

    EXPECT_TRUE(mensagens->empty()) << textos().join('|').toStdString();
    EXPECT_EQ(pecas, 1);

    // Every column the demo plant gives the first box, on the stopped server clock.
    struct Coluna
    {
        const char* nome;
        QString valor; // an SQL literal
    } const colunas[] = {
        {"numero_caixa", "'" + primeira + "'"},
        {"peso", "11.900"}, // 12.5 less the 0.600 cardboard box
        {"tara_total", "0.600"},
        {"quantidade", "1"},
        {"sequencial_produto", "1"},
        {"id_tabela_pcp", "100"},
        {"id_item_tabela_pcp", "1000"},
        {"id_parametro_lote", "1"},
        {"id_linha_producao", "10"},
        {"tipo_movimento", "1"},
        {"especie_movimento", "'PRD'"},
        {"producao", "1"},
        {"reimpressao", "0"},
        {"reprocessamento", "0"},
        {"tipo_embalagem", "1"},
        {"codigo_sif", "'1234'"},
        {"nome_terminal", "'ESTACAO01'"},
        {"data_producao", "'2026-03-10'"},
        {"data_impressa", "'2026-03-10'"},
        {"data_validade", "'2026-06-08'"}, // 90 days of the product
        {"data_abate", "null"},
        {"id_pallet", "null"},
        {"segunda_via", "0"},
    };
    for (const Coluna& c : colunas) {
        SCOPED_TRACE(c.nome);
        const QString coluna = QString::fromLatin1(c.nome);
        EXPECT_EQ(scratch->count(QStringLiteral("select count(*) from norva_pcp.lote_entrada"
                                                " where numero_caixa = '%1'"
                                                "   and %2 is not distinct from %3")
                                     .arg(primeira, coluna, c.valor)),
                  1)
            << "is "
            << scratch
                   ->scalar(QStringLiteral("select %1::text from norva_pcp.lote_entrada"
                                           " where numero_caixa = '%2'")
                                .arg(coluna, primeira))
                   .toString()
                   .toStdString();
    }

    // The first box's weight evidence: the two stable frames of 12.5 kg that settled it, byte
    // for byte as the simulator sent them, in the order they came, and the rule that fired.
    const QString assentado =
        QString::fromLatin1(QByteArray::fromStdString(
                                sim::montaQuadro(sim::Formato::Toledo, sim::Leitura{12.5, true, 0},
                                                 sim::casasPadrao(sim::Formato::Toledo)))
                                .toHex());
    EXPECT_EQ(scratch
                  ->scalar(QStringLiteral(
                               "select concat_ws('|', origem, protocolo, regra, tara, origem_tara,"
                               "  (select string_agg(q ->> 'bytes', ',' order by n)"
                               "     from jsonb_array_elements(quadros) with ordinality x(q, n)),"
                               "  (quadros -> 0 ->> 'chegada')::timestamptz"
                               "     <= (quadros -> 1 ->> 'chegada')::timestamptz,"
                               "  balanca <> '')"
                               "  from norva_pcp.evidencia_pesagem"
                               "  join norva_pcp.lote_entrada using (id_lote_entrada)"
                               " where numero_caixa = '%1'")
                               .arg(primeira))
                  .toString(),
              QStringLiteral("balanca|TOLEDO|2 leituras estáveis iguais|0.600|cadastro|") +
                  assentado + ',' + assentado + QStringLiteral("|t|t"));

    // Two boxes with consecutive numbers, each in the lot ledger once, none cancelled or
    // left waiting for its label.
    EXPECT_EQ(scratch
                  ->scalar("select string_agg(numero_caixa, ' ' order by numero_caixa)"
                           " from norva_pcp.lote_entrada")
                  .toString(),
              primeira + " " + segunda);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.conta_corrente_lote c"
                             " join norva_pcp.lote_entrada l using (id_lote_entrada)"
                             " where c.tipo = 'E' and c.peso = 11.9 and c.id_parametro_lote = 1"),
              2);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.conta_corrente_lote"), 2);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso"), 0);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.etiqueta_pendente"), 0);
    // Written on the label job's copy of the module's session, each names the operator
    // who logged in.
    EXPECT_EQ(
        scratch->scalar("select string_agg(distinct usuario, ',') from norva_pcp.lote_entrada")
            .toString(),
        papel->nome());

    // The printer holds the two labels of the demo layout, byte for byte.
    const std::vector<QByteArray> etiquetas = impressora.jobsSoFar();
    ASSERT_EQ(etiquetas.size(), 2u);
    EXPECT_EQ(etiquetas[0], "CX " + primeira.toLatin1() + " 11,900 KG VAL 08/06/2026\r\n");
    EXPECT_EQ(etiquetas[1], "CX " + segunda.toLatin1() + " 11,900 KG VAL 08/06/2026\r\n");
}

// A refused product stays refused after a good one: leaving the field again checks it again,
// and neither the settled weight nor F5 issues a box of it (with the good one's tare).
TEST_F(PrimeiraCaixaTest, AProductWithoutEanIsRefusedAndIssuesNoBox)
{
    // The demo product without EAN, as an item of the demo order.
    scratch->exec("insert into norva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,"
                  " sequencial_produto, situacao, quantidade_produzir, tipo_unidade_medida,"
                  " prioridade_producao, id_parametro_lote, id_layout_exp)"
                  " select 1020, 100, sequencial_produto, 'A', 100, 'P', 2, 1, 1"
                  "   from norva_ven.produto where codigo_produto = '2001'");
    const QString semEan = QStringLiteral("É necessário configurar o código EAN no Cadastro de "
                                          "Produto!");
    test::BalancaDemo balanca("settle:12.5:1000000");
    QStringList mostradas;
    const auto responde = [&](QDialog& d) {
        auto& m = static_cast<TF_ImpressaoEtiquetasMensagem&>(d);
        mostradas << m.Panel1->text();
        m.SpeedButton1->click();
    };
    naEstacao([&](TF_ImpressaoEtiquetas& janela) {
        ASSERT_NO_FATAL_FAILURE(test::entraProduto(janela, "1001", kEsperaMs));
        QWidget* produto = controle(janela, "Edit2");
        produto->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return produto->hasFocus(); }, kEsperaMs));
        RespostasModais::enfileira(responde);
        QTest::keyClick(produto, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(produto, QStringLiteral("2001"));
        QTest::keyClick(produto, Qt::Key_Return);
        EXPECT_EQ(mostradas, QStringList{semEan});

        // Back in the field, out of it and into it again.
        ASSERT_TRUE(test::mostraAtiva(janela));
        produto->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return produto->hasFocus(); }, kEsperaMs));
        RespostasModais::enfileira(responde);
        QTest::keyClick(produto, Qt::Key_Tab);
        ASSERT_TRUE(test::mostraAtiva(janela));
        produto->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return produto->hasFocus(); }, kEsperaMs));
        EXPECT_EQ(mostradas, QStringList({semEan, semEan}));

        // The scale settles and the operator presses F5 anyway: the confirmation refuses the
        // product with the entry's message.
        balanca.simulador->inicia();
        tecla(janela, Qt::Key_F5);
        auto* lampada = controle<QAbstractButton>(janela, "LedConfirma");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return lampada->isChecked() || textos().contains(semEan); }, kEsperaMs));
        tecla(janela, Qt::Key_F5);
        ASSERT_TRUE(QTest::qWaitFor([&] { return textos().contains(semEan); }, kEsperaMs))
            << textos().join('|').toStdString();
    });
    EXPECT_EQ(caixas(), 0);
    EXPECT_TRUE(impressora.jobsSoFar().empty());
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso"), 0);
}
