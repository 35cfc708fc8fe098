/*
 * Runs one frameless message dialog that is filled and shown repeatedly, and manages the shared
 * pointer to it. Callers write into the labels and choose the buttons directly; each show then
 * breaks the text into lines, fits and centres the window and plays the sound. The buttons and Esc
 * store an answer code in resultado before closing, so it can be read once the dialog has
 * returned. Nothing here resets the texts, the buttons or resultado between two shows.
 */
#include "TF_ImpressaoEtiquetasMensagem.h"

#include "PlayerErro.h"
#include "QuebraLinhas.h"
#include "TF_Global_Form5.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace norva {

TF_ImpressaoEtiquetasMensagem* F_ImpressaoEtiquetasMensagem = nullptr;

TF_ImpressaoEtiquetasMensagem::TF_ImpressaoEtiquetasMensagem(QWidget* parent)
    : Protegido<QDialog>(parent)
{
    // The style sheet below selects the window by this name, which keeps the border off the child
    // widgets. A change to one without the other loses the border.
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasMensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedWidth(896);
    setMinimumHeight(130);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#F_ImpressaoEtiquetasMensagem { border: 2px solid #800000; }"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    QFont segundo = Label1->font();
    segundo.setPixelSize(24);
    Label1->setFont(segundo);

    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setWordWrap(true);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setMinimumHeight(48);
    QFont principal(QStringLiteral("Times New Roman"));
    principal.setBold(true);
    principal.setPixelSize(21);
    Panel1->setFont(principal);
    QPalette escuro = Panel1->palette();
    escuro.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    Panel1->setPalette(escuro);

    auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setMinimumSize(110, 34);
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    };
    SpeedButton2 = botao("SpeedButton2", QStringLiteral("&Sim"));
    SpeedButton3 = botao("SpeedButton3", QStringLiteral("&Não"));
    SpeedButton1 = botao("SpeedButton1", QStringLiteral("&OK"));
    conecta(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    conecta(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    conecta(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });

    // Esc answers "&Não" even while that button is hidden.
    N_o1 = new QAction(QStringLiteral("&Não"), this);
    N_o1->setObjectName(QStringLiteral("N_o1"));
    N_o1->setShortcut(QKeySequence(Qt::Key_Escape));
    N_o1->setShortcutContext(Qt::WindowShortcut);
    // The action sits in no menu or button, so its shortcut works only because it is added to the
    // window itself.
    addAction(N_o1);
    conecta(N_o1, &QAction::triggered, this, [this] { SpeedButton3Click(); });

    PlayerErro = new TPlayerErro(setting::SoundImpressaoEtiquetas, this);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(SpeedButton2);
    botoes->addWidget(SpeedButton3);
    botoes->addWidget(SpeedButton1);
    botoes->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(Label1);
    layout->addWidget(Panel1, 1);
    layout->addLayout(botoes);
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton1Click()
{
    // Set before done(), which ends the modal loop and lets the caller read the answer.
    resultado = 1;
    done(QDialog::Accepted);
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton2Click()
{
    resultado = 6;
    done(QDialog::Accepted);
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton3Click()
{
    // Esc arrives here through N_o1. QDialog's own Esc handling would only reject and leave the
    // previous answer in resultado.
    resultado = 7;
    done(QDialog::Rejected);
}

void TF_ImpressaoEtiquetasMensagem::SomErro()
{
    PlayerErro->SomErro();
}

void TF_ImpressaoEtiquetasMensagem::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Callers set the texts directly; the line breaks are made here for all of them.
    Panel1->setText(QuebraLinhas(Panel1->text()));
    Label1->setText(QuebraLinhas(Label1->text()));
    // An empty Label1 is hidden so that the layout gives it no room. This comes before
    // adjustSize(), which measures only what is visible.
    Label1->setVisible(!Label1->text().isEmpty());
    // The width is fixed at 896, so only the height follows the text, from 130 upwards. Centring
    // needs this final size and therefore comes after it.
    adjustSize();
    CentraNaTela(this);
    SomErro();
}

TF_ImpressaoEtiquetasMensagem& CriaF_ImpressaoEtiquetasMensagem()
{
    if (!F_ImpressaoEtiquetasMensagem)
        F_ImpressaoEtiquetasMensagem = new TF_ImpressaoEtiquetasMensagem();
    return *F_ImpressaoEtiquetasMensagem;
}

void LiberaF_ImpressaoEtiquetasMensagem()
{
    TF_ImpressaoEtiquetasMensagem* janela = F_ImpressaoEtiquetasMensagem;
    // Cleared before the delete, so that code running during destruction finds null and not a
    // half-destroyed window. With no window created, the delete acts on null and does nothing.
    F_ImpressaoEtiquetasMensagem = nullptr;
    delete janela;
}

} // namespace norva
