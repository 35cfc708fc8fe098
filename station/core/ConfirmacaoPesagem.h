#pragma once

#include <QString>
#include <QTimer>

#include <functional>

namespace norva {

class TEmissaoEtiqueta;
class TEntradaProduto;
class TEstacao;
class TOrdemEntrada;

// The confirmation of a weighing (BitBtn3, F5, a stable weight confirming itself, the polled
// scale's answer): its checks and messages in order, the label of the weighing, and the steps
// that re-arm the window for the next one. One stable weight gives one box: a confirmation
// that issued leaves the scale waiting for a new weighing, and a call arriving while one runs
// (a scale packet inside a message's event loop) is ignored.
class TConfirmacaoPesagem
{
public:
    // Interval of TimerEtiquetaLida: the polled scale is asked again after it.
    static constexpr int kRearmePrt1Ms = 4000;

    TConfirmacaoPesagem(TEstacao& estacao, TEntradaProduto& entrada, TOrdemEntrada& ordem,
                        TEmissaoEtiqueta& emissao);

    // respostaBalanca: the polled scale answered the weight request.
    void BitBtn31Click(bool respostaBalanca = false);

    // The polled scale's re-arm: BitBtn3 stays disabled until it fires.
    QTimer& timerRearme() { return m_rearme; }
    // Issues the label of the confirmed weighing; by default the station's label request.
    std::function<QString(int qtdEtq)> imprimeEtiqueta;

private:
    enum class Fim
    {
        // The closing steps follow.
        Fechamento,
        // Only the end steps.
        Interrompida,
    };

    Fim ciclo();
    void releOrdem();
    bool verificacoes();
    Fim pesagem();
    bool verificaDataImpressao();
    void emiteEtiquetas();
    void etiquetasMultiplas();
    void rearmaLeitura();
    void limpaPorcionado();
    void passosFinais();
    void passosFechamento();
    // A check failed: focus back to the product.
    void recusa();

    TEstacao& m_estacao;
    TEntradaProduto& m_entrada;
    TOrdemEntrada& m_ordem;
    TEmissaoEtiqueta& m_emissao;
    QTimer m_rearme;
    bool m_emCurso = false;
};

} // namespace norva
