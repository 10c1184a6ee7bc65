// A returned copy lent at once on a fetch request: the silent checks of each requester, the queue
// walked in order, the hand-over loan and what it writes, and the returns at another library.
#include "../returning/test_return_fixture.h"
#include "ownrows.h"

#include "lending/relegatejob.h"
#include "reservations/pregplace.h"
#include "reservations/register.h"

#include <QLabel>
#include <QPushButton>
#include <chrono>
#include <thread>

using namespace basLibCommon;

namespace {

class FetchTest : public ReturnTest
{
protected:
    void SetUp() override
    {
        ReturnTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        reservations::Register();
        handOversOwn();  // the return fixture turns them off
        // D0026's loan comes back; readers without loans, debts or violations ask for its title
        prop = scalar("select prop_no from item where bar_code='10000024'");
        title = scalar("select call_no from item where prop_no='" + prop + "'");
        location = scalar("select location from item where prop_no='" + prop + "'");
        const QString clean = scalar(
            "select string_agg(cert_id, ',' order by cert_id) from (select r.cert_id from reader r where "
            "r.redr_flag <> '0' and coalesce(r.volt_flag,0) = 0 and coalesce(r.debt_flag,0) = 0 and r.redr_type_code = "
            "(select redr_type_code from reader where cert_id='D0026') and exists (select 1 from reader_cert c where "
            "c.cert_id = r.cert_id and c.cert_flag = '1' and c.end_date >= '" + day(0) + "' and c.bgn_date <= '" + day(0)
            + "') and not exists (select 1 from lend_lst l where l.cert_id = r.cert_id) and not exists (select 1 from "
            "preg_arri_lst a where a.cert_id = r.cert_id) and r.cert_id <> 'D0026' order by r.cert_id limit 3) x");
        readers = clean.split(u',');
        ASSERT_EQ(readers.size(), 3) << qPrintable(clean);
        // copies of the title on the shelf beyond what the rule keeps
        exec("update circ_rule set keep_book_qty = 0");
        reloadCaches();
    }

    void request(int no, const QString &cert, const QString &key)
    {
        exec(QStringLiteral("insert into relegate_lst (relegate_no, call_no, location, cert_id, relegate_date, "
                            "relegate_end_date, relegate_keep_days, relegate_location, rele_key_no, rele_send_addr, "
                            "relegate_flag) values (%1, '%2', '%3', '%4', '%5', '%6', 5, 'L01', '%7', '送到三楼', '0')")
                 .arg(no)
                 .arg(title, location, cert, day(-1) + QStringLiteral("10:00:00"), day(10), key));
    }

    QString prop, title, location;
    QStringList readers;
};
}

// One silent refusal per case: the requester is passed over and nothing is shown.
TEST_F(FetchTest, RequesterChecksRefuseSilently)
{
    const QString a = readers[0];
    struct Case {
        const char *name;
        QString setup, undo;
    } cases[] = {
        {"no valid card", "update reader_cert set cert_flag='3' where cert_id='" + a + "' and cert_flag='1'",
         "update reader_cert set cert_flag='1' where cert_id='" + a + "' and cert_flag='3'"},
        {"reader stopped", "update reader set redr_flag='0' where cert_id='" + a + "'",
         "update reader set redr_flag='1' where cert_id='" + a + "'"},
        {"card out of validity",
         "update reader_type set chk_validity_period='1'; update reader_cert set end_date='" + day(-1)
             + "' where cert_id='" + a + "'",
         "update reader_cert set end_date='" + day(300) + "' where cert_id='" + a + "'"},
        {"open violation",
         "update reader set volt_flag=1 where cert_id='" + a + "'; insert into reader_volt_lst (cert_id, punish_date, "
         "volt_code, volt_deal_flag, resp_wkr) values ('" + a + "', '" + day(-1) + "09:00:00', '01', '2', '0001')",
         "update reader set volt_flag=0 where cert_id='" + a + "'; delete from reader_volt_lst where cert_id='" + a + "'"},
        {"debt", "update reader set debt_flag=999 where cert_id='" + a + "'",
         "update reader set debt_flag=0 where cert_id='" + a + "'"},
        {"overdue loan",
         "insert into lend_lst (prop_no, cert_id, lend_date, norm_ret_date) select prop_no, '" + a + "', '" + day(-40)
             + "09:00:00', '" + day(-1) + "' from item where bar_code='10000001'",
         "delete from lend_lst where cert_id='" + a + "'"},
        {"loaned copy not lendable",
         "insert into lend_lst (prop_no, cert_id, lend_date, norm_ret_date) select prop_no, '" + a + "', '" + day(-4)
             + "09:00:00', '" + day(20) + "' from item where bar_code='10000001'; update item set book_stat_code='42' "
             "where bar_code='10000001'",
         "delete from lend_lst where cert_id='" + a + "'; update item set book_stat_code='41' where bar_code='10000001'"},
        {"loan limit", "update reader_type set max_lend_qty=0 where redr_type_code=(select redr_type_code from reader "
                       "where cert_id='" + a + "')",
         "update reader_type set max_lend_qty=10"},
    };
    lending::RelegateJob job(prop, lending::RelegateDesk::fromGlobals());
    job.now = day(0) + QStringLiteral("12:00:00");
    job.today = day(0);
    for (const Case &c : cases) {
        exec(c.setup);
        basCodeFunc::LoadCodeTables();
        EXPECT_EQ(job.CheckRequester(a), -1) << c.name;
        EXPECT_FALSE(job.refusal.isEmpty()) << c.name;
        exec(c.undo);
        basCodeFunc::LoadCodeTables();
        EXPECT_EQ(job.CheckRequester(a), 0) << c.name << " undone: " << qPrintable(job.refusal);
    }
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
    EXPECT_FALSE(gblnInTrans);
}

