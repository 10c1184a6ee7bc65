/*
 * Measures what the server takes for recorded transactions when pgbench sends them.
 * Replayer::run() first tries each statement on its own connection, writes one script file per
 * recorded transaction and then hands the files to pgbench() once back to back and, with a pause
 * set, a second time at a fixed rate. pgbench() starts the external program, waits for it and
 * reads the times from its log files. Both passes share the work directory and the log prefix, so
 * each pass clears the old logs before it starts. Errors travel as strings, empty meaning success.
 */
#include "replay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTextStream>

namespace bench {

namespace {
// Strips surrounding space and closing semicolons, since script() adds its own terminator: "
// SELECT 1;; " becomes "SELECT 1", and a lone ";" becomes empty, which callers take as nothing to
// send.
QString statementText(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(u';'))
        sql.chop(1);
    return sql.trimmed();
}

// Options of pgbench's session: the program's search path, and the fixed server clock if any
// (spaces escaped as libpq wants).
QString sessionOptions(const QString &serverNow)
{
    QString options = QStringLiteral("-c search_path=public,oracle");
    if (!serverNow.isEmpty())
        options += QStringLiteral(" -c circ.now=") + QString(serverNow).replace(u' ', QStringLiteral("\\ "));
    return options;
}
}

Replayer::Replayer(const Server &server, const QString &workDir, int pauseMs)
    : m_server(server), m_dir(workDir), m_pauseMs(pauseMs)
{
    QDir().mkpath(m_dir);
}

// Filters by the same two tests as run(), transaction control and empty text, so the count of kept
// statements there matches what is written here. An empty list still gives a valid script of BEGIN
// and ROLLBACK.
QString Replayer::script(const QStringList &statements)
{
    QString out = QStringLiteral("BEGIN;\n");
    for (const QString &s : statements) {
        if (isTransactionControl(s))
            continue;
        const QString text = statementText(s);
        if (!text.isEmpty())
            out += text + QStringLiteral(";\n");
    }
    return out + QStringLiteral("ROLLBACK;\n");
}

ReplayResult Replayer::run(const QString &name, const QList<QStringList> &recorded, int transactions,
                           const QString &serverNow)
{
    ReplayResult result;
    if (QStandardPaths::findExecutable(QStringLiteral("pgbench")).isEmpty()) {
        result.error = QStringLiteral("pgbench not found");
        return result;
    }

    // Each statement once on the database as it stands, inside a transaction that is rolled back.
    Sql check(m_server);
    if (!check.ok()) {
        result.error = check.error();
        return result;
    }
    // Set before the first BEGIN: a SET made inside a transaction would be undone by its ROLLBACK,
    // and later transactions would be checked against another clock than pgbench's.
    if (!serverNow.isEmpty())
        check.exec(QStringLiteral("SET circ.now = '%1'").arg(serverNow));
    QStringList scriptFiles;
    for (const QStringList &tx : recorded) {
        QStringList kept;
        check.exec(QStringLiteral("BEGIN"));
        for (const QString &s : tx) {
            if (isTransactionControl(s) || statementText(s).isEmpty())
                continue;
            // PostgreSQL refuses all further statements in a transaction once one has failed.
            // Going back to the savepoint undoes just the failed one, so the later statements
            // still see the effects of those kept before them.
            check.exec(QStringLiteral("SAVEPOINT replay_check"));
            // Where a recorded entry joins several statements with the kSentTogether marker, the
            // check runs them separated by plain semicolons; script() writes the marker unchanged.
            // The entry is kept or dropped as a whole.
            if (check.exec(statementText(s).replace(QLatin1String(kSentTogether), QStringLiteral(";\n"))).isEmpty()) {
                kept << s;
            } else {
                ++result.dropped;
                check.exec(QStringLiteral("ROLLBACK TO SAVEPOINT replay_check"));
            }
        }
        check.exec(QStringLiteral("ROLLBACK"));
        result.statements += int(kept.size());
        // Numbered from the scripts already written, padded to three digits: the third transaction
        // of "loan" goes to loan_002.sql.
        const QString file = QStringLiteral("%1/%2_%3.sql").arg(m_dir, name).arg(scriptFiles.size(), 3, 10, QLatin1Char('0'));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) {
            result.error = QStringLiteral("cannot write ") + file;
            return result;
        }
        f.write(script(kept).toUtf8());
        scriptFiles << file;
    }
    if (!serverNow.isEmpty())
        check.exec(QStringLiteral("RESET circ.now"));
    result.scripts = int(scriptFiles.size());
    if (scriptFiles.isEmpty()) {
        result.error = QStringLiteral("nothing recorded");
        return result;
    }

    // The rate 0 means no pacing. The paced pass runs only if this one succeeded; its rate is in
    // transactions per second, so a pause of 50 ms gives 1000 / 50 = 20.
    result.error = pgbench(name, scriptFiles, transactions, serverNow, 0, result.latencies);
    if (result.error.isEmpty() && m_pauseMs > 0) {
        result.error = pgbench(name, scriptFiles, transactions * kPacedRunFactor, serverNow, 1000 / m_pauseMs,
                               result.pacedLatencies);
        result.pacedRun = transactions * kPacedRunFactor;
    }
    result.figures = summarize(result.latencies);
    result.paced = summarize(result.pacedLatencies);
    return result;
}

