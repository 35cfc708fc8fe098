/*
 * Runs label tasks on background threads, one for each source, kind and destination, kept in a
 * registry under a single lock. enfileira() finds or creates the worker, queues the task under
 * that worker's own mutex and wakes its thread. The thread hands its worker to the task, which
 * gets the database from conexao(); that opens or tests the connection and leaves repeated
 * attempts to reconecta(). The connection members have no lock, so they rely on being used from
 * the worker's thread.
 */
#include "TrabalhadorEtiquetas.h"

#include "Database.h"
#include "Exceptions.h"
#include "ModuleSettings.h"
#include "SessionSetup.h"

#include <QHash>
#include <algorithm>
#include <chrono>
#include <libpq-fe.h>
#include <utility>

namespace norva {

namespace {

// Guards the registry and the reconnection observer alike, so nothing that may take it again can
// run while it is held.
std::mutex g_trabalhadoresLock;

QHash<QString, std::shared_ptr<TTrabalhadorEtiquetas>>& trabalhadores()
{
    static QHash<QString, std::shared_ptr<TTrabalhadorEtiquetas>> todos;
    return todos;
}

TTrabalhadorEtiquetas::TObservadorReconexao& observadorReconexao()
{
    static TTrabalhadorEtiquetas::TObservadorReconexao observador;
    return observador;
}

QString sufixo(TTrabalhadorEtiquetas::TTipo tipo)
{
    return tipo == TTrabalhadorEtiquetas::TTipo::Porta ? QStringLiteral("#etiquetaPorta")
                                                       : QStringLiteral("#etiquetaSpool");
}

} // namespace

void TTrabalhadorEtiquetas::enfileira(const QString& origem, TTipo tipo, const QString& destino,
                                      TTarefa tarefa)
{
    std::shared_ptr<TTrabalhadorEtiquetas> t;
    {
        std::lock_guard guard(g_trabalhadoresLock);
        // The source is upper-cased, so "base" and "BASE" share one worker; the destination is
        // compared as written.
        const QString chave = origem.toUpper() + sufixo(tipo) + QLatin1Char(':') + destino;
        t = trabalhadores().value(chave);
        if (!t) {
            t = std::make_shared<TTrabalhadorEtiquetas>(origem, tipo, destino);
            trabalhadores().insert(chave, t);
        }
    }
    {
        std::lock_guard guard(t->m_mutex);
        t->m_fila.push_back(std::move(tarefa));
    }
    t->m_cv.notify_one();
}

void TTrabalhadorEtiquetas::encerraTodos()
{
    QHash<QString, std::shared_ptr<TTrabalhadorEtiquetas>> todos;
    {
        std::lock_guard guard(g_trabalhadoresLock);
        // Swapping empties the registry under the lock but leaves the joins for after it. A worker
        // still draining its queue may fail to connect and take this lock in reconecta(), so
        // joining while holding it would deadlock.
        todos.swap(trabalhadores());
    }
    // Each one finishes its queue, closes its connection and ends with its destructor.
    todos.clear();
}

TTrabalhadorEtiquetas::TTrabalhadorEtiquetas(QString origem, TTipo tipo, const QString& destino)
    : m_origem(std::move(origem)), m_nome(m_origem + sufixo(tipo) + QLatin1Char(':') + destino)
{
    m_thread = std::thread([this] { executa(); });
}

TTrabalhadorEtiquetas::~TTrabalhadorEtiquetas()
{
    {
        std::lock_guard guard(m_mutex);
        // Set under the mutex, or the thread could test the condition, miss the change and sleep
        // through the notification.
        m_parar = true;
    }
    m_cv.notify_one();
    m_thread.join();
}

void TTrabalhadorEtiquetas::executa()
{
    TDatabase::setThreadDefaultName(m_nome);
    for (;;) {
        TTarefa tarefa;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return m_parar || !m_fila.empty(); });
            // The wait ends on stop or on work, so an empty queue here means stop. With three
            // tasks queued at the stop, all three still run first.
            if (m_fila.empty())
                break;
            tarefa = std::move(m_fila.front());
            m_fila.pop_front();
        }
        // Runs unlocked, so new tasks can be queued meanwhile. A task must handle its own
        // exceptions: one leaving the thread function would end the process.
        tarefa(*this);
    }
    m_conexao.reset();
    TDatabase::setThreadDefaultName({});
}

void TTrabalhadorEtiquetas::abre()
{
    try {
        // The source belongs to the window thread: its settings are read under its lock,
        // and the lock is let go before the slow part.
        TDatabase& origem = TDatabase::byName(m_origem);
        std::lock_guard guard(origem.statementLock());
        m_parametros = origem.params();
        m_info = origem.connInfo();
    } catch (const EDatabaseError&) {
        // A source that lost its own session still named the server: as it was last read.
        if (m_info.isEmpty())
            throw;
    }
    // Created once and reopened afterwards, so a reference got from conexao() outlives a
    // reconnection.
    if (!m_conexao) {
        m_conexao = std::make_unique<TDatabase>(m_nome);
        m_conexao->afterConnect = Database1AfterConnect;
    }
    m_conexao->setParams(m_parametros);
    m_conexao->open(m_info);
}

int TTrabalhadorEtiquetas::limiteReconexaoMs()
{
    return ModuleSettings::integer(setting::ReconnectLimitMs);
}

TTrabalhadorEtiquetas::TObservadorReconexao
TTrabalhadorEtiquetas::setObservadorReconexao(TObservadorReconexao observador)
{
    std::lock_guard guard(g_trabalhadoresLock);
    return std::exchange(observadorReconexao(), std::move(observador));
}

void TTrabalhadorEtiquetas::reconecta()
{
    using Relogio = std::chrono::steady_clock;
    const auto limite = Relogio::now() + std::chrono::milliseconds(limiteReconexaoMs());
    auto pausa = std::chrono::milliseconds(100);
    for (int tentativa = 1;; ++tentativa) {
        try {
            abre();
            return;
        } catch (const EDatabaseError&) {
            TObservadorReconexao observador;
            {
                std::lock_guard guard(g_trabalhadoresLock);
                // Copied out so that the observer runs unlocked and may itself call
                // setObservadorReconexao().
                observador = observadorReconexao();
            }
            if (observador)
                observador(tentativa);
            // A restarting server takes seconds: the pause grows until the limit.
            if (Relogio::now() + pausa > limite)
                throw;
            std::this_thread::sleep_for(pausa);
            // With a limit of 30000 ms and attempts that fail at once, the pauses run 100, 200,
            // 400, 800, 1600, 3200 and then 5000 four times, 26300 ms in all; the next would pass
            // the limit, so the eleventh failure is thrown.
            pausa = std::min(pausa * 2, std::chrono::milliseconds(5000));
        }
    }
}

TDatabase& TTrabalhadorEtiquetas::conexao()
{
    if (!m_conexao || !m_conexao->connected())
        reconecta();
    else
        reabreSePerdida();
    return *m_conexao;
}

bool TTrabalhadorEtiquetas::reabreSePerdida()
{
    if (!m_conexao)
        return false;
    PGconn* c = m_conexao->handle();
    // Reads what the server may have said since (a terminated session closes its
    // socket) without waiting and without a round trip.
    if (c && PQconsumeInput(c) == 1 && PQstatus(c) == CONNECTION_OK)
        return false;
    reconecta();
    return true;
}

} // namespace norva
