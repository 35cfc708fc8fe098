#pragma once

#include <QFrame>

class QToolBar;
class QToolButton;

namespace norva {

// The white tool bar across the top of the module's windows: a thin white strip, the
// buttons (70 x 26) and the bottom line.
class BarraFerramentas : public QFrame
{
    Q_OBJECT

public:
    explicit BarraFerramentas(QWidget* parent);

    QToolButton* adicionaBotao(const QString& nome, const QString& texto, const QString& dica = {});

    QFrame* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QFrame* Panel_Separator_1;
    QFrame* Bevel_Panel;
};

} // namespace norva
