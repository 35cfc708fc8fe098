/*
 * Builds the compact JSON stored with a weighing: the frames and the fields common to any origin
 * come first, then the scale's own fields if a scale gave the weight.
 */
#include "EvidenciaPesagem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace norva {

QByteArray TEvidenciaPesagem::json() const
{
    QJsonArray quadros;
    // Hex keeps control bytes readable in JSON: bytes 02 31 0D become "02310d". A reading without
    // frames leaves an empty array, and the key is still written.
    for (const TQuadroBalanca& q : leitura.quadros)
        quadros.append(
            QJsonObject{{QStringLiteral("chegada"), q.chegada.toUTC().toString(Qt::ISODateWithMs)},
                        {QStringLiteral("bytes"), QString::fromLatin1(q.bytes.toHex())}});
    QJsonObject o{{QStringLiteral("origem"), origem},
                  // Decimal text: the server reads it as numeric, never as a binary fraction.
                  {QStringLiteral("tara"), QString::number(tara, 'f', 3)},
                  {QStringLiteral("origem_tara"), origemTara},
                  {QStringLiteral("quadros"), quadros}};
    if (origem == QStringLiteral("balanca")) {
        o.insert(QStringLiteral("balanca"), balanca);
        o.insert(QStringLiteral("protocolo"), protocolo);
        o.insert(QStringLiteral("regra"), leitura.regra);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace norva
