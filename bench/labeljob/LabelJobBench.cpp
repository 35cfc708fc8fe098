// The cost of one label through the job's database steps (numbering, validation,
// registration with a slaughter lot, shelf place) against a local server, set against
// the cost of a bare round trip on the same connection. The confirmation pause and the
// print step are outside the figure.
#include "Database.h"
#include "GeraEtiquetaTesteira.h"
#include "Mensagens.h"
#include "Query.h"
#include "SessionSetup.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <libpq-fe.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

using namespace norva;

namespace {

// An unset variable and an empty one are treated alike: both stop the run with the variable's
// name.
QString env(const char* name)
{
    const QString v = qEnvironmentVariable(name);
    if (v.isEmpty())
        throw std::runtime_error(std::string(name) + " is not set: run through scripts/test.sh");
    return v;
}

// Only the start of a connection string; callers append the rest beginning with a space, as in "
// dbname=postgres user=".
QString servidor()
{
    return QStringLiteral("host='%1' port=%2")
        .arg(env("NORVA_TEST_PGHOST"), env("NORVA_TEST_PGPORT"));
}

// The caller owns the returned connection and must end it with PQfinish.
PGconn* conecta(const QString& info)
{
    PGconn* c = PQconnectdb(info.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(c));
    PQsetClientEncoding(c, "UTF8");
    return c;
}

// Several statements in one string run as a single implicit transaction: the first error stops the
// rest and undoes what went before, and the result checked here is the last one produced.
void executa(PGconn* c, const char* sql)
{
    PGresult* r = PQexec(c, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    // Copied now because PQclear frees the message along with the result.
    const std::string erro = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw std::runtime_error(erro);
}

// A database of its own, copied from the loaded schema, with one line, order and product.
class Banco
{
public:
    // Works in a fixed order: create the copy through the postgres database, fill it as
    // administrator, then connect as operator. PostgreSQL refuses to copy a template that other
    // sessions are using, so nothing else may be connected to it at this point.
    Banco()
    {
        // The process id keeps the databases of simultaneous runs apart.
        m_nome = QStringLiteral("bench_%1").arg(getpid()).toUtf8();
        PGconn* m = conecta(servidor() + QStringLiteral(" dbname=postgres user=") +
                            env("NORVA_TEST_PGADMIN"));
        executa(m,
                ("CREATE DATABASE " + m_nome + " TEMPLATE " + env("NORVA_TEST_TEMPLATE").toUtf8())
                    .constData());
        PQfinish(m);
        PGconn* admin =
            conecta(servidor() + QStringLiteral(" dbname=%1 user=%2")
                                     .arg(QString::fromUtf8(m_nome), env("NORVA_TEST_PGADMIN")));
        executa(
            admin,
            "insert into norva_fis.empresa (codigo_empresa, razao_social) values (1, 'F');"
            "insert into norva_pcp.linha_producao (id_linha_producao, codigo_fabrica,"
            "  codigo_empresa, tipo_processo) values (10, '7', 1, 'D');"
            "insert into norva_ven.produto (sequencial_produto, codigo_produto,"
            "  codigo_unidade_medida) values (500, 'P500', 'KG');"
            "insert into norva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa) values (100, 1);"
            "insert into norva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,"
            "  sequencial_produto, situacao, quantidade_produzida) values (1000, 100, 500, 'A', 0);"
            "insert into norva_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote)"
            "  values (42, 1, 42);"
            "insert into norva_pcp.prateleira (id_prateleira, numero_prateleira,"
            "  sequencial_produto, corredor) values (1, 1, 500, 1);"
            "insert into norva_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem)"
            "  select g, 1, g from generate_series(1, 100000) g;");
        PQfinish(admin);
        m_operador = conecta(
            servidor() + QStringLiteral(" dbname=%1 user=OPERADOR password='%2'")
                             .arg(QString::fromUtf8(m_nome), env("NORVA_TEST_OPERATOR_PASSWORD")));
        // The role is entered before the handle is adopted, so what goes through "Data_Base"
        // already runs under it.
        enterModuleRole(m_operador, env("NORVA_DATABASE_ROLEPASSWORD"));
        m_db = std::make_unique<TDatabase>(QStringLiteral("Data_Base"));
        m_db->adoptHandle(m_operador);
    }
    ~Banco()
    {
        // m_db works on m_operador, so it has to go before the connection is finished.
        m_db.reset();
        PQfinish(m_operador);
        // conecta is avoided here because it throws on a failed connection, and an exception
        // leaving a destructor ends the program.
        PGconn* m = PQconnectdb(
            (servidor() + QStringLiteral(" dbname=postgres user=") + env("NORVA_TEST_PGADMIN"))
                .toUtf8()
                .constData());
        // FORCE ends sessions still connected to the database, which would otherwise make the drop
        // fail.
        PQclear(PQexec(m, ("DROP DATABASE IF EXISTS " + m_nome + " WITH (FORCE)").constData()));
        PQfinish(m);
    }
    // Banco keeps ownership; the connection is lent out for tracing and must not be finished by
    // the caller.
    PGconn* conexao() const { return m_operador; }

private:
    QByteArray m_nome;
    PGconn* m_operador = nullptr;
    std::unique_ptr<TDatabase> m_db;
};

TEtiqueta requisicao()
{
    TEtiqueta e;
    e.geraLoteEntrada = true;
    e.validaTesteira = true;
    e.atualizaPrateleira = true;
    e.tipoPrateleira = QStringLiteral("P");
    e.atualizaLoteAbate = 1;
    e.origemProcessoLinha = QStringLiteral("D");
    e.sequencialProduto = 500;
    e.codigoProduto = QStringLiteral("P500");
    e.unidadeMedidaProduto = QStringLiteral("KG");
    e.qtdPC = 4;
    e.pesoLiquido = 12.5;
    // One reading of the clock serves all three dates, so the expiry lies exactly 90 days after
    // production.
    e.dataProducao = QDateTime::currentDateTime();
    e.dataImpressa = e.dataProducao;
    e.dataValidade = e.dataProducao.addDays(90);
    e.numeroLote = 42;
    e.idParametroLote = 42;
    e.idTabelaPcp = 100.0;
    e.idItemTabelaPcp = 1000.0;
    e.idLinhaProducao = 10;
    e.nomeTerminal = QStringLiteral("BANCADA");
    return e;
}

// The database steps of one label, as the job runs them; each step's time is added to
// tempos (milliseconds) when given.
constexpr const char* kPassos[] = {"numbering", "validation", "registration", "slaughter lots",
                                   "shelf"};
using Tempos = std::array<std::vector<double>, std::size(kPassos)>;

// The same job object goes through these steps label after label, so whatever a step depends on is
// set again just before it. tempos stays null when only the statements are counted.
void umaEtiqueta(TGeraEtiquetaTesteira& job, Tempos* tempos = nullptr)
{
    using Clock = std::chrono::steady_clock;
    // The order must match kPassos, since index i files a step's time under the name printed for
    // it.
    const std::function<void()> passos[] = {
        [&] { job.etiqueta.numeroCaixa = job.GeraNumeroCaixa(); },
        [&] {
            // Set to true beforehand so that a false after the steps can only come from this
            // label, not from an earlier one.
            job.validouEtq = true;
            job.ValidaEtiqueta();
        },
        [&] {
            job.etiqueta.producao = 1;
            job.RegistraCaixa();
        },
        [&] {
            // Assigned anew on each pass, so the linking step starts from the same one-entry list
            // whatever happened to it last time.
            job.etiqueta.listaLoteAbate = {{7.0, 4.0}};
            job.VinculaLotesAbate();
        },
        [&] { job.ReservaPrateleira(); }};
    for (size_t i = 0; i < std::size(passos); ++i) {
        const auto inicio = Clock::now();
        passos[i]();
        if (tempos)
            (*tempos)[i].push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - inicio).count());
    }
    // Without this check a rejected label would be timed as if it were a good one.
    if (!job.validouEtq)
        throw std::runtime_error("the benchmark's label did not validate");
}

