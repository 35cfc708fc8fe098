/*
 * Runs whole label jobs against the scratch database and checks what was printed, registered,
 * shown in the window and told to the operator. Tests start from etiquetaValida, change a few
 * fields and mostly pass a print step that takes the printer's place; that step is also where a
 * test can hold, fail or disturb a job. The window fakes write to a shared Registro, which must
 * outlive them. Results are read once the job has ended, but a window call may come later still,
 * so a test that needs one goes on serving events.
 */
#include "Exceptions.h"
#include "LabelJobFixture.h"
#include "LabelTestSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <QtCore/qtestsupport_core.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gmock/gmock.h>

using namespace norva;
using namespace std::chrono;
using norva::test::LabelJobTest;

namespace {

// Window components that record what was done to them and on which thread.
struct Registro
{
    // Guards both fields below, since a call could come from a job's thread while the test reads.
    std::mutex lock;
    QStringList chamadas;
    bool foraDaJanela = false;

    void anota(const QString& chamada)
    {
        std::lock_guard guard(lock);
        chamadas << chamada;
        // The window's thread is the one the application object lives in. The flag is never
        // cleared, so a single call from elsewhere is enough to fail the test.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            foraDaJanela = true;
    }
};

class BarraProgressaoFalsa : public TBarraProgressao
{
public:
    explicit BarraProgressaoFalsa(Registro& r) : m_r(r) {}
    void defineMaximo(int maximo) override { m_r.anota(QStringLiteral("max=%1").arg(maximo)); }
    void definePosicao(int posicao) override
    {
        // Kept so that posicao() can give back the last position set, as a real gauge would.
        m_posicao = posicao;
        m_r.anota(QStringLiteral("pos=%1").arg(posicao));
    }
    int posicao() const override { return m_posicao; }

private:
    Registro& m_r;
    int m_posicao = 0;
};

class BarraStatusFalsa : public TBarraStatus
{
public:
    explicit BarraStatusFalsa(Registro& r) : m_r(r) {}
    void iniciaTextoUnico(const QString& texto) override { m_r.anota("inicia:" + texto); }
    void defineTexto(const QString& texto) override { m_r.anota("texto:" + texto); }

private:
    Registro& m_r;
};

class PainelFalso : public TPainelJanela
{
public:
    explicit PainelFalso(Registro& r) : m_r(r) {}
    void mostra() override
    {
        m_mostrado = steady_clock::now();
        m_r.anota("mostra");
    }
    void oculta() override
    {
        // Stored before the call is noted: the test waits for "oculta" in the list and then reads
        // this time.
        m_oculto = steady_clock::now();
        m_r.anota("oculta");
    }
    steady_clock::time_point m_mostrado, m_oculto;

private:
    Registro& m_r;
};

// A grid's dataset over a fixed list of product codes.
class ConsultaFalsa : public TConsultaJanela
{
public:
    ConsultaFalsa(Registro& r, QString nome, QStringList produtos = {})
        : m_r(r), m_nome(std::move(nome)), m_produtos(std::move(produtos))
    {
    }
    bool Active() const override { return m_ativa; }
    void Open() override
    {
        // Noted before the possible failure, so a failed opening still appears in the record.
        m_r.anota(m_nome + ".open");
        if (falhaAoAbrir)
            throw Exception("conexão perdida");
        m_ativa = true;
        // Reopening goes back to the first row. The current product is lost unless the caller
        // locates it again.
        m_linha = 0;
    }
    void Close() override
    {
        m_r.anota(m_nome + ".close");
        m_ativa = false;
    }
    void First() override { m_linha = 0; }
    void Next() override { ++m_linha; }
    // A closed dataset counts as being at its end, so after a failed opening no row can be read.
    bool Eof() const override { return !m_ativa || m_linha >= m_produtos.size(); }
    QVariant FieldValue(const QString& campo) const override
    {
        if (Eof())
            return {};
        // ID is the row number counted from 1, so row index 1 gives 2.0. Whatever other field is
        // asked for, the answer is the product code.
        return campo == "ID" ? QVariant(m_linha + 1.0) : QVariant(m_produtos[m_linha]);
    }
    bool Locate(const QString&, const QVariant& valor) override
    {
        // The field name is ignored and only the value is compared. A value not in the list moves
        // the cursor past the last row, so Eof() becomes true.
        m_linha = m_produtos.indexOf(valor.toString());
        if (m_linha < 0)
            m_linha = m_produtos.size();
        return m_linha < m_produtos.size();
    }
    bool falhaAoAbrir = false;
    int linha() const { return m_linha; }

private:
    Registro& m_r;
    QString m_nome;
    QStringList m_produtos;
    // Starts open, as a grid already on display; this lets a test place the cursor before the job
    // runs.
    bool m_ativa = true;
    int m_linha = 0;
};

} // namespace

