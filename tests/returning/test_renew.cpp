// The renewal by item barcode: the checks in their order with their messages, the new due date, the
// rows written, overrides, and the ending of expired suspensions.
#include "test_renew_fixture.h"

#include "circ/duedate.h"
#include "returning/renewrules.h"

#include <functional>

using namespace renewal;

// ---- the new due date, without a database ------------------------------------------------------

TEST(RenewDueDate, CountsFromTodayOrTheOldDueDateAndSkipsClosedDays)
{
    // One rule row: fst_renew_days 30, add_renew_days 15, renew_calc_flag per case.
    const auto rule = [](const QString &calcFlag) {
        // The one rule sits at row index 2, the index of the first data row in a QueryResult,
        // while ruleRow below names the same row as 0. Only the three cells set here differ from
        // an empty row.
        QueryResult r(1, 37);
        r.set(2, RuleFstRenewDays, 30);
        r.set(2, RuleAddRenewDays, 15);
        r.set(2, RuleRenewCalcFlag, calcFlag);
        return r;
    };
    // One closed period, from 8 to 9 June 2024 with both days included. It covers the date that 30
    // days from 10 May lead to, so the case using it has to move past both days.
    QueryResult closed(1, 4);
    closed.set(2, 0, QStringLiteral("2024-06-08"));
    closed.set(2, 1, QStringLiteral("2024-06-09"));
    closed.set(2, 2, 0);
    closed.set(2, 3, QStringLiteral("01"));
    struct Case {
        const char *name;
        // "1" counts from the old due date and "0" from today; with an empty flag the loan keeps
        // the date it has.
        QString calcFlag;
        // 0 picks the 30 days of a first renewal, 1 the 15 days of a later one.
        int renewTimes;
        QString dueDate, today;
        bool withClosedDays;
        QString expected;
    } cases[] = {
        {"first renewal from the old due date", "1", 0, "2024-05-10", "2024-05-08", false, "2024-06-09"},
        {"first renewal from today", "0", 0, "2024-05-10", "2024-05-08", false, "2024-06-07"},
        {"a later renewal adds add_renew_days", "1", 1, "2024-05-10", "2024-05-08", false, "2024-05-25"},
        {"an early renewal loses nothing with flag 1", "1", 0, "2024-05-10", "2024-05-01", false, "2024-06-09"},
        {"a new due date on a closed day moves on", "1", 0, "2024-05-10", "2024-05-08", true, "2024-06-10"},
        {"any other flag keeps the current due date", "", 0, "2024-05-10", "2024-05-08", false, "2024-05-10"},
    };
    for (const Case &c : cases) {
        // The closed days and opening times are globals that outlive a case, so each pass sets
        // both again. Otherwise the closed period of one case would shift the dates of the next.
        basLTFunc::gvarLocaCloseDays = c.withClosedDays ? closed : QueryResult();
        basLTFunc::gvarLocaOpenTimes = QueryResult();
        RuleOutcome rules;
        rules.ruleRow = 0;
        // The moved due date and the loan's own are equal here, so the expected dates hold
        // whichever of them the calculation starts from.
        rules.movedDueDate = c.dueDate;
        RenewLoan loan;
        loan.normRetDate = c.dueDate;
        loan.renewTimes = c.renewTimes;
        // Worked through: 2024-05-10 plus 30 days is 2024-06-09, and with the closed period it
        // becomes 2024-06-10. Counted from today, 2024-05-08 plus 30 is 2024-06-07. A later
        // renewal gives 2024-05-10 plus 15, which is 2024-05-25.
        EXPECT_EQ(NewDueDate(rule(c.calcFlag), rules, loan, c.today), c.expected) << c.name;
    }
    // Leaves no closed days to later tests in the same process, even if a case that uses them is
    // put last.
    basLTFunc::gvarLocaCloseDays = QueryResult();
}

// ---- each refusal in its order -------------------------------------------------------------------

struct Refusal {
    // Becomes the last part of the test's name, so it must be unique and hold only ASCII letters,
    // digits and underscores.
    const char *name;
    const char *barcode;
    std::function<void(RenewTest &)> setup;  // runs before the scan (fixture helpers through the test)
    // A function, not a string, because the cases are built before the fixture has a database to
    // ask. It runs after the renewal attempt and can read dates, code tables and rows as the setup
    // left them.
    std::function<QString(RenewTest &)> message;  // the one box expected
};

// A failing case names itself instead of printing its bytes.
inline void PrintTo(const Refusal &c, std::ostream *os) { *os << c.name; }

