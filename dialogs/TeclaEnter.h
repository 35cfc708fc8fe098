#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace norva {

// Enter as the module's windows understand it: in a grid, the next column (wrapping to
// the first); in a multi-line text box, a new line when the window keeps that; on a
// button, a click; anywhere else, the next control in tab order.
// Returns whether Enter was used up.
bool TrataEnter(QWidget* ativo, bool multilinhaRecebeEnter);

// The next control after ativo in tab order within its window, or nullptr.
QWidget* ProximoControle(QWidget* ativo);

// "Keys previewed by the window": hands every key pressed in any control of the window
// to previa() before the control sees it, while the window is shown.
class PreviaTeclas : public QObject
{
public:
    PreviaTeclas(QWidget* janela, std::function<bool(QKeyEvent*)> previa);
    void ativa(bool ligada);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_janela;
    std::function<bool(QKeyEvent*)> m_previa;
    bool m_ligada = false;
};

} // namespace norva
