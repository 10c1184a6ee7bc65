// An offline return replayed from the log is stored as the same return scanned at the desk: the same
// overdue count, fine, due date, unit and remark.
#include "../returning/test_return_fixture.h"

#include "recovery/circrecover.h"
#include "platform/gbk.h"

#include <QDir>

namespace {
class OfflineReturnAsAtTheDesk : public ReturnTest
{
protected:
    // What the return of the loan stored: the history's count and due date, then the fine row's amount,
    // due date, unit and remark.
    QString stored(const QString &prop, const QString &lendTime)
    {
        return scalar("select concat_ws('|', h.excd_days, h.norm_ret_date, coalesce(f.fine_amt::text, '-'), "
                      "f.norm_ret_date, f.time_unit, f.remark) from lend_hist h left join exceed_fine_lst f "
                      "on f.prop_no = h.prop_no_f and f.lend_date = h.lend_date where h.prop_no_f = '"
                      + prop + "' and h.lend_date = '" + lendTime + "' and h.ret_date is not null");
    }
    // Takes the return back and lends the copy again as before.
    void lendAgain(const QString &prop, const QString &cert, const QString &lendTime, const QString &due,
                   const QString &rule)
    {
        exec("delete from exceed_fine_lst where prop_no = '" + prop + "' and lend_date = '" + lendTime + "'");
        exec("delete from lend_hist where prop_no_f = '" + prop + "' and lend_date = '" + lendTime + "'");
        lendDirect(prop, cert, lendTime, due, rule);
    }
    // Stages one offline line and replays it.
    recovery::RowOutcome replayOffline(const QString &line)
    {
        exec("truncate table circ_recover");
        QDir().mkpath(home() + "/DOC");
        const QString path = home() + "/DOC/d_OffLTLog.txt";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(platform::toGbk(line) + "\r\n");
        f.close();
        recovery::ImportLogFile(path, recovery::LogFormat::Offline, day(0) + "09:00:00");
        QueryResult rows;
        EXPECT_EQ(basLibCommon::DbSelect(recovery::ListingSql("0", "9", true), rows), 0);
        recovery::Recovery rec(rows);
        QStringList log;
        return rec.replay(0, &log);
    }
    // Returns the loan at the desk at `back`, then replays the same return; both stored outcomes.
    std::pair<QString, QString> bothWays(const QString &prop, const QString &barcode, const QString &lendTime,
                                         const QString &due, const QString &rule, const QString &back)
    {
        lendDirect(prop, "D0001", lendTime, due, rule);
        setServerNow(back.left(10) + " " + back.mid(10));
        EXPECT_EQ(scan(barcode), 0) << boxes();
        const QString desk = stored(prop, lendTime);
        lendAgain(prop, "D0001", lendTime, due, rule);
        const recovery::RowOutcome o = replayOffline("OR|" + back.left(10) + " " + back.mid(10) + "|R0000001|" + barcode
                                                     + "|L01|0001");
        EXPECT_TRUE(o.passed) << o.reason.toStdString();
        const QString replayed = stored(prop, lendTime);
        exec("delete from exceed_fine_lst where prop_no = '" + prop + "'");
        exec("delete from lend_hist where prop_no_f = '" + prop + "' and lend_date = '" + lendTime + "'");
        return {desk, replayed};
    }
};
}

TEST_F(OfflineReturnAsAtTheDesk, DayRuleDeductsTheClosedDaysAsTheDeskDoes)
{
    // the demo's closed days at location 01 that lie before today
    const QDate bgn = QDate::fromString(
        scalar("select max(close_bgn_day) from close_day where location = '01' and close_end_day < '" + day(0) + "'"),
        "yyyy-MM-dd");
    ASSERT_TRUE(bgn.isValid());
    const auto iso = [](QDate d) { return d.toString("yyyy-MM-dd"); };
    const QString lendTime = iso(bgn.addDays(-33)) + "10:00:00";
    const QString due = iso(bgn.addDays(-3));
    const auto [desk, replayed] = bothWays("P0000004", "10000004", lendTime, due, "0000000001",
                                           iso(bgn.addDays(12)) + "16:00:00");
    EXPECT_TRUE(desk.contains("已扣减闭馆日")) << desk.toStdString();
    EXPECT_EQ(replayed, desk);
}

// Due 12:30, back at 15:10 under the short-loan rule (0.50 an hour), with no grace and with one hour.
TEST_F(OfflineReturnAsAtTheDesk, HourRuleCountsTheHourBoundariesAsTheDeskDoes)
{
    const QString lendTime = day(-1) + "08:30:00", due = day(-1) + "12:30:00", back = day(-1) + "15:10:00";
    for (const char *grace : {"0", "1"}) {
        SCOPED_TRACE(grace);
        exec(QStringLiteral("update circ_rule set unfine_ext_days = %1 where rule_no = '0000000003'").arg(grace));
        reloadCaches();
        const auto [desk, replayed] = bothWays("P0000025", "10000025", lendTime, due, "0000000003", back);
        EXPECT_EQ(replayed, desk);
        if (QLatin1String(grace) == QLatin1String("0"))
            EXPECT_TRUE(desk.startsWith("3|") && desk.contains("|1.50|")) << desk.toStdString();
    }
}

// A due date without its time, a rule the cache no longer holds, a return before the due date: the
// replay answers as the desk does.
TEST_F(OfflineReturnAsAtTheDesk, OddLoansGetTheDesksOwnAnswers)
{
    const struct {
        const char *what;
        QString prop, barcode, due, rule, back;
    } cases[] = {
        {"hour loan due without a time", "P0000025", "10000025", day(-2), "0000000003", day(-1) + "15:10:00"},
        {"rule no longer cached", "P0000004", "10000004", day(-10), "9999999999", day(-1) + "16:00:00"},
        {"back before the due date", "P0000004", "10000004", day(20), "0000000001", day(-1) + "16:00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto [desk, replayed] = bothWays(c.prop, c.barcode, day(-20) + "10:00:00", c.due, c.rule, c.back);
        EXPECT_FALSE(desk.isEmpty());
        EXPECT_EQ(replayed, desk);
    }
}