// A request for zero labels is raised to one. The status text is first built with the requested
// count, hence "1 de 0", while the gauge already gets a maximum of 1.
TEST_F(LabelJobTest, ZeroLabelsIssueOneAndTheWindowIsUpdatedOnItsThread)
{
    // The confirmation pause as a plant has it, by default.
    qunsetenv("NORVA_LABELS_CONFIRMATIONPAUSEMS");
    // Declared before the fakes because they keep a reference to it.
    Registro r;
    BarraProgressaoFalsa progresso(r);
    BarraStatusFalsa status(r);
    PainelFalso painel(r);
    TEtiqueta e = etiquetaValida();
    e.qtdEtiquetas = 0;
    e.BarraProgressao = &progresso;
    e.BarraStatus = &status;
    e.pnlConfirmaPesagem = &painel;
    auto job = executa(e, impressoraOk());
    // The job can end before the panel is hidden, so events are served here until the hide has
    // been noted.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard guard(r.lock);
            return r.chamadas.contains("oculta");
        },
        10000));

    EXPECT_EQ(impressas().size(), 1);
    EXPECT_EQ(r.chamadas, (QStringList{"inicia:Etiquetas : 1 de 0", "max=1", "pos=0", "pos=1",
                                       "texto:Etiquetas Impressas: 1 de 1", "mostra", "oculta"}));
    EXPECT_FALSE(r.foraDaJanela);
    // SetUp's zero pause was removed at the top of the test, so this measures the default one.
    EXPECT_GE(duration_cast<milliseconds>(painel.m_oculto - painel.m_mostrado).count(), 790);
    EXPECT_TRUE(job->Resultado().etiqueta.retornoValidacaoTesteira);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 1);
}

// The confirmation pause is the window's: the job, and the port lock with it, are done while
// the panel still shows, and a second label shows it again.
TEST_F(LabelJobTest, TheConfirmationPauseNeverHoldsTheJob)
{
    // Ten minutes, against the two minutes aguarda allows: a job that waited for the pause would
    // fail there. The destructor then restores the value SetUp had set.
    test::Ajuste pausa("NORVA_LABELS_CONFIRMATIONPAUSEMS", "600000");
    Registro r;
    PainelFalso painel(r);
    TEtiqueta e = etiquetaValida();
    e.pnlConfirmaPesagem = &painel;
    executa(e, impressoraOk());
    executa(e, impressoraOk());
    EXPECT_EQ(impressas().size(), 2);
    // No "oculta" may appear, as the first pause is still running when the second label shows the
    // panel again.
    EXPECT_EQ(r.chamadas, (QStringList{"mostra", "mostra"}));
}

TEST_F(LabelJobTest, AnInvalidLabelUpdatesTheGridsButFlashesNothing)
{
    Registro r;
    PainelFalso painel(r);
    ConsultaFalsa resumo(r, "resumo");
    ConsultaFalsa pallet(r, "pallet");
    // This failure must not stop the updates that follow it: saldo is still closed and opened
    // afterwards.
    pallet.falhaAoAbrir = true;
    ConsultaFalsa saldo(r, "saldo", {"P100", "P500", "P900"});
    // Puts the cursor on index 1. Open() resets it to 0, so finding 1 at the end shows that the
    // job located the product again.
    saldo.Locate("CODIGO_PRODUTO", "P500");
    TEtiqueta e = etiquetaValida();
    // Zero pieces fails the validation, so nothing is printed or registered and the panel is not
    // shown.
    e.qtdPC = 0;
    e.pnlConfirmaPesagem = &painel;
    e.Q_Resumo = &resumo;
    e.Q_BuscaPallet = &pallet;
    e.Q_SaldoProducao = &saldo;
    auto job = executa(e, impressoraOk());

    EXPECT_TRUE(impressas().isEmpty());
    EXPECT_EQ(r.chamadas, (QStringList{"resumo.close", "resumo.open", "pallet.close", "pallet.open",
                                       "saldo.close", "saldo.open"}));
    EXPECT_EQ(saldo.linha(), 1) << "the balance grid keeps the current product";
    EXPECT_THAT(textosMensagens(), ::testing::ElementsAre("Informe a Quantidade de Peças!",
                                                          "Problemas com a impressão da Etiqueta "
                                                          "Pallet!"));
    EXPECT_FALSE(job->Resultado().etiqueta.retornoValidacaoTesteira);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 0);
}

class BoxNumberTest : public LabelJobTest, public ::testing::WithParamInterface<const char*>
{
};

// The word is accepted in any of the three spellings and is printed as the caller wrote it, not
// normalised.
TEST_P(BoxNumberTest, AnExemptJobKeepsItsNumberOnEveryLabel)
{
    TEtiqueta e = etiquetaValida();
    e.qtdEtiquetas = 3;
    e.numeroCaixa = GetParam();
    executa(e, impressoraOk());
    EXPECT_EQ(impressas(), QStringList(3, GetParam()));
    // PostgreSQL keeps is_called false until the first nextval, so "f" proves that no number was
    // drawn from the sequence.
    EXPECT_EQ(scratch->scalar("select is_called from norva_pcp.sq_numero_caixa").toString(), "f");
}

INSTANTIATE_TEST_SUITE_P(Spellings, BoxNumberTest, ::testing::Values("isento", "ISENTO", "Isento"));

TEST_F(LabelJobTest, ACallersBoxNumberServesTheFirstLabelOnly)
{
    TEtiqueta e = etiquetaValida();
    e.qtdEtiquetas = 3;
    e.numeroCaixa = "000000123007";
    executa(e, impressoraOk());
    // The given number is used up by label one; labels two and three draw 1 and 2 from the new
    // sequence, padded to eight digits.
    EXPECT_EQ(impressas(), (QStringList{"000000123007", "00000001", "00000002"}));
    EXPECT_EQ(scratch->count("select count(distinct numero_caixa) from norva_pcp.lote_entrada"), 3);
}

// The print step and the test meet inside label two. naSegunda tells the test that the label is
// being printed, and libera lets the job go on once the cancel request has been made.
TEST_F(LabelJobTest, ACancelRequestDuringLabelTwoCompletesItAndIssuesNoMore)
{
    std::mutex m;
    std::condition_variable cv;
    bool naSegunda = false;
    bool libera = false;
    TEtiqueta e = etiquetaValida();
    e.qtdEtiquetas = 5;
    auto job =
        TGeraEtiquetaTesteira::CriarEtq(e, false, [&](TGeraEtiquetaTesteira& j, bool secundaria) {
            if (!secundaria && j.etiqueta.iteracaoEtiquetas == 2) {
                std::unique_lock l(m);
                naSegunda = true;
                cv.notify_all();
                // Waiting gives up the mutex so the test can take it. The limit lets the job end
                // even if the test never sets libera.
                cv.wait_for(l, seconds(30), [&] { return libera; });
            }
            if (!secundaria)
                registraImpressa(j.etiqueta.numeroCaixa);
            return true;
        });
    {
        std::unique_lock l(m);
        ASSERT_TRUE(cv.wait_for(l, seconds(30), [&] { return naSegunda; }));
        // Called before libera is set, so the job cannot leave label two without the request
        // already being in place.
        job->Terminate();
        libera = true;
        cv.notify_all();
    }
    aguarda(*job);
    // Two of the five labels: the one in progress is completed and registered, and the third is
    // not begun.
    EXPECT_EQ(impressas().size(), 2);
    EXPECT_EQ(job->Resultado().etiqueta.iteracaoEtiquetas, 2);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 2);
}

