#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace norva {

// One application identifier and its value, as a GS1 element string carries them.
struct TElementoGs1
{
    QString ai;
    QString valor;
    bool operator==(const TElementoGs1&) const = default;
};

// GS1 element strings: reading them (FNC1 written as the GS character), writing them for a
// barcode, and checking them as a scanner's application would.
class TGs1
{
public:
    static constexpr char16_t GS = 0x1D;

    // An element string whose AIs are known only by the GS1 table: a variable field runs to
    // the next GS or the end. Problems met while reading go to problemas.
    static QList<TElementoGs1> separa(const QString& cadeia, QStringList* problemas = nullptr);
    // "(01)07891234567895(10)L1": the AIs written in parentheses.
    static QList<TElementoGs1> separaParenteses(const QString& texto,
                                                QStringList* problemas = nullptr);
    // The element string a GS1-128 carries: GS only after a variable field that is not last.
    static QString cadeia(const QList<TElementoGs1>& elementos);
    // "(01)07891234567895(10)L1", as printed under the barcode.
    static QString legivel(const QList<TElementoGs1>& elementos);

    // What is wrong with the elements: unknown AIs, lengths, characters, check digits,
    // dates that do not exist, weight decimals. Empty when the elements are sound.
    static QStringList verifica(const QList<TElementoGs1>& elementos);
    // Reading and checking together, for an element string with GS separators.
    static QStringList verificaCadeia(const QString& cadeia);

    // The GS1 mod-10 check digit of the digits given (without the check digit).
    static int digitoVerificador(QStringView digitos);
};

} // namespace norva
