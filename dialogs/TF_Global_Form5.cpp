/*
 * Builds the frame that derived windows share, a tool bar above a stretching body, and centres the
 * window when it is first shown. Derived constructors add buttons through adicionaBotao and
 * widgets through LayoutCorpo, so the placing waits for showEvent, when the contents are in.
 */
#include "TF_Global_Form5.h"

#include "BarraFerramentas.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace norva {

void CentraNaTela(QWidget* janela)
{
    QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    QRect area = janela->frameGeometry();
    // moveCenter shifts the rectangle without resizing it. A 400 x 300 frame on a free area of
    // 1920 x 1040 at the origin gets its corner at (760, 370).
    area.moveCenter(tela->availableGeometry().center());
    janela->move(area.topLeft());
}

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : Protegido<QDialog>(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    Panel_ToolBar = new BarraFerramentas(this);
    ToolBar1 = Panel_ToolBar->ToolBar1;
    Corpo = new QWidget(this);
    Corpo->setObjectName(QStringLiteral("Corpo"));
    LayoutCorpo = new QVBoxLayout(Corpo);
    LayoutCorpo->setContentsMargins(6, 6, 6, 6);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Corpo, 1);
}

QToolButton* TF_Global_Form5::adicionaBotao(const QString& nome, const QString& texto,
                                            const QString& dica, int posicao)
{
    return Panel_ToolBar->adicionaBotao(nome, texto, dica, posicao);
}

void TF_Global_Form5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show centres; a window hidden and shown again stays where the user left it.
    if (!m_centrada) {
        m_centrada = true;
        CentraNaTela(this);
    }
}

} // namespace norva
