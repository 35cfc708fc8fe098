/*
 * Drives the order and product selection through real widgets and checks what the operator would
 * see. A hand-built panel stands in for the station window in the first tests: its product entry
 * runs the order search and then refreshes the product grid, while the fixture owns the order
 * object and the link that ties it to the controls. The later tests open the full station window
 * and call the same search on its own order object. Modal dialogs are answered by replies queued
 * beforehand, so a reply has to be in place before the click that opens its dialog.
 */
#include "GrupoRastreabilidade.h"
#include "JanelaFixture.h"
#include "LigacaoOrdem.h"
#include "Mensagens.h"
#include "Modal.h"
#include "OrdemProducao.h"
#include "SessaoEstacao.h"
#include "TF_ImpressaoEtiquetas.h"
#include "TF_PesquisaGlobal5.h"
#include "TelaTeste.h"
#include "TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>

using namespace norva;
using namespace norva::test;

namespace {

// The controls of order and product selection, named as on the station window, laid out
// at an operator screen's size.
struct Painel : QWidget, TJanelaOrdem
{
    // The tests look the controls up again with findChild, so the object names must match those
    // strings exactly; a misspelt one yields a null pointer there.
    Painel()
    {
        resize(1024, 768);
        auto* grade = new QGridLayout(this);
        // Returns a plain QWidget*, which is enough for the layout but has lost the concrete type.
        // The two combo boxes that need addItems are therefore kept in their own pointers and
        // named afterwards.
        auto nomeia = [](QWidget* w, const char* nome) {
            w->setObjectName(QString::fromLatin1(nome));
            return w;
        };
        grade->addWidget(new QLabel("Linha"), 0, 0);
        grade->addWidget(nomeia(new QComboBox, "DBLookupComboBox2"), 0, 1);
        grade->addWidget(new QLabel("Etapa"), 0, 2);
        grade->addWidget(nomeia(new QComboBox, "cmbProcessoDetalhe"), 0, 3);
        grade->addWidget(new QLabel("OP"), 1, 0);
        grade->addWidget(nomeia(new QComboBox, "cmbPrioridadeOP"), 1, 1, 1, 3);
        grade->addWidget(new QLabel("Produto"), 2, 0);
        grade->addWidget(nomeia(new QLineEdit, "Edit2"), 2, 1);
        grade->addWidget(nomeia(new QPushButton("Pesquisa Produto"), "SpeedButton1"), 2, 2);
        grade->addWidget(nomeia(new QPushButton("<F2> Produto"), "btnProduto"), 2, 3);
        auto* processo = nomeia(new QWidget, "pnlProcesso");
        auto* gp = new QGridLayout(processo);
        auto* itens = new QComboBox;
        itens->addItems({"Todos", "Minha Estação"});
        auto* classificar = new QComboBox;
        classificar->addItems({"Descrição", "Código Produto", "Mais Produzido"});
        gp->addWidget(nomeia(itens, "cmbItens"), 0, 0);
        gp->addWidget(nomeia(classificar, "cmbClassificar"), 0, 1);
        gp->addWidget(nomeia(new QListView, "ctrlProdutos"), 1, 0, 1, 2);
        grade->addWidget(processo, 3, 0, 1, 2);
        grade->addWidget(nomeia(new QTableView, "DBCtrlGrid3"), 3, 2, 1, 2);
        rastreabilidade = new TGrupoRastreabilidade;
        grade->addWidget(rastreabilidade, 4, 0, 1, 4);
        grade->setRowStretch(3, 1);
    }

    QString campoProduto() const override
    {
        return findChild<QLineEdit*>("Edit2")->text().trimmed();
    }
    bool campoProdutoHabilitado() const override { return true; }
    void defineCampoProduto(const QString& t) override
    {
        findChild<QLineEdit*>("Edit2")->setText(t);
    }
    void mensagem(const QString& t, int) override { mensagens << t; }
    // The code is stored in the order object before the search runs, and the grid is refreshed
    // last so that it shows the search's result. Both pointers must have been set by the fixture,
    // as neither is checked for null.
    void entradaProduto() override
    {
        ordem->codigo_produto_new = campoProduto();
        ordem->LocalizaOrdemProducao(campoProduto());
        ligacao->atualizarGridProdutosProcessos();
    }

