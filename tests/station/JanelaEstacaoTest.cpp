/*
 * Drives the station window the way an operator does, with keys, clicks and typed text, and checks
 * the result in its labels, focus and enabled controls. Tests that need special data change the
 * scratch database before they build the window, because the start-up runs as the window is first
 * shown. The window works on the fixture's session and extension; the extension's list of calls
 * shows which routine a key reached, and the message list shows whether the operator was
 * interrupted. Modal dialogs are answered from a queue that must be filled before the action that
 * opens them.
 */
#include "BalancaDemo.h"
#include "EtiquetasPendentesJanela.h"
#include "FabricaEstacao.h"
#include "FormatSettings.h"
#include "JanelaFixture.h"
#include "LigacaoOrdem.h"
#include "Modal.h"
#include "TF_ImpressaoEtiquetas.h"
#include "TF_ImpressaoEtiquetasLogin.h"
#include "TelaTeste.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <cstdio>

using namespace norva;
using norva::test::controle;

namespace {

// Adds nothing to the demo session; it gives these tests their suite name and is the base that the
// key table's fixture extends.
class JanelaEstacaoTest : public test::SessaoDemoTest
{
};

} // namespace

// Checks the state the demo plant gives right after the start-up, then the layout of the whole
// window, then that showing the window a second time leaves the start-up alone.
TEST_F(JanelaEstacaoTest, TheStationAfterStartUpWithTheDemoPlant)
{
    TF_ImpressaoEtiquetas janela(sessao, nullptr, &extensao);
    ASSERT_TRUE(test::mostraAtiva(janela));
    EXPECT_EQ(janela.windowTitle(), "Saída da Produção");
    EXPECT_EQ(janela.size(), QSize(1024, 768));
    // The start-up has already finished when mostraAtiva returns, so this and the checks after it
    // read the window without waiting.
    EXPECT_TRUE(janela.estacao().inicioConcluido());
    EXPECT_TRUE(mensagens->empty());
    EXPECT_TRUE(controle(janela, "B_Producao")->isEnabled());
    EXPECT_EQ(static_cast<QLabel*>(controle(janela, "Label15"))->text(), "Desossa");
    EXPECT_EQ(static_cast<QComboBox*>(controle(janela, "DBLookupComboBox2"))->currentText(),
              "DESOSSA 1");
    EXPECT_EQ(static_cast<QComboBox*>(controle(janela, "cmbBalanca"))->currentText(), "Toledo");
    EXPECT_FALSE(controle(janela, "Edit2")->isEnabled());
    EXPECT_TRUE(controle(janela, "B_Estorno")->isEnabled());
    // This is the height without an industrial recipient; the tare test expects 174 once a product
    // that uses one is entered.
    EXPECT_EQ(controle(janela, "GroupBox2")->height(), 144);

    // Nothing the operator reads is cut: every shown label and button has room for its text
    // and lies inside the window.
    const QRect area = janela.rect();
    // Walks the children at every depth. Hidden ones are skipped, and so are those that belong to
    // another top-level window, since their position says nothing about this one.
    for (QWidget* w : janela.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != &janela)
            continue;
        // Qt's own parts (a grid's corner button) have no name.
        if (w->objectName().isEmpty() ||
            (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)))
            continue;
        // A widget's own position is relative to its parent, so it is mapped to the window before
        // being compared with the window's area.
        const QRect onde(w->mapTo(&janela, QPoint(0, 0)), w->size());
        EXPECT_TRUE(area.contains(onde))
            << w->metaObject()->className() << " " << w->objectName().toStdString() << " at "
            << onde.x() << "," << onde.y() << " " << onde.width() << "x" << onde.height();
        // The minimum size hint follows the text and font in use, so a caption that grows beyond
        // its control fails here under the control's name.
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
    }
    test::salvaTela(janela, "TF_ImpressaoEtiquetas");

    // Showing it again (un-minimising) does not run the start-up again.
    janela.hide();
    // The count below covers both showings: a start-up tied to each show would have called
    // BuscaResumoProducao twice.
    janela.show();
    EXPECT_EQ(extensao.chamadas.count("BuscaResumoProducao"), 1);
}

