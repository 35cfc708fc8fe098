#include "CodePage.h"

#include "ModuleSettings.h"

#include <array>

namespace norva {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the rest of the code page is ISO-8859-1. Zero marks the
// five bytes the code page leaves undefined.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char encode1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The five undefined bytes decode to the control characters of the same number, as
    // Windows does, and go back unchanged.
    if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] == 0)
        return char(c);
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c && c != 0)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

CodePage CodePage::fromSettings()
{
    const QString nome = ModuleSettings::text(setting::CodePage)
                             .trimmed()
                             .toUpper()
                             .remove(QLatin1Char('-'))
                             .remove(QLatin1Char('_'));
    if (nome == QLatin1String("UTF8"))
        return CodePage(Kind::Utf8);
    if (nome == QLatin1String("ISO88591") || nome == QLatin1String("LATIN1"))
        return CodePage(Kind::Latin1);
    return CodePage(Kind::Windows1252);
}

QString CodePage::name() const
{
    switch (m_kind) {
    case Kind::Utf8:
        return QStringLiteral("UTF-8");
    case Kind::Latin1:
        return QStringLiteral("ISO-8859-1");
    default:
        return QStringLiteral("Windows-1252");
    }
}

QByteArray CodePage::encode(const QString& text) const
{
    if (m_kind == Kind::Utf8)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A surrogate pair is one character and becomes one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            out += '?';
            continue;
        }
        if (m_kind == Kind::Latin1)
            out += c <= 0xFF ? char(c) : '?';
        else
            out += encode1252(c);
    }
    return out;
}

QString CodePage::decode(const QByteArray& bytes) const
{
    if (m_kind == Kind::Utf8)
        return QString::fromUtf8(bytes);
    QString out(bytes.size(), QChar());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes[i]);
        char16_t c = b;
        if (m_kind == Kind::Windows1252 && b >= 0x80 && b < 0xA0)
            c = kHigh[b - 0x80] ? kHigh[b - 0x80] : char16_t(b);
        out[i] = QChar(c);
    }
    return out;
}

} // namespace norva
