// The loan matcher, the check and the replay of staged circulation-log lines.
#include "recoveryfixture.h"
#include "zovi_testpaths.h"

#include "circ/signature.h"
#include "desk/deskglobals.h"

#include <QHash>

using recovery::LogFormat;
using recovery::RowOutcome;

namespace {
class RecoveryReplay : public testsupport::RecoveryTest
{
protected:
    // Outcomes by the line as staged.
    QHash<QString, RowOutcome> byRemark(const recovery::Recovery &rec, const QList<RowOutcome> &outcomes)
    {
        // Outcome r belongs to listing row r + 2, the offset used throughout these tests. The
        // staged line is the key, so two equal lines would leave one entry, the later one.
        QHash<QString, RowOutcome> out;
        for (int r = 0; r < outcomes.size(); ++r)
            out.insert(rec.listing().text(r + 2, recovery::LRemark), outcomes[r]);
        return out;
    }
    // Joins one character per row into a string, in the order of circulation time and then id, not
    // in file order. It covers the whole table, online and offline rows alike.
    QString flags(const QString &column)
    {
        return scalar("select string_agg(" + column + ", '' order by circ_time, circ_id) from circ_recover");
    }
};
}

// In loan mode 0 means the loan can be written, 1 that it exists and 2 that a later loan is
// current. In return mode 0 means one open loan fits, 1 that this return is recorded, 2 that no
// open loan began by then, 3 that several did, and 9 that the reader has no loan of the copy.
TEST_F(RecoveryReplay, MatchLoanRecordAgainstCurrentLoansAndTheHistory)
{
    const QString A = at(-5, "10:00:00");
    lent("P0000001", "D0001", A, day(25));
    // P0000004 gets one finished loan and two open ones in the history but no current loan. A
    // return on day -1 therefore fits two loans, one on day -7 fits none, and one at the recorded
    // return time of day -8 is already there.
    exec("insert into lend_hist (cert_id_f, prop_no_f, lend_date, ret_date) values "
         "('D0001','P0000004','" + at(-9, "10:00:00") + "','" + at(-8, "10:00:00") + "'),"
         "('D0001','P0000004','" + at(-3, "10:00:00") + "',null),"
         "('D0001','P0000004','" + at(-2, "10:00:00") + "',null)");
    // The loan cases name D0002 although D0001 holds P0000001, so the answer 1 shows that copy and
    // time are enough to recognise the current loan.
    const struct {
        const char *prop, *cert;
        QString time;
        short mode, expected;
    } cases[] = {
        {"P0000004", "D0002", at(-4, "10:00:00"), recovery::MatchLoan, 0},   // no current loan
        {"P0000001", "D0002", A, recovery::MatchLoan, 1},                    // lent at exactly that time
        {"P0000001", "D0002", day(-5) + " 10:00:00", recovery::MatchLoan, 1},  // the time is read first
        {"P0000001", "D0002", at(-6, "10:00:00"), recovery::MatchLoan, 2},   // a later loan is current
        {"P0000001", "D0002", at(-4, "10:00:00"), recovery::MatchLoan, 0},   // lent before: still written
        {"P0000001", "D0001", at(-1, "10:00:00"), recovery::MatchReturn, 0},
        {"P0000001", "D0001", at(-6, "10:00:00"), recovery::MatchReturn, 2},
        {"P0000004", "D0001", at(-8, "10:00:00"), recovery::MatchReturn, 1},
        {"P0000004", "D0001", at(-7, "10:00:00"), recovery::MatchReturn, 2},
        {"P0000004", "D0001", at(-1, "10:00:00"), recovery::MatchReturn, 3},
        {"P0000004", "D0002", at(-1, "10:00:00"), recovery::MatchReturn, 9},
    };
    for (const auto &c : cases)
        EXPECT_EQ(recovery::MatchLoanRecord(c.prop, c.cert, c.time, c.mode), c.expected)
            << c.prop << " " << c.cert << " " << c.time.toStdString() << " mode " << c.mode;

    // Renaming a table makes the query on it fail, which must give -1 with the table named and not
    // pass for "no loan found".
    for (const char *table : {"lend_lst", "lend_hist"}) {
        exec(QStringLiteral("alter table %1 rename to gone").arg(table));
        QString error;
        // The sixth letter picks the mode that reads the missing table: 'l' of lend_lst gives 0,
        // 'h' of lend_hist gives 1.
        EXPECT_EQ(recovery::MatchLoanRecord("P0000001", "D0001", A, table[5] == 'l' ? 0 : 1, &error), -1) << table;
        EXPECT_TRUE(error.contains(table)) << error.toStdString();
        // Put back at once, so that the next round misses just its own table.
        exec(QStringLiteral("alter table gone rename to %1").arg(table));
    }
}

