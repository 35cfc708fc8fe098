/*
 * Reads, writes and checks GS1 element strings against one table of application identifiers.
 * separa cuts a raw string by GS characters and fixed lengths, separaParenteses reads the printed
 * form, and both give the element list that cadeia and legivel turn back into text and verifica
 * checks. Faults in the data are collected as sentences and reading goes on. separa and engolidos
 * call each other, which ends because each tail is shorter than the string it was cut from.
 */
#include "Gs1.h"

#include <QDate>
#include <QRegularExpression>

namespace norva {

namespace {

enum class Tipo
{
    Digitos,
    ComVerificador, // digits whose last one is the mod-10 check digit
    Data,           // YYMMDD, DD 00 for "end of month"
    DataHora,       // YYMMDDhhmm
    Decimal,        // six digits, the AI's last digit says how many are decimals
    Alfanumerico,   // GS1's 82 characters
};

struct Ai
{
    const char* prefixo;
    // Length of the whole AI, which may be longer than the prefix: "31" with 4 covers 3103.
    int tamanhoAi;
    int fixo; // data length of a fixed field; 0: variable
    // Longest data a variable field may hold; separa reports a longer value.
    int maximo;
    Tipo tipo;
};

// The AIs meat and logistics labels carry; the first whose prefix matches wins.
constexpr Ai tabela[] = {
    {"00", 2, 18, 18, Tipo::ComVerificador},
    {"01", 2, 14, 14, Tipo::ComVerificador},
    {"02", 2, 14, 14, Tipo::ComVerificador},
    {"10", 2, 0, 20, Tipo::Alfanumerico},
    {"11", 2, 6, 6, Tipo::Data},
    {"12", 2, 6, 6, Tipo::Data},
    {"13", 2, 6, 6, Tipo::Data},
    {"15", 2, 6, 6, Tipo::Data},
    {"16", 2, 6, 6, Tipo::Data},
    {"17", 2, 6, 6, Tipo::Data},
    {"20", 2, 2, 2, Tipo::Digitos},
    {"21", 2, 0, 20, Tipo::Alfanumerico},
    {"22", 2, 0, 20, Tipo::Alfanumerico},
    {"240", 3, 0, 30, Tipo::Alfanumerico},
    {"241", 3, 0, 30, Tipo::Alfanumerico},
    {"250", 3, 0, 30, Tipo::Alfanumerico},
    {"251", 3, 0, 30, Tipo::Alfanumerico},
    {"30", 2, 0, 8, Tipo::Digitos},
    {"31", 4, 6, 6, Tipo::Decimal},
    {"32", 4, 6, 6, Tipo::Decimal},
    {"33", 4, 6, 6, Tipo::Decimal},
    {"34", 4, 6, 6, Tipo::Decimal},
    {"35", 4, 6, 6, Tipo::Decimal},
    {"36", 4, 6, 6, Tipo::Decimal},
    {"37", 2, 0, 8, Tipo::Digitos},
    {"390", 4, 0, 15, Tipo::Digitos},
    {"392", 4, 0, 15, Tipo::Digitos},
    {"400", 3, 0, 30, Tipo::Alfanumerico},
    {"401", 3, 0, 30, Tipo::Alfanumerico},
    {"402", 3, 17, 17, Tipo::ComVerificador},
    {"403", 3, 0, 30, Tipo::Alfanumerico},
    {"41", 3, 13, 13, Tipo::ComVerificador},
    {"420", 3, 0, 20, Tipo::Alfanumerico},
    {"421", 3, 0, 12, Tipo::Alfanumerico},
    {"422", 3, 3, 3, Tipo::Digitos},
    {"423", 3, 0, 15, Tipo::Digitos},
    {"424", 3, 3, 3, Tipo::Digitos},
    {"425", 3, 0, 15, Tipo::Digitos},
    {"426", 3, 3, 3, Tipo::Digitos},
    {"7001", 4, 13, 13, Tipo::Digitos},
    {"7003", 4, 10, 10, Tipo::DataHora},
    {"703", 4, 0, 30, Tipo::Alfanumerico},
    {"8005", 4, 6, 6, Tipo::Digitos},
    {"8008", 4, 0, 12, Tipo::Digitos},
    {"90", 2, 0, 30, Tipo::Alfanumerico},
    {"9", 2, 0, 90, Tipo::Alfanumerico},
};

// Compares the prefix only and asks that the text be long enough for the whole AI. The AI's
// remaining characters are not looked at here; verifica tests them with soDigitos.
const Ai* procura(QStringView texto)
{
    for (const Ai& ai : tabela) {
        const QLatin1StringView prefixo(ai.prefixo);
        if (texto.size() >= ai.tamanhoAi && texto.startsWith(prefixo))
            return &ai;
    }
    return nullptr;
}

// Looks up an AI standing alone, so its length must match as well: "011" finds the entry "01" but
// is refused, having three characters instead of two.
const Ai* daAi(const QString& ai)
{
    const Ai* a = procura(ai);
    return a && a->tamanhoAi == ai.size() ? a : nullptr;
}

// The AIs of GS1's predefined-length table end without FNC1; every other one needs it
// before the next element.
bool comprimentoPredefinido(const QString& ai)
{
    // The first two digits decide, not the table's fixo: 3103 needs no FNC1, while 7003 and 422
    // need one although their length is fixed.
    const int dois = ai.left(2).toInt();
    return ai.size() >= 2 && ((dois >= 0 && dois <= 4) || (dois >= 11 && dois <= 20) ||
                              (dois >= 31 && dois <= 36) || dois == 41);
}

bool soDigitos(const QString& s)
{
    // Compares with the ASCII digits because QChar::isDigit also accepts those of other scripts.
    // An empty text does not count as digits.
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

bool caractereGs1(QChar c)
{
    // These 20 signs and the 62 letters and digits make up the 82 characters; the space is not
    // among them.
    static const QString outros = QStringLiteral("!\"%&'()*+,-./:;<=>?_");
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || outros.contains(c);
}

// Needs at least six digits; verifica has checked length and digits before it calls. The century
// matters only for 29 February: 240229 exists, 230229 does not.
bool dataExiste(const QString& v, bool diaZeroValido)
{
    const int ano = 2000 + v.mid(0, 2).toInt();
    const int mes = v.mid(2, 2).toInt();
    const int dia = v.mid(4, 2).toInt();
    if (mes < 1 || mes > 12)
        return false;
    // Tested after the month, so a day 00 in month 13 is still refused.
    if (dia == 0)
        return diaZeroValido;
    return QDate::isValid(ano, mes, dia);
}

QString rotulo(const QString& ai)
{
    return QStringLiteral("(%1)").arg(ai);
}

// The elements a variable field's value ends with when FNC1 was left out before them: the
// longest tail that reads as sound fixed fields (a date, a weight, a GTIN...).
QList<TElementoGs1> engolidos(const QString& valor)
{
    // Starts at 1 so that the field keeps at least one character, and goes left to right so that
    // the first hit is the longest tail. For "L117251231", k = 1 reads (11)725123, whose month 51
    // does not exist; k = 2 reads (17)251231, a sound date, and is returned.
    for (qsizetype k = 1; k + 2 < valor.size(); ++k) {
        const QString cauda = valor.mid(k);
        const Ai* ai = procura(cauda);
        // Plain digits and free text have nothing to verify, so a match on them would be chance.
        // Only types with a check digit, a date or a decimals digit count as evidence.
        if (!ai || ai->fixo == 0 || ai->tipo == Tipo::Digitos || ai->tipo == Tipo::Alfanumerico)
            continue;
        QStringList problemas;
        const QList<TElementoGs1> elementos = TGs1::separa(cauda, &problemas);
        if (problemas.isEmpty() && TGs1::verifica(elementos).isEmpty())
            return elementos;
    }
    return {};
}

} // namespace

// Weights alternate 3, 1, 3... from the right, so the length does not matter. 0789123456789 sums
// to 135, and 10 - 5 gives 5. The argument must hold ASCII digits only.
int TGs1::digitoVerificador(QStringView digitos)
{
    int soma = 0;
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        const int d = digitos[digitos.size() - 1 - i].unicode() - '0';
        soma += (i % 2 == 0) ? 3 * d : d;
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of 10.
    return (10 - soma % 10) % 10;
}

QList<TElementoGs1> TGs1::separa(const QString& cadeia, QStringList* problemas)
{
    QList<TElementoGs1> elementos;
    qsizetype i = 0;
    while (i < cadeia.size()) {
        // A GS that ends an element is passed over here, as is one that leads the string or is
        // doubled.
        if (cadeia[i] == QChar(GS)) {
            ++i;
            continue;
        }
        const QStringView resto = QStringView(cadeia).mid(i);
        const Ai* ai = procura(resto);
        // An unknown AI is taken as two characters and its value runs to the next GS; verifica
        // then reports it.
        const int tamanhoAi = ai ? ai->tamanhoAi : 2;
        TElementoGs1 e{resto.left(tamanhoAi).toString(), {}};
        i += tamanhoAi;
        // The GS is sought for fixed fields too: one cut short ends there instead of eating into
        // the next element, and verifica reports its length.
        qsizetype fim = cadeia.indexOf(QChar(GS), i);
        if (fim < 0)
            fim = cadeia.size();
        if (ai && ai->fixo > 0 && fim - i > ai->fixo) {
            // A fixed field ends by its length; without FNC1 only if its length is predefined.
            fim = i + ai->fixo;
            if (problemas && !comprimentoPredefinido(e.ai))
                *problemas << QStringLiteral("FNC1 missing after %1").arg(rotulo(e.ai));
        }
        e.valor = cadeia.mid(i, fim - i);
        i = fim;
        // Done only when the caller wants problems. Excess length already points to a lost
        // separator, so the search for a swallowed tail runs only on values within the maximum.
        if (problemas && ai && ai->fixo == 0) {
            if (e.valor.size() > ai->maximo)
                *problemas << QStringLiteral("%1 has %2 characters, at most %3: FNC1 missing "
                                             "after a variable field?")
                                  .arg(rotulo(e.ai))
                                  .arg(e.valor.size())
                                  .arg(ai->maximo);
            else if (const QList<TElementoGs1> cauda = engolidos(e.valor); !cauda.isEmpty())
                *problemas << QStringLiteral("%1 %2 ends with %3: FNC1 missing after it?")
                                  .arg(rotulo(e.ai), e.valor, TGs1::legivel(cauda));
        }
        elementos << e;
    }
    return elementos;
}

QList<TElementoGs1> TGs1::separaParenteses(const QString& texto, QStringList* problemas)
{
    // A value runs to the next parenthesis, so one that itself holds "(" is split there and the
    // rest is reported as outside. Two to four digits are accepted as an AI here; whether it
    // exists is for verifica.
    static const QRegularExpression elemento(QStringLiteral("\\((\\d{2,4})\\)([^(]*)"));
    QList<TElementoGs1> elementos;
    qsizetype fim = 0;
    for (const QRegularExpressionMatch& m : elemento.globalMatch(texto)) {
        // fim is where the previous element ended; a match starting elsewhere has skipped some
        // text.
        if (m.capturedStart() != fim && problemas)
            *problemas << QStringLiteral("text outside an element: \"%1\"")
                              .arg(texto.mid(fim, m.capturedStart() - fim));
        elementos << TElementoGs1{m.captured(1), m.captured(2)};
        fim = m.capturedEnd();
    }
    if (fim != texto.size() && problemas)
        *problemas << QStringLiteral("text outside an element: \"%1\"").arg(texto.mid(fim));
    return elementos;
}

QString TGs1::cadeia(const QList<TElementoGs1>& elementos)
{
    QString s;
    for (qsizetype i = 0; i < elementos.size(); ++i) {
        s += elementos[i].ai + elementos[i].valor;
        // (01)07891234567895(10)L1 gives 010789123456789510L1 without a GS; with the two elements
        // swapped, one follows L1.
        if (i + 1 < elementos.size() && !comprimentoPredefinido(elementos[i].ai))
            s += QChar(GS);
    }
    return s;
}

QString TGs1::legivel(const QList<TElementoGs1>& elementos)
{
    QString s;
    for (const TElementoGs1& e : elementos)
        s += rotulo(e.ai) + e.valor;
    return s;
}

// Each element yields at most one problem: the tests go from AI to length to characters to
// meaning, and the first that fails ends that element's turn.
QStringList TGs1::verifica(const QList<TElementoGs1>& elementos)
{
    QStringList p;
    if (elementos.isEmpty())
        p << QStringLiteral("no element");
    for (const TElementoGs1& e : elementos) {
        const QString r = rotulo(e.ai);
        const Ai* ai = soDigitos(e.ai) ? daAi(e.ai) : nullptr;
        if (!ai) {
            p << QStringLiteral("%1 is not a known application identifier").arg(r);
            continue;
        }
        const QString& v = e.valor;
        if (ai->fixo > 0 && v.size() != ai->fixo) {
            p << QStringLiteral("%1 must have %2 characters, has %3")
                     .arg(r)
                     .arg(ai->fixo)
                     .arg(v.size());
            continue;
        }
        if (v.isEmpty()) {
            p << QStringLiteral("%1 is empty").arg(r);
            continue;
        }
        if (ai->tipo == Tipo::Alfanumerico) {
            for (QChar c : v) {
                if (!caractereGs1(c)) {
                    p << QStringLiteral("%1 holds \"%2\", which GS1 does not allow").arg(r, c);
                    break;
                }
            }
            continue;
        }
        if (!soDigitos(v)) {
            p << QStringLiteral("%1 must hold digits only: \"%2\"").arg(r, v);
            continue;
        }
        // The cuts below rely on the table giving a fixed length to the check digit, date and
        // decimal types: the length test above has then ensured that the positions exist.
        switch (ai->tipo) {
        case Tipo::ComVerificador: {
            const int certo = digitoVerificador(QStringView(v).chopped(1));
            if (v.back().unicode() - '0' != certo)
                p << QStringLiteral("%1 %2: wrong check digit, should be %3").arg(r, v).arg(certo);
            break;
        }
        case Tipo::Data:
            if (!dataExiste(v, true))
                p << QStringLiteral("%1 %2 is not a date (YYMMDD)").arg(r, v);
            break;
        // The day must be a real one here: 00 for the end of the month is accepted only in plain
        // dates.
        case Tipo::DataHora:
            if (!dataExiste(v.left(6), false) || v.mid(6, 2).toInt() > 23 ||
                v.mid(8, 2).toInt() > 59)
                p << QStringLiteral("%1 %2 is not a date and time (YYMMDDhhmm)").arg(r, v);
            break;
        // The AI's last digit counts the decimals: 3103 with 001250 reads 1.250.
        case Tipo::Decimal:
            if (e.ai.back() > QLatin1Char('5'))
                p << QStringLiteral("%1: a weight or measure has at most 5 decimals").arg(r);
            break;
        case Tipo::Digitos:
        case Tipo::Alfanumerico:
            break;
        }
    }
    return p;
}

QStringList TGs1::verificaCadeia(const QString& cadeia)
{
    QStringList p;
    const QList<TElementoGs1> elementos = separa(cadeia, &p);
    return p + verifica(elementos);
}

} // namespace norva
