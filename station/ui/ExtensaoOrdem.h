#pragma once

#include "ContextoOrdem.h"
#include "ExtensaoEstacao.h"
#include "OrdemProducao.h"

#include <memory>

namespace norva {

class TEntradaProduto;
class TEstacao;
class TGrupoRastreabilidade;
class TJanelaEstacao;
class TLigacaoOrdem;
class TSessaoEstacao;
struct TControlesOrdem;

// The station window as the order search sees it, over the window's controls by name.
class TJanelaOrdemEstacao : public TJanelaOrdem
{
public:
    TJanelaOrdemEstacao(TJanelaEstacao& janela, TEstacao& estacao, TExtensaoEstacao& resto)
        : m_janela(janela), m_estacao(estacao), m_resto(resto)
    {
    }

    QString campoProduto() const override;
    bool campoProdutoHabilitado() const override;
    void defineCampoProduto(const QString& texto) override;
    void mensagem(const QString& texto, int fonte) override;
    void fechaEntrada() override;
    void bloqueiaCorrecoes() override;
    void mostraDataAbate(bool visivel, const std::optional<QDateTime>& data) override;
    void configuraPainelLoteAbate() override;
    bool identificaProdutoPorCodigoBarras() const override;
    bool reabreDetalhesProduto(double ordem, double item, const QString& codigo) override;
    void entradaProduto() override;
    void entraCampoProduto() override;
    void limpaProdutoEtiquetaInterna() override { m_resto.limpaEtiquetaInternaPendente(); }
    void defineEntrada(TEntradaProduto& entrada) { m_entrada = &entrada; }

private:
    TJanelaEstacao& m_janela;
    TEstacao& m_estacao;
    TExtensaoEstacao& m_resto;
    TEntradaProduto* m_entrada = nullptr;
};

// The station's extension with the order and product selection built in: the order list,
// the summary, the product grid and the product button go to TOrdemProducao and its glue,
// then (like everything else) on to the extension given.
class TExtensaoOrdem : public TExtensaoEstacao
{
public:
    TExtensaoOrdem(TExtensaoEstacao& resto, TJanelaEstacao& janela, TEstacao& estacao);
    ~TExtensaoOrdem() override;

    TOrdemProducao& ordem() { return m_ordem; }
    TGrupoRastreabilidade* grupoRastreabilidade() { return m_rastreabilidade; }
    TLigacaoOrdem* ligacao() { return m_ligacao.get(); }
    // The product field's handlers the grid, the search and the reader run.
    void ligaEntrada(TEntradaProduto& entrada) { m_janelaOrdem.defineEntrada(entrada); }
    // Once the window's controls exist; the traceability group starts hidden.
    void liga(TSessaoEstacao& sessao, const TControlesOrdem& controles,
              TGrupoRastreabilidade* rastreabilidade);
    // After a product entry: the traceability group follows piece control, and the
    // print-date switches follow the line, the order item, the operator and the reading.
    void preparaDataEtiqueta() override;
    // The traceability group, shown under piece control and read again for the product.
    void atualizaRastreabilidade();

    void abreOrdensProducao() override;
    void preparaLoteOrdem(int modo) override;
    void atualizarGridProdutosProcessos(const QString& terminal, int ordem, int filtro,
                                        const QVariant& processo) override;
    void BuscaResumoProducao() override;
    void btnProdutoClick() override;
    // For the item and product of the product details.
    void VerificaQuantidadeProduzida() override;

    void abreLeitorSerial() override { m_resto.abreLeitorSerial(); }
    void fechaLeitor() override { m_resto.fechaLeitor(); }
    void ajustaControlesPrePesagem() override { m_resto.ajustaControlesPrePesagem(); }
    void B_ProducaoClick() override { m_resto.B_ProducaoClick(); }
    void etiquetasPorQuantidade() override { m_resto.etiquetasPorQuantidade(); }
    std::optional<TTrocaLote> informaLote() override { return m_resto.informaLote(); }
    bool campoGradeLoteFocado() const override { return m_resto.campoGradeLoteFocado(); }
    bool identificaProdutoPorCodigoBarras() const override
    {
        return m_resto.identificaProdutoPorCodigoBarras();
    }
    bool produtoExigeLeituraEtiqueta() const override
    {
        return m_resto.produtoExigeLeituraEtiqueta();
    }
    bool conferenciaAssumePecas() const override { return m_resto.conferenciaAssumePecas(); }
    std::optional<TEtiquetaPorcionadoLida> etiquetaPorcionado() const override
    {
        return m_resto.etiquetaPorcionado();
    }
    void btnLerPreEtiquetaClick() override { m_resto.btnLerPreEtiquetaClick(); }
    int etiquetasInternasLidas() const override { return m_resto.etiquetasInternasLidas(); }
    void descartaEtiquetasInternas() override { m_resto.descartaEtiquetasInternas(); }
    bool etiquetaInternaPendente() const override { return m_resto.etiquetaInternaPendente(); }
    void limpaEtiquetaInternaPendente() override { m_resto.limpaEtiquetaInternaPendente(); }
    void abreGraficosImpressora() override { m_resto.abreGraficosImpressora(); }
    void b_palletClick() override { m_resto.b_palletClick(); }
    void b_reabrirpalletClick() override { m_resto.b_reabrirpalletClick(); }
    void verificaPalletCheio() override { m_resto.verificaPalletCheio(); }
    void B_UltimaEtiquetaClick() override { m_resto.B_UltimaEtiquetaClick(); }
    void B_SegundaViaClick() override { m_resto.B_SegundaViaClick(); }
    void B_EstornoClick() override { m_resto.B_EstornoClick(); }
    void b_EstornaUltimaEtiquetaClick() override { m_resto.b_EstornaUltimaEtiquetaClick(); }
    void criaControleParadas() override { m_resto.criaControleParadas(); }
    void iniciaControleParadas(double idLinhaProducao) override
    {
        m_resto.iniciaControleParadas(idLinhaProducao);
    }
    void b_pararClick() override { m_resto.b_pararClick(); }
    void registraAtividade() override { m_resto.registraAtividade(); }

private:
    TExtensaoEstacao& m_resto;
    TEstacao& m_estacao;
    TJanelaOrdemEstacao m_janelaOrdem;
    TOrdemProducao m_ordem;
    std::unique_ptr<TLigacaoOrdem> m_ligacao;
    TSessaoEstacao* m_sessao = nullptr;
    TGrupoRastreabilidade* m_rastreabilidade = nullptr;
};

} // namespace norva
