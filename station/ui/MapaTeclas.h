#pragma once

#include <Qt>

namespace norva {

class TF_ImpressaoEtiquetas;

using TAcaoTecla = void (TF_ImpressaoEtiquetas::*)();

// The station's keys: each maps to the handler itself, which runs even while its button is
// disabled (the handlers that must not, check first). Alt means Alt alone; with any other
// modifier the plain key's action applies. Null when the key has no action.
TAcaoTecla acaoDaTecla(int tecla, Qt::KeyboardModifiers modificadores);

} // namespace norva