// With the production movement kind missing from the parameters, the start-up stops with a
// message, and production and the product box stay disabled.
TEST_F(JanelaEstacaoTest, AnAbortedStartUpLeavesProductionLocked)
{
    // Must come before the window is built and shown: the start-up reads the parameter and raises
    // its message during mostraAtiva.
    scratch->exec("update norva_pcp.parametros set producao = null");
    respondeMensagens(1);
    TF_ImpressaoEtiquetas janela(sessao, nullptr, &extensao);
    ASSERT_TRUE(test::mostraAtiva(janela));
    EXPECT_EQ(textos(), QStringList{"É necessário configurar a especie de movimentação da "
                                    "produção nos Parâmetros de Produção!"});
    EXPECT_FALSE(controle(janela, "B_Producao")->isEnabled());
    EXPECT_FALSE(controle(janela, "Edit2")->isEnabled());
    EXPECT_FALSE(janela.estacao().inicioConcluido());
}

// The window works with '.' for decimals and ',' for thousands, and its destruction leaves the
// opposite pair. The decimal separator was '.' before the window existed and is ',' afterwards, so
// what is put back is not simply the value found on entry.
TEST_F(JanelaEstacaoTest, SeparatorsAreRestoredWhenTheWindowGoes)
{
    FormatSettings::setDecimalSeparator(u'.');
    {
        // The inner block sets the window's lifetime: its destructor runs at the closing brace,
        // before the last two checks.
        TF_ImpressaoEtiquetas janela(sessao, nullptr, &extensao);
        EXPECT_EQ(FormatSettings::decimalSeparator(), u'.');
        EXPECT_EQ(FormatSettings::thousandSeparator(), u',');
    }
    EXPECT_EQ(FormatSettings::decimalSeparator(), u',');
    EXPECT_EQ(FormatSettings::thousandSeparator(), u'.');
}

namespace {

// One row of the key table: a key, the control it works on, and what must happen with that control
// enabled and disabled. Each text is dereferenced to see whether it is empty, so "none" has to be
// "" and never a null pointer.
struct CasoTecla
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* nome;
    Qt::Key tecla;
    Qt::KeyboardModifiers modificadores;
    // The control the key acts on, enabled or not; a panel shown first ("" none).
    const char* alvo;
    const char* painel;
    // What the key does with the target enabled, then disabled: a hook called ("" none) or
    // the control that gets the focus ("" none).
    const char* chamadaHabilitado;
    const char* chamadaDesabilitado;
    // With "" the focus must stay on DBCtrlGrid3, where the test puts it before each key press; it
    // does not mean that the focus goes unchecked.
    const char* focoHabilitado;
    const char* focoDesabilitado;
};

// GoogleTest prints a parameter through this operator when a case fails; without it the report
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const CasoTecla& c)
{
    return os << c.nome;
}

// Joins the demo session with the table's parameter, so each row runs as a test of its own with a
// fresh fixture and window.
class MapaTeclasTest : public JanelaEstacaoTest, public ::testing::WithParamInterface<CasoTecla>
{
};

const Qt::KeyboardModifiers kNenhum = Qt::NoModifier;

} // namespace

// Presses one key twice in the same window, first with its target enabled and then disabled, and
// compares both the recorded calls and the focus. F1, for example, must record B_ProducaoClick and
// move to Edit2 in the first pass, then record nothing and leave the focus on the grid in the
// second.
TEST_P(MapaTeclasTest, KeyWithTargetEnabledAndDisabled)
{
    const CasoTecla& c = GetParam();
    TF_ImpressaoEtiquetas janela(sessao, nullptr, &extensao);
    // Confirming a weighing goes through this callback, so it is made to write into the
    // extension's list; F5 can then be checked in the same way as the other keys.
    janela.estacao().confirmaPesagem = [this](bool) { extensao.chamadas << "BitBtn3Click"; };
    ASSERT_TRUE(test::mostraAtiva(janela));
    if (*c.painel)
        controle(janela, c.painel)->show();
    QWidget* alvo = controle(janela, c.alvo);
    // Both passes share the window, so the target's state, the focus and the recorded calls are
    // set again each time; otherwise the second pass would see what the first one left.
    for (const bool habilitado : {true, false}) {
        SCOPED_TRACE(habilitado ? "enabled" : "disabled");
        alvo->setEnabled(habilitado);
        controle(janela, "DBCtrlGrid3")->setFocus();
        // Also drops the calls the start-up made, which would otherwise fail the first pass.
        extensao.chamadas.clear();
        QTest::keyClick(janela.focusWidget(), c.tecla, c.modificadores);
        const char* chamada = habilitado ? c.chamadaHabilitado : c.chamadaDesabilitado;
        // Compares the whole list, so a key that calls the right routine twice, or a second
        // routine as well, fails too.
        EXPECT_EQ(extensao.chamadas, *chamada ? QStringList{chamada} : QStringList{});
        const char* foco = habilitado ? c.focoHabilitado : c.focoDesabilitado;
        EXPECT_EQ(janela.focusWidget()->objectName(), *foco ? foco : "DBCtrlGrid3");
    }
}