// Rows of both formats are staged together but listed and checked separately, then their outcomes
// are merged and looked up by line. The check itself writes no loans; it gives a verdict and sets
// the mark in circ_recover.
TEST_F(RecoveryReplay, CheckGivesEachRowItsReasonAndMarksThePassedOnes)
{
    const QString A = at(-5, "10:00:00");
    lent("P0000001", "D0001", A, day(25));
    // Two open loans of one reader and copy, both before the return line of day -1, make that
    // return ambiguous. D0002 has none with this copy, which gives the other refusal.
    exec("insert into lend_hist (cert_id_f, prop_no_f, lend_date, ret_date) values "
         "('D0001','P0000004','" + at(-3, "10:00:00") + "',null), ('D0001','P0000004','" + at(-2, "10:00:00") + "',null)");
    const QString tail = "|" + day(25) + "|0000000001||L01|0001";
    const QStringList online{
        "L|" + at(-4, "10:00:00") + "|D0002|P0000004" + tail,
        "L|" + A + "|D0001|P0000001" + tail,
        "L|" + at(-6, "10:00:00") + "|D0002|P0000001" + tail,
        "R|" + at(-1, "10:00:00") + "|D0002|P0000004|0|0/0||L01|0001",
        "R|" + at(-1, "11:00:00") + "|D0001|P0000004|0|0/0||L01|0001",
        "X|" + at(-1, "12:00:00") + "|a|b|c|d|e|f|g",
    };
    // Offline lines carry reader and copy numbers other than the database keys, so the check must
    // look both up: R0000002 stands for D0002 and 10000001 for P0000001. The first return passes
    // under the wrong reader because the current loan of the copy decides.
    const QStringList offline{
        "OR|" + day(-1) + " 10:00:00|R0000002|10000001|L01|0001",  // D0001 has the copy, not D0002
        "OR|" + day(-1) + " 11:00:00|R0000001|10000025|L01|0001",
        "OL|" + day(-1) + " 12:00:00|R9999999|10000004|L01|0001",
        "OL|" + day(-1) + " 13:00:00|R0000002|10000004|L01|0001",
    };
    import(writeLog("c_LTLog.txt", online));
    import(writeLog("c_OffLTLog.txt", offline), LogFormat::Offline);
    // A reason does not imply failure: the loan that already exists passes with one. The unknown
    // type X is the reverse, failing without a reason.
    const struct {
        QString line;
        bool passed;
        const char *reason;
    } expected[] = {
        {online[0], true, ""},
        {online[1], true, "借阅记录已存在"},
        {online[2], false, "存在其他未归还借阅记录，不能恢复"},
        {online[3], false, "未匹配到对应的借阅记录，不能恢复还书记录"},
        {online[4], false, "有多条还书时间前的有效借阅记录，不能恢复还书记录"},
        {online[5], false, ""},
        {offline[0], true, ""},
        {offline[1], false, "未匹配到借阅记录"},
        {offline[2], false, "未匹配到读者"},
        {offline[3], true, ""},
    };
    QHash<QString, RowOutcome> got;
    for (bool off : {false, true}) {
        recovery::Recovery rec(listing(off));
        QList<RowOutcome> outcomes;
        for (int r = 0; r < rec.rows(); ++r)
            outcomes << rec.check(r);
        // Merging is safe for the lookup because no line occurs in both logs.
        got.insert(byRemark(rec, outcomes));
    }
    for (const auto &e : expected) {
        // Must come before the lookups: operator[] on a QHash would insert a default outcome for a
        // missing line, and the checks below would then judge that.
        ASSERT_TRUE(got.contains(e.line)) << e.line.toStdString();
        EXPECT_EQ(got[e.line].passed, e.passed) << e.line.toStdString();
        EXPECT_EQ(got[e.line].reason, QString::fromUtf8(e.reason)) << e.line.toStdString();
        // passed rows and the unknown type carry the mark; the others are checked again next time
        EXPECT_EQ(scalar("select circ_check from circ_recover where circ_remark = '" + QString(e.line).replace("'", "''") + "'"),
                  e.passed || e.line.startsWith("X") ? "1" : "0")
            << e.line.toStdString();
    }
    // listed again, the marked rows are left alone and count as passed
    recovery::Recovery again(listing());
    for (int r = 0; r < again.rows(); ++r) {
        const RowOutcome o = again.check(r);
        // The mark is read from the new listing, so this compares what the first check stored with
        // what the second one skips.
        EXPECT_EQ(o.skipped, again.listing().text(r + 2, recovery::LCheck) == "1");
    }
}

