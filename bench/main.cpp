// zovi_bench: the desk's transactions timed on the large library, beside the same statements replayed
// through pgbench; with --load, one desk of the load test (bench/loadtest).
//
// A cycle takes one reader and one copy on the shelf through the four transactions: the reader is
// loaded and lends the copy with the server clock 25 days back (so that the renewal falls into the
// renewal window of the rule), then, at today's date, the copy is renewed by its barcode and returned.
// The library ends as it began, but for the history, log and workload rows of the cycles.
#include "benchdesk.h"
#include "benchstats.h"
#include "gridbench.h"
#include "loadmode.h"
#include "replay.h"
#include "restorebench.h"
#include "windowbench.h"

#include "app/wiring.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <algorithm>
#include <QCommandLineParser>
#include <QDir>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

using namespace bench;

namespace {

// Shared by the functions below and buffered: text ended with "\n" may appear only at a later
// Qt::endl or Qt::flush, or at the end of the program. Lines that announce an early stop therefore
// end with Qt::endl.
QTextStream out(stdout);

// One cycle's work, filled by position in pickPairs. readReader takes card (redr_cert_id), while
// lend, renew and giveBack take barcode.
struct Pair {
    QString card, certId, barcode;
};

// Readers who may borrow at once (ordinary students, valid card, no loans, debts or violations) and
// copies anyone may take home (plain circulation type on the shelf of the main reading room, title
// without reservations), in an order fixed by the seed.
QList<Pair> pickPairs(Sql &sql, int count, int seed, QString &why)
{
    // The column goes in first, then the seed, and the finished expression becomes %1 of the
    // query: with seed 1 the readers are sorted by md5(r.cert_id || '1'). The same seed on the
    // same rows gives the same choice, and another seed shuffles them anew.
    const QString order = QStringLiteral("md5(%1 || '%2')");
    // Flags that are NULL count as 0 through coalesce. The card has to outlast today by more than
    // 60 days; the text comparison is right because yyyy-mm-dd sorts in date order. The NOT EXISTS
    // parts keep out readers with loans, open fines, violations or reservations, which could
    // otherwise lead to a refusal.
    const auto readers = sql.rows(QStringLiteral(
        "SELECT c.redr_cert_id, r.cert_id FROM reader r JOIN reader_cert c ON c.cert_id = r.cert_id "
        " WHERE r.cert_id LIKE 'S%' AND r.redr_type_code IN ('01', '02') AND r.redr_flag = '1' "
        "   AND coalesce(r.volt_flag, 0) = 0 AND coalesce(r.debt_flag, 0) = 0 AND c.cert_flag = '1' "
        "   AND c.end_date > to_char(localtimestamp + interval '60 days', 'yyyy-mm-dd') "
        "   AND NOT EXISTS (SELECT 1 FROM lend_lst l WHERE l.cert_id = r.cert_id) "
        "   AND NOT EXISTS (SELECT 1 FROM exceed_fine_lst f WHERE f.cert_id = r.cert_id AND f.debt_deal_flag = '0') "
        "   AND NOT EXISTS (SELECT 1 FROM reader_volt_lst v WHERE v.cert_id = r.cert_id AND v.volt_deal_flag <> '0') "
        "   AND NOT EXISTS (SELECT 1 FROM preg_lst p WHERE p.cert_id = r.cert_id) "
        "   AND NOT EXISTS (SELECT 1 FROM preg_arri_lst a WHERE a.cert_id = r.cert_id) "
        " ORDER BY %1 LIMIT %2").arg(order.arg(QStringLiteral("r.cert_id")).arg(seed)).arg(count));
    if (!sql.error().isEmpty()) {
        why = sql.error();
        return {};
    }
    // The copy must be in its own place (location and cur_loca both '01') and must have neither a
    // loan nor a reservation against it. The call number's reservations count too, since they
    // concern the title and not one copy.
    const auto copies = sql.rows(QStringLiteral(
        "SELECT i.bar_code FROM item i JOIN call_no_lst c ON c.call_no = i.call_no "
        " WHERE i.location = '01' AND i.cur_loca = '01' AND i.book_stat_code = '41' AND i.book_lend_flag = '0' "
        "   AND c.circ_type_code = '01' AND c.lend_grd = '1' AND i.attachment IS NULL AND i.prop_no > 'P0000030' "
        "   AND NOT EXISTS (SELECT 1 FROM lend_lst l WHERE l.prop_no = i.prop_no) "
        "   AND NOT EXISTS (SELECT 1 FROM preg_lst p WHERE p.call_no = i.call_no) "
        "   AND NOT EXISTS (SELECT 1 FROM preg_arri_lst a WHERE a.prop_no = i.prop_no) "
        " ORDER BY %1 LIMIT %2").arg(order.arg(QStringLiteral("i.prop_no")).arg(seed)).arg(count));
    if (!sql.error().isEmpty()) {
        why = sql.error();
        return {};
    }
    QList<Pair> pairs;
    // The i-th reader gets the i-th copy. The shorter list sets the end, so neither index runs
    // past its rows.
    for (int i = 0; i < std::min(readers.size(), copies.size()); ++i)
        pairs << Pair{readers[i][0], readers[i][1], copies[i][0]};
    // A shortfall also fills why, although the pairs found are still returned. runBench stops on
    // any text in why, so with the defaults it needs all 50 + 500 = 550 pairs.
    if (pairs.size() < count)
        why = QStringLiteral("only %1 readers and copies fit, %2 wanted").arg(pairs.size()).arg(count);
    return pairs;
}

// The values index kKindName, the arrays in Samples and the replay results, so the names must
// stand in the same order. Kinds is the number of kinds and has to stay last.
enum Kind { ReadReader, Lend, Renew, Return, Kinds };
const char *const kKindName[Kinds] = {"reader loading", "lend", "renewal", "return"};

// What a series of cycles gave. The warm-up has its own object, so its times never mix with the
// timed ones, while the rounds of the timed part all add to one. The key is the index into the
// pairs, so a second call of the same kind for the same pair would replace the first.
struct Samples {
    QMap<int, Sample> of[Kinds];  // by pair
    int failed[Kinds] = {};
    QStringList failures;  // the first few refusals, for the report