// Statements one label sends, counted from the protocol trace of the connection.
int instrucoesPorEtiqueta(TGeraEtiquetaTesteira& job, PGconn* conexao)
{
    // open_memstream sets buffer and tamanho for good only when the stream is closed, so they are
    // read after fclose. PQuntrace comes before that, or libpq would go on writing to a closed
    // stream.
    char* buffer = nullptr;
    size_t tamanho = 0;
    FILE* trace = open_memstream(&buffer, &tamanho);
    PQtrace(conexao, trace);
    umaEtiqueta(job);
    PQuntrace(conexao);
    fclose(trace);
    int n = 0;
    for (const QByteArray& linha : QByteArray(buffer, qsizetype(tamanho)).split('\n')) {
        const QList<QByteArray> campos = linha.split('\t');
        // Trace fields are separated by tabs: time, direction, length, message. F marks what the
        // client sent, and a Parse goes out when statement text is sent; running an already
        // prepared statement again sends none.
        if (campos.size() > 3 && campos[1] == "F" && campos[3].startsWith("Parse"))
            ++n;
    }
    // The memory stream allocates its buffer with malloc and leaves freeing it to the caller.
    free(buffer);
    return n;
}

// Sorts its own copy, so the caller's samples keep their order. For 1, 2, 3, 4 it gives 3, the
// upper middle; without samples it gives 0.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_EtiquetaPelosPassosDoJob(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Banco banco;
    // A message would mean that the label took another path than the one to be measured, so it
    // becomes an exception.
    setMensagemPadraoHandler([](const QString& texto, int, bool) {
        throw std::runtime_error("unexpected message: " + texto.toStdString());
    });
    TGeraEtiquetaTesteira job(requisicao(), false);
    // Counted before the timed loop, so this label also warms up the connection and the cost of
    // tracing stays out of the samples.
    const int instrucoes = instrucoesPorEtiqueta(job, banco.conexao());

    std::vector<double> etiquetas, idasEVoltas;
    Tempos tempos;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        umaEtiqueta(job, &tempos);
        const auto t1 = Clock::now();
        // The comparison query is kept out of the library's own timing, and its text is set before
        // t2 so that only Open is measured.
        state.PauseTiming();
        TQuery q;
        q.SQL() << QStringLiteral("select 1");
        const auto t2 = Clock::now();
        q.Open();
        const auto t3 = Clock::now();
        state.ResumeTiming();
        etiquetas.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        idasEVoltas.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    }
    setMensagemPadraoHandler({});
    for (size_t i = 0; i < std::size(kPassos); ++i)
        std::printf("  median %s %.3f ms\n", kPassos[i], mediana(tempos[i]));
    const double etiqueta = mediana(etiquetas);
    const double idaEVolta = mediana(idasEVoltas);
    state.counters["statements_per_label"] = instrucoes;
    state.counters["label_median_ms"] = etiqueta;
    state.counters["round_trip_median_ms"] = idaEVolta;
    // 1 means a label costs no more than its statements' bare round trips: 10 statements of 0.1 ms
    // in a label of 1.2 ms give 1.2.
    state.counters["ratio"] = etiqueta / (instrucoes * idaEVolta);
    std::printf("statements per label %d, median label %.3f ms, median round trip %.3f ms, "
                "ratio %.2f (target at most 1.5)\n",
                instrucoes, etiqueta, idaEVolta, etiqueta / (instrucoes * idaEVolta));
}
BENCHMARK(BM_EtiquetaPelosPassosDoJob)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own options out of argc and argv before the benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
