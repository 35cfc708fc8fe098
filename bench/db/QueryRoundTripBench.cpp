// Cost of the database layer: one TQuery round trip against the same statement sent with bare
// libpq on the same connection. Prints medians and their ratio.

#include "Query.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <vector>

using namespace norva;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kSql =
    "select id_lote_entrada, peso from norva_pcp.lote_entrada where id_lote_entrada = ";

template <typename F> double medianMicros(int iterations, F&& once)
{
    std::vector<double> samples;
    samples.reserve(size_t(iterations));
    for (int i = 0; i < iterations; ++i) {
        const auto start = Clock::now();
        once();
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::nth_element(samples.begin(), samples.begin() + long(samples.size() / 2), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int iterations = argc > 1 ? std::max(10, atoi(argv[1])) : 20000;
    test::ScratchDatabase scratch;
    scratch.exec(QStringLiteral(
        "insert into norva_pcp.lote_entrada (id_lote_entrada, peso) values (42, 12.5)"));
    PGconn* conn = test::connectOrFail(scratch.operatorConnInfo());
    TDatabase db(QStringLiteral("Data_Base"));
    db.adoptHandle(conn);

    double sink = 0;
    // Prepared once, as TQuery prepares its statements once per connection: like with like.
    const QByteArray bare = QByteArray(kSql) + "$1";
    PQclear(PQprepare(conn, "bare", bare.constData(), 1, nullptr));
    auto libpq = [&] {
        const char* values[] = {"42"};
        PGresult* r = PQexecPrepared(conn, "bare", 1, values, nullptr, nullptr, 0);
        sink += atof(PQgetvalue(r, 0, 1));
        PQclear(r);
    };
    auto query = [&] {
        TQuery q;
        q.SQL() << QString::fromLatin1(kSql) + QStringLiteral(":id");
        q.ParamByName(QStringLiteral("id")).setAsFloat(42);
        q.Open();
        sink += q.FieldByName(QStringLiteral("peso")).asFloat();
    };
    // Warm both paths, then alternate rounds so that drift hits both alike.
    medianMicros(iterations / 10, libpq);
    medianMicros(iterations / 10, query);
    std::vector<double> bareRounds, queryRounds;
    for (int round = 0; round < 5; ++round) {
        bareRounds.push_back(medianMicros(iterations / 5, libpq));
        queryRounds.push_back(medianMicros(iterations / 5, query));
    }
    std::sort(bareRounds.begin(), bareRounds.end());
    std::sort(queryRounds.begin(), queryRounds.end());
    const double b = bareRounds[2], t = queryRounds[2];
    std::printf(
        "round trip, median of %d: libpq %.1f us, TQuery %.1f us, ratio %.3f (target <= 1.2)\n",
        iterations, b, t, t / b);
    db.disconnect();
    PQfinish(conn);
    return sink > 0 ? 0 : 1;
}
