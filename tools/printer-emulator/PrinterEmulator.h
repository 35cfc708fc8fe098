#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace norva {

// A raw TCP printer (the "port 9100" kind): every connection is one job, kept whole when
// the sender closes it and, with a folder, saved as job-NNNNNN.prn, numbered on from the
// highest number already there. Runs its own thread, so a sender on any thread can write to
// it while the owner waits for the jobs.
class PrinterEmulator
{
public:
    // port 0 picks a free port. Throws std::runtime_error when it cannot listen.
    explicit PrinterEmulator(quint16 port = 0, const QString& folder = {},
                             const QString& address = QStringLiteral("127.0.0.1"));
    ~PrinterEmulator();
    PrinterEmulator(const PrinterEmulator&) = delete;
    PrinterEmulator& operator=(const PrinterEmulator&) = delete;

    quint16 port() const { return m_port; }
    QString designation() const;

    std::vector<QByteArray> jobs() const;
    // Waits until at least count jobs have arrived; false after timeoutMs.
    bool waitForJobs(size_t count, int timeoutMs = 10000) const;
    // The jobs of every connection made before the call: the emulator takes connections
    // one at a time in the order they came, so once a marker connection of its own has
    // been taken, every earlier one has been counted. Lets a test say "nothing arrived"
    // without waiting for a fixed time. Throws when the marker does not arrive.
    std::vector<QByteArray> jobsSoFar(int timeoutMs = 10000);

private:
    void run();
    void receive(int client);

    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    QString m_address;
    QString m_folder;
    qint64 m_lastFile = 0;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_arrived;
    std::vector<QByteArray> m_jobs;
    int m_marks = 0;
    std::thread m_thread;
};

} // namespace norva