// Texts in a row run in this order: target, panel, call when enabled, call when disabled, focus
// when enabled, focus when disabled. In F5_lote_abate, pnlLoteAbate is shown: F5 records nothing
// while b_confirmaLote is enabled, but records BitBtn3Click once it is disabled. The lambda at the
// end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Estacao, MapaTeclasTest,
    ::testing::Values(
        // Handlers that guard themselves run even while their button is disabled.
        // F1 opens product entry: the scale workflow is called and the product gets the focus.
        CasoTecla{"F1", Qt::Key_F1, kNenhum, "B_Producao", "", "B_ProducaoClick", "", "Edit2", ""},
        CasoTecla{"F2", Qt::Key_F2, kNenhum, "btnProduto", "", "btnProdutoClick", "btnProdutoClick",
                  "", ""},
        CasoTecla{"F3", Qt::Key_F3, kNenhum, "AdrockSpinEdit1", "", "", "", "AdrockSpinEdit1", ""},
        CasoTecla{"F3_lote_abate", Qt::Key_F3, kNenhum, "AdrockSpinEdit1", "pnlLoteAbate", "", "",
                  "dbeNumeroLote", "dbeNumeroLote"},
        CasoTecla{"F4", Qt::Key_F4, kNenhum, "b_pallet", "pnlPallet", "b_palletClick",
                  "b_palletClick", "", ""},
        CasoTecla{"F4_sem_pallet", Qt::Key_F4, kNenhum, "b_pallet", "", "", "", "", ""},
        CasoTecla{"F5_lote_abate", Qt::Key_F5, kNenhum, "b_confirmaLote", "pnlLoteAbate", "",
                  "BitBtn3Click", "", ""},
        CasoTecla{"F5", Qt::Key_F5, kNenhum, "BitBtn3", "", "BitBtn3Click", "BitBtn3Click", "", ""},
        CasoTecla{"Alt_F6", Qt::Key_F6, Qt::AltModifier, "B_Tara", "pnlTaraRecipienteIndustrial",
                  "", "", "cmbRecipienteIndustrial", ""},
        CasoTecla{"F6", Qt::Key_F6, kNenhum, "b_reabrirpallet", "pnlPallet", "b_reabrirpalletClick",
                  "b_reabrirpalletClick", "", ""},
        // Alt with another modifier is not Alt: the plain key's action.
        CasoTecla{"Ctrl_Alt_F6", Qt::Key_F6, Qt::AltModifier | Qt::ControlModifier,
                  "b_reabrirpallet", "pnlPallet", "b_reabrirpalletClick", "b_reabrirpalletClick",
                  "", ""},
        CasoTecla{"F7", Qt::Key_F7, kNenhum, "edtEtiqueta", "", "", "", "edtEtiqueta", ""},
        CasoTecla{"F8", Qt::Key_F8, kNenhum, "B_UltimaEtiqueta", "", "B_UltimaEtiquetaClick",
                  "B_UltimaEtiquetaClick", "", ""},
        // The lot button checks the user's right first; the demo operator may change the lot.
        CasoTecla{"Alt_F9", Qt::Key_F9, Qt::AltModifier, "B_Lote", "", "informaLote", "", "", ""},
        CasoTecla{"F9", Qt::Key_F9, kNenhum, "btnLerPreEtiqueta", "", "btnLerPreEtiquetaClick",
                  "btnLerPreEtiquetaClick", "", ""},
        CasoTecla{"F10", Qt::Key_F10, kNenhum, "B_SegundaVia", "", "B_SegundaViaClick",
                  "B_SegundaViaClick", "", ""},
        CasoTecla{"Alt_F11", Qt::Key_F11, Qt::AltModifier, "b_EstornaUltimaEtiqueta", "",
                  "b_EstornaUltimaEtiquetaClick", "", "", ""},
        CasoTecla{"F11", Qt::Key_F11, kNenhum, "B_Estorno", "", "B_EstornoClick", "B_EstornoClick",
                  "", ""},
        CasoTecla{"Shift_F11", Qt::Key_F11, Qt::ShiftModifier, "B_Estorno", "", "B_EstornoClick",
                  "B_EstornoClick", "", ""},
        CasoTecla{"F12", Qt::Key_F12, kNenhum, "b_parar", "pnlParar", "b_pararClick",
                  "b_pararClick", "", ""}),
    [](const auto& info) { return std::string(info.param.nome); });

