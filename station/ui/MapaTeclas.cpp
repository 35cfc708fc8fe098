/*
 * Translates a pressed key and its modifiers into a member function of the station window. A fixed
 * table lists the keys, some with a separate Alt row, and acaoDaTecla scans it for the exact
 * match, falling back to the plain row.
 */
#include "MapaTeclas.h"

#include "TF_ImpressaoEtiquetas.h"

namespace norva {

namespace {

struct TTeclaEstacao
{
    int tecla;
    bool alt;
    TAcaoTecla acao;
};

using J = TF_ImpressaoEtiquetas;

const TTeclaEstacao kMapa[] = {
    {Qt::Key_F1, false, &J::B_ProducaoClick},
    {Qt::Key_F2, false, &J::btnProdutoClick},
    {Qt::Key_F3, false, &J::teclaF3},
    {Qt::Key_F4, false, &J::teclaF4},
    {Qt::Key_F5, false, &J::teclaF5},
    {Qt::Key_F6, true, &J::teclaAltF6},
    {Qt::Key_F6, false, &J::teclaF6},
    {Qt::Key_F7, false, &J::teclaF7},
    {Qt::Key_F8, true, &J::btnEtiquetasPendentesClick},
    {Qt::Key_F8, false, &J::B_UltimaEtiquetaClick},
    {Qt::Key_F9, true, &J::B_LoteClick},
    {Qt::Key_F9, false, &J::btnLerPreEtiquetaClick},
    {Qt::Key_F10, false, &J::B_SegundaViaClick},
    {Qt::Key_F11, true, &J::teclaAltF11},
    {Qt::Key_F11, false, &J::B_EstornoClick},
    {Qt::Key_F12, false, &J::teclaF12},
};

} // namespace

TAcaoTecla acaoDaTecla(int tecla, Qt::KeyboardModifiers modificadores)
{
    // The keypad flag is ignored, so Alt with it still counts as Alt alone, while Ctrl+Alt+F6 does
    // not and gives teclaF6.
    const bool soAlt = (modificadores & ~Qt::KeypadModifier) == Qt::AltModifier;
    TAcaoTecla simples = nullptr;
    for (const TTeclaEstacao& t : kMapa) {
        if (t.tecla != tecla)
            continue;
        if (t.alt == soAlt)
            return t.acao;
        // Remembered for Alt with a key that has no Alt row: Alt+F1 ends up as B_ProducaoClick.
        if (!t.alt)
            simples = t.acao;
    }
    return simples;
}

} // namespace norva