    // Not owned: the fixture holds the order and the link in unique_ptrs and points these at them
    // once both exist.
    TOrdemProducao* ordem = nullptr;
    TLigacaoOrdem* ligacao = nullptr;
    TGrupoRastreabilidade* rastreabilidade = nullptr;
    QStringList mensagens;
};

// The members' order matters: the panel is declared before the order and the link, both built on
// references to it, so it is destroyed after them.
class OrdemJanelaTest : public DbTest
{
protected:
    // The demo data is loaded before the session opens, and the order is built before the link,
    // which takes a reference to it. The panel gets its pointers last, so no product entry may run
    // before this ends.
    void SetUp() override
    {
        qputenv("ClientName", "ESTACAO01");
        DbTest::SetUp();
        scratch->carregaDemo();
        sessao.abre();
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
        ordem = std::make_unique<TOrdemProducao>(painel);
        ligacao =
            std::make_unique<TLigacaoOrdem>(*ordem, sessao, painel, TControlesOrdem::de(&painel));
        painel.ordem = ordem.get();
        painel.ligacao = ligacao.get();
    }

    // Takes things down in the reverse order: the link goes before the order it refers to. A reply
    // still queued means that an expected dialog did not open, which fails the test; the queue is
    // then emptied so that the leftover cannot answer a dialog of the next test.
    void TearDown() override
    {
        ligacao.reset();
        ordem.reset();
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal5 = nullptr;
        EXPECT_EQ(RespostasModais::pendentes(), 0);
        RespostasModais::limpa();
        DbTest::TearDown();
        qunsetenv("ClientName");
    }

    TSessaoEstacao sessao;
    Painel painel;
    std::unique_ptr<TOrdemProducao> ordem;
    std::unique_ptr<TLigacaoOrdem> ligacao;
};

} // namespace

// The demo operator picks the demo product from the lookup: the station shows the demo
// order, its product and an empty summary.
TEST_F(OrdemJanelaTest, DemoOrderFromTheProductSearch)
{
    auto* op = painel.findChild<QComboBox*>("cmbPrioridadeOP");
    auto* produtos = painel.findChild<QListView*>("ctrlProdutos");
    auto* resumo = painel.findChild<QTableView*>("DBCtrlGrid3");
    // The testers stay attached to both models until the test ends, so the changes made by the
    // search are checked for consistency as they happen.
    QAbstractItemModelTester testaProdutos(produtos->model());
    QAbstractItemModelTester testaResumo(resumo->model());
    EXPECT_EQ(painel.findChild<QComboBox*>("DBLookupComboBox2")->currentText(), "DESOSSA 1");
    EXPECT_EQ(op->count(), 0);

    QStringList listados;
    // Queued before the click because the lookup is modal: click() returns after the dialog has
    // closed. The reply reads the listed codes while the dialog is open, then confirms the row
    // that is current without searching.
    RespostasModais::enfileira([&](QDialog&) {
        TQueryModel* m = F_PesquisaGlobal5->modelo();
        for (int l = 0; l < m->rowCount(); ++l)
            listados << m->valor(l, 0).toString();
        F_PesquisaGlobal5->Confirma();
    });
    painel.findChild<QPushButton*>("SpeedButton1")->click();

    EXPECT_EQ(listados, QStringList{"1001"});
    EXPECT_EQ(painel.campoProduto(), "1001");
    EXPECT_EQ(op->currentText(), "100 - OP DEMO");
    EXPECT_FALSE(op->isEnabled()) << "the demo line does not let the operator choose";
    EXPECT_EQ(ordem->vIdTabelaPcP, 100);
    ASSERT_EQ(produtos->model()->rowCount(), 1);
    const QModelIndex linha = produtos->model()->index(0, 0);
    EXPECT_EQ(linha.data(TProdutosProcessoModel::CodigoRole).toString(), "1001");
    // Shown with a decimal comma and a point for thousands: nothing produced yet out of 1000 kg.
    EXPECT_EQ(linha.data(TProdutosProcessoModel::QuantidadeRole).toString(), "0,0 / 1.000,0 KG");
    EXPECT_EQ(resumo->model()->rowCount(), 0);
    EXPECT_TRUE(painel.mensagens.isEmpty());

    // The panel is shown first so that the layout has given the list its size before the row is
    // measured.
    painel.show();
    EXPECT_GE(produtos->visualRect(linha).height(), 50);
    salvaTela(painel, "ordem_demo");
}

