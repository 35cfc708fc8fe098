/*
 * Carries a label job from its queueing to its result. CriarEtq puts it on a worker; there
 * executaNoTrabalhador binds the worker's connection, Execute loops over the labels and finaliza
 * publishes the result. For a label that has something to record or print, the database work is
 * committed first, together with a pending mark when a box awaits its label. Rendered bytes are
 * sent only after that commit, and the delivery outcome decides whether the mark is cleared, kept
 * or the box cancelled. The flags m_caixaPendente and m_marcada carry that state between steps, so
 * their order matters. Window objects are touched through naJanela, which blocks the job thread
 * until the window thread has run the call.
 */
#include "GeraEtiquetaTesteira.h"

#include "EtiquetasPendentes.h"
#include "LayoutEngine.h"
#include "NumeracaoValidacao.h"
#include "TrabalhadorEtiquetas.h"

#include "Database.h"
#include "Exceptions.h"
#include "FixCriticalSection.h"
#include "Mensagens.h"
#include "ModuleSettings.h"
#include "Query.h"

#include <QDebug>
#include <condition_variable>
#include <deque>
#include <utility>

namespace norva {

namespace {

// Jobs alive in the process, so that the module can wait for them before it goes away.
std::mutex g_jobsLock;
// Notified with g_jobsLock held whenever g_jobsAtivos goes down; AguardaTodos waits on it.
TEspera g_jobsFim;
// Counts queued jobs as well as running ones, guarded by g_jobsLock.
int g_jobsAtivos = 0;

// Window calls waiting to run on the window thread, in the order they came.
struct TChamadaJanela
{
    // Not owned. It points at the caller's function, which stays valid because the caller blocks
    // in naJanela until feita is set.
    const std::function<void()>* funcao;
    // What the function threw on the window thread, carried back to be rethrown on the calling
    // one.
    std::exception_ptr erro;
    bool feita = false;
    std::mutex mutex;
    std::condition_variable cv;
};
std::mutex g_chamadasLock;
// Holds pointers into the stacks of blocked callers. An entry must be run once taken out, or its
// caller waits forever.
std::deque<TChamadaJanela*> g_chamadas;

// Drains the queue, so one posted event may serve several callers and the later events find
// nothing and return. Each call is taken out before it runs: if the function spins an event loop
// and this is entered again, no call runs twice.
void executaChamadas()
{
    for (;;) {
        TChamadaJanela* c = nullptr;
        {
            // Held only while taking an entry, so other threads can queue calls while a window
            // function runs.
            std::lock_guard guard(g_chamadasLock);
            if (g_chamadas.empty())
                return;
            c = g_chamadas.front();
            g_chamadas.pop_front();
        }
        try {
            (*c->funcao)();
        } catch (...) {
            c->erro = std::current_exception();
        }
        // The notification is sent with the lock held because the structure lives on the waiter's
        // stack: the waiter cannot see feita, return and destroy it before this block is done with
        // it.
        std::lock_guard guard(c->mutex);
        c->feita = true;
        c->cv.notify_one();
    }
}

} // namespace

// The label's transaction, reachable by the steps while it is open: a cancellation goes
// back to its savepoint and is committed with it.
class TGeraEtiquetaTesteira::TTransacaoEtiqueta : public TTransacao
{
public:
    // The base class opens on the job's current connection before the job learns of the
    // transaction, so the steps never see a half-built one.
    explicit TTransacaoEtiqueta(TGeraEtiquetaTesteira& job) : TTransacao(job.banco()), m_job(job)
    {
        m_job.m_transacao = this;
    }
    // Runs before the base destructor, so m_transacao is already null while the transaction itself
    // is being closed.
    ~TTransacaoEtiqueta() { m_job.m_transacao = nullptr; }
    TTransacaoEtiqueta(const TTransacaoEtiqueta&) = delete;
    TTransacaoEtiqueta& operator=(const TTransacaoEtiqueta&) = delete;

private:
    TGeraEtiquetaTesteira& m_job;
};

namespace {

// Between the commit and the printer's answer the box is the job's, not the pending list's.
class TEmImpressao
{
public:
    // With ativo false the guard does nothing at all, which is the case of a label that left no
    // mark.
    TEmImpressao(double id, bool ativo) : m_id(id), m_ativo(ativo)
    {
        if (m_ativo)
            TEtiquetasPendentes::EmImpressao(m_id, true);
    }
    ~TEmImpressao() { termina(); }
    TEmImpressao(const TEmImpressao&) = delete;
    TEmImpressao& operator=(const TEmImpressao&) = delete;
    // The printing is over: from here on the list shows the box if it keeps its mark.
    void termina()
    {
        // The exchange makes a second call harmless: after an explicit termina the destructor does
        // not report the end again.
        if (std::exchange(m_ativo, false))
            TEtiquetasPendentes::EmImpressao(m_id, false);
    }

private:
    double m_id;
    bool m_ativo;
};

} // namespace

// Runs the function on the window thread and returns when it is done. The caller is blocked
// meanwhile, so it must hold no lock the window thread could wait for. On the window thread
// itself, or without an application, the function runs directly, since queueing would wait for an
// event nobody handles.
void TGeraEtiquetaTesteira::naJanela(const std::function<void()>& funcao)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || naThreadDaJanela()) {
        funcao();
        return;
    }
    TChamadaJanela chamada;
    chamada.funcao = &funcao;
    {
        std::lock_guard guard(g_chamadasLock);
        g_chamadas.push_back(&chamada);
    }
    QMetaObject::invokeMethod(app, &executaChamadas, Qt::QueuedConnection);
    std::unique_lock lock(chamada.mutex);
    // The predicate covers the call that finished before this wait began, whose notification would
    // otherwise be missed.
    chamada.cv.wait(lock, [&chamada] { return chamada.feita; });
    if (chamada.erro)
        std::rethrow_exception(chamada.erro);
}

