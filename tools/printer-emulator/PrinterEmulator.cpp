/*
 * Plays a network label printer over TCP for tests, with selectable ways of misbehaving. One
 * background thread accepts connections and finishes each before taking the next, storing what it
 * read as a job in memory and, if a folder is set, in a numbered file. Callers on other threads
 * share the job list, counters and mode with it under m_lock and wait on m_arrived for changes.
 * Two pipes steer the thread where it blocks in poll: m_wake ends it, m_release lets one held
 * connection go.
 */
#include "PrinterEmulator.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace norva {

PrinterEmulator::PrinterEmulator(quint16 port, const QString& folder, const QString& address)
    : m_address(address), m_folder(folder)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        throw std::runtime_error("printer emulator: socket failed");
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &addr.sin_addr) != 1 ||
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listener, 16) != 0) {
        ::close(m_listener);
        throw std::runtime_error("printer emulator: cannot listen on " + address.toStdString() +
                                 ":" + std::to_string(port));
    }
    // With port 0 the kernel picks a free port, so the real number is read back for designation()
    // and jobsSoFar().
    socklen_t len = sizeof addr;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    if (::pipe2(m_wake, O_CLOEXEC) != 0 || ::pipe2(m_release, O_CLOEXEC) != 0) {
        ::close(m_listener);
        throw std::runtime_error("printer emulator: pipe failed");
    }
    if (!m_folder.isEmpty()) {
        QDir().mkpath(m_folder);
        // Labels of earlier runs stay: numbering goes on after the highest one.
        static const QRegularExpression nome(QStringLiteral("^job-(\\d+)\\.prn$"));
        // With job-000007.prn and job-000012.prn present, the next job is written as
        // job-000013.prn.
        for (const QString& f : QDir(m_folder).entryList(QDir::Files)) {
            const QRegularExpressionMatch m = nome.match(f);
            if (m.hasMatch())
                m_lastFile = std::max(m_lastFile, m.captured(1).toLongLong());
        }
    }
    // Started last, because run() uses the listener, the pipes and the file number set up above.
    m_thread = std::thread([this] { run(); });
}

// The wake byte is never read, so the pipe stays readable and one byte ends every later poll too.
// The join comes before the closes because the thread still uses these descriptors, and after it
// m_ignored needs no lock.
PrinterEmulator::~PrinterEmulator()
{
    const char stop = 'x';
    (void)!::write(m_wake[1], &stop, 1);
    m_thread.join();
    for (int fd : m_ignored)
        ::close(fd);
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    ::close(m_release[0]);
    ::close(m_release[1]);
}

// Matches the exact, case-sensitive name. An unknown name returns false and leaves mode untouched;
// HoldUntilReleased has no name here and can only be set in code.
bool PrinterEmulator::modeFromName(const QString& name, Mode& mode)
{
    static const std::pair<const char*, Mode> names[] = {
        {"normal", Mode::Normal},
        {"accept-and-close", Mode::AcceptAndClose},
        {"never-read", Mode::NeverRead},
        {"read-half-then-reset", Mode::ReadHalfThenReset},
        {"read-all-never-close", Mode::ReadAllNeverClose},
    };
    for (const auto& [n, m] : names) {
        if (name == QLatin1String(n)) {
            mode = m;
            return true;
        }
    }
    return false;
}

// Takes effect from the next accepted connection, since receive() copies the mode when it starts.
// A client still queued in the backlog gets the mode in force when it is accepted.
void PrinterEmulator::setMode(Mode mode)
{
    std::lock_guard guard(m_lock);
    m_mode = mode;
}

// While the answer is empty, a ~HS query is not recognised and stays in the job as ordinary bytes.
void PrinterEmulator::setHostStatus(const QByteArray& answer)
{
    std::lock_guard guard(m_lock);
    m_hostStatus = answer;
}

// Counts each accepted connection, including those that leave no job and the marker connections of
// jobsSoFar().
int PrinterEmulator::connections() const
{
    std::lock_guard guard(m_lock);
    return m_connections;
}

// The job is stored before m_held is set, so once this returns true it is already in jobs().
bool PrinterEmulator::waitForHeld(int timeoutMs) const
{
    std::unique_lock guard(m_lock);
    return m_arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_held; });
}

bool PrinterEmulator::waitForConnections(int count, int timeoutMs) const
{
    std::unique_lock guard(m_lock);
    return m_arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_connections >= count; });
}

// The byte waits in the pipe until a held connection takes it, so a release sent early lets the
// next held one through at once. Each call frees one connection.
void PrinterEmulator::release()
{
    const char go = 'r';
    (void)!::write(m_release[1], &go, 1);
}

QString PrinterEmulator::designation() const
{
    return QStringLiteral("tcp://%1:%2").arg(m_address).arg(m_port);
}

std::vector<QByteArray> PrinterEmulator::jobs() const
{
    std::lock_guard guard(m_lock);
    return m_jobs;
}

bool PrinterEmulator::waitForJobs(size_t count, int timeoutMs) const
{
    std::unique_lock guard(m_lock);
    return m_arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_jobs.size() >= count; });
}

// Sends a marker through the same queue as real jobs. Connections are served in order, so once the
// marker is listed, those queued earlier have been dealt with. The counter keeps a marker left by
// a timed-out call from being taken for this one.
std::vector<QByteArray> PrinterEmulator::jobsSoFar(int timeoutMs)
{
    const QByteArray mark =
        QByteArrayLiteral("\x1bNORVA-EMULATOR-MARK-") + QByteArray::number(++m_marks);
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_port);
    ::inet_pton(AF_INET, m_address.toLatin1().constData(), &addr.sin_addr);
    const bool sent = s >= 0 &&
                      ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                      ::write(s, mark.constData(), size_t(mark.size())) == mark.size();
    if (s >= 0)
        ::close(s);
    if (!sent)
        throw std::runtime_error("printer emulator: the marker could not be sent");
    std::unique_lock guard(m_lock);
    if (!m_arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
            return std::find(m_jobs.begin(), m_jobs.end(), mark) != m_jobs.end();
        }))
        throw std::runtime_error("printer emulator: the marker did not arrive");
    m_jobs.erase(std::find(m_jobs.begin(), m_jobs.end(), mark));
    return m_jobs;
}