// Runs the real login dialog and lets its OK open the real station window. Two queued handlers
// drive it: the first types the password into the login, the second inspects the station and
// closes it.
TEST_F(JanelaEstacaoTest, OkOnTheLoginOpensTheStationReadyForF1)
{
    // The factory is shared by the whole program, so the one in place is kept and put back once
    // the dialogs are over.
    const TFabricaEstacao anterior = setFabricaEstacao(CriaF_ImpressaoEtiquetas);
    TF_ImpressaoEtiquetasLogin login;
    QElapsedTimer relogio;
    qint64 ms = -1;
    // Stays false if the second handler never runs or finds another dialog, so a login that opens
    // nothing fails the test.
    bool pronta = false;
    // Handlers are used in the order they are queued, and this cast relies on the login being the
    // first dialog. They hold references to the locals above, which is sound because ExecutaModal
    // runs them before this test returns.
    RespostasModais::enfileira([&](QDialog& d) {
        auto& janela = static_cast<TF_ImpressaoEtiquetasLogin&>(d);
        EXPECT_TRUE(test::mostraAtiva(janela));
        QTest::keyClicks(janela.Edit2, kSenha);
        // Started after the password is typed, so the figure covers only the time from Return to
        // the station's handler.
        relogio.start();
        QTest::keyClick(janela.Edit2, Qt::Key_Return);
    });
    RespostasModais::enfileira([&](QDialog& d) {
        ms = relogio.elapsed();
        // A failed assertion here leaves only the lambda; the test goes on, restores the factory
        // and then fails on pronta.
        auto* estacao = qobject_cast<TF_ImpressaoEtiquetas*>(&d);
        ASSERT_NE(estacao, nullptr);
        pronta = estacao->estacao().inicioConcluido() &&
                 estacao->findChild<QWidget*>("B_Producao")->isEnabled();
        d.accept();
    });
    EXPECT_EQ(ExecutaModal(login), QDialog::Accepted);
    setFabricaEstacao(anterior);
    EXPECT_TRUE(pronta);
    EXPECT_TRUE(mensagens->empty());
    // The time is only reported; no limit is checked, so a slow machine cannot fail the test.
    std::printf("[ figure ] station window ready %lld ms after OK on the login (demo plant)\n",
                static_cast<long long>(ms));
}

