/*
 * Carries out the station's abstract control operations on real Qt widgets. A control operation
 * turns its TControle into a widget through controle and, where the request depends on the widget
 * type, casts it; a wrong type usually throws, though a few queries answer with a neutral value
 * instead. The message and question methods run modal dialogs, two of them reusing one shared
 * window that has to be set up again on each call.
 */
#include "JanelaWidgets.h"

#include "Exceptions.h"
#include "Modal.h"
#include "TF_ImpressaoEtiquetasMensagem.h"
#include "TF_LoginLiberacaoPesagemDesossa.h"
#include "TNumEdit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

namespace norva {

// Looks in the cache first and searches the window's child tree by object name only when the slot
// is empty. The slot is a QPointer, which turns null when its widget is destroyed, so a control
// rebuilt under the same name is found again instead of leaving a dangling pointer.
QWidget* TJanelaWidgets::controle(TControle c) const
{
    QPointer<QWidget>& w = m_cache[static_cast<std::size_t>(c)];
    if (!w)
        w = m_janela->findChild<QWidget*>(nomeControle(c));
    if (!w)
        throw Exception(QStringLiteral("A janela não tem o controle %1").arg(nomeControle(c)));
    return w;
}

void TJanelaWidgets::habilita(TControle c, bool sim)
{
    controle(c)->setEnabled(sim);
}

bool TJanelaWidgets::habilitado(TControle c) const
{
    return controle(c)->isEnabled();
}

void TJanelaWidgets::mostra(TControle c, bool sim)
{
    controle(c)->setVisible(sim);
}

// isHidden reports the control's own state and ignores hidden ancestors, so a control on a page
// that is not showing can still count as visible here.
bool TJanelaWidgets::visivel(TControle c) const
{
    return !controle(c)->isHidden();
}

// The casts pick the setter by widget type, and for a group box the text is its title. texto
// follows the same list, so a type added here needs its counterpart there.
void TJanelaWidgets::defineTexto(TControle c, const QString& texto)
{
    QWidget* w = controle(c);
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(texto);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(texto);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(texto);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(texto);
    else
        throw Exception(QStringLiteral("O controle %1 não tem texto").arg(nomeControle(c)));
}

QString TJanelaWidgets::texto(TControle c) const
{
    QWidget* w = controle(c);
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    throw Exception(QStringLiteral("O controle %1 não tem texto").arg(nomeControle(c)));
}

void TJanelaWidgets::marca(TControle c, bool sim)
{
    auto* b = qobject_cast<QAbstractButton*>(controle(c));
    if (!b)
        throw Exception(QStringLiteral("O controle %1 não se marca").arg(nomeControle(c)));
    b->setChecked(sim);
}

// Unlike marca, this answers false for a control that is not a button instead of throwing.
bool TJanelaWidgets::marcado(TControle c) const
{
    auto* b = qobject_cast<QAbstractButton*>(controle(c));
    return b && b->isChecked();
}

// A TNumEdit is given the value as it is, while a QSpinBox holds integers, so 2.6 is rounded to 3
// and, within the box's range, valor then returns 3.
void TJanelaWidgets::defineValor(TControle c, double valor)
{
    QWidget* w = controle(c);
    if (auto* n = qobject_cast<TNumEdit*>(w))
        n->setValue(valor);
    else if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(qRound(valor));
    else
        throw Exception(QStringLiteral("O controle %1 não tem valor").arg(nomeControle(c)));
}

double TJanelaWidgets::valor(TControle c) const
{
    QWidget* w = controle(c);
    if (auto* n = qobject_cast<TNumEdit*>(w))
        return n->Value();
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->value();
    throw Exception(QStringLiteral("O controle %1 não tem valor").arg(nomeControle(c)));
}

void TJanelaWidgets::defineData(TControle c, const QDate& data)
{
    auto* d = qobject_cast<QDateEdit*>(controle(c));
    if (!d)
        throw Exception(QStringLiteral("O controle %1 não tem data").arg(nomeControle(c)));
    d->setDate(data);
}

QDate TJanelaWidgets::data(TControle c) const
{
    auto* d = qobject_cast<QDateEdit*>(controle(c));
    if (!d)
        throw Exception(QStringLiteral("O controle %1 não tem data").arg(nomeControle(c)));
    return d->date();
}

void TJanelaWidgets::defineItens(TControle c, const QStringList& itens)
{
    auto* combo = qobject_cast<QComboBox*>(controle(c));
    if (!combo)
        throw Exception(QStringLiteral("O controle %1 não tem itens").arg(nomeControle(c)));
    // Emptying and refilling the list moves the current index; blocking the signals until the
    // method returns keeps listeners from taking that for a selection.
    const QSignalBlocker bloqueio(combo);
    combo->clear();
    combo->addItems(itens);
}

void TJanelaWidgets::defineIndice(TControle c, int indice)
{
    auto* combo = qobject_cast<QComboBox*>(controle(c));
    if (!combo)
        throw Exception(QStringLiteral("O controle %1 não tem itens").arg(nomeControle(c)));
    combo->setCurrentIndex(indice);
}

// Gives -1 both for a combo box with nothing selected and for a control that is not a combo box.
int TJanelaWidgets::indice(TControle c) const
{
    auto* combo = qobject_cast<QComboBox*>(controle(c));
    return combo ? combo->currentIndex() : -1;
}

void TJanelaWidgets::defineCor(TControle c, TCorCampo cor)
{
    QWidget* w = controle(c);
    // Work starts from the control's current palette, so roles that a case does not set keep their
    // colour. After FaceBotaoSombra, for instance, Cinza leaves the text in the Dark colour,
    // whereas Branco sets it back to black.
    QPalette paleta = w->palette();
    switch (cor) {
    case TCorCampo::Branco:
        paleta.setColor(QPalette::Base, Qt::white);
        paleta.setColor(QPalette::Text, Qt::black);
        break;
    case TCorCampo::Cinza:
        paleta.setColor(QPalette::Base, QColor(0xc0, 0xc0, 0xc0));
        break;
    case TCorCampo::FaceBotao:
        paleta.setColor(QPalette::Base, w->palette().color(QPalette::Button));
        break;
    case TCorCampo::FaceBotaoSombra:
        paleta.setColor(QPalette::Base, w->palette().color(QPalette::Button));
        paleta.setColor(QPalette::Text, w->palette().color(QPalette::Dark));
        break;
    case TCorCampo::TextoAzul:
    case TCorCampo::TextoMarinho:
    case TCorCampo::TextoVermelho: {
        const QColor texto = cor == TCorCampo::TextoAzul      ? QColor(Qt::blue)
                             : cor == TCorCampo::TextoMarinho ? QColor(0, 0, 0x80)
                                                              : QColor(Qt::red);
        // Labels draw their text with WindowText and buttons with ButtonText, so setting both
        // serves either kind of control; the background stays as it was.
        paleta.setColor(QPalette::WindowText, texto);
        paleta.setColor(QPalette::ButtonText, texto);
        break;
    }
    }
    w->setPalette(paleta);
}

void TJanelaWidgets::defineAltura(TControle c, int altura)
{
    controle(c)->setFixedHeight(altura);
}

// isVisible also needs the ancestors to be shown, so this can be false where visivel is true.
bool TJanelaWidgets::podeFocar(TControle c) const
{
    QWidget* w = controle(c);
    return w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

void TJanelaWidgets::foca(TControle c)
{
    controle(c)->setFocus(Qt::OtherFocusReason);
}

void TJanelaWidgets::mensagem(const QString& texto, TTipoMensagem tipo)
{
    MessageDlg(texto, tipo == TTipoMensagem::Erro ? QMessageBox::Critical : QMessageBox::Warning,
               QMessageBox::Ok);
}

bool TJanelaWidgets::avisoOkCancela(const QString& texto)
{
    return MessageDlg(texto, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

void TJanelaWidgets::mensagemEstacao(const QString& linha1, const QString& linha2, int fonte,
                                     bool vermelho)
{
    // The shared window keeps what the last caller set: every part is set here.
    TF_ImpressaoEtiquetasMensagem& m = CriaF_ImpressaoEtiquetasMensagem();
    QFont letra = m.Panel1->font();
    if (fonte > 0)
        letra.setPointSize(fonte);
    m.Panel1->setFont(letra);
    QPalette paleta = m.Panel1->palette();
    // Black is set explicitly because an earlier call may have left the shared panel red.
    paleta.setColor(QPalette::WindowText, vermelho ? QColor(Qt::red) : QColor(Qt::black));
    m.Panel1->setPalette(paleta);
    m.Panel1->setText(linha1);
    m.Label1->setText(linha2);
    // Only SpeedButton1 is offered, since the caller gets no answer back.
    m.SpeedButton1->setVisible(true);
    m.SpeedButton2->setVisible(false);
    m.SpeedButton3->setVisible(false);
    ExecutaModal(m);
}

bool TJanelaWidgets::perguntaEstacao(const QString& texto, int fonte)
{
    TF_ImpressaoEtiquetasMensagem& m = CriaF_ImpressaoEtiquetasMensagem();
    QFont letra = m.Panel1->font();
    letra.setPointSize(fonte);
    m.Panel1->setFont(letra);
    QPalette paleta = m.Panel1->palette();
    paleta.setColor(QPalette::WindowText, QColor(Qt::black));
    m.Panel1->setPalette(paleta);
    m.Panel1->setText(texto);
    // Drops the second line that mensagemEstacao may have left in the shared window.
    m.Label1->clear();
    // The reverse of mensagemEstacao: SpeedButton2 and SpeedButton3 replace SpeedButton1, and the
    // answer is read from resultado after the modal run.
    m.SpeedButton1->setVisible(false);
    m.SpeedButton2->setVisible(true);
    m.SpeedButton3->setVisible(true);
    ExecutaModal(m);
    return m.resultado == 6;
}

bool TJanelaWidgets::loginLiberacao()
{
    // The dialog lives on the stack, so Conected has to be read before the method returns.
    TF_LoginLiberacaoPesagemDesossa login(m_janela);
    ExecutaModal(login);
    return login.Conected;
}

} // namespace norva

namespace norva {

void TJanelaWidgets::somenteLeitura(TControle c, bool sim)
{
    QWidget* w = controle(c);
    // QDateEdit and QSpinBox both derive from QAbstractSpinBox, so this one cast covers dates and
    // numbers.
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        s->setReadOnly(sim);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(sim);
    else
        throw Exception(QStringLiteral("O controle %1 não se edita").arg(nomeControle(c)));
}

bool TJanelaWidgets::eSomenteLeitura(TControle c) const
{
    QWidget* w = controle(c);
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        return s->isReadOnly();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->isReadOnly();
    throw Exception(QStringLiteral("O controle %1 não se edita").arg(nomeControle(c)));
}

void TJanelaWidgets::defineTamanhoFonte(TControle c, int pontos)
{
    QWidget* w = controle(c);
    // Changing a copy of the current font keeps its family and weight; only the size differs.
    QFont letra = w->font();
    letra.setPointSize(pontos);
    w->setFont(letra);
}

bool TJanelaWidgets::confirma(const QString& texto)
{
    return MessageDlg(texto, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

} // namespace norva
