// How many scale readings the station takes per second, against what a serial line can bring:
// a 26-character generic frame at 8N1 is 260 bits, so 9600 baud carries about 37 readings a
// second and 115200 baud about 443. The reception benchmarks run the whole path: bytes cut into
// packets, the reading routine, the weight panel.
#include "Balanca.h"
#include "ComDataPacket.h"
#include "ConexaoBalanca.h"
#include "FormatSettings.h"
#include "PainelBalanca.h"
#include "Quadros.h"

#include <QCoreApplication>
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

// A panel that keeps what a window would show.
class PainelMedido : public TPainelBalanca
{
public:
    void mostraPeso(const QString& b, const QString& l) override
    {
        bruto = b;
        liquido = l;
    }
    void habilitaConfirmacao(bool p) override { pronto = p; }
    void confirmaPesagemEstavel() override { ++confirmacoes; }
    void confirmaRespostaPrt1() override {}
    void mostraConexao(bool) override {}
    double taraExibida() override { return 0; }
    void mostraErro(const QString&) override {}
    void trataExcecao(const std::exception&) override {}

    QString bruto, liquido;
    bool pronto = false;
    long confirmacoes = 0;
};

// A station's scale connection weighing automatically for an open product, its data packet
// cutting frames at the parameters' start and end characters, as a serial scale's connection
// does.
struct Recepcao
{
    explicit Recepcao(const TParametrizacaoPeriferico& p) : conexao(painel, lista)
    {
        conexao.rotinas().setParametros(p);
        conexao.ComDataPacketBalanca()->setStartString(caracterBalanca(p.CaracterInicio));
        conexao.ComDataPacketBalanca()->setStopString(caracterBalanca(p.CaracterFim));
        TEstadoPesagem& e = conexao.estado();
        e.pesagemAtiva = true;
        e.pesagemAutomatica = true;
        e.detalhesProdutoAbertos = true;
    }

    // Hands the frames to the data packet one after another, round and round.
    void recebeEmCiclo(benchmark::State& state, const std::vector<QByteArray>& bytes)
    {
        size_t i = 0;
        for (auto _ : state) {
            conexao.ComDataPacketBalanca()->recebe(bytes[i]);
            benchmark::DoNotOptimize(painel.liquido);
            i = (i + 1) % bytes.size();
        }
        state.counters["confirmacoes"] = double(painel.confirmacoes);
    }

    PainelMedido painel;
    TListaBalancas lista;
    TConexaoBalanca conexao;
};

// Serial bytes as a port delivers them, a frame at a time, through the data packet, the
// generic routine and the panel.
void BM_RecepcaoSerialGenerica(benchmark::State& state)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    std::vector<QByteArray> bytes;
    for (const QString& q : quadros())
        bytes.push_back(q.toLatin1());
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.TipoRotinaBalanca = QStringLiteral("G");
    p.CaracterInicio = 2;
    p.CaracterFim = 10;
    p.CaracterEstab = QStringLiteral("S");
    p.UtilizaEstabilizacaoBalanca = 1;
    p.PosicoesInicioEstab = 2;
    p.PosicoesInicioPeso = 4;
    p.TamanhoString = 6;
    p.NumeroDecimais = 3;
    Recepcao r(p);
    r.conexao.rotinas().configuraParserBalanca();
    r.recebeEmCiclo(state, bytes);
    contadores(state, double(state.iterations()));
}
BENCHMARK(BM_RecepcaoSerialGenerica)->Iterations(300000);

// A Toledo scale: brand frames through the data packet, the Toledo routine and the panel.
void BM_RecepcaoSerialToledo(benchmark::State& state)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    std::vector<QByteArray> bytes;
    for (int i = 0; i < 1000; ++i) {
        const sim::Leitura l{(i / 8) * 0.125, i % 3 != 0, 0};
        bytes.push_back(QByteArray::fromStdString(montaQuadro(sim::Formato::Toledo, l, 2)));
    }
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.TipoRotinaBalanca = QStringLiteral("T");
    p.CaracterInicio = 2;
    p.CaracterFim = 3;
    p.CaracterEstab = QStringLiteral("E");
    p.CaracterOsc = QStringLiteral("O");
    p.NumeroDecimais = 2;
    Recepcao r(p);
    r.conexao.rotinas().setModeloBalanca(QStringLiteral("TOLEDO"));
    r.conexao.estado().nomeProduto = QStringLiteral("COSTELA");
    r.recebeEmCiclo(state, bytes);
    // A Toledo frame is 12 characters, but the line is counted with the generic frame: the
    // headroom figure stays comparable.
    contadores(state, double(state.iterations()));
}
BENCHMARK(BM_RecepcaoSerialToledo)->Iterations(300000);

} // namespace