// The helpers are public because the setup and message lambdas of the cases are not members and
// reach them through a reference to the running test.
class RenewRefusal : public RenewTest, public ::testing::WithParamInterface<Refusal>
{
public:
    using DeskTest::setSysPara;
    // Locations and rules are served from tables loaded into memory, so a setup that changes them
    // by SQL has to call this afterwards or the renewal still sees the old rows. The assertion
    // leaves only this method when it fails, not the test.
    void reloadCaches() { ASSERT_EQ(basCodeFunc::LoadCodeTables(), 0); }
    // D0001's loan of 10000795, due in five days: renewable on the demo's day.
    void renewableD0001() { exec(QStringLiteral("update lend_lst set norm_ret_date='%1' where prop_no='P0000795'").arg(day(5))); }
    void giveD0001LoanTo(const char *certId)
    {
        // Brings the loan into the renewable period first. Left as it is, this loan is refused as
        // too early, so with the new date the refusal can be put down to the reader who receives
        // it.
        renewableD0001();
        exec(QStringLiteral("update lend_lst set cert_id='%1' where prop_no='P0000795'").arg(QLatin1String(certId)));
        // The open history row follows the loan to the new reader; finished loans of the same copy
        // keep theirs.
        exec(QStringLiteral("update lend_hist set cert_id_f='%1' where prop_no_f='P0000795' and ret_date is null")
                 .arg(QLatin1String(certId)));
    }
};

TEST_P(RenewRefusal, ShowsItsMessageAndWritesNothing)
{
    const Refusal &c = GetParam();
    // Cases with nullptr use the demo data unchanged; calling an empty std::function would throw.
    if (c.setup)
        c.setup(*this);
    // Taken after the setup, so its own updates don't count as a change. It spans all loans, not
    // just the scanned copy, and the fixed order makes the two strings comparable. concat treats a
    // null as empty text, so a loan with a null column still appears.
    const QString before = scalar(QStringLiteral("select string_agg(concat(prop_no,norm_ret_date,renew_times),',' "
                                                 "order by prop_no) from lend_lst"));
    platform::seam::clear();
    EXPECT_EQ(renewByBarcode(QString::fromLatin1(c.barcode)), -1);
    // Compares the whole list, so a second box fails the case just as a wrong message does.
    EXPECT_EQ(testsupport::boxTexts(), QStringList{c.message(*this)}) << boxes();
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(concat(prop_no,norm_ret_date,renew_times),',' "
                                    "order by prop_no) from lend_lst")),
              before);
    EXPECT_EQ(renewLogs(), 0);
    // No lock is left behind.
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// Casts down to RenewRefusal because Refusal is declared before that class and can only name
// RenewTest. The cast is valid as long as only RenewRefusal tests run these cases. Several
// statements may be given, separated by semicolons, but a comma outside parentheses would split
// the macro's argument.
#define FIX(body) [](RenewTest &t_) { auto &t = static_cast<RenewRefusal &>(t_); body; }
#define TEXT(expr) [](RenewTest &t_) -> QString { auto &t = static_cast<RenewRefusal &>(t_); (void)t; return expr; }