// The first savepoint of a transaction stays: a later call does not move it forward, so going back
// to it still undoes everything since that first point. Without an open transaction nothing
// happens.
void TGeraEtiquetaTesteira::marcaPontoSalvo()
{
    if (m_transacao && !m_transacao->temPontoSalvo())
        m_transacao->pontoSalvo();
}

// Fields of the incoming label that concern internal labels are reset whatever the caller set, and
// etqInterna has no effect. A blank database name, spaces included, falls back to "data_base".
TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(TEtiqueta etq, bool etqInterna,
                                             TImpressaoLayout imprime)
    : etiqueta(std::move(etq)), m_imprimeLayout(std::move(imprime))
{
    Q_UNUSED(etqInterna);
    etiqueta.Q_ParametrosAdicionais = nullptr;
    etiqueta.atualizarQuantidadeEtiquetasInternasImpressas = false;
    etiqueta.etiquetaInterna = false;
    const QString nome = etiqueta.dataBaseName.trimmed();
    dataBaseNameThread = nome.isEmpty() ? QStringLiteral("data_base") : nome;
}

TGeraEtiquetaTesteira::~TGeraEtiquetaTesteira() = default;

// The queued function holds its own reference, so the job lives until it has run even if the
// caller drops the returned pointer. The job is counted before it is queued; otherwise a fast
// worker could finish it first and bring the count below zero.
std::shared_ptr<TGeraEtiquetaTesteira>
TGeraEtiquetaTesteira::CriarEtq(TEtiqueta etq, bool etqInterna, TImpressaoLayout imprime)
{
    auto job =
        std::make_shared<TGeraEtiquetaTesteira>(std::move(etq), etqInterna, std::move(imprime));
    {
        std::lock_guard guard(g_jobsLock);
        ++g_jobsAtivos;
    }
    const auto tipo = job->etiqueta.usaSpoolImpressora ? TTrabalhadorEtiquetas::TTipo::Spool
                                                       : TTrabalhadorEtiquetas::TTipo::Porta;
    try {
        TTrabalhadorEtiquetas::enfileira(job->dataBaseNameThread, tipo, job->destino(),
                                         [job](TTrabalhadorEtiquetas& trabalhador) mutable {
                                             // The job's reference is dropped before the count
                                             // goes down: if it was the last one, the job is
                                             // destroyed before AguardaTodos can see zero and let
                                             // the module go.
                                             job->executaNoTrabalhador(trabalhador);
                                             job.reset();
                                             std::lock_guard guard(g_jobsLock);
                                             --g_jobsAtivos;
                                             g_jobsFim.notifica();
                                         });
    } catch (...) {
        // Nothing will run for a job that could not be queued, so its count is taken back here;
        // left in place, it would keep AguardaTodos waiting forever.
        std::lock_guard guard(g_jobsLock);
        --g_jobsAtivos;
        g_jobsFim.notifica();
        throw;
    }
    return job;
}

