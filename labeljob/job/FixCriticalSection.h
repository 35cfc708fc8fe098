#pragma once

#include <mutex>

namespace norva {

// The process-wide job lock: label jobs that print to a port hold it from before their
// first label to after their last, so that two such jobs never interleave on a printer.
// The window thread never waits for it.
class TFixCriticalSection
{
public:
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    // For scoped guards (std::unique_lock).
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return m_mutex.try_lock(); }

    // The one lock of the process, alive until the process ends.
    static TFixCriticalSection& global();

private:
    std::mutex m_mutex;
};

} // namespace norva