// Three requests, the first requester over his debt limit: the second is served, with his loan, the
// fetched-copy row, the copy's mark, his requests for the title closed at every location and the queue
// behind him moved up; the notice names him.
TEST_F(FetchTest, ReturnLendsTheCopyToTheFirstRequesterWhoPasses)
{
    // the demo's own workload counters of worker 0001 stay; the test counts what it adds
    exec(testsupport::markRows("wkr_job_qty"));
    exec("update reader set debt_flag=999 where cert_id='" + readers[0] + "'");
    request(1, readers[0], "K1");
    request(2, readers[1], "K2");
    request(3, readers[2], "K3");
    exec("insert into relegate_lst (relegate_no, call_no, location, cert_id, relegate_end_date, relegate_flag) values "
         "(1, '" + title + "', '02', '" + readers[1] + "', '" + day(10) + "', '0')");
    QString shownCert, shownMsg;
    platform::seam::queueDialog([&](QDialog *d) {
        shownMsg = d->findChild<QLabel *>(QStringLiteral("lblMsg"))->text();
        shownCert = d->findChild<QLabel *>(QStringLiteral("lblCert"))->text();
        d->accept();
    });
    ASSERT_EQ(scan(QStringLiteral("10000024")), 0) << boxes();

    const QString b = readers[1];
    EXPECT_EQ(scalar("select concat_ws('|', cert_id, rule_no_f is not null, resp_wkr) from lend_lst where prop_no='"
                     + prop + "'"),
              b + "|t|0001");
    EXPECT_EQ(scalar("select concat_ws('|', preg_flag, rele_flag, copy_flag, code1) from lend_hist where prop_no_f='"
                     + prop + "' and ret_date is null"),
              QStringLiteral("0|1|0|L01"));
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no='" + prop + "'"), QStringLiteral("3"));
    EXPECT_EQ(scalar("select concat_ws('|', cert_id, relegate_end_flag, relegate_noti_date, relegate_lend_date is null, "
                     "relegate_ret_date is null, relegate_ret_location is null, relegate_location, "
                     "relegate_find_location, rele_key_no, rele_send_addr) from relegate_arri_lst where prop_no='"
                     + prop + "'"),
              b + "|1|" + day(0) + "|t|t|t|L01|L01|K2|送到三楼");
    EXPECT_EQ(scalar("select string_agg(cert_id || ':' || location || ':' || relegate_no || relegate_flag, ',' order by "
                     "location, relegate_no) from relegate_lst where call_no='" + title + "'"),
              readers[0] + ":" + location + ":10," + b + ":" + location + ":21," + readers[2] + ":" + location + ":20,"
                  + b + ":02:11");
    EXPECT_EQ(scalar("select count(*) from " + testsupport::rowsSinceMark("wkr_job_qty") + " where job_type='401'"),
              QStringLiteral("1"));
    EXPECT_EQ(shownMsg, QStringLiteral("该书被委托，请上委托书架！"));
    EXPECT_EQ(shownCert, b);
    EXPECT_EQ(scalar("select string_agg(cert_id, ',') from log_detl where log_type='44002'"), b);
    EXPECT_FALSE(gblnInTrans);
}