bool TGeraEtiquetaTesteira::AguardaTermino(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_fim.aguarda(
        lock, [this] { return m_finalizado; }, timeoutMs);
}

// Waits for the jobs first and ends the workers afterwards. g_jobsLock is released in between,
// because the closing step of a job takes it too.
void TGeraEtiquetaTesteira::AguardaTodos()
{
    {
        std::unique_lock lock(g_jobsLock);
        g_jobsFim.aguarda(
            lock, [] { return g_jobsAtivos == 0; }, -1);
    }
    TTrabalhadorEtiquetas::encerraTodos();
}

// Returns a copy taken under the mutex. Before finaliza has run it holds only the initial values,
// so call AguardaTermino first.
TGeraEtiquetaTesteira::TResultado TGeraEtiquetaTesteira::Resultado() const
{
    std::lock_guard guard(m_mutex);
    return m_resultado;
}

int TGeraEtiquetaTesteira::pausaConfirmacaoMs()
{
    return ModuleSettings::integer(setting::ConfirmationPauseMs);
}

// While the job is on its worker this is the worker's connection; outside that time it is looked
// up by name.
TDatabase& TGeraEtiquetaTesteira::banco() const
{
    return m_banco ? *m_banco : TDatabase::byName(dataBaseNameThread);
}

bool TGeraEtiquetaTesteira::reabreConexaoPerdida()
{
    return m_trabalhador && m_trabalhador->reabreSePerdida();
}

void TGeraEtiquetaTesteira::executaNoTrabalhador(TTrabalhadorEtiquetas& trabalhador)
{
    // Without a connection no label is attempted, but the job is still finalized, or whoever waits
    // in AguardaTermino would not be released.
    try {
        m_banco = &trabalhador.conexao();
        dataBaseNameThread = m_banco->databaseName();
    } catch (const std::exception& e) {
        mostraMensagem(mensagemFalha(e), 12);
        FprocessoTerminado = true;
        finaliza();
        return;
    }
    m_trabalhador = &trabalhador;
    try {
        TEtiquetasPendentes::AvisaSeHouver(*m_banco, etiqueta.nomeTerminal);
    } catch (const std::exception& e) {
        // The list waits for the next start or the station's button; the job goes on.
        qWarning().noquote() << "label job: pending labels could not be listed:" << e.what();
    }
    Execute();
    // The ties to the worker are cut before finaliza wakes the waiters, so nobody finds a finished
    // job still using the worker's connection.
    m_trabalhador = nullptr;
    m_banco = nullptr;
    finaliza();
}

// The program's own exceptions carry a QString and are read directly; what() of any other is taken
// as local 8-bit text.
QString TGeraEtiquetaTesteira::textoDoErro(const std::exception& e)
{
    const Exception* erro = dynamic_cast<const Exception*>(&e);
    return erro ? erro->message() : QString::fromLocal8Bit(e.what());
}

QString TGeraEtiquetaTesteira::mensagemFalha(const std::exception& e)
{
    return QStringLiteral("Problemas ao gerar Etiqueta Testeira! ") + QLatin1Char('\r') +
           textoDoErro(e);
}

// Result and flag are set under the same mutex, so a waiter that sees m_finalizado also sees the
// complete result.
void TGeraEtiquetaTesteira::finaliza()
{
    std::lock_guard guard(m_mutex);
    m_resultado = {etiqueta, validouEtq, etiquetaImpressa};
    m_finalizado = true;
    m_fim.notifica();
}

