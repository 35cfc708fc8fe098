/*
 * Draws a checkable button as a round lamp, green when on and dark red when off, with its text to
 * the right; the base button keeps the state.
 */
#include "TLampada.h"

#include <QPainter>

namespace norva {

namespace {

constexpr int kLado = 18;
constexpr int kEspaco = 4;

} // namespace

TLampada::TLampada(QWidget* parent) : Protegido<QAbstractButton>(parent)
{
    setCheckable(true);
    // Clicking the lamp leaves the focus in the field being typed in.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TLampada::sizeHint() const
{
    // Must agree with paintEvent, which starts the text at 26: a 30 pixel text gives 18 + 4 + 4 +
    // 30 = 56, no text gives 22.
    const int texto = text().isEmpty() ? 0 : kEspaco + fontMetrics().horizontalAdvance(text());
    return {kLado + 4 + texto, qMax(kLado + 4, fontMetrics().height())};
}

void TLampada::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor acesa(0x2e, 0xb8, 0x2e);
    const QColor apagada(0x8a, 0x1c, 0x1c);
    QColor cor = isChecked() ? acesa : apagada;
    if (!isEnabled())
        cor = cor.lighter(160);
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    p.setBrush(cor);
    p.drawEllipse(QRectF(2, (height() - kLado) / 2.0, kLado, kLado));
    if (!text().isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::WindowText));
        p.drawText(QRect(kLado + 4 + kEspaco, 0, width(), height()), Qt::AlignVCenter, text());
    }
}

} // namespace norva
