/*
 * Connects the order, line, step and product controls of the station window to the session and the
 * order search. A choice of line or step moves the session's current row, copies the session into
 * m_ordem.contexto, emits a signal and then reloads the product grid from that context. Products
 * picked in the grid or the search dialog are written to the product field and handed to the
 * window's product entry. Controls are optional, and a missing one leaves its part unconnected.
 */
#include "LigacaoOrdem.h"

#include "Guarda.h"
#include "Mensagens.h"
#include "Norva.h"
#include "OrdemProducao.h"
#include "PesquisaProduto.h"
#include "ProdutoProcessoDelegate.h"
#include "SessaoEstacao.h"
#include "TF_PesquisaGlobal5.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QTableView>

namespace norva {

namespace {

// Matches both type and object name, so a control that has the name but another class also comes
// back null.
template <typename T> T* achado(QWidget* janela, const char* nome)
{
    return janela->findChild<T*>(QString::fromLatin1(nome));
}

} // namespace

TControlesOrdem TControlesOrdem::de(QWidget* janela)
{
    TControlesOrdem c;
    c.cmbPrioridadeOP = achado<QComboBox>(janela, "cmbPrioridadeOP");
    c.DBLookupComboBox2 = achado<QComboBox>(janela, "DBLookupComboBox2");
    c.cmbProcessoDetalhe = achado<QComboBox>(janela, "cmbProcessoDetalhe");
    c.cmbItens = achado<QComboBox>(janela, "cmbItens");
    c.cmbClassificar = achado<QComboBox>(janela, "cmbClassificar");
    c.ctrlProdutos = achado<QListView>(janela, "ctrlProdutos");
    c.DBCtrlGrid3 = achado<QTableView>(janela, "DBCtrlGrid3");
    c.SpeedButton1 = achado<QAbstractButton>(janela, "SpeedButton1");
    c.btnProduto = achado<QAbstractButton>(janela, "btnProduto");
    c.Edit2 = achado<QLineEdit>(janela, "Edit2");
    c.pnlProcesso = achado<QWidget>(janela, "pnlProcesso");
    return c;
}

// Keeps references to ordem, sessao and janela, which must therefore outlive this object.
TLigacaoOrdem::TLigacaoOrdem(TOrdemProducao& ordem, TSessaoEstacao& sessao, TJanelaOrdem& janela,
                             const TControlesOrdem& controles, QObject* parent)
    : QObject(parent), m_ordem(ordem), m_sessao(sessao), m_janela(janela), m_c(controles)
{
    if (QComboBox* op = m_c.cmbPrioridadeOP) {
        op->setModel(&m_ordem.Q_OrdemProducao());
        op->installEventFilter(this);
        // The model drives the selector here. setCurrentIndex does not emit activated, so
        // following the model does not run the selection handler below.
        connect(&m_ordem.Q_OrdemProducao(), &TOrdensModel::atualAlterado, op,
                [op](int linha) { op->setCurrentIndex(linha); });
        connect(&m_ordem, &TOrdemProducao::seletorHabilitadoAlterado, op, &QWidget::setEnabled);
        // Stays disabled until seletorHabilitadoAlterado reports otherwise.
        op->setEnabled(false);
        conecta(op, &QComboBox::activated, this, [this](int linha) {
            // The click handler goes first: the close-up step may reload the grid from the model's
            // current order and then emits ordemEscolhida.
            m_ordem.cmbPrioridadeOPClick(linha);
            cmbPrioridadeOPCloseUp(linha);
        });
    }
    if (QComboBox* linhas = m_c.DBLookupComboBox2) {
        linhas->setModel(&m_sessao.Q_Linha());
        // Should the field's index come back negative, column 0 is shown instead.
        linhas->setModelColumn(
            qMax(0, m_sessao.Q_Linha().indiceCampo(QStringLiteral("DESCRICAO"))));
        linhas->setCurrentIndex(m_sessao.linhaAtual());
        linhas->installEventFilter(this);
        conecta(linhas, &QComboBox::activated, this,
                [this](int linha) { DBLookupComboBox2CloseUp(linha); });
    }
    if (QComboBox* etapas = m_c.cmbProcessoDetalhe) {
        etapas->setModel(&m_sessao.Q_Processo());
        etapas->setModelColumn(
            qMax(0, m_sessao.Q_Processo().indiceCampo(QStringLiteral("DESCRICAO_PROCESSO"))));
        etapas->setCurrentIndex(m_sessao.processoAtual());
        etapas->installEventFilter(this);
        conecta(etapas, &QComboBox::activated, this,
                [this](int linha) { cmbProcessoDetalheCloseUp(linha); });
    }
    // cmbItens and cmbClassificar do nothing while the step panel is hidden.
    for (QComboBox* filtro : {m_c.cmbItens, m_c.cmbClassificar}) {
        if (filtro) {
            conecta(filtro, &QComboBox::activated, this, [this] {
                if (m_c.pnlProcesso && m_c.pnlProcesso->isVisible())
                    atualizarGridProdutosProcessos();
            });
        }
    }
    if (QListView* grade = m_c.ctrlProdutos) {
        grade->setModel(&m_produtos);
        grade->setItemDelegate(new TProdutoProcessoDelegate(grade));
        grade->setSelectionMode(QAbstractItemView::SingleSelection);
        grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A negative row means no current product, and an invalid QModelIndex clears the grid's
        // current item.
        connect(&m_produtos, &TProdutosProcessoModel::atualAlterado, grade, [this, grade](int l) {
            grade->setCurrentIndex(l >= 0 ? m_produtos.index(l) : QModelIndex());
        });
        conecta(grade, &QListView::clicked, this,
                [this](const QModelIndex& i) { ctrlProdutosClick(i.row()); });
    }
    if (QTableView* resumo = m_c.DBCtrlGrid3) {
        resumo->setModel(&m_ordem.Q_Resumo());
        resumo->setSelectionBehavior(QAbstractItemView::SelectRows);
        resumo->setEditTriggers(QAbstractItemView::NoEditTriggers);
        resumo->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        resumo->verticalHeader()->hide();
    }
    if (m_c.SpeedButton1)
        conecta(m_c.SpeedButton1, &QAbstractButton::clicked, this, [this] { SpeedButton1Click(); });
    if (m_c.btnProduto)
        conecta(m_c.btnProduto, &QAbstractButton::clicked, this, [this] { btnProdutoClick(); });
    // Fills the context once now, so it matches the session before a selector is first used.
    atualizaContexto();
}

void TLigacaoOrdem::atualizaContexto()
{
    // c is a reference, so these values go straight into the order search's own context. Null or
    // non-numeric session fields convert to 0, which leaves permiteSelecionarOp false; only
    // exactly 1 turns it on.
    TContextoOrdem& c = m_ordem.contexto;
    c.codigoEmpresa = m_sessao.empresaLinha();
    c.idLinhaProducao = m_sessao.linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble();
    c.tipoProcesso = m_sessao.linha(QStringLiteral("TIPO_PROCESSO")).toString();
    c.permiteSelecionarOp = m_sessao.linha(QStringLiteral("PERMITE_SELECIONAR_OP")).toDouble() == 1;
    // The login shows the step panel exactly for lines with steps.
    c.etapasVisiveis = m_sessao.possuiEtapas();
    c.idProcesso = m_sessao.processo(QStringLiteral("ID_PROCESSO")).toDouble();
    c.nomeTerminal = NomeTerminal();
}

// Reads the step from the context rather than the session, so atualizaContexto must have run after
// the last change of step. A missing cmbItens or cmbClassificar counts as index 0, and
// cmbClassificar with nothing selected is raised from -1 to 0 before the cast to
// TOrdemProdutosProcesso.
void TLigacaoOrdem::atualizarGridProdutosProcessos()
{
    m_produtos.atualiza(m_ordem.Q_OrdemProducao().ordemAtual(), m_ordem.contexto.idProcesso,
                        m_c.cmbItens ? m_c.cmbItens->currentIndex() : 0,
                        m_ordem.contexto.nomeTerminal,
                        TOrdemProdutosProcesso(
                            m_c.cmbClassificar ? qMax(0, m_c.cmbClassificar->currentIndex()) : 0));
}

bool TLigacaoOrdem::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::FocusIn) {
        executaProtegido(objeto, [&] {
            if (objeto == m_c.cmbPrioridadeOP) {
                m_ordem.cmbPrioridadeOPEnter();
            } else if (objeto == m_c.DBLookupComboBox2 || objeto == m_c.cmbProcessoDetalhe) {
                // Entering a line or step selector empties the product field.
                if (m_c.Edit2)
                    m_c.Edit2->clear();
            }
        });
    }
    // The event is passed on, so the control still takes the focus as usual.
    return QObject::eventFilter(objeto, evento);
}

