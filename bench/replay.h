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
    Figures paced;          // the same at a desk's pace (pgbench -R), less the wait for the schedule
    QVector<double> pacedLatencies;

    // Adds another round's replay of the same kind.
    void merge(const ReplayResult &other);
};

class Replayer
{
public:
    // workDir receives the scripts and pgbench's transaction logs. pauseMs > 0: the scripts are also
    // run at a desk's pace, one transaction every pauseMs on average (pgbench -R).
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
