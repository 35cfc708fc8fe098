// How many scale readings the parser takes per second, against what a serial line can bring:
// a 26-character generic frame at 8N1 is 260 bits, so 9600 baud carries about 37 readings a
// second and 115200 baud about 443.
#include "Balanca.h"
#include "FormatSettings.h"
#include "Quadros.h"

#include <benchmark/benchmark.h>
#include <vector>

using namespace norva;

namespace {

constexpr double kBitsPorQuadro = 26 * 10;

std::vector<QString> quadros()
{
    std::vector<QString> r;
    for (int i = 0; i < 1000; ++i) {
        // Runs of equal weights, as a settling scale sends them.
        const sim::Leitura l{(i / 8) * 0.125, i % 3 != 0, 0};
        r.push_back(QString::fromStdString(montaQuadro(sim::Formato::Generico, l, 3)));
    }
    return r;
}

void configura(TBalanca& b, qint16 deslocamento)
{
    b.setUtilizaEstabilizacaoBalanca(1);
    b.setCaracterPesoEstavel(QStringLiteral("S"));
    b.setPosicaoCaracterEstabilizacao(qint16(2 - deslocamento));
    b.setPosicaoInicioPeso(qint16(4 - deslocamento));
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(3);
}

void contadores(benchmark::State& state, double leituras)
{
    state.counters["leituras_por_s"] = benchmark::Counter(leituras, benchmark::Counter::kIsRate);
    // Readings per second divided by what each line can deliver: the headroom.
    state.counters["x_linha_9600"] =
        benchmark::Counter(leituras / (9600 / kBitsPorQuadro), benchmark::Counter::kIsRate);
    state.counters["x_linha_115200"] =
        benchmark::Counter(leituras / (115200 / kBitsPorQuadro), benchmark::Counter::kIsRate);
}

void BM_LeiturasGenericas(benchmark::State& state)
{
    FormatSettings::setDecimalSeparator(QLatin1Char('.'));
    const std::vector<QString> q = quadros();
    TBalanca b;
    configura(b, 0);
    size_t i = 0;
    for (auto _ : state) {
        b.processarString(q[i]);
        benchmark::DoNotOptimize(b.Peso());
        i = (i + 1) % q.size();
    }
    contadores(state, double(state.iterations()));
}
BENCHMARK(BM_LeiturasGenericas)->Iterations(1000000);

void BM_PedacosTcp(benchmark::State& state)
{
    FormatSettings::setDecimalSeparator(QLatin1Char('.'));
    QString fluxo;
    for (const QString& s : quadros())
        fluxo += s;
    // Pieces of ten characters, as a socket may deliver them.
    std::vector<QString> pedacos;
    for (qsizetype p = 0; p < fluxo.size(); p += 10)
        pedacos.push_back(fluxo.mid(p, 10));
    TBalanca b;
    configura(b, 1);
    b.setCaracterInicioString(2);
    size_t i = 0;
    double leituras = 0;
    for (auto _ : state) {
        const QString leitura = b.geraStringLeitura(pedacos[i]);
        if (!leitura.isEmpty()) {
            b.processarString(leitura);
            ++leituras;
        }
        i = (i + 1) % pedacos.size();
    }
    state.counters["pedacos_por_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    contadores(state, leituras);
}
BENCHMARK(BM_PedacosTcp)->Iterations(1000000);

} // namespace