QString Replayer::pgbench(const QString &name, const QStringList &scriptFiles, int transactions,
                          const QString &serverNow, int rate, QVector<double> &latencies)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pgbench"));
    const QString logPrefix = m_dir + u'/' + name + QStringLiteral("_log");
    // The reading loop below takes every file with this prefix, so logs left by an earlier pass
    // would be counted as this one's. The latencies of that pass are already in memory by now.
    for (const QString &old : QDir(m_dir).entryList({name + QStringLiteral("_log*")}))
        QFile::remove(m_dir + u'/' + old);
    // -n skips the vacuum of pgbench's own tables, which this database need not have. One client
    // (-c 1) keeps the transactions strictly one after another, which the idle calculation below
    // relies on. -l writes the log line per transaction.
    QStringList args{QStringLiteral("-n"), QStringLiteral("-M"), QStringLiteral("simple"), QStringLiteral("-c"),
                     QStringLiteral("1"), QStringLiteral("-t"), QString::number(transactions), QStringLiteral("-l"),
                     QStringLiteral("--log-prefix=") + logPrefix, QStringLiteral("-p"), m_server.port,
                     QStringLiteral("-U"), m_server.user};
    if (rate > 0)
        args << QStringLiteral("-R") << QString::number(rate);
    if (!m_server.host.isEmpty())
        args << QStringLiteral("-h") << m_server.host;
    for (const QString &f : scriptFiles)
        args << QStringLiteral("-f") << f;
    args << m_server.db;

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGOPTIONS"), sessionOptions(serverNow));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Waits without a time limit. The channels are merged, so the message carries what pgbench
    // wrote to stderr as well.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("pgbench failed: ") + QString::fromLocal8Bit(p.readAll()).trimmed();

    // Transaction log lines: client_id transaction_no time(us) script_no epoch epoch_us [schedule_lag(us)],
    // epoch the end of the transaction. At a pace the time counts from the scheduled start; the lag until
    // the actual start is taken off. pgbench's pace is random (a third of its transactions start at once
    // after the one before), and a server that has just answered answers faster: only transactions that
    // start after an idle like the desk's count.
    QVector<double> found;
    int logged = 0;
    double previousEnd = -1;
    for (const QString &log : QDir(m_dir).entryList({name + QStringLiteral("_log*")})) {
        QFile f(m_dir + u'/' + log);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QStringList parts = in.readLine().split(u' ', Qt::SkipEmptyParts);
            if (parts.size() < 3 || (rate > 0 && parts.size() < 7))
                continue;
            // Counted before the idle test, so the check at the end compares finished transactions
            // with those asked for, whether or not their times are used.
            ++logged;
            const double lag = rate > 0 ? parts[6].toDouble() : 0;
            const double latencyUs = parts[2].toDouble() - lag;
            if (rate <= 0) {
                found << latencyUs / 1000.0;
                continue;
            }
            // Both parts in microseconds. With a pause of 50 ms, a previous end at 10,000,000, an
            // end at 10,060,000 and a latency of 8,000 give a start at 10,052,000 and an idle of
            // 52 ms. That lies from 50 up to but not including 75, so 8 ms is recorded.
            const double end = parts[4].toDouble() * 1e6 + parts[5].toDouble();
            const double idleMs = (end - latencyUs - previousEnd) / 1000.0;
            // The first transaction has no predecessor (previousEnd is still -1), so its idle is
            // unknown and it is left out.
            if (previousEnd >= 0 && IdleLikeDesk(idleMs, m_pauseMs))
                found << latencyUs / 1000.0;
            previousEnd = end;
        }
    }
    if (logged != transactions)
        return QStringLiteral("pgbench logged %1 of %2 transactions: %3")
            .arg(logged)
            .arg(transactions)
            .arg(QString::fromLocal8Bit(p.readAll()).trimmed());
    // Appended only after the count has matched, so a failed pass adds nothing to the caller's
    // list.
    latencies += found;
    return {};
}

// Keeps the first error seen. The figures are computed again from the joined latencies, because
// percentiles of two rounds cannot be combined from their summaries.
void ReplayResult::merge(const ReplayResult &other)
{
    if (error.isEmpty())
        error = other.error;
    scripts += other.scripts;
    statements += other.statements;
    dropped += other.dropped;
    latencies += other.latencies;
    pacedLatencies += other.pacedLatencies;
    pacedRun += other.pacedRun;
    figures = summarize(latencies);
    paced = summarize(pacedLatencies);
}
}
