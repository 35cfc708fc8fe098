#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QDialog;

namespace norva {

// Every modal window and message box of the module is shown through here, so that a
// test can answer it in advance instead of leaving production code blocked.
int ExecutaModal(QDialog& dialogo);

// A message box (caption "Mensagem") through the same door; returns the button chosen.
QMessageBox::StandardButton MessageDlg(const QString& texto, QMessageBox::Icon icone,
                                       QMessageBox::StandardButtons botoes,
                                       QMessageBox::StandardButton padrao = QMessageBox::NoButton);

// Prepared answers, used in order by the next modal windows shown. Each runs once the
// window is up and modal; a window it leaves open is rejected, so a test never hangs.
namespace RespostasModais {
using Resposta = std::function<void(QDialog& dialogo)>;
void enfileira(Resposta resposta);
// Ends the window with that result (a QMessageBox::StandardButton for message boxes).
void enfileiraResultado(int resultado);
int pendentes();
void limpa();
} // namespace RespostasModais

} // namespace norva