// Emits the labels one after another and settles what a failure left behind. A std::exception ends
// the whole job, not just its label, and goes no further than here.
void TGeraEtiquetaTesteira::Execute()
{
    // Port jobs hold their printer's job lock from before their first label to after their
    // last.
    std::unique_lock<TFixCriticalSection> trava(TFixCriticalSection::doDestino(destino()),
                                                std::defer_lock);
    // Spool jobs take no lock. The guard is declared outside the try, so a port job keeps its
    // printer through the failure handling as well.
    if (!etiqueta.usaSpoolImpressora)
        trava.lock();
    try {
        FprocessoTerminado = false;
        etiqueta.iteracaoEtiquetas = 0;
        iniciaStatus();
        // Zero or a negative quantity still emits one label.
        if (etiqueta.qtdEtiquetas < 1)
            etiqueta.qtdEtiquetas = 1;
        iniciaProgresso();
        for (int i = 0; i < etiqueta.qtdEtiquetas; ++i) {
            // Checked only between labels, so a label that was begun is carried through. From the
            // second label on there is no number to discard at this point, because emiteEtiqueta
            // draws it after this check.
            if (Terminated()) {
                // The station drew the first number before the job started.
                if (i == 0)
                    descartaNumero(QStringLiteral("Emissão interrompida antes do registro"));
                break;
            }
            if (!emiteEtiqueta())
                break;
        }
    } catch (const std::exception& e) {
        // The number is discarded first; descartaNumero swallows its own errors, so the
        // cancellation below is still reached.
        descartaNumero(mensagemFalha(e));
        // A box this label registered must not stay registered without its label.
        try {
            cancelaCaixaPendente(QStringLiteral("04-Falha na impressão"));
        } catch (const std::exception&) {
            avisaCaixaPendente();
        }
        // EAbort ends the job without this message, though the number was discarded and the box
        // dealt with as for other errors.
        if (!dynamic_cast<const EAbort*>(&e))
            mostraMensagem(mensagemFalha(e), 12);
    }
    FprocessoTerminado = true;
}

// Takes one label through number, validation, registration, printing and window updates. False
// ends the job quietly; true lets Execute go on, even after a label that was refused.
bool TGeraEtiquetaTesteira::emiteEtiqueta()
{
    reabreConexaoPerdida();
    TEtiqueta& e = etiqueta;
    ++e.iteracaoEtiquetas;
    // With 3 labels and a number supplied, the first keeps it and the second and third draw new
    // ones. "ISENTO", in any letter case, is kept for all of them.
    if (e.numeroCaixa.toUpper() != QLatin1String("ISENTO") &&
        (e.numeroCaixa.isEmpty() || e.iteracaoEtiquetas > 1))
        e.numeroCaixa = GeraNumeroCaixa();

    // These flags live in the job, so the previous label's outcome must be wiped before this one
    // starts.
    validouEtq = true;
    e.retornoValidacaoTesteira = true;
    m_caixaPendente = false;

    if (e.validaTesteira) {
        ValidaEtiqueta();
        if (!validouEtq)
            descartaNumero(QStringLiteral("Recusada na validação: ") + mensagemSincronizada);
        // For a raw material return the balance goes down before the refusal is looked at: 100
        // left and a net weight of 12.5 give 87.5. A refusal here ends the job, while other labels
        // just pass on to the next.
        if (e.etiquetaRetornoMateriaPrima) {
            e.pesoRetornoMateriaPrima -= e.pesoLiquido;
            e.qtdeEtiquetaRetorno -= 1;
            if (!validouEtq)
                return false;
        }
    }
    if (validouEtq && (e.geraLoteEntrada || e.atualizaLoteAbate == 1 || e.atualizaPrateleira ||
                       e.imprimeTesteira)) {
        if (!imprime())
            return false;
    }
    // The box is settled from here on. A failure in the window updates below must not make Execute
    // treat a labelled box as one still waiting.
    m_caixaPendente = false;
    e.retornoValidacaoTesteira = validouEtq;

    avancaProgresso();
    atualizaStatus();
    atualizaRastreabilidade();
    atualizaResumo();
    atualizaPallet();
    atualizaSaldoProducao();

    // When no print was asked for, passing validation is enough. Otherwise the value handed back
    // tells whether the label was printed, so a validated label that failed to print reports
    // false.
    if (validouEtq && (etiquetaImpressa || !e.imprimeTesteira))
        mostraConfirmacao();
    else
        e.retornoValidacaoTesteira = etiquetaImpressa;
    return true;
}

// Registers and commits before anything goes to the printer. A slow printer therefore holds no
// transaction open, and a station that dies while printing leaves the mark behind.
bool TGeraEtiquetaTesteira::imprime()
{
    TEtiqueta& e = etiqueta;
    TRenderizadas renderizadas;
    const bool estornada = registraNaTransacao(renderizadas);
    TEmImpressao emImpressao(e.idLoteEntradaGerado.toDouble(), m_marcada);
    // Told once the transaction is over: the operator's reading holds no lock.
    if (estornada)
        mostraMensagem(QStringLiteral("A Etiqueta ") + e.numeroCaixa +
                           QStringLiteral(" já passou pelo Estorno!"),
                       12);
    if (!validouEtq || !e.imprimeTesteira)
        return true;
    std::exception_ptr erro;
    const TEntrega entrega = enviaRenderizadas(renderizadas, erro);
    // Ended before concluiEntrega, which may open the pending list; the list would leave this box
    // out while it counted as being printed.
    emImpressao.termina();
    return concluiEntrega(entrega, erro);
}