    // One failed call: counted and, the first few times, told with its boxes.
    void fail(Kind k, const QString &what, const Sample &sample)
    {
        // The count goes on past the cap on the texts: with 30 refusals failed adds up to 30, but
        // only the first 10 are kept, over all kinds together.
        ++failed[k];
        if (failures.size() < 10)
            failures << QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(kKindName[k]), what,
                                                        sample.boxes.join(QStringLiteral(" | ")));
    }
};

// Runs the cycles of the pairs. Answers the pairs whose four transactions all succeeded.
QList<int> runCycles(Desk &desk, const QList<Pair> &pairs, const QList<int> &which, const QString &lendClock,
                     Samples &s)
{
    // The work goes in three passes over the same pairs: all lends, all renewals, all returns.
    // These sets carry the outcome from one pass to the next, so that a pair whose lend failed is
    // left out of the later passes.
    QSet<int> lent, renewed;
    // Clock and mode are set once per pass. The lends have to come under the old clock, or the
    // loans would be too young for the renewal.
    desk.setServerNow(lendClock);
    desk.setMode(0);
    for (int i : which) {
        const Sample r = desk.readReader(pairs[i].card);
        if (r.rc != 0) {
            // Without the reader loaded there is no one to lend to, so the pair is dropped and
            // counts as a failed reader loading only, not also as a failed lend.
            s.fail(ReadReader, pairs[i].card, r);
            continue;
        }
        s.of[ReadReader][i] = r;
        const Sample l = desk.lend(pairs[i].barcode);
        if (l.rc != 0) {
            s.fail(Lend, pairs[i].barcode, l);
            continue;
        }
        s.of[Lend][i] = l;
        lent << i;
    }
    desk.setServerNow(QString());
    // The mode has to match the calls that follow: 0 before lending, 2 before renewing, 1 before
    // returning, here and in replayCycles.
    desk.setMode(2);
    for (int i : which) {
        if (!lent.contains(i))
            continue;
        // If the renewal works on the reader on screen, that reader must be loaded first. The
        // sample of this loading is dropped, so its time counts neither as reader loading nor as
        // part of the renewal.
        if (!desk.renewByBarcode())
            desk.readReader(pairs[i].card);
        const Sample n = desk.renew(pairs[i].barcode);
        if (n.rc != 0) {
            s.fail(Renew, pairs[i].barcode, n);
            continue;
        }
        s.of[Renew][i] = n;
        renewed << i;
    }
    desk.setMode(1);
    QList<int> complete;
    for (int i : which) {
        // The test is on lent and not on renewed: a copy whose renewal was refused is still out
        // and has to go back to the shelf.
        if (!lent.contains(i))
            continue;
        const Sample t = desk.giveBack(pairs[i].barcode);
        if (t.rc != 0) {
            s.fail(Return, pairs[i].barcode, t);
            continue;
        }
        s.of[Return][i] = t;
        // Being in lent already proves the reader loading and the lend, so renewal and return
        // complete the four. Such a pair has a sample of each kind, which the replay relies on
        // when it takes the recorded statements.
        if (renewed.contains(i))
            complete << i;
    }
    return complete;
}