// The field is cleared after the entry has filled the grid, so the code found there afterwards can
// only come from the click on the row. Focus is likewise moved to the button first, so that the
// field has to receive it from the button's click; no F2 key is sent.
TEST_F(OrdemJanelaTest, GridClickEntersTheProductAndF2FocusesTheField)
{
    painel.defineCampoProduto("1001");
    painel.entradaProduto();
    painel.findChild<QLineEdit*>("Edit2")->clear();
    ASSERT_TRUE(mostraAtiva(painel));

    auto* produtos = painel.findChild<QListView*>("ctrlProdutos");
    QTest::mouseClick(produtos->viewport(), Qt::LeftButton, {},
                      produtos->visualRect(produtos->model()->index(0, 0)).center());
    EXPECT_EQ(painel.campoProduto(), "1001");
    EXPECT_EQ(ligacao->produtos().codigoAtual(), "1001");

    painel.findChild<QPushButton*>("btnProduto")->setFocus();
    painel.findChild<QPushButton*>("btnProduto")->click();
    EXPECT_TRUE(painel.findChild<QLineEdit*>("Edit2")->hasFocus());
}

TEST_F(OrdemJanelaTest, PreLabelInForceRefusesTheSearch)
{
    // A window that differs from the default in reporting a pre-label id, 5. The second link uses
    // it together with the panel's existing controls.
    struct ComPreEtiqueta : TJanelaOrdem
    {
        double vPreEtiquetasID() const override { return 5; }
    } janela;
    QStringList padroes;
    // The handler is global and captures a local list by reference, so the former one is put back
    // before the list goes out of scope. No dialog reply is queued, since the refusal must come
    // before the lookup opens.
    auto anterior = setMensagemPadraoHandler([&](const QString& t, int fonte, bool som) {
        padroes << t;
        EXPECT_EQ(fonte, 15);
        EXPECT_FALSE(som);
    });
    TLigacaoOrdem outra(*ordem, sessao, janela, TControlesOrdem::de(&painel));
    outra.SpeedButton1Click();
    setMensagemPadraoHandler(anterior);
    EXPECT_EQ(padroes, QStringList{"Produto informado pelo processo de Pré-Etiqueta"});
}

TEST(GrupoRastreabilidade, EmptyWithoutValues)
{
    TGrupoRastreabilidade grupo;
    // The fourth value, -2.0, is shown with its sign and without decimals. Passing no value
    // afterwards must blank the texts instead of leaving the former numbers.
    grupo.mostra(TRastreabilidadePecas{3.0, 2.0, 3.0, -2.0});
    EXPECT_EQ(grupo.texto(3), "-2");
    grupo.mostra(std::nullopt);
    EXPECT_EQ(grupo.texto(0), "");
}

namespace {

// The demo operator's station, as the login opens it.
class EstacaoOrdemTest : public SessaoDemoTest
{
};

} // namespace

