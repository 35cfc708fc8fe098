#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace norva {

// Module-wide number and date formats used by the module's own conversions. The station
// switches the separators while it is open; the C locale of the process is never touched.
class FormatSettings
{
public:
    static QChar decimalSeparator();
    static QChar thousandSeparator();
    static void setDecimalSeparator(QChar c);
    static void setThousandSeparator(QChar c);
    // "dd/MM/yyyy", in Qt's notation.
    static QString shortDateFormat() { return QStringLiteral("dd/MM/yyyy"); }
};

// Shortest text that reads back as the same double, with "." as decimal point: for the server.
QByteArray floatToServerText(double value);
// Shortest text with the module's decimal separator, exponent form included: tryStrToFloat
// reads it back as the same double.
QString floatToStr(double value);
// The one reading of a text as a number, as the platform's StrToFloat reads it: blanks (" "
// only), an optional sign, digits with at most one decimal separator (at least one digit), an
// optional exponent ("e" or "E", optional sign, digits), blanks. No grouping, no "nan" or "inf";
// a value beyond the range of a double is not a number, one too small for it reads as 0.
bool tryStrToFloat(const QString& text, QChar decimalSeparator, double* value);
// With the module's decimal separator.
bool tryStrToFloat(const QString& text, double* value);
// Throws on text that is not a number.
double strToFloat(const QString& text);

// Formats with a mask of "0" (digit), "#" (optional digit), "." (decimal separator),
// "," (thousands grouping) and literal text; up to three ";"-separated sections for
// positive, negative and zero values.
QString formatFloat(const QString& mask, double value);

// "dd/mm/yyyy" and, when the time is not midnight, " hh:nn:ss".
QString dateTimeToStr(const QDateTime& value);
QString dateToStr(const QDate& value);
// Reads "dd/mm/yyyy[ hh:nn[:ss]]" or an ISO date; an invalid value when unreadable.
QDateTime strToDateTime(const QString& text);

// Day numbers counted from 30/12/1899, with the time as the fraction.
double toDelphiDate(const QDateTime& value);
QDateTime fromDelphiDate(double days);

} // namespace norva
