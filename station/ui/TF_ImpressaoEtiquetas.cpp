/*
 * Wires the label station window to the objects that do its work. The constructor builds the
 * controls, hands them to the order extension, the product entry, the label job and the scale, and
 * runs FormCreate last; the first show runs FormShow, closing runs FormClose and the destructor
 * FormDestroy. Clicks, edits, focus changes and keys are then routed to the helper that holds the
 * workflow, and the helpers share the state kept in m_estacao. Key handlers test for themselves
 * whether a panel is shown or a button enabled, because a key reaches them without passing through
 * the button. contextoDaSessao copies the login's session into the station's context.
 */
#include "TF_ImpressaoEtiquetas.h"

#include "ComponentesEstacao.h"
#include "Database.h"
#include "EtiquetasPendentesJanela.h"
#include "ExtensaoEstacao.h"
#include "GrupoRastreabilidade.h"
#include "LigacaoOrdem.h"
#include "MapaTeclas.h"
#include "Modal.h"
#include "SessaoEstacao.h"
#include "TF_ImpressaoEtiquetasMensagem.h"
#include "TF_ImpressaoEtiquetasTara.h"
#include "TF_VerificaSenha.h"
#include "TNumEdit.h"
#include "ui_TF_ImpressaoEtiquetas.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace norva {

// The extension and the station need each other. m_extensaoOrdem is declared first, so the
// m_janela and m_estacao passed to it here are not constructed yet: its constructor may keep the
// references but must not use them. Moving the members in the class changes this order. Without an
// extension, extensaoVazia() takes its place.
TF_ImpressaoEtiquetas::TF_ImpressaoEtiquetas(TSessaoEstacao& sessao, QWidget* parent,
                                             TExtensaoEstacao* extensao)
    : TF_Single_Form5(parent), m_ui(new Ui::TF_ImpressaoEtiquetas), m_sessao(sessao),
      m_extensaoOrdem(extensao ? *extensao : extensaoVazia(), m_janela, m_estacao),
      m_extensao(m_extensaoOrdem)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetas"));
    setWindowTitle(QStringLiteral("Saída da Produção"));
    auto* corpo = new QWidget(Corpo);
    m_ui->setupUi(corpo);
    LayoutCorpo->addWidget(corpo);
    resize(1024, 768);

    m_ui->ndtPesoPadrao->setDecimals(3);
    m_ui->ndtPesoPadrao->setAlignment(Qt::AlignRight);
    m_ui->ndtPesoPadrao->setShowSeparator(true);
    m_ui->edtVaras->setDecimals(0);
    m_ui->edtVaras->setMaxValue(9999);

    // Created hidden with the station, and before FormCreate runs, so that the edit which receives
    // the tare exists from the start.
    F_ImpressaoEtiquetasTara = new TF_ImpressaoEtiquetasTara(this);
    CriaF_ImpressaoEtiquetasMensagem();
    conectaControles();
    TControlesOrdem ordem = TControlesOrdem::de(this);
    ordem.btnProduto = nullptr; // the key map's handler already reaches it
    auto* rastreabilidade = new TGrupoRastreabilidade(m_ui->grpResumo);
    m_ui->grpResumo->layout()->addWidget(rastreabilidade);
    m_extensaoOrdem.liga(m_sessao, ordem, rastreabilidade);
    // What a label job refreshes; pallets, readings and balance come with their windows.
    TComponentesEmissao componentes;
    // The label job asks for a query to be refreshed; these objects turn that request into a call,
    // here to the extension's production summary.
    componentes.Q_Resumo =
        new TConsultaReaberta(this, [this] { m_extensao.BuscaResumoProducao(); });
    componentes.Q_Rastreabilidade =
        new TConsultaReaberta(this, [this] { m_extensaoOrdem.atualizaRastreabilidade(); });
    // Shown by the job for a moment after each good label.
    m_ui->pnlEtiquetaExpedida->setText(QStringLiteral("Pesagem"));
    m_ui->pnlEtiquetaExpedida->hide();
    componentes.pnlEtiquetaExpedida = new TPainelWidget(m_ui->pnlEtiquetaExpedida);
    componentes.ListaPendentes =
        new TListaPendentesWidget(this, [this] { btnEtiquetasPendentesClick(); });
    // Handed over only once each component used here is filled in; fields left alone keep their
    // defaults.
    m_emissao.setComponentes(componentes);
    m_extensaoOrdem.ligaEntrada(m_entrada);
    // The session is read into the context before FormCreate, which is the first station step this
    // window runs.
    m_estacao.setContexto(contextoDaSessao(m_sessao));
    m_estacao.balanca.defineDispositivos(m_sessao.listaBalancas, &m_sessao);
    // A stable weight and the polled scale's answer; an error goes back to the reading's guard
    // once the end steps ran.
    m_estacao.confirmaPesagem = [this](bool respostaBalanca) {
        // Both ways of confirming a weight meet in this callback: the scale's, and BitBtn3Click,
        // which passes false. It captures the window because m_confirmacao is declared after
        // m_estacao and is built from it.
        m_confirmacao.BitBtn31Click(respostaBalanca);
    };
    // Called inside the handler that caught the exception.
    m_estacao.balanca.setTratamentoExcecao(
        [this](const std::exception&) { trataExcecaoCorrente(this); });
    // Has to stay the last step: from here on the station may touch controls, components, context
    // and callbacks, which are all set above.
    executaProtegido(this, [this] { m_estacao.FormCreate(); });
}

