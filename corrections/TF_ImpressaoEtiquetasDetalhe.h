#pragma once

#include "DialogosCorrecao.h"
#include "NumeroCaixa.h"
#include "ParametrizacaoPeriferico.h"
#include "TFilter5.h"

#include <functional>
#include <optional>

class QSerialPort;
class QToolButton;

namespace Ui {
class TF_ImpressaoEtiquetasDetalhe;
}

namespace norva {

class TComDataPacket;
class TJanelaEstacao;

// The box-number dialog of the corrections: the operator names a box (typed, scanned, by
// product or by pre-label), sees its details and gives the reason. The lookups and checks
// are TNumeroCaixa's; OK stays disabled until one of them accepted a box, and that box is
// what the dialog hands back.
class TF_ImpressaoEtiquetasDetalhe : public TFilter5
{
    Q_OBJECT

public:
    // Messages go to the station's message window through janela.
    TF_ImpressaoEtiquetasDetalhe(TJanelaEstacao& janela, QWidget* parent = nullptr);
    ~TF_ImpressaoEtiquetasDetalhe() override;

    TNumeroCaixa& numeroCaixa() { return m_numeroCaixa; }
    // A correction is in force: "Produto" stays disabled.
    bool correcaoEmCurso = true;
    // The station works with pre-weighing, or the line with an automated conveyor.
    bool utilizaPrePesagem = false;
    bool utilizaEsteiraAutomatizada = false;
    // How a reversal may name the box: "L" scanner only, "M" typed only, else both.
    QString formaLeitura;

    // The accepted box and the reason, after OK.
    std::optional<TCaixaInformada> resultado() const;

    QToolButton* B_ConfigScanner;

    void SpeedButton2Click() override;
    void SpeedButton1Click() override;
    // The manual lookup (leaving Edit1 or Edit4, the lookup button, F9).
    void executaPesquisa();
    // A packet from the scanner.
    void leitura(const QString& dados);

protected:
    bool FormKeyPress(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int resultado) override;

private:
    void conectaControles();
    void selecionaLeitor();
    void selecionaManual();
    void selecionaEntrada(TEntradaCaixa entrada);
    TEntradaCaixa entrada() const;
    void limpaDetalhes();
    void mostraDetalhes();
    void pesquisaMotivo(bool estorno);
    void pesquisaProduto();
    void configuraLeitor();
    void fechaLeitor();

    // A field left with the focus while the dialog is destroyed runs no lookup.
    void aoSair(QWidget* campo, std::function<void()> acao);

    Ui::TF_ImpressaoEtiquetasDetalhe* ui;
    bool m_destruindo = false;
    TNumeroCaixa m_numeroCaixa;
    TParametrizacaoPeriferico m_parametroPeriferico;
    QSerialPort* m_portaLeitor = nullptr;
    TComDataPacket* m_pacoteLeitor = nullptr;
};

} // namespace norva
