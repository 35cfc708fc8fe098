/*
 * Stores gross, tare and net as integer grams and redraws each label together with its value, so
 * the two change in step. Callers pass kilograms, and net comes from them too: it is not derived
 * here from gross and tare.
 */
#include "PesosEstacao.h"

#include "FormatSettings.h"
#include "Gramas.h"
#include "JanelaEstacao.h"

namespace norva {

using namespace Qt::StringLiterals;

namespace {

QString texto(double kg)
{
    // Three decimals reach down to one gram, the unit the values are stored in.
    return formatFloat(u"###0.000"_s, kg);
}

} // namespace

void TPesosEstacao::mostra(double brutoKg, double liquidoKg)
{
    mostraLeitura(brutoKg, liquidoKg, texto(brutoKg), texto(liquidoKg));
}

void TPesosEstacao::mostraTara(double kg)
{
    m_tara = gramas(kg);
    m_janela.defineTexto(TControle::lblTara, texto(kg));
}

void TPesosEstacao::mostraLeitura(double brutoKg, double liquidoKg, const QString& textoBruto,
                                  const QString& textoLiquido)
{
    mostraBruto(gramas(brutoKg), textoBruto);
    mostraLiquido(gramas(liquidoKg), textoLiquido);
}

void TPesosEstacao::semPeso(const QString& textoBruto)
{
    // Only the gross side changes; net and tare keep their last values and labels.
    mostraBruto(0, textoBruto);
}

void TPesosEstacao::zera()
{
    mostra(0, 0);
}

void TPesosEstacao::zeraTudo()
{
    zera();
    mostraTara(0);
}

void TPesosEstacao::mostraBruto(qint64 g, const QString& texto)
{
    m_bruto = g;
    m_janela.defineTexto(TControle::lblPesoBruto, texto);
}

void TPesosEstacao::mostraLiquido(qint64 g, const QString& texto)
{
    m_liquido = g;
    m_janela.defineTexto(TControle::lblPesoLiq, texto);
}

} // namespace norva