void PrinterEmulator::run()
{
    for (;;) {
        pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            receive(client);
    }
}

// Waits until fd can be read; false when the emulator is ending.
bool PrinterEmulator::waitReadable(int fd) const
{
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // The wake pipe wins even if fd is ready as well. A hangup or error on fd also returns
        // true, and the read that follows reports it.
        return fds[1].revents == 0;
    }
}

// One job at a time, as a label printer takes them.
void PrinterEmulator::receive(int client)
{
    Mode mode;
    QByteArray hostStatus;
    {
        // Copied under the lock, so changing the mode or the answer midway does not affect this
        // connection.
        std::lock_guard guard(m_lock);
        ++m_connections;
        mode = m_mode;
        hostStatus = m_hostStatus;
        m_arrived.notify_all();
    }
    // The test's own marker connection is always read, whatever the mode.
    if (mode != Mode::Normal && waitReadable(client)) {
        char head[13];
        // MSG_PEEK leaves the bytes in the socket for the reads below. Waiting for them means the
        // other modes act only once the client has sent something or closed.
        const ssize_t n = ::recv(client, head, sizeof head, MSG_PEEK);
        if (n > 0 && QByteArray(head, qsizetype(n)).startsWith("\x1bNORVA-EMULA"))
            mode = Mode::Normal;
    }
    if (mode == Mode::AcceptAndClose) {
        ::close(client);
        return;
    }
    // The open but unread socket lets the sender's buffers fill until its writes stall. It stays
    // open until the destructor, while the thread goes on to other clients.
    if (mode == Mode::NeverRead) {
        m_ignored.push_back(client);
        return;
    }
    QByteArray job;
    char buffer[8192];
    if (mode == Mode::ReadHalfThenReset) {
        // Once the sender has said all, half of it is read and the connection reset.
        for (;;) {
            // POLLRDHUP reports that the sender has closed its side. Nothing is read before that,
            // so the whole job has to fit in the socket buffers.
            pollfd fds[2] = {{client, POLLRDHUP, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                break;
            if (fds[1].revents || fds[0].revents)
                break;
        }
        int pending = 0;
        ::ioctl(client, FIONREAD, &pending);
        // Of 20000 pending bytes 10000 are read, in at least two reads because the buffer holds
        // 8192. An odd count rounds down.
        int half = pending / 2;
        while (half > 0) {
            const ssize_t n = ::read(client, buffer, size_t(std::min<int>(half, sizeof buffer)));
            if (n <= 0)
                break;
            job.append(buffer, qsizetype(n));
            half -= int(n);
        }
        // Lingering for zero seconds makes the close below send a reset and drop the unread half.
        // The half already read is still stored.
        const linger reset{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    } else {
        bool answered = false;
        while (waitReadable(client)) {
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            job.append(buffer, qsizetype(n));
            // Searches the whole job, so a query split between two reads is found. ^XA~HS^XZ is
            // stored as ^XA^XZ; only the first query is answered, later ones stay in the job.
            const qsizetype query = hostStatus.isEmpty() ? -1 : job.indexOf("~HS");
            if (!answered && query >= 0) {
                // A command, not label bytes: answered at once, as the printer does.
                job.remove(query, 3);
                (void)!::send(client, hostStatus.constData(), size_t(hostStatus.size()),
                              MSG_NOSIGNAL);
                answered = true;
            }
        }
    }
    // The sender's data was read to its end but is not stored as a job, and the sender sees no
    // close until the destructor.
    if (mode == Mode::ReadAllNeverClose) {
        m_ignored.push_back(client);
        return;
    }
    store(job);
    if (mode == Mode::HoldUntilReleased) {
        {
            std::lock_guard guard(m_lock);
            m_held = true;
            m_arrived.notify_all();
        }
        pollfd fds[2] = {{m_release[0], POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
        }
        // Read only when a release has come, since on shutdown the pipe may be empty and the read
        // would block.
        if (fds[0].revents) {
            char go;
            (void)!::read(m_release[0], &go, 1);
        }
        std::lock_guard guard(m_lock);
        m_held = false;
    }
    ::close(client);
}

// Set without the lock and called on the emulator's thread, so it belongs before the first job. It
// runs only when a folder is set.
void PrinterEmulator::setOnSaved(
    std::function<void(const QString& file, const QByteArray& job)> onSaved)
{
    m_onSaved = std::move(onSaved);
}

// Only this thread numbers and writes files, so the lock guards the job list alone.
void PrinterEmulator::store(const QByteArray& job)
{
    // The file is written before the job is listed, so whoever waits for the job finds the file
    // complete. Number 42 gives job-000042.prn. If writing fails the callback is skipped, but the
    // job is still listed.
    if (!m_folder.isEmpty()) {
        const QString path = QDir(m_folder).filePath(
            QStringLiteral("job-%1.prn").arg(++m_lastFile, 6, 10, QLatin1Char('0')));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(job) == job.size() && file.flush() &&
            m_onSaved)
            m_onSaved(path, job);
    }
    std::lock_guard guard(m_lock);
    m_jobs.push_back(job);
    m_arrived.notify_all();
}

} // namespace norva
