#pragma once
// The statements one desk transaction sent, replayed through pgbench on the same database: what the
// server alone costs for the same work, without the program around it.
//
// Each recorded transaction becomes one pgbench script: its statements in the order sent, without the
// program's own BEGIN/COMMIT/ROLLBACK/SAVEPOINT, between BEGIN and ROLLBACK so that the script can run
// again and again on the same rows. A statement that fails on the database as it stands (checked once
// inside a rolled-back transaction) is left out and counted, since it would abort the whole script.
#include "benchdesk.h"
#include "benchstats.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace bench {

struct ReplayResult {
    QString error;          // why the replay did not run ("" when it did)
    int scripts = 0;        // recorded transactions replayed
    int statements = 0;     // statements kept in all scripts
    int dropped = 0;        // statements left out because they failed
    Figures figures;        // per pgbench transaction, run back to back
    QVector<double> latencies;  // each pgbench transaction's, ms
    Figures paced;          // the same at a desk's pace (pgbench -R), less the wait for the schedule, of the
    QVector<double> pacedLatencies;  // transactions that started after an idle like the desk's
    int pacedRun = 0;       // paced transactions run, counted or not

    // Adds another round's replay of the same kind.
    void merge(const ReplayResult &other);
};

// A paced run is this many times as long as the back-to-back one, since only about one transaction in
// seven starts after an idle like the desk's.
constexpr int kPacedRunFactor = 3;

// Whether pgbench's server idled before a paced transaction as it does before a desk's: at least the
// desk's pause, not much more (the longer the idle, the slower the answer).
constexpr double kDeskIdleSpan = 1.5;  // the longest idle counted, in pauses
inline bool IdleLikeDesk(double idleMs, int pauseMs)
{
    return idleMs >= pauseMs && idleMs < kDeskIdleSpan * pauseMs;
}

class Replayer
{
public:
    // workDir receives the scripts and pgbench's transaction logs. pauseMs > 0: the scripts are also
    // run at a desk's pace, one transaction every pauseMs on average (pgbench -R), kPacedRunFactor times
    // as many, of which those after an idle like the desk's count.
    Replayer(const Server &server, const QString &workDir, int pauseMs = 0);

    // Runs `transactions` pgbench transactions, each one of the recorded transactions picked at random.
    // serverNow: the server clock of pgbench's session ("" the real clock), as when they were recorded.
    ReplayResult run(const QString &name, const QList<QStringList> &recorded, int transactions,
                     const QString &serverNow);

    // A transaction's statements as a pgbench script (the wrapping and leaving-out rules above).
    static QString script(const QStringList &statements);

private:
    // pgbench over the scripts; each transaction's time in ms, or an error.
    QString pgbench(const QString &name, const QStringList &scriptFiles, int transactions, const QString &serverNow,
                    int rate, QVector<double> &latencies);

    Server m_server;
    QString m_dir;
    int m_pauseMs = 0;
};
}
