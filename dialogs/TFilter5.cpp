/*
 * Gives small dialogs their frame and decides when they may close. Both buttons first take the
 * focus from the control being edited so that its exit handler runs: OK closes only if the control
 * let go, Cancel closes in either case. While the dialog is shown, m_previa offers keys to
 * FormKeyPress first; keyPressEvent deals with those that reach the dialog itself.
 */
#include "TFilter5.h"

#include "BarraFerramentas.h"
#include "TF_Global_Form5.h"
#include "TeclaEnter.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace norva {

namespace {

void estiloBotao(QToolButton* botao)
{
    QFont fonte = botao->font();
    fonte.setBold(true);
    botao->setFont(fonte);
    QPalette paleta = botao->palette();
    paleta.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    botao->setPalette(paleta);
}

} // namespace

TFilter5::TFilter5(QWidget* parent) : Protegido<QDialog>(parent)
{
    setObjectName(QStringLiteral("Filter5"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Panel_ToolBar = new BarraFerramentas(this);
    SpeedButton2 =
        Panel_ToolBar->adicionaBotao(QStringLiteral("SpeedButton2"), QStringLiteral("&OK"));
    SpeedButton1 =
        Panel_ToolBar->adicionaBotao(QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"));
    estiloBotao(SpeedButton2);
    estiloBotao(SpeedButton1);
    // The lambdas call virtual methods, so a derived dialog's override runs without connecting the
    // buttons again.
    conecta(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    conecta(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    Corpo = new QWidget(this);
    Corpo->setObjectName(QStringLiteral("Corpo"));
    LayoutCorpo = new QVBoxLayout(Corpo);
    LayoutCorpo->setContentsMargins(8, 8, 8, 8);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Corpo, 1);

    m_previa = new PreviaTeclas(this, [this](QKeyEvent* e) { return FormKeyPress(e); });
}

bool TFilter5::LimpaControleAtivo()
{
    QWidget* ativo = focusWidget();
    if (!ativo)
        return true;
    // clearFocus runs the control's exit handler before it returns. A failure in there is seen by
    // the count of handled exceptions: if it was 4 before and is 5 after, the exit failed.
    const quint64 antes = excecoesTratadas();
    ativo->clearFocus();
    if (excecoesTratadas() != antes) {
        // As when the exit itself is refused: the operator corrects the control.
        ativo->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A control may also refuse by taking the focus back in its own handler, as TNumEdit does, and
    // then it still has it here.
    return !ativo->hasFocus();
}

void TFilter5::SpeedButton2Click()
{
    // A value its control refused must not leave with OK.
    if (LimpaControleAtivo())
        done(QDialog::Accepted);
}

void TFilter5::SpeedButton1Click()
{
    // The answer is ignored on purpose: a value that was refused must not keep the operator from
    // cancelling.
    LimpaControleAtivo();
    done(QDialog::Rejected);
}

bool TFilter5::FormKeyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // The keypad's Enter comes with KeypadModifier and still counts as plain Enter; with Ctrl,
    // Shift or Alt the key is not taken.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    return TrataEnter(focusWidget(), false);
}

void TFilter5::keyPressEvent(QKeyEvent* event)
{
    // QDialog would close on Esc; here it is the derived dialog's to use.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting the event also keeps Esc from travelling on to a parent widget.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFilter5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_previa->ativa(true);
}

void TFilter5::hideEvent(QHideEvent* event)
{
    m_previa->ativa(false);
    QDialog::hideEvent(event);
}

} // namespace norva
