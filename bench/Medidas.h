#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// Figures the bench programs print: durations in milliseconds and their percentiles.
namespace norva::bench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The value below which the fraction p of the samples lies; 0 without samples.
inline double percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

} // namespace norva::bench