// Follows one loan and its return through three replays: the first writes, the second uses the
// same stale listing, and the third uses a fresh import of the same file. The history row must be
// identical after the last.
TEST_F(RecoveryReplay, LoanThenItsReturnAreWrittenOnceHoweverOftenReplayed)
{
    const QString file = writeLog("r_LTLog.txt", {
        "L|" + at(-10, "10:00:00") + "|D0001|P0000004|" + day(20) + "|0000000001|光盘1张|L01|0001",
        "R|" + at(-2, "11:00:00") + "|D0001|P0000004|0|0/0|光盘1张|L11|0002",
    });
    import(file);
    recovery::Recovery rec(listing());
    QStringList log;
    QList<RowOutcome> first = replayAll(rec, &log);
    ASSERT_EQ(first.size(), 2);
    EXPECT_TRUE(first[0].passed && first[0].counted && first[0].reason.isEmpty());
    EXPECT_TRUE(first[1].passed && first[1].counted && first[1].reason.isEmpty());
    // Rows that end without a reason leave no line in the recovery log.
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    // One history row holds both halves: resp_wkr, code1, attachment and rule come from the loan
    // line, ret_date, ret_wkr and code2 from the return line. An extra row would show as a second
    // part after '#'.
    const QString hist = "select string_agg(concat_ws('|', cert_id_f, lend_date, ret_date, norm_ret_date, resp_wkr, ret_wkr, "
                         "code1, code2, attachment, rule_no_f), '#') from lend_hist where prop_no_f = 'P0000004'";
    const QString written = "D0001|" + at(-10, "10:00:00") + "|" + at(-2, "11:00:00") + "|" + day(20)
        + "|0001|0002|L01|L11|光盘1张|0000000001";
    EXPECT_EQ(scalar(hist), written);
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no = 'P0000004'"), "0");
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = 'P0000004'"), "0");
    EXPECT_EQ(flags("circ_flag"), "11");

    // the same listing again: nothing written, both rows already done and not counted
    for (const RowOutcome &o : replayAll(rec)) {
        EXPECT_TRUE(o.passed);
        // A row done earlier passes but is not counted again, so repeating a replay does not
        // inflate the totals.
        EXPECT_FALSE(o.counted);
        EXPECT_EQ(o.reason, "已恢复记录");
    }
    // the file imported again and replayed: the loan is in the history, the return recorded
    import(file);
    recovery::Recovery twice(listing());
    QHash<QString, RowOutcome> again;
    // The table now holds the two finished rows beside the two newly imported ones, and flag "0"
    // picks the new ones. Their texts equal the old ones, so the type serves as the key.
    for (int r = 0; r < twice.rows(); ++r)
        if (twice.listing().text(r + 2, recovery::LFlag) == "0") {
            QStringList lines;
            const RowOutcome o = twice.replay(r, &lines);
            again.insert(twice.listing().text(r + 2, recovery::LType), o);
        }
    ASSERT_EQ(again.size(), 2);
    EXPECT_TRUE(again["L"].passed);
    EXPECT_TRUE(again["R"].passed);
    // The new return row knows nothing of the first import; it is recognised by the return time
    // already in the history.
    EXPECT_EQ(again["R"].reason, "还书记录已存在，无需恢复");
    EXPECT_EQ(scalar(hist), written);
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no = 'P0000004'"), "0");
}

