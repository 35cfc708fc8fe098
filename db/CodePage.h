#pragma once

#include <QByteArray>
#include <QString>

namespace norva {

// The single-byte code page of label files and port output ("the system ANSI code page"
// of the plants' Windows stations). Setting Print/CodePage: "Windows-1252" (default),
// "ISO-8859-1" or "UTF-8".
class CodePage
{
public:
    // The code page the setting names; unknown names fall back to Windows-1252.
    static CodePage fromSettings();
    static CodePage windows1252() { return CodePage(Kind::Windows1252); }

    QString name() const;
    // Characters the code page lacks become "?", as Windows' best-fit conversion does.
    QByteArray encode(const QString& text) const;
    QString decode(const QByteArray& bytes) const;

private:
    enum class Kind
    {
        Windows1252,
        Latin1,
        Utf8,
    };
    explicit CodePage(Kind kind) : m_kind(kind) {}
    Kind m_kind;
};

} // namespace norva
