#pragma once

#include <QString>
#include <mutex>

namespace norva {

// A printer's job lock: label jobs that print to a port hold their destination's lock from
// before their first label to after their last, so that two such jobs never interleave on
// a printer, while a stalled printer holds up no other. The window thread never waits for
// it.
class TFixCriticalSection
{
public:
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    // For scoped guards (std::unique_lock).
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return m_mutex.try_lock(); }

    // The lock of a destination (ChaveDestino), alive until the process ends.
    static TFixCriticalSection& doDestino(const QString& destino);

private:
    std::mutex m_mutex;
};

} // namespace norva
