// Time per label and database statements per label of a record layout of 12 fields and a
// template layout of 20 placeholders, each rendered and sent to the printer emulator.
#include "FormatSettings.h"
#include "LayoutEngine.h"
#include "Mensagens.h"
#include "PrinterEmulator.h"
#include "PrinterOutput.h"
#include "Query.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <memory>

using namespace norva;

namespace {

// The engine is handed these hooks by imprime. A cancelled label throws out of the measuring loop,
// and main has no handler for it, so the run ends instead of averaging in labels that were not
// printed.
class NoHooks : public TLayoutEtiquetaHooks
{
public:
    void CancelaImpressao(const QString& motivo) override
    {
        throw std::runtime_error("cancelled: " + motivo.toStdString());
    }
    // Left empty so that marking the record adds neither time nor statements to the figures.
    void MarcaRegistroAbate() override {}
};

// One scratch database with both layouts, and the host's connection to it.
struct Ambiente
{
    // The order matters: the scratch database must exist before the connection to it, and the
    // connection before the TDatabase that adopts it. Layout 1 is then stored as records and
    // fields, layout 2 as one template text.
    Ambiente()
    {
        scratch = std::make_unique<test::ScratchDatabase>();
        conexao = test::connectAsHost(*scratch);
        banco = std::make_unique<TDatabase>(QStringLiteral("Data_Base"));
        banco->adoptHandle(conexao);
        // Layout 1 has three records of four fields each, which makes the 12 fields: three
        // constants ('C') and nine values ('V') that name a column of bench_caixa. Its query takes
        // two parameters; with the weight 12.345 that imprime passes, the test is 12.345 <
        // 112.345, so the single row is found.
        scratch->exec(QStringLiteral(
            "CREATE TABLE public.bench_caixa (numero_caixa varchar(20), peso numeric, lote "
            "varchar(10), producao timestamp(0), validade timestamp(0), produto varchar(40), "
            "descricao varchar(80), sif varchar(10), quantidade numeric, tara numeric);"
            "INSERT INTO public.bench_caixa VALUES ('000001', 12.345, 'L123', '2026-12-15 "
            "08:05:00', '2027-03-15', '100200', 'Coxão mole resfriado', '1234', 12, 0.45);"
            "GRANT SELECT ON public.bench_caixa TO norva_user;"
            "INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, sql, novo_layout) VALUES "
            "(1, 'REGISTRO', 'select * from public.bench_caixa where numero_caixa = "
            ":NUMERO_CAIXA and peso < :PESO + 100', 0);"
            "INSERT INTO norva_ven.layout_exp_registro VALUES (1, 1, 1, 1), (2, 1, 2, 0), (3, 1, "
            "3, "
            "1);"
            "INSERT INTO norva_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, "
            "ordem, tipo, conteudo, formato, tamanho, elimina_espaco_vazio) VALUES "
            "(1, 1, 1, 'C', '^XA^FO20,20^FD', NULL, 14, 0),"
            "(2, 1, 2, 'V', 'PESO', 'FM9G990D000', 10, 0),"
            "(3, 1, 3, 'V', 'LOTE', NULL, 6, 0),"
            "(4, 1, 4, 'V', 'PRODUCAO', 'DD/MM/YYYY', 10, 0),"
            "(5, 2, 1, 'C', '^FO20,60^FD', NULL, NULL, 0),"
            "(6, 2, 2, 'V', 'DESCRICAO', NULL, NULL, 1),"
            "(7, 2, 3, 'V', 'VALIDADE', 'DD/MM/YYYY', NULL, 0),"
            "(8, 2, 4, 'V', 'PRODUCAO', 'HH24:MI', NULL, 1),"
            "(9, 3, 1, 'V', 'SIF', NULL, 6, 0),"
            "(10, 3, 2, 'V', 'QUANTIDADE', '990', 4, 0),"
            "(11, 3, 3, 'V', 'TARA', 'FM990D000', 8, 1),"
            "(12, 3, 4, 'C', '^FS^XZ', NULL, 6, 0);"));
        QString modelo = QStringLiteral("^XA");
        const QStringList colunas{QStringLiteral("NUMERO_CAIXA"), QStringLiteral("PESO"),
                                  QStringLiteral("LOTE"),         QStringLiteral("PRODUCAO"),
                                  QStringLiteral("VALIDADE"),     QStringLiteral("PRODUTO"),
                                  QStringLiteral("DESCRICAO"),    QStringLiteral("SIF"),
                                  QStringLiteral("QUANTIDADE"),   QStringLiteral("TARA")};
        // Two passes over the ten columns give the 20 placeholders, so each column is filled in
        // twice per label.
        for (int vez = 0; vez < 2; ++vez) {
            for (const QString& c : colunas)
                modelo += QStringLiteral("^FO20,20^FD<<") + c + QStringLiteral(">>^FS");
        }
        modelo += QStringLiteral("^XZ");
        // The template replaces %1 between $m$ quotes, so its text needs no escaping. The grant
        // covers the tables that exist in the schema when it runs.
        scratch->exec(QStringLiteral("INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, "
                                     "sql, novo_layout, layout_etiqueta) VALUES (2, 'MODELO', "
                                     "'select * from public.bench_caixa where numero_caixa = "
                                     ":NUMERO_CAIXA', 1, $m$%1$m$);"
                                     "GRANT SELECT, UPDATE ON ALL TABLES IN SCHEMA norva_ven TO "
                                     "norva_user;")
                          .arg(modelo));
    }
    ~Ambiente()
    {
        // The TDatabase goes before the handle it adopted is closed. The scratch database is
        // destroyed after this body, as a member, when this connection to it is already gone.
        banco.reset();
        PQfinish(conexao);
    }

