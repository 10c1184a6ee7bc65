/*
 * Reduces the times and counts of a set of calls to a few figures and formats them as a line of
 * text; summarize takes its percentiles from percentile, and figuresLine prints the result.
 */
#include "benchstats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bench {

double percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // Of 10 sorted values, p 50 gives rank 5, the fifth smallest, and p 99 gives ceil(9.9) = 10,
    // the largest. The clamp lifts p 0 from rank 0 to 1.
    const int rank = std::clamp(int(std::ceil(p / 100.0 * values.size())), 1, int(values.size()));
    return values[rank - 1];
}

Figures summarize(const QVector<double> &ms, const QVector<long> &statements, const QVector<long> &trips)
{
    Figures f;
    f.n = int(ms.size());
    // Without values the mean would divide by zero and max_element would have nothing to point at.
    if (ms.isEmpty())
        return f;
    f.p50 = percentile(ms, 50);
    f.p99 = percentile(ms, 99);
    f.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size();
    f.max = *std::max_element(ms.begin(), ms.end());
    if (!statements.isEmpty())
        f.statements = double(std::accumulate(statements.begin(), statements.end(), 0L)) / statements.size();
    if (!trips.isEmpty())
        f.roundTrips = double(std::accumulate(trips.begin(), trips.end(), 0L)) / trips.size();
    return f;
}

QString ms(double value) { return QString::number(value, 'f', 2); }

QString figuresLine(const QString &what, const Figures &f)
{
    return QStringLiteral("%1  n=%2  p50 %3 ms  p99 %4 ms  max %5 ms  statements %6  round trips %7")
        .arg(what, -44)
        .arg(f.n)
        .arg(ms(f.p50))
        .arg(ms(f.p99))
        .arg(ms(f.max))
        .arg(f.statements, 0, 'f', 1)
        .arg(f.roundTrips, 0, 'f', 1);
}
}
