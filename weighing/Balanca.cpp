/*
 * Parses scale readings into FPeso, FPesoEstavel and FStringProcessada. processarString checks the
 * length, then a weighing sequence number if one is expected, then takes the weight from fixed
 * positions or from a bracket frame. Stability is judged against FPesoAnterior and the repetition
 * counters, so each result depends on the readings before it and their order matters.
 * geraStringLeitura works apart from this: it collects stream pieces in FStringSerial and cuts
 * frames for the caller to pass on.
 */
#include "Balanca.h"

#include "Digitos.h"
#include "FormatSettings.h"
#include "PosCopy.h"

#include <cmath>
#include <limits>

namespace norva {

namespace {

QString limpa(const QString& leitura)
{
    QString r = leitura;
    r.remove(QLatin1Char('\r'));
    r.remove(QLatin1Char('\n'));
    return r;
}

void removePrimeiro(QString& s, QChar c)
{
    const qsizetype p = s.indexOf(c);
    if (p >= 0)
        s.remove(p, 1);
}

// Counters stop at their maximum instead of wrapping to a negative count.
void conta(qint32& contador)
{
    if (contador < std::numeric_limits<qint32>::max())
        ++contador;
}

// Positions are added as int and held as qint16: 32000 + 1000 becomes 32767 here, where a plain
// cast would give -32536.
qint16 saturado(int v)
{
    return qint16(qBound(int(std::numeric_limits<qint16>::min()), v,
                         int(std::numeric_limits<qint16>::max())));
}

// The field may carry digits and blanks, one "," and up to two "." and nothing else; the
// text to convert is the field without its first "," and first ".".
bool campoNumerico(const QString& campo, QString* paraConverter)
{
    QString semSeparadores = campo;
    removePrimeiro(semSeparadores, QLatin1Char(','));
    removePrimeiro(semSeparadores, QLatin1Char('.'));
    QString comparacao = semSeparadores;
    removePrimeiro(comparacao, QLatin1Char('.'));
    comparacao.remove(QLatin1Char(' '));
    *paraConverter = semSeparadores;
    return comparacao == somenteDigitos(semSeparadores);
}

// Bracket frames carry no brackets, points or "U" beyond the one expected of each.
bool colchetesBemFormados(const QString& leitura)
{
    QString copia = leitura;
    removePrimeiro(copia, QLatin1Char('['));
    removePrimeiro(copia, QLatin1Char(']'));
    if (copia.contains(QLatin1Char('[')) || copia.contains(QLatin1Char(']')))
        return false;
    removePrimeiro(copia, QLatin1Char('.'));
    if (copia.contains(QLatin1Char('.')))
        return false;
    // "[U 12.50]" is "U 1250" by now, with the U at index 0; a U further in is refused, a missing
    // one (-1) is not.
    if (copia.indexOf(QLatin1Char('U')) > 0)
        return false;
    removePrimeiro(copia, QLatin1Char('U'));
    return !copia.contains(QLatin1Char('U'));
}

} // namespace

QString TBalanca::extraiCaracterEstabilizacao(const QString& leitura) const
{
    return Copy(limpa(leitura), FPosicaoCaracterEstabilizacao, 1);
}

double TBalanca::fatorCasasDecimais() const
{
    return std::pow(10.0, FCasasDecimaisPeso);
}

// Each failure returns FPesoAnterior with valido false; processarString looks at valido first and
// does not use that value.
double TBalanca::extraiPesoPosicional(const QString& leitura, bool* valido) const
{
    *valido = false;
    QString campo;
    if (!campoNumerico(Copy(limpa(leitura), FPosicaoInicioPeso, FTamanhoPeso), &campo))
        return FPesoAnterior;
    double valor = 0;
    if (!lerNumeroDecimal(campo, FormatSettings::decimalSeparator(), &valor))
        return FPesoAnterior;
    // The separators are gone, so "12.50" arrives as 1250; with FCasasDecimaisPeso at 2, 1250 /
    // 100 gives 12.5. A very negative setting makes the divisor underflow to zero, and the result,
    // no longer finite, is refused.
    const double peso = valor / fatorCasasDecimais();
    if (!std::isfinite(peso))
        return FPesoAnterior;
    *valido = true;
    return peso;
}

// Also sets where the weight starts, since the length of the number may vary. If the text from
// position 1 on is "0042 1250", the blank is at index 4, the indicator is 5 long with its blank,
// and the weight starts at 6. Without a blank the length is 0, which processarString tests after
// this call. A number that cannot be read returns vSeqPesagemAnterior and so does not pass for a
// new weighing.
double TBalanca::extraiSequenciaPesagem(const QString& leitura)
{
    const QString limpo = limpa(leitura);
    const QString resto = Copy(limpo, FPosicaoInicioIndicadorPesagem, limpo.size());
    FTamanhoIndicadorPesagem = saturado(int(resto.indexOf(QLatin1Char(' ')) + 1));
    FPosicaoInicioPeso = saturado(FPosicaoInicioIndicadorPesagem + FTamanhoIndicadorPesagem);
    QString campo;
    double valor = 0;
    if (!campoNumerico(Copy(limpo, FPosicaoInicioIndicadorPesagem, FTamanhoIndicadorPesagem),
                       &campo) ||
        !lerNumeroDecimal(campo, FormatSettings::decimalSeparator(), &valor))
        return vSeqPesagemAnterior;
    return valor;
}

double TBalanca::extraiPesoColchetes(const QString& leitura, bool* valido)
{
    *valido = false;
    QString texto = limpa(leitura);
    removePrimeiro(texto, QLatin1Char('['));
    removePrimeiro(texto, QLatin1Char(']'));
    texto.replace(QLatin1Char('.'), FormatSettings::decimalSeparator());
    // The first character is judged before the U is cut: "[U 12.50]" reads as 12.5 but not stable,
    // while "[12.50]" starts with a digit and may be stable.
    const QChar primeiro = texto.isEmpty() ? QChar() : texto[0];
    const bool estavel = primeiro == QLatin1Char('-') ||
                         (primeiro >= QLatin1Char('0') && primeiro <= QLatin1Char('9'));
    if (primeiro == QLatin1Char('U'))
        texto.remove(0, 1);
    double valor = 0;
    if (!lerNumeroDecimal(texto, FormatSettings::decimalSeparator(), &valor))
        return FPesoAnterior;
    *valido = true;
    FPesoEstavel = estavel;
    if (valor == FPesoAnterior)
        conta(QuantidadeVezesPesoVerificado);
    else
        QuantidadeVezesPesoVerificado = 0;
    if (FUtilizaEstabilizacaoBalanca == 0 &&
        (QuantidadeVezesPesoVerificado < FQuantidadeVerificacoesPeso ||
         FQuantidadeVerificacoesPeso == 0))
        FPesoEstavel = false;
    // FPeso is still the weight from before this reading; kept here, it is what processarString
    // restores when the new value is not confirmed.
    FPesoAnterior = FPeso;
    return valor;
}

// A reading that is refused or cannot be read leaves the weight shown, but is no evidence of
// anything: it neither counts as a repetition nor vouches for stability. Bringing back an
// earlier weight, or its stability, could label a box with another box's weight.
void TBalanca::rejeitaLeitura()
{
    FPesoEstavel = false;
    FStringProcessada = false;
}

void TBalanca::processarString(const QVariant& stringBalanca)
{
    FStringProcessada = false;
    QString texto = stringBalanca.isNull() ? QString() : stringBalanca.toString();

    // A reading longer than the buffer size is cut and a shorter one refused; zero or less turns
    // the check off. CR and LF still count here.
    if (FTamanhoBuffer > 0) {
        if (texto.size() > FTamanhoBuffer) {
            texto.truncate(FTamanhoBuffer);
        } else if (texto.size() < FTamanhoBuffer) {
            rejeitaLeitura();
            return;
        }
    }

    if (FFormaEnvioPeso == 1) {
        // From 41 to 42, the first reading only records 42 and shows zero; the weight is taken
        // from the next reading that carries 42.
        const double sequencia = extraiSequenciaPesagem(texto);
        if (sequencia != vSeqPesagemAnterior) {
            // A new weighing: zero until the scale sends its weight under this number.
            FPesoAnterior = FPeso;
            FPesoEstavel = true;
            FPeso = 0;
            QuantidadeVezesPesoVerificado = 0;
            FStringProcessada = true;
            vSeqPesagemAnterior = sequencia;
            return;
        }
        // Without the blank after the number the weight has no place in the reading.
        if (FTamanhoIndicadorPesagem == 0) {
            rejeitaLeitura();
            return;
        }
    }

    const bool colchetes = FProtocoloCapturaPeso == 2;
    if (colchetes) {
        if (!colchetesBemFormados(texto)) {
            rejeitaLeitura();
            return;
        }
        FStringProcessada = true;
    }

    try {
        bool valido = false;
        const double peso =
            colchetes ? extraiPesoColchetes(texto, &valido) : extraiPesoPosicional(texto, &valido);
        if (!valido) {
            rejeitaLeitura();
            return;
        }
        FPeso = peso;

        // Three equal readings in a row are needed: 12.5 after 0 gives counts 0, 1 and 2, and the
        // first two put the earlier weight back. extraiPesoColchetes has already set FPesoEstavel,
        // so the rules below are skipped.
        if (colchetes) {
            if (FPeso == FPesoAnteriorChecagem)
                conta(QuantidadeChecagemPeso);
            else
                QuantidadeChecagemPeso = 0;
            FPesoAnteriorChecagem = FPeso;
            if (QuantidadeChecagemPeso >= 2) {
                FStringProcessada = true;
            } else {
                // The accepted weight stays, but the stability of a value not yet confirmed
                // is not its own.
                FPeso = FPesoAnterior;
                FPesoEstavel = false;
                FStringProcessada = false;
            }
            return;
        }

        // The count is 0 on a new value, so with FQuantidadeVerificacoesPeso at 3 the fourth equal
        // reading is the first stable one.
        if (FPeso == FPesoAnterior)
            conta(QuantidadeVezesPesoVerificado);
        else
            QuantidadeVezesPesoVerificado = 0;

        if (FFormaEnvioPeso == 1)
            FPesoEstavel = true;
        else if (FUtilizaEstabilizacaoBalanca == 1 &&
                 extraiCaracterEstabilizacao(texto) == FCaracterPesoEstavel)
            FPesoEstavel = true;
        else if (FUtilizaEstabilizacaoBalanca == 0 &&
                 QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso)
            FPesoEstavel = true;
        else
            FPesoEstavel = false;
        // With zero verifications the count test above holds at once, even for a first reading;
        // this takes it back. The PRT1 flag comes last and overrules both.
        if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
            FPesoEstavel = false;
        if (FUtilizaProtocoloPrt1)
            FPesoEstavel = true;
        FPesoAnterior = FPeso;
        FStringProcessada = true;
    } catch (...) {
        rejeitaLeitura();
    }
}

QString TBalanca::geraStringLeitura(const QString& str)
{
    try {
        // A frame size below one cannot cut frames; take the default one.
        const int tamanho = FTamanhoBuffer > 0 ? FTamanhoBuffer : 25;
        FStringSerial += str;
        if (FStringSerial.size() < tamanho)
            return {};
        QString leitura;
        const qsizetype p = (FCaracterInicioString >= 0 && FCaracterInicioString <= 0xFFFF)
                                ? FStringSerial.indexOf(QChar(char16_t(FCaracterInicioString)))
                                : -1;
        if (p >= 0) {
            // The start character is not part of the frame: with a size of 4, "xx", the start
            // character and "1250" make 7 characters, p is 2 and 7 - 3 = 4 is just enough. All 7
            // then leave the buffer.
            if (FStringSerial.size() - (p + 1) >= tamanho) {
                leitura = FStringSerial.mid(p + 1, tamanho);
                FStringSerial.remove(0, p + 1 + tamanho);
            } else {
                FStringSerial.remove(0, p);
            }
        }
        if (FStringSerial.size() > 200)
            FStringSerial.remove(0, FStringSerial.size() - 200);
        return leitura;
    } catch (...) {
        FStringSerial.clear();
        return {};
    }
}

} // namespace norva