TEST_F(LabelJobTest, PortJobsNeverInterleaveWhileASpoolerJobRunsBesideThem)
{
    struct Impressao
    {
        int job;
    };
    std::mutex m;
    std::condition_variable cv;
    std::vector<Impressao> log;
    bool spoolerDentro = false;
    bool primeiraPorta = true;
    bool encontro = false;

    // The first port label holds the port lock until the spooler job has printed: a spooler
    // job that waited for that lock would never get there.
    auto impressora = [&](int id, bool spooler) {
        // The shared state is captured by reference, but id and spooler by value: they are
        // parameters of the outer lambda and are gone by the time a job calls this one.
        return [&, id, spooler](TGeraEtiquetaTesteira&, bool secundaria) {
            if (secundaria)
                return true;
            std::unique_lock l(m);
            log.push_back({id});
            if (spooler) {
                spoolerDentro = true;
                cv.notify_all();
            } else if (primeiraPorta) {
                // Cleared before the wait, which releases the mutex; otherwise a later port label
                // could wait here too.
                primeiraPorta = false;
                encontro = cv.wait_for(l, seconds(20), [&] { return spoolerDentro; });
            }
            return true;
        };
    };
    TEtiqueta porta = etiquetaValida();
    porta.qtdEtiquetas = 2;
    // An exempt number and no stock entry leave the order of printing as the only thing under
    // test.
    porta.numeroCaixa = "ISENTO";
    porta.geraLoteEntrada = false;
    TEtiqueta spool = porta;
    spool.usaSpoolImpressora = true;
    spool.qtdEtiquetas = 1;

    auto a = TGeraEtiquetaTesteira::CriarEtq(porta, false, impressora(1, false));
    auto b = TGeraEtiquetaTesteira::CriarEtq(porta, false, impressora(2, false));
    auto s = TGeraEtiquetaTesteira::CriarEtq(spool, false, impressora(3, true));
    aguarda(*a);
    aguarda(*b);
    aguarda(*s);

    EXPECT_TRUE(encontro) << "the spooler job waited for a port job";
    std::vector<Impressao> portas;
    for (const Impressao& i : log) {
        // The spooler job may print at any point, so its entry is taken out before the port labels
        // are compared.
        if (i.job != 3)
            portas.push_back(i);
    }
    ASSERT_EQ(portas.size(), 4u);
    // Either port job may go first: 1,1,2,2 and 2,2,1,1 pass, while 1,2,1,2 fails on this line.
    EXPECT_EQ(portas[0].job, portas[1].job);
    EXPECT_EQ(portas[2].job, portas[3].job);
    EXPECT_NE(portas[1].job, portas[2].job);
}

TEST_F(LabelJobTest, AWindowMayHoldAFinishedJobOrDropItWhileItRuns)
{
    Registro r;
    auto progresso = new BarraProgressaoFalsa(r);
    TEtiqueta e = etiquetaValida();
    e.qtdEtiquetas = 2;
    e.BarraProgressao = progresso;
    // A weak pointer watches the job without keeping it alive.
    std::weak_ptr<TGeraEtiquetaTesteira> observado;
    {
        // The window destroys its gauge during the first label and forgets the job at once.
        auto job = TGeraEtiquetaTesteira::CriarEtq(
            e, false, [progresso](TGeraEtiquetaTesteira& j, bool secundaria) {
                // Blocks the job's thread until the window's thread has deleted the gauge. It can
                // only finish while that thread serves events, which happens in the wait below.
                if (!secundaria && j.etiqueta.iteracaoEtiquetas == 1)
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(), [progresso] { delete progresso; },
                        Qt::BlockingQueuedConnection);
                return true;
            });
        observado = job;
    }
    TGeraEtiquetaTesteira::AguardaTodos();
    EXPECT_TRUE(observado.expired()) << "the job released itself when it ended";
    // There is no "pos=1": once the gauge is gone the job goes on printing without touching it.
    EXPECT_EQ(r.chamadas, (QStringList{"max=2", "pos=0"}));

    // A window that kept its handle reads the end and asks again, long after the end.
    auto guardado = executa(e, impressoraOk());
    guardado->Terminate();
    EXPECT_TRUE(guardado->processoTerminado());
    EXPECT_TRUE(guardado->AguardaTermino(0));
}

