// Boxes whose label may or may not be on them: an uncertain delivery keeps the box pending
// with its reason, the operator resolves it from the list (reprint, cancel, or the number
// read from the label on the box), a stalled printer holds up only its own labels, and every
// drawn box number ends as a box, a reason row or a journal row.

#include "EtiquetasPendentes.h"
#include "EtiquetasPendentesJanela.h"
#include "JobPrintFixture.h"
#include "Modal.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace norva;
using norva::test::Ajuste;
using norva::test::JobPrintTest;

namespace {

// The station's list, as the job sees it: what it would list each time the job opens it.
class ListaContada : public TListaPendentesJanela
{
public:
    explicit ListaContada(TDatabase& banco) : m_banco(banco) {}
    void abre() override
    {
        listadas.push_back(TEtiquetasPendentes(m_banco, "ESTACAO01").Lista().size());
    }
    std::vector<size_t> listadas;

private:
    TDatabase& m_banco;
};

struct IncertaCaso
{
    const char* nome;
    PrinterEmulator::Mode modo;
};

void PrintTo(const IncertaCaso& c, std::ostream* os)
{
    *os << c.nome;
}

} // namespace

class EntregaIncertaTest : public JobPrintTest, public ::testing::WithParamInterface<IncertaCaso>
{
};

// Every byte reached the printer, which then did not confirm in time: the label may be on
// the box, so the box stays in stock, pending with that reason, and the list is opened.
TEST_P(EntregaIncertaTest, KeepsTheBoxPendingAndNeverCancelsIt)
{
    Ajuste prazo("NORVA_PRINT_DELIVERYTIMEOUTMS", "300");
    PrinterEmulator impressora;
    impressora.setMode(GetParam().modo);
    ListaContada lista(*database);
    TEtiqueta e = paraImpressora(impressora.designation());
    e.ListaPendentes = &lista;
    auto job = executa(e, {});
    impressora.release();
    EXPECT_FALSE(job->Resultado().etiquetaImpressa);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 1);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso"), 0);
    const auto pendentes = TEtiquetasPendentes(*database, "ESTACAO01").Lista();
    ASSERT_EQ(pendentes.size(), 1u);
    EXPECT_TRUE(pendentes[0].impressaoIncerta);
    EXPECT_EQ(pendentes[0].motivo(), "A impressora pode ter impresso a etiqueta");
    EXPECT_EQ(lista.listadas, std::vector<size_t>{1}) << "opened once, with the box";
    EXPECT_EQ(textosMensagens().filter("pode ter sido impressa").size(), 1)
        << textosMensagens().join('|').toStdString();
    impressora.setMode(PrinterEmulator::Mode::Normal);
    confereContraImpressora(impressora);
}

INSTANTIATE_TEST_SUITE_P(
    Impressoras, EntregaIncertaTest,
    ::testing::Values(IncertaCaso{"NeverRead", PrinterEmulator::Mode::NeverRead},
                      IncertaCaso{"ReadAllThenHold", PrinterEmulator::Mode::HoldUntilReleased}),
    [](const ::testing::TestParamInfo<IncertaCaso>& info) { return info.param.nome; });

class CaixaIncertaTest : public JobPrintTest
{
protected:
    // A box whose label the printer read whole without confirming it.
    TCaixaPendente caixaIncerta(PrinterEmulator& impressora)
    {
        Ajuste prazo("NORVA_PRINT_DELIVERYTIMEOUTMS", "300");
        impressora.setMode(PrinterEmulator::Mode::HoldUntilReleased);
        executa(paraImpressora(impressora.designation()), {});
        impressora.release();
        impressora.setMode(PrinterEmulator::Mode::Normal);
        const auto lista = TEtiquetasPendentes(*database, "ESTACAO01").Lista();
        EXPECT_EQ(lista.size(), 1u);
        return lista.empty() ? TCaixaPendente{} : lista[0];
    }
    void TearDown() override
    {
        RespostasModais::limpa();
        JobPrintTest::TearDown();
    }
};

