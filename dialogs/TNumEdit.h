#pragma once

#include "Protegido.h"

#include <QLineEdit>
#include <functional>

namespace norva {

class TNumEdit;
using TOutOfRangeEvent = std::function<void(TNumEdit* sender)>;

// A one-line edit for a signed decimal number with fixed decimals: shows the number
// formatted while it does not have the focus and can refuse to lose the focus while the
// value lies outside [MinValue, MaxValue].
class TNumEdit : public Protegido<QLineEdit>
{
    Q_OBJECT

public:
    explicit TNumEdit(QWidget* parent = nullptr);

    Qt::Alignment Alignment() const { return FAlignment; }
    void setAlignment(Qt::Alignment alinhamento);
    int Decimals() const { return FDecimals; }
    void setDecimals(int decimais);
    double MaxValue() const { return FMaxValue; }
    void setMaxValue(double v) { FMaxValue = v; }
    double MinValue() const { return FMinValue; }
    void setMinValue(double v) { FMinValue = v; }
    bool ShowSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool mostra);
    double Value() const;
    void setValue(double valor);
    const TOutOfRangeEvent& OnOutOfRange() const { return FOnOutOfRange; }
    void setOnOutOfRange(TOutOfRangeEvent evento) { FOnOutOfRange = std::move(evento); }

    // The text painted while the control does not have the focus.
    QString textoExibido() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Alignment FAlignment = Qt::AlignRight;
    int FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;
    TOutOfRangeEvent FOnOutOfRange;
    bool m_selecionaNoClique = false;
};

} // namespace norva