TF_ImpressaoEtiquetas::~TF_ImpressaoEtiquetas()
{
    // Runs in the destructor's body, while the station, its helpers and m_ui still exist; the
    // members are destroyed only after it.
    executaProtegido(this, [this] { m_estacao.FormDestroy(); });
    delete m_ui;
}

void TF_ImpressaoEtiquetas::conectaControles()
{
    Ui::TF_ImpressaoEtiquetas& u = *m_ui;
    TExtensaoEstacao& x = m_extensao;
    TTarasEstacao& taras = m_estacao.taras;
    const auto clique = [this](QAbstractButton* botao, auto acao) {
        conecta(botao, &QAbstractButton::clicked, this, acao);
    };
    clique(u.B_Producao, [this] { B_ProducaoClick(); });
    clique(u.btnProduto, [this] { btnProdutoClick(); });
    clique(u.BitBtn3, [this] { BitBtn3Click(); });
    clique(u.B_Lote, [this] { B_LoteClick(); });
    clique(u.B_UltimaEtiqueta, [this] { B_UltimaEtiquetaClick(); });
    clique(u.btnLerPreEtiqueta, [this] { btnLerPreEtiquetaClick(); });
    clique(u.B_SegundaVia, [this] { B_SegundaViaClick(); });
    clique(u.B_Estorno, [this] { B_EstornoClick(); });
    clique(u.btnEtiquetasPendentes, [this] { btnEtiquetasPendentesClick(); });
    clique(u.b_EstornaUltimaEtiqueta, [&x] { x.b_EstornaUltimaEtiquetaClick(); });
    clique(u.b_confirmaLote, [this] { m_estacao.lotes.b_confirmaLoteClick(); });
    clique(u.b_pallet, [&x] { x.b_palletClick(); });
    clique(u.b_reabrirpallet, [&x] { x.b_reabrirpalletClick(); });
    clique(u.b_parar, [&x] { x.b_pararClick(); });
    clique(u.B_Tara, [&taras] { taras.B_TaraClick(); });
    // Both check boxes share one handler, so switching either of them goes through the same tare
    // rules.
    clique(u.CheckBox5, [&taras] { taras.CheckBox5Click(); });
    clique(u.cbPesoPadraoVariavel, [&taras] { taras.CheckBox5Click(); });
    TBalancaEstacao& balanca = m_estacao.balanca;
    // activated() comes only from a choice made by the user. Code that sets the current index does
    // not start the handler, which currentIndexChanged() would do.
    conecta(u.cmbBalanca, &QComboBox::activated, this, [&balanca] { balanca.cmbBalancaClick(); });
    // toggled() also fires when code changes the state, so the scale is connected or disconnected
    // whichever way the switch moves.
    conecta(u.b_Liga, &QAbstractButton::toggled, this, [&balanca](bool ligado) {
        if (ligado)
            balanca.Liga();
        else
            balanca.Desliga();
    });
    conecta(u.cmbRecipienteIndustrial, &QComboBox::activated, this,
            [&taras] { taras.calculaTaraRecipiente(); });
    conectaSaida(u.edtVaras, [&taras] { taras.calculaTaraRecipiente(); });
    conectaSaida(u.ndtPesoPadrao, [&taras] { taras.ndtPesoPadraoExit(); });
    TEntradaProduto& entrada = m_entrada;
    // textEdited() is not emitted by setText(), so a product code written by the program does not
    // count as typing.
    conecta(u.Edit2, &QLineEdit::textEdited, this, [&entrada] { entrada.Edit2Change(); });
    conectaSaida(u.Edit2, [&entrada] { entrada.Edit2Exit(); });
    // valueChanged() is emitted for setValue() too, and the focus test tells the two apart: a
    // quantity written by the program while the operator is in Edit2 is ignored, and one typed or
    // stepped in the box itself is handled. The date below follows the same rule.
    conecta(u.AdrockSpinEdit1, &QSpinBox::valueChanged, this, [this, &entrada] {
        if (m_ui->AdrockSpinEdit1->hasFocus())
            entrada.AdrockSpinEdit1Change();
    });
    conectaSaida(u.AdrockSpinEdit1, [&entrada] { entrada.AdrockSpinEdit1Exit(); });
    conecta(u.AdrockDateTimeEdit1, &QDateEdit::dateChanged, this, [this, &entrada] {
        if (m_ui->AdrockDateTimeEdit1->hasFocus())
            entrada.AdrockDateTimeEdit1PropertiesChange();
    });
    conectaSaida(u.AdrockDateTimeEdit1, [&entrada] { entrada.AdrockDateTimeEdit1Exit(); });
    clique(u.Checkbox_Data, [&entrada] { entrada.Checkbox_DataClick(); });
    TLotesEstacao& lotes = m_estacao.lotes;
    u.DBCtrlGrid2->setModel(&lotes.Q_LoteAbate());
    u.grdResumoLote->setModel(&lotes.Q_ResumoLote());
    // Clicking the print-date labels works the boxes beside them.
    u.lblDataImpressao->installEventFilter(this);
    u.lblFixar->installEventFilter(this);
    conecta(u.dbeNumeroLote, &QLineEdit::textEdited, this, [&lotes] { lotes.editaLinha(); });
    conecta(u.dbeQuantidadePecas, &QLineEdit::textEdited, this, [&lotes] { lotes.editaLinha(); });
    // A line edit has no signal for gaining the focus, so entering these fields is seen through
    // eventFilter. A field added to the chain there must be installed here too.
    u.dbeNumeroLote->installEventFilter(this);
    u.dbeQuantidadePecas->installEventFilter(this);
    u.Edit2->installEventFilter(this);
    u.AdrockSpinEdit1->installEventFilter(this);
    u.edtVaras->installEventFilter(this);
    u.ndtPesoPadrao->installEventFilter(this);
}

