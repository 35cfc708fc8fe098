/*
 * Converts numbers and dates to and from text without consulting the process locale. Two shared
 * separators, a comma and a point until changed, feed floatToStr(), formatFloat() and the short
 * form of tryStrToFloat(), so text written under one decimal separator has to be read back under
 * the same one. formatFloat() picks a mask section, parseSection() turns it into digit counts and
 * literals, and formatSection() applies them to the value. Server text and the date conversions do
 * not use the separators.
 */
#include "FormatSettings.h"

#include "Exceptions.h"

#include <QLocale>
#include <QVarLengthArray>
#include <atomic>
#include <charconv>
#include <cmath>

namespace norva {

namespace {

std::atomic<char16_t> g_decimal{u','};
std::atomic<char16_t> g_thousand{u'.'};

const QDateTime& delphiEpoch()
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return epoch;
}

struct MaskSection
{
    QString prefix;
    QString suffix;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool grouping = false;
};

// Scans the mask once: literals before the first placeholder or point become the prefix, later
// ones the suffix, wherever they stand. "R$ #,##0.00 kg" gives prefix "R$ ", suffix " kg", minInt
// 1, minDec and maxDec 2, and grouping on. A mask without placeholders is all prefix.
MaskSection parseSection(const QString& mask)
{
    MaskSection s;
    bool afterPoint = false;
    bool seenDigit = false;
    QChar quote;
    QString literal;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!seenDigit) {
                s.prefix = literal;
                literal.clear();
            }
            seenDigit = true;
            if (afterPoint) {
                // A "0" pulls minDec up to the current place, so "0.0##" shows one to three
                // decimals and "0.#0" exactly two.
                ++s.maxDec;
                if (c == QLatin1Char('0'))
                    s.minDec = s.maxDec;
            } else {
                // Every placeholder from the leftmost "0" on is a digit always shown.
                if (c == QLatin1Char('0') || s.minInt > 0)
                    ++s.minInt;
            }
            continue;
        }
        if (c == QLatin1Char('.') && !afterPoint) {
            if (!seenDigit) {
                s.prefix = literal;
                literal.clear();
                seenDigit = true;
            }
            afterPoint = true;
            continue;
        }
        if (c == QLatin1Char(',') && !afterPoint) {
            s.grouping = true;
            continue;
        }
        literal += c;
    }
    if (seenDigit)
        s.suffix = literal;
    else
        s.prefix = literal;
    return s;
}

// With "#,##0.00" and the default separators, 1234.5 becomes the digits "1234.50", split into
// "1234" and "50", and returns as "1.234,50".
QString formatSection(const MaskSection& s, double value, bool withSign)
{
    const double scale = std::pow(10.0, s.maxDec);
    // Round half away from zero on the decimal text, not on the binary value.
    const QString fixed = QString::number(std::fabs(value), 'f', std::min(s.maxDec + 2, 15));
    double rounded = std::round(fixed.toDouble() * scale) / scale;
    QString digits = QString::number(rounded, 'f', s.maxDec);
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    QString decPart = s.maxDec > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    while (decPart.size() > s.minDec && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    // Without a "0" before the point the lone zero is dropped: 0.5 under "#.##" gives ",5".
    if (intPart == QLatin1String("0") && s.minInt == 0)
        intPart.clear();
    while (intPart.size() < s.minInt)
        intPart.prepend(QLatin1Char('0'));
    if (s.grouping) {
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, FormatSettings::thousandSeparator());
    }
    QString out = intPart;
    if (!decPart.isEmpty())
        out += FormatSettings::decimalSeparator() + decPart;
    // Tests the rounded value, so -0.004 under "0.00" shows "0,00" without a minus. The sign goes
    // before the prefix.
    const bool negative = withSign && value < 0 && rounded != 0.0;
    return (negative ? QStringLiteral("-") : QString()) + s.prefix + out + s.suffix;
}

} // namespace

QChar FormatSettings::decimalSeparator()
{
    return QChar(g_decimal.load());
}

QChar FormatSettings::thousandSeparator()
{
    return QChar(g_thousand.load());
}

void FormatSettings::setDecimalSeparator(QChar c)
{
    g_decimal.store(c.unicode());
}

void FormatSettings::setThousandSeparator(QChar c)
{
    g_thousand.store(c.unicode());
}

