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
// server's text unchanged, so that the error window can look it up; the server's other
// fields travel with it for support.
class EDatabaseError : public Exception
{
public:
    explicit EDatabaseError(const QString& message, const QString& sqlState = {})
        : Exception(message), m_sqlState(sqlState)
    {
    }
    const QString& sqlState() const noexcept { return m_sqlState; }
    const QString& detail() const noexcept { return m_detail; }
    const QString& hint() const noexcept { return m_hint; }
    const QString& context() const noexcept { return m_context; }

    EDatabaseError& withDiagnostics(const QString& detail, const QString& hint,
                                    const QString& context)
    {
        m_detail = detail;
        m_hint = hint;
        m_context = context;
        return *this;
    }

    // The message, then one line for each field the server filled: "SQLSTATE: 23505",
    // "DETAIL: ...", "HINT: ...", "CONTEXT: ..." (what "Copiar informações técnicas"
    // gives support).
    QString technicalText() const
    {
        QString text = message();
        const auto add = [&text](const char* label, const QString& value) {
            if (!value.isEmpty())
                text += QLatin1Char('\n') + QLatin1String(label) + QLatin1String(": ") + value;
        };
        add("SQLSTATE", m_sqlState);
        add("DETAIL", m_detail);
        add("HINT", m_hint);
        add("CONTEXT", m_context);
        return text;
    }

private:
    QString m_sqlState;
    QString m_detail;
    QString m_hint;
    QString m_context;
};

[[noreturn]] inline void Abort()
{
    throw EAbort();
}

} // namespace norva
