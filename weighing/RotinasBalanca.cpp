/*
 * Turns raw scale frames, or the first line of a weight file, into a shown weight and a decision
 * that a stable new weighing is present. leitura keeps the frame and hands it to the generic
 * routine or the brand's; that routine extracts the weight, shows it, and fills a small ring of
 * readings and frames. Equal readings lead to pronto, which stores the frames as evidence and
 * enables or triggers confirmation on the panel. Nova_Pesagem links one weighing to the next:
 * automatic confirmation clears it and an emptied scale sets it again. The parameters must be set
 * before readings come, and copied into the parser for the generic routine.
 */
#include "RotinasBalanca.h"

#include "Digitos.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Gramas.h"
#include "ModuleSettings.h"
#include "PainelBalanca.h"
#include "PosCopy.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace norva {

namespace {

const QString kMascara = QStringLiteral("###0.000");
const QString kMascaraLider = QStringLiteral("#000.000");
const QString kErroGenerica = QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro: ");

bool converte(const QString& texto, double* valor)
{
    return lerNumeroDecimal(texto, FormatSettings::decimalSeparator(), valor);
}

bool semProduto(const QString& nome)
{
    return nome.isEmpty() || nome == QStringLiteral("-");
}

} // namespace

QString caracterBalanca(qint32 codigo)
{
    if (codigo <= 0 || codigo > 0xFFFF)
        return {};
    return QString(QChar(char16_t(codigo)));
}

// converte and TTextoPeso::formata look the separators up on each call, so a change here affects
// the next reading parsed and the next weight shown.
void ajustaSeparadoresDecimais()
{
    FormatSettings::setDecimalSeparator(QLatin1Char('.'));
    FormatSettings::setThousandSeparator(QLatin1Char(','));
}

// Consumes the text pair by pair, so the last complete pair wins. With markers < and >, ">9<12I>"
// first loses the stray ">" because it precedes the start, then "9<12I>" gives pi 2 and pf 6, and
// Copy takes 6 - 2 - 1 = 3 characters, "12I".
QString RetornaValor(const QString& inicio, const QString& fim, const QString& texto)
{
    QString resto = texto;
    QString valor;
    for (;;) {
        const int pi = Pos(inicio, resto);
        const int pf = Pos(fim, resto);
        if (pi == 0 || pf == 0)
            return valor;
        if (pf < pi) {
            resto.remove(0, pf - 1 + fim.size());
            continue;
        }
        valor = Copy(resto, pi + int(inicio.size()), pf - pi - int(inicio.size()));
        resto.remove(0, pf - 1 + fim.size());
    }
}

QString arquivoPeso(const QString& arquivoBalanca)
{
    const QString ajuste = ModuleSettings::text(setting::WeightFile);
    return ajuste.isEmpty() ? arquivoBalanca : ajuste;
}

TRotinasBalanca::TRotinasBalanca(TPainelBalanca& painel) : FPainel(painel) {}

// Must be called again after setParametros, which changes only this object's copy and not the
// parser's. Both checks come before the first setter, so refused parameters leave the parser as it
// was.
void TRotinasBalanca::configuraParserBalanca()
{
    const TParametrizacaoPeriferico& p = FParametros;
    // Beyond these a weight divides into 0 or the stream buffer outgrows its cap.
    if (p.NumeroDecimais < 0 || p.NumeroDecimais > 10)
        throw Exception(QStringLiteral("Parâmetro de balança inválido: o número de decimais do "
                                       "peso (%1) deve estar entre 0 e 10.")
                            .arg(p.NumeroDecimais));
    if (p.TamanhoBuffer > 200)
        throw Exception(QStringLiteral("Parâmetro de balança inválido: o tamanho do buffer "
                                       "(%1) não pode passar de 200 caracteres.")
                            .arg(p.TamanhoBuffer));
    FBalanca.setPosicaoCaracterEstabilizacao(qint16(p.PosicoesInicioEstab));
    FBalanca.setCaracterPesoEstavel(p.CaracterEstab);
    FBalanca.setPosicaoInicioPeso(qint16(p.PosicoesInicioPeso));
    FBalanca.setTamanhoPeso(qint16(p.TamanhoString));
    FBalanca.setCasasDecimaisPeso(qint16(p.NumeroDecimais));
    FBalanca.setUtilizaEstabilizacaoBalanca(qint16(p.UtilizaEstabilizacaoBalanca));
    FBalanca.setQuantidadeVerificacoesPeso(qint16(p.QuantidadeVerificacaoPeso));
    FBalanca.setUtilizaProtocoloPrt1(p.protocoloBalancaPrix == 1);
    // Every TCP scale needs these two, brand scales too: the stream is cut into frames by them.
    FBalanca.setTamanhoBuffer(qint16(p.TamanhoBuffer));
    FBalanca.setCaracterInicioString(p.CaracterInicio);
}