// Enters two products made for the purpose. The first adds up a tare from packaging, rods and
// recipient; the second replaces the scale's reading with a standard weight.
TEST_F(JanelaEstacaoTest, TareAndStandardWeightControlsReachTheirRoutines)
{
    // Both products use packaging 60, which weighs 0.500. RECIP adds 0.350 for each rod and uses
    // an industrial recipient, here one of 2.000; FIXO has a fixed net weight of 10.000 and allows
    // the standard weight.
    scratch->exec(
        "update norva_rh.funcionario set utiliza_peso_padrao = 1;"
        "insert into norva_ven.embalagem (id_embalagem, peso) values (60, 0.500);"
        "insert into norva_ven.produto (sequencial_produto, codigo_produto, descricao, "
        "  id_embalagem, utiliza_recipiente_industrial, tara_vara, peso_liquido, "
        "  permite_peso_padrao, tipo_peso_padrao)"
        " values (60, 'RECIP', 'Em recipiente', 60, 1, 0.350, null, 0, null),"
        "        (61, 'FIXO', 'Peso fixo', 60, 0, 0, 10.000, 1, 'A');"
        "insert into norva_pcp.recipiente_industrial values (7, 'A1', 'Carrinho', 2.000)");
    TF_ImpressaoEtiquetas janela(sessao, nullptr, &extensao);
    ASSERT_TRUE(test::mostraAtiva(janela));
    TEstacao& estacao = janela.estacao();
    // Puts a product into the station without going through product entry. The tare routines come
    // last, when the code, a piece count of 1 and the product's details are already in place.
    const auto entra = [&](const QString& codigo) {
        estacao.Habilita_Desabilita_Botoes(1);
        janela.controles().defineTexto(TControle::Edit2, codigo);
        janela.controles().defineValor(TControle::AdrockSpinEdit1, 1);
        abreDetalhesProduto(estacao.Q_DetalhesProduto, 0, {}, codigo, "P");
        estacao.taras.configuraRecipienteIndustrial(codigo);
        estacao.taras.calculaTaraRecipiente();
    };

    // Rods typed, Enter: on to the recipient, and the tare follows.
    entra("RECIP");
    auto* varas = static_cast<QLineEdit*>(controle(janela, "edtVaras"));
    EXPECT_EQ(controle(janela, "GroupBox2")->height(), 174);
    varas->setFocus();
    // The typed 3 must replace what the box holds; without the selection it would be added to it.
    varas->selectAll();
    QTest::keyClicks(varas, "3");
    QTest::keyClick(varas, Qt::Key_Return);
    EXPECT_EQ(janela.focusWidget()->objectName(), "cmbRecipienteIndustrial");
    // Three rods of 0.350 make 1.050. The full tare below is 0.500 of packaging + 1.050 of rods +
    // 2.000 of recipient = 3.550, so the recipient counts although the test never picks it.
    EXPECT_EQ(static_cast<QLabel*>(controle(janela, "lblTaraVara"))->text(), "1.050");
    EXPECT_EQ(static_cast<QLabel*>(controle(janela, "lblTara"))->text(), "3.550");

    // Standard weight: the box, then a typed weight left with Enter.
    entra("FIXO");
    estacao.taras.configuraPesoPadrao(true);
    auto* caixa = static_cast<QAbstractButton*>(controle(janela, "CheckBox5"));
    // Cleared first so that the click is sure to turn the box on, whatever state it was in.
    caixa->setChecked(false);
    caixa->click();
    auto* padrao = static_cast<QLineEdit*>(controle(janela, "ndtPesoPadrao"));
    ASSERT_TRUE(padrao->isVisible());
    EXPECT_TRUE(padrao->hasFocus());
    // The gross weight starts from the product's own figures: 10.000 net + 0.500 of packaging.
    // Confirming stays disabled until the standard weight box is left with Enter.
    EXPECT_EQ(static_cast<QLabel*>(controle(janela, "lblPesoBruto"))->text(), "10.500");
    EXPECT_FALSE(controle(janela, "BitBtn3")->isEnabled());
    padrao->selectAll();
    QTest::keyClicks(padrao, "10.800");
    QTest::keyClick(padrao, Qt::Key_Return);
    EXPECT_FALSE(padrao->hasFocus());
    // What is typed is the gross weight, so the net shown is 10.800 - 0.500 = 10.300.
    EXPECT_EQ(static_cast<QLabel*>(controle(janela, "lblPesoLiq"))->text(), "10.300");
    EXPECT_TRUE(controle(janela, "BitBtn3")->isEnabled());
    EXPECT_TRUE(mensagens->empty());
}