// Success commits and so does EAbort, while any other error goes through desfazNaFalha first.
// Errors are always rethrown, so no printing follows them.
bool TGeraEtiquetaTesteira::registraNaTransacao(TRenderizadas& renderizadas)
{
    TTransacaoEtiqueta transacao(*this);
    bool estornada = false;
    try {
        estornada = passosNaTransacao(renderizadas);
    } catch (const EAbort&) {
        // The step's cancellation is part of the transaction.
        transacao.commit();
        throw;
    } catch (...) {
        desfazNaFalha(transacao);
        throw;
    }
    transacao.commit();
    return estornada;
}

bool TGeraEtiquetaTesteira::passosNaTransacao(TRenderizadas& renderizadas)
{
    TEtiqueta& e = etiqueta;
    if (e.geraLoteEntrada) {
        e.producao = 1;
        RegistraCaixa();
    }
    if (e.atualizaLoteAbate == 1)
        VinculaLotesAbate();
    if (validouEtq && e.atualizaPrateleira)
        ReservaPrateleira();
    const bool estornada = registraSegundaVia();
    // registraSegundaVia may just have cleared validouEtq, and then nothing is rendered. Rendering
    // happens inside the transaction so that the bytes can be stored with the mark; the savepoint
    // gives a cancellation asked for by the layout a place to go back to.
    if (validouEtq && e.imprimeTesteira && !m_imprimeLayout) {
        marcaPontoSalvo();
        renderizadas.feitas =
            renderiza(false, renderizadas.primaria) && renderiza(true, renderizadas.secundaria);
    }
    // A copy of an existing box gets no new mark unless a box is pending. When an external print
    // step does the printing, or rendering gave nothing, the mark is stored without bytes.
    if (m_caixaPendente && e.imprimeTesteira)
        marcaPendente(renderizadas);
    return estornada;
}

// Never throws a std::exception, so the caller can rethrow the original error. If the cancellation
// fails it is not committed. Both flags are cleared either way, leaving nothing for Execute to
// cancel or announce again.
void TGeraEtiquetaTesteira::desfazNaFalha(TTransacao& transacao)
{
    // Whatever the label did before the failure goes with its box: cancelled when the server
    // still has the transaction, never registered when it has not.
    try {
        if (m_caixaPendente) {
            CancelaImpressao(QStringLiteral("04-Falha na impressão"));
            transacao.commit();
        }
    } catch (const std::exception&) {
    }
    m_caixaPendente = false;
    m_marcada = false;
}

// True means one thing only: the box turned out to be reversed, and imprime tells the operator
// after the commit. False covers both a label that is no copy and a copy duly recorded.
bool TGeraEtiquetaTesteira::registraSegundaVia()
{
    const TEtiqueta& e = etiqueta;
    if (!validouEtq || !e.imprimeTesteira || !e.seta2ViaImpressa)
        return false;
    // The box may have been reversed since the station looked at it.
    if (!marcaSegundaVia(1)) {
        validouEtq = false;
        return true;
    }
    // Inserted only after the update found the box, so a reversed box gets no copy record.
    insereSegundaVia();
    return false;
}

void TGeraEtiquetaTesteira::marcaPendente(const TRenderizadas& renderizadas)
{
    std::vector<TEtiquetaRenderizada> guardadas;
    if (renderizadas.feitas)
        guardadas = {renderizadas.primaria, renderizadas.secundaria};
    TEtiquetasPendentes::Marca(banco(), etiqueta.idLoteEntradaGerado.toDouble(),
                               etiqueta.nomeTerminal, etiqueta.numeroCaixa, destino(), guardadas);
    // Set only once Marca has succeeded; from here on the later steps count on a mark being there
    // to clear.
    m_marcada = true;
}

