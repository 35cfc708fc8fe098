#pragma once

#include "Protegido.h"

#include <QAbstractButton>

namespace norva {

// An on/off switch drawn as a lamp (b_Liga, LedConfirma, StatusBalanca). Changing it from
// code emits toggled() like a click does, so that switching it off and on runs its handlers.
class TLampada : public Protegido<QAbstractButton>
{
    Q_OBJECT

public:
    explicit TLampada(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace norva
