#pragma once

#include "EtiquetasPendentes.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace norva {

// "Etiquetas Pendentes": the boxes of this terminal still waiting for their label; the
// operator reprints or cancels each one. The logic is TEtiquetasPendentes'.
class TF_EtiquetasPendentes : public QDialog
{
    Q_OBJECT
public:
    TF_EtiquetasPendentes(TDatabase& banco, const QString& terminal, QWidget* parent = nullptr);

    QTableWidget* grdPendentes = nullptr;
    QPushButton* btnReimprimir = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnFechar = nullptr;

    // Reads the list again.
    void Atualiza();

private:
    void btnReimprimirClick();
    void btnCancelarClick();
    // The box of the selected row; false when none is selected.
    bool selecionada(TCaixaPendente& caixa) const;

    TEtiquetasPendentes m_pendentes;
    std::vector<TCaixaPendente> m_caixas;
};

} // namespace norva
