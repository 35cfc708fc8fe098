// Cost of the database layer: one TQuery round trip against the same statement sent with bare
// libpq on the same connection; then the client's share of a label-sized statement (41 binds,
// the box registration's size), of reading dates, and a round trip of that statement. Prints
// medians and ratios; asserts no timing.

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

// The text stops after the equals sign so that each path can append its own placeholder: $1 for
// libpq, :id for TQuery.
const char* const kSql =
    "select id_lote_entrada, peso from norva_pcp.lote_entrada where id_lote_entrada = ";

// Times each call by itself and lets nth_element place the middle sample without a full sort; for
// an even count that is the upper of the two middle ones. iterations must be at least 1, as an
// empty vector has no middle.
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
    // The floor of 10 keeps iterations / 10, the length of the warm-up runs, at 1 or more.
    const int iterations = argc > 1 ? std::max(10, atoi(argv[1])) : 20000;
    test::ScratchDatabase scratch;
    scratch.exec(QStringLiteral(
        "insert into norva_pcp.lote_entrada (id_lote_entrada, peso) values (42, 12.5)"));
    PGconn* conn = test::connectAsHost(scratch);
    TDatabase db(QStringLiteral("Data_Base"));
    db.adoptHandle(conn);

    // Each measured body adds something it read to sink, and the exit code depends on it, so the
    // compiler cannot drop the work.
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
    // A new TQuery on each pass, so setting the text and binding the parameter are part of the
    // measured time.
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
    // With the default 20000, each path gets five rounds of 4000 calls.
    for (int round = 0; round < 5; ++round) {
        bareRounds.push_back(medianMicros(iterations / 5, libpq));
        queryRounds.push_back(medianMicros(iterations / 5, query));
    }
    std::sort(bareRounds.begin(), bareRounds.end());
    std::sort(queryRounds.begin(), queryRounds.end());
    // Index 2 of five sorted round medians is their median, so one or two disturbed rounds hardly
    // move the figure.
    const double b = bareRounds[2], t = queryRounds[2];
    std::printf(
        "round trip, median of %d: libpq %.1f us, TQuery %.1f us, ratio %.3f (target <= 1.2)\n",
        iterations, b, t, t / b);

    // A statement of 41 binds over several lines, as the box registration sends it.
    constexpr int kBinds = 41;
    QStringList linhas;
    linhas << QStringLiteral("/*PRG #8214*/ select");
    QStringList nomes;
    // The last item, i = 40, gets no comma, since 40 + 1 is not below 41.
    for (int i = 0; i < kBinds; ++i) {
        nomes << QStringLiteral("p_campo_%1").arg(i);
        linhas << QStringLiteral("  :p_campo_%1::numeric%2")
                      .arg(i)
                      .arg(QLatin1String(i + 1 < kBinds ? "," : ""));
    }
    linhas << QStringLiteral("from dual");
    auto binds = [&](TQuery& q) {
        q.SQL() = linhas;
        for (int i = 0; i < kBinds; ++i)
            q.ParamByName(nomes[i]).setAsFloat(i + 0.5);
    };
    // The same preparation as ida41 but without Open, which isolates the cost of setting lines and
    // parameters.
    auto soBinds = [&] {
        TQuery q;
        binds(q);
        sink += q.SQL().size();
    };
    auto ida41 = [&] {
        TQuery q;
        binds(q);
        q.Open();
        sink += q.Fields(kBinds - 1).asFloat();
    };
    // The bare counterpart: $1 to $41, because libpq numbers parameters from 1, with the values
    // 0.5 to 40.5 sent as text.
    QByteArray bare41 = "/*PRG #8214*/ select";
    std::vector<QByteArray> valores41;
    for (int i = 0; i < kBinds; ++i) {
        bare41 += " $" + QByteArray::number(i + 1) + "::numeric" + (i + 1 < kBinds ? "," : "");
        valores41.push_back(QByteArray::number(i + 0.5));
    }
    bare41 += " from dual";
    // These pointers lead into valores41, which must stay unchanged as long as libpq41 is called.
    std::vector<const char*> ponteiros41;
    for (const QByteArray& v : valores41)
        ponteiros41.push_back(v.constData());
    auto libpq41 = [&] {
        // PQexecParams sends the statement text on each call, unlike the one-parameter baseline
        // above, which runs a prepared statement.
        PGresult* r = PQexecParams(conn, bare41.constData(), kBinds, nullptr, ponteiros41.data(),
                                   nullptr, nullptr, 0);
        sink += atof(PQgetvalue(r, 0, kBinds - 1));
        PQclear(r);
    };
    medianMicros(iterations / 10, soBinds);
    medianMicros(iterations / 10, ida41);
    medianMicros(iterations / 10, libpq41);
    const double c41 = medianMicros(iterations, soBinds);
    // This figure contains the client work that c41 shows alone, so the two can be set against
    // each other.
    const double t41 = medianMicros(iterations / 2, ida41);
    const double b41 = medianMicros(iterations / 2, libpq41);
    std::printf("41 binds: client side (SQL lines and ParamByName) %.1f us; round trip libpq "
                "%.1f us, TQuery %.1f us, ratio %.3f\n",
                c41, b41, t41, t41 / b41);

    // Reading dates: 2000 rows of a timestamp and a date, every value read as a date-time.
    TQuery datas;
    datas.SQL() << QStringLiteral("select norva.sysdate() + g * interval '1 minute' t,"
                                  " current_date + g d from generate_series(1, 2000) g");
    // Opened once, outside the timing; each pass of leDatas goes back with First and walks the
    // same 2000 rows.
    datas.Open();
    auto leDatas = [&] {
        datas.First();
        while (!datas.Eof()) {
            sink += datas.Fields(0).asDateTime().time().minute();
            sink += datas.Fields(1).asDateTime().date().day();
            datas.Next();
        }
    };
    medianMicros(5, leDatas);
    // At the default 20000 this makes 400 passes, and never fewer than 20; d covers 2000 rows of
    // two values, hence the division by 4000.
    const double d = medianMicros(std::max(20, iterations / 50), leDatas);
    std::printf("date read: %.3f us per value (4000 values in %.1f us)\n", d / 4000, d);
    // db lets go of the connection before main, which opened it, closes it; the other order would
    // leave db holding a freed handle.
    db.disconnect();
    PQfinish(conn);
    return sink > 0 ? 0 : 1;
}