// Which time of a sample to summarize. Own is the call less its waiting on the server: a call of 8
// ms that waited 5 ms has 3 ms of its own.
enum class Time { Call, Screen, Wait, Own };

// Only the times depend on which; the statements and round trips are the same for each choice.
// Without samples the vectors are empty, so callers look at n before they judge the figures.
Figures figuresOf(const QMap<int, Sample> &samples, Time which = Time::Call)
{
    QVector<double> ms;
    QVector<long> statements, trips;
    for (const Sample &x : samples) {
        ms << (which == Time::Screen ? x.screenMs
               : which == Time::Wait ? x.waitMs
               : which == Time::Own  ? x.ms - x.waitMs
                                     : x.ms);
        statements << x.statements;
        trips << x.roundTrips;
    }
    return summarize(ms, statements, trips);
}

// The end is left out: range(50, 150) gives 50 to 149, and equal ends give an empty list, as with
// a warm-up of 0.
QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i < to; ++i)
        out << i;
    return out;
}

// The statements of a few complete cycles replayed through pgbench, each kind on rows as they were
// when it was recorded: the reader loading and the lend with the copies on the shelf and the lend's
// clock; then the cycles' loans are made again (untimed) for the renewal, and renewed again for the
// return; the last return puts the copies back on the shelf.
bool replayCycles(Desk &desk, const Server &server, const QString &dir, const QList<Pair> &pairs,
                  const QList<int> &reps, const Samples &timed, const QString &lendClock, int transactions,
                  int pauseMs, ReplayResult (&result)[Kinds])
{
    Replayer replayer(server, dir, pauseMs);
    // One script per chosen pair, made of the statements recorded in its timed call. reps must
    // hold complete pairs only: for a pair without a sample, value(i) would give an empty script.
    const auto scripts = [&](Kind k) {
        QList<QStringList> out;
        for (int i : reps)
            out << timed.of[k].value(i).sql;
        return out;
    };
    // Repeats a step through the desk to bring the rows into the state the next replay needs. The
    // first failure is printed and ends the set-up, since a replay on wrong rows would measure
    // something else.
    const auto again = [&](Kind k, const std::function<Sample(const Pair &)> &call) {
        for (int i : reps) {
            const Sample x = call(pairs[i]);
            if (x.rc != 0) {
                out << "replay set-up: " << kKindName[k] << " of " << pairs[i].barcode
                    << " failed: " << x.boxes.join(QStringLiteral(" | ")) << Qt::endl;
                return false;
            }
        }
        return true;
    };

    result[ReadReader] = replayer.run(QStringLiteral("reader"), scripts(ReadReader), transactions, lendClock);
    result[Lend] = replayer.run(QStringLiteral("lend"), scripts(Lend), transactions, lendClock);
    desk.setServerNow(lendClock);
    desk.setMode(0);
    // A reader who cannot be loaded gives back the failed loading as the result, so it is reported
    // as a failed lend, with the boxes of the loading.
    const bool lent = again(Lend, [&](const Pair &p) {
        const Sample r = desk.readReader(p.card);
        return r.rc == 0 ? desk.lend(p.barcode) : r;
    });
    // The clock is put back before the result is tested, so that a failed set-up does not leave
    // the desk 25 days in the past for the next round.
    desk.setServerNow(QString());
    if (!lent)
        return false;
    result[Renew] = replayer.run(QStringLiteral("renew"), scripts(Renew), transactions, QString());
    desk.setMode(2);
    if (!again(Renew, [&](const Pair &p) {
            if (!desk.renewByBarcode())
                desk.readReader(p.card);
            return desk.renew(p.barcode);
        }))
        return false;
    result[Return] = replayer.run(QStringLiteral("return"), scripts(Return), transactions, QString());
    desk.setMode(1);
    return again(Return, [&](const Pair &p) { return desk.giveBack(p.barcode); });
}

