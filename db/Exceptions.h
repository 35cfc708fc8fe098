#pragma once

#include <QString>
#include <stdexcept>

namespace norva {

// Base of every failure the module raises; the message is what the operator may see.
class Exception : public std::runtime_error
{
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The silent abort: an operation that already told the operator ends with it, and the
// event guard swallows it.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// A failure reported by the database server or the client library. The message is the
// server's text unchanged, so that the error window can look it up.
class EDatabaseError : public Exception
{
public:
    explicit EDatabaseError(const QString& message, const QString& sqlState = {})
        : Exception(message), m_sqlState(sqlState)
    {
    }
    const QString& sqlState() const noexcept { return m_sqlState; }

private:
    QString m_sqlState;
};

[[noreturn]] inline void Abort()
{
    throw EAbort();
}

} // namespace norva
