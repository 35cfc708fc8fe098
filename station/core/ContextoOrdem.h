#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace norva {

// What the order search reads of the session and the window: the current line and step,
// the terminal. The window keeps it current on every line or step change.
struct TContextoOrdem
{
    double codigoEmpresa = 0;
    double idLinhaProducao = 0;
    QString tipoProcesso;
    bool permiteSelecionarOp = false;
    // The production-step panel is shown (the line has steps); idProcesso is the login's step.
    bool etapasVisiveis = false;
    double idProcesso = 0;
    QString nomeTerminal;

    // The step the order queries filter by: the login's step with the panel shown, else any.
    double processoFiltro() const { return etapasVisiveis ? idProcesso : 0; }
};

// The window as the order search sees it. Defaults do nothing, so that a test or a later
// Part overrides only what it needs.
class TJanelaOrdem
{
public:
    virtual ~TJanelaOrdem() = default;

    // The product field (Edit2), trimmed; and whether it takes input.
    virtual QString campoProduto() const { return {}; }
    virtual bool campoProdutoHabilitado() const { return false; }
    virtual void defineCampoProduto(const QString&) {}
    // The station message window with OK only.
    virtual void mensagem(const QString&, int /*fonte*/) {}
    // Habilita_Desabilita_Botoes(0).
    virtual void fechaEntrada() {}
    // The inactive default order: corrections disabled and the slaughter-date panel hidden.
    virtual void bloqueiaCorrecoes() {}
    // pnlDataAbate; a date puts it into cxDataAbateRep.
    virtual void mostraDataAbate(bool, const std::optional<QDateTime>& /*data*/) {}
    virtual void limpaProdutoEtiquetaInterna() {}
    // The slaughter-lot panel.
    virtual void configuraPainelLoteAbate() {}
    // The product entry (Edit2Exit) and the field's enter handling (Edit2Enter).
    virtual void entradaProduto() {}
    virtual void entraCampoProduto() {}
    // The product details for an order, item and product; false without a row.
    // The description goes to the product label.
    virtual bool reabreDetalhesProduto(double /*ordem*/, double /*item*/, const QString&)
    {
        return false;
    }
    virtual void atualizaDataProducao() {}
    // Label replication (labels by quantity).
    virtual int replicar() const { return 0; }
    virtual bool multiplasEtiquetas() const { return false; }
    // The replicated product has no other order: the quantity dialog stops, lamp off,
    // weights and product cleared (the message is shown by the caller).
    virtual void encerraReplicacao(bool /*multiplas*/) {}
    // Pallets: the pallet mode after the order list opened (off resets the pallet id);
    // the pallet label button of the current row.
    virtual void modoPallet(bool) {}
    virtual void mostraBotaoPallet(bool) {}
    // Readings: barcode identification of the product, and its EAN lookup.
    virtual bool identificaProdutoPorCodigoBarras() const { return false; }
    virtual void localizaProdutoPorEAN(const QString&) {}
    virtual void paraTimerLeitor() {}
    // The pre-label in force (0 for none).
    virtual double vPreEtiquetasID() const { return 0; }
};

} // namespace norva