// The copy already lent on a fetch request stops the walk: nobody is tried after the first.
TEST_F(FetchTest, CopyThatCanGoToNobodyStopsTheWalk)
{
    request(1, readers[0], "K1");
    request(2, readers[1], "K2");
    lending::RelegateJob job(prop, lending::RelegateDesk::fromGlobals());
    job.now = day(0) + QStringLiteral("12:00:00");
    job.today = day(0);
    exec("update item set book_lend_flag='3' where prop_no='" + prop + "'");
    exec("delete from lend_lst where prop_no='" + prop + "'");
    EXPECT_EQ(job.run(), -1);
    EXPECT_EQ(job.requester.certId, readers[0]);
    EXPECT_EQ(scalar("select count(*) from relegate_arri_lst where prop_no='" + prop + "'"), QStringLiteral("0"));
}

// Returned at the other campus without a fetched-copy row: one "8" row and its log line, whether or not
// someone takes the copy; nobody does, so staff are told where it belongs.
TEST_F(FetchTest, OtherLibraryReturnIsPutOnRecord)
{
    setSysPara(QStringLiteral("7"), QStringLiteral("1"));
    basZE1Main::gintShowReleRet = 1;
    exec("update location_lst set ret_location='L11,L01' where location='11'");
    reloadCaches();
    // the worker may take back the other campus's copies
    QueryResult &rights = basLibCommon::gvarUserAuth;
    QueryResult more(rights.recordCount() + 1, 1);
    more.set(0, 0, QStringLiteral("modu_code"));
    for (int r = 2; r < rights.recordCount() + 2; ++r)
        more.set(r, 0, rights.text(r, 0));
    more.set(rights.recordCount() + 2, 0, QStringLiteral("4028"));
    rights = more;
    const QString east = scalar("select prop_no from item where location='11' and book_lend_flag='0' limit 1");
    const QString eastBar = scalar("select bar_code from item where prop_no='" + east + "'");
    lendDirect(east, readers[0], day(-2) + "09:00:00", day(20), scalar("select min(rule_no) from circ_rule"));
    ASSERT_EQ(scan(eastBar), 0) << boxes();
    EXPECT_EQ(scalar("select concat_ws('|', cert_id, relegate_end_flag, relegate_lend_date, relegate_ret_date, "
                     "relegate_ret_location, resp_wkr) from relegate_arri_lst where prop_no='" + east + "'"),
              readers[0] + "|8|" + day(0) + "|" + day(0) + "|L01|0001");
    EXPECT_EQ(scalar("select string_agg(data3, ',') from log_detl where log_type='44002'"),
              QStringLiteral("异地归还补充委托划到记录"));
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("该书属于其他校区:") + basLTMore::GetCampusField(QStringLiteral("2"), 0)
                                              + QStringLiteral("  ") + basCodeFunc::GetLocationName(QStringLiteral("11")));
}

