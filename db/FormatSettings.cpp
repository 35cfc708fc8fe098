#include "FormatSettings.h"

#include "Exceptions.h"

#include <QLocale>
#include <atomic>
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
                ++s.maxDec;
                if (c == QLatin1Char('0'))
                    s.minDec = s.maxDec;
            } else if (c == QLatin1Char('0')) {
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
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('e')))
        text.replace(QLatin1Char('.'), FormatSettings::decimalSeparator());
    return text;
}

bool tryStrToFloat(const QString& text, double* value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    t.replace(FormatSettings::decimalSeparator(), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (ok && value)
        *value = v;
    return ok;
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
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty())
        return formatSection(parseSection(sections[1]), value, false);
    const MaskSection positive = parseSection(sections[0]);
    if (sections.size() > 2 && !sections[2].isEmpty()) {
        const double scale = std::pow(10.0, positive.maxDec);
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
    return double(ms) / 86400000.0;
}

QDateTime fromDelphiDate(double days)
{
    const QDateTime utc = delphiEpoch().addMSecs(qint64(std::llround(days * 86400000.0)));
    return QDateTime(utc.date(), utc.time());
}

} // namespace norva
