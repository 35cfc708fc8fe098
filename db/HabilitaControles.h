#pragma once

class QWidget;

namespace norva {

// Locks or unlocks the controls inside a container: plain edit boxes become read-only
// (they stay enabled, so their text can still be selected and read); buttons, other
// edits, radio groups, check boxes, date edits, combo boxes and grids are disabled.
// Containers are walked first, depth first; labels and panels are left alone.
void HabilitaControles(QWidget* container, bool habilitar);

} // namespace norva