TEST_F(JanelaEstacaoTest, KeyboardAloneStartsProductionAndArmsTheCycle)
{
    // Weighed by hand: the lamp waits for the operator's confirmation.
    scratch->exec("update norva_pcp.parametros set impressao_automatica_producao = 0");
    // Declared before the window, so it is also destroyed after it and the simulated port outlasts
    // the connection made by F1.
    test::BalancaDemo balanca("settle:12.5:1000000");
    TF_ImpressaoEtiquetas janela(sessao, nullptr, &extensao);
    ASSERT_TRUE(test::mostraAtiva(janela));
    // A fatal failure inside the helper returns only from the helper; this wrapper ends the test
    // there instead of checking a half-entered product.
    ASSERT_NO_FATAL_FAILURE(test::entraProduto(janela, "1001", 5000));

    EXPECT_TRUE(mensagens->empty());
    const TRegistro& detalhes = janela.estacao().Q_DetalhesProduto;
    ASSERT_FALSE(detalhes.vazio());
    EXPECT_FALSE(detalhes.texto("DESCRICAO").isEmpty());
    EXPECT_EQ(static_cast<QLabel*>(controle(janela, "Label5"))->text(),
              detalhes.texto("DESCRICAO"));
    EXPECT_EQ(static_cast<QLabel*>(controle(janela, "Label22"))->text(), "42");
    EXPECT_EQ(static_cast<QLabel*>(controle(janela, "Label16"))->text(), "LOTE DEMO");
    EXPECT_EQ(static_cast<QLabel*>(controle(janela, "lblTara"))->text(), "0.600");
    // The accepted range comes from the product's gross weight: for 10.000 it would run from 7.000
    // to 17.000.
    EXPECT_DOUBLE_EQ(janela.entrada().peso_maximo, detalhes.numero("PESO_BRUTO") * 1.7);
    EXPECT_DOUBLE_EQ(janela.entrada().peso_minimo, detalhes.numero("PESO_BRUTO") * 0.7);
    EXPECT_TRUE(janela.estacao().estado.pesagemAtiva);

    // F1 connected the terminal's scale: its settled weight shows and lights the lamp.
    balanca.simulador->inicia();
    // Readings come in through the event loop, so the test has to wait for them. The lamp gets a
    // wait of its own because the weight can show before it counts as settled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return static_cast<QLabel*>(controle(janela, "lblPesoBruto"))->text() == "12.500"; },
        5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return static_cast<QAbstractButton*>(controle(janela, "LedConfirma"))->isChecked(); },
        5000));
    EXPECT_TRUE(mensagens->empty());
}

// Choosing the product in the product grid runs product entry as typing the code does.
TEST_F(JanelaEstacaoTest, ChoosingAProductInTheGridRunsProductEntry)
{
    // The simulator is never started in this test, so no reading can change the labels checked
    // below.
    test::BalancaDemo balanca("zero:1000000");
    TF_ImpressaoEtiquetas janela(sessao, nullptr, &extensao);
    ASSERT_TRUE(test::mostraAtiva(janela));
    janela.B_ProducaoClick();
    // The demo order's products, as the step panel lists them.
    janela.extensaoOrdem().ligacao()->produtos().atualiza(100, 0, 0, "ESTACAO01",
                                                          TOrdemProdutosProcesso(0));
    controle(janela, "pnlProcesso")->show();
    auto* grade = static_cast<QListView*>(controle(janela, "ctrlProdutos"));
    ASSERT_EQ(grade->model()->rowCount(), 1);
    // Shows that the description is still empty before the click, so the text found later can only
    // come from choosing the row.
    ASSERT_TRUE(controle(janela, "Label5")->property("text").toString().isEmpty());

    // An item view takes mouse events on its viewport, and visualRect gives the row in the
    // viewport's coordinates; a click sent to the list itself would not choose the row.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                      grade->visualRect(grade->model()->index(0, 0)).center());

    EXPECT_TRUE(mensagens->empty());
    EXPECT_EQ(static_cast<QLineEdit*>(controle(janela, "Edit2"))->text(), "1001");
    const TRegistro& detalhes = janela.estacao().Q_DetalhesProduto;
    ASSERT_FALSE(detalhes.vazio());
    EXPECT_EQ(static_cast<QLabel*>(controle(janela, "Label5"))->text(),
              detalhes.texto("DESCRICAO"));
    // The same order, lot and tare that the keyboard test gets by typing 1001.
    EXPECT_EQ(static_cast<QLabel*>(controle(janela, "Label22"))->text(), "42");
    EXPECT_EQ(static_cast<QLabel*>(controle(janela, "Label16"))->text(), "LOTE DEMO");
    EXPECT_EQ(static_cast<QLabel*>(controle(janela, "lblTara"))->text(), "0.600");
    EXPECT_EQ(controle(janela, "Label5")->font().pointSize(),
              tamanhoFonteDescricao(detalhes.texto("DESCRICAO").size()));
    auto* pecas = static_cast<QSpinBox*>(controle(janela, "AdrockSpinEdit1"));
    // Enabled and read-only are separate states: a box that is enabled but read-only would still
    // refuse the operator's piece count.
    EXPECT_TRUE(pecas->isEnabled());
    EXPECT_FALSE(pecas->isReadOnly()) << "the demo line asks for pieces";
}