// Sends the two labels and reports how far delivery got, keeping an exception in erro instead of
// throwing. If the first send throws, the result is Falhou; if the first is delivered and the
// second throws or fails, it is Incerta. When the first is itself uncertain, the second is not
// sent.
TEntrega TGeraEtiquetaTesteira::enviaRenderizadas(const TRenderizadas& renderizadas,
                                                  std::exception_ptr& erro)
{
    TEntrega entrega = TEntrega::Falhou;
    try {
        if (!m_imprimeLayout) {
            if (renderizadas.feitas)
                entrega = envia(renderizadas.primaria);
            // Once the first label may be on the box, nothing after it is a certain failure.
            if (entrega == TEntrega::Entregue) {
                entrega = TEntrega::Incerta;
                if (envia(renderizadas.secundaria) == TEntrega::Entregue)
                    entrega = TEntrega::Entregue;
            }
            etiquetaImpressa = entrega == TEntrega::Entregue;
        } else if (ImprimeLayoutEtiqueta(false)) {
            // The external step answers only yes or no, so a no for the first label counts as a
            // certain failure and a no for the second as uncertain.
            entrega = TEntrega::Incerta;
            if (ImprimeLayoutEtiqueta(true))
                entrega = TEntrega::Entregue;
        }
    } catch (...) {
        erro = std::current_exception();
    }
    return entrega;
}

// Settles the box before any stored error is rethrown. An uncertain delivery without error returns
// false and ends the job: if label 2 of 5 is uncertain, 3 to 5 are not emitted. A certain failure
// whose box could be cancelled returns true and the job goes on.
bool TGeraEtiquetaTesteira::concluiEntrega(TEntrega entrega, const std::exception_ptr& erro)
{
    switch (entrega) {
    case TEntrega::Entregue:
        entregue();
        break;
    case TEntrega::Incerta:
        // The box may carry its label: it stays in stock with its mark, for the operator.
        m_caixaPendente = false;
        // The list is opened only when this label left a mark, since otherwise it has nothing new
        // to show.
        if (std::exchange(m_marcada, false))
            abreListaPendentes();
        if (erro)
            std::rethrow_exception(erro);
        return false;
    case TEntrega::Falhou:
        try {
            // Undone also when the print step broke off with an error.
            if (etiqueta.seta2ViaImpressa)
                marcaSegundaVia(0);
            cancelaCaixaPendente(QStringLiteral("04-Falha na impressão"));
        } catch (const std::exception&) {
            // Also clears m_caixaPendente, so Execute's handler, which receives the rethrown
            // error, does not announce the same box twice.
            avisaCaixaPendente(true);
            throw;
        }
        break;
    }
    if (erro)
        std::rethrow_exception(erro);
    return true;
}

// Called from failure handling too, so its own database error must not replace the first one or
// skip the steps after it.
void TGeraEtiquetaTesteira::descartaNumero(const QString& motivo)
{
    try {
        DescartaNumeroCaixa(banco(), etiqueta.numeroCaixa, motivo);
    } catch (const std::exception&) {
        // The journal keeps the number without a reason: the station stopped short.
    }
}

// The first check spares the job thread a blocking trip to the window. The second, on the window
// thread, is needed because the window may have gone in between. The other window updates below
// follow the same pattern.
void TGeraEtiquetaTesteira::abreListaPendentes()
{
    if (etiqueta.ListaPendentes.isNull())
        return;
    naJanela([this] {
        if (TListaPendentesJanela* lista = etiqueta.ListaPendentes.data())
            lista->abre();
    });
}

// Clears the mark of the box that now has its label: this job's own box, or the existing box when
// a copy was printed. With neither there is no mark to clear.
void TGeraEtiquetaTesteira::entregue()
{
    double id = 0;
    if (m_marcada)
        id = etiqueta.idLoteEntradaGerado.toDouble();
    else if (etiqueta.seta2ViaImpressa && !etiqueta.idLoteEntrada.isNull())
        // A copy of a box whose first label is pending stands in for that label.
        id = etiqueta.idLoteEntrada.toDouble();
    else
        return;
    m_marcada = false;
    try {
        // banco() is called inside the function, so each run of it asks for the connection in use
        // at that moment.
        comReconexao([&] { TEtiquetasPendentes::Desmarca(banco(), id); });
    } catch (const std::exception&) {
        // Only reported, not thrown: an error leaving here would reach Execute, which would go on
        // to cancel a box that already carries its label.
        mostraMensagem(QStringLiteral("A etiqueta da caixa ") + etiqueta.numeroCaixa +
                           QStringLiteral(" foi impressa, mas a entrega não pôde ser registrada: "
                                          "a caixa aparece na lista de etiquetas pendentes."),
                       12);
    }
}