// D0001 has held the copy since day -5, so older loans can no longer become current. D0002's loan
// of day -8 has a staged return on day -6 and goes into the history as a finished loan; D0003's
// loan of day -7 has none and is refused.
TEST_F(RecoveryReplay, OvertakenLoansGoToTheHistoryOnlyWithTheirStagedReturn)
{
    lent("P0000001", "D0001", at(-5, "10:00:00"), day(25));
    const QStringList lines{
        "L|" + at(-8, "10:00:00") + "|D0002|P0000001|" + day(-1) + "|0000000001||L01|0001",
        "R|" + at(-6, "09:00:00") + "|D0002|P0000001|0|0/0||L11|0002",
        "L|" + at(-7, "10:00:00") + "|D0003|P0000001|" + day(-1) + "|0000000001||L01|0001",
        // the copy is lent since day -5: a later loan line is still sent on, and refused
        "L|" + at(-3, "10:00:00") + "|D0002|P0000001|" + day(27) + "|0000000001||L01|0001",
        "Z|" + at(-3, "11:00:00") + "|a|b|c|d|e|f|g",
    };
    import(writeLog("o_LTLog.txt", lines));
    recovery::Recovery rec(listing());
    QStringList log;
    // The rows are replayed in time order, not in the file order of lines, so the loan of day -7
    // comes before the return of day -6.
    const QHash<QString, RowOutcome> got = byRemark(rec, replayAll(rec, &log));
    EXPECT_TRUE(got[lines[0]].passed);
    EXPECT_EQ(got[lines[0]].reason, "");
    // Worker 0002 and L11 were taken from the return line while the loan row was replayed.
    // Location and call number are in neither line and come from the item.
    EXPECT_EQ(scalar("select concat_ws('|', ret_date, ret_wkr, code2, resp_wkr, code1, location_f, call_no) from lend_hist "
                     "where prop_no_f = 'P0000001' and cert_id_f = 'D0002'"),
              at(-6, "09:00:00") + "|0002|L11|0001|L01|" + scalar("select location || '|' || call_no from item where prop_no = 'P0000001'"));
    EXPECT_TRUE(got[lines[1]].passed);
    // The loan row wrote the return along with it, so the return's own row finds nothing left to
    // do and still passes.
    EXPECT_EQ(got[lines[1]].reason, "还书记录已存在，无需恢复");
    EXPECT_FALSE(got[lines[2]].passed);
    // Nothing follows the colon because the matcher refused the row; the next refusal comes from
    // the database and carries its message there.
    EXPECT_EQ(got[lines[2]].reason, "存在其他未归还借阅记录，恢复借阅错误：");
    EXPECT_FALSE(got[lines[3]].passed);
    EXPECT_TRUE(got[lines[3]].reason.startsWith("恢复借阅错误：")) << got[lines[3]].reason.toStdString();
    EXPECT_TRUE(got[lines[3]].reason.contains("ORA-20111")) << got[lines[3]].reason.toStdString();
    // the unknown type is marked done but neither succeeds nor counts
    EXPECT_FALSE(got[lines[4]].passed);
    EXPECT_FALSE(got[lines[4]].counted);
    // The single row is D0002's finished loan; neither the loan of D0003 nor the later one of
    // D0002 left a trace.
    EXPECT_EQ(scalar("select count(*) from lend_hist where prop_no_f = 'P0000001' and cert_id_f in ('D0002','D0003')"), "1");
    EXPECT_EQ(scalar("select cert_id || lend_date from lend_lst where prop_no = 'P0000001'"), "D0001" + at(-5, "10:00:00"));
    // failed rows stay to be replayed again; a failure never blocks the rows after it
    EXPECT_EQ(flags("circ_flag"), "10101");  // in time order: L-8, L-7, R-6, L-3, Z
    // The log follows the replay order, each line being the reason, a bar and the staged line. A
    // passed row appears too when it has a reason, while the first loan and the unknown type have
    // none and are missing.
    EXPECT_EQ(log, (QStringList{"存在其他未归还借阅记录，恢复借阅错误： | " + lines[2],
                                "还书记录已存在，无需恢复 | " + lines[1],
                                got[lines[3]].reason + " | " + lines[3]}));
}

