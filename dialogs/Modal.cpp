/*
 * Runs modal dialogs and lets a queued answer act on them. ExecutaModal takes the oldest answer,
 * posts it on a zero timer and enters exec(), whose event loop then delivers it. With an empty
 * queue the dialog simply waits for the operator. The queue has no lock, so its users must share
 * one thread.
 */
#include "Modal.h"

#include "QuebraLinhas.h"

#include <QDebug>
#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <deque>

namespace norva {

namespace {

// Runs the answer once the window's own modal loop runs: a window that processes
// pending events while it is being shown must not be ended before exec() waits.
void respondeQuandoModal(QPointer<QDialog> alvo, int nivel, RespostasModais::Resposta resposta)
{
    // The dialog is the timer's context, so Qt drops the call if the dialog is destroyed first.
    QTimer::singleShot(0, alvo.data(), [alvo, nivel, resposta] {
        if (!alvo)
            return;
        if (!alvo->isVisible()) {
            qWarning() << "Prepared answer dropped:" << alvo->objectName() << "was not shown";
            return;
        }
        // loopLevel counts the thread's running event loops. Called at level 1, exec() raises it
        // to 2; while it still reads 1, the timer fired too early and the answer is posted again.
        if (QThread::currentThread()->loopLevel() <= nivel) {
            respondeQuandoModal(alvo, nivel, resposta);
            return;
        }
        resposta(*alvo);
        // The answer may have closed or even deleted the dialog, so the pointer is tested again.
        if (alvo && alvo->isVisible()) {
            qWarning() << "Prepared answer left" << alvo->objectName() << "open";
            alvo->reject();
        }
    });
}

std::deque<RespostasModais::Resposta>& fila()
{
    static std::deque<RespostasModais::Resposta> respostas;
    return respostas;
}

} // namespace

int ExecutaModal(QDialog& dialogo)
{
    if (!fila().empty()) {
        RespostasModais::Resposta resposta = std::move(fila().front());
        // Removed before exec(), so that a dialog opened from inside this one takes the next
        // answer.
        fila().pop_front();
        respondeQuandoModal(QPointer<QDialog>(&dialogo), QThread::currentThread()->loopLevel(),
                            std::move(resposta));
    }
    return dialogo.exec();
}

QMessageBox::StandardButton MessageDlg(const QString& texto, QMessageBox::Icon icone,
                                       QMessageBox::StandardButtons botoes,
                                       QMessageBox::StandardButton padrao)
{
    QMessageBox caixa(icone, QStringLiteral("Mensagem"), QuebraLinhas(texto), botoes);
    caixa.setObjectName(QStringLiteral("MessageDlg"));
    if (padrao != QMessageBox::NoButton)
        caixa.setDefaultButton(padrao);
    // exec() of a message box returns the value of the standard button pressed, which makes the
    // cast valid.
    return static_cast<QMessageBox::StandardButton>(ExecutaModal(caixa));
}

namespace RespostasModais {

void enfileira(Resposta resposta)
{
    fila().push_back(std::move(resposta));
}

void enfileiraResultado(int resultado)
{
    enfileira([resultado](QDialog& d) { d.done(resultado); });
}

int pendentes()
{
    return int(fila().size());
}

void limpa()
{
    fila().clear();
}

} // namespace RespostasModais

} // namespace norva