// Neighbouring cases often share a copy to show which check comes first. 10000001 is refused as on
// the shelf; with its lend flag set to 1 it gets past that check and fails for want of a loan row.
// 10000024 is refused as overdue until its due date is moved to tomorrow at 14:00, and only then
// as an hour loan. A new case must pass every check before its own, or an earlier message appears
// instead.
INSTANTIATE_TEST_SUITE_P(
    InOrder, RenewRefusal,
    ::testing::Values(
        Refusal{"WorkerRoot", "10000795", FIX(basLibCommon::gstrWkrNo = QStringLiteral("ROOT"); (void)t),
                TEXT(QStringLiteral("正在使用ROOT用户进行流通处理，建议更换其它用户。"))},
        Refusal{"NoSuchBarcode", "99999999", nullptr, TEXT(RenewTest::shownText("ELT130"))},
        // D0041's east-campus copy: parameter 7 off, or a campus that parameter 7 finds the desk's own
        Refusal{"LocationNotServedHere", "10000043", FIX(t.setSysPara("7", "0")),
                TEXT(RenewTest::shownText(QStringLiteral("ELT111东校区流通台\r\n（馆藏地：东校区图书借阅室）")))},
        Refusal{"LocationNotServedHereOnTheDesksCampus", "10000043",
                FIX(t.setSysPara("7", "1");
                    t.exec("update location_lst set location_property = (select location_property from location_lst "
                           "where location = 'L01') where location = '11'");
                    t.reloadCaches()),
                TEXT(RenewTest::shownText(QStringLiteral("ELT111东校区流通台\r\n（馆藏地：东校区图书借阅室）")))},
        Refusal{"CopyOnTheShelf", "10000001", nullptr,
                TEXT(QStringLiteral("该书在出借时遗漏处理,不需续借,流通状态:在馆"))},
        Refusal{"CopyStateNot41", "10000030", nullptr,
                TEXT(RenewTest::shownText(QStringLiteral("ELT141") + basCodeFunc::GetBookStatName("3C")))},
        Refusal{"NoLoanRow", "10000001", FIX(t.exec("update item set book_lend_flag='1' where bar_code='10000001'")),
                TEXT(RenewTest::shownText("ELT101"))},
        Refusal{"ReaderDeregistered", "10000795", FIX(t.giveD0001LoanTo("D0008")),
                TEXT(RenewTest::shownText(QStringLiteral("ELT102") + t.scalar("select redr_del_day from reader where cert_id='D0008'")))},
        Refusal{"CardSuspended", "10000795", FIX(t.giveD0001LoanTo("D0007")), TEXT(RenewTest::shownText("ELT173"))},
        // D0005 left with only his lost card
        Refusal{"CardLost", "10000795",
                FIX(t.giveD0001LoanTo("D0005"); t.exec("update reader_cert set cert_flag='0' where redr_cert_id='R9000005'")),
                TEXT(RenewTest::shownText(QStringLiteral("ELT104")
                                          + t.scalar("select lose_date from cert_loss where redr_cert_id='R0000005'")))},
        Refusal{"CardExpired", "10000795", FIX(t.giveD0001LoanTo("D0004")),
                TEXT(RenewTest::shownText(QStringLiteral("ELT105(%1-%2)").arg(t.day(-700), t.day(-30))))},
        Refusal{"SuspensionRunning", "10000795", FIX(t.giveD0001LoanTo("D0010")), TEXT(RenewTest::shownText("ELT106"))},
        Refusal{"DebtOverTheLimit", "10000795", FIX(t.giveD0001LoanTo("D0011")),
                TEXT(RenewTest::shownText(QStringLiteral("ELT107") + basCodeFunc::gvarReaderType.text(2, 4)))},
        Refusal{"LossRegisteredInAdvance", "10000795", FIX(t.giveD0001LoanTo("D0020")),
                TEXT(RenewTest::shownText("ELT184"))},
        Refusal{"LendingGradeTooLow", "10000795",
                FIX(t.renewableD0001(); t.exec("update call_no_lst set lend_grd='3' where call_no='TP312/8'")),
                TEXT(RenewTest::shownText("ELT1443"))},
        Refusal{"Overdue", "10000002", nullptr, TEXT(RenewTest::shownText("ELT142"))},
        Refusal{"RecalledCopy", "10000005", nullptr, TEXT(RenewTest::shownText("ELT143"))},
        Refusal{"HourLoanPastDueMeetsOverdueFirst", "10000024", nullptr, TEXT(RenewTest::shownText("ELT142"))},
        Refusal{"HourLoan", "10000024",
                FIX(t.exec(QStringLiteral("update lend_lst set norm_ret_date='%1' where prop_no='P0000024'")
                               .arg(t.day(1) + "14:00:00"))),
                TEXT(RenewTest::shownText("ELT145"))},
        Refusal{"ReservationsWaiting", "10000006", nullptr, TEXT(RenewTest::shownText("ELT117"))},
        Refusal{"NoRuleApplies", "10000795",
                FIX(t.renewableD0001(); t.exec("delete from rule_comp"); t.reloadCaches()),
                TEXT(RenewTest::shownText("ELT150"))},
        Refusal{"RuleAllowsNoRenewal", "10000795",
                FIX(t.renewableD0001(); t.exec("update circ_rule set renew_ysno='0' where rule_no='0000000001'");
                    t.reloadCaches()),
                TEXT(RenewTest::shownText("ELT147"))},
        Refusal{"RenewedToTheMaximum", "10000714", nullptr, TEXT(RenewTest::shownText("ELT1482"))},
        Refusal{"TooEarly", "10000795", nullptr, TEXT(RenewTest::shownText(QStringLiteral("ELT149") + t.day(28)))},
        Refusal{"AnotherLoanOverdue", "10000311", nullptr, TEXT(RenewTest::shownText("ELT151"))},
        Refusal{"AnotherCopyInAnAbnormalState", "10000795",
                FIX(t.renewableD0001(); t.exec("update lend_lst set cert_id='D0001' where prop_no='P0000030'")),
                TEXT(RenewTest::shownText("ELT152"))},
        Refusal{"SignatureDoesNotMatch", "10000712",
                FIX(t.exec(QStringLiteral("update lend_lst set norm_ret_date='%1' where prop_no='P0000712'").arg(t.day(5)))),
                TEXT(RenewTest::shownText("ELT183"))}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });
