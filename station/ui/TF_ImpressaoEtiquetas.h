#pragma once

#include "ConfirmacaoPesagem.h"
#include "EmissaoEtiqueta.h"
#include "EntradaProduto.h"
#include "Estacao.h"
#include "ExtensaoOrdem.h"
#include "JanelaWidgets.h"
#include "OrdemEntrada.h"
#include "TF_Single_Form5.h"

namespace Ui {
class TF_ImpressaoEtiquetas;
}

namespace norva {

class TExtensaoEstacao;
class TF_EtiquetasPendentes;
class TF_ImpressaoEtiquetasTara;
class TSessaoEstacao;

// "Saída da Produção": the production label station. The layout is the .ui file; the
// behaviour is TEstacao, reached from here through the event guard.
class TF_ImpressaoEtiquetas : public TF_Single_Form5
{
    Q_OBJECT

public:
    // The extension reaches the workflows built elsewhere; none leaves their controls inert.
    TF_ImpressaoEtiquetas(TSessaoEstacao& sessao, QWidget* parent = nullptr,
                          TExtensaoEstacao* extensao = nullptr);
    ~TF_ImpressaoEtiquetas() override;

    TEstacao& estacao() { return m_estacao; }
    TJanelaWidgets& controles() { return m_janela; }
    TExtensaoOrdem& extensaoOrdem() { return m_extensaoOrdem; }
    TEntradaProduto& entrada() { return m_entrada; }
    TEmissaoEtiqueta& emissao() { return m_emissao; }
    TConfirmacaoPesagem& confirmacao() { return m_confirmacao; }
    TF_ImpressaoEtiquetasTara* F_ImpressaoEtiquetasTara;

    // Handlers of the buttons and of the key map.
    void B_ProducaoClick();
    void btnProdutoClick();
    void BitBtn3Click();
    void B_LoteClick();
    void B_UltimaEtiquetaClick();
    void btnLerPreEtiquetaClick();
    void B_SegundaViaClick();
    void B_EstornoClick();
    // The list of boxes waiting for their label; opened by itself after the start-up when
    // the terminal has some, and whenever a label ends pending.
    void btnEtiquetasPendentesClick();
    void teclaF3();
    void teclaF4();
    void teclaF5();
    void teclaAltF6();
    void teclaF6();
    void teclaF7();
    void teclaAltF11();
    void teclaF12();

    void done(int resultado) override;

protected:
    bool FormKeyPress(QKeyEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void conectaControles();

    Ui::TF_ImpressaoEtiquetas* m_ui;
    TSessaoEstacao& m_sessao;
    // Order and product selection, then the extension given.
    TExtensaoOrdem m_extensaoOrdem;
    TExtensaoEstacao& m_extensao;
    TJanelaWidgets m_janela{this};
    TEstacao m_estacao{m_janela, m_extensao};
    TOrdemEntradaProducao m_ordemEntrada{m_extensaoOrdem.ordem()};
    TEntradaProduto m_entrada{m_estacao, m_ordemEntrada};
    TEmissaoEtiqueta m_emissao{m_estacao, m_entrada};
    TConfirmacaoPesagem m_confirmacao{m_estacao, m_entrada, m_ordemEntrada, m_emissao};
    bool m_mostrada = false;
    TF_EtiquetasPendentes* m_pendentes = nullptr;
};

// What the station reads of the login's session.
TContextoEstacao contextoDaSessao(TSessaoEstacao& sessao);

// The factory the login opens the station through.
QDialog* CriaF_ImpressaoEtiquetas(TSessaoEstacao& sessao, QWidget* dono);

} // namespace norva