// Adds label clicks and field entries to the watched controls. It never swallows an event: the
// base class decides at the end, so the controls go on working as usual.
bool TF_ImpressaoEtiquetas::eventFilter(QObject* objeto, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (objeto == m_ui->lblDataImpressao)
            executaProtegido(this, [this] { m_entrada.lblDataImpressaoClick(); });
        else if (objeto == m_ui->lblFixar)
            executaProtegido(this, [this] { m_entrada.lblFixarClick(); });
    }
    // The window coming back to the front is no entering of a field.
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // At most one branch runs for each entry. The lot fields call GroupBox3Enter only while
        // b_confirmaLote is disabled; once it is enabled, moving from the lot number to the pieces
        // matches no branch and starts nothing again.
        if (objeto == m_ui->ndtPesoPadrao)
            executaProtegido(this, [this] { m_estacao.taras.ndtPesoPadraoEnter(); });
        else if ((objeto == m_ui->dbeNumeroLote || objeto == m_ui->dbeQuantidadePecas) &&
                 !m_ui->b_confirmaLote->isEnabled())
            executaProtegido(this, [this] { m_estacao.lotes.GroupBox3Enter(); });
        else if (objeto == m_ui->Edit2)
            executaProtegido(this, [this] { m_entrada.Edit2Enter(); });
        else if (objeto == m_ui->AdrockSpinEdit1)
            executaProtegido(this, [this] { m_entrada.AdrockSpinEdit1Enter(); });
        else if (objeto == m_ui->edtVaras)
            executaProtegido(this, [this] { m_estacao.taras.calculaTaraRecipiente(); });
    }
    return TF_Single_Form5::eventFilter(objeto, event);
}

