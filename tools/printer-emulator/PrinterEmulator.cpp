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
    socklen_t len = sizeof addr;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    if (::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(m_listener);
        throw std::runtime_error("printer emulator: pipe failed");
    }
    if (!m_folder.isEmpty()) {
        QDir().mkpath(m_folder);
        // Labels of earlier runs stay: numbering goes on after the highest one.
        static const QRegularExpression nome(QStringLiteral("^job-(\\d+)\\.prn$"));
        for (const QString& f : QDir(m_folder).entryList(QDir::Files)) {
            const QRegularExpressionMatch m = nome.match(f);
            if (m.hasMatch())
                m_lastFile = std::max(m_lastFile, m.captured(1).toLongLong());
        }
    }
    m_thread = std::thread([this] { run(); });
}

PrinterEmulator::~PrinterEmulator()
{
    const char stop = 'x';
    (void)!::write(m_wake[1], &stop, 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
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

// One job at a time, as a label printer takes them.
void PrinterEmulator::receive(int client)
{
    QByteArray job;
    char buffer[8192];
    for (;;) {
        pollfd fds[2] = {{client, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[1].revents)
            break;
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        job.append(buffer, qsizetype(n));
    }
    ::close(client);
    std::lock_guard guard(m_lock);
    m_jobs.push_back(job);
    if (!m_folder.isEmpty()) {
        QFile file(QDir(m_folder).filePath(
            QStringLiteral("job-%1.prn").arg(++m_lastFile, 6, 10, QLatin1Char('0'))));
        if (file.open(QIODevice::WriteOnly))
            file.write(job);
    }
    m_arrived.notify_all();
}

} // namespace norva