void TLigacaoOrdem::DBLookupComboBox2CloseUp(int linha)
{
    // The session moves first because the context is copied from it, and linhaAlterada follows so
    // that its receivers find both up to date.
    m_sessao.setLinhaAtual(linha);
    atualizaContexto();
    emit linhaAlterada();
    if (m_c.pnlProcesso && m_c.pnlProcesso->isVisible())
        atualizarGridProdutosProcessos();
}

void TLigacaoOrdem::cmbProcessoDetalheCloseUp(int linha)
{
    m_sessao.setProcessoAtual(linha);
    atualizaContexto();
    emit processoAlterado();
    // Reloads without testing pnlProcesso, unlike the line and order handlers.
    atualizarGridProdutosProcessos();
}

void TLigacaoOrdem::cmbPrioridadeOPCloseUp(int linha)
{
    if (m_c.pnlProcesso && m_c.pnlProcesso->isVisible())
        atualizarGridProdutosProcessos();
    emit ordemEscolhida(linha);
}

void TLigacaoOrdem::ctrlProdutosClick(int linha)
{
    // The clicked row is passed to the model even when the field is missing or disabled; product
    // entry starts only after the checks below.
    m_produtos.setAtual(linha);
    if (linha < 0 || !m_c.Edit2 || !m_c.Edit2->isEnabled())
        return;
    m_janela.defineCampoProduto(m_produtos.linha(linha).codigoProduto);
    m_janela.entradaProduto();
}

void TLigacaoOrdem::SpeedButton1Click()
{
    // While vPreEtiquetasID is above 0 the product comes from the pre-label, as the message says,
    // so no search opens.
    if (m_janela.vPreEtiquetasID() > 0) {
        MensagemPadrao(QStringLiteral("Produto informado pelo processo de Pré-Etiqueta"), 15,
                       false);
        return;
    }
    if (m_c.Edit2)
        m_c.Edit2->setFocus();
    const TConsultaPesquisa consulta = pesquisaProduto(m_ordem.contexto);
    QVariant escolhido;
    F_PesquisaGlobal5->Open(consulta.sql, consulta.parametros, 1, escolhido);
    // A null result means nothing was chosen, and the product field is left as it is.
    if (escolhido.isNull())
        return;
    m_janela.defineCampoProduto(escolhido.toString());
    m_janela.paraTimerLeitor();
    m_janela.entradaProduto();
}

void TLigacaoOrdem::btnProdutoClick()
{
    QLineEdit* campo = m_c.Edit2;
    // Focus moves only when the field can take it and does not have it yet.
    if (campo && campo->isEnabled() && campo->isVisible() && !campo->hasFocus())
        campo->setFocus();
}

} // namespace norva
