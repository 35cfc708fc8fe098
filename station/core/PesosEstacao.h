#pragma once

#include <QString>
#include <QtGlobal>

namespace norva {

class TJanelaEstacao;

// The weight panel: gross, tare and net as the station computed them, in grams, and the
// window's labels drawn from them. Nothing reads a weight back from a label's text.
class TPesosEstacao
{
public:
    explicit TPesosEstacao(TJanelaEstacao& janela) : m_janela(janela) {}

    qint64 bruto() const { return m_bruto; }
    qint64 tara() const { return m_tara; }
    qint64 liquido() const { return m_liquido; }

    // Shown as "###0.000".
    void mostra(double brutoKg, double liquidoKg);
    void mostraTara(double kg);
    // A reading shown in the scale's own format.
    void mostraLeitura(double brutoKg, double liquidoKg, const QString& textoBruto,
                       const QString& textoLiquido);
    // No weight yet: the gross label says why (a polled scale waiting, a scale just chosen).
    void semPeso(const QString& textoBruto);
    // Gross and net at zero; zeraTudo zeroes the tare too.
    void zera();
    void zeraTudo();

private:
    void mostraBruto(qint64 g, const QString& texto);
    void mostraLiquido(qint64 g, const QString& texto);

    TJanelaEstacao& m_janela;
    qint64 m_bruto = 0;
    qint64 m_tara = 0;
    qint64 m_liquido = 0;
};

// Grams as the kilograms the label request and the statements carry.
inline double quilos(qint64 g)
{
    return double(g) / 1000;
}

} // namespace norva