QString TRotinasBalanca::inicio() const
{
    return caracterBalanca(FParametros.CaracterInicio);
}

QString TRotinasBalanca::fim() const
{
    return caracterBalanca(FParametros.CaracterFim);
}

// Puts back the decimal point that a digits-only field lacks: 12345 with NumeroDecimais 3 becomes
// 12.345. Without Parametrizado two places are assumed, giving 123.45.
double TRotinasBalanca::escala(double valor) const
{
    return valor / std::pow(10.0, FParametros.Parametrizado ? FParametros.NumeroDecimais : 2);
}

// Chooses by the same tests as leitura, so a new brand or a changed "G" rule must be kept in step
// in both.
QString TRotinasBalanca::protocolo() const
{
    return FParametros.TipoRotinaBalanca == QStringLiteral("G") ? QStringLiteral("GENERICA")
                                                                : FModelo.trimmed().toUpper();
}

void TRotinasBalanca::leitura(const QString& str)
{
    if (!FEstado.pesagemAtiva)
        return;
    // Stamped before the routine runs, because anota copies FQuadro into the ring as soon as a
    // weight is accepted.
    FQuadro = {QDateTime::currentDateTimeUtc(), str.toLatin1()};
    if (FParametros.TipoRotinaBalanca == QStringLiteral("G")) {
        LeituraGenerica(str);
        return;
    }
    const QString modelo = FModelo.trimmed().toUpper();
    if (modelo == QStringLiteral("LIDER"))
        LeituraLider(str);
    else if (modelo == QStringLiteral("TOLEDO"))
        LeituraToledo(str);
    else if (modelo == QStringLiteral("LIBRATEK"))
        LeituraLibraTek(str);
    else if (modelo == QStringLiteral("DIGITRON"))
        LeituraDigitron(str);
}

// The separators are part of the cache key, since the same value and mask give another text once
// they change. The returned reference is to the cached text, which the next call may overwrite;
// that is why gross and net each have their own instance.
const QString& TRotinasBalanca::TTextoPeso::formata(const QString& mascara, double valor)
{
    const QChar decimal = FormatSettings::decimalSeparator();
    const QChar milhar = FormatSettings::thousandSeparator();
    if (FTexto.isNull() || valor != FValor || mascara != FMascara || decimal != FDecimal ||
        milhar != FMilhar) {
        FTexto = formatFloat(mascara, valor);
        FValor = valor;
        FMascara = mascara;
        FDecimal = decimal;
        FMilhar = milhar;
    }
    return FTexto;
}

// Sets Peso_Gravar and PesoBruto as well as the display, so it has to run before the tests on
// Peso_Gravar in LeituraGenerica and anelDuplo. With w 10, p_tara 0.5 and taraAgregada 0.2, the
// net is 9.5 and the gross is 10, or 9.7 when vUtilizaEmbalagemPlastica is 1.
void TRotinasBalanca::mostraPesos(double w, const QString& mascara)
{
    const double bruto =
        FEstado.vUtilizaEmbalagemPlastica == 1 ? w - FEstado.p_tara + FEstado.taraAgregada : w;
    Peso_Gravar = w - FEstado.p_tara;
    PesoBruto = bruto;
    FPainel.mostraPeso(FTextoBruto.formata(mascara, bruto),
                       FTextoLiquido.formata(mascara, Peso_Gravar));
}

