/*
 * Shows a modal notice in a window built anew for each call, and connects the message handler to
 * it. The handler shows the notice directly on the application's thread; from another thread it
 * passes the call over and blocks until the notice is closed. Text, font, buttons and sound flag
 * are set before the dialog runs, because showEvent reads the flag as the window appears.
 */
#include "TF_MensagemPadrao.h"

#include "Mensagens.h"
#include "Modal.h"
#include "PlayerErro.h"
#include "QuebraLinhas.h"
#include "TF_Global_Form5.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace norva {

TF_MensagemPadrao::TF_MensagemPadrao(QWidget* parent) : Protegido<QDialog>(parent)
{
    setObjectName(QStringLiteral("F_MensagemPadrao"));
    setWindowTitle(QStringLiteral("Mensagem"));
    // CustomizeWindowHint drops the default title bar buttons, so the window has a title but no
    // close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(710, 295);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    lblMsg = new QLabel(Panel1);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    QFont fonte(QStringLiteral("Verdana"));
    fonte.setBold(true);
    lblMsg->setFont(fonte);
    QPalette vermelho = lblMsg->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    lblMsg->setPalette(vermelho);
    auto* painel = new QVBoxLayout(Panel1);
    painel->addWidget(lblMsg);

    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnSim = new QPushButton(QStringLiteral("&Sim"), this);
    btnSim->setObjectName(QStringLiteral("btnSim"));
    btnNao = new QPushButton(QStringLiteral("&Não"), this);
    btnNao->setObjectName(QStringLiteral("btnNao"));
    for (QPushButton* b : {btnOk, btnSim, btnNao})
        b->setMinimumSize(100, 34);
    // "Ok" and "&Sim" both end with Accepted; only "&Não" ends with Rejected.
    conecta(btnOk, &QPushButton::clicked, this, [this] { accept(); });
    conecta(btnSim, &QPushButton::clicked, this, [this] { accept(); });
    conecta(btnNao, &QPushButton::clicked, this, [this] { reject(); });

    PlayerErro = new TPlayerErro(setting::SoundMensagemPadrao, this);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnSim);
    botoes->addWidget(btnNao);
    botoes->addWidget(btnOk);
    botoes->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addLayout(botoes);
}

void TF_MensagemPadrao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentraNaTela(this);
    if (DisparaSomErro)
        PlayerErro->SomErro();
}

void MostraMensagemPadrao(const QString& texto, int tamanhoFonte, bool somErro)
{
    TF_MensagemPadrao janela;
    // Starting from the label's own font keeps the bold Verdana. A size of zero or less leaves its
    // point size as it was.
    QFont fonte = janela.lblMsg->font();
    if (tamanhoFonte > 0)
        fonte.setPointSize(tamanhoFonte);
    janela.lblMsg->setFont(fonte);
    janela.lblMsg->setText(QuebraLinhas(texto.trimmed()));
    janela.DisparaSomErro = somErro;
    janela.btnSim->hide();
    janela.btnNao->hide();
    janela.btnOk->show();
    ExecutaModal(janela);
}

void instalaMensagemPadrao()
{
    setMensagemPadraoHandler([](const QString& texto, int tamanhoFonte, bool somErro) {
        QCoreApplication* app = QCoreApplication::instance();
        // A blocking queued call to the thread it is made from would deadlock, so that case shows
        // the window directly. Without an application object there is no other thread to pass the
        // call to.
        if (!app || QThread::currentThread() == app->thread()) {
            MostraMensagemPadrao(texto, tamanhoFonte, somErro);
            return;
        }
        // The lambda captures by reference, which holds only because the caller waits here until
        // it has run. A plain queued call would leave the references dangling.
        QMetaObject::invokeMethod(
            app,
            [&] {
                // An exception here would surface in the window thread's event loop, not in the
                // waiting caller, so the call goes through executaProtegido.
                executaProtegido(nullptr,
                                 [&] { MostraMensagemPadrao(texto, tamanhoFonte, somErro); });
            },
            Qt::BlockingQueuedConnection);
    });
}

void desinstalaMensagemPadrao()
{
    setMensagemPadraoHandler({});
}

} // namespace norva