QString verdict(bool ok) { return ok ? QStringLiteral("ok") : QStringLiteral("MISSED"); }

// Chooses the pairs, starts the desk, runs the warm-up, then times and replays round by round, and
// prints the table with its verdicts. The result is 2 when it cannot connect, find enough pairs or
// start the desk.
int runBench(const QCommandLineParser &args)
{
    const Server server = Server::fromEnvironment(args.value(QStringLiteral("db")));
    const int iterations = args.value(QStringLiteral("iterations")).toInt();
    const int warmup = args.value(QStringLiteral("warmup")).toInt();
    const int replayScripts = args.value(QStringLiteral("replay-scripts")).toInt();
    const int replayTx = args.value(QStringLiteral("replay-tx")).toInt();
    // rounds is a divisor below, so it is at least 1, also when the option is not a number and
    // toInt gives 0.
    const int rounds = std::max(1, args.value(QStringLiteral("rounds")).toInt());
    const int seed = args.value(QStringLiteral("seed")).toInt();
    const bool replay = !args.isSet(QStringLiteral("no-replay"));
    const int pauseMs = std::max(0, args.value(QStringLiteral("pause")).toInt());

    Sql sql(server);
    if (!sql.ok()) {
        out << "cannot connect to " << server.conninfo() << ": " << sql.error() << Qt::endl;
        return 2;
    }
    QString why;
    // Indexes 0 to warmup - 1 serve the warm-up and the rest the timed cycles, so no pair is used
    // in both.
    const QList<Pair> pairs = pickPairs(sql, warmup + iterations, seed, why);
    if (!why.isEmpty()) {
        out << "choosing readers and copies: " << why << Qt::endl;
        return 2;
    }
    // Taken from the database's clock and only once, so that the warm-up, the timed lends and
    // their replay all work with the same moment.
    const QString lendClock =
        sql.rows(QStringLiteral("SELECT to_char(localtimestamp - interval '25 days', 'yyyy-mm-dd hh24:mi:ss')"))
            .value(0)
            .value(0);
    const QString counts =
        sql.rows(QStringLiteral("SELECT (SELECT count(*) FROM item) || ' copies, ' || (SELECT count(*) FROM reader) "
                                "|| ' readers, ' || (SELECT count(*) FROM lend_lst) || ' open loans'"))
            .value(0)
            .value(0);

    Desk desk;
    if (!desk.start(server, args.value(QStringLiteral("login")), why)) {
        out << "the desk did not start: " << why << Qt::endl;
        return 2;
    }
    out << "database " << server.db << ": " << counts << "\n";
    out << "renewal "
        << (desk.renewByBarcode() ? "by item barcode (intRenewBook)" : "for the reader on screen (intRenewRedrBook)")
        << "\n" << Qt::flush;

    // Set before the warm-up, so that it runs at the same pace as the timed cycles.
    desk.setPause(pauseMs);
    Samples warm;
    runCycles(desk, pairs, range(0, warmup), lendClock, warm);

    // The host's speed drifts over minutes; each round times its cycles and replays them right after,
    // so that the program and the replay are measured in the same stretch of time.
    Samples timed;
    QList<int> complete;
    ReplayResult replayed[Kinds];
    // Turns false at the first replay whose set-up fails. The later rounds still time their cycles
    // but replay nothing more.
    bool replayRan = replay;
    // The folder and the scripts in it go when runBench returns, so --keep-scripts names another
    // folder for those who want to read them.
    QTemporaryDir work;
    const QString dir = args.isSet(QStringLiteral("keep-scripts")) ? args.value(QStringLiteral("keep-scripts"))
                                                                     : work.path();
    const int timedCycles = int(pairs.size()) - warmup;
    for (int round = 0; round < rounds; ++round) {
        // Multiplying before dividing spreads a remainder over the rounds and loses no cycle: 503
        // cycles in 5 rounds end at 100, 201, 301, 402 and 503.
        const int from = warmup + timedCycles * round / rounds, to = warmup + timedCycles * (round + 1) / rounds;
        // Recording is on for the timed cycles only, so the statements of the replay's set-up
        // calls do not get into the scripts.
        desk.setRecording(true);
        const QList<int> done = runCycles(desk, pairs, range(from, to), lendClock, timed);
        desk.setRecording(false);
        complete += done;
        if (!replayRan || done.isEmpty())
            continue;
        QList<int> reps;
        // The share of this round, at least one script and at most as many as there are complete
        // pairs: 20 scripts in 5 rounds make 4. With 100 pairs done the loop picks numbers 0, 25,
        // 50 and 75, spread over the round and not just its start.
        const int m = std::min<int>(std::max(1, replayScripts / rounds), done.size());
        for (int j = 0; j < m; ++j)
            reps << done[j * done.size() / m];
        ReplayResult part[Kinds];
        replayRan = replayCycles(desk, server, dir, pairs, reps, timed, lendClock,
                                 std::max(1, replayTx / rounds), pauseMs, part);
        // Merged even if the set-up failed midway, so that the report below can still tell what
        // was replayed and any error text.
        for (int k = 0; k < Kinds; ++k)
            replayed[k].merge(part[k]);
    }
    replayRan = replayRan && !complete.isEmpty();

    Figures f[Kinds], shown[Kinds];
    for (int k = 0; k < Kinds; ++k) {
        f[k] = figuresOf(timed.of[k]);
        shown[k] = figuresOf(timed.of[k], Time::Screen);
    }

    out << "\n" << complete.size() << " complete cycles timed, after " << warmup << " untimed\n\n";
    // The widths must match those of the rows below. A negative width aligns to the left.
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 | %8 %9 | %10 %11 %12 | %13 %14 %15 %16\n")
               .arg(QStringLiteral("transaction"), -15)
               .arg(QStringLiteral("n"), 5)
               .arg(QStringLiteral("p50 ms"), 7)
               .arg(QStringLiteral("p99 ms"), 7)
               .arg(QStringLiteral("mean"), 7)
               .arg(QStringLiteral("stmts"), 6)
               .arg(QStringLiteral("trips"), 6)
               .arg(QStringLiteral("screen p50"), 10)
               .arg(QStringLiteral("p99"), 7)
               .arg(QStringLiteral("replay p50"), 10)
               .arg(QStringLiteral("p99"), 7)
               .arg(QStringLiteral("overhead"), 8)
               .arg(QStringLiteral("paced p50"), 9)
               .arg(QStringLiteral("p99"), 7)
               .arg(QStringLiteral("overhead"), 8)
               .arg(QStringLiteral("targets"));
    bool allMet = true;
    for (int k = 0; k < Kinds; ++k) {
        const ReplayResult &r = replayed[k];
        // The error and n are tested before dividing by the replay's p50. A kind without a usable
        // replay shows "-" and is not judged on overhead.
        const bool haveReplay = replayRan && r.error.isEmpty() && r.figures.n > 0;
        const bool havePaced = haveReplay && r.paced.n > 0;
        // How much longer the desk's median is than the replay's: 6 ms against 4 ms is 50%, which
        // just meets the limit.
        const double overhead = haveReplay ? (f[k].p50 / r.figures.p50 - 1.0) * 100.0 : 0;
        const double pacedOverhead = havePaced ? (f[k].p50 / r.paced.p50 - 1.0) * 100.0 : 0;
        // Both limits are strict, so a p50 of exactly 10 ms misses. A kind without a single sample
        // misses too, so an empty run cannot pass.
        const bool latency = f[k].n > 0 && f[k].p50 < 10.0 && f[k].p99 < 30.0;
        const bool screen = f[k].n > 0 && shown[k].p50 < 10.0 && shown[k].p99 < 30.0;
        // The desk pauses between transactions as a desk does, so its overhead is judged against the
        // replay at the same pace; without a pause, against the replay back to back.
        const bool client = !haveReplay || (havePaced ? pacedOverhead : overhead) <= 50.0;
        allMet = allMet && latency && screen && client;
        const auto percent = [](bool have, double value) {
            return have ? QString::number(value, 'f', 0) + u'%' : QStringLiteral("-");
        };
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 | %8 %9 | %10 %11 %12 | %13 %14 %15 %16\n")
                   .arg(QString::fromLatin1(kKindName[k]), -15)
                   .arg(f[k].n, 5)
                   .arg(ms(f[k].p50), 7)
                   .arg(ms(f[k].p99), 7)
                   .arg(ms(f[k].mean), 7)
                   .arg(f[k].statements, 6, 'f', 1)
                   .arg(f[k].roundTrips, 6, 'f', 1)
                   .arg(ms(shown[k].p50), 10)
                   .arg(ms(shown[k].p99), 7)
                   .arg(haveReplay ? ms(r.figures.p50) : QStringLiteral("-"), 10)
                   .arg(haveReplay ? ms(r.figures.p99) : QStringLiteral("-"), 7)
                   .arg(percent(haveReplay, overhead), 8)
                   .arg(havePaced ? ms(r.paced.p50) : QStringLiteral("-"), 9)
                   .arg(havePaced ? ms(r.paced.p99) : QStringLiteral("-"), 7)
                   .arg(percent(havePaced, pacedOverhead), 8)
                   .arg(QStringLiteral("latency %1, on screen %2, overhead %3")
                            .arg(verdict(latency), verdict(screen), haveReplay ? verdict(client) : QStringLiteral("-")));
    }
    // Asks whether a replay was wanted, not whether it succeeded, so that the errors of a failed
    // one are printed here while the table shows only "-".
    if (replay) {
        out << "\nreplay: pgbench -n -M simple -c 1, " << replayTx << " transactions per kind over recorded scripts, in "
            << rounds << " rounds after the round's timed cycles; back to back, and ";
        // pgbench takes its -R as transactions per second, so the pause is turned into a rate: 10
        // ms gives 100. The test on pauseMs also guards that division.
        if (pauseMs > 0)
            out << "paced (-R " << 1000 / pauseMs << ", " << kPacedRunFactor << " times as many, the time until the "
                << "scheduled start taken off) as the desk paused " << pauseMs << " ms before each transaction, counting "
                << "the transactions that started " << pauseMs << " to " << pauseMs * kDeskIdleSpan
                << " ms after the one before ended\n";
        else
            out << "not paced (--pause 0)\n";
        for (int k = 0; k < Kinds; ++k) {
            const ReplayResult &r = replayed[k];
            if (!r.error.isEmpty())
                out << "  " << kKindName[k] << ": " << r.error << "\n";
            else if (r.scripts)
                out << "  " << kKindName[k] << ": " << r.scripts << " scripts, "
                    << QString::number(double(r.statements) / r.scripts, 'f', 1) << " statements each, " << r.dropped
                    << " statements left out (failed on replay)"
                    << (r.pacedRun ? QStringLiteral(", %1 of %2 paced transactions counted")
                                         .arg(r.pacedLatencies.size())
                                         .arg(r.pacedRun)
                                   : QString())
                    << "\n";
        }
    }
    // Failures of the warm-up are reported as well, though its times are not: a refusal there
    // points to the same trouble with the data or the desk.
    for (int k = 0; k < Kinds; ++k)
        if (timed.failed[k] || warm.failed[k])
            out << kKindName[k] << ": " << timed.failed[k] + warm.failed[k] << " failed\n";
    for (const QString &x : warm.failures + timed.failures)
        out << "  " << x << "\n";
    if (args.isSet(QStringLiteral("trace"))) {
        // Where the time of the median call of each kind went: when each statement was sent.
        for (int k = 0; k < Kinds; ++k) {
            QList<Sample> all = timed.of[k].values();
            if (all.isEmpty())
                continue;
            std::sort(all.begin(), all.end(), [](const Sample &a, const Sample &b) { return a.ms < b.ms; });
            // With an even number of calls this is the upper of the two middle ones: of 4 calls,
            // the third fastest.
            const Sample &x = all[all.size() / 2];
            // The waiting and own medians are each taken over all calls, so they come from
            // different calls and need not add up to the time of the call shown.
            out << "\n" << kKindName[k] << " (median call, " << ms(x.ms) << " ms, " << ms(x.waitMs)
                << " of them waiting on the server; over all calls p50 waiting "
                << ms(figuresOf(timed.of[k], Time::Wait).p50) << ", p50 the program's own "
                << ms(figuresOf(timed.of[k], Time::Own).p50) << "):\n";
            out << "     sent  waited  statement\n";
            for (int i = 0; i < x.sql.size(); ++i)
                out << QStringLiteral("  %1 %2  %3\n")
                           .arg(ms(x.sentAt.value(i)), 7)
                           .arg(ms(x.waitedAt.value(i)), 7)
                           .arg(x.sql[i].simplified().left(104));
        }
    }
    out << "\ntargets (p50 < 10 ms, p99 < 30 ms, also on screen; overhead <= 50% over the "
        << (pauseMs > 0 ? "paced" : "back-to-back") << " replay): " << (allMet ? "met" : "NOT met") << Qt::endl;
    // 0 says that the benchmark ran to its end. Missed targets and refused calls are told in the
    // text only.
    return 0;
}
}

