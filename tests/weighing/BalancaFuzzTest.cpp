// Randomised readings under random settings, with the parser's promises checked on every
// reading: rejected readings move nothing and are never stable, and noise never turns into a new
// weight.
#include "Balanca.h"
#include "Digitos.h"
#include "FormatSettings.h"

#include <QSet>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace norva;

namespace {

// An unset, empty or non-numeric variable gives the fixed seed, so ordinary runs repeat the same
// readings. A value of 0 is a valid seed, because ok is tested and not the number.
unsigned semente()
{
    bool ok = false;
    const unsigned s = qEnvironmentVariable("NORVA_FUZZ_SEED").toUInt(&ok);
    return ok ? s : 20261215u;
}

// All values come from one engine, so a run depends on the order and number of draws: one more
// call anywhere shifts everything after it, and an old seed no longer reproduces its failure. The
// standard leaves the distributions' algorithms to the library, so a seed also replays only with
// the same one.
class Gerador
{
public:
    explicit Gerador(unsigned s) : m_rng(s) {}

    // Both ends are included, and a must not exceed b.
    int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(m_rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }

    QString digitos(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + entre(0, 9));
        return s;
    }

    // Four draws in five come from characters the parser treats specially, since uniform noise
    // would seldom get past its first checks. The rest cover codes 1 to 255, so NUL does not
    // occur. In the literal, the # ends the escape \x03; a hexadecimal digit in that place would
    // be taken into it.
    QChar ruido()
    {
        static const QString alfabeto = QStringLiteral("0123456789 .,-+[]UuSMEe\r\n\x02\x03#x");
        if (chance(0.8))
            return alfabeto[entre(0, int(alfabeto.size()) - 1)];
        return QChar(char16_t(entre(1, 255)));
    }

    // Length 0 is included, so the parser also meets empty readings.
    QString aleatoria()
    {
        QString s;
        const int n = entre(0, 40);
        for (int i = 0; i < n; ++i)
            s += ruido();
        return s;
    }

    // Builds a reading from the settings now in b, so configura must have run first. The result
    // has the right shape but is not always readable: separators, a blank or the stability mark
    // may land where the parser refuses them.
    QString bemFormada(const TBalanca& b, int sequencia)
    {
        if (b.ProtocoloCapturaPeso() == 2) {
            QString s = QStringLiteral("[");
            if (chance(0.3))
                s += QStringLiteral("U ");
            else if (chance(0.1))
                s += QLatin1Char('-');
            // The decimals may be missing altogether, as in "[12.]".
            s += digitos(entre(1, 3)) + QLatin1Char('.') + digitos(entre(0, 3)) + QLatin1Char(']');
            return chance(0.5) ? s + QStringLiteral("\r\n") : s;
        }
        QString s;
        // configura also sets a width of -1, which counts as no field here.
        const int largura = qMax(0, int(b.TamanhoPeso()));
        QString campo = digitos(largura);
        if (largura > 2 && chance(0.2))
            campo[entre(0, largura - 1)] = chance(0.5) ? QLatin1Char('.') : QLatin1Char(',');
        if (largura > 2 && chance(0.1))
            campo[0] = QLatin1Char(' ');
        // The indicator position counts from 1. With position 3 and number 2 the reading starts
        // "##2 " and the weight follows the blank.
        if (b.FormaEnvioPeso() == 1) {
            s = QString(qMax(0, b.PosicaoInicioIndicadorPesagem() - 1), QLatin1Char('#'));
            s += QString::number(sequencia) + QLatin1Char(' ') + campo;
        } else {
            s = QString(qMax(0, b.PosicaoInicioPeso() - 1), QLatin1Char('x')) + campo;
            const int pe = b.PosicaoCaracterEstabilizacao();
            // Position 0 means no mark. A mark beyond the text is reached by padding with blanks;
            // one inside the weight field overwrites a digit, as with a field from 1 and a mark at
            // 3, and makes that reading unreadable.
            if (pe >= 1) {
                if (s.size() < pe)
                    s += QString(pe - s.size(), QLatin1Char(' '));
                s[pe - 1] = chance(0.6) ? QLatin1Char('S') : QLatin1Char('M');
            }
        }
        if (chance(0.5))
            s += QStringLiteral("\r\n");
        return s;
    }

    // Makes one to three edits: replace, insert or remove a character. The position is drawn anew
    // each time because the length changes, and on an empty text only the insertion has an effect.
    QString mutada(QString s)
    {
        const int n = entre(1, 3);
        for (int i = 0; i < n; ++i) {
            const int tipo = entre(0, 2);
            const int pos = s.isEmpty() ? 0 : entre(0, int(s.size()) - 1);
            if (tipo == 0 && !s.isEmpty())
                s[pos] = ruido();
            else if (tipo == 1)
                s.insert(pos, ruido());
            else if (!s.isEmpty())
                s.remove(pos, 1);
        }
        return s;
    }