// The failed copy leaves its record in segunda_via, with reason and station, but the box's own
// segunda_via field must read 0 at the end.
TEST_F(LabelJobTest, ASecondCopyWhosePrintFailsEndsWithSegundaViaZero)
{
    scratch->exec("insert into norva_pcp.lote_entrada (id_lote_entrada, numero_caixa, segunda_via)"
                  " values (77, '00000077007', 0)");
    TEtiqueta e = etiquetaValida();
    e.geraLoteEntrada = false;
    e.validaTesteira = false;
    e.seta2ViaImpressa = true;
    e.idLoteEntrada = 77.0;
    e.idMotivoSegundaVia = 3.0;
    e.numeroCaixa = "00000077007";
    auto job = executa(e, [](TGeraEtiquetaTesteira&, bool) { return false; });

    EXPECT_EQ(
        scratch->count("select segunda_via from norva_pcp.lote_entrada where id_lote_entrada = 77"),
        0);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.segunda_via where id_lote_entrada = 77"
                             " and id_motivo_segunda_via = 3 and estacao = 'ESTACAO01'"),
              1);
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 1)
        << "a second copy never removes the box";
    EXPECT_FALSE(job->Resultado().etiqueta.retornoValidacaoTesteira);
}

TEST_F(LabelJobTest, ADeliveredCopyOfAPendingBoxClearsItsMarkAFailedOneKeepsIt)
{
    // Each pass begins with one box and one pending mark; only the result of the print step
    // differs.
    for (const bool entregue : {true, false}) {
        SCOPED_TRACE(entregue ? "delivered" : "failed");
        scratch->exec("delete from norva_pcp.lote_entrada;"
                      "insert into norva_pcp.lote_entrada (id_lote_entrada, numero_caixa)"
                      " values (78, '00000078007');"
                      "insert into norva_pcp.etiqueta_pendente (id_lote_entrada, nome_terminal,"
                      " numero_caixa) values (78, 'ESTACAO01', '00000078007')");
        TEtiqueta e = etiquetaValida();
        e.geraLoteEntrada = false;
        e.validaTesteira = false;
        e.seta2ViaImpressa = true;
        e.idLoteEntrada = 78.0;
        e.numeroCaixa = "00000078007";
        executa(e, [entregue](TGeraEtiquetaTesteira&, bool) { return entregue; });

        EXPECT_EQ(scratch->count("select count(*) from norva_pcp.etiqueta_pendente"),
                  entregue ? 0 : 1);
        EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 1);
    }
}

// The box was reversed (estorno = 1) before the copy was asked for. The job must stop before
// printing, before recording a copy and before touching the box, and must tell the operator why.
TEST_F(LabelJobTest, ASecondCopyOfABoxReversedMeanwhileIsNotPrinted)
{
    scratch->exec("insert into norva_pcp.lote_entrada (id_lote_entrada, numero_caixa, estorno)"
                  " values (79, '00000079007', 1)");
    TEtiqueta e = etiquetaValida();
    e.geraLoteEntrada = false;
    e.validaTesteira = false;
    e.seta2ViaImpressa = true;
    e.idLoteEntrada = 79.0;
    e.numeroCaixa = "00000079007";
    executa(e, impressoraOk());

    EXPECT_TRUE(impressas().isEmpty());
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.segunda_via"), 0);
    EXPECT_EQ(scratch->count("select segunda_via from norva_pcp.lote_entrada"), 0);
    EXPECT_EQ(textosMensagens(), QStringList{"A Etiqueta 00000079007 já passou pelo Estorno!"});
}

