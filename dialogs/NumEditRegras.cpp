/*
 * Works out what a numeric edit's text, caret and selection become after one key, without touching
 * a widget. tecla first refuses keys that do not apply, returning the state unchanged with bipe
 * set, then handles the minus, the separator and finally digits and Backspace. valor reads the
 * text as a number, and textoFixo and textoExibido turn a number into text. Nothing is kept
 * between calls.
 */
#include "NumEditRegras.h"

#include "FormatSettings.h"

#include <cmath>
#include <limits>

namespace norva {

double TNumEditRegras::valor(const QString& texto, QChar separadorDecimal)
{
    // The leading zero gives an empty text a digit to parse. With a comma as separator, "-1.234,5"
    // is collected as "01234.5" and returned as -1234.5.
    QString mantido = QStringLiteral("0");
    bool temSeparador = false;
    for (QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            mantido += c;
        } else if (c == separadorDecimal && !temSeparador) {
            temSeparador = true;
            mantido += QLatin1Char('.');
        }
    }
    double v = 0;
    // Only digits beyond the range of a double fail here.
    if (!tryStrToFloat(mantido, QLatin1Char('.'), &v))
        v = std::numeric_limits<double>::infinity();
    // Testing v keeps "-0" from giving a negative zero.
    return (texto.startsWith(QLatin1Char('-')) && v != 0) ? -v : v;
}

QString TNumEditRegras::textoFixo(double valor, int decimais)
{
    QString mascara = QStringLiteral("0");
    if (decimais > 0)
        mascara += QLatin1Char('.') + QString(decimais, QLatin1Char('0'));
    return formatFloat(mascara, valor);
}

QString TNumEditRegras::textoExibido(double valor, int decimais, bool separadorMilhar)
{
    if (!separadorMilhar)
        return textoFixo(valor, decimais);
    QString mascara = QStringLiteral("#,##0");
    if (decimais > 0)
        mascara += QLatin1Char('.') + QString(decimais, QLatin1Char('0'));
    return formatFloat(mascara, valor);
}

bool TNumEditRegras::dentroDaFaixa(double valor, double minimo, double maximo)
{
    // Must come before the 0/0 shortcut, which would let infinity through; NaN is refused here
    // too.
    if (!std::isfinite(valor))
        return false;
    if (minimo == 0 && maximo == 0)
        return true;
    return minimo <= valor && valor <= maximo;
}

TEstadoNumEdit TNumEditRegras::insere(TEstadoNumEdit e, QChar tecla)
{
    if (tecla == Backspace) {
        if (e.selTamanho > 0) {
            e.texto.remove(e.selInicio, e.selTamanho);
            e.cursor = e.selInicio;
        } else if (e.cursor > 0) {
            e.texto.remove(e.cursor - 1, 1);
            --e.cursor;
        }
    } else {
        // Typing replaces the selection: "123" with the "2" selected and key 9 gives pos 1, text
        // "193" and caret 2.
        const int pos = e.posicao();
        e.texto.remove(pos, e.selTamanho);
        e.texto.insert(pos, tecla);
        e.cursor = pos + 1;
    }
    e.selInicio = e.cursor;
    e.selTamanho = 0;
    return e;
}

TNumEditRegras::Resultado TNumEditRegras::tecla(const TEstadoNumEdit& estado, QChar tecla,
                                                int decimais, QChar separador)
{
    Resultado recusa{true, estado};
    if (tecla == QLatin1Char(',') || tecla == QLatin1Char('.'))
        tecla = separador;
    const bool digito = tecla >= QLatin1Char('0') && tecla <= QLatin1Char('9');
    const bool menos = tecla == QLatin1Char('-');
    if (!digito && !menos && tecla != separador && tecla != Backspace)
        return recusa;
    // Nothing goes in front of the minus sign.
    if (valor(estado.texto, separador) < 0 && estado.cursor == 0 && estado.nadaSelecionado() &&
        !menos)
        return recusa;
    if (tecla == separador && decimais == 0)
        return recusa;

    TEstadoNumEdit e = estado;
    if (menos) {
        // An empty text also counts as wholly selected, so a minus typed there is inserted and can
        // start a negative number. Elsewhere the key toggles the sign.
        if (e.tudoSelecionado())
            return {false, insere(e, tecla)};
        const int pos = e.posicao();
        if (e.texto.startsWith(QLatin1Char('-'))) {
            e.texto.remove(0, 1);
            // The caret moves with the text: "-12" with caret 3 becomes "12" with caret 2. qMax
            // covers a caret in front of the sign.
            e.cursor = qMax(0, pos - 1);
        } else if (valor(e.texto, separador) != 0) {
            e.texto.prepend(QLatin1Char('-'));
            e.cursor = pos + 1;
        } else {
            // A zero value gets no sign: the key is accepted without a beep and only the selection
            // is dropped.
            e.cursor = pos;
        }
        e.selInicio = e.cursor;
        e.selTamanho = 0;
        return {false, e};
    }

    const int sep = int(e.texto.indexOf(separador));
    if (tecla == separador) {
        if (sep >= 0 && !e.tudoSelecionado()) {
            // No second separator goes in; the caret jumps past the existing one, to 3 in "12,50".
            e.cursor = e.selInicio = sep + 1;
            e.selTamanho = 0;
            return {false, e};
        }
        if (!e.tudoSelecionado() && e.texto.size() - e.posicao() > decimais) {
            // What follows the new separator is cut to the allowed decimals: "12345" with caret 1
            // and two decimals becomes "123", then "1,23".
            e.texto.truncate(e.posicao() + decimais);
            // A selection reaching past the cut is shortened to what is left of it.
            e.selTamanho = qMin(e.selTamanho, int(e.texto.size()) - e.selInicio);
        }
        return {false, insere(e, tecla)};
    }

    // Decimal places full: the decimals keep their length.
    if (sep >= 0 && e.cursor > sep && e.nadaSelecionado() && e.texto.size() - sep - 1 >= decimais &&
        tecla != Backspace) {
        // A digit typed among full decimals pushes out the last one: with two decimals, "1,23"
        // with caret 2 and key 9 becomes "1,2", then "1,92". At the end of the text there is
        // nothing to push out, so the key is refused.
        if (e.cursor < e.texto.size())
            e.texto.chop(1);
        else
            return recusa;
    }
    return {false, insere(e, tecla)};
}

} // namespace norva
