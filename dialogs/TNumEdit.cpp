/*
 * Edits a number that is stored only as the edit's text: Value parses it and setValue writes it
 * back with FDecimals places. While the control has the focus, typed characters go through
 * TNumEditRegras, which answers with a new text and cursor or asks for a beep. Without the focus,
 * paintEvent draws a formatted version and leaves the stored text alone. Leaving checks the range
 * and takes the focus back when the value lies outside.
 */
#include "TNumEdit.h"

#include "Bipe.h"
#include "FormatSettings.h"
#include "NumEditRegras.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

namespace norva {

TNumEdit::TNumEdit(QWidget* parent) : Protegido<QLineEdit>(parent)
{
    QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter);
    setValue(0);
}

void TNumEdit::setAlignment(Qt::Alignment alinhamento)
{
    // Only the horizontal part is kept, since paintEvent combines it with vertical centring in the
    // same way.
    FAlignment = alinhamento & Qt::AlignHorizontal_Mask;
    QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter);
    update();
}

void TNumEdit::setDecimals(int decimais)
{
    // Read before FDecimals changes and written back after, so the text takes the new number of
    // places; a value that is not finite keeps its text.
    const double v = Value();
    FDecimals = qBound(0, decimais, TNumEditRegras::MaxDecimais);
    if (std::isfinite(v))
        setValue(v);
}

void TNumEdit::setShowSeparator(bool mostra)
{
    FShowSeparator = mostra;
    update();
}

double TNumEdit::Value() const
{
    return TNumEditRegras::valor(text(), FormatSettings::decimalSeparator());
}

void TNumEdit::setValue(double valor)
{
    setText(TNumEditRegras::textoFixo(valor, FDecimals));
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::textoExibido() const
{
    // Digits no double can hold stay as typed, to be corrected.
    const double v = Value();
    if (!std::isfinite(v))
        return text();
    return TNumEditRegras::textoExibido(v, FDecimals, FShowSeparator);
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    // Tested first, because Ctrl+C, Ctrl+V and Ctrl+X also arrive with a control character as text
    // and would be refused as such below.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste) ||
        event->matches(QKeySequence::Cut)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Stays null for keys that type nothing, which is how they are told apart further down.
    QChar tecla;
    if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier)
        tecla = TNumEditRegras::Backspace;
    else if (event->text().size() == 1 && event->text().at(0).isPrint())
        tecla = event->text().at(0);
    else if ((event->modifiers() & Qt::ControlModifier) && !event->text().isEmpty())
        tecla = event->text().at(0); // other control characters are refused
    if (tecla.isNull()) {
        // Moving keys, Delete, Enter, Tab, Esc: the edit's own meaning.
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    TEstadoNumEdit estado;
    estado.texto = text();
    estado.cursor = cursorPosition();
    if (hasSelectedText()) {
        estado.selInicio = selectionStart();
        estado.selTamanho = selectionLength();
    } else {
        // Without a selection selectionStart() would give -1, so the cursor serves as the start of
        // an empty one.
        estado.selInicio = estado.cursor;
    }
    const TNumEditRegras::Resultado r =
        TNumEditRegras::tecla(estado, tecla, FDecimals, FormatSettings::decimalSeparator());
    if (r.bipe) {
        Bipe();
        return;
    }
    // setText moves the cursor to the end and signals a change, so it is skipped for an equal
    // text, and the cursor is placed afterwards.
    if (r.estado.texto != text())
        setText(r.estado.texto);
    setCursorPosition(r.estado.cursor);
}

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    const double v = Value();
    if (std::isfinite(v))
        setText(TNumEditRegras::textoFixo(v, FDecimals));
    selectAll();
    // The press that brought the focus goes on to place the cursor and drops this selection, so
    // mouseReleaseEvent has to select again, once.
    m_selecionaNoClique = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    const auto motivo = event->reason();
    // Going to another window or opening a pop-up menu is not leaving the field, so the range is
    // not checked then.
    if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
        return;
    // With limits 1 and 10, a 7 leaves and is repainted formatted, while a 12 gets the focus back
    // before FOnOutOfRange is called, so the handler finds the field focused and selected.
    if (TNumEditRegras::dentroDaFaixa(Value(), FMinValue, FMaxValue)) {
        update();
        return;
    }
    // The exit does not happen: the value stays to be corrected.
    setFocus(Qt::OtherFocusReason);
    selectAll();
    if (FOnOutOfRange)
        FOnOutOfRange(this);
    else
        Bipe();
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (m_selecionaNoClique) {
        m_selecionaNoClique = false;
        selectAll();
    }
}

void TNumEdit::paintEvent(QPaintEvent* event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // The base class would paint the stored text, so the frame is drawn through the style and the
    // formatted number is put inside it.
    QPainter pintor(this);
    QStyleOptionFrame opcao;
    initStyleOption(&opcao);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opcao, &pintor, this);
    const QRect area =
        style()->subElementRect(QStyle::SE_LineEditContents, &opcao, this).adjusted(2, 0, -2, 0);
    pintor.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    pintor.drawText(area, int(FAlignment | Qt::AlignVCenter), textoExibido());
}

} // namespace norva
