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
    Figures figures;        // per pgbench transaction
    QVector<double> latencies;  // each pgbench transaction's, ms

    // Adds another round's replay of the same kind.
    void merge(const ReplayResult &other);
};

class Replayer
{
public:
    // workDir receives the scripts and pgbench's transaction logs.
    Replayer(const Server &server, const QString &workDir);

    // Runs `transactions` pgbench transactions, each one of the recorded transactions picked at random.
    // serverNow: the server clock of pgbench's session ("" the real clock), as when they were recorded.
    ReplayResult run(const QString &name, const QList<QStringList> &recorded, int transactions,
                     const QString &serverNow);

    // A transaction's statements as a pgbench script (the wrapping and leaving-out rules above).
    static QString script(const QStringList &statements);

private:
    Server m_server;
    QString m_dir;
};
}
