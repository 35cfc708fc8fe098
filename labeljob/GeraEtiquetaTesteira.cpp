/*
 * Prints a batch of labels on a background thread with a database connection of its own. CriarEtq
 * starts the thread, executaNaThread opens the connection and calls Execute, and Execute runs
 * emiteEtiqueta once per label: number, validate, register, print, then refresh the window.
 * Widgets and window queries are touched through naJanela, while the job's fields carry results
 * from one step to the next. A box registered for a label that then fails to print is cancelled
 * again. Waiters are released by finaliza, and a process-wide count lets AguardaTodos wait for all
 * jobs.
 */
#include "GeraEtiquetaTesteira.h"

#include "LayoutEngine.h"

#include "Database.h"
#include "Exceptions.h"
#include "FixCriticalSection.h"
#include "Mensagens.h"
#include "Query.h"
#include "SessionSetup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <chrono>
#include <libpq-fe.h>
#include <thread>

namespace norva {

namespace {

// Jobs alive in the process, so that the module can wait for them before it goes away.
std::mutex g_jobsLock;
// Signals a drop in g_jobsAtivos; both the count and the wait are guarded by g_jobsLock.
std::condition_variable g_jobsFim;
int g_jobsAtivos = 0;
// Gives each job a number of its own for its connection name, so that jobs running at once do not
// share one.
std::atomic<int> g_numeroJob{0};

constexpr auto kPausaConfirmacao = std::chrono::milliseconds(800);

// Waits on cv until pronto() holds or the deadline passes; on the window thread it keeps
// running the window calls the jobs are waiting for.
template <typename Pronto>
bool aguarda(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int timeoutMs,
             Pronto pronto)
{
    using Clock = std::chrono::steady_clock;
    // A negative timeout means no limit; the value computed for it here is never consulted. A
    // timeout of 0 tests the condition once and gives up if it does not hold.
    const auto limite = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    const bool janela = TGeraEtiquetaTesteira::naThreadDaJanela();
    while (!pronto()) {
        if (timeoutMs >= 0 && Clock::now() >= limite)
            return false;
        if (janela) {
            // The mutex is released while events run, because a job may need it to finish, and a
            // window call made by a job could otherwise never complete.
            lock.unlock();
            QCoreApplication::processEvents();
            lock.lock();
            // A short wait, so the loop soon returns to pending events even when nobody signals
            // cv.
            cv.wait_for(lock, std::chrono::milliseconds(5));
        } else if (timeoutMs < 0) {
            cv.wait(lock);
        } else {
            cv.wait_until(lock, limite);
        }
    }
    return true;
}

} // namespace

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(TEtiqueta etq, bool etqInterna,
                                             TImpressaoLayout imprime)
    : etiqueta(std::move(etq)), m_imprimeLayout(std::move(imprime))
{
    Q_UNUSED(etqInterna);
    etiqueta.Q_ParametrosAdicionais = nullptr;
    etiqueta.atualizarQuantidadeEtiquetasInternasImpressas = false;
    etiqueta.etiquetaInterna = false;
    // A blank database name falls back to "data_base". executaNaThread later uses this name as the
    // source and replaces it with the job's own.
    const QString nome = etiqueta.dataBaseName.trimmed();
    dataBaseNameThread = nome.isEmpty() ? QStringLiteral("data_base") : nome;
}

TGeraEtiquetaTesteira::~TGeraEtiquetaTesteira() = default;

// Creates a job and starts it on a detached thread. The thread holds its own shared reference, so
// the caller may drop the returned one at any time without ending the job.
std::shared_ptr<TGeraEtiquetaTesteira>
TGeraEtiquetaTesteira::CriarEtq(TEtiqueta etq, bool etqInterna, TImpressaoLayout imprime)
{
    auto job =
        std::make_shared<TGeraEtiquetaTesteira>(std::move(etq), etqInterna, std::move(imprime));
    {
        std::lock_guard guard(g_jobsLock);
        // Counted before the thread starts, so AguardaTodos cannot overlook a job that is just
        // beginning; the handler below takes the count back if the thread cannot be created.
        ++g_jobsAtivos;
    }
    try {
        std::thread([job]() mutable {
            job->executaNaThread();
            // The thread gives up its reference before lowering the count, so that AguardaTodos
            // does not return while this thread could still be destroying the job.
            job.reset();
            std::lock_guard guard(g_jobsLock);
            --g_jobsAtivos;
            g_jobsFim.notify_all();
        }).detach();
    } catch (...) {
        std::lock_guard guard(g_jobsLock);
        --g_jobsAtivos;
        throw;
    }
    return job;
}

// Returns true once the job has finished and false when the time runs out first. A call from the
// window thread keeps events flowing meanwhile, which the job needs for its window updates.
bool TGeraEtiquetaTesteira::AguardaTermino(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return aguarda(lock, m_fim, timeoutMs, [this] { return m_finalizado; });
}

void TGeraEtiquetaTesteira::AguardaTodos()
{
    // Waits without limit. LibExit depends on this before it deletes the objects the jobs report
    // through.
    std::unique_lock lock(g_jobsLock);
    aguarda(lock, g_jobsFim, -1, [] { return g_jobsAtivos == 0; });
}

void TGeraEtiquetaTesteira::abreConexao()
{
    // The source connection belongs to the window thread: read its settings under its lock.
    TDatabase& origem = TDatabase::byName(m_bancoOrigem);
    std::lock_guard guard(origem.statementLock());
    // The old connection is let go before another is opened under the same name. If opening
    // throws, m_conexao stays null.
    m_conexao.reset();
    m_conexao = openConnectionLike(origem, dataBaseNameThread);
}

bool TGeraEtiquetaTesteira::reabreConexaoPerdida()
{
    // True only when a connection existed, was found broken and has been replaced.
    // CancelaImpressao repeats its work on that answer alone, so an ordinary SQL error on a
    // working connection is not retried.
    if (!m_conexao || PQstatus(m_conexao->handle()) == CONNECTION_OK)
        return false;
    abreConexao();
    return true;
}

void TGeraEtiquetaTesteira::executaNaThread()
{
    m_bancoOrigem = dataBaseNameThread;
    // The first job on "data_base" gets the name "data_base#etiqueta1": fetch_add returns the old
    // value 0, and 1 is added.
    dataBaseNameThread =
        m_bancoOrigem + QStringLiteral("#etiqueta") + QString::number(g_numeroJob.fetch_add(1) + 1);
    try {
        abreConexao();
    } catch (const std::exception& e) {
        const Exception* erro = dynamic_cast<const Exception*>(&e);
        mostraMensagem(QStringLiteral("Problemas ao gerar Etiqueta Testeira! ") +
                           QLatin1Char('\r') +
                           (erro ? erro->message() : QString::fromLocal8Bit(e.what())),
                       12);
        // Without a connection there is nothing to print, but the job must still be marked
        // finished or AguardaTermino would wait for nothing.
        FprocessoTerminado = true;
        finaliza();
        return;
    }
    TDatabase::setThreadDefaultName(dataBaseNameThread);
    Execute();
    // The connection is closed before finaliza, so whoever was waiting for the job finds its
    // session already gone.
    m_conexao.reset();
    TDatabase::setThreadDefaultName({});
    finaliza();
}

QString TGeraEtiquetaTesteira::textoDoErro(const std::exception& e)
{
    // The module's own exceptions carry their text as a QString; others offer only what(), read in
    // the local 8-bit encoding.
    const Exception* erro = dynamic_cast<const Exception*>(&e);
    return erro ? erro->message() : QString::fromLocal8Bit(e.what());
}

QString TGeraEtiquetaTesteira::mensagemFalha(const std::exception& e)
{
    return QStringLiteral("Problemas ao gerar Etiqueta Testeira! ") + QLatin1Char('\r') +
           textoDoErro(e);
}

void TGeraEtiquetaTesteira::finaliza()
{
    {
        // Set under the mutex: otherwise a waiter could test the flag, miss the notification and
        // then sleep on.
        std::lock_guard guard(m_mutex);
        m_finalizado = true;
    }
    m_fim.notify_all();
}

void TGeraEtiquetaTesteira::Execute()
{
    // The decision is kept: the lock is released exactly when it was taken.
    const bool usaTrava = !etiqueta.usaSpoolImpressora;
    // Jobs that bypass the spooler take turns, and each holds the lock for its whole batch,
    // including the pauses between labels and any error message.
    if (usaTrava)
        TFixCriticalSection::global().Enter();
    try {
        FprocessoTerminado = false;
        etiqueta.iteracaoEtiquetas = 0;
        iniciaStatus();
        // A count of zero or less still produces one label. It is corrected before
        // iniciaProgresso, which uses it as the bar's maximum.
        if (etiqueta.qtdEtiquetas < 1)
            etiqueta.qtdEtiquetas = 1;
        iniciaProgresso();
        for (int i = 0; i < etiqueta.qtdEtiquetas; ++i) {
            // A request to stop takes effect between labels; one already begun runs to its end.
            if (Terminated())
                break;
            if (!emiteEtiqueta())
                break;
        }
    } catch (const std::exception& e) {
        // A box this label registered must not stay registered without its label.
        try {
            cancelaCaixaPendente(QStringLiteral("04-Falha na impressão"));
        } catch (const std::exception& c) {
            // Only logged, so that the message shown below is about the original error and not
            // about the failed cancellation.
            qWarning().noquote() << "label job: box" << etiqueta.idLoteEntradaGerado.toString()
                                 << "could not be cancelled:" << c.what();
        }
        // EAbort ends the batch silently; the box is cancelled all the same.
        if (!dynamic_cast<const EAbort*>(&e))
            mostraMensagem(mensagemFalha(e), 12);
    }
    FprocessoTerminado = true;
    if (usaTrava)
        TFixCriticalSection::global().Leave();
}

// Takes one label through all its steps. Returning false ends the batch, returning true lets
// Execute go on to the next label, and an exception is left to Execute's handler.
bool TGeraEtiquetaTesteira::emiteEtiqueta()
{
    // A connection lost during the previous label is replaced here, so that one break does not
    // spoil the rest of the batch.
    reabreConexaoPerdida();
    TEtiqueta& e = etiqueta;
    ++e.iteracaoEtiquetas;
    // With three labels and a box number given, the first keeps that number and the second and
    // third get generated ones. "ISENTO", in any case, is kept for all of them.
    if (e.numeroCaixa.toUpper() != QLatin1String("ISENTO") &&
        (e.numeroCaixa.isEmpty() || e.iteracaoEtiquetas > 1))
        e.numeroCaixa = GeraNumeroCaixa();

    // Starts true, so a label whose validation is switched off counts as valid.
    validouEtq = true;
    e.retornoValidacaoTesteira = true;
    // Lowered before any step that can fail, so an error before registration cannot cancel a box
    // of an earlier label.
    m_caixaPendente = false;

    if (e.validaTesteira) {
        ValidaEtiqueta();
        if (e.etiquetaRetornoMateriaPrima) {
            e.pesoRetornoMateriaPrima -= e.pesoLiquido;
            e.qtdeEtiquetaRetorno -= 1;
            // The one place where a rejected label ends the batch. Elsewhere a rejected label
            // skips registering and printing, still refreshes the window, and the next one is
            // tried.
            if (!validouEtq)
                return false;
        }
    }
    if (validouEtq && e.geraLoteEntrada) {
        e.producao = 1;
        RegistraCaixa();
    }
    if (e.atualizaLoteAbate == 1)
        VinculaLotesAbate();
    if (validouEtq && e.atualizaPrateleira)
        ReservaPrateleira();
    if (validouEtq && e.imprimeTesteira) {
        if (e.seta2ViaImpressa) {
            marcaSegundaVia(1);
            TQuery q(dataBaseNameThread);
            q.SQL() << QStringLiteral(" INSERT INTO NORVA_PCP.SEGUNDA_VIA ( ")
                    << QStringLiteral("    ID_LOTE_ENTRADA, ")
                    << QStringLiteral("    ID_MOTIVO_SEGUNDA_VIA, ")
                    << QStringLiteral("    ESTACAO) ") << QStringLiteral(" VALUES ( ")
                    << QStringLiteral("    :ID_LOTE_ENTRADA,  ")
                    << QStringLiteral("    :ID_MOTIVO_SEGUNDA_VIA, ")
                    << QStringLiteral("    :ESTACAO )");
            TParam& id = q.ParamByName(QStringLiteral("ID_LOTE_ENTRADA"));
            e.idLoteEntrada.isNull() ? id.clear(TFieldType::ftFloat)
                                     : id.setAsFloat(e.idLoteEntrada.toDouble());
            TParam& motivo = q.ParamByName(QStringLiteral("ID_MOTIVO_SEGUNDA_VIA"));
            e.idMotivoSegundaVia.isNull() ? motivo.clear(TFieldType::ftFloat)
                                          : motivo.setAsFloat(e.idMotivoSegundaVia.toDouble());
            q.ParamByName(QStringLiteral("ESTACAO")).setAsString(e.nomeTerminal);
            q.ExecSQL();
        }
        bool impressa = false;
        std::exception_ptr erro;
        try {
            // The second call prints the secondary layout and is made only if the first succeeded;
            // the label counts as printed when both did.
            impressa = ImprimeLayoutEtiqueta(false);
            if (impressa)
                impressa = ImprimeLayoutEtiqueta(true);
        } catch (...) {
            // Held back so that the second-copy mark and the box can be undone first; it is thrown
            // again after that.
            erro = std::current_exception();
        }
        // Undone also when the print step broke off with an error.
        if (!impressa && e.seta2ViaImpressa)
            marcaSegundaVia(0);
        // A completed deletion lowers m_caixaPendente, so Execute's handler does not cancel the
        // same box a second time when the error is thrown on.
        if (!impressa)
            cancelaCaixaPendente(QStringLiteral("04-Falha na impressão"));
        if (erro)
            std::rethrow_exception(erro);
    }
    // Lowered before the window updates: from here on an error must not cancel a box whose label
    // is already out.
    m_caixaPendente = false;
    e.retornoValidacaoTesteira = validouEtq;

    avancaProgresso();
    atualizaStatus();
    atualizaRastreabilidade();
    atualizaResumo();
    atualizaPallet();
    atualizaSaldoProducao();

    if (validouEtq && (etiquetaImpressa || !e.imprimeTesteira)) {
        mostraConfirmacao();
        // The pause runs on the job thread, so the window stays responsive while the panel is
        // showing.
        std::this_thread::sleep_for(kPausaConfirmacao);
        ocultaConfirmacao();
    } else {
        e.retornoValidacaoTesteira = etiquetaImpressa;
    }
    return true;
}

void TGeraEtiquetaTesteira::marcaSegundaVia(int valor)
{
    TQuery q(dataBaseNameThread);
    q.SQL() << QStringLiteral(" update /*PRG #8214*/ norva_pcp.lote_entrada ")
            << (valor == 1 ? QStringLiteral("    set segunda_via = 1 ")
                           : QStringLiteral("    set segunda_via = 0 "))
            << QStringLiteral("  where numero_caixa = :numero_caixa ");
    // Matches by box number, so the mark set before printing and its removal after a failure reach
    // the same rows.
    q.ParamByName(QStringLiteral("numero_caixa")).setAsString(etiqueta.numeroCaixa);
    q.ExecSQL();
}

bool TGeraEtiquetaTesteira::ImprimeLayoutEtiqueta(bool secundaria)
{
    // A print function given to the constructor takes the place of the layout engine; without one,
    // imprimeComLayout does the work.
    const bool impressa =
        m_imprimeLayout ? m_imprimeLayout(*this, secundaria) : imprimeComLayout(secundaria);
    etiquetaImpressa = impressa;
    return impressa;
}

namespace {

// What the layout engine asks of the job.
class GanchosLayout : public TLayoutEtiquetaHooks
{
public:
    explicit GanchosLayout(TGeraEtiquetaTesteira& job) : m_job(job) {}
    void CancelaImpressao(const QString& motivo) override { m_job.CancelaImpressao(motivo); }
    void MarcaRegistroAbate() override { m_job.MarcaRegistroAbate(m_job.etiqueta); }

private:
    // A plain reference: the hooks object lives on the stack of imprimeComLayout, within a call on
    // the job itself.
    TGeraEtiquetaTesteira& m_job;
};

} // namespace

bool TGeraEtiquetaTesteira::imprimeComLayout(bool secundaria)
{
    // Declared before the engine, which refers to it, and so destroyed after it.
    GanchosLayout ganchos(*this);
    TLayoutEngine engine(
        etiqueta, dataBaseNameThread, ganchos,
        {etiquetaImpressa, Impressaodll, mensagemSincronizada, tamanhoFonteMsg, disparaSomErro});
    // The engine's fields are the job's: copied back also when it breaks off.
    auto copiaDeVolta = [&] {
        // The print result is not among the copied fields, since ImprimeLayoutEtiqueta sets
        // etiquetaImpressa from the return value.
        const TResultadoLayoutEtiqueta& r = engine.resultado();
        Impressaodll = r.Impressaodll;
        mensagemSincronizada = r.mensagemSincronizada;
        tamanhoFonteMsg = r.tamanhoFonteMsg;
        disparaSomErro = r.disparaSomErro;
    };
    try {
        const bool impressa = engine.ImprimeLayoutEtiqueta(secundaria);
        copiaDeVolta();
        return impressa;
    } catch (...) {
        copiaDeVolta();
        throw;
    }
}

void TGeraEtiquetaTesteira::mostraMensagem()
{
    MensagemPadrao(mensagemSincronizada, tamanhoFonteMsg, disparaSomErro);
}

void TGeraEtiquetaTesteira::mostraMensagem(const QString& texto, int tamanhoFonte, bool somErro)
{
    // The text, size and sound stay in the fields, which the overload without arguments shows.
    mensagemSincronizada = texto;
    tamanhoFonteMsg = tamanhoFonte;
    disparaSomErro = somErro;
    mostraMensagem();
}

void TGeraEtiquetaTesteira::iniciaStatus()
{
    if (etiqueta.BarraStatus.isNull())
        return;
    // The pointer is tested again inside the call, because the bar may have been destroyed before
    // the window thread gets to it. The test outside merely saves the trip when there is no bar;
    // the other window updates follow the same pattern.
    naJanela([this] {
        if (TBarraStatus* barra = etiqueta.BarraStatus.data())
            barra->iniciaTextoUnico(QStringLiteral("Etiquetas : 1 de ") +
                                    QString::number(etiqueta.qtdEtiquetas));
    });
}

void TGeraEtiquetaTesteira::iniciaProgresso()
{
    if (etiqueta.BarraProgressao.isNull())
        return;
    naJanela([this] {
        if (TBarraProgressao* barra = etiqueta.BarraProgressao.data()) {
            barra->defineMaximo(etiqueta.qtdEtiquetas);
            barra->definePosicao(0);
        }
    });
}

void TGeraEtiquetaTesteira::avancaProgresso()
{
    if (etiqueta.BarraProgressao.isNull())
        return;
    naJanela([this] {
        // The position is read and written within one window call, so no other window work comes
        // between the two.
        if (TBarraProgressao* barra = etiqueta.BarraProgressao.data())
            barra->definePosicao(barra->posicao() + 1);
    });
}

void TGeraEtiquetaTesteira::atualizaStatus()
{
    if (etiqueta.BarraStatus.isNull())
        return;
    naJanela([this] {
        if (TBarraStatus* barra = etiqueta.BarraStatus.data())
            barra->defineTexto(QStringLiteral("Etiquetas Impressas: ") +
                               QString::number(etiqueta.iteracaoEtiquetas) +
                               QStringLiteral(" de ") + QString::number(etiqueta.qtdEtiquetas));
    });
}

namespace {

void reabre(TConsultaJanela* consulta)
{
    // An open query keeps the rows it has read, so it is closed and opened again to pick up the
    // new label.
    consulta->Close();
    consulta->Open();
}

} // namespace

void TGeraEtiquetaTesteira::atualizaRastreabilidade()
{
    if (etiqueta.Q_Rastreabilidade.isNull())
        return;
    naJanela([this] {
        // Errors stay inside the window call: a list that cannot be refreshed must not fail a
        // label that has already been handled.
        try {
            if (TConsultaJanela* q = etiqueta.Q_Rastreabilidade.data())
                reabre(q);
        } catch (const std::exception&) {
        }
    });
}

void TGeraEtiquetaTesteira::atualizaResumo()
{
    if (etiqueta.Q_Resumo.isNull())
        return;
    naJanela([this] {
        try {
            if (TConsultaJanela* q = etiqueta.Q_Resumo.data())
                reabre(q);
        } catch (const std::exception&) {
        }
    });
}

void TGeraEtiquetaTesteira::atualizaPallet()
{
    if (etiqueta.Q_BuscaPallet.isNull())
        return;
    bool falhou = false;
    naJanela([this, &falhou] {
        TConsultaJanela* q = etiqueta.Q_BuscaPallet.data();
        if (!q)
            return;
        // A failed Close is ignored and Open is still tried; only a failed Open is reported to the
        // user.
        try {
            q->Close();
        } catch (const std::exception&) {
        }
        try {
            q->Open();
        } catch (const std::exception&) {
            falhou = true;
        }
    });
    // Shown from the job thread: the message door brings it to the window by itself.
    if (falhou)
        mostraMensagem(QStringLiteral("Problemas com a impressão da Etiqueta Pallet!"), 20);
}

void TGeraEtiquetaTesteira::atualizaSaldoProducao()
{
    if (etiqueta.Q_SaldoProducao.isNull())
        return;
    naJanela([this] {
        try {
            TConsultaJanela* q = etiqueta.Q_SaldoProducao.data();
            if (!q)
                return;
            const QString campo = QStringLiteral("CODIGO_PRODUTO");
            // Read before reopening, which loses the current row; Locate then looks for the same
            // product in the fresh result.
            const QString produto = q->FieldValue(campo).toString();
            reabre(q);
            if (!produto.isEmpty())
                q->Locate(campo, produto);
            // A query left standing at its end has no current product, so it is closed.
            if (q->Eof())
                q->Close();
        } catch (const std::exception&) {
        }
    });
}

void TGeraEtiquetaTesteira::mostraConfirmacao()
{
    if (etiqueta.pnlConfirmaPesagem.isNull())
        return;
    naJanela([this] {
        try {
            if (TPainelJanela* p = etiqueta.pnlConfirmaPesagem.data())
                p->mostra();
        } catch (const std::exception&) {
        }
    });
}

void TGeraEtiquetaTesteira::ocultaConfirmacao()
{
    if (etiqueta.pnlConfirmaPesagem.isNull())
        return;
    // Errors are swallowed here as in mostraConfirmacao, so trouble with the panel does not stop
    // the remaining labels.
    naJanela([this] {
        try {
            if (TPainelJanela* p = etiqueta.pnlConfirmaPesagem.data())
                p->oculta();
        } catch (const std::exception&) {
        }
    });
}

} // namespace norva