    // The ranges go past sensible values on purpose, with negative positions, widths and decimals,
    // because the invariants must hold for those too. Bracket protocol and sequence mode are drawn
    // independently and can meet in one configuration.
    void configura(TBalanca& b)
    {
        b.setPosicaoCaracterEstabilizacao(qint16(entre(0, 10)));
        b.setCaracterPesoEstavel(chance(0.8) ? QStringLiteral("S") : QString());
        b.setPosicaoInicioPeso(qint16(entre(-1, 12)));
        b.setTamanhoPeso(qint16(entre(-1, 10)));
        b.setCasasDecimaisPeso(qint16(entre(-3, 8)));
        b.setUtilizaEstabilizacaoBalanca(qint16(entre(0, 2)));
        b.setQuantidadeVerificacoesPeso(qint16(entre(0, 3)));
        b.setUtilizaProtocoloPrt1(chance(0.1));
        b.setProtocoloCapturaPeso(chance(0.3) ? 2 : 0);
        b.setTamanhoBuffer(chance(0.6) ? 0 : qint16(entre(1, 30)));
        b.setFormaEnvioPeso(chance(0.25) ? 1 : 0);
        b.setPosicaoInicioIndicadorPesagem(qint16(entre(0, 4)));
    }

private:
    std::mt19937 m_rng;
};

// The bracket frame check, written independently of the parser.
bool colchetesAceitos(QString s)
{
    // Takes out the first bracket of each kind; when there is none the position is the text's end
    // and nothing is removed. "[ 12.50][" keeps a second opening bracket and fails, while "[U
    // 12.50]" becomes "U 12.50" and passes because its U is at the front.
    s.remove(s.indexOf(QLatin1Char('[')) >= 0 ? s.indexOf(QLatin1Char('[')) : s.size(), 1);
    s.remove(s.indexOf(QLatin1Char(']')) >= 0 ? s.indexOf(QLatin1Char(']')) : s.size(), 1);
    if (s.count(QLatin1Char('[')) || s.count(QLatin1Char(']')) || s.count(QLatin1Char('.')) > 1)
        return false;
    const int us = int(s.count(QLatin1Char('U')));
    return us == 0 || (us == 1 && s.startsWith(QLatin1Char('U')));
}

// Every character a weight field may legitimately carry.
bool soCaracteresDePeso(const QString& s, bool colchetes)
{
    // An empty text passes, which is why the caller also asserts that the field has digits.
    for (QChar c : s) {
        const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(' ') ||
                        c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('\r') ||
                        c == QLatin1Char('\n') ||
                        (colchetes &&
                         (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('U') ||
                          c == QLatin1Char('-') || c == QLatin1Char('+')));
        if (!ok)
            return false;
    }
    return true;
}

QString campoPosicional(const QString& leitura, int posicao, int tamanho)
{
    // Line ends go before positions are counted, so "\r\n001234" has its weight at position 1.
    QString limpo = leitura;
    limpo.remove(QLatin1Char('\r'));
    limpo.remove(QLatin1Char('\n'));
    // Must come before mid, which reads a negative length as the whole rest of the text.
    if (tamanho <= 0)
        return {};
    return limpo.mid(qMax(1, posicao) - 1, tamanho);
}

