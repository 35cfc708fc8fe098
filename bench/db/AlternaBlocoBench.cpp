// Cost of AlternaBlocoSQL against the number of blocks: each doubling of the text should
// roughly double the time. Prints the figures.

#include "Medidas.h"
#include "Norva.h"
#include "Query.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

using namespace norva;
using norva::bench::Clock;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int blocos = argc > 1 ? std::max(10, atoi(argv[1])) : 20000;
    for (int n = blocos / 4; n <= blocos; n *= 2) {
        TQuery q;
        for (int i = 0; i < n; ++i)
            q.SQL()
                << QStringLiteral("/*M(I)*/ and x%1 = :x%1 /*M(F)*/ /*N(I)*/ y /*N(F)*/").arg(i);
        const auto inicio = Clock::now();
        AlternaBlocoSQL(q, {QStringLiteral("M"), QStringLiteral("N")}, false);
        AlternaBlocoSQL(q, {QStringLiteral("M"), QStringLiteral("N")}, true);
        std::printf("AlternaBlocoSQL off and on, %d blocks of each of 2 markers: %.1f ms\n", n,
                    bench::ms(Clock::now() - inicio));
    }
    return 0;
}
