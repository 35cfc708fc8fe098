#pragma once

#include <QFrame>

class QHBoxLayout;
class QToolButton;

namespace norva {

// The white tool bar across the top of the module's windows: a thin white strip, the
// buttons (70 x 26) and the bottom line.
class BarraFerramentas : public QFrame
{
    Q_OBJECT

public:
    explicit BarraFerramentas(QWidget* parent);

    // posicao: where among the buttons already there; at the end by default. A button
    // hidden with hide() leaves no gap.
    QToolButton* adicionaBotao(const QString& nome, const QString& texto, const QString& dica = {},
                               int posicao = -1);

    QFrame* Panel_TopToolBar;
    QWidget* ToolBar1;
    QFrame* Panel_Separator_1;
    QFrame* Bevel_Panel;

private:
    QHBoxLayout* m_botoes;
};

} // namespace norva
