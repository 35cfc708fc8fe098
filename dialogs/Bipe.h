#pragma once

#include <functional>

namespace norva {

// The system's default beep, through a door tests can watch.
void Bipe();
// Returns the previous one; an empty function restores QApplication::beep.
std::function<void()> setBipeHandler(std::function<void()> handler);

} // namespace norva