// The label is on the box: the number read from it clears the mark without printing; a
// number of another box clears nothing.
TEST_F(CaixaIncertaTest, TheNumberReadFromTheLabelOnTheBoxClearsTheMark)
{
    PrinterEmulator impressora;
    const TCaixaPendente caixa = caixaIncerta(impressora);
    TEtiquetasPendentes pendentes(*database, "ESTACAO01");
    EXPECT_FALSE(pendentes.ConfirmaEtiqueta(caixa.idLoteEntrada, "99999999"));
    EXPECT_FALSE(pendentes.ConfirmaEtiqueta(caixa.idLoteEntrada, ""));
    EXPECT_EQ(pendentes.Lista().size(), 1u);
    EXPECT_TRUE(pendentes.ConfirmaEtiqueta(caixa.idLoteEntrada, " " + caixa.numeroCaixa + " "));
    EXPECT_TRUE(pendentes.Lista().empty());
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 1);
    EXPECT_EQ(impressora.jobsSoFar().size(), 1u) << "nothing printed again";
    confereContraImpressora(impressora);
}

// Two stations look at the same pending box: whoever resolves it first decides.
TEST_F(CaixaIncertaTest, ABoxAlreadyResolvedIsNeitherCancelledNorConfirmedAgain)
{
    PrinterEmulator impressora;
    const TCaixaPendente caixa = caixaIncerta(impressora);
    TEtiquetasPendentes pendentes(*database, "ESTACAO01");
    ASSERT_TRUE(pendentes.ConfirmaEtiqueta(caixa.idLoteEntrada, caixa.numeroCaixa));
    EXPECT_THROW(pendentes.Cancela(caixa.idLoteEntrada), Exception);
    EXPECT_FALSE(pendentes.ConfirmaEtiqueta(caixa.idLoteEntrada, caixa.numeroCaixa));
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 1);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso"), 0);
    confereContraImpressora(impressora);
}

// The list worked from the keyboard alone, for a box the printer may have printed.
TEST_F(CaixaIncertaTest, TheListIsWorkedFromTheKeyboard)
{
    PrinterEmulator impressora;
    const TCaixaPendente caixa = caixaIncerta(impressora);
    int supervisor = 0;
    bool senhaConfirmada = false;
    TF_EtiquetasPendentes janela(*database, "ESTACAO01");
    janela.confirmaSupervisor = [&] {
        ++supervisor;
        return senhaConfirmada;
    };
    janela.show();
    QTableWidget* grade = janela.grdPendentes;
    ASSERT_EQ(grade->rowCount(), 1);
    const QStringList esperado = {caixa.numeroCaixa, "P500 - PICANHA", "12.500",
                                  caixa.data.toString("dd/MM/yyyy HH:mm:ss"),
                                  "A impressora pode ter impresso a etiqueta"};
    for (int coluna = 0; coluna < esperado.size(); ++coluna)
        EXPECT_EQ(grade->item(0, coluna)->text(), esperado[coluna]) << coluna;
    EXPECT_EQ(janela.focusWidget(), grade);

    // Enter asks first: a second label could end up on another box.
    RespostasModais::enfileiraResultado(QMessageBox::No);
    QTest::keyClick(grade, Qt::Key_Return);
    EXPECT_EQ(RespostasModais::pendentes(), 0);
    // Del: confirmed, but no supervisor password: the box stays.
    RespostasModais::enfileiraResultado(QMessageBox::Yes);
    QTest::keyClick(grade, Qt::Key_Delete);
    EXPECT_EQ(supervisor, 1);
    EXPECT_EQ(grade->rowCount(), 1);
    EXPECT_EQ(textosMensagens().filter("exige a senha do supervisor").size(), 1);

    // F2, a number of another box, then the box's own.
    QTest::keyClick(grade, Qt::Key_F2);
    ASSERT_TRUE(janela.edtNumeroLido->isVisible());
    EXPECT_EQ(janela.focusWidget(), janela.edtNumeroLido);
    QTest::keyClicks(janela.edtNumeroLido, "12345");
    QTest::keyClick(janela.edtNumeroLido, Qt::Key_Return);
    EXPECT_EQ(grade->rowCount(), 1);
    EXPECT_EQ(textosMensagens().filter("O número lido (12345) não é o da caixa").size(), 1);
    janela.edtNumeroLido->clear();
    QTest::keyClicks(janela.edtNumeroLido, caixa.numeroCaixa);
    QTest::keyClick(janela.edtNumeroLido, Qt::Key_Return);
    EXPECT_EQ(grade->rowCount(), 0);
    EXPECT_FALSE(janela.edtNumeroLido->isVisible());
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 1);
    EXPECT_EQ(impressora.jobsSoFar().size(), 1u);
    confereContraImpressora(impressora);
}