int main(int argc, char **argv)
{
    // Qt reads the platform when the application object is made, so this has to come before it. A
    // value set by the caller is kept, for instance to see the desk on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::readLocalZoneOnce();
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zovi"));

    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("The desk's transactions timed on a database of the library."));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("db"), QStringLiteral("Database (default zovi_large)."), QStringLiteral("name"),
         QStringLiteral("zovi_large")},
        {QStringLiteral("login"), QStringLiteral("Worker and password (default 0001/1111)."), QStringLiteral("w/p"),
         QStringLiteral("0001/1111")},
        {QStringLiteral("iterations"), QStringLiteral("Timed cycles (default 500)."), QStringLiteral("n"),
         QStringLiteral("500")},
        {QStringLiteral("warmup"), QStringLiteral("Untimed cycles first (default 50)."), QStringLiteral("n"),
         QStringLiteral("50")},
        {QStringLiteral("replay-scripts"), QStringLiteral("Recorded transactions replayed per kind (default 20)."),
         QStringLiteral("n"), QStringLiteral("20")},
        {QStringLiteral("replay-tx"), QStringLiteral("pgbench transactions per kind (default 1000)."),
         QStringLiteral("n"), QStringLiteral("1000")},
        {QStringLiteral("rounds"), QStringLiteral("Rounds of timed cycles, each replayed right after (default 5)."),
         QStringLiteral("n"), QStringLiteral("5")},
        {QStringLiteral("no-replay"), QStringLiteral("Skip the pgbench replay.")},
        {QStringLiteral("pause"),
         QStringLiteral("Idle ms before each transaction, as between scans; the replay is also run at that "
                        "pace (default 10, 0 none)."),
         QStringLiteral("ms"), QStringLiteral("10")},
        {QStringLiteral("keep-scripts"), QStringLiteral("Keep the pgbench scripts and logs in this folder."),
         QStringLiteral("dir")},
        {QStringLiteral("trace"), QStringLiteral("Show when the median call of each kind sent its statements.")},
        {QStringLiteral("sound-player"),
         QStringLiteral("Play the desk's sounds through this program (a stand-in for aplay) instead of none."),
         QStringLiteral("program")},
        {QStringLiteral("seed"), QStringLiteral("Picks the readers and copies (default 1)."), QStringLiteral("n"),
         QStringLiteral("1")},
        {QStringLiteral("load"), QStringLiteral("Be one desk of the load test.")},
        {QStringLiteral("windows"), QStringLiteral("Time the query windows instead (--iterations keys each, default 50).")},
        {QStringLiteral("restore"),
         QStringLiteral("Time only the current-location restore of the query windows (--iterations as --windows).")},
        {QStringLiteral("grids"),
         QStringLiteral("Time the report preview and the exports of large lists instead (--iterations runs each, default 5).")},
        {QStringLiteral("parts"),
         QStringLiteral("With --grids: only these, of preview,text,unicode,xlsx,sqlite,preview-open,preview-sqlite,log30 (all by default) and save "
                        "(only when named: the preview's rows saved as a history report, --iterations times)."),
         QStringLiteral("list")},
        {QStringLiteral("save-every"), QStringLiteral("With --grids --parts save: seconds from one save to the next."),
         QStringLiteral("s"), QStringLiteral("0")},
        {QStringLiteral("seconds"), QStringLiteral("Load test: how long (default 600)."), QStringLiteral("s"),
         QStringLiteral("600")},
        {QStringLiteral("name"), QStringLiteral("Load test: the desk's name in its report."), QStringLiteral("name"),
         QStringLiteral("desk")},
        {QStringLiteral("samples"), QStringLiteral("Load test: write each call's time to this file."), QStringLiteral("file")},
        {QStringLiteral("hold-boxes"),
         QStringLiteral("Load test: keep every box and dialog open this long before it is answered, as a worker does."),
         QStringLiteral("ms"), QStringLiteral("0")},
    });
    // Ends the process itself on --help or an unknown option, so the code below sees only options
    // declared above.
    args.process(app);
    if (args.isSet(QStringLiteral("sound-player"))) {
        // a desk with a player pays for starting it at every scan that plays a sound
        qunsetenv("ZOVI_QUIET");
        qputenv("ZOVI_SOUND_PLAYER", args.value(QStringLiteral("sound-player")).toLocal8Bit());
    }

    app::RegisterAll();
    // The program's own end (a failed start, a refused reconnection) must not end the benchmark silently.
    basLibCommon::SetEndProgramHandler([] { throw basLibCommon::ProgramEnded{}; });
    try {
        // The modes are tried in this order and the first one given wins: --load before the
        // windows, those before --grids, and the transaction benchmark if none is named.
        if (args.isSet(QStringLiteral("load"))) {
            LoadOptions o;
            o.server = Server::fromEnvironment(args.value(QStringLiteral("db")));
            o.login = args.value(QStringLiteral("login"));
            o.seconds = args.value(QStringLiteral("seconds")).toInt();
            o.seed = args.value(QStringLiteral("seed")).toUInt();
            o.name = args.value(QStringLiteral("name"));
            o.samples = args.value(QStringLiteral("samples"));
            o.holdBoxesMs = args.value(QStringLiteral("hold-boxes")).toInt();
            return RunLoadDesk(o);
        }
        if (args.isSet(QStringLiteral("windows")) || args.isSet(QStringLiteral("restore"))) {
            WindowOptions o;
            o.server = Server::fromEnvironment(args.value(QStringLiteral("db")));
            o.login = args.value(QStringLiteral("login"));
            // The option's own default of 500 is meant for the cycles. isSet tells a number the
            // user gave from that default, so the windows get 50 and the grids 5 unless told
            // otherwise.
            o.iterations = args.isSet(QStringLiteral("iterations")) ? args.value(QStringLiteral("iterations")).toInt() : 50;
            o.seed = args.value(QStringLiteral("seed")).toUInt();
            // With both options given, --restore goes before --windows.
            return args.isSet(QStringLiteral("restore")) ? RunRestoreBench(o) : RunWindowBench(o);
        }
        if (args.isSet(QStringLiteral("grids"))) {
            GridOptions o;
            o.server = Server::fromEnvironment(args.value(QStringLiteral("db")));
            o.login = args.value(QStringLiteral("login"));
            o.iterations = args.isSet(QStringLiteral("iterations")) ? args.value(QStringLiteral("iterations")).toInt() : 5;
            // Empty pieces are skipped, so "preview,,xlsx" names two parts, and without the option
            // the list is empty rather than holding one empty name.
            o.parts = args.value(QStringLiteral("parts")).split(u',', Qt::SkipEmptyParts);
            o.savePause = args.value(QStringLiteral("save-every")).toInt();
            return RunGridBench(o);
        }
        return runBench(args);
    } catch (const basLibCommon::ProgramEnded &) {
        out << "the program ended itself (see the boxes above)" << Qt::endl;
        return 3;
    }
}