TEST(BalancaFuzzTest, RandomReadingsKeepTheInvariants)
{
    const unsigned s = semente();
    SCOPED_TRACE(testing::Message() << "NORVA_FUZZ_SEED=" << s);
    Gerador g(s);
    const QChar separadorAnterior = FormatSettings::decimalSeparator();
    for (int config = 0; config < 400; ++config) {
        FormatSettings::setDecimalSeparator(g.chance(0.7) ? QLatin1Char('.') : QLatin1Char(','));
        TBalanca b;
        g.configura(b);
        const bool colchetes = b.ProtocoloCapturaPeso() == 2;
        // The weights shown so far, starting from the 0 of a new object. Only a weight outside
        // this set can be traced to the current reading.
        QSet<double> historico{0.0};
        QString leitura;
        int sequencia = g.entre(0, 3);
        for (int n = 0; n < 1000; ++n) {
            // The number moves about once in forty readings, so most weighings last long enough
            // for the counters to grow.
            if (g.chance(0.05))
                sequencia += g.entre(0, 1);
            const int tipo = g.entre(0, 9);
            // The first reading has nothing to repeat and falls to the well-formed branch. Without
            // repeats the bracket protocol, which confirms a value by equal frames, would hardly
            // accept one.
            if (tipo < 3 && n > 0) {
                // Repeat the reading before, to drive the counters.
            } else if (tipo < 6) {
                leitura = g.bemFormada(b, sequencia);
            } else if (tipo < 8) {
                leitura = g.mutada(g.bemFormada(b, sequencia));
            } else {
                leitura = g.aleatoria();
            }

            // The state before the call, for the checks that a rejected reading moved nothing.
            const double pesoAntes = b.Peso();
            const qint32 repeticoes = b.QuantidadeVezesPesoVerificado;
            const qint32 checagens = b.QuantidadeChecagemPeso;
            const double seqAntes = b.vSeqPesagemAnterior;
            b.processarString(leitura);
            const bool novaSequencia = b.vSeqPesagemAnterior != seqAntes;

            SCOPED_TRACE(testing::Message() << "config " << config << " reading " << n << " '"
                                            << leitura.toStdString() << "'");
            ASSERT_TRUE(std::isfinite(b.Peso()));
            ASSERT_GE(b.QuantidadeVezesPesoVerificado, 0);
            ASSERT_GE(b.QuantidadeChecagemPeso, 0);
            // Stability is earned by the reading just parsed, never brought back.
            if (b.PesoEstavel()) {
                ASSERT_TRUE(b.StringProcessada());
            }

            QString texto = leitura;
            const int tb = b.TamanhoBuffer();
            // Measured before the cut below, which would hide the difference between short and
            // exact readings.
            const bool curta = tb > 0 && texto.size() < tb;
            if (tb > 0)
                texto.truncate(tb);
            // A new sequence number starts a weighing even if the brackets are wrong, so such a
            // frame does not count as rejected.
            const bool rejeitada =
                curta || (colchetes && !novaSequencia && !colchetesAceitos(texto));
            if (rejeitada) {
                ASSERT_FALSE(b.StringProcessada());
                ASSERT_EQ(b.QuantidadeVezesPesoVerificado, repeticoes);
                ASSERT_EQ(b.QuantidadeChecagemPeso, checagens);
                ASSERT_EQ(b.vSeqPesagemAnterior, seqAntes);
                // Exact comparison is right here: the value must be untouched, not recomputed.
                ASSERT_EQ(b.Peso(), pesoAntes);
            } else if (!historico.contains(b.Peso())) {
                // A new weight: it came from a field of weight characters only.
                const QString campo =
                    colchetes ? texto
                              : campoPosicional(texto, b.PosicaoInicioPeso(), b.TamanhoPeso());
                ASSERT_TRUE(soCaracteresDePeso(campo, colchetes)) << campo.toStdString();
                ASSERT_FALSE(somenteDigitos(campo).isEmpty());
            }
            if (!colchetes && !rejeitada) {
                if (novaSequencia) {
                    // The first reading of a new number shows a stable zero and not its weight, so
                    // the box before is not taken again.
                    ASSERT_EQ(b.Peso(), 0);
                    ASSERT_TRUE(b.PesoEstavel());
                } else if (!b.StringProcessada()) {
                    // An unreadable weight: the weight shown stays, not stable.
                    ASSERT_EQ(b.Peso(), pesoAntes);
                    ASSERT_FALSE(b.PesoEstavel());
                    ASSERT_EQ(b.QuantidadeVezesPesoVerificado, repeticoes);
                }
            }
            // Added after the checks, or no weight would ever count as new.
            historico.insert(b.Peso());
        }
    }
    FormatSettings::setDecimalSeparator(separadorAnterior);
}

TEST(BalancaFuzzTest, RandomStreamPiecesGiveOnlyWholeFrames)
{
    Gerador g(semente());
    for (int config = 0; config < 200; ++config) {
        TBalanca b;
        // Half the runs use STX; the others take codes from 0 to 300, past one byte, to exercise
        // the conversion to a 16-bit character.
        const int inicio = g.chance(0.5) ? 2 : g.entre(0, 300);
        const int tamanho = g.chance(0.3) ? 0 : g.entre(1, 60);
        b.setCaracterInicioString(inicio);
        b.setTamanhoBuffer(qint16(tamanho));
        // A configured size of 0 stands for frames of 25 characters.
        const int esperado = tamanho > 0 ? tamanho : 25;
        QString fluxo;
        for (int n = 0; n < 300; ++n) {
            QString pedaco;
            const int k = g.entre(0, 70);
            for (int i = 0; i < k; ++i)
                pedaco += g.chance(0.05) ? QChar(char16_t(inicio)) : g.ruido();
            // The current piece goes in before the call because a frame may end inside it.
            fluxo += pedaco;
            const QString quadro = b.geraStringLeitura(pedaco);
            // An empty result means that no frame is complete yet; the characters may still be
            // waiting for the next piece.
            if (quadro.isEmpty())
                continue;
            ASSERT_EQ(quadro.size(), esperado);
            // A frame is what followed a start character in the stream.
            ASSERT_TRUE(fluxo.contains(QChar(char16_t(inicio)) + quadro));
        }
    }
}

} // namespace