// The requester collects the copy: the hand-over loan becomes his loan from now, signed anew; a second
// collection finds no hand-over loan and changes nothing.
TEST_F(FetchTest, CollectingTurnsTheHandOverLoanIntoTheReadersLoan)
{
    const QString free = scalar("select prop_no from item where book_lend_flag='0' and book_stat_code='41' and "
                                "location='01' order by prop_no limit 1");
    const QString r = readers[0];
    const QString handOver = day(-1) + QStringLiteral("11:00:00");
    ASSERT_EQ(LIB_DB_CallProc("LT_lendbook_new " + SqlStr(r) + "," + SqlStr(free) + ",'" + day(20)
                              + "','0000000001','','0001','0','1','0','L01','" + handOver + "','x'"),
              0);
    exec("update item set book_lend_flag='3' where prop_no='" + free + "'");
    exec("insert into relegate_arri_lst (cert_id, prop_no, relegate_arri_date, relegate_end_flag) values ('" + r
         + "', '" + free + "', '" + handOver + "', '1')");

    const QString now = day(0) + QStringLiteral("12:00:00");
    const QString sig = basLTMore::LendSignature(now, free);
    const QString call = "LT_lendbook_rele " + SqlStr(r) + "," + SqlStr(free) + ",'" + day(30) + "','0000000002','',"
        + "'0002','L01','" + now + "','" + handOver + "'," + SqlStr(sig) + ",''";
    ASSERT_EQ(LIB_DB_CallProc(call), 0) << qPrintable(gudtDbError.ErrDesc);
    EXPECT_EQ(scalar("select concat_ws('|', lend_date, norm_ret_date, rule_no_f, resp_wkr) from lend_lst where prop_no='"
                     + free + "'"),
              now + "|" + day(30) + "|0000000002|0002");
    EXPECT_EQ(basLTMore::VerifyLendSignature(free, scalar("select lend_date from lend_lst where prop_no='" + free + "'"),
                                             scalar("select lend_flag from lend_lst where prop_no='" + free + "'")),
              0);
    EXPECT_EQ(scalar("select string_agg(lend_date || ' ' || rele_flag, ',') from lend_hist where prop_no_f='" + free
                     + "' and ret_date is null"),
              now + " 1");
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no='" + free + "'"), QStringLiteral("1"));
    EXPECT_EQ(scalar("select relegate_end_flag || ' ' || relegate_lend_date from relegate_arri_lst where prop_no='"
                     + free + "'"),
              "3 " + day(0));

    EXPECT_EQ(LIB_DB_CallProc(call), -1);
    ClearDbError();
    EXPECT_EQ(scalar("select lend_date from lend_lst where prop_no='" + free + "'"), now);
}

// The first requester is held by another desk: this desk waits for it, passes him over and serves the
// next request.
TEST_F(FetchTest, RequesterLockedByAnotherDeskIsWaitedForThenPassedOver)
{
    request(1, readers[0], "K1");
    request(2, readers[1], "");
    exec("update relegate_lst set relegate_date = null, rele_key_no = null where cert_id='" + readers[1] + "'");
    ASSERT_EQ(testsupport::runOn(otherDesk(), "begin; select * from reader where cert_id='" + readers[0] + "' for update"),
              QString());
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        testsupport::runOn(otherDesk(), QStringLiteral("commit"));
    });
    platform::seam::queueDialog([](QDialog *d) { d->accept(); });
    const int result = scan(QStringLiteral("10000024"));
    release.join();
    ASSERT_EQ(result, 0) << boxes();
    EXPECT_EQ(scalar("select cert_id from lend_lst where prop_no='" + prop + "'"), readers[1]);
    EXPECT_EQ(scalar("select coalesce(relegate_date, '-') || coalesce(rele_key_no, '-') from relegate_arri_lst "
                     "where prop_no='" + prop + "'"),
              QStringLiteral("--"));
    EXPECT_EQ(scalar("select relegate_flag from relegate_lst where cert_id='" + readers[0] + "'"), QStringLiteral("0"));
    EXPECT_FALSE(gblnInTrans);
}

