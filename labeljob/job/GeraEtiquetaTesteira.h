#pragma once

#include "Etiqueta.h"

#include "Espera.h"
#include "Exceptions.h"
#include "LayoutEngine.h"
#include "PrinterOutput.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace norva {

class TDatabase;
class TTransacao;
class TTrabalhadorEtiquetas;

// The label job: numbers, validates, registers and prints the labels of one request away
// from the window thread, and cancels in the database any box it registered but could not
// label.
//
// Lifetime: CriarEtq returns a shared handle and the job's thread holds another one while
// it runs; the thread lets go of its handle when the job ends ("the job releases itself"),
// and the object is freed when the last holder lets go. A window keeps the handle of the
// last job it started and may read processoTerminado, send the cancel request or wait for
// the end at any time, before or after the job ended, without ever touching a freed job.
//
// Database: a started job runs on the worker of its kind (port or spooler jobs) for the
// database the request names and the printer it prints to, one job after another, on the worker's
// own long-lived connection (dataBaseNameThread). Each label's database work (registration,
// slaughter lots, shelf, rendering) is one transaction committed before the label goes to the
// printer. A job that is constructed but not started runs its steps on the calling
// thread, on the database the request names (tests and the benchmark drive the steps that
// way).
//
// State: while the job runs its fields belong to its thread; a window reads Resultado(),
// a copy taken when the job ended.
//
// Window: the components of the request are touched only on the thread of the
// application object (the window thread), while the job waits; without an application
// object, or when the job already runs there, the calls are made directly.
class TGeraEtiquetaTesteira
{
public:
    // Renders and prints the primary (false) or secondary (true) layout of the current box;
    // true when printed or when there was nothing to print. An exception ends the job. A
    // replacement print step runs after the label's transaction was committed.
    using TImpressaoLayout = std::function<bool(TGeraEtiquetaTesteira& job, bool secundaria)>;

    // Starts a job on a copy of the request; the request's slaughter-lot list passes to
    // the job. imprime replaces the print step (tests); empty: the job's own.
    static std::shared_ptr<TGeraEtiquetaTesteira> CriarEtq(TEtiqueta etq, bool etqInterna,
                                                           TImpressaoLayout imprime = {});

    // A job that is not started (see above).
    TGeraEtiquetaTesteira(TEtiqueta etq, bool etqInterna, TImpressaoLayout imprime = {});
    ~TGeraEtiquetaTesteira();
    TGeraEtiquetaTesteira(const TGeraEtiquetaTesteira&) = delete;
    TGeraEtiquetaTesteira& operator=(const TGeraEtiquetaTesteira&) = delete;

    bool processoTerminado() const { return FprocessoTerminado.load(); }
    void setProcessoTerminado(bool valor) { FprocessoTerminado.store(valor); }

    // The cancel request; the job looks at it before each label.
    void Terminate() { m_cancelamento.store(true); }
    bool Terminated() const { return m_cancelamento.load(); }

    // Waits until the job has finished all its work (lock released); a negative timeout
    // waits for ever. On the window thread the job's window calls still run meanwhile (a
    // local event loop without user input). False when the time ran out.
    bool AguardaTermino(int timeoutMs = -1);
    static bool naThreadDaJanela()
    {
        const QCoreApplication* app = QCoreApplication::instance();
        return app && app->thread() == QThread::currentThread();
    }

    // Waits until every job of the process has ended and been released, then stops the
    // workers and closes their connections (module exit).
    static void AguardaTodos();

    // What a window reads once the job has ended: the job's request as the job left it and
    // the outcome of its last label. Empty before the end.
    struct TResultado
    {
        TEtiqueta etiqueta;
        bool validouEtq = false;
        bool etiquetaImpressa = false;
    };
    TResultado Resultado() const;

    // The confirmation pause after a good label, in milliseconds: the setting
    // Labels/ConfirmationPauseMs, 800 by default.
    static int pausaConfirmacaoMs();

    // The job body; runs once. Port jobs hold their printer's job lock for its whole length.
    void Execute();

    // Steps of one label.
    QString GeraNumeroCaixa();
    void ValidaEtiqueta();
    void RegistraCaixa();
    void VinculaLotesAbate();
    bool ReservaPrateleira();
    void MarcaRegistroAbate(const TEtiqueta& etq);
    void CancelaImpressao(const QString& motivo);
    bool ImprimeLayoutEtiqueta(bool secundaria);

    // The printer the job's labels go to (ChaveDestino).
    QString destino() const
    {
        return ChaveDestino(etiqueta.portaImpressora, etiqueta.usaSpoolImpressora);
    }

    // Shows mensagemSincronizada through the standard message window and waits for it.
    void mostraMensagem();
    // Sets the message fields and shows the message.
    void mostraMensagem(const QString& texto, int tamanhoFonte, bool somErro = true);

    bool validouEtq = false;
    bool etiquetaImpressa = false;
    bool Impressaodll = false;
    QString mensagemSincronizada;
    int tamanhoFonteMsg = 0;
    bool disparaSomErro = false;
    int quantidadeEtiquetasInternas = 0;
    TEtiqueta etiqueta;
    QString dataBaseNameThread;

private:
    friend class TValidacaoEtiqueta;