void TF_ImpressaoEtiquetas::showEvent(QShowEvent* event)
{
    TF_Single_Form5::showEvent(event);
    // Un-minimising shows the window again: the start-up runs once.
    if (event->spontaneous() || m_mostrada)
        return;
    // Set before FormShow, so that a second show event arriving while the start-up is still
    // running does not begin it again.
    m_mostrada = true;
    executaProtegido(this, [this] { m_estacao.FormShow(); });
    // After the start-up's own messages: boxes left waiting by an earlier run come first.
    QTimer::singleShot(0, this, [this] {
        // The terminal name is read when the timer fires, after FormShow, and not when the timer
        // is set. Having this window as its context, the timer is dropped if the window is
        // destroyed first.
        executaProtegido(this, [this] {
            if (!TEtiquetasPendentes(TDatabase::byName(TDatabase::moduleName()),
                                     m_estacao.estado.nomeTerminal)
                     .Lista()
                     .empty())
                btnEtiquetasPendentesClick();
        });
    });
}

void TF_ImpressaoEtiquetas::done(int resultado)
{
    // accept(), reject() and the window's close button all end in done(), so FormClose is called
    // from this one place, while the window is still up.
    executaProtegido(this, [this] { m_estacao.FormClose(); });
    TF_Single_Form5::done(resultado);
}

void TF_ImpressaoEtiquetas::resizeEvent(QResizeEvent* event)
{
    TF_Single_Form5::resizeEvent(event);
    // How many product rows fit depends on the height of the grid, so the count is renewed with
    // each new size.
    m_estacao.estado.linhasProdutos = TEstacao::linhasGradeProdutos(m_ui->ctrlProdutos->height());
}

