/*
 * Lists the boxes that m_pendentes reports and turns keys and buttons into calls on it. Atualiza
 * copies the list into m_caixas and fills the grid in the same order, so a grid row number is also
 * the index of its box; selecionada depends on that. An action reads the selected box, asks where
 * needed, calls m_pendentes and refreshes the grid. A reprint is different: it ends later, in a
 * callback, and m_reimprimindo keeps the action buttons disabled until then. Work that can throw
 * runs inside protegido.
 */
#include "EtiquetasPendentesJanela.h"

#include "Exceptions.h"
#include "FormatSettings.h"
#include "Mensagens.h"
#include "Modal.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace norva {

namespace {

// Qt does not carry exceptions through its event loop: the operator sees the failure.
template <typename F> void protegido(F acao)
{
    // EAbort ends the action without a message. Its handler stands ahead of the one for Exception
    // because the first handler that matches wins.
    try {
        acao();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MensagemPadrao(e.message(), 12, true);
    } catch (const std::exception& e) {
        MensagemPadrao(QString::fromLocal8Bit(e.what()), 12, true);
    }
}

bool sim(const QString& pergunta)
{
    // Only an explicit Yes counts; whatever else the dialog returns is a refusal.
    return MessageDlg(pergunta, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::No) == QMessageBox::Yes;
}

QPushButton* botao(QWidget* dono, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, dono);
    b->setObjectName(QLatin1String(nome));
    // Enter belongs to the list, not to a default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the widgets, connects them and loads the list last, when the grid and buttons that
// Atualiza touches exist. confirmaSupervisor is still empty here; the owner sets it afterwards.
TF_EtiquetasPendentes::TF_EtiquetasPendentes(TDatabase& banco, const QString& terminal,
                                             QWidget* parent)
    : QDialog(parent), m_pendentes(banco, terminal)
{
    setObjectName(QStringLiteral("F_EtiquetasPendentes"));
    setWindowTitle(QStringLiteral("Etiquetas Pendentes"));
    grdPendentes = new QTableWidget(0, 5, this);
    grdPendentes->setObjectName(QStringLiteral("grdPendentes"));
    grdPendentes->setHorizontalHeaderLabels({QStringLiteral("Caixa"), QStringLiteral("Produto"),
                                             QStringLiteral("Peso Líquido"), QStringLiteral("Hora"),
                                             QStringLiteral("Motivo")});
    grdPendentes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPendentes->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPendentes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPendentes->horizontalHeader()->setStretchLastSection(true);
    btnReimprimir = botao(this, "btnReimprimir", QStringLiteral("<Enter> Reimprimir"));
    btnCancelar = botao(this, "btnCancelar", QStringLiteral("<Del> Cancelar caixa"));
    btnEtiquetaNaCaixa =
        botao(this, "btnEtiquetaNaCaixa", QStringLiteral("<F2> A etiqueta está na caixa"));
    btnFechar = botao(this, "btnFechar", QStringLiteral("<Esc> Fechar"));
    // Created without a parent: adding its row to the window's layout further down makes the
    // window its parent and owner.
    lblNumeroLido = new QLabel(QStringLiteral("Leia ou digite o número da etiqueta da caixa:"));
    edtNumeroLido = new QLineEdit(this);
    edtNumeroLido->setObjectName(QStringLiteral("edtNumeroLido"));

    auto* leitura = new QHBoxLayout;
    leitura->addWidget(lblNumeroLido);
    leitura->addWidget(edtNumeroLido);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnReimprimir);
    botoes->addWidget(btnCancelar);
    botoes->addWidget(btnEtiquetaNaCaixa);
    botoes->addStretch();
    botoes->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdPendentes);
    layout->addLayout(leitura);
    layout->addLayout(botoes);
    // The number entry starts hidden. This call needs the label, the edit and the grid already
    // created.
    fechaNumeroLido();
    resize(760, 360);

    connect(btnReimprimir, &QPushButton::clicked, this, [this] { btnReimprimirClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    connect(btnEtiquetaNaCaixa, &QPushButton::clicked, this, [this] { btnEtiquetaNaCaixaClick(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    // Arrows, mouse and selectRow all move the current cell, so this one signal keeps the buttons
    // in step with the chosen box.
    connect(grdPendentes, &QTableWidget::currentCellChanged, this, [this] { habilita(); });
    // The filter sees a key before the widget does, which lets Enter, Del and F2 act on the list
    // instead of on the grid's own handling.
    grdPendentes->installEventFilter(this);
    edtNumeroLido->installEventFilter(this);
    // A failure while reading the list shows its message and the window still opens, with no rows.
    protegido([this] { Atualiza(); });
}

void TF_EtiquetasPendentes::Atualiza()
{
    // The chosen box is copied before m_caixas is replaced, because its row number means nothing
    // in the new list. It is found again by idLoteEntrada: with row 2 chosen and the box of row 0
    // gone, the same box is selected at row 1. If the chosen box itself has gone, row 0 is
    // selected; an empty list selects nothing.
    TCaixaPendente antes;
    const bool tinha = selecionada(antes);
    m_caixas = m_pendentes.Lista();
    grdPendentes->setRowCount(int(m_caixas.size()));
    int linha = m_caixas.empty() ? -1 : 0;
    for (int i = 0; i < int(m_caixas.size()); ++i) {
        const TCaixaPendente& c = m_caixas[size_t(i)];
        const QStringList textos = {
            c.numeroCaixa, c.produto, formatFloat(QStringLiteral("###0.000"), c.pesoLiquido),
            c.data.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), c.motivo()};
        for (int coluna = 0; coluna < textos.size(); ++coluna)
            grdPendentes->setItem(i, coluna, new QTableWidgetItem(textos[coluna]));
        if (tinha && c.idLoteEntrada == antes.idLoteEntrada)
            linha = i;
    }
    if (linha >= 0)
        grdPendentes->selectRow(linha);
    // Called even after selectRow: when the current row number stays the same no
    // currentCellChanged arrives, though the row may now hold another box.
    habilita();
}

void TF_EtiquetasPendentes::habilita()
{
    TCaixaPendente caixa;
    // While a reprint runs escolhida is false, which disables all three actions; closing stays
    // possible. Otherwise cancelling needs only a selected box, while the other two also depend on
    // that box's own flags.
    const bool escolhida = selecionada(caixa) && !m_reimprimindo;
    btnReimprimir->setEnabled(escolhida && caixa.podeReimprimir);
    btnCancelar->setEnabled(escolhida);
    btnEtiquetaNaCaixa->setEnabled(escolhida && caixa.impressaoIncerta);
}

bool TF_EtiquetasPendentes::selecionada(TCaixaPendente& caixa) const
{
    // currentRow is -1 when no cell is current. The upper bound protects the index below if the
    // grid signals a change while its row count is being altered.
    const int linha = grdPendentes->currentRow();
    if (linha < 0 || linha >= int(m_caixas.size()))
        return false;
    // The caller gets a copy, which stays valid when Atualiza replaces m_caixas.
    caixa = m_caixas[size_t(linha)];
    return true;
}

bool TF_EtiquetasPendentes::eventFilter(QObject* objeto, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, event);
    const int tecla = static_cast<QKeyEvent*>(event)->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    // In the number entry Escape only closes the entry. Returning true keeps the key from the
    // dialog, which would otherwise close the whole window; Escape pressed in the grid does reach
    // it.
    if (objeto == edtNumeroLido) {
        if (enter)
            confirmaNumeroLido();
        else if (tecla == Qt::Key_Escape)
            fechaNumeroLido();
        else
            return QDialog::eventFilter(objeto, event);
        return true;
    }
    if (objeto == grdPendentes) {
        QPushButton* acao = enter                     ? btnReimprimir
                            : tecla == Qt::Key_Delete ? btnCancelar
                            : tecla == Qt::Key_F2     ? btnEtiquetaNaCaixa
                                                      : nullptr;
        if (acao) {
            // The key obeys the same rules as the button. With the button disabled nothing
            // happens, but the key is still consumed.
            if (acao->isEnabled())
                acao->click();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, event);
}

void TF_EtiquetasPendentes::btnReimprimirClick()
{
    protegido([this] {
        TCaixaPendente caixa;
        if (m_reimprimindo || !selecionada(caixa))
            return;
        // A second label with the same number could end up on another box.
        if (caixa.impressaoIncerta &&
            !sim(QStringLiteral("A impressora pode ter impresso a etiqueta da caixa ") +
                 caixa.numeroCaixa +
                 QStringLiteral(": confira a caixa antes. Reimprimir a etiqueta mesmo assim?")))
            return;
        // Set only after the operator's answer, so a refusal leaves the buttons as they were.
        m_reimprimindo = true;
        habilita();
        // The callback can run after this function has returned, beyond the reach of the outer
        // protegido, so it carries its own. It touches widgets and must therefore run on the
        // window's thread. The flag is cleared before Atualiza, whose call to habilita would
        // otherwise leave the buttons disabled. The delivery result is not examined: the list read
        // again shows whether the box still waits.
        m_pendentes.ReimprimeNoTrabalhador(caixa, this, [this](TEntrega) {
            m_reimprimindo = false;
            protegido([this] { Atualiza(); });
            grdPendentes->setFocus();
        });
    });
}

void TF_EtiquetasPendentes::btnCancelarClick()
{
    protegido([this] {
        TCaixaPendente caixa;
        if (m_reimprimindo || !selecionada(caixa))
            return;
        // The operator's confirmation comes first, so a supervisor is asked for only when the box
        // is really meant to be cancelled.
        if (!sim(QStringLiteral("Cancelar a caixa ") + caixa.numeroCaixa +
                 QStringLiteral("? Ela sai do estoque com o motivo \"04-Falha na impressão\".")))
            return;
        // A box that may carry its label would leave stock labelled: a supervisor decides.
        if (caixa.impressaoIncerta && !(confirmaSupervisor && confirmaSupervisor())) {
            MensagemPadrao(QStringLiteral("A caixa ") + caixa.numeroCaixa +
                               QStringLiteral(" pode estar etiquetada: o cancelamento exige a "
                                              "senha do supervisor."),
                           12, true);
            return;
        }
        // If this throws, Atualiza is skipped and the box stays listed.
        m_pendentes.Cancela(caixa.idLoteEntrada);
        Atualiza();
    });
    // Outside the lambda, so a refusal or a failure also gives the focus back to the grid, where
    // the shortcut keys work.
    grdPendentes->setFocus();
}

void TF_EtiquetasPendentes::btnEtiquetaNaCaixaClick()
{
    TCaixaPendente caixa;
    // This click only opens the entry; the number is compared in confirmaNumeroLido, when Enter is
    // pressed.
    if (!selecionada(caixa) || !caixa.impressaoIncerta)
        return;
    edtNumeroLido->clear();
    lblNumeroLido->show();
    edtNumeroLido->show();
    edtNumeroLido->setFocus();
}

void TF_EtiquetasPendentes::confirmaNumeroLido()
{
    protegido([this] {
        TCaixaPendente caixa;
        if (!selecionada(caixa))
            return;
        const QString lido = edtNumeroLido->text().trimmed();
        // A false result covers two cases, a different number and a box no longer pending, so the
        // message names both.
        if (!m_pendentes.ConfirmaEtiqueta(caixa.idLoteEntrada, lido)) {
            MensagemPadrao(QStringLiteral("O número lido (") + lido +
                               QStringLiteral(") não é o da caixa ") + caixa.numeroCaixa +
                               QStringLiteral(", ou a caixa já não está pendente."),
                           12, true);
            // With the text selected, the next reading replaces the rejected number instead of
            // being appended to it.
            edtNumeroLido->selectAll();
            return;
        }
        fechaNumeroLido();
        Atualiza();
    });
}

void TF_EtiquetasPendentes::fechaNumeroLido()
{
    // Cleared as well as hidden, so that an abandoned number is not left for another box.
    edtNumeroLido->clear();
    lblNumeroLido->hide();
    edtNumeroLido->hide();
    grdPendentes->setFocus();
}

} // namespace norva