    // The error's own text, and the message of a step that failed with it.
    static QString textoDoErro(const std::exception& e);
    static QString mensagemFalha(const std::exception& e);
    // A registration step failed: the operator is told and the box cancelled with the step's
    // numbered reason; the label ends there.
    [[noreturn]] void cancelaPorFalha(const std::exception& erro, const QString& codigo);

    class TTransacaoEtiqueta;
    class TGanchosLayout;

    // The database of every statement of the job: the worker's connection once started,
    // otherwise the one dataBaseNameThread names.
    TDatabase& banco() const;
    bool emiteEtiqueta();
    // What a cancellation inside the label's transaction keeps: one savepoint per label,
    // taken after its box was registered or, without a box, before its rendering.
    void marcaPontoSalvo();
    // False when no box in stock has the number (a reversed box is not marked).
    bool marcaSegundaVia(int valor);
    void insereSegundaVia();
    bool imprime();
    // The label's layouts, rendered inside its transaction and sent after it.
    struct TRenderizadas
    {
        TEtiquetaRenderizada primaria;
        TEtiquetaRenderizada secundaria;
        bool feitas = false;
    };
    // The label's database work, committed; true when its box turned out reversed.
    bool registraNaTransacao(TRenderizadas& renderizadas);
    bool passosNaTransacao(TRenderizadas& renderizadas);
    void desfazNaFalha(TTransacao& transacao);
    bool registraSegundaVia();
    void marcaPendente(const TRenderizadas& renderizadas);
    TEntrega enviaRenderizadas(const TRenderizadas& renderizadas, std::exception_ptr& erro);
    // The box after its delivery: kept, cancelled or left to the operator.
    bool concluiEntrega(TEntrega entrega, const std::exception_ptr& erro);
    // Steps of the box's registration.
    void insereCaixa();
    void registraEvidencia();
    void vinculaEtiquetasInternas();
    void insereProducaoAutomatica();
    void cancelaCaixaPendente(const QString& motivo);
    void executaCancelamento(const QString& motivo);
    // The printer confirmed the label: the box's pending mark is cleared.
    void entregue();
    // A box left without its label and not cancelled: the operator is told which, and its
    // mark says when no label can have come out.
    void avisaCaixaPendente(bool naoImpressa = false);
    void abreListaPendentes();
    // The weighing ends before its box was registered: why, in the journal of drawn numbers.
    void descartaNumero(const QString& motivo);
    bool reabreConexaoPerdida();
    // Runs a statement outside the label's transaction again on a new session while the
    // session is what was lost, a few times at most.
    template <typename F> void comReconexao(F passo)
    {
        for (int tentativa = 0;; ++tentativa) {
            try {
                passo();
                return;
            } catch (const EDatabaseError&) {
                if (tentativa >= kRepeticoesReconexao || !reabreConexaoPerdida())
                    throw;
            }
        }
    }
    static constexpr int kRepeticoesReconexao = 3;
    void executaNoTrabalhador(TTrabalhadorEtiquetas& trabalhador);
    void finaliza();
    bool renderiza(bool secundaria, TEtiquetaRenderizada& saida);
    TEntrega envia(const TEtiquetaRenderizada& saida);

    // Runs funcao on the window thread while the job waits; its error comes back here. The
    // call and its end are handed over through the job's own queue and condition variable
    // (the window is only woken through Qt), so that a race detector sees every hand-over.
    static void naJanela(const std::function<void()>& funcao);
    void iniciaStatus();
    void iniciaProgresso();
    void avancaProgresso();
    void atualizaStatus();
    void atualizaRastreabilidade();
    void atualizaResumo();
    void atualizaPallet();
    void atualizaSaldoProducao();
    void mostraConfirmacao();

    std::atomic<bool> FprocessoTerminado{false};
    std::atomic<bool> m_cancelamento{false};
    TImpressaoLayout m_imprimeLayout;
    // The box this label registered and has neither printed nor cancelled yet.
    bool m_caixaPendente = false;
    // Its "label pending" mark was committed with it and is not cleared yet.
    bool m_marcada = false;
    TTrabalhadorEtiquetas* m_trabalhador = nullptr;
    // The worker's connection while the job runs on it.
    TDatabase* m_banco = nullptr;
    // The open transaction of the current label; null outside it.
    TTransacao* m_transacao = nullptr;
    // The line's factory code, company and box-number format, read once per job.
    struct TFormatoNumero
    {
        bool lido = false;
        bool fabricaLida = false;
        QString codigoFabrica;
        bool valido = false;
        QString formato;
        double imprimeEmpresa = 0;
    } m_formatoNumero;
    // The layouts the job has read, for its later labels.
    TLayoutsLidos m_layouts;
    mutable std::mutex m_mutex;
    TEspera m_fim;
    bool m_finalizado = false;
    TResultado m_resultado;
};

} // namespace norva
