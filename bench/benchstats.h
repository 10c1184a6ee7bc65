#pragma once
// Latency figures of a set of timed calls.
#include <QString>
#include <QVector>

namespace bench {

struct Figures {
    int n = 0;
    double p50 = 0, p99 = 0, mean = 0, max = 0;  // milliseconds
    double statements = 0, roundTrips = 0;        // per call, on average
};

// Nearest-rank percentile (p in 0..100) of the values; 0 for none.
double percentile(QVector<double> values, double p);
Figures summarize(const QVector<double> &ms, const QVector<long> &statements = {}, const QVector<long> &trips = {});
QString ms(double value);  // "1.23"
// "WHAT  n=..  p50 .. ms  p99 .. ms  max .. ms  statements ..  round trips ..", WHAT padded to 44.
QString figuresLine(const QString &what, const Figures &f);
}
