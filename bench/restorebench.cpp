/*
 * Times the current-location restore window against a real database and checks its result in the
 * tables. RunRestoreBench() starts the desk and takes the date from the server; RestoreCase()
 * saves the locations it is about to change, opens the window and repeats a cycle for two periods:
 * move the copies to their return desks, list, restore, verify, delete the log rows. At the end it
 * puts the saved locations back and compares. The saved copies are temporary tables, so all the
 * setup and checking must go through the one Sql session. Return codes are 0 for success and 2 for
 * a failure.
 */
#include "restorebench.h"

#include "benchstats.h"

#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "maintenance/frmCurLoca.h"
#include "platform/modal.h"
#include "runtime/basLibCommon.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimeEdit>

namespace bench {

namespace {

QTextStream out(stdout);

// Parallel lists with one entry per timed run, in the order run, so the same index in each belongs
// to the same Sample.
struct Runs {
    QVector<double> ms, waitMs;
    QVector<long> statements, trips;
    void add(const Sample &s)
    {
        ms << s.screenMs;
        waitMs << s.waitMs;
        statements << s.statements;
        trips << s.roundTrips;
    }
};

void report(const QString &what, const Runs &r, int rows)
{
    const Figures f = summarize(r.ms, r.statements, r.trips);
    out << figuresLine(what, f)
        << QStringLiteral("  rows %1  (p50 waiting on the server %2 ms)\n").arg(rows).arg(ms(percentile(r.waitMs, 50)));
    out.flush();
}

// Joins date and time without a separator, as in "2024-03-0523:59:59". The results serve as
// inclusive text bounds on ret_date, whose first ten characters are the date.
QString stamp(const QDate &day, const char *time) { return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1String(time); }

// The returns of a period, as the window lists them (a copy returned twice counts twice).
QString returnsOf(const QString &from, const QString &to)
{
    return QStringLiteral("SELECT h.prop_no_f, h.code2, h.ret_date FROM lend_hist h JOIN item i ON i.prop_no = h.prop_no_f "
                          " WHERE h.ret_date >= '%1' AND h.ret_date <= '%2'")
        .arg(from, to);
}

// Gives -1 when the query returns no row. A count is never negative, so a failed count cannot pass
// for a real one when compared with a number of rows.
int scalar(Sql &sql, const QString &query)
{
    const auto rows = sql.rows(query);
    return rows.isEmpty() ? -1 : rows[0].value(0).toInt();
}

// Reports a failure with the first 200 characters of the statement and returns false, so calls
// chained with && or || stop at the first error.
bool run(Sql &sql, const QString &statement)
{
    const QString error = sql.exec(statement);
    if (!error.isEmpty())
        out << "restore case: " << error << "\n  in: " << statement.left(200) << Qt::endl;
    return error.isEmpty();
}

// Each copy of the period stands where it was last returned (the return desk), as when the shelvers
// have not yet put it back.
bool moveToReturnDesks(Sql &sql, const QString &returns)
{
    // DISTINCT ON keeps the first row per copy, and the descending date makes that the latest
    // return: a copy returned at desk A at 9:00 and at desk B at 15:00 is placed at B. A return
    // without a desk code leaves the location unchanged through coalesce.
    const QString desks = QStringLiteral("(SELECT DISTINCT ON (prop_no_f) prop_no_f, code2 FROM (%1) r "
                                         " ORDER BY prop_no_f, ret_date DESC) d")
                              .arg(returns);
    return run(sql, QStringLiteral("UPDATE item i SET cur_loca = coalesce(d.code2, i.cur_loca) FROM %1 "
                                   " WHERE i.prop_no = d.prop_no_f").arg(desks))
        && run(sql, QStringLiteral("UPDATE indi_acct a SET cur_loca = coalesce(d.code2, a.cur_loca) FROM %1 "
                                   " WHERE a.prop_no = d.prop_no_f").arg(desks));
}
}

// Changes item, indi_acct and log_detl through committed statements, not inside one transaction,
// because the window has to see the moved copies. What is saved at the start is therefore the
// means of getting the old state back.
int RestoreCase(Desk &desk, Sql &sql, const QDate &today, const WindowOptions &o)
{
    // The 30 days before today: today's returns are mostly the benchmark's own cycles.
    const QDate last = today.addDays(-1);
    // Both ends are included, so 29 days back makes 30: with today 31 March, the period runs from
    // 1 March to 30 March.
    const QString monthFrom = stamp(last.addDays(-29), "00:00:00"), monthTo = stamp(last, "23:59:59");
    // On a tie the earlier date wins, which keeps the choice the same from one benchmark to the
    // next on the same data.
    const auto busiest = sql.rows(QStringLiteral("SELECT left(ret_date, 10), count(*) FROM lend_hist WHERE ret_date >= '%1' "
                                                 " AND ret_date <= '%2' GROUP BY 1 ORDER BY 2 DESC, 1 LIMIT 1")
                                      .arg(monthFrom, monthTo));
    // With no returns or a failed query the text is empty and the date invalid, so one test covers
    // both; the message adds the session's error text.
    const QDate day = QDate::fromString(busiest.value(0).value(0), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid()) {
        out << "restore case: no returns in the 30 days before today " << sql.error() << Qt::endl;
        return 2;
    }
    // What the runs change, kept to be put back: the copies' current locations and the log's end.
    if (!run(sql, QStringLiteral("SET client_min_messages = warning"))
        || !run(sql, QStringLiteral("DROP TABLE IF EXISTS pg_temp.bench_keep_item, pg_temp.bench_keep_indi"))
        || !run(sql, QStringLiteral("CREATE TEMP TABLE bench_keep_item AS SELECT prop_no, cur_loca FROM item "
                                    " WHERE prop_no IN (SELECT prop_no_f FROM (%1) r)").arg(returnsOf(monthFrom, monthTo)))
        || !run(sql, QStringLiteral("CREATE TEMP TABLE bench_keep_indi AS SELECT prop_no, cur_loca FROM indi_acct "
                                    " WHERE prop_no IN (SELECT prop_no FROM bench_keep_item)")))
        return 2;
    // Rows with a higher rowid count as added since this point. Both the check of each run and the
    // cleanup use this mark; an empty log gives 0.
    const int logEnd = scalar(sql, QStringLiteral("SELECT coalesce(max(rowid), 0) FROM log_detl"));

    desk.window()->cmdBar_ItemClick(QStringLiteral("mnuCurLoca"));
    Desk::settle();
    if (!frmCurLoca::exists() || !frmCurLoca::instance()->isVisible()) {
        out << "the current-location restore did not open" << Qt::endl;
        return 2;
    }
    frmCurLoca *w = frmCurLoca::instance();
    const QString ok = basLibCommon::GetMsgText(QStringLiteral("ITJ003"));
    const QString wkr = basLibCommon::gstrWkrNo;
    // A fifth of the usual iterations but at least five: 100 gives 20, 10 gives 5.
    const int runs = std::max(5, o.iterations / 5);
    const struct {
        QString what;
        QDate from, to;
    } periods[] = {{QStringLiteral("the busiest day of the 30 days before today (%1)").arg(day.toString(Qt::ISODate)), day, day},
                   {QStringLiteral("the 30 days before today"), last.addDays(-29), last}};
    int rc = 0;
    for (const auto &p : periods) {
        const QString from = stamp(p.from, "00:00:00"), to = stamp(p.to, "23:59:59");
        const QString returns = returnsOf(from, to);
        // Uses the same query text as the move and the checks, so all of them speak of the same
        // returns.
        const int expected = scalar(sql, QStringLiteral("SELECT count(*) FROM (%1) r").arg(returns));
        w->dtpFrom->setDate(p.from);
        w->dtpFromTime->setTime(QTime(0, 0, 0));
        w->dtpTo->setDate(p.to);
        w->dtpToTime->setTime(QTime(23, 59, 59));
        Runs listed, restored;
        int bad = 0;
        for (int i = 0; i < runs; ++i) {
            // Needed before every run: the restore of the run before has already brought the
            // copies home, and a second one would find nothing to move. It stays outside the timed
            // part.
            if (!moveToReturnDesks(sql, returns))
                return 2;
            const int away = scalar(sql, QStringLiteral("SELECT count(*) FROM item WHERE prop_no IN (SELECT prop_no_f FROM (%1) r) "
                                                        " AND cur_loca IS DISTINCT FROM location").arg(returns));
            Desk::settle();
            listed.add(desk.time([&] {
                w->cmdSeek->click();
                return w->spdRet->maxRows() > 0 ? 0 : -1;
            }));
            const int shown = w->spdRet->maxRows();
            // Chosen and settled before the clock starts, so the restore's time holds just the
            // click and what follows from it.
            w->cboCur_Dst->setCurrentIndex(w->cboCur_Dst->count() - 1);  // 书刊当前馆藏地
            Desk::settle();
            const Sample x = desk.time([&] {
                // Queued ahead of the click, since the confirmation comes up while the click is
                // being handled and needs its answer ready.
                platform::seam::queueBoxAnswer(1);  // 恢复书刊所在地，是否继续？
                w->cmdCurLoca->click();
                return 0;
            });
            restored.add(x);
            // every listed copy back at its holding location, each return logged once
            const int left = scalar(sql, QStringLiteral("SELECT (SELECT count(*) FROM item WHERE prop_no IN (SELECT prop_no_f FROM (%1) r) "
                                                        "   AND cur_loca IS DISTINCT FROM location) "
                                                        " + (SELECT count(*) FROM indi_acct WHERE prop_no IN (SELECT prop_no_f FROM (%1) r) "
                                                        "   AND cur_loca IS DISTINCT FROM dis_location)").arg(returns));
            const int logged = scalar(sql, QStringLiteral("SELECT count(*) FROM log_detl WHERE rowid > %1 AND log_type = '41006' "
                                                          " AND wkr_no = '%2'").arg(logEnd).arg(wkr));
            // A run counts as good only if the list is complete, the success message appeared, no
            // copy is left away and there is one log row per listed return. A copy returned twice
            // must thus be logged twice. Details are printed for the first three bad runs of a
            // period.
            if (shown != expected || !x.boxes.contains(ok) || left != 0 || logged != shown) {
                ++bad;
                if (bad <= 3)
                    out << "  run " << i + 1 << ": listed " << shown << " of " << expected << " returns, " << away
                        << " copies away before, " << left << " not restored after, " << logged << " logged; boxes: "
                        << x.boxes.join(QStringLiteral(" | ")) << Qt::endl;
            }
            // The log is counted from the same mark in every run. Without this delete, 40 returns
            // would show as 80 log rows in the second run and fail the check.
            if (!run(sql, QStringLiteral("DELETE FROM log_detl WHERE rowid > %1 AND log_type = '41006' AND wkr_no = '%2'")
                              .arg(logEnd)
                              .arg(wkr)))
                return 2;
            if (i == 0)
                out << "current-location restore, " << p.what << ": " << shown << " returns listed, " << away
                    << " copies at their return desk before the restore" << Qt::endl;
        }
        report(QStringLiteral("  listing (查询)"), listed, expected);
        report(QStringLiteral("  restore to the holding location (恢复)"), restored, expected);
        if (bad) {
            out << "  " << bad << " of " << runs << " runs did not restore and log every listed return" << Qt::endl;
            // Noted without leaving the loop, so the other period is still measured and the
            // locations are still put back below.
            rc = 2;
        } else {
            out << "  every run: each listed copy back at its holding location (item and indi_acct), each return "
                   "logged \"41006\" once, \"" << ok << "\" shown" << Qt::endl;
        }
    }
    w->cmdExit->click();
    Desk::settle();

    // the library as it was: the current locations of before, no log rows of the runs
    if (!run(sql, QStringLiteral("UPDATE item i SET cur_loca = k.cur_loca FROM bench_keep_item k WHERE k.prop_no = i.prop_no "
                                 " AND i.cur_loca IS DISTINCT FROM k.cur_loca"))
        || !run(sql, QStringLiteral("UPDATE indi_acct a SET cur_loca = k.cur_loca FROM bench_keep_indi k WHERE k.prop_no = a.prop_no "
                                    " AND a.cur_loca IS DISTINCT FROM k.cur_loca")))
        return 2;
    // Adds three counts that must each be zero: items and account rows away from their saved
    // location, and log rows of this type past the mark, here whichever worker wrote them.
    const int differ = scalar(sql, QStringLiteral("SELECT (SELECT count(*) FROM item i JOIN bench_keep_item k USING (prop_no) "
                                                  "   WHERE i.cur_loca IS DISTINCT FROM k.cur_loca) "
                                                  " + (SELECT count(*) FROM indi_acct a JOIN bench_keep_indi k USING (prop_no) "
                                                  "   WHERE a.cur_loca IS DISTINCT FROM k.cur_loca) "
                                                  " + (SELECT count(*) FROM log_detl WHERE rowid > %1 AND log_type = '41006')")
                                       .arg(logEnd));
    // Dropped only after the comparison, which reads both tables.
    run(sql, QStringLiteral("DROP TABLE IF EXISTS pg_temp.bench_keep_item, pg_temp.bench_keep_indi"));
    out << "  library put back: " << (differ == 0 ? QStringLiteral("every current location as before, no log row left")
                                                  : QStringLiteral("%1 rows differ").arg(differ))
        << Qt::endl;
    // A library not fully put back gives 2 even if all the runs were good; otherwise the result of
    // the runs stands.
    return differ == 0 ? rc : 2;
}

int RunRestoreBench(const WindowOptions &o)
{
    Desk desk;
    Sql sql(o.server);
    if (!desk.startWith(sql, o.server, o.login))
        return 2;
    // Takes the day from the server instead of this machine, so the 30-day window follows the
    // database's calendar even if the two clocks or time zones differ.
    const QDate today = QDate::fromString(sql.rows(QStringLiteral("SELECT to_char(current_date, 'YYYY-MM-DD')")).value(0).value(0),
                                          QStringLiteral("yyyy-MM-dd"));
    if (!today.isValid()) {
        out << "no date from the server: " << sql.error() << Qt::endl;
        return 2;
    }
    out << "current-location restore on " << o.server.db << "; times until painted" << Qt::endl;
    return RestoreCase(desk, sql, today, o);
}
}