// Announces a box left without label, at most once, since the flag is cleared before anything
// else. Pass naoImpressa only when delivery certainly failed, because the mark then says that no
// label came out.
void TGeraEtiquetaTesteira::avisaCaixaPendente(bool naoImpressa)
{
    if (!m_caixaPendente)
        return;
    m_caixaPendente = false;
    const bool marcada = std::exchange(m_marcada, false);
    if (naoImpressa && marcada) {
        // The list tells the operator that no label can be on this box.
        try {
            const double id = etiqueta.idLoteEntradaGerado.toDouble();
            comReconexao([&] { TEtiquetasPendentes::NaoImpressa(banco(), id); });
        } catch (const std::exception&) {
        }
    }
    mostraMensagem(QStringLiteral("A caixa ") + etiqueta.numeroCaixa +
                       QStringLiteral(" está sem etiqueta e não pôde ser cancelada: reimprima "
                                      "ou cancele a caixa na lista de etiquetas pendentes."),
                   12);
    abreListaPendentes();
}

// Runs inside the label's transaction, so the record of the copy disappears if that is undone.
void TGeraEtiquetaTesteira::insereSegundaVia()
{
    TEtiqueta& e = etiqueta;
    TQuery q(banco());
    q.SQL() << QStringLiteral(" INSERT INTO NORVA_PCP.SEGUNDA_VIA ( ")
            << QStringLiteral("    ID_LOTE_ENTRADA, ")
            << QStringLiteral("    ID_MOTIVO_SEGUNDA_VIA, ") << QStringLiteral("    ESTACAO) ")
            << QStringLiteral(" VALUES ( ") << QStringLiteral("    :ID_LOTE_ENTRADA,  ")
            << QStringLiteral("    :ID_MOTIVO_SEGUNDA_VIA, ") << QStringLiteral("    :ESTACAO )");
    q.ParamByName(QStringLiteral("ID_LOTE_ENTRADA")).setAsFloatOrNull(e.idLoteEntrada);
    q.ParamByName(QStringLiteral("ID_MOTIVO_SEGUNDA_VIA")).setAsFloatOrNull(e.idMotivoSegundaVia);
    q.ParamByName(QStringLiteral("ESTACAO")).setAsString(e.nomeTerminal);
    q.ExecSQL();
}

// Sets or clears the copy flag by box number and tells whether a row was changed.
bool TGeraEtiquetaTesteira::marcaSegundaVia(int valor)
{
    TQuery q(banco());
    q.SQL() << QStringLiteral(" update /*PRG #8214*/ norva_pcp.lote_entrada ")
            << (valor == 1 ? QStringLiteral("    set segunda_via = 1 ")
                           : QStringLiteral("    set segunda_via = 0 "))
            << QStringLiteral("  where numero_caixa = :numero_caixa ");
    // Only setting the flag demands a box that is not reversed, with a null estorno counting as 0.
    // Clearing has no such condition, so the undo after a failed print also works on a box
    // reversed meanwhile.
    if (valor == 1)
        q.SQL() << QStringLiteral("    and coalesce(estorno, 0) = 0 ");
    q.ParamByName(QStringLiteral("numero_caixa")).setAsString(etiqueta.numeroCaixa);
    q.ExecSQL();
    return q.RowsAffected() > 0;
}

// What the layout engine asks of the job.
class TGeraEtiquetaTesteira::TGanchosLayout : public TLayoutEtiquetaHooks
{
public:
    explicit TGanchosLayout(TGeraEtiquetaTesteira& job) : m_job(job) {}
    void CancelaImpressao(const QString& motivo) override { m_job.CancelaImpressao(motivo); }
    void MarcaRegistroAbate() override { m_job.MarcaRegistroAbate(m_job.etiqueta); }

private:
    TGeraEtiquetaTesteira& m_job;
};

// The engine works on its own copies of the job's result fields. They are brought back on success
// and on error alike, so a message it set before breaking off is not lost.
bool TGeraEtiquetaTesteira::renderiza(bool secundaria, TEtiquetaRenderizada& saida)
{
    TGanchosLayout ganchos(*this);
    // m_layouts belongs to the job and is handed to each engine made here, so it outlives them.
    TLayoutEngine engine(
        etiqueta, banco(), ganchos,
        {etiquetaImpressa, Impressaodll, mensagemSincronizada, tamanhoFonteMsg, disparaSomErro},
        &m_layouts);
    // The engine's fields are the job's: copied back also when it breaks off.
    auto copiaDeVolta = [&] {
        const TResultadoLayoutEtiqueta& r = engine.resultado();
        etiquetaImpressa = r.etiquetaImpressa;
        Impressaodll = r.Impressaodll;
        mensagemSincronizada = r.mensagemSincronizada;
        tamanhoFonteMsg = r.tamanhoFonteMsg;
        disparaSomErro = r.disparaSomErro;
    };
    try {
        const bool renderizada = engine.Renderiza(secundaria, saida);
        copiaDeVolta();
        return renderizada;
    } catch (...) {
        copiaDeVolta();
        throw;
    }
}