TEST_F(LabelJobTest, ReturnLabelsCountDownUntilOneFails)
{
    TEtiqueta e = etiquetaValida();
    e.etiquetaRetornoMateriaPrima = true;
    e.qtdEtiquetas = 3;
    e.pesoLiquido = 10;
    e.pesoRetornoMateriaPrima = 30;
    e.qtdeEtiquetaRetorno = 3;
    scratch->exec("insert into norva_pcp.historico_horas_tabela_pcp (id_historico_horas,"
                  " id_tabela_pcp, situacao) values (1, 100, 'A')");
    // The first label pauses the order item, so the second one fails its validation.
    const norva::test::ScratchDatabase* db = scratch.get();
    auto job = executa(e, [this, db](TGeraEtiquetaTesteira& j, bool secundaria) {
        if (!secundaria) {
            registraImpressa(j.etiqueta.numeroCaixa);
            db->exec("update norva_pcp.item_tabela_pcp set situacao = 'P'");
        }
        return true;
    });
    // Label one takes 30 to 20 and 3 to 2. Label two takes them to 10 and 1 and then fails its
    // validation, so the countdown includes the label that failed, and label three is never begun.
    EXPECT_DOUBLE_EQ(job->Resultado().etiqueta.pesoRetornoMateriaPrima, 10);
    EXPECT_DOUBLE_EQ(job->Resultado().etiqueta.qtdeEtiquetaRetorno, 1);
    EXPECT_EQ(job->Resultado().etiqueta.iteracaoEtiquetas, 2);
    EXPECT_EQ(impressas().size(), 1);
    EXPECT_THAT(textosMensagens(), ::testing::Contains("Item em Pausa!"));
}

TEST_F(LabelJobTest, AMissingLayoutIsToldAndItsBoxCancelled)
{
    // With an empty print step the job turns to the layout engine, and the base data holds no
    // layout 1. The box registered for the label is then removed and its reason stored.
    auto job = executa(etiquetaValida(), {});
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada"), 0);
    EXPECT_EQ(scratch->scalar("select motivo from norva_pcp.lote_entrada_nao_impresso").toString(),
              "04-Falha na impressão");
    ASSERT_FALSE(mensagens().empty());
    EXPECT_EQ(mensagens()[0].texto, "Verifique a existência do Layout Informado(1)!");
    EXPECT_TRUE(mensagens()[0].som);
    EXPECT_FALSE(job->Resultado().etiquetaImpressa);
}

TEST_F(LabelJobTest, SeveralJobsAtOnceShareNothingButTheServer)
{
    std::vector<std::shared_ptr<TGeraEtiquetaTesteira>> jobs;
    for (int i = 0; i < 6; ++i) {
        TEtiqueta e = etiquetaValida();
        e.qtdEtiquetas = 3;
        // Jobs 0 and 3 go to the port and the other four to the spooler, so both routes run
        // together.
        e.usaSpoolImpressora = i % 3 != 0;
        e.atualizaLoteAbate = 1;
        e.listaLoteAbate = {{7.0, 2.0}, {8.0, 2.0}};
        jobs.push_back(TGeraEtiquetaTesteira::CriarEtq(e, false, impressoraOk()));
    }
    for (auto& job : jobs)
        aguarda(*job);
    // Six jobs of three labels each.
    EXPECT_EQ(impressas().size(), 18);
    EXPECT_EQ(scratch->count("select count(distinct numero_caixa) from norva_pcp.lote_entrada"),
              18);
    // Six jobs times two listed entries: the list is written once per job. Once per label would
    // give 36.
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_lote_abate"), 12);
    confereCaixas();
}

TEST_F(LabelJobTest, AJobThatCannotReachItsDatabaseSaysSoAndEnds)
{
    TEtiqueta e = etiquetaValida();
    e.dataBaseName = "  base_desconhecida ";
    auto job = executa(e, impressoraOk());
    EXPECT_TRUE(job->processoTerminado());
    EXPECT_TRUE(impressas().isEmpty());
    // Exactly one message, so the failure is not reported again on the way out. The size is
    // asserted first because the next lines index the list.
    ASSERT_EQ(mensagens().size(), 1u);
    EXPECT_TRUE(mensagens()[0].texto.startsWith("Problemas ao gerar Etiqueta Testeira! \r"));
    EXPECT_EQ(mensagens()[0].fonte, 12);
}
