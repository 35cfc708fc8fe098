#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace norva {

// A portioned-product label read into the product field: its net weight and pieces.
struct TEtiquetaPorcionadoLida
{
    double pesoLiquido = 0;
    double pecas = 0;
};

// What the change-of-lot dialog hands back: the lot fields it wrote when the typed number was
// valid, the typed number, whether it was confirmed and whether the change is for good.
struct TTrocaLote
{
    bool confirmado = false;
    bool loteValido = false;
    QString numeroDigitado;
    bool definitivo = false;
    double parametroLote = 0;
    double validaQtdePeca = 0;
    bool validaPesoMinimoMaximo = false;
    QString descricao;
};

// Where the station reaches workflows built elsewhere: the readers, the order and
// product, the lots and the weighing cycle, and the pallets, readings, quantity, corrections,
// stops, graphics and balance windows. Every default does nothing (or answers "not handled"),
// so that their controls exist under their names and stay inert until they are built.
class TExtensaoEstacao
{
public:
    virtual ~TExtensaoEstacao() = default;

    // Readers.
    virtual void abreLeitorSerial() {}
    virtual void fechaLeitor() {}

    // Order, product, lots and the weighing cycle.
    virtual void abreOrdensProducao() {}
    virtual void preparaLoteOrdem(int /*modo*/) {}
    virtual void atualizarGridProdutosProcessos(const QString& /*terminal*/, int /*ordem*/,
                                                int /*filtro*/, const QVariant& /*processo*/)
    {
    }
    virtual void BuscaResumoProducao() {}
    // The traceability group and the print-date switches after a product.
    virtual void preparaDataEtiqueta() {}
    virtual void ajustaControlesPrePesagem() {}
    virtual void VerificaQuantidadeProduzida() {}
    virtual void B_ProducaoClick() {}
    virtual void btnProdutoClick() {}
    // The labels-by-quantity window of a multiple-label confirmation, shown modally.
    virtual void etiquetasPorQuantidade() {}
    // The change-of-lot dialog, shown modally; nothing when it is not built.
    virtual std::optional<TTrocaLote> informaLote() { return {}; }
    virtual bool campoGradeLoteFocado() const { return false; }

    // Readings.
    virtual bool identificaProdutoPorCodigoBarras() const { return false; }
    virtual bool produtoExigeLeituraEtiqueta() const { return false; }
    // The internal-label check takes over the piece count (F3).
    virtual bool conferenciaAssumePecas() const { return false; }
    virtual std::optional<TEtiquetaPorcionadoLida> etiquetaPorcionado() const { return {}; }
    virtual void btnLerPreEtiquetaClick() {}
    // The internal labels read for the product in the field, and the 22-character code of
    // one read but not yet taken by product entry.
    virtual int etiquetasInternasLidas() const { return 0; }
    virtual void descartaEtiquetasInternas() {}
    virtual bool etiquetaInternaPendente() const { return false; }
    virtual void limpaEtiquetaInternaPendente() {}

    // Graphics: the printer-graphics list, reopened after each product.
    virtual void abreGraficosImpressora() {}

    // Pallets.
    virtual void b_palletClick() {}
    virtual void b_reabrirpalletClick() {}
    // Before a box of an item with pallet labels: a full open pallet is concluded, its label
    // printed and a new one opened.
    virtual void verificaPalletCheio() {}

    // Corrections.
    virtual void B_UltimaEtiquetaClick() {}
    virtual void B_SegundaViaClick() {}
    virtual void B_EstornoClick() {}
    virtual void b_EstornaUltimaEtiquetaClick() {}

    // Stops.
    virtual void criaControleParadas() {}
    virtual void iniciaControleParadas(double /*idLinhaProducao*/) {}
    virtual void b_pararClick() {}
    // The operator confirmed a weighing: activity the stop control watches.
    virtual void registraAtividade() {}
};

// The extension of a station with none of those workflows.
TExtensaoEstacao& extensaoVazia();

} // namespace norva