// Another desk is storing a reservation of another title for the first requester: the copy is lent to
// him all the same, at once and without a word.
TEST_F(FetchTest, RequesterBeingReservedForAtAnotherDeskIsServed)
{
    request(1, readers[0], "K1");
    request(2, readers[1], "K2");
    const QString other = QStringLiteral("I247.5/Z9004");
    ASSERT_NE(title, other);
    ASSERT_EQ(LIB_DB_Execute("set lock_timeout = '200ms'"), 0);  // a wait fails instead of hanging
    ASSERT_EQ(testsupport::runOn(otherDesk(), "begin; " + reservations::PregReaderLockSql(readers[0])
                                                  + "; call LT_pregbook('" + other + "','" + readers[0]
                                                  + "','01','2030-01-01',7,'2','0002','01','',NULL,NULL)"),
              QString());
    platform::seam::queueDialog([](QDialog *d) { d->accept(); });
    const int result = scan(QStringLiteral("10000024"));
    testsupport::runOn(otherDesk(), QStringLiteral("commit"));
    ASSERT_EQ(result, 0) << boxes();
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
    EXPECT_EQ(scalar("select cert_id from lend_lst where prop_no='" + prop + "'"), readers[0]);
    EXPECT_EQ(scalar("select relegate_flag from relegate_lst where cert_id='" + readers[1] + "'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("select count(*) from preg_lst where preg_flag = '0' and cert_id='" + readers[0] + "'"),
              QStringLiteral("1"));
}

// The returning reader had the copy fetched for him: his lent row becomes "4" at the return and "6" once
// the copy goes on to the next requester; an earlier row of his, returned today too, stays "4".
TEST_F(FetchTest, CopyGoingOnMarksOnlyTheRowThisReturnClosed)
{
    exec("insert into relegate_arri_lst (cert_id, prop_no, relegate_arri_date, relegate_ret_date, relegate_end_flag) "
         "values ('D0026', '" + prop + "', '" + day(-9) + "09:00:00', '" + day(0) + "', '4'), "
         "('D0026', '" + prop + "', '" + day(-2) + "09:00:00', NULL, '3')");
    request(1, readers[0], "K1");
    platform::seam::queueDialog([](QDialog *d) { d->accept(); });
    ASSERT_EQ(scan(QStringLiteral("10000024")), 0) << boxes();
    EXPECT_EQ(scalar("select cert_id from lend_lst where prop_no='" + prop + "'"), readers[0]);
    EXPECT_EQ(scalar("select string_agg(relegate_end_flag || coalesce(relegate_ret_date, '-'), ',' order by "
                     "relegate_arri_date) from relegate_arri_lst where cert_id='D0026'"),
              "4" + day(0) + ",6" + day(0));
}

// The location group's limit is the one refusal that is told: without a supervisor's override the
// requester is passed over with its message, and the next one is served.
TEST_F(FetchTest, GroupLimitIsToldAndPassedOverWithoutAnOverride)
{
    exec("update group_rule_comp set max_lend_qty = 1 where r_group_id = 'G01'");
    reloadCaches();
    lendDirect(scalar("select prop_no from item where bar_code='10000001'"), readers[0], day(-1) + "09:00:00", day(29),
               QStringLiteral("0000000001"));
    request(1, readers[0], "K1");
    request(2, readers[1], "K2");
    platform::seam::queueDialog([](QDialog *d) { d->accept(); });
    ASSERT_EQ(scan(QStringLiteral("10000024")), 0) << boxes();
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("已达该虚拟分馆(G01)最大册数")});
    EXPECT_EQ(scalar("select cert_id from lend_lst where prop_no='" + prop + "'"), readers[1]);
}

