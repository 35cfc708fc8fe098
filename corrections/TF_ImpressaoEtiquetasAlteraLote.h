#pragma once

#include "AlteraLote.h"
#include "TFilter5.h"

#include <optional>

class QCheckBox;
class QLabel;
class QToolButton;

namespace norva {

class TNumEdit;

// "Informe o Lote": the operator types or searches a lot number. The lot is validated when
// the number is left and on OK; the station gets it only after OK.
class TF_ImpressaoEtiquetasAlteraLote : public TFilter5
{
    Q_OBJECT

public:
    explicit TF_ImpressaoEtiquetasAlteraLote(TAlteraLote& lote, QWidget* parent = nullptr);
    ~TF_ImpressaoEtiquetasAlteraLote() override;

    TNumEdit* Edit1;
    QToolButton* SpeedButton3;
    QLabel* Label16;
    QCheckBox* CheckBox1;
    // 1 after OK or on showing, 2 after Cancel.
    int botaoSaida = 1;

    // The lot chosen, after OK only.
    std::optional<TTrocaLote> resultado() const;

    void SpeedButton2Click() override;
    void SpeedButton1Click() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool FormKeyPress(QKeyEvent* event) override;

private:
    bool valida();
    void pesquisa();

    TAlteraLote& m_lote;
    std::optional<TTrocaLote> m_valido;
    // The number left with the focus while the dialog is destroyed is not validated.
    bool m_destruindo = false;
};

} // namespace norva
