// The whole label path as the station drives it: CriarEtq of a one-label request (number,
// validation, registration with a slaughter lot and a shelf place, rendering) until the
// printer emulator has received the label's bytes, one label after another, with the
// confirmation pause at 0. Set against the same server's bare round trip and the time of
// one durable commit. Prints its figures; asserts no timing.
//
//   bench_label_path [labels]   (default 500; run through scripts/bench.sh for a server
//                                with durable commits, or scripts/test.sh for a short run)
#include "Database.h"
#include "GeraEtiquetaTesteira.h"
#include "Medidas.h"
#include "Mensagens.h"
#include "PrinterEmulator.h"
#include "Query.h"
#include "SessionSetup.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

using namespace norva;
using namespace norva::bench;

namespace {

// Empty counts as missing, so a blank setting stops the run here with its name instead of failing
// later in a connection string.
QString env(const char* name)
{
    const QString v = qEnvironmentVariable(name);
    if (v.isEmpty())
        throw std::runtime_error(std::string(name) + " is not set: run through scripts/bench.sh");
    return v;
}

QString servidor()
{
    return QStringLiteral("host='%1' port=%2")
        .arg(env("NORVA_TEST_PGHOST"), env("NORVA_TEST_PGPORT"));
}

// Hands ownership to the caller; a connection that did not come up is reported as an exception, so
// a returned handle is always connected.
PGconn* conecta(const QString& info)
{
    PGconn* c = PQconnectdb(info.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(c));
    PQsetClientEncoding(c, "UTF8");
    return c;
}

// Runs the text and returns the first column of the first row, which is how main reads server
// settings; a command or an empty result gives an empty array.
QByteArray executa(PGconn* c, const char* sql)
{
    PGresult* r = PQexec(c, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    const std::string erro = PQresultErrorMessage(r);
    // The value points into the result, so it is copied into a QByteArray before PQclear.
    const QByteArray valor =
        PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    if (!ok)
        throw std::runtime_error(erro);
    return valor;
}

// A database of its own, copied from the loaded schema, with one line, order, product,
// lot, shelf and record layout; "Data_Base" adopts an operator connection as the host's.
class Banco
{
public:
    // Sets up in dependent steps: the copy must exist before it can be filled, and the rows must
    // be committed before the operator's session and the jobs look for them.
    Banco()
    {
        m_nome = QStringLiteral("bench_path_%1").arg(getpid()).toUtf8();
        PGconn* m = conecta(servidor() + QStringLiteral(" dbname=postgres user=") +
                            env("NORVA_TEST_PGADMIN"));
        executa(m,
                ("CREATE DATABASE " + m_nome + " TEMPLATE " + env("NORVA_TEST_TEMPLATE").toUtf8())
                    .constData());
        PQfinish(m);
        // Stays open for the life of the object, because main reads the server's settings through
        // it at the end.
        m_admin =
            conecta(servidor() + QStringLiteral(" dbname=%1 user=%2")
                                     .arg(QString::fromUtf8(m_nome), env("NORVA_TEST_PGADMIN")));
        // Sent as one string, so it is one transaction: either the whole setup is there or none of
        // it. The ids match requisicao, including layout 1, whose single record is the constant
        // "CX " followed by the box number. bench_commit is open to inserts by everyone because
        // the operator's plain connection writes to it. The closing analyze gives the planner
        // statistics on the fresh rows.
        executa(
            m_admin,
            "insert into norva_fis.empresa (codigo_empresa, razao_social) values (1, 'F');"
            "insert into norva_pcp.linha_producao (id_linha_producao, codigo_fabrica,"
            "  codigo_empresa, tipo_processo) values (10, '7', 1, 'D');"
            "insert into norva_ven.produto (sequencial_produto, codigo_produto,"
            "  codigo_unidade_medida) values (500, 'P500', 'KG');"
            "insert into norva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa) values (100, 1);"
            "insert into norva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,"
            "  sequencial_produto, situacao, quantidade_produzida) values (1000, 100, 500, 'A', 0);"
            "insert into norva_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote)"
            " values (42, 1, 42);"
            "insert into norva_pcp.prateleira (id_prateleira, numero_prateleira,"
            "  sequencial_produto, corredor) values (1, 1, 500, 1);"
            "insert into norva_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem)"
            "  select g, 1, g from generate_series(1, 20000) g;"
            "insert into norva_ven.layout_exp (id_layout_exp, descricao, sql, ativo) values"
            "  (1, 'CAIXA', 'select numero_caixa, peso from norva_pcp.lote_entrada"
            "  where numero_caixa = :NUMERO_CAIXA', 1);"
            "insert into norva_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp,"
            "  ordem, fixo) values (1, 1, 1, 0);"
            "insert into norva_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro,"
            "  ordem, tipo, conteudo, elimina_espaco_vazio) values (1, 1, 1, 'C', 'CX ', 0),"
            "  (2, 1, 2, 'V', 'NUMERO_CAIXA', 0);"
            "create table public.bench_commit (n int);"
            "grant insert on public.bench_commit to public;"
            "analyze;");
        // The operator's login proves who he is; the module works on its own session.
        PGconn* login = conecta(operador());
        // login is a raw handle with no owner to release it, so it is finished on both ways out;
        // the exception is passed on so that no half-built Banco is used.
        try {
            // This is a connection separate from login, which is why login can be finished while
            // m_operador goes on being used.
            m_operador = abreSessaoModulo(login, env("NORVA_DATABASE_ROLEPASSWORD"));
        } catch (...) {
            PQfinish(login);
            throw;
        }
        PQfinish(login);
        m_db = std::make_unique<TDatabase>(TDatabase::moduleName());
        m_db->adoptHandle(m_operador);
    }
    ~Banco()
    {
        // Released from the user down to the used: first the TDatabase, then the connection under
        // it, and the database is dropped last, from a session outside it.
        m_db.reset();
        PQfinish(m_operador);
        PQfinish(m_admin);
        // Connects directly, since conecta would throw on failure and a destructor must not let an
        // exception out.
        PGconn* m = PQconnectdb(
            (servidor() + QStringLiteral(" dbname=postgres user=") + env("NORVA_TEST_PGADMIN"))
                .toUtf8()
                .constData());
        // The jobs' worker has a connection of its own to this database; FORCE lets the drop
        // succeed even if one is still open.
        PQclear(PQexec(m, ("DROP DATABASE IF EXISTS " + m_nome + " WITH (FORCE)").constData()));
        PQfinish(m);
    }
    // Used for the login in the constructor and again by main for its plain connection; m_nome
    // must be set before the first use.
    QString operador() const
    {
        return servidor() +
               QStringLiteral(" dbname=%1 user=OPERADOR password='%2'")
                   .arg(QString::fromUtf8(m_nome), env("NORVA_TEST_OPERATOR_PASSWORD"));
    }
    PGconn* admin() const { return m_admin; }

private:
    QByteArray m_nome;
    PGconn* m_admin = nullptr;
    PGconn* m_operador = nullptr;
    std::unique_ptr<TDatabase> m_db;
};

// The order, product, line and lot ids repeat the rows Banco inserts; an id changed on one side
// only would no longer find its row.
TEtiqueta requisicao(const QString& impressora)
{
    TEtiqueta e;
    e.geraLoteEntrada = true;
    e.validaTesteira = true;
    e.imprimeTesteira = true;
    e.atualizaPrateleira = true;
    e.tipoPrateleira = QStringLiteral("P");
    e.atualizaLoteAbate = 1;
    e.listaLoteAbate = {{7.0, 4.0}};
    // One label per request: main expects exactly one more print job after each CriarEtq.
    e.qtdEtiquetas = 1;
    e.origemProcessoLinha = QStringLiteral("D");
    e.sequencialProduto = 500;
    e.codigoProduto = QStringLiteral("P500");
    e.unidadeMedidaProduto = QStringLiteral("KG");
    e.qtdPC = 4;
    e.pesoLiquido = 12.5;
    // Midnight of the current day, so the expiry 90 days later also falls on a whole day.
    e.dataProducao = QDateTime(QDate::currentDate(), QTime(0, 0));
    e.dataImpressa = e.dataProducao;
    e.dataValidade = e.dataProducao.addDays(90);
    e.numeroLote = 42;
    e.idParametroLote = 42;
    e.idTabelaPcp = 100.0;
    e.idItemTabelaPcp = 1000.0;
    e.idLinhaProducao = 10;
    e.nomeTerminal = QStringLiteral("BANCADA");
    e.idLayoutImpressao = 1;
    // main also derives the name of the worker's connection from this port, so it has to be the
    // value the job was created with.
    e.portaImpressora = impressora;
    return e;
}

// Doubles because conta divides its totals by the number of labels: 600 statements over 50 labels
// become 12.0.
struct Contagem
{
    double instrucoes = 0;
    double commits = 0;
};

// What labels send on a connection, per label, read from its protocol trace: statements
// (each run of a prepared statement is one Bind, each plain one a Query) and commits that
// wait for the disk (a COMMIT, or a write that ran on its own outside a transaction).
template <typename F> Contagem conta(PGconn* conexao, int etiquetas, F umaEtiqueta)
{
    char* buffer = nullptr;
    size_t tamanho = 0;
    FILE* trace = open_memstream(&buffer, &tamanho);
    // libpq writes to the stream whenever the connection is used, so the connection should be idle
    // when tracing starts and stops; umaEtiqueta helps by waiting for its job to end before it
    // returns.
    PQtrace(conexao, trace);
    for (int i = 0; i < etiquetas; ++i)
        umaEtiqueta();
    PQuntrace(conexao);
    // Closing the stream completes buffer and tamanho; they must not be read earlier.
    fclose(trace);
    Contagem c;
    // Starts as false, so tracing has to begin outside a transaction, or the first writes would be
    // counted as commits of their own.
    bool emTransacao = false;
    for (const QByteArray& linha : QByteArray(buffer, qsizetype(tamanho)).split('\n')) {
        const QList<QByteArray> campos = linha.split('\t');
        // Skips lines without the four fields time, direction, length and message, such as the
        // empty piece after the last line break.
        if (campos.size() < 4)
            continue;
        if (campos[1] == "F" && (campos[3].startsWith("Bind") || campos[3].startsWith("Query")))
            ++c.instrucoes;
        // From here on only the server's completion messages matter, B being the direction from
        // server to client.
        if (campos[1] != "B" || !campos[3].startsWith("CommandComplete"))
            continue;
        // The command tag stands in double quotes, so the text after the first quote starts with
        // its verb, as in INSERT 0 1.
        const QByteArray marca = linha.mid(linha.indexOf('"') + 1);
        if (marca.startsWith("BEGIN")) {
            emTransacao = true;
        } else if (marca.startsWith("COMMIT")) {
            emTransacao = false;
            // BEGIN, INSERT, UPDATE, COMMIT adds one commit, since the writes inside wait for the
            // disk only once. A lone INSERT also adds one, while a transaction that ends in
            // ROLLBACK adds none.
            ++c.commits;
        } else if (marca.startsWith("ROLLBACK")) {
            emTransacao = false;
        } else if (!emTransacao && (marca.startsWith("INSERT") || marca.startsWith("UPDATE") ||
                                    marca.startsWith("DELETE"))) {
            ++c.commits;
        }
    }
    // open_memstream allocated this with malloc.
    free(buffer);
    c.instrucoes /= etiquetas;
    c.commits /= etiquetas;
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    // Set before the first job is created, so that no label is made with another pause.
    qputenv("NORVA_LABELS_CONFIRMATIONPAUSEMS", "0");
    int falhas = 0;
    // Counts messages instead of stopping at the first, so the figures are still printed, but the
    // exit code then reports failure.
    setMensagemPadraoHandler([&falhas](const QString& texto, int, bool) {
        ++falhas;
        std::fprintf(stderr, "message: %s\n", texto.toUtf8().constData());
    });
    try {
        Banco banco;
        PrinterEmulator impressora;
        const TEtiqueta pedido = requisicao(impressora.designation());
        size_t recebidas = 0;
        auto umaEtiqueta = [&] {
            auto job = TGeraEtiquetaTesteira::CriarEtq(pedido, false);
            // The emulator is asked for a running total, not for one more job: the first label
            // waits for 1, the second for 2. recebidas must therefore rise by one for each label
            // sent. The limit is 30 s.
            if (!impressora.waitForJobs(++recebidas, 30000))
                throw std::runtime_error("the label did not reach the printer");
            // Bytes at the printer do not mean that the job has ended; waiting here keeps one
            // label's last steps from running into the next.
            job->AguardaTermino();
        };
        // Warm-up: the worker connects and prepares its statements.
        for (int i = 0; i < 20; ++i)
            umaEtiqueta();

        // The worker's connection is registered under the module name plus a key made from the
        // printer port. It is looked up after the warm-up, because the worker connects only when
        // it has labels to process.
        PGconn* doJob =
            TDatabase::byName(TDatabase::moduleName() + QStringLiteral("#etiquetaPorta:") +
                              ChaveDestino(pedido.portaImpressora, false))
                .handle();
        // These 50 labels are traced apart from the timed ones, as writing the trace would slow
        // them down.
        const Contagem porEtiqueta = conta(doJob, 50, umaEtiqueta);

        std::vector<double> etiquetas;
        for (int i = 0; i < total; ++i) {
            const auto t0 = Clock::now();
            umaEtiqueta();
            etiquetas.push_back(ms(Clock::now() - t0));
        }

        // The bare round trip (prepared, as the module's statements are) and one durable
        // commit, on a plain connection to the same server.
        PGconn* nua = conecta(banco.operador());
        // Prepared once with no parameters, so each later run sends only the execution, like the
        // repeated statements it is compared with.
        PQclear(PQprepare(nua, "um", "select 1", 0, nullptr));
        std::vector<double> idas, commits;
        for (int i = 0; i < 2000; ++i) {
            const auto t0 = Clock::now();
            PQclear(PQexecPrepared(nua, "um", 0, nullptr, nullptr, nullptr, 0));
            idas.push_back(ms(Clock::now() - t0));
        }
        for (int i = 0; i < 300; ++i) {
            // begin and insert stay outside the clock, so the sample holds just the commit, the
            // step that waits for the disk. The insert is needed because a transaction that wrote
            // nothing has nothing to flush.
            executa(nua, "begin");
            executa(nua, "insert into public.bench_commit values (1)");
            const auto t0 = Clock::now();
            executa(nua, "commit");
            commits.push_back(ms(Clock::now() - t0));
        }
        PQfinish(nua);

        // A window statement while the worker is busy, against the same statement idle.
        auto janela = [] {
            TQuery q;
            q.SQL() << QStringLiteral("select 1");
            // The clock starts after the text is set, leaving only Open in the sample.
            const auto t0 = Clock::now();
            q.Open();
            return ms(Clock::now() - t0);
        };
        std::vector<double> ociosa, ocupada;
        for (int i = 0; i < 500; ++i)
            ociosa.push_back(janela());
        // Holding the pointers lets the loop below ask the last job whether it has ended.
        std::vector<std::shared_ptr<TGeraEtiquetaTesteira>> fila;
        // These jobs are not added to recebidas, so umaEtiqueta must not be called after this
        // point: its running total would already be met.
        for (int i = 0; i < 100; ++i)
            fila.push_back(TGeraEtiquetaTesteira::CriarEtq(pedido, false));
        // A wait of 0 only asks and returns at once, so window statements keep running until the
        // last job in the queue is done. The number of samples thus depends on how fast the jobs
        // go, which is why it is printed.
        while (!fila.back()->AguardaTermino(0))
            ocupada.push_back(janela());
        // Jobs must be finished before impressora and banco leave this scope, since they print to
        // the one and write to the other.
        TGeraEtiquetaTesteira::AguardaTodos();

        // Both settings are printed with the results because a commit waits for the disk only when
        // they are on; without them the commit figure says little.
        const QByteArray fsync = executa(banco.admin(), "show fsync");
        const QByteArray sincrono = executa(banco.admin(), "show synchronous_commit");
        const double mediana = percentil(etiquetas, 0.5);
        const double ida = percentil(idas, 0.5);
        const double commit = percentil(commits, 0.5);
        std::printf("server: fsync=%s synchronous_commit=%s; %d labels, %d messages\n",
                    fsync.constData(), sincrono.constData(), total, falhas);
        std::printf("statements per label %.1f, durable commits per label %.2f\n",
                    porEtiqueta.instrucoes, porEtiqueta.commits);
        // With the default 500 labels the median is sorted sample 250 and the p99 sample 495,
        // counted from 0, so only four samples lie beyond it; short runs make the p99 little more
        // than the maximum.
        std::printf("label (CriarEtq to bytes at the printer): median %.3f ms, p99 %.3f ms\n",
                    mediana, percentil(etiquetas, 0.99));
        std::printf("bare round trip %.3f ms, one durable commit %.3f ms (medians)\n", ida, commit);
        // A label of 3.0 ms against a round trip of 0.1 ms and a commit of 1.9 ms gives 1.5, just
        // on target.
        std::printf("ratio label / (round trip + durable commit) = %.2f (target at most 1.5)\n",
                    mediana / (ida + commit));
        std::printf("ratio label / (statements x round trip) = %.2f\n",
                    mediana / (porEtiqueta.instrucoes * ida));
        // The delay is the difference of two medians, so a few slow statements do not show in it.
        std::printf("window statement: median %.3f ms idle, %.3f ms while jobs run (%zu), "
                    "delay %.3f ms (target below 1)\n",
                    percentil(ociosa, 0.5), percentil(ocupada, 0.5), ocupada.size(),
                    percentil(ocupada, 0.5) - percentil(ociosa, 0.5));
    } catch (const std::exception& e) {
        TGeraEtiquetaTesteira::AguardaTodos();
        std::fprintf(stderr, "bench_label_path: %s\n", e.what());
        return 1;
    }
    // The handler refers to the local falhas, so it is removed before main returns.
    setMensagemPadraoHandler({});
    // One message from any label is enough to fail the run, even though its figures were printed.
    return falhas == 0 ? 0 : 1;
}
