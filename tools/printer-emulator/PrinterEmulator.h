#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace norva {

// A raw TCP printer (the "port 9100" kind): every connection is one job, kept whole when
// the sender closes it and, with a folder, saved as job-NNNNNN.prn, numbered on from the
// highest number already there. Runs its own thread, so a sender on any thread can write to
// it while the owner waits for the jobs.
//
// Fault modes make it behave as the broken printers of a plant do; a job records only the
// bytes the printer really read.
class PrinterEmulator
{
public:
    enum class Mode
    {
        Normal,
        // Accepts the connection and closes it without reading.
        AcceptAndClose,
        // Accepts the connection and never reads nor closes it (until the emulator ends).
        NeverRead,
        // Reads half of what it is sent, then resets the connection.
        ReadHalfThenReset,
        // Reads everything, then keeps the connection open until release() is called.
        HoldUntilReleased,
        // Reads everything, then neither prints nor closes (a printer jammed on the label):
        // the sender cannot know whether it printed.
        ReadAllNeverClose,
    };
    static bool modeFromName(const QString& name, Mode& mode);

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

    // Applies to connections taken from now on.
    void setMode(Mode mode);
    // Answers the label printers' host-status query ("~HS") with these three status
    // strings; empty: the query is read as label bytes like any other.
    void setHostStatus(const QByteArray& answer);
    // Connections taken so far, whole or not.
    int connections() const;
    // Waits until the printer holds a connection it read whole (HoldUntilReleased), or has
    // taken `count` connections; false after timeoutMs.
    bool waitForHeld(int timeoutMs = 10000) const;
    bool waitForConnections(int count, int timeoutMs = 10000) const;
    // Lets a held connection end as a normal job.
    void release();
    // Called on the emulator's thread with each job saved to the folder, before the job
    // counts as arrived. Set before the first job comes.
    void setOnSaved(std::function<void(const QString& file, const QByteArray& job)> onSaved);

private:
    void run();
    void receive(int client);
    bool waitReadable(int fd) const;
    void store(const QByteArray& job);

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
    Mode m_mode = Mode::Normal;
    QByteArray m_hostStatus;
    int m_connections = 0;
    bool m_held = false;
    int m_release[2] = {-1, -1};
    std::vector<int> m_ignored;
    std::function<void(const QString&, const QByteArray&)> m_onSaved;
    std::thread m_thread;
};

} // namespace norva
