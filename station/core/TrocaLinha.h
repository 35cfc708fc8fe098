#pragma once

#include "ContextoEstacao.h"

namespace norva {

class TEstacao;
class TOrdemProducao;

// The operator chose another line (DBLookupComboBox2CloseUp) or step
// (cmbProcessoDetalheCloseUp); novo is the session's context after the choice. The order
// list starts over, entry closes and production must be started again; a line of another
// company than the scale list's reloads its parameters and rebuilds the scale devices.
void trocaLinha(TEstacao& estacao, TOrdemProducao& ordem, const TContextoEstacao& novo);
void trocaProcesso(TEstacao& estacao, TOrdemProducao& ordem, const TContextoEstacao& novo);

} // namespace norva