// An offline loan line has no due date or rule, so the replay finds the rule for reader and copy
// and counts from the lend time, not from now. Day -5 becomes day 25 under the first rule; 10:30
// becomes 14:30 the same day under the four-hour rule.
TEST_F(RecoveryReplay, OfflineLoansTakeTheirRuleAndDueFromTheLendTime)
{
    import(writeLog("l_OffLTLog.txt", {"OL|" + day(-5) + " 10:00:00|r0000001|10000004|L01|0001",
                                       "OL|" + day(-1) + " 10:30:00|R0000001|10000025|L01|0001",
                                       "OL|" + day(-1) + " 11:00:00|R0000001|NOSUCH|L01|0001"}),
           LogFormat::Offline);
    recovery::Recovery rec(listing(true));
    const QList<RowOutcome> got = replayAll(rec);
    ASSERT_EQ(got.size(), 3);
    // This line was written with a lower-case reader number and is found because offline lines are
    // upper-cased before staging.
    EXPECT_TRUE(got[0].passed) << got[0].reason.toStdString();
    EXPECT_TRUE(got[1].passed) << got[1].reason.toStdString();
    EXPECT_EQ(got[2].reason, "未匹配到书刊财产");
    const QString loans = "select string_agg(concat_ws('|', prop_no, cert_id, lend_date, norm_ret_date, rule_no_f, "
                          "lend_flag, location_f), '#' order by prop_no) from lend_lst where prop_no in ('P0000004','P0000025')";
    // The signature is calculated from the lend time and the copy as stored, so the expected value
    // uses the joined time and not the spaced one in the log.
    EXPECT_EQ(scalar(loans),
              "P0000004|D0001|" + at(-5, "10:00:00") + "|" + day(25) + "|0000000001|"
                  + basLTMore::LendSignature(at(-5, "10:00:00"), "P0000004") + "|01#P0000025|D0001|" + at(-1, "10:30:00")
                  + "|" + at(-1, "14:30:00") + "|0000000003|" + basLTMore::LendSignature(at(-1, "10:30:00"), "P0000025")
                  + "|" + scalar("select location from item where prop_no = 'P0000025'"));

    // a copy and a reader no rule names: the row fails and nothing is lent
    exec("delete from rule_comp");
    // The rules were changed behind the program's back, so the caches are loaded again before the
    // next replay.
    reloadCaches();
    import(writeLog("m_OffLTLog.txt", {"OL|" + day(-1) + " 11:30:00|R0000001|10000001|L01|0001"}), LogFormat::Offline);
    recovery::Recovery again(listing(true));
    const QList<RowOutcome> last = replayAll(again);
    // The three earlier rows are still listed. The new line is the latest in time, which puts it
    // at index 3.
    ASSERT_EQ(last.size(), 4);
    EXPECT_EQ(last[3].reason, "未匹配到规则");
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no = 'P0000001'"), "0");
}