bool TRotinasBalanca::abaixoDoLimite(double w) const
{
    return gramas(w) == 0 ||
           (gramas(w) < gramas(FEstado.limitePeso) && FEstado.validaPesoMinimoMaximo);
}

void TRotinasBalanca::arma(double w)
{
    if (!abaixoDoLimite(w))
        return;
    Nova_Pesagem = true;
    // What made the last weight stable is no evidence for the next one.
    FEstavel = {};
}

void TRotinasBalanca::naoPronto()
{
    FPainel.habilitaConfirmacao(false);
}

// The evidence is stored before the panel is told, so that it is there when the confirmation asks
// for it. Nova_Pesagem is cleared before confirming, otherwise further equal readings of the same
// load would confirm it again. Without pesagemAutomatica it stays set and the operator confirms.
void TRotinasBalanca::pronto(const QString& regra)
{
    estabilizou(regra);
    FPainel.habilitaConfirmacao(true);
    if (FEstado.pesagemAutomatica) {
        Nova_Pesagem = false;
        FPainel.confirmaPesagemEstavel();
    }
}

// Every readiness test asks for equal slots above zero, so slots at zero are empty: a real
// weight never matches them and stability needs fresh equal readings. Every counter goes
// with them, so that the next reading fills the first slot whichever routine reads it.
void TRotinasBalanca::esvaziaAnel()
{
    contador = contador1 = contador2 = 0;
    nPeso1 = nPeso2 = nPeso3 = npeso4 = 0;
    FAnel.fill({});
}

void TRotinasBalanca::anota(size_t posicao)
{
    FAnel[posicao] = FQuadro;
}

void TRotinasBalanca::estabilizou(const QString& regra)
{
    FEstavel.regra = regra;
    FEstavel.quadros.clear();
    for (const TQuadroBalanca& q : FAnel) {
        if (!q.bytes.isEmpty())
            FEstavel.quadros.push_back(q);
    }
    // Ring positions are not in time order: in a two-reading ring the third reading overwrites
    // slot 0, which is then newer than slot 1.
    std::sort(
        FEstavel.quadros.begin(), FEstavel.quadros.end(),
        [](const TQuadroBalanca& a, const TQuadroBalanca& b) { return a.chegada < b.chegada; });
}

// With lider set, Nova_Pesagem is left alone: the weight that led here may be the zero aposLigar
// puts in place of a real load, which does not show an emptied scale. LeituraLider has already
// called arma with the weight actually read.
void TRotinasBalanca::rearmaAnel(bool lider)
{
    esvaziaAnel();
    FEstavel = {};
    if (!lider)
        Nova_Pesagem = true;
}

// FEstavel is deliberately untouched here, so the evidence of the weighing just confirmed outlives
// the emptied ring.
void TRotinasBalanca::zeraLeituras()
{
    esvaziaAnel();
    Nova_Pesagem = false;
}