// A supervisor signs off the return (its loan signature does not match); the requester is at his
// location group's limit. The hand-over is his loan, not the return: it asks for a sign-off of its own.
// Refused, the copy stays on the shelf and the return's override is the only one on record; given, he
// has the copy and the hand-over's override is logged with it.
TEST_F(FetchTest, HandOverAfterASignedOffReturnAsksForItsOwnSignOff)
{
    exec("update group_rule_comp set max_lend_qty = 1 where r_group_id = 'G01'");
    reloadCaches();
    const QString rule = scalar("select rule_no_f from lend_lst where prop_no='" + prop + "'");
    lendDirect(scalar("select prop_no from item where bar_code='10000001'"), readers[0], day(-1) + "09:00:00", day(29),
               QStringLiteral("0000000001"));
    request(1, readers[0], "K1");
    const QString groupLimit = QStringLiteral("已达该虚拟分馆(G01)最大册数");
    for (const bool handOverSigned : {false, true}) {
        SCOPED_TRACE(handOverSigned ? "hand-over signed off" : "hand-over refused");
        if (handOverSigned) {  // D0026 has the copy again
            lendDirect(prop, QStringLiteral("D0026"), day(-3) + "09:00:00", day(20), rule);
            exec("delete from log_detl");
        }
        exec("update lend_lst set lend_flag = 'forged' where prop_no='" + prop + "'");
        adm->m_blnCheckAdmAuth = true;
        adm->m_blnAdmAuth = false;
        platform::seam::clear();
        QStringList asked;  // the reasons the override dialog gave, then any other window
        const auto supervisor = [&](bool signs) {
            return [&asked, signs](QDialog *d) {
                auto *a = qobject_cast<frmAdmAuth *>(d);
                if (!a) {
                    asked << d->metaObject()->className();
                    d->accept();
                    return;
                }
                asked << a->lblMessage->text();
                if (!signs) {
                    a->cmdCancel->click();
                    return;
                }
                a->txtUserID->setText(QStringLiteral("0002"));
                a->txtPassword->setText(QStringLiteral("2222"));
                a->cmdOK->click();
            };
        };
        platform::seam::queueDialog(supervisor(true));
        platform::seam::queueDialog(supervisor(handOverSigned));
        platform::seam::queueDialog([&asked](QDialog *d) {
            asked << d->metaObject()->className();
            d->accept();
        });
        ASSERT_EQ(scan(QStringLiteral("10000024")), 0) << boxes();
        EXPECT_EQ(asked.value(1), groupLimit) << asked.join(u'|').toStdString();
        EXPECT_EQ(scalar("select concat_ws('|', (select cert_id from lend_lst where prop_no='" + prop
                         + "'), (select book_lend_flag from item where prop_no='" + prop + "'))"),
                  handOverSigned ? readers[0] + "|3" : QStringLiteral("0"));
        EXPECT_EQ(scalar("select relegate_flag from relegate_lst where cert_id='" + readers[0] + "'"),
                  handOverSigned ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(testsupport::boxTexts().contains(groupLimit), !handOverSigned) << boxes();
        // the return's remark (its overdue fine) comes before its override mark
        EXPECT_EQ(scalar("select string_agg(log_type || ':' || cert_id || ':' || right(data3, 4), ',' order by rowid) "
                         "from log_detl where data3 like '%越权%'"),
                  handOverSigned ? QStringLiteral("41002:D0026:越权归还,44002:") + readers[0] + QStringLiteral(":越权借出")
                                 : QStringLiteral("41002:D0026:越权归还"));
        EXPECT_FALSE(gblnInTrans);
    }
}

// A type with a deposit ratio: each requester's own ceiling against his loans' prices plus this copy.
// The first is one fen over and passed over; the second reaches his ceiling exactly and is served.
TEST_F(FetchTest, RequesterOverHisOwnPriceCeilingIsPassedOver)
{
    exec("update reader_type set deposit_ratio = 1.5 where redr_type_code = (select redr_type_code from reader "
         "where cert_id = 'D0026')");
    reloadCaches();
    exec("update item set price = '20.00' where prop_no = '" + prop + "'");
    exec("update reader set deposit = 20 where cert_id in ('" + readers[0] + "', '" + readers[1] + "')");
    const QString rule = scalar("select min(rule_no) from circ_rule");
    lendDirect(QStringLiteral("P0000001"), readers[0], day(-1) + "09:00:00", day(20), rule);
    lendDirect(QStringLiteral("P0000004"), readers[1], day(-1) + "09:00:00", day(20), rule);
    exec("update item set price = '10.01' where prop_no = 'P0000001'");
    exec("update item set price = '10.00' where prop_no = 'P0000004'");
    request(1, readers[0], "K1");
    request(2, readers[1], "K2");
    platform::seam::queueDialog([](QDialog *d) { d->accept(); });
    ASSERT_EQ(scan(QStringLiteral("10000024")), 0) << boxes();
    EXPECT_EQ(scalar("select cert_id from lend_lst where prop_no='" + prop + "'"), readers[1]);
    EXPECT_EQ(scalar("select relegate_flag from relegate_lst where cert_id='" + readers[0] + "'"), QStringLiteral("0"));
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
    EXPECT_FALSE(gblnInTrans);
}

// The hand-over is not stored without its workload count: a refused "401" takes it back, says so, and
// the copy stays returned on the shelf.
TEST_F(FetchTest, RefusedWorkloadCountTakesTheHandOverBack)
{
    exec("create function refuse_401() returns trigger language plpgsql as $$ begin "
         "if new.job_type = '401' then raise exception 'workload refused'; end if; return new; end $$");
    exec("create trigger refuse_401 before insert or update on wkr_job_qty for each row execute function refuse_401()");
    request(1, readers[0], "K1");
    ASSERT_EQ(scan(QStringLiteral("10000024")), 0) << boxes();
    EXPECT_FALSE(testsupport::boxTexts().isEmpty());
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no='" + prop + "'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("select count(*) from relegate_arri_lst where prop_no='" + prop + "'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no='" + prop + "'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("select relegate_flag from relegate_lst where cert_id='" + readers[0] + "'"), QStringLiteral("0"));
    EXPECT_EQ(w->vsRet->text(1, 1), QStringLiteral("10000024"));
    EXPECT_FALSE(gblnInTrans);
}
