#pragma once

#include "Protegido.h"

#include <QDialog>

class QToolButton;
class QVBoxLayout;

namespace norva {

class BarraFerramentas;

// The common look of the module's windows: single border, centred on the screen, the
// white tool bar across the top and, below it, the area derived windows fill (Corpo).
class TF_Global_Form5 : public Protegido<QDialog>
{
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    BarraFerramentas* Panel_ToolBar;
    QWidget* ToolBar1;
    QWidget* Corpo;
    QVBoxLayout* LayoutCorpo;

    QToolButton* adicionaBotao(const QString& nome, const QString& texto, const QString& dica = {},
                               int posicao = -1);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_centrada = false;
};

// Centres a top-level window on the screen it is on.
void CentraNaTela(QWidget* janela);

} // namespace norva