// The overdue days, fine and suspension are worked out from the rule of the loan, as the offline
// line carries none of them. The suspend setting turns the amount into days instead of a fine, so
// each case has one or the other, or neither inside the grace.
TEST_F(RecoveryReplay, OfflineReturnsAreFinedOrSuspendedByTheLoansRule)
{
    // The setting is global to the program, so it is kept here and put back after the cases.
    const QString oldVolt = QString::number(basZE1Main::gintExceedVolt);
    // Ten days cost 0.10 each and later ones otherPrice: 15 days at 0.20 make 1.00 + 1.00 = 2.00.
    // Eleven days at 1.50 make 2.50, which rounds to 3 suspension days, while 1.49 makes 2.49 and
    // gives 2. Once past the grace, its 3 days are charged as well.
    const struct {
        const char *otherPrice;
        int returnedAfter;  // days after the due date
        int suspend;
        int overdue;
        const char *fine;  // exceed_fine_lst row, "" for none
        int days;          // suspension days, 0 for none
    } cases[] = {
        {"0.20", 15, 0, 15, "2.00", 0},
        {"0.20", 15, 1, 15, "", 2},
        {"1.50", 11, 1, 11, "", 3},  // 2.50
        {"1.49", 11, 1, 11, "", 2},  // 2.49
        {"0.20", 3, 0, 0, "", 0},    // inside the grace
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.otherPrice) + " +" + std::to_string(c.returnedAfter) + " suspend " + std::to_string(c.suspend));
        exec("update circ_rule set unfine_ext_days = 3, fst_fine_days = 10, fst_fine_price = 0.1, other_fine_price = "
             + QString::fromLatin1(c.otherPrice) + " where rule_no = '0000000001'");
        // Without this the replay could still reckon with the prices of the previous case.
        reloadCaches();
        basZE1Main::gintExceedVolt = c.suspend;
        // Each case starts from an empty staging table and no traces of the copy, so that the
        // listing has one row and the queries below find this case's rows alone.
        exec("truncate table circ_recover");
        exec("delete from exceed_fine_lst where prop_no = 'P0000004'");
        exec("delete from reader_volt_lst where prop_no = 'P0000004'");
        exec("delete from lend_lst where prop_no = 'P0000004'");
        exec("delete from lend_hist where prop_no_f = 'P0000004'");
        lent("P0000004", "D0001", at(-40, "10:00:00"), day(-20));
        // Counted from the due date of day -20: 15 days later is day -5. The line that uses it
        // names R0000099, who does not hold the copy; the loan is found through the copy.
        const QString back = day(-20 + c.returnedAfter);
        import(writeLog("f_OffLTLog.txt", {"OR|" + back + " 16:00:00|R0000099|10000004|L11|0002"}), LogFormat::Offline);
        recovery::Recovery rec(listing(true));
        const QList<RowOutcome> got = replayAll(rec);
        ASSERT_EQ(got.size(), 1);
        EXPECT_TRUE(got[0].passed) << got[0].reason.toStdString();
        EXPECT_EQ(scalar("select concat_ws('|', ret_date, excd_days, ret_wkr, code2) from lend_hist where prop_no_f = "
                         "'P0000004' and lend_date = '" + at(-40, "10:00:00") + "'"),
                  back + "16:00:00|" + QString::number(c.overdue) + "|0002|L11");
        // No fine row reads as an empty text, which matches the "" of the suspended and grace
        // cases.
        EXPECT_EQ(scalar("select fine_amt from exceed_fine_lst where prop_no = 'P0000004'"), c.fine);
        // The suspension is added to the return day: back on day -5 with 2 days ends on day -3. An
        // empty string stands for no suspension row.
        EXPECT_EQ(scalar("select froz_end_date from reader_volt_lst where prop_no = 'P0000004'"),
                  c.days ? QDate::fromString(back, "yyyy-MM-dd").addDays(c.days).toString("yyyy-MM-dd") : QString());
    }
    basZE1Main::gintExceedVolt = oldVolt.toInt();
    // a copy not on loan
    exec("truncate table circ_recover");
    import(writeLog("g_OffLTLog.txt", {"OR|" + day(-1) + " 16:00:00|R0000001|10000004|L01|0001"}), LogFormat::Offline);
    recovery::Recovery rec(listing(true));
    QStringList log;
    // value(0) gives a default outcome if nothing was replayed, so an empty listing fails this
    // comparison instead of reading past the end.
    EXPECT_EQ(replayAll(rec, &log).value(0).reason, "未匹配到借阅记录");
    EXPECT_EQ(log.size(), 1);
}

// Unlike an offline return, an online one brings its figures along: 18 days, 1.5 and 2 days are
// stored as written. Fine and suspension are both recorded here, although the rule calculation
// above yields one or the other.
TEST_F(RecoveryReplay, ReturnLinesPassTheirOwnFineAndSuspension)
{
    lent("P0000004", "D0001", at(-40, "10:00:00"), day(-20));
    import(writeLog("s_LTLog.txt", {"R|" + at(-2, "16:00:00") + "|D0001|P0000004|18|1.5/2||L01|0002"}));
    recovery::Recovery rec(listing());
    ASSERT_TRUE(replayAll(rec).value(0).passed);
    EXPECT_EQ(scalar("select excd_days || '|' || ret_date from lend_hist where prop_no_f = 'P0000004'"), "18|" + at(-2, "16:00:00"));
    EXPECT_EQ(scalar("select fine_amt || '|' || time_unit || '|' || norm_ret_date from exceed_fine_lst where prop_no = 'P0000004'"),
              "1.50|D|" + day(-20));
    // Returned on day -2 with 2 days of suspension, the reader is held until day 0, which is
    // today.
    EXPECT_EQ(scalar("select froz_end_date from reader_volt_lst where prop_no = 'P0000004' and punish_date = '"
                     + at(-2, "16:00:00") + "'"),
              day(0));
}