TEST_F(CaixaIncertaTest, ABoxThatMayCarryItsLabelIsCancelledOnlyWithTheSupervisorsPassword)
{
    PrinterEmulator impressora;
    caixaIncerta(impressora);
    TF_EtiquetasPendentes janela(*database, "ESTACAO01");
    janela.confirmaSupervisor = [] { return true; };
    janela.show();
    RespostasModais::enfileiraResultado(QMessageBox::Yes);
    QTest::keyClick(janela.grdPendentes, Qt::Key_Delete);
    EXPECT_EQ(janela.grdPendentes->rowCount(), 0);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 0);
    EXPECT_EQ(scratch->scalar("select motivo from norva_pcp.lote_entrada_nao_impresso").toString(),
              "04-Falha na impressão");
}

TEST_F(CaixaIncertaTest, EnterReprintsOnTheLabelWorkerOnceTheOperatorAgrees)
{
    PrinterEmulator impressora;
    const TCaixaPendente caixa = caixaIncerta(impressora);
    TF_EtiquetasPendentes janela(*database, "ESTACAO01");
    janela.show();
    RespostasModais::enfileiraResultado(QMessageBox::Yes);
    QTest::keyClick(janela.grdPendentes, Qt::Key_Return);
    EXPECT_FALSE(janela.btnReimprimir->isEnabled()) << "one reprint at a time";
    QTRY_COMPARE_WITH_TIMEOUT(janela.grdPendentes->rowCount(), 0, 60000);
    ASSERT_TRUE(impressora.waitForJobs(2));
    EXPECT_EQ(impressora.jobs()[1], ("CX " + caixa.numeroCaixa + "\r\n").toLatin1());
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada where reimpressao = 1"),
              1);
}

// A printer that holds its connection delays only its own labels.
TEST_F(JobPrintTest, AStalledPrinterHoldsUpNoOtherPrinter)
{
    Ajuste prazo("NORVA_PRINT_DELIVERYTIMEOUTMS", "600000");
    PrinterEmulator parada;
    parada.setMode(PrinterEmulator::Mode::HoldUntilReleased);
    PrinterEmulator livre;
    auto presa = TGeraEtiquetaTesteira::CriarEtq(paraImpressora(parada.designation()), false);
    ASSERT_TRUE(parada.waitForHeld(60000));
    auto outra = TGeraEtiquetaTesteira::CriarEtq(paraImpressora(livre.designation()), false);
    const bool terminou = outra->AguardaTermino(60000);
    EXPECT_FALSE(presa->processoTerminado());
    parada.release();
    ASSERT_TRUE(terminou) << "the second printer's label waited for the stalled one";
    EXPECT_TRUE(outra->Resultado().etiquetaImpressa);
    aguarda(*presa);
    EXPECT_TRUE(presa->Resultado().etiquetaImpressa);
}

// Every box number drawn is found again: as a box, or in the journal with the reason its
// weighing was dropped before registration.
TEST_F(JobPrintTest, ADroppedWeighingLeavesItsNumberInTheJournalWithTheReason)
{
    PrinterEmulator impressora;
    TEtiqueta registrada = paraImpressora(impressora.designation());
    registrada.qtdEtiquetas = 2;
    executa(registrada, {});
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 2);

    TEtiqueta recusada = paraImpressora(impressora.designation());
    recusada.codigoProduto = "  ";
    auto job = executa(recusada, {});
    const QString numero = job->Resultado().etiqueta.numeroCaixa;
    ASSERT_FALSE(numero.isEmpty());
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.numero_caixa_sorteado"), 1)
        << "a registered box leaves no journal row";
    EXPECT_EQ(scratch
                  ->scalar("select numero_caixa || '|' || nome_terminal || '|' || motivo"
                           " from norva_pcp.numero_caixa_sorteado")
                  .toString(),
              numero + "|ESTACAO01|Recusada na validação: Informe o Produto!");
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 2);
}
