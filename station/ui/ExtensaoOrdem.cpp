/*
 * Connects the order search to the station window and to the rest of the station's extension. The
 * window adapter turns the search's requests into control changes and station calls, while the
 * extension does the order part of an action first and then passes the same call to the extension
 * it wraps. Both work on the station's shared state and product details. The product field
 * handlers act only after ligaEntrada, and the product grid, the product button and the line and
 * step changes only after liga; until then those parts are skipped and the forwarding still
 * happens.
 */
#include "ExtensaoOrdem.h"

#include "DataEtiqueta.h"
#include "EntradaProduto.h"
#include "Estacao.h"
#include "GrupoRastreabilidade.h"
#include "Guarda.h"
#include "JanelaEstacao.h"
#include "LigacaoOrdem.h"
#include "Norva.h"
#include "RastreabilidadePecas.h"
#include "SessaoEstacao.h"
#include "TF_ImpressaoEtiquetas.h"
#include "Texto.h"
#include "TrocaLinha.h"

namespace norva {

QString TJanelaOrdemEstacao::campoProduto() const
{
    return Trim(m_janela.texto(TControle::Edit2));
}

bool TJanelaOrdemEstacao::campoProdutoHabilitado() const
{
    return m_janela.habilitado(TControle::Edit2);
}

void TJanelaOrdemEstacao::defineCampoProduto(const QString& texto)
{
    // Compared before writing, since afterwards the texts would match. The comparison uses the
    // untrimmed text, unlike campoProduto: a field holding " 123" that receives "123" counts as
    // changed and runs Edit2Change, while writing "123" over "123" does not.
    const bool mudou = m_janela.texto(TControle::Edit2) != texto;
    m_janela.defineTexto(TControle::Edit2, texto);
    // A code put into the field changes it as typing does.
    if (mudou && m_entrada)
        m_entrada->Edit2Change();
}

void TJanelaOrdemEstacao::entradaProduto()
{
    // Does nothing until defineEntrada has supplied the handlers.
    if (m_entrada)
        m_entrada->entradaProduto();
}

void TJanelaOrdemEstacao::entraCampoProduto()
{
    if (m_entrada)
        m_entrada->Edit2Enter();
}

void TJanelaOrdemEstacao::mensagem(const QString& texto, int fonte)
{
    m_janela.mensagemEstacao(texto, QString(), fonte, false);
}

void TJanelaOrdemEstacao::fechaEntrada()
{
    m_estacao.Habilita_Desabilita_Botoes(0);
}

void TJanelaOrdemEstacao::bloqueiaCorrecoes()
{
    for (TControle botao :
         {TControle::B_SegundaVia, TControle::B_Estorno, TControle::b_EstornaUltimaEtiqueta})
        m_janela.habilita(botao, false);
    m_janela.mostra(TControle::pnlDataAbate, false);
}

void TJanelaOrdemEstacao::mostraDataAbate(bool visivel, const std::optional<QDateTime>& data)
{
    // The date is set before the panel appears; without one, the control keeps its earlier date
    // even if the panel is shown.
    if (data)
        m_janela.defineData(TControle::cxDataAbateRep, data->date());
    m_janela.mostra(TControle::pnlDataAbate, visivel);
}

void TJanelaOrdemEstacao::configuraPainelLoteAbate()
{
    m_estacao.lotes.configuraPainelLoteAbate();
}

bool TJanelaOrdemEstacao::reabreDetalhesProduto(double ordem, double item, const QString& codigo)
{
    TRegistro& detalhes = m_estacao.Q_DetalhesProduto;
    // Refills the station's own Q_DetalhesProduto, which the quantity check, the traceability
    // group and the print-date rules below also read. If no row comes back the result is false and
    // Label5 keeps the earlier description.
    abreDetalhesProduto(detalhes, ordem, item, codigo, m_estacao.estado.Origem);
    if (detalhes.vazio())
        return false;
    m_janela.defineTexto(TControle::Label5, detalhes.texto(QStringLiteral("DESCRICAO")));
    return true;
}

bool TJanelaOrdemEstacao::identificaProdutoPorCodigoBarras() const
{
    return m_resto.identificaProdutoPorCodigoBarras();
}

// The window adapter must be built before m_ordem, which receives it; the declaration order of the
// members guarantees this. The adapter is given resto, so its calls go straight to the wrapped
// extension and do not pass through this class.
TExtensaoOrdem::TExtensaoOrdem(TExtensaoEstacao& resto, TJanelaEstacao& janela, TEstacao& estacao)
    : m_resto(resto), m_estacao(estacao), m_janelaOrdem(janela, estacao, resto),
      m_ordem(m_janelaOrdem)
{
    // The station's own fields follow the search, which the weighing cycle reads.
    QObject::connect(&m_ordem, &TOrdemProducao::ordemLocalizada, [this] {
        // The copy goes one way and happens when ordemLocalizada is emitted; between searches the
        // station keeps the values of the last one. The connection ends with m_ordem, a member of
        // this object, so the captured pointer stays valid for as long as it can be used.
        TEstadoEstacao& e = m_estacao.estado;
        e.generica = m_ordem.generica;
        e.codigo_produto_new = m_ordem.codigo_produto_new;
        e.codigo_produto_old = m_ordem.codigo_produto_old;
        e.id_item_tabela_pcp_new = m_ordem.id_item_tabela_pcp_new;
        e.id_item_tabela_pcp_old = m_ordem.id_item_tabela_pcp_old;
    });
}

// Defined here because destroying the unique_ptr needs the full TLigacaoOrdem, which the header
// only declares.
TExtensaoOrdem::~TExtensaoOrdem() = default;

void TExtensaoOrdem::liga(TSessaoEstacao& sessao, const TControlesOrdem& controles,
                          TGrupoRastreabilidade* rastreabilidade)
{
    // Only a pointer is kept, and the handlers below capture it too, so the session must outlive
    // this object. The traceability group may be null.
    m_sessao = &sessao;
    m_rastreabilidade = rastreabilidade;
    if (m_rastreabilidade)
        m_rastreabilidade->hide();
    m_ligacao = std::make_unique<TLigacaoOrdem>(m_ordem, sessao, m_janelaOrdem, controles);
    TSessaoEstacao* s = &sessao;
    // The context is built when the signal arrives, not when it is connected, so the session must
    // already hold the new line by then; the step change below works the same way.
    conecta(m_ligacao.get(), &TLigacaoOrdem::linhaAlterada, m_ligacao.get(),
            [this, s] { trocaLinha(m_estacao, m_ordem, contextoDaSessao(*s)); });
    conecta(m_ligacao.get(), &TLigacaoOrdem::processoAlterado, m_ligacao.get(),
            [this, s] { trocaProcesso(m_estacao, m_ordem, contextoDaSessao(*s)); });
}

void TExtensaoOrdem::abreOrdensProducao()
{
    // The glue's context and the slaughter-date permission are brought up to date before the list
    // opens, so that the search does not run with the previous values.
    if (m_ligacao)
        m_ligacao->atualizaContexto();
    m_ordem.permiteDataAbateImpresEtq = m_estacao.estado.v_permite_data_abate_impres_etq;
    m_ordem.abreOrdemProducao();
    m_resto.abreOrdensProducao();
}

void TExtensaoOrdem::preparaLoteOrdem(int modo)
{
    m_ordem.preparaLoteOrdem(modo);
    m_resto.preparaLoteOrdem(modo);
}

void TExtensaoOrdem::atualizarGridProdutosProcessos(const QString& terminal, int ordem, int filtro,
                                                    const QVariant& processo)
{
    if (m_ligacao) {
        // The sort order is limited to 0 to 2 before it becomes the enum: 5 turns into 2 and -1
        // into 0. The wrapped extension receives the number unchanged. An empty processo converts
        // to 0.
        m_ligacao->produtos().atualiza(m_ordem.Q_OrdemProducao().ordemAtual(), processo.toDouble(),
                                       filtro, terminal,
                                       TOrdemProdutosProcesso(qBound(0, ordem, 2)));
    }
    m_resto.atualizarGridProdutosProcessos(terminal, ordem, filtro, processo);
}

void TExtensaoOrdem::BuscaResumoProducao()
{
    m_ordem.BuscaResumoProducao(RetornaUsuario(), m_ordem.Q_OrdemProducao().ordemAtual());
    m_resto.BuscaResumoProducao();
}

void TExtensaoOrdem::btnProdutoClick()
{
    if (m_ligacao)
        m_ligacao->btnProdutoClick();
    m_resto.btnProdutoClick();
}

} // namespace norva