// Leaves framing and stability to the parser, so one frame marked stable is enough and no equal
// readings are counted. EAbort ends the reading silently; other exceptions are shown on the panel
// and do not leave this method.
void TRotinasBalanca::LeituraGenerica(const QString& str)
{
    // A reading too close to the one before is dropped rather than waited for: the window
    // thread must not sleep.
    if (FParametros.TempoEspera > 0 && FUltimaLeitura.isValid() &&
        !FUltimaLeitura.hasExpired(FParametros.TempoEspera))
        return;
    // Restarted only for a reading that is taken, so dropped ones do not extend the wait. With
    // TempoEspera 200 and readings at 0, 150 and 250 ms, the second is dropped and the third is
    // taken.
    FUltimaLeitura.start();
    try {
        FBalanca.processarString(str);
        const double w = FBalanca.Peso();
        if (FBalanca.PesoEstavel()) {
            mostraPesos(w, kMascara);
            if (w <= 0) {
                // A scale back at zero has been emptied: that arms the next weighing.
                arma(w);
                return;
            }
            // While the lot's check is on, a load that only covers the tare is not ready, since
            // its net weight is not above zero.
            if (Nova_Pesagem && !(gramas(Peso_Gravar) <= 0 && FEstado.validaPesoMinimoMaximo)) {
                anota(0);
                pronto(QStringLiteral("um quadro com a marca de peso estável"));
            } else
                naoPronto();
        } else {
            naoPronto();
            mostraPesos(w, kMascara);
            // A wider rule than arma's: the limit counts even with the lot's check off, and a
            // weight equal to it is enough. With a limit of 5, a moving weight of 5 arms here but
            // would not through abaixoDoLimite.
            if (!Nova_Pesagem && (gramas(w) == 0 || !FEstado.detalhesProdutoAbertos ||
                                  gramas(FEstado.limitePeso) >= gramas(w)))
                Nova_Pesagem = true;
        }
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        FPainel.mostraErro(kErroGenerica + e.message());
    } catch (const std::exception& e) {
        FPainel.mostraErro(kErroGenerica + QString::fromLocal8Bit(e.what()));
    }
}

// Keeps a load already on the scale when Liga was called from being taken as new. With a limit of
// 5, the readings 12, 4, 12 come out as 0, 4, 12: the 4 clears ligou and the last 12 counts.
double TRotinasBalanca::aposLigar(double w)
{
    if (ligou != 1)
        return w;
    if (gramas(w) <= gramas(FEstado.limitePeso)) {
        ligou = 0;
        return w;
    }
    return 0;
}

// The frame's last character is its status and the rest is the weight, used without escala:
// "012.500I" is 12.5 with status "I". The real weight is shown and passed to arma first, before
// aposLigar may replace it with zero.
void TRotinasBalanca::LeituraLider(const QString& str)
{
    const bool parametrizado = FParametros.Parametrizado;
    const QString valor = parametrizado
                              ? RetornaValor(inicio(), fim(), str)
                              : RetornaValor(QStringLiteral("\x02"), QStringLiteral("\x03"), str);
    const QString oscilacao = parametrizado ? FParametros.CaracterOsc : QStringLiteral("I");
    const QString status = valor.right(1);
    // For an empty valor the length is -1, for which left returns the whole string, still empty,
    // so a text without a complete frame ends at the test below.
    const QString texto = valor.left(valor.size() - 1);
    double w = 0;
    if (texto.isEmpty() || !converte(texto.trimmed(), &w))
        return;
    mostraPesos(w, kMascaraLider);
    arma(w);
    if (!FEstado.detalhesProdutoAbertos || status == oscilacao) {
        naoPronto();
        return;
    }
    w = aposLigar(w);
    if (gramas(w) < gramas(FEstado.limitePeso) && FEstado.validaPesoMinimoMaximo) {
        naoPronto();
        rearmaAnel(true);
        return;
    }
    // Must come before contador1 is incremented, so that the frame and its weight take the same
    // place: the first reading goes to slot 0 and nPeso1. After the fourth the counter returns to
    // 0 and the oldest is overwritten.
    anota(size_t(contador1));
    switch (++contador1) {
    case 1:
        nPeso1 = w;
        break;
    case 2:
        nPeso2 = w;
        break;
    case 3:
        nPeso3 = w;
        break;
    default:
        npeso4 = w;
        contador1 = 0;
        break;
    }
    if (Nova_Pesagem && nPeso1 > 0 && nPeso1 == nPeso2 && nPeso2 == nPeso3 && nPeso3 == npeso4)
        pronto(QStringLiteral("4 leituras estáveis iguais"));
    else
        naoPronto();
}

bool TRotinasBalanca::aguardaProduto()
{
    if (!semProduto(FEstado.nomeProduto))
        return false;
    esvaziaAnel();
    return true;
}

