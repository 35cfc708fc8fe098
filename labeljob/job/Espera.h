#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

class QEventLoop;

namespace norva {

// Something threads wait for under a mutex. Off the window thread a waiter sleeps on a
// condition variable; on the window thread it runs a local event loop that leaves out user
// input, so that the calls a label job makes on the window thread still run while the
// window waits for that job.
class TEspera
{
public:
    // Waits with `lock` held on entry and on return until pronto() holds; a negative
    // timeout waits for ever. False when the time ran out.
    bool aguarda(std::unique_lock<std::mutex>& lock, const std::function<bool()>& pronto,
                 int timeoutMs);
    // Wakes every waiter; call with the mutex held.
    void notifica();

private:
    std::condition_variable m_cv;
    std::vector<QEventLoop*> m_lacos;
};

} // namespace norva