// An uncertain delivery raises the error sound just like a failed one.
TEntrega TGeraEtiquetaTesteira::envia(const TEtiquetaRenderizada& saida)
{
    const TEntrega entrega = EnviaEtiqueta(saida);
    if (entrega != TEntrega::Entregue)
        disparaSomErro = true;
    return entrega;
}

// Uses the external print step when there is one; otherwise it renders in a transaction of its own
// and sends after the commit. The yes or no answer folds an uncertain delivery into false.
bool TGeraEtiquetaTesteira::ImprimeLayoutEtiqueta(bool secundaria)
{
    bool impressa = false;
    if (m_imprimeLayout) {
        impressa = m_imprimeLayout(*this, secundaria);
    } else {
        TEtiquetaRenderizada saida;
        {
            TTransacaoEtiqueta transacao(*this);
            impressa = renderiza(secundaria, saida);
            transacao.commit();
        }
        // Nothing is sent when rendering returned false.
        impressa = impressa && envia(saida) == TEntrega::Entregue;
    }
    etiquetaImpressa = impressa;
    return impressa;
}

void TGeraEtiquetaTesteira::mostraMensagem()
{
    MensagemPadrao(mensagemSincronizada, tamanhoFonteMsg, disparaSomErro);
}

void TGeraEtiquetaTesteira::mostraMensagem(const QString& texto, int tamanhoFonte, bool somErro)
{
    mensagemSincronizada = texto;
    tamanhoFonteMsg = tamanhoFonte;
    disparaSomErro = somErro;
    mostraMensagem();
}

void TGeraEtiquetaTesteira::iniciaStatus()
{
    if (etiqueta.BarraStatus.isNull())
        return;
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

// Moves one step for each label that gets this far, refused ones included, so the bar keeps pace
// with the quantity set as its maximum.
void TGeraEtiquetaTesteira::avancaProgresso()
{
    if (etiqueta.BarraProgressao.isNull())
        return;
    naJanela([this] {
        if (TBarraProgressao* barra = etiqueta.BarraProgressao.data())
            barra->definePosicao(barra->posicao() + 1);
    });
}

// The count is of labels attempted, not of those delivered: the third of 5 shows "3 de 5" even if
// it was refused.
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

// Closing and opening runs the query again. Either call may throw, and the callers catch it on the
// window thread.
void reabre(TConsultaJanela* consulta)
{
    consulta->Close();
    consulta->Open();
}

} // namespace

// Errors are swallowed inside the window call because naJanela would rethrow them here, and a
// failed refresh would then end the job although the label is done.
void TGeraEtiquetaTesteira::atualizaRastreabilidade()
{
    if (etiqueta.Q_Rastreabilidade.isNull())
        return;
    naJanela([this] {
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
    // Capturing falhou by reference works because naJanela returns only after the function has
    // run.
    naJanela([this, &falhou] {
        TConsultaJanela* q = etiqueta.Q_BuscaPallet.data();
        if (!q)
            return;
        // A failed close does not stop the attempt to open; only a failure to open is reported.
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
            // Read before the reopen, which loses the current row; the search afterwards puts the
            // operator back on the same product.
            const QString produto = q->FieldValue(campo).toString();
            reabre(q);
            if (!produto.isEmpty())
                q->Locate(campo, produto);
            // A query that stands at its end after the reload and search is left closed.
            if (q->Eof())
                q->Close();
        } catch (const std::exception&) {
        }
    });
}

// The pause length is read on the job thread and passed by value. A panel that fails to show is
// ignored, as the label is already settled.
void TGeraEtiquetaTesteira::mostraConfirmacao()
{
    if (etiqueta.pnlConfirmaPesagem.isNull())
        return;
    // The pause runs on the window: the next label does not wait for it.
    naJanela([this, pausa = pausaConfirmacaoMs()] {
        try {
            if (TPainelJanela* p = etiqueta.pnlConfirmaPesagem.data())
                p->mostraPor(pausa);
        } catch (const std::exception&) {
        }
    });
}

} // namespace norva