// Runs the two demo logs from the source tree through import and replay, one after the other.
// Their dates are fixed in the files, so unlike the other tests the expected row has literal
// times.
TEST_F(RecoveryReplay, TheDemoLogsStageAndReplayCleanly)
{
    // Removes loans of this copy that would otherwise appear in the joined result at the end.
    exec("delete from lend_hist where prop_no_f = 'P0000103'");
    const QString data = QStringLiteral(ZOVI_SOURCE_DIR "/tests/maintenance/data/");
    for (const auto &[name, format] : {std::pair{"demo_LTLog.txt", LogFormat::Online}, std::pair{"demo_OffLTLog.txt", LogFormat::Offline}}) {
        const QString copy = home() + "/DOC/" + name;
        QDir().mkpath(home() + "/DOC");
        // QFile::copy does not overwrite an existing file, so an old copy has to go first.
        QFile::remove(copy);  // the demo installation carries the offline one in its DOC folder
        ASSERT_TRUE(QFile::copy(data + name, copy)) << (data + name).toStdString();
        const recovery::ImportResult res = import(copy, format);
        EXPECT_EQ(res.imported, 2) << name;
        EXPECT_EQ(res.rejected, 0) << name;
        recovery::Recovery rec(listing(format == LogFormat::Offline));
        for (const RowOutcome &o : replayAll(rec))
            EXPECT_TRUE(o.passed && o.reason.isEmpty()) << name << " " << o.reason.toStdString();
    }
    // concat_ws leaves out nulls, so the offline loan, which has no attachment, shows four parts
    // where the online one shows five.
    EXPECT_EQ(scalar("select string_agg(concat_ws('|', cert_id_f, prop_no_f, lend_date, ret_date, attachment), '#' "
                     "order by lend_date) from lend_hist where prop_no_f in ('P0000103','P0000001') and lend_date like '2026-12-0%'"),
              "D0001|P0000103|2026-12-0109:15:00|2026-12-0516:20:00|光盘1张#S000113|P0000001|2026-12-0210:00:00|2026-12-0615:45:00");
}

// Two recoveries start from copies of one listing, so each still believes the rows undone after
// the other has written them. The row lock and the flag in the table, not the listing, have to
// keep the work from being done twice.
TEST_F(RecoveryReplay, TwoDesksReplayingOneListingWriteEachRowOnce)
{
    import(writeLog("t_LTLog.txt", {
        "L|" + at(-10, "10:00:00") + "|D0001|P0000004|" + day(20) + "|0000000001||L01|0001",
        "R|" + at(-2, "11:00:00") + "|D0001|P0000004|0|0/0||L01|0002",
    }));
    const QueryResult list = listing();
    recovery::Recovery mine(list), theirs(list);
    // the other desk is in the middle of the loan row
    PGconn *other = otherDesk();
    // "for update" locks the loan row until the rollback below. The replay must report the held
    // row as in use and go on to the next one instead of waiting for it.
    ASSERT_EQ(testsupport::runOn(other, "begin; select * from circ_recover where circ_remark like 'L|%' for update"), QString());
    QStringList log;
    const QList<RowOutcome> first = replayAll(mine, &log);
    EXPECT_FALSE(first[0].passed);
    EXPECT_TRUE(first[0].reason.startsWith("汇总记录正在使用，不能恢复：")) << first[0].reason.toStdString();
    // the held row has its line in the recovery log like every other failure
    EXPECT_TRUE(log.value(0).startsWith("汇总记录正在使用，不能恢复：")) << log.join('\n').toStdString();
    EXPECT_TRUE(log.value(0).endsWith(" | " + mine.listing().text(2, recovery::LRemark))) << log.join('\n').toStdString();
    EXPECT_FALSE(first[1].passed);  // its loan is not there yet
    // Ends the lock without changing the row, so the next replay finds it undone and free.
    testsupport::runOn(other, "rollback");
    // the other desk replays the same listing and writes both ...
    for (const RowOutcome &o : replayAll(theirs))
        EXPECT_TRUE(o.passed && o.counted) << o.reason.toStdString();
    // ... and this desk, going again over its listing, finds both done in the table
    for (const RowOutcome &o : replayAll(mine)) {
        // The listing of this desk is older than the other's work, so passing as already done
        // proves that the flag was read from the table.
        EXPECT_TRUE(o.passed);
        EXPECT_EQ(o.reason, "已恢复记录");
    }
    // A second writing of the loan would leave two history rows for the copy.
    EXPECT_EQ(scalar("select count(*) from lend_hist where prop_no_f = 'P0000004'"), "1");
}

