#pragma once

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace norva {

class TDatabase;

// A thread that runs label jobs of one kind (port or spooler) for one source database and
// one printer destination (ChaveDestino), one after another in the order they came, on a
// connection of its own: a stalled printer holds up only its own labels. The connection is
// opened like the source database at the first job and reopened only when it was lost;
// the source's statement lock is held only while its settings are copied, never across
// the connect.
class TTrabalhadorEtiquetas
{
public:
    enum class TTipo
    {
        Porta,
        Spool,
    };
    using TTarefa = std::function<void(TTrabalhadorEtiquetas&)>;

    // Queues the task on the worker of that kind, source and destination, started when
    // missing.
    static void enfileira(const QString& origem, TTipo tipo, const QString& destino,
                          TTarefa tarefa);
    // Stops every worker once its queue is empty and closes its connection; call with no
    // job queued or running (the module's exit, after the jobs ended).
    static void encerraTodos();

    TTrabalhadorEtiquetas(QString origem, TTipo tipo, const QString& destino);
    ~TTrabalhadorEtiquetas();
    TTrabalhadorEtiquetas(const TTrabalhadorEtiquetas&) = delete;
    TTrabalhadorEtiquetas& operator=(const TTrabalhadorEtiquetas&) = delete;

    // The worker's connection, registered under nomeConexao() for the worker's whole life:
    // opened when it is not connected, reopened when the server ended it. Throws when it
    // cannot be opened within the reconnection limit.
    TDatabase& conexao();
    // Reopens the connection when the server ended it; true when it did. While the server
    // refuses, tries again after a pause that doubles from 100 ms (at most 5 s) until the
    // setting Labels/ReconnectLimitMs (default 30000) has passed, then throws.
    bool reabreSePerdida();
    static int limiteReconexaoMs();
    // Told of every failed attempt to open a connection (tests follow a restart with it).
    using TObservadorReconexao = std::function<void(int tentativa)>;
    static TObservadorReconexao setObservadorReconexao(TObservadorReconexao observador);
    const QString& nomeConexao() const { return m_nome; }

private:
    void executa();
    void abre();
    void reconecta();

    QString m_origem;
    QString m_nome;
    // How the source was opened, as last read.
    QStringList m_parametros;
    QString m_info;
    std::unique_ptr<TDatabase> m_conexao;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<TTarefa> m_fila;
    bool m_parar = false;
    std::thread m_thread;
};

} // namespace norva
