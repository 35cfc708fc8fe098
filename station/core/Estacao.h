#pragma once

#include "Balanca.h"
#include "BalancaEstacao.h"
#include "ContextoEstacao.h"
#include "EstadoEstacao.h"
#include "LotesEstacao.h"
#include "PesosEstacao.h"
#include "Registro.h"
#include "TarasEstacao.h"

#include <functional>
#include <memory>
#include <vector>

namespace norva {

class TExtensaoEstacao;
class TJanelaEstacao;

// The production label station without its widgets: what it does when it is created, shown,
// closed and destroyed, the parameters it loads, the operator's rights, the opening and
// closing of product entry, and the tares (taras).
class TEstacao
{
public:
    TEstacao(TJanelaEstacao& janela, TExtensaoEstacao& extensao);

    TJanelaEstacao& janela() { return m_janela; }
    TPesosEstacao& pesos() { return m_pesos; }
    TExtensaoEstacao& extensao() { return m_extensao; }
    const TContextoEstacao& contexto() const { return m_contexto; }
    void setContexto(const TContextoEstacao& contexto) { m_contexto = contexto; }

    void FormCreate();
    // The start-up. A start-up that stops (a missing parameter) leaves production locked and
    // entry closed, then lets the abort travel on.
    void FormShow();
    void FormClose();
    void FormDestroy();
    // Rows of the product grid for its height.
    static int linhasGradeProdutos(int altura) { return altura / 50 - 1; }

    // Production parameters of the company, then Q_ParametrosAfterOpen.
    void abreParametros(double codigoEmpresa);
    void Q_ParametrosAfterOpen();
    // The scales of this workstation for the company (qryBalanca).
    void abreBalancas(double codigoEmpresa);
    void apresentaTipoProcesso();
    void aplicaDireitosEstorno();
    // 1 opens product entry, 0 closes it.
    void Habilita_Desabilita_Botoes(int situacao);
    // The pieces field read-only (the lots, the labels or the line give the pieces), greyed,
    // or typed by the operator.
    void pecasSomenteLeitura(bool sim);
    void confirmaPesagemEstavel();
    // The confirmation of a weighing (the window's, once it exists); respostaBalanca: the
    // polled scale answered the weight request.
    std::function<void(bool respostaBalanca)> confirmaPesagem;

    // Production may start: this workstation has scales and the start-up completed.
    bool podeProduzir() const { return m_inicioConcluido && !qryBalanca.empty(); }
    // Enables F1 when production may start (after a line change in the same company).
    void liberaProducao();
    bool inicioConcluido() const { return m_inicioConcluido; }
    // Start-up steps that a line change runs again: the scales and peripherals of the
    // context's company, the user's standard-weight box, the factory code.
    void preparaBalancas();
    void verificaPesoPadraoUsuario();
    void verificaCodigoFabrica();
    // The box-number parameters of the line's company with the company's sif.
    void abreParametroNumeroEtiqueta();

    // The process type is neither deboning nor "embutidos" (where confirm stays available).
    bool origemSemConfirmacaoLivre() const;
    // The user's standard-weight flag: Null without an employee row.
    QVariant utilizaPesoPadrao() const;
    // The automatic-weighing default of the process type; miudosEIndustrializados says
    // whether "I" follows the giblets parameter too.
    bool pesagemAutomaticaPadrao(bool miudosEIndustrializados) const;
    bool protocoloConsulta() const { return estado.parametroPeriferico.protocoloBalancaPrix != 0; }
    bool usaArquivoBalanca() const { return !m_contexto.arquivo_balanca.isEmpty(); }

    TEstadoEstacao estado;
    TRegistro Q_Parametros;
    TRegistro Q_ParametroNumeroEtiqueta;
    // Product details (opened by product entry).
    TRegistro Q_DetalhesProduto;
    std::vector<TRegistro> qryBalanca;
    TTarasEstacao taras{*this};
    TBalancaEstacao balanca{*this};
    TLotesEstacao lotes{*this};
    // The scale string parser, from creation to destruction.
    std::unique_ptr<TBalanca> objBalanca;

private:
    void iniciaEstado();
    void fechaEntradaInicial();
    void selecionaFiltroProdutos();
    void bloqueiaProducao();

    TJanelaEstacao& m_janela;
    TPesosEstacao m_pesos{m_janela};
    TExtensaoEstacao& m_extensao;
    TContextoEstacao m_contexto;
    bool m_inicioConcluido = false;
};

// The product and, with an order, its item as the weighing cycle reads them.
void abreDetalhesProduto(TRegistro& detalhes, double ordemProducao, const QVariant& idItem,
                         const QString& codigoProduto, const QString& origem);

} // namespace norva