QByteArray floatToServerText(double value)
{
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

QString floatToStr(double value)
{
    // The exponent form takes the module's separator too, or tryStrToFloat refuses it.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    text.replace(QLatin1Char('.'), FormatSettings::decimalSeparator());
    return text;
}

// Copies the text into an ASCII buffer in the form std::from_chars reads, checking the grammar on
// the way. On failure it returns false and leaves *value untouched; value may be null when only
// the check matters.
bool tryStrToFloat(const QString& text, QChar decimalSeparator, double* value)
{
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && text[i] == QLatin1Char(' '))
        ++i;
    while (end > i && text[end - 1] == QLatin1Char(' '))
        --end;
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    QVarLengthArray<char, 64> ascii;
    bool negative = false;
    // The sign is kept out of the buffer because from_chars accepts no leading "+"; it is applied
    // to the result at the end.
    if (i < end && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    // Where the leading significant digit stands, to tell overflow from underflow.
    qint64 intDigits = 0;
    qint64 zerosAfterPoint = 0;
    bool significant = false;
    bool point = false;
    int digits = 0;
    for (; i < end; ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            ++digits;
            if (!point) {
                significant = significant || c != QLatin1Char('0');
                // Leading zeros do not count: "0012" has two integer digits, while "0,005" has
                // none and two zeros after the point.
                intDigits += significant ? 1 : 0;
            } else if (!significant) {
                if (c == QLatin1Char('0'))
                    ++zerosAfterPoint;
                else
                    significant = true;
            }
            ascii.append(char(c.unicode()));
        } else if (c == decimalSeparator && !point) {
            point = true;
            ascii.append('.');
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    qint64 exponent = 0;
    if (i < end && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ascii.append('e');
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
            negativeExponent = text[i] == QLatin1Char('-');
            ascii.append(char(text[i++].unicode()));
        }
        const qsizetype first = i;
        for (; i < end && isDigit(text[i]); ++i) {
            ascii.append(char(text[i].unicode()));
            // Capped, so a long run of exponent digits cannot overflow the arithmetic.
            exponent = std::min<qint64>(exponent * 10 + (text[i].unicode() - '0'), 1'000'000);
        }
        if (i == first)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    // Anything left over refuses the text: with a comma as separator, "1.234,5" stops at the
    // point.
    if (i != end)
        return false;
    double v = 0;
    const auto [stop, error] =
        std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, std::chars_format::general);
    if (stop != ascii.data() + ascii.size())
        return false;
    if (error == std::errc::result_out_of_range) {
        // from_chars reports both extremes with the same error, so the power of ten of the leading
        // significant digit decides. "1e400" gives 400 and fails; "0,001e-400" gives -3 - 400 =
        // -403 and reads as 0.
        const qint64 magnitude =
            (intDigits > 0 ? intDigits - 1 : -(zerosAfterPoint + 1)) + exponent;
        if (!significant || magnitude < 0)
            v = 0;
        else
            return false;
    } else if (error != std::errc() || !std::isfinite(v)) {
        return false;
    }
    if (value)
        *value = negative ? -v : v;
    return true;
}

bool tryStrToFloat(const QString& text, double* value)
{
    return tryStrToFloat(text, FormatSettings::decimalSeparator(), value);
}

double strToFloat(const QString& text)
{
    double v = 0;
    if (!tryStrToFloat(text, &v))
        throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

QString formatFloat(const QString& mask, double value)
{
    const QStringList sections = mask.split(QLatin1Char(';'));
    // This section gets no automatic minus; its literals must show the sign, so "0.00;(0.00)"
    // turns -3.5 into "(3,50)". An empty one falls back to the first section with a minus.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty())
        return formatSection(parseSection(sections[1]), value, false);
    const MaskSection positive = parseSection(sections[0]);
    if (sections.size() > 2 && !sections[2].isEmpty()) {
        const double scale = std::pow(10.0, positive.maxDec);
        // Zero is judged at the first section's decimals: with "0.00" there, 0.004 takes this
        // branch. A third section of "-" then prints just that.
        if (std::round(std::fabs(value) * scale) == 0.0)
            return formatSection(parseSection(sections[2]), 0.0, false);
    }
    return formatSection(positive, value, true);
}

QString dateToStr(const QDate& value)
{
    return value.isValid() ? value.toString(FormatSettings::shortDateFormat()) : QString();
}

QString dateTimeToStr(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    QString text = dateToStr(value.date());
    if (value.time() != QTime(0, 0))
        text += value.time().toString(QStringLiteral(" HH:mm:ss"));
    return text;
}

QDateTime strToDateTime(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy",
                               "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        // The format must match the whole text, so a date without a time fails the longer formats
        // and falls through to its own, with midnight as the time.
        const QDateTime d = QDateTime::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return {};
}

double toDelphiDate(const QDateTime& value)
{
    if (!value.isValid())
        return 0.0;
    // Wall-clock arithmetic: day fractions know nothing of time zones.
    const qint64 ms = delphiEpoch().msecsTo(QDateTime(value.date(), value.time(), Qt::UTC));
    // 01/01/1900 06:00 lies 2 days and 6 hours after the epoch, hence 2.25.
    return double(ms) / 86400000.0;
}

QDateTime fromDelphiDate(double days)
{
    // Rounded to the millisecond, so that a fraction stored slightly low does not lose one. The
    // same wall clock is then returned as local time.
    const QDateTime utc = delphiEpoch().addMSecs(qint64(std::llround(days * 86400000.0)));
    return QDateTime(utc.date(), utc.time());
}

} // namespace norva