// True means the key was taken. The order matters: Enter in the pieces and in edtVaras is looked
// at before the key map, the lot fields get what the map leaves, and the base form gets the rest.
bool TF_ImpressaoEtiquetas::FormKeyPress(QKeyEvent* event)
{
    // Stored before any handler runs, so the station knows the current key even when the key is
    // taken further down.
    m_estacao.estado.teclaPressionada = event->key();
    const int tecla = event->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    // Enter in the pieces goes back to the product.
    if (focusWidget() == m_ui->AdrockSpinEdit1 && enter) {
        // The focus reason is not one of those eventFilter leaves out, so this move runs
        // Edit2Enter just as a click into the field does.
        m_ui->Edit2->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (focusWidget() == m_ui->edtVaras && enter) {
        m_estacao.taras.edtVarasEnter();
        return true;
    }
    // The map gives a member function, or null for a key it does not know. The modifiers are part
    // of the search, which keeps F6 and Alt+F6 apart. A mapped key counts as taken even when its
    // handler finds nothing to do.
    if (const TAcaoTecla acao = acaoDaTecla(tecla, event->modifiers())) {
        (this->*acao)();
        return true;
    }
    // The lot fields are recognised by their object names, which controleDeNome turns into the
    // station's control ids; renaming them in the .ui file breaks this link. A key teclaGrade does
    // not want goes on to the base form.
    if (QWidget* foco = focusWidget();
        foco && (foco == m_ui->dbeNumeroLote || foco == m_ui->dbeQuantidadePecas) &&
        m_estacao.lotes.teclaGrade(tecla, event->modifiers() & Qt::ControlModifier,
                                   controleDeNome(foco->objectName())))
        return true;
    return TF_Single_Form5::FormKeyPress(event);
}

void TF_ImpressaoEtiquetas::B_ProducaoClick()
{
    m_entrada.B_ProducaoClick();
}

void TF_ImpressaoEtiquetas::btnProdutoClick()
{
    m_extensao.btnProdutoClick();
}

// Confirmation by hand, from the button or F5: the same path as a weight from the scale, with
// false because no scale answered.
void TF_ImpressaoEtiquetas::BitBtn3Click()
{
    m_estacao.confirmaPesagem(false);
}

void TF_ImpressaoEtiquetas::B_LoteClick()
{
    m_estacao.lotes.B_LoteClick();
}

void TF_ImpressaoEtiquetas::B_UltimaEtiquetaClick()
{
    m_extensao.B_UltimaEtiquetaClick();
}

void TF_ImpressaoEtiquetas::btnLerPreEtiquetaClick()
{
    m_extensao.btnLerPreEtiquetaClick();
}

void TF_ImpressaoEtiquetas::B_SegundaViaClick()
{
    m_extensao.B_SegundaViaClick();
}

void TF_ImpressaoEtiquetas::B_EstornoClick()
{
    m_extensao.B_EstornoClick();
}

// The list is created at the first call and kept for the next ones, which only refresh it. It is a
// child of this window, so it is destroyed with it.
void TF_ImpressaoEtiquetas::btnEtiquetasPendentesClick()
{
    if (!m_pendentes) {
        m_pendentes = new TF_EtiquetasPendentes(TDatabase::byName(TDatabase::moduleName()),
                                                m_estacao.estado.nomeTerminal, this);
        // The password dialog stands over the list and blocks until answered. Closing it as
        // accepted is not enough: Conectou must also say that the password was confirmed.
        m_pendentes->confirmaSupervisor = [this] {
            TF_VerificaSenha senha(m_pendentes);
            return ExecutaModal(senha) == QDialog::Accepted && senha.Conectou;
        };
    } else {
        m_pendentes->Atualiza();
    }
    // Beside the station, not over its event loop: weighing goes on behind it.
    m_pendentes->show();
    // The list may already be open behind the station, where show() alone changes nothing.
    m_pendentes->raise();
    m_pendentes->activateWindow();
    m_pendentes->grdPendentes->setFocus();
}

// With the lot panel shown, F3 belongs to the lots, which get the focused control or nothing if
// there is none. Otherwise the extension may claim the key for its piece check, and only if it
// declines does the focus go to the pieces.
void TF_ImpressaoEtiquetas::teclaF3()
{
    if (!m_ui->pnlLoteAbate->isHidden()) {
        QWidget* foco = focusWidget();
        m_estacao.lotes.teclaF3(foco ? controleDeNome(foco->objectName()) : std::nullopt);
    } else if (!m_extensao.conferenciaAssumePecas())
        m_ui->AdrockSpinEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_ImpressaoEtiquetas::teclaF4()
{
    // isHidden() speaks of the widget's own state and not of its parent's, so a button inside a
    // hidden panel can still answer false. That is why both are asked.
    if (!m_ui->pnlPallet->isHidden() && !m_ui->b_pallet->isHidden())
        m_extensao.b_palletClick();
}

void TF_ImpressaoEtiquetas::teclaF5()
{
    // F5 confirms the lot while that button can take the focus, and the weighing in all other
    // cases.
    if (m_janela.podeFocar(TControle::b_confirmaLote))
        m_estacao.lotes.b_confirmaLoteClick();
    else
        BitBtn3Click();
}

void TF_ImpressaoEtiquetas::teclaAltF6()
{
    // Calling the handler directly skips the button's own refusal when disabled, so the test is
    // made here; teclaAltF11 does the same.
    if (m_ui->B_Tara->isEnabled())
        m_estacao.taras.B_TaraClick();
}

void TF_ImpressaoEtiquetas::teclaF6()
{
    if (!m_ui->pnlPallet->isHidden() && !m_ui->b_reabrirpallet->isHidden())
        m_extensao.b_reabrirpalletClick();
}

void TF_ImpressaoEtiquetas::teclaF7()
{
    if (!m_ui->pnlEtiqueta->isHidden())
        m_ui->edtEtiqueta->setFocus(Qt::OtherFocusReason);
}

void TF_ImpressaoEtiquetas::teclaAltF11()
{
    if (m_ui->b_EstornaUltimaEtiqueta->isEnabled())
        m_extensao.b_EstornaUltimaEtiquetaClick();
}

void TF_ImpressaoEtiquetas::teclaF12()
{
    if (!m_ui->pnlParar->isHidden() && !m_extensao.campoGradeLoteFocado())
        m_extensao.b_pararClick();
}

TContextoEstacao contextoDaSessao(TSessaoEstacao& sessao)
{
    // Codes may arrive as doubles. Fifteen significant digits keep a whole code whole: 1234567.0
    // becomes "1234567", where six digits would give "1.23457e+06". Null becomes an empty text.
    const auto texto = [](const QVariant& v) {
        if (v.isNull())
            return QString();
        return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15)
                                               : v.toString();
    };
    TContextoEstacao c;
    c.codigoEmpresa = sessao.empresaLinha();
    c.idLinhaProducao = sessao.linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble();
    c.descricaoLinha = sessao.linha(QStringLiteral("DESCRICAO")).toString();
    c.codigoFabrica = texto(sessao.linha(QStringLiteral("CODIGO_FABRICA")));
    c.informarQtdePecas = int(sessao.linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toDouble());
    c.loteAbateEtiquetaOpDestino =
        sessao.linha(QStringLiteral("LOTE_ABATE_ETIQUETA_OP_DESTINO")).toDouble() == 1;
    c.permiteAltDtImpresSdPrd =
        sessao.linha(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD")).toDouble() == 1;
    c.desativarControlePcProduz =
        sessao.linha(QStringLiteral("DESATIVAR_CONTROLE_PC_PRODUZ")).toDouble() == 1;
    c.possuiEtapas = sessao.possuiEtapas();
    c.idProcesso = sessao.processo(QStringLiteral("ID_PROCESSO"));
    const TQueryModel& direitos = sessao.Q_DireitosUsuarioEstorno();
    const int coluna = direitos.indiceCampo(QStringLiteral("TIPO_PERMISSAO_ESTORNO"));
    // Without a row for the user, or without the column, the context keeps its default permission.
    if (direitos.rowCount() > 0 && coluna >= 0)
        c.tipoPermissaoEstorno = texto(direitos.valor(0, coluna));
    c.v_origem = sessao.v_origem;
    c.arquivo_balanca = sessao.arquivo_balanca;
    c.portaImpressora = sessao.portaImpressora.trimmed();
    // Id 0 is a valid place; a negative id, or a session not working by place, leaves
    // idLocalProducao as it was.
    if (sessao.UsandoLocalProducao && sessao.ID_Local_Producao >= 0)
        c.idLocalProducao = double(sessao.ID_Local_Producao);
    c.obrigaOrdemRecebimentoOp =
        sessao.linha(QStringLiteral("OBRIGA_ORDEM_RECEBIMENTO_OP")).toDouble() == 1;
    return c;
}

// Passes no extension, so a station opened this way works with the empty one behind the order
// extension.
QDialog* CriaF_ImpressaoEtiquetas(TSessaoEstacao& sessao, QWidget* dono)
{
    return new TF_ImpressaoEtiquetas(sessao, dono);
}

} // namespace norva