// For a loan by the hour, excd_days holds hours and the fine row has unit H. Being 2 hours 40
// minutes late counts as 3, and 3 times 0.50 gives 1.50.
TEST_F(RecoveryReplay, OfflineHourReturnsCountTheHourBoundariesAsTheDesk)
{
    // short loan: 4 hours, no grace, 0.50 an hour; due 12:30, back at 15:10: three hours begun
    lent("P0000025", "D0001", at(-1, "08:30:00"), at(-1, "12:30:00"), "0000000003");
    import(writeLog("h_OffLTLog.txt", {"OR|" + day(-1) + " 15:10:00|R0000001|10000025|L01|0001"}), LogFormat::Offline);
    recovery::Recovery rec(listing(true));
    ASSERT_TRUE(replayAll(rec).value(0).passed);
    // The lend time in the condition picks the loan made above from whatever else the history
    // holds for this copy.
    EXPECT_EQ(scalar("select excd_days from lend_hist where prop_no_f = 'P0000025' and lend_date = '" + at(-1, "08:30:00") + "'"), "3");
    EXPECT_EQ(scalar("select fine_amt || '|' || time_unit from exceed_fine_lst where prop_no = 'P0000025' and ret_date = '"
                     + at(-1, "15:10:00") + "'"),
              "1.50|H");
}

// Two failures that arise during the replay itself: a row deleted since the listing, and a done
// mark the database refuses. Both are counted and logged, and the first does not stop the second.
TEST_F(RecoveryReplay, RowsGoneOrRefusedTheirMarkFailOnceWithTheirLogLine)
{
    import(writeLog("g_LTLog.txt", {
        "L|" + at(-10, "10:00:00") + "|D0001|P0000004|" + day(20) + "|0000000001||L01|0001",
        "L|" + at(-1, "10:00:00") + "|D0001|P0000025|" + day(0) + "|0000000003||L01|0001",
    }));
    recovery::Recovery rec(listing());
    // Listing rows 2 and 3 are the first two outcomes in time order. Their texts are kept to
    // delete the one row and to recognise both in the log.
    const QString gone = rec.listing().text(2, recovery::LRemark), refused = rec.listing().text(3, recovery::LRemark);
    // the first row cleared by another desk after the listing; the done mark of the second refused
    exec("delete from circ_recover where circ_remark = '" + gone + "'");
    exec("create function refuse_mark() returns trigger language plpgsql as $$ begin "
         "raise exception 'mark refused'; end $$");
    // Created after the import and the delete, and for updates alone, so staging is unaffected and
    // the first thing it blocks is the mark set after the loan was written.
    exec("create trigger refuse_mark before update on circ_recover for each row execute function refuse_mark()");
    QStringList log;
    const QList<RowOutcome> out = replayAll(rec, &log);
    ASSERT_EQ(out.size(), 2);
    EXPECT_FALSE(out[0].passed);
    EXPECT_TRUE(out[0].counted);
    EXPECT_EQ(out[0].reason, "汇总记录已不存在");
    EXPECT_FALSE(out[1].passed);
    // Both failures count, unlike rows found already done: here an attempt was made.
    EXPECT_TRUE(out[1].counted);
    // the window puts "恢复失败：" before the reason: the reason itself does not
    EXPECT_TRUE(out[1].reason.contains("mark refused")) << out[1].reason.toStdString();
    EXPECT_FALSE(out[1].reason.contains("恢复失败")) << out[1].reason.toStdString();
    ASSERT_EQ(log.size(), 2) << log.join('\n').toStdString();
    EXPECT_EQ(log[0], "汇总记录已不存在 | " + gone);
    // For this failure the log line adds the prefix itself, while the line for the vanished row
    // has none.
    EXPECT_EQ(log[1], "恢复失败：" + out[1].reason + " | " + refused);
    // the loan written before the refused mark is rolled back with it
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no = 'P0000025'"), "0");
}
