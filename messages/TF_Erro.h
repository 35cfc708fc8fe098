#pragma once

#include "Protegido.h"

#include <QDialog>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace norva {

// The error window: shows the user message the database chooses for a technical error
// text; for errors of the online accounting, the list of accounting inconsistencies.
class TF_Erro : public Protegido<QDialog>
{
    Q_OBJECT

public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The module's handler for exceptions that escape an event handler. Its own
    // failures are not caught here.
    void Translate(QObject* sender, const std::exception& e);

    QString sMensagemTecnica;

    QLabel* Image1;
    QPlainTextEdit* Memo1;
    QToolButton* SpeedButton1;
    QMenu* PopupMenu1;
    QAction* CopiarInformacoesTecnicas1;
    QAction* Fechar1;

    // The five items "Copiar informações técnicas" puts on the clipboard.
    QString informacoesTecnicas() const;
    void CopiarInformacoesTecnicas1Click();

private:
    void mostraInconsistencias();
};

// The module-wide error window, created when the module loads; null outside that life.
extern TF_Erro* F_Erro;

} // namespace norva