namespace norva {

void TExtensaoOrdem::VerificaQuantidadeProduzida()
{
    const TRegistro& detalhes = m_estacao.Q_DetalhesProduto;
    // Without an open product row there is no item to check, so only the wrapped extension's check
    // runs.
    if (detalhes.aberto() && !detalhes.vazio()) {
        m_ordem.VerificaQuantidadeProduzida(detalhes.numero(QStringLiteral("ID_ITEM_TABELA_PCP")),
                                            detalhes.numero(QStringLiteral("SEQUENCIAL_PRODUTO")));
    }
    m_resto.VerificaQuantidadeProduzida();
}

} // namespace norva

namespace norva {

void TExtensaoOrdem::atualizaRastreabilidade()
{
    const TEstadoEstacao& e = m_estacao.estado;
    const TRegistro& detalhes = m_estacao.Q_DetalhesProduto;
    if (!m_rastreabilidade)
        return;
    // Visibility follows piece control alone. With piece control on but no product row, the group
    // stays visible and is not read again.
    m_rastreabilidade->setVisible(e.controlePecas);
    if (e.controlePecas && detalhes.aberto() && !detalhes.vazio()) {
        m_rastreabilidade->mostra(
            abreRastreabilidadePecas(detalhes.texto(QStringLiteral("CODIGO_PRODUTO")),
                                     detalhes.numero(QStringLiteral("ID_ITEM_TABELA_PCP"))));
    }
}

void TExtensaoOrdem::preparaDataEtiqueta()
{
    TEstadoEstacao& e = m_estacao.estado;
    TJanelaEstacao& j = m_estacao.janela();
    const TRegistro& detalhes = m_estacao.Q_DetalhesProduto;
    const bool comDetalhes = detalhes.aberto() && !detalhes.vazio();
    atualizaRastreabilidade();

    TEntradaDataEtiqueta entrada;
    entrada.tipoProcessoTendal = m_estacao.contexto().v_origem == u"T";
    // Only the value 1 grants the permission; an empty field converts to 0 and refuses it, as does
    // a session not yet linked.
    entrada.linhaPermiteAlterarData =
        m_sessao && m_sessao->linha(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD")).toDouble() == 1;
    entrada.dataEtiquetaInformadaOp = m_ordem.data_etiqueta_informada_op;
    entrada.permiteAlterarDataImpressa = permiteAlterarDataImpressa();
    entrada.dataProducaoDataAbate = e.dataAbateComoProducao;
    entrada.leituraEtiquetaPorcionado = e.leituraEtiquetaPorcionado;
    // Without a product row the slaughter date stays at its default, and the rules are still
    // evaluated with the other inputs.
    if (comDetalhes)
        entrada.dataAbateProduto = detalhes.valor(QStringLiteral("DATA_ABATE"));
    entrada.dataServidor = DataServidor();
    // The namespace is required: inside this method the plain name would find the member itself,
    // which hides the free function that applies the rules.
    const TDataEtiqueta r = norva::preparaDataEtiqueta(entrada);

    j.habilita(TControle::Checkbox_Data, r.checkboxDataHabilitado);
    j.marca(TControle::Checkbox_Data, r.checkboxDataMarcado);
    // An absent production date leaves the date field as it is.
    if (r.dataProducao)
        j.defineData(TControle::AdrockDateTimeEdit1, r.dataProducao->date());
    // A fixed date locks the field and marks cbDataFixa; otherwise both controls are left
    // untouched here.
    if (r.dataFixada) {
        j.habilita(TControle::AdrockDateTimeEdit1, false);
        j.marca(TControle::cbDataFixa, true);
    }
}

} // namespace norva