// A click on "Fixar" works the box beside it only while the box can be used.
TEST_F(JanelaEstacaoTest, ClickOnTheFixLabelTogglesItsBox)
{
    TF_ImpressaoEtiquetas janela(sessao, nullptr, &extensao);
    ASSERT_TRUE(test::mostraAtiva(janela));
    auto* fixar = static_cast<QLabel*>(controle(janela, "lblFixar"));
    auto* caixa = static_cast<QAbstractButton*>(controle(janela, "cbDataFixa"));
    for (bool habilitada : {true, false}) {
        SCOPED_TRACE(habilitada);
        // Each pass starts from a shown, cleared box, so only the enabled state differs: one click
        // must check it in the first pass and leave it unchecked in the second.
        caixa->setVisible(true);
        caixa->setEnabled(habilitada);
        caixa->setChecked(false);
        QTest::mouseClick(fixar, Qt::LeftButton);
        EXPECT_EQ(caixa->isChecked(), habilitada);
    }
}

// A box an earlier run left without its label: the list opens by itself after the start-up,
// closes with Esc, comes back with Alt+F8, and Del cancels the box with its reason.
TEST_F(JanelaEstacaoTest, ThePendingListOpensAfterStartUpAndWithAltF8)
{
    // Inserted before the window exists so that the start-up finds it. The box takes its product
    // from code 1001, and the pending entry points to the same box id, 900001, for terminal
    // ESTACAO01.
    scratch->exec("insert into norva_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso,"
                  "  sequencial_produto, nome_terminal)"
                  " select 900001, '00009999', 12.5, sequencial_produto, 'ESTACAO01'"
                  "   from norva_ven.produto where codigo_produto = '1001';"
                  "insert into norva_pcp.etiqueta_pendente (id_lote_entrada, nome_terminal,"
                  "  numero_caixa, impressao_incerta) values (900001, 'ESTACAO01', '00009999', 0)");
    TF_ImpressaoEtiquetas janela(sessao, nullptr, &extensao);
    ASSERT_TRUE(test::mostraAtiva(janela));
    TF_EtiquetasPendentes* lista = nullptr;
    // The list opens by itself from the event loop after the window is shown, so it is looked up
    // again on each try until it is there and visible.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            lista = janela.findChild<TF_EtiquetasPendentes*>();
            return lista && lista->isVisible();
        },
        5000));
    QTableWidget* grade = lista->grdPendentes;
    // Stops here on any other count, since item() returns null for a missing row and the checks
    // below would dereference it.
    ASSERT_EQ(grade->rowCount(), 1);
    EXPECT_EQ(grade->item(0, 0)->text(), "00009999");
    EXPECT_EQ(grade->item(0, 2)->text(), "12.500");
    // The reason text goes with impressao_incerta = 0, as inserted above.
    EXPECT_EQ(grade->item(0, 4)->text(), "A etiqueta não chegou à impressora");

    QTest::keyClick(grade, Qt::Key_Escape);
    EXPECT_FALSE(lista->isVisible());
    // With the list closed the window may have no focus widget, in which case the key goes to the
    // window itself.
    QTest::keyClick(janela.focusWidget() ? janela.focusWidget() : &janela, Qt::Key_F8,
                    Qt::AltModifier);
    // Alt+F8 shows the same list object again, already visible when the key press returns; Esc
    // therefore only hides it, and the pointers taken earlier stay valid.
    ASSERT_TRUE(lista->isVisible());
    EXPECT_EQ(static_cast<QAbstractButton*>(controle(janela, "btnEtiquetasPendentes"))->text(),
              "<Alt+F8> Pendentes");

    // Queued before Del because the confirmation is modal: the key press does not return until it
    // has been answered.
    RespostasModais::enfileiraResultado(QMessageBox::Yes);
    QTest::keyClick(grade, Qt::Key_Delete);
    EXPECT_EQ(grade->rowCount(), 0);
    // Besides leaving the list, the cancelled box must be recorded as not printed, with its number
    // and reason; the query joins the two so that one comparison covers both.
    EXPECT_EQ(scratch
                  ->scalar("select numero_caixa || ' ' || motivo"
                           " from norva_pcp.lote_entrada_nao_impresso")
                  .toString(),
              "00009999 04-Falha na impressão");
}
