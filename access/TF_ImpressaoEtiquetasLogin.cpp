/*
 * Ties the login window's controls to the session and to the login check. The selectors show the
 * session's own models: a choice by the user goes to the session, whose signals then place the
 * selectors on its current rows, so the position is kept in one place. Showing the window loads
 * the session again. OK runs the check and turns its result into a focus move, a close or the
 * station window, which runs modally on top of this one.
 */
#include "TF_ImpressaoEtiquetasLogin.h"

#include "FabricaEstacao.h"
#include "Guarda.h"
#include "Modal.h"
#include "Norva.h"
#include "PortaImpressoraLogin.h"
#include "ui_TF_ImpressaoEtiquetasLogin.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <memory>

namespace norva {

TF_ImpressaoEtiquetasLogin::TF_ImpressaoEtiquetasLogin(QWidget* parent)
    : TCF_Login(parent), m_ui(new Ui::TF_ImpressaoEtiquetasLogin)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasLogin"));
    setWindowTitle(QStringLiteral("Login"));
    auto* painel = new QWidget(Corpo);
    m_ui->setupUi(painel);
    LayoutCorpo->addWidget(painel);
    DBLookupComboBox2 = m_ui->DBLookupComboBox2;
    cmbProcessos = m_ui->cmbProcessos;
    ComboBox1 = m_ui->ComboBox1;
    GroupBox1 = m_ui->GroupBox1;
    ComboBox1->addItems(ItensPortaImpressora());
    // The name is shown but cannot be typed over, because the session's queries go by
    // norva.usuario() and not by this text.
    Edit1->setReadOnly(true);

    DBLookupComboBox2->setModel(&m_sessao.Q_Linha());
    cmbProcessos->setModel(&m_sessao.Q_Processo());

    SpeedButton2->setToolTip(QStringLiteral("Loga o usuário"));
    SpeedButton1->setToolTip(QStringLiteral("Fecha a tela"));
    // The keys themselves are handled by the window; the menu shows them.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Ok1 = PopupMenu1->addAction(QStringLiteral("&Ok"));
    Ok1->setObjectName(QStringLiteral("Ok1"));
    Ok1->setShortcut(QKeySequence(Qt::Key_Return));
    // Limits the shortcut to the menu itself, so it does not compete with FormKeyPress for the
    // Return key.
    Ok1->setShortcutContext(Qt::WidgetShortcut);
    Cancel1 = PopupMenu1->addAction(QStringLiteral("&Cancel"));
    Cancel1->setObjectName(QStringLiteral("Cancel1"));
    Cancel1->setShortcut(QKeySequence(Qt::Key_Escape));
    Cancel1->setShortcutContext(Qt::WidgetShortcut);
    conecta(Ok1, &QAction::triggered, this, [this] { SpeedButton2Click(); });
    conecta(Cancel1, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    conecta(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    // Connected before the first showing, because abre() emits both signals while loading and they
    // place the selectors on the preselected rows.
    conecta(&m_sessao, &TSessaoEstacao::linhaAlterada, this, [this] { aplicaLayoutLinha(); });
    conecta(&m_sessao, &TSessaoEstacao::processoAlterado, this, [this] { mostraProcesso(); });
    // activated fires on a choice by the user and not on setCurrentIndex, so placing the selector
    // from the session does not call back into it.
    conecta(DBLookupComboBox2, &QComboBox::activated, this,
            [this](int linha) { m_sessao.setLinhaAtual(linha); });
    conecta(cmbProcessos, &QComboBox::activated, this,
            [this](int linha) { m_sessao.setProcessoAtual(linha); });
}

TF_ImpressaoEtiquetasLogin::~TF_ImpressaoEtiquetasLogin()
{
    // The generated Ui object is not a QObject, so no parent deletes it. The widgets it points to
    // belong to the window.
    delete m_ui;
}

void TF_ImpressaoEtiquetasLogin::showEvent(QShowEvent* event)
{
    TCF_Login::showEvent(event);
    // Un-minimising shows the window again; the start-up runs once per showing.
    if (event->spontaneous())
        return;
    FormShow();
    FormActivate();
}

// The session is loaded first because it brings the stored port. When none is stored, the first
// fixed item, "TSPRN", stays selected.
void TF_ImpressaoEtiquetasLogin::FormShow()
{
    m_sessao.abre();
    ComboBox1->setCurrentIndex(0);
    if (!m_sessao.parametroPeriferico.portaImpressora1.isEmpty())
        ComboBox1->setCurrentText(m_sessao.parametroPeriferico.portaImpressora1);
}

void TF_ImpressaoEtiquetasLogin::FormActivate()
{
    Edit1->setText(RetornaUsuario());
    Edit2->setFocus(Qt::OtherFocusReason);
}

// Follows the session after a line change. The column is looked up each time because the fields
// are known only once the query has run, and max() turns a negative index for a missing field into
// column 0.
void TF_ImpressaoEtiquetasLogin::aplicaLayoutLinha()
{
    DBLookupComboBox2->setModelColumn(
        std::max(0, m_sessao.Q_Linha().indiceCampo(QStringLiteral("DESCRICAO"))));
    DBLookupComboBox2->setCurrentIndex(m_sessao.linhaAtual());
    const bool etapas = m_sessao.possuiEtapas();
    m_ui->Label5->setVisible(etapas);
    cmbProcessos->setVisible(etapas);
}

void TF_ImpressaoEtiquetasLogin::mostraProcesso()
{
    cmbProcessos->setModelColumn(
        std::max(0, m_sessao.Q_Processo().indiceCampo(QStringLiteral("DESCRICAO_PROCESSO"))));
    cmbProcessos->setCurrentIndex(m_sessao.processoAtual());
}

bool TF_ImpressaoEtiquetasLogin::FormKeyPress(QKeyEvent* event)
{
    // The keypad's Enter carries KeypadModifier, so that one is let through; with Shift, Ctrl or
    // Alt the key is not handled here.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        SpeedButton2Click();
        return true;
    case Qt::Key_Escape:
        SpeedButton1Click();
        return true;
    default:
        return false;
    }
}

void TF_ImpressaoEtiquetasLogin::SpeedButton2Click()
{
    if (!LimpaControleAtivo())
        return;
    // Refusals leave the window open for another try, except a missing production place: that is
    // registered in the parameters, not here, so the login closes.
    switch (m_login.confirma(Edit1->text(), Edit2->text(), ComboBox1->currentText())) {
    case TResultadoLogin::PortaInvalida:
        ComboBox1->setFocus(Qt::OtherFocusReason);
        return;
    case TResultadoLogin::SenhaInvalida:
        // Typing again replaces the wrong password.
        Edit2->setFocus(Qt::OtherFocusReason);
        Edit2->selectAll();
        return;
    case TResultadoLogin::SemPermissao:
    case TResultadoLogin::SemOrdem:
        Edit2->setFocus(Qt::OtherFocusReason);
        return;
    case TResultadoLogin::SemLocalProducao:
        done(QDialog::Rejected);
        return;
    case TResultadoLogin::Liberado:
        abreEstacao();
        return;
    }
}

// The station refers to m_sessao, a member of this window, so it is destroyed before done() ends
// the login. The unique_ptr also frees it if the modal run throws.
void TF_ImpressaoEtiquetasLogin::abreEstacao()
{
    std::unique_ptr<QDialog> estacao(CriaEstacao(m_sessao, this));
    ExecutaModal(*estacao);
    estacao.reset();
    done(QDialog::Accepted);
}

void TF_ImpressaoEtiquetasLogin::SpeedButton1Click()
{
    done(QDialog::Rejected);
}

} // namespace norva