    // Transactions the server has counted for this database; every statement of the
    // module runs in one of its own.
    double transacoes()
    {
        // The server keeps a session's counts back for a while before publishing them. The request
        // acts on the session that issues it, so it goes through the module's TQuery and not
        // through scratch.
        TQuery flush;
        flush.SQL() << QStringLiteral("SELECT pg_stat_force_next_flush()");
        flush.Open();
        // The counts are published once the statement has ended and the session is idle, hence the
        // short pause before reading them.
        QThread::msleep(50);
        return scratch
            ->scalar(QStringLiteral("SELECT xact_commit FROM pg_stat_database WHERE "
                                    "datname = current_database()"))
            .toDouble();
    }

    std::unique_ptr<test::ScratchDatabase> scratch;
    PGconn* conexao = nullptr;
    std::unique_ptr<TDatabase> banco;
};

Ambiente& ambiente()
{
    // Built on the first call, when main has already created the application and set the
    // separators, then shared by both benchmarks and all their repetitions. The cost of creating
    // the database therefore stays outside the timed loop.
    static Ambiente a;
    return a;
}

// The library may call this several times with different iteration counts. Each call gets its own
// emulator, so the job count below starts from zero and can be compared with etiquetas.
void imprime(benchmark::State& state, double idLayout)
{
    Ambiente& a = ambiente();
    QTemporaryDir temp;
    qputenv("TMPDIR", temp.path().toUtf8());
    PrinterEmulator impressora;
    TEtiqueta dados;
    dados.idLayoutImpressao = idLayout;
    // Must match the one row inserted into bench_caixa, or the layouts' queries find nothing to
    // print.
    dados.numeroCaixa = QStringLiteral("000001");
    dados.pesoLiquido = 12.345;
    dados.portaImpressora = impressora.designation();
    NoHooks hooks;

    const double antes = a.transacoes();
    int64_t etiquetas = 0;
    for (auto _ : state) {
        // A new engine for each label, so nothing held in the engine object itself carries over
        // and makes later labels cheaper. The lookup of the database by name is timed too.
        TLayoutEngine engine(dados, TDatabase::byName(TDatabase::moduleName()), hooks);
        TEtiquetaRenderizada saida;
        // A label that fails to render is not sent: the second call runs only when the first
        // succeeded.
        if (!engine.Renderiza(false, saida) || EnviaEtiqueta(saida) != TEntrega::Entregue)
            state.SkipWithError("label not printed");
        ++etiquetas;
    }
    // Two statements of the count itself, before and after.
    const double instrucoes = a.transacoes() - antes - 2;
    // Sending can return before the emulator has taken in the whole job, so the wait happens here,
    // outside the timed loop. It also has to come before jobs().front() below.
    if (!impressora.waitForJobs(size_t(etiquetas), 30000))
        state.SkipWithError("the printer did not receive every label");
    // For example, 100 labels and a raw rise of 402 transactions leave 400 after the subtraction,
    // which is 4 statements per label. With no labels the counter is 0, which avoids a division by
    // zero.
    state.counters["statements_per_label"] = etiquetas ? instrucoes / double(etiquetas) : 0;
    // Every iteration prints the same data, so the first job stands for the others.
    state.counters["bytes_per_label"] = etiquetas ? double(impressora.jobs().front().size()) : 0;
    state.SetItemsProcessed(etiquetas);
}

void BM_RecordLayout12Fields(benchmark::State& state)
{
    imprime(state, 1);
}

void BM_TemplateLayout20Placeholders(benchmark::State& state)
{
    imprime(state, 2);
}

// Runs five times and reports only the aggregates, such as mean, median and deviation, not the
// single runs.
BENCHMARK(BM_RecordLayout12Fields)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TemplateLayout20Placeholders)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FormatSettings::setDecimalSeparator(QLatin1Char('.'));
    FormatSettings::setThousandSeparator(QLatin1Char(','));
    // A label that needs a message is a failed run, not a measurement.
    setMensagemPadraoHandler([](const QString& texto, int, bool) {
        std::fprintf(stderr, "unexpected message: %s\n", texto.toUtf8().constData());
        std::abort();
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