// Confirmation is disabled before the text is converted, so a moving weight that cannot be read
// still blocks it.
void TRotinasBalanca::oscilacaoMarca(const QString& texto)
{
    naoPronto();
    double valor = 0;
    if (converte(texto, &valor)) {
        const double w = escala(valor);
        mostraPesos(w, kMascara);
        arma(w);
    }
}

// Under the limit the ring is emptied on each reading, so the weight only ever reaches nPeso1
// while nPeso2 stays 0, and two equal readings cannot build up. The re-arming comes before the
// completa test, so a field cut short can still arm the next weighing.
void TRotinasBalanca::estabilidadeMarca(double w, bool completa)
{
    if (abaixoDoLimite(w))
        rearmaAnel(false);
    if (!completa)
        return;
    mostraPesos(w, kMascara);
    if (w > 0)
        anelDuplo(w);
}

// The two-reading ring of Toledo, LibraTek and Digitron, for a weight above zero.
void TRotinasBalanca::anelDuplo(double w)
{
    // Readings 12.5, 12.5, 13, 13 fill slots 0, 1, 0, 1: the second is ready, the third differs
    // from the 12.5 left in slot 1 and is not, and the fourth is ready again.
    anota(size_t(contador2));
    if (++contador2 == 1) {
        nPeso1 = w;
    } else {
        nPeso2 = w;
        contador2 = 0;
    }
    // Peso_Gravar is the net weight mostraPesos has just set for this same reading. With the lot's
    // check on, equal readings are not enough while its gramas value is 1000 or less.
    if (Nova_Pesagem && !(gramas(Peso_Gravar) <= 1000 && FEstado.validaPesoMinimoMaximo) &&
        nPeso1 > 0 && nPeso1 == nPeso2)
        pronto(QStringLiteral("2 leituras estáveis iguais"));
    else
        naoPronto();
}

// Linha starts two places after the start marker and stops before the end marker. The weight is
// the six characters that begin two places after the mark: with mark "E", "E 012345" gives 12345,
// or 123.45 with two decimals. An oscillation mark does not end the reading; the stable mark is
// still looked for.
void TRotinasBalanca::LeituraToledo(const QString& str)
{
    if (aguardaProduto())
        return;
    const int pi = Pos(inicio(), str);
    const int pf = Pos(fim(), str);
    const QString Linha = pi > 0 && pf > pi ? Copy(str, pi + 2, pf - pi - 2) : QString();

    const int po = Pos(FParametros.CaracterOsc, Linha);
    if (po > 0)
        oscilacaoMarca(Copy(Linha, po + 2, 6));

    const int pe = Pos(FParametros.CaracterEstab, Linha);
    if (pe == 0)
        return;
    const QString texto = Copy(Linha, pe + 2, 6);
    double valor = 0;
    if (!converte(texto, &valor))
        return;
    estabilidadeMarca(escala(valor), texto.size() == 6);
}

// Works on a fixed layout: a start marker at 1 and an end marker at 27 leave the 25 characters
// required, of which 19 to 25 are the weight. The value is used as converted, without escala, and
// counts as 0 when Parametrizado is off.
void TRotinasBalanca::LeituraLibraTek(const QString& str)
{
    if (aguardaProduto())
        return;
    const int pi = Pos(inicio(), str);
    const int pf = Pos(fim(), str);
    const QString Linha = pi > 0 && pf > pi ? Copy(str, pi + 1, pf - 2) : QString();
    if (Linha.size() != 25 || Pos(FParametros.CaracterEstab, Linha) == 0)
        return;
    const QString texto = Copy(Linha, 19, 7);
    double valor = 0;
    if (!converte(texto, &valor))
        return;
    const double w = FParametros.Parametrizado ? valor : 0;
    const bool completa = texto.size() == 7;
    estabilidadeMarca(w, completa);
    // Unlike Toledo and Digitron, LibraTek puts out the lamp for a shown weight at zero.
    if (completa && w <= 0)
        naoPronto();
}

