#pragma once

namespace norva {

// Makes "PRN" and "TSPRN" print their text through QPrinter on the current printer,
// a line per line of text, in place of the plain-text spooler job. Called once by the
// module when it loads.
void InstalaImpressoraTextoQPrinter();

} // namespace norva
