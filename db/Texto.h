#pragma once

#include <QString>

namespace norva {

// Text helpers that follow the platform's rules where Qt's differ.

// Drops leading and trailing characters of code 32 or less (controls included), and only
// those: a no-break space stays.
QString Trim(const QString& texto);

// Upper case one character for one ("straße" gives "STRAßE", not "STRASSE").
QString Maiusculas(const QString& texto);

// The name under which a result column is reported: a name without any capital A-Z is one
// the server folded to lower case and is reported wholly in capitals; any other is kept.
QString oracleColumnName(const QString& serverName);

} // namespace norva