void TRotinasBalanca::LeituraDigitron(const QString& str)
{
    if (aguardaProduto())
        return;
    const int pi = Pos(inicio(), str);
    const int pf = Pos(fim(), str);
    // An end that does not follow the start is no frame at all.
    if (pi == 0 || pf <= pi)
        return;
    // Linha keeps the start marker, so for a frame that opens the text the configured positions
    // count the marker as 1.
    const QString Linha = Copy(str, pi, pf - 1);
    const QString campo = Copy(Linha, FParametros.PosicoesInicioPeso, FParametros.TamanhoString);
    const QString digitos = somenteDigitos(campo);

    if (Copy(Linha, FParametros.PosicoesInicioEstab, 1) != FParametros.CaracterEstab)
        oscilacaoMarca(digitos);

    if (Pos(FParametros.CaracterEstab, Linha) == 0)
        return;
    double valor = 0;
    if (!converte(digitos, &valor))
        return;
    // Completeness is judged on campo, because removing non-digits may shorten digitos: "012.34"
    // is a whole field of 6 that becomes "01234", and escala with two decimals makes it 12.34.
    estabilidadeMarca(escala(valor), campo.size() == FParametros.TamanhoString);
}

void TRotinasBalanca::Liga()
{
    ligou = 1;
    esvaziaAnel();
    naoPronto();
}

bool TRotinasBalanca::leituraArquivo(const QString& linha)
{
    const QString modelo = FModelo.trimmed().toUpper();
    double valor = 0;
    if (modelo == QStringLiteral("TOLEDO")) {
        if (!converte(Copy(linha, 4, 6), &valor))
            return true;
        // The weight is in columns 4 to 9: "000012345" gives 12345, read as 1234.5 for process "T"
        // and as 123.45 otherwise.
        nPeso = valor / (FEstado.tipoProcesso == QStringLiteral("T") ? 10 : 100);
    } else if (modelo == QStringLiteral("LIDER") || modelo == QStringLiteral("DIGITRON")) {
        if (!converte(Copy(linha, 1, 8), &valor))
            return true;
        nPeso = valor;
    }
    // Leaves before the ring and ligou are touched, so the waiting line can be read again later
    // without having been counted already.
    if (!FEstado.detalhesProdutoAbertos)
        return false;
    FQuadro = {QDateTime::currentDateTimeUtc(), linha.toLatin1()};
    const double w = aposLigar(nPeso);
    if (gramas(w) < gramas(FEstado.limitePeso) && FEstado.validaPesoMinimoMaximo) {
        naoPronto();
        esvaziaAnel();
        FEstavel = {};
    } else {
        anota(size_t(contador));
        switch (++contador) {
        case 1:
            nPeso1 = w;
            break;
        case 2:
            nPeso2 = w;
            break;
        default:
            nPeso3 = w;
            contador = 0;
            break;
        }
    }
    // The weight file uses the tare shown on the panel, not p_tara, and its gross weight is w with
    // no packaging adjustment. A weight of 0 with a tare of 0.5 gives a net of -0.5.
    const double tara = FPainel.taraExibida();
    Peso_Gravar = (w <= 0 ? 0 : w) - tara;
    PesoBruto = w;
    FPainel.mostraPeso(formatFloat(kMascara, w), formatFloat(kMascara, Peso_Gravar));
    // The reading just taken is one of the three: all equal means it equals the two before
    // it. Three equal readings of an empty scale are no weighing.
    if (nPeso1 > 0 && nPeso1 == nPeso2 && nPeso2 == nPeso3) {
        // Confirms whatever pesagemAutomatica and Nova_Pesagem say, unlike pronto. The evidence is
        // again stored first, and the ring is not emptied here: that is left to zeraLeituras or
        // Liga.
        estabilizou(QStringLiteral("3 leituras iguais do arquivo de peso"));
        FPainel.habilitaConfirmacao(true);
        FPainel.confirmaPesagemEstavel();
    } else {
        naoPronto();
    }
    return true;
}

} // namespace norva
