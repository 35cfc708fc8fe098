/*
 * Turns Enter into movement between controls and lets a window look at key presses before its
 * controls do. TrataEnter decides in a fixed order: a table around the active widget, a multi-line
 * text box, a button, and last the widget found by ProximoControle. PreviaTeclas filters events
 * for the whole application, narrows them to key presses in one window, and lets the callback's
 * result decide whether the control still gets the key.
 */
#include "TeclaEnter.h"

#include "Guarda.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace norva {

namespace {

bool podeReceberFoco(QWidget* w)
{
    // A widget with a focus proxy is passed over, since setFocus on it would land on the proxy.
    return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
           w->focusProxy() == nullptr;
}

void proximaColuna(QAbstractItemView* grade)
{
    QAbstractItemModel* modelo = grade->model();
    if (!modelo || modelo->columnCount() == 0)
        return;
    const QModelIndex atual = grade->currentIndex();
    const int linha = atual.isValid() ? atual.row() : 0;
    const int colunas = modelo->columnCount(atual.parent());
    auto* tabela = qobject_cast<QTableView*>(grade);
    int coluna = atual.isValid() ? atual.column() : -1;
    // Hidden columns are skipped; after the last visible one comes the first.
    for (int passo = 0; passo < colunas; ++passo) {
        // With 4 columns, column 3 current and column 0 hidden, (3 + 1) % 4 gives 0, which is
        // skipped, and 1 is taken. Without a current cell the count starts at -1, so column 0 is
        // tried first.
        coluna = (coluna + 1) % colunas;
        if (!tabela || !tabela->isColumnHidden(coluna))
            break;
    }
    grade->setCurrentIndex(modelo->index(linha, coluna, atual.parent()));
}

} // namespace

QWidget* ProximoControle(QWidget* ativo)
{
    QWidget* janela = ativo->window();
    // The focus chain is a ring, so coming back to ativo means no other widget qualified.
    for (QWidget* w = ativo->nextInFocusChain(); w && w != ativo; w = w->nextInFocusChain()) {
        if (w->window() == janela && podeReceberFoco(w))
            return w;
    }
    return nullptr;
}

bool TrataEnter(QWidget* ativo, bool multilinhaRecebeEnter)
{
    if (!ativo)
        return false;
    // A grid, or the editor of one of its cells: the grid is the active control.
    for (QWidget* w = ativo; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* grade = qobject_cast<QTableView*>(w)) {
            proximaColuna(grade);
            // Enter came from a cell editor or another child, so focus has to return to the table
            // itself.
            if (w != ativo)
                grade->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    if (multilinhaRecebeEnter &&
        (qobject_cast<QPlainTextEdit*>(ativo) || qobject_cast<QTextEdit*>(ativo)))
        return false;
    if (auto* botao = qobject_cast<QAbstractButton*>(ativo)) {
        botao->click();
        return true;
    }
    if (QWidget* proximo = ProximoControle(ativo))
        proximo->setFocus(Qt::TabFocusReason);
    return true;
}

PreviaTeclas::PreviaTeclas(QWidget* janela, std::function<bool(QKeyEvent*)> previa)
    : QObject(janela), m_janela(janela), m_previa(std::move(previa))
{
}

void PreviaTeclas::ativa(bool ligada)
{
    if (ligada == m_ligada)
        return;
    m_ligada = ligada;
    if (ligada)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool PreviaTeclas::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* alvo = static_cast<QWidget*>(watched);
    // isAncestorOf stops at window borders, so keys typed in a dialog opened over this window are
    // not previewed.
    if (alvo != m_janela && !m_janela->isAncestorOf(alvo))
        return false;
    // Starts false, so a callback that breaks off with an exception does not count as having used
    // the key.
    bool usada = false;
    executaProtegido(m_janela, [&] { usada = m_previa(static_cast<QKeyEvent*>(event)); });
    return usada;
}

} // namespace norva
