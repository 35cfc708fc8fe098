#pragma once

#include "EtiquetasPendentes.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace norva {

// "Etiquetas Pendentes": the boxes of this terminal still waiting for their label, each with
// why it waits. Worked from the keyboard: the arrows choose a box, Enter reprints it (on the
// label worker; a box that may carry its label asks first), Del cancels it after a
// confirmation, F2 takes the number read from the label on the box (only for a box the
// printer may have printed) and clears the mark without printing, Esc closes. The logic is
// TEtiquetasPendentes'.
class TF_EtiquetasPendentes : public QDialog
{
    Q_OBJECT
public:
    TF_EtiquetasPendentes(TDatabase& banco, const QString& terminal, QWidget* parent = nullptr);

    QTableWidget* grdPendentes = nullptr;
    QPushButton* btnReimprimir = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnEtiquetaNaCaixa = nullptr;
    QPushButton* btnFechar = nullptr;
    QLabel* lblNumeroLido = nullptr;
    QLineEdit* edtNumeroLido = nullptr;

    // Asks for a supervisor's password before a box that may carry its label leaves stock;
    // true when it was confirmed. Without it such a box is never cancelled here.
    std::function<bool()> confirmaSupervisor;

    // Reads the list again, keeping the chosen box when it is still there.
    void Atualiza();
    // The boxes listed.
    const std::vector<TCaixaPendente>& caixas() const { return m_caixas; }

protected:
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    void btnReimprimirClick();
    void btnCancelarClick();
    void btnEtiquetaNaCaixaClick();
    void confirmaNumeroLido();
    void fechaNumeroLido();
    void habilita();
    // The box of the selected row; false when none is selected.
    bool selecionada(TCaixaPendente& caixa) const;

    TEtiquetasPendentes m_pendentes;
    std::vector<TCaixaPendente> m_caixas;
    // A reprint is on its way: the list waits for its answer.
    bool m_reimprimindo = false;
};

} // namespace norva
