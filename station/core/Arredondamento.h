#pragma once

namespace norva {

// A label weight rounded to three decimals, half away from zero. The value is first taken
// to nine decimals, so that a decimal half such as 2.0005 (held in binary just below it)
// rounds up as it reads: R(2.0005) = 2.001, R(-2.0005) = -2.001. Not a number, infinities and
// values beyond 1e15 come back unchanged.
double R(double x);

} // namespace norva
