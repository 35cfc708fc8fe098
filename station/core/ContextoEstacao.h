#pragma once

#include "ParametrizacaoPeriferico.h"

#include <QString>
#include <QVariant>

namespace norva {

// What the login chose for the working session, as the station reads it: the line row, the
// production step, the user's reversal right, the process type and the weight file. Plain
// values, so that the station's routines need no window.
struct TContextoEstacao
{
    double codigoEmpresa = 0;
    double idLinhaProducao = 0;
    QString descricaoLinha;
    QString codigoFabrica;
    int informarQtdePecas = 0;
    // The slaughter destination also decides whether boxes take slaughter lots.
    bool loteAbateEtiquetaOpDestino = false;
    // The print date may be changed at the production exit.
    bool permiteAltDtImpresSdPrd = false;
    // Piece traceability is switched off for this line.
    bool desativarControlePcProduz = false;
    bool possuiEtapas = false;
    QVariant idProcesso;
    QString tipoPermissaoEstorno;
    // "D", "E", "M", "I" or "T".
    QString v_origem;
    QString arquivo_balanca;
    // The printer port chosen at login, trimmed.
    QString portaImpressora;
    // The production place in use; Null when the company does not produce by place.
    QVariant idLocalProducao;
    // Boxes carry the traced reception of their order.
    bool obrigaOrdemRecebimentoOp = false;
};

} // namespace norva
