#pragma once

#include "EmissaoEtiqueta.h"
#include "Registro.h"

#include <QString>
#include <QVariant>

namespace norva {

class TDialogosCorrecao;
class TEstacao;

// The second copy (F10) and the last-label reprint (F8): the label of a box already in stock
// printed again through the label job, under a confirmed password and the confirming user's
// right, counted against the per-box limit. Neither draws a number nor registers a box.
class TSegundaVia
{
public:
    TSegundaVia(TEstacao& estacao, TEmissaoEtiqueta& emissao, TDialogosCorrecao& dialogos);

    void B_SegundaViaClick();
    void B_UltimaEtiquetaClick();
    // Replaces the start of the job (tests); empty: CriarEtq.
    void setInicioJob(TEmissaoEtiqueta::TInicioJob inicio) { m_inicio = std::move(inicio); }

    // Mode of the last correction.
    bool segunda_via = false;
    bool ultima_etiqueta = false;

private:
    // Steps of the second copy between the scale's pause and its return; false when the
    // operation stops short of its last step.
    bool segundaVia();
    bool temDireito(const QString& coluna, const QString& usuario) const;
    bool limiteAtingido(const TRegistro& caixa, const QString& numeroCaixa);
    void imprime(const TRegistro& caixa, const QString& numeroCaixa, const QVariant& motivo);

    TEstacao& m_estacao;
    TEmissaoEtiqueta& m_emissao;
    TDialogosCorrecao& m_dialogos;
    TEmissaoEtiqueta::TInicioJob m_inicio;
};

} // namespace norva
