/*
 * Blocks a caller until its condition holds or its time runs out, in a way that depends on the
 * calling thread. aguarda tests the condition under the caller's lock, sleeps without it and tests
 * again after waking. notifica ends both kinds of sleep.
 */
#include "Espera.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace norva {

namespace {

bool naThreadDaJanela()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

} // namespace

bool TEspera::aguarda(std::unique_lock<std::mutex>& lock, const std::function<bool()>& pronto,
                      int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto limite = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    const bool janela = naThreadDaJanela();
    while (!pronto()) {
        const auto agora = Clock::now();
        if (timeoutMs >= 0 && agora >= limite)
            return false;
        if (!janela) {
            if (timeoutMs < 0)
                m_cv.wait(lock);
            else
                m_cv.wait_until(lock, limite);
            continue;
        }
        QEventLoop laco;
        QTimer relogio;
        if (timeoutMs >= 0) {
            relogio.setSingleShot(true);
            QObject::connect(&relogio, &QTimer::timeout, &laco, &QEventLoop::quit);
            // The cast cuts off fractions of a millisecond, so 1 is added: with 0.4 ms left the
            // timer gets 1 rather than 0, and the outer loop does not spin on zero-length waits.
            relogio.start(
                int(std::chrono::duration_cast<std::chrono::milliseconds>(limite - agora).count()) +
                1);
        }
        // Registered before the lock is let go: a wake-up posted before exec() still ends it.
        m_lacos.push_back(&laco);
        lock.unlock();
        laco.exec(QEventLoop::ExcludeUserInputEvents);
        lock.lock();
        m_lacos.erase(std::find(m_lacos.begin(), m_lacos.end(), &laco));
    }
    return true;
}

void TEspera::notifica()
{
    m_cv.notify_all();
    // Queued, because quit has to run in the loop's own thread. A waiter erases its loop under
    // this mutex before destroying it, so the pointers here are valid.
    for (QEventLoop* laco : m_lacos)
        QMetaObject::invokeMethod(laco, &QEventLoop::quit, Qt::QueuedConnection);
}

} // namespace norva