// The product entry's search for the demo product (what the product field's exit runs):
// the station shows the demo order, its product and an empty summary.
TEST_F(EstacaoOrdemTest, DemoOrderOnTheStation)
{
    TF_ImpressaoEtiquetas janela(sessao);
    ASSERT_TRUE(mostraAtiva(janela));
    auto* op = janela.findChild<QComboBox*>("cmbPrioridadeOP");
    auto* resumo = janela.findChild<QTableView*>("DBCtrlGrid3");
    EXPECT_EQ(op->count(), 0) << "no search yet";

    // Setting the text does not leave the field, so the test itself performs the steps of the
    // exit: store the code, search, refresh the grid.
    janela.findChild<QLineEdit*>("Edit2")->setText("1001");
    TOrdemProducao& ordem = janela.extensaoOrdem().ordem();
    ordem.codigo_produto_new = "1001";
    ordem.LocalizaOrdemProducao("1001");
    janela.extensaoOrdem().atualizarGridProdutosProcessos("ESTACAO01", 0, 0, QVariant());

    EXPECT_EQ(op->currentText(), "100 - OP DEMO");
    EXPECT_FALSE(op->isEnabled());
    EXPECT_EQ(ordem.vIdTabelaPcP, 100);
    EXPECT_EQ(ordem.generica, 0);
    EXPECT_EQ(janela.estacao().estado.generica, 0) << "the cycle reads the station's field";
    EXPECT_EQ(janela.estacao().estado.codigo_produto_old, "1001");
    // Compares addresses: the grid must show the order object's own summary model, not a copy.
    EXPECT_EQ(resumo->model(), &ordem.Q_Resumo());
    EXPECT_EQ(resumo->model()->rowCount(), 0);
    const TProdutosProcessoModel& produtos = janela.extensaoOrdem().ligacao()->produtos();
    ASSERT_EQ(produtos.rowCount(), 1);
    EXPECT_EQ(produtos.linha(0).codigoProduto, "1001");
    EXPECT_TRUE(textos().isEmpty());
    salvaTela(janela, "estacao_ordem_demo");
}

// A stable weight of a dated order checks the item of the product details: an item with
// nothing to produce is closed at once, and with it the order.
TEST_F(EstacaoOrdemTest, StableWeightClosesTheReachedItem)
{
    // Done before the station opens, so the product details are read with a quantity of 0 and the
    // first stable weight already meets it.
    scratch->exec("UPDATE norva_pcp.item_tabela_pcp SET quantidade_produzir = 0");
    TF_ImpressaoEtiquetas janela(sessao);
    ASSERT_TRUE(mostraAtiva(janela));
    janela.findChild<QLineEdit*>("Edit2")->setText("1001");
    TOrdemProducao& ordem = janela.extensaoOrdem().ordem();
    ordem.codigo_produto_new = "1001";
    ordem.LocalizaOrdemProducao("1001");
    // Choosing the first order in the selector comes before the weighing, because the check works
    // on the item of the open product details; the assertion stops the test if they are closed.
    ordem.cmbPrioridadeOPClick(0);
    ASSERT_TRUE(janela.estacao().Q_DetalhesProduto.aberto());

    janela.estacao().confirmaPesagemEstavel();

    EXPECT_EQ(scratch->scalar("SELECT situacao FROM norva_pcp.item_tabela_pcp").toString(), "C");
    EXPECT_EQ(scratch->scalar("SELECT situacao FROM norva_pcp.tabela_pcp").toString(), "C");
}

// With piece control on, the product's traceability shows; the demo operator may not change
// the printed date, so its switch stays off.
TEST_F(EstacaoOrdemTest, TraceabilityGroupAndDateSwitchAfterTheProduct)
{
    TF_ImpressaoEtiquetas janela(sessao);
    ASSERT_TRUE(mostraAtiva(janela));
    TGrupoRastreabilidade* grupo = janela.extensaoOrdem().grupoRastreabilidade();
    ASSERT_NE(grupo, nullptr);
    EXPECT_FALSE(grupo->isVisible());
    janela.findChild<QLineEdit*>("Edit2")->setText("1001");
    TOrdemProducao& ordem = janela.extensaoOrdem().ordem();
    ordem.codigo_produto_new = "1001";
    ordem.LocalizaOrdemProducao("1001");
    ordem.cmbPrioridadeOPClick(0);
    janela.estacao().estado.controlePecas = true;
    // Switched on beforehand, so that finding it off afterwards proves that preparaDataEtiqueta
    // turned it off.
    janela.controles().habilita(TControle::Checkbox_Data, true);

    janela.extensaoOrdem().preparaDataEtiqueta();

    EXPECT_TRUE(grupo->isVisible());
    EXPECT_EQ(grupo->texto(0), "0");
    EXPECT_FALSE(janela.controles().habilitado(TControle::Checkbox_Data));
    EXPECT_FALSE(janela.controles().marcado(TControle::Checkbox_Data));
}
