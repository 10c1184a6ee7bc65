// The fetch-request lend at a return against the desk's own lend: the same lending-grade rule on both,
// and the requester's lock, which holds his card as well as his reader row.
#include "lendfixture.h"

#include "circ/circrule.h"
#include "lending/relegatejob.h"

#include <QElapsedTimer>
#include <chrono>
#include <thread>

namespace {
class FetchLend : public LendTest
{
protected:
    void SetUp() override
    {
        LendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // S000032 asks for the title of 10000001 and 10000004 (U4/1 at 01)
        exec("insert into relegate_lst (relegate_no, call_no, location, cert_id, relegate_date, relegate_end_date, "
             "relegate_keep_days, relegate_location, rele_key_no, rele_send_addr, relegate_flag) values (1, 'U4/1', "
             "'01', 'S000032', '" + day(-1) + "10:00:00', '" + day(10) + "', 5, 'L01', 'K1', '', '0')");
    }
    // The job of a return of the copy with the barcode.
    lending::RelegateJob relegate(const QString &barcode)
    {
        return lending::RelegateJob(scalar("select prop_no from item where bar_code = '" + barcode + "'"),
                                    lending::RelegateDesk::fromGlobals());
    }
};
}

// Grades are text codes: "10" is below "9". A copy the desk refuses must not be handed over at a return,
// and one the desk lends must not be held back.
TEST_F(FetchLend, LendingGradesCompareAlikeAtTheDeskAndAtAReturn)
{
    const struct {
        const char *reader, *title;
        bool below;
    } cases[] = {
        {"10", "9", true},
        {"9", "10", false},  // the last case lends: its copy goes out
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("reader ") + c.reader + ", title " + c.title);
        exec(QStringLiteral("update reader set lend_grd = '%1' where cert_id = 'S000032'").arg(c.reader));
        exec(QStringLiteral("update call_no_lst set lend_grd = '%1' where call_no = 'U4/1'").arg(c.title));

        platform::seam::clear();
        lending::LendJob desk = job("S000032", "10000001");
        const int checked = desk.checkItem();
        EXPECT_EQ(checked < 0, c.below);
        EXPECT_EQ(boxes(), c.below ? shown(QStringList{QStringLiteral("ELT115") + c.title}) : QStringList());
        basLibCommon::DbRollback();

        platform::seam::clear();
        lending::RelegateJob atReturn = relegate("10000004");
        const int lent = atReturn.run();
        EXPECT_EQ(lent == 0, !c.below) << atReturn.refusal.toStdString();
        if (c.below)
            EXPECT_EQ(atReturn.refusal, "lending grade");
        EXPECT_EQ(scalar("select count(*) from lend_lst where cert_id = 'S000032'"), c.below ? "0" : "1");
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
        EXPECT_FALSE(basLibCommon::gblnInTrans);
    }
}

// Another desk holding only the requester's card row: reported, waited for, and he is passed over.
TEST_F(FetchLend, RequesterWhoseCardIsLockedIsWaitedForThenPassedOver)
{
    PGconn *other = otherDesk();
    ASSERT_EQ(testsupport::runOn(other, "begin; select * from reader_cert where cert_id = 'S000032' for update"), "");
    QString committed = "not yet";
    std::thread release([other, &committed] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        committed = testsupport::runOn(other, QStringLiteral("commit"));
    });
    lending::RelegateJob atReturn = relegate("10000004");
    atReturn.today = day(0);
    atReturn.now = day(0) + "12:00:00";
    QElapsedTimer clock;
    clock.start();
    const int checked = atReturn.CheckRequester("S000032");
    const qint64 waited = clock.elapsed();
    release.join();
    EXPECT_EQ(committed, "");
    EXPECT_EQ(checked, -1);
    EXPECT_EQ(atReturn.refusal, "locked");
    EXPECT_EQ(boxes(), QStringList{"该记录已经被锁定!"});
    EXPECT_GE(waited, 300);
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    // nothing stays locked, and with the card free he passes
    EXPECT_EQ(testsupport::runOn(other, "begin; select 1 from reader_cert where cert_id = 'S000032' for update nowait; "
                                        "rollback"),
              "");
    platform::seam::clear();
    EXPECT_EQ(atReturn.CheckRequester("S000032"), 0) << atReturn.refusal.toStdString();
}

// ---- the demo's fetch queue of 10000090's title: D0039 over his debt limit, D0040, D0037 -----------------

namespace {
class DemoFetchQueue : public LendTest
{
protected:
    void SetUp() override
    {
        LendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        prop = scalar("select prop_no from item where bar_code = '10000090'");
        title = scalar("select call_no from item where prop_no = '" + prop + "'");
        // 10000090 has come back from D0041
        exec("delete from lend_lst where prop_no = '" + prop + "'");
        exec("update item set book_lend_flag = '0' where prop_no = '" + prop + "'");
        exec("update lend_hist set ret_date = '" + day(0) + "11:00:00' where prop_no_f = '" + prop
             + "' and ret_date is null");
        // D0040 holds another copy of the title
        other = scalar("select min(prop_no) from item where call_no = '" + title + "' and prop_no <> '" + prop
                       + "' and book_stat_code = '41' and book_lend_flag = '0'");
        ASSERT_FALSE(other.isEmpty());
        exec("insert into lend_lst (prop_no, cert_id, lend_date, norm_ret_date, rule_no_f) values ('" + other
             + "', 'D0040', '" + day(-2) + "10:00:00', '" + day(20) + "', (select min(rule_no) from circ_rule))");
        exec("update item set book_lend_flag = '1' where prop_no = '" + other + "'");
    }
    // The return's hand-over of 10000090: who holds it afterwards ("" for nobody).
    QString handOver(lending::RelegateJob &job)
    {
        job.run();
        return scalar("select coalesce(max(cert_id), '') from lend_lst where prop_no = '" + prop + "'");
    }
    QString requestFlag(const QString &certId)
    {
        return scalar("select relegate_flag from relegate_lst where call_no = '" + title + "' and cert_id = '" + certId
                      + "'");
    }
    QString prop, title, other;
};

struct SameTitleCase {
    const char *name;
    const char *value;  // nullptr: no row
    bool on;
};

class SameTitleParameter : public DemoFetchQueue, public ::testing::WithParamInterface<SameTitleCase>
{
};
}

// Parameter 4 lets a reader hold two copies of a title: on, the copy goes to D0040, who holds one already;
// off, he is passed over, keeps his request, and the next requester is served.
TEST_P(SameTitleParameter, DecidesWhetherARequesterHoldingTheTitleIsServed)
{
    const SameTitleCase c = GetParam();
    if (c.value)
        setSysPara(QStringLiteral("4"), QString::fromUtf8(c.value));
    else
        exec("delete from sys_comm_para where sys_para_code = '4'"), basLibCommon::LoadMsgAndSysPara();
    lending::RelegateJob job(prop, lending::RelegateDesk::fromGlobals());
    EXPECT_EQ(handOver(job).toStdString(), c.on ? "D0040" : "D0037") << job.refusal.toStdString();
    EXPECT_EQ(requestFlag(QStringLiteral("D0040")), c.on ? "1" : "0");
    EXPECT_EQ(requestFlag(QStringLiteral("D0039")), "0");
    EXPECT_EQ(scalar("select count(*) from lend_lst where cert_id = 'D0040'"), c.on ? "2" : "1");
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

INSTANTIATE_TEST_SUITE_P(Values, SameTitleParameter,
                         ::testing::Values(SameTitleCase{"on", "1", true}, SameTitleCase{"off", "0", false},
                                           SameTitleCase{"missing", nullptr, false},
                                           SameTitleCase{"empty", "", false}, SameTitleCase{"two", "2", false},
                                           SameTitleCase{"blanks", " 1 ", false},
                                           SameTitleCase{"word", "true", false}),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {
struct LimitCase {
    const char *name;
    // the change made; %1 stands for the number of the title's copies on the shelf
    const char *change;
    const char *refusal;  // "" when D0040 is served
};

class HandOverLimits : public DemoFetchQueue, public ::testing::WithParamInterface<LimitCase>
{
};
}

// D0040 alone in the queue, holding one copy of the title at its location, under every limit with room
// to spare; each limit set to what he holds refuses him silently, one more serves him.
TEST_P(HandOverLimits, RefuseAtTheLimitAndServeOneBelow)
{
    const LimitCase c = GetParam();
    setSysPara(QStringLiteral("4"), QStringLiteral("1"));
    exec("update relegate_lst set relegate_flag = '1' where call_no = '" + title + "' and cert_id <> 'D0040'");
    exec("update circ_rule set max_lend_qty = 10, limt_lend_qty = 10, keep_book_qty = 0");
    exec("update group_rule_comp set max_lend_qty = 10");
    exec("update reader_type set max_lend_qty = 10");
    const QString shelf = scalar("select count(*) from item where call_no = '" + title
                                 + "' and book_stat_code = '41' and book_lend_flag = '0'");
    exec(QString::fromUtf8(c.change).arg(shelf));
    reloadCaches();
    ASSERT_EQ(basLTFunc::GetLocaGroupId(scalar("select location from item where prop_no = '" + prop + "'")),
              QStringLiteral("G01"));

    lending::RelegateJob job(prop, lending::RelegateDesk::fromGlobals());
    const bool served = *c.refusal == '\0';
    EXPECT_EQ(handOver(job).toStdString(), served ? "D0040" : "");
    EXPECT_EQ(job.refusal.toStdString(), c.refusal);
    EXPECT_EQ(requestFlag(QStringLiteral("D0040")), served ? "1" : "0");
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = '" + prop + "'"), served ? "3" : "0");
    const QString groupBox = QStringLiteral("已达该虚拟分馆(G01)最大册数");
    EXPECT_EQ(boxes(), job.refusal.startsWith(u'E') ? QStringList{groupBox} : QStringList());
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, HandOverLimits,
    ::testing::Values(LimitCase{"room", "select %1", ""},
                      LimitCase{"no_rule", "delete from rule_comp where %1 >= 0", "no rule"},
                      LimitCase{"location_reached", "update circ_rule set max_lend_qty = 1 where %1 >= 0",
                                "location limit"},
                      LimitCase{"location_one_more", "update circ_rule set max_lend_qty = 2 where %1 >= 0", ""},
                      LimitCase{"group_reached", "update group_rule_comp set max_lend_qty = 1 where %1 >= 0",
                                "E已达该虚拟分馆(G01)最大册数"},
                      LimitCase{"group_one_more", "update group_rule_comp set max_lend_qty = 2 where %1 >= 0", ""},
                      LimitCase{"type_reached", "update circ_rule set limt_lend_qty = 1 where %1 >= 0",
                                "circulation type limit"},
                      LimitCase{"type_one_more", "update circ_rule set limt_lend_qty = 2 where %1 >= 0", ""},
                      LimitCase{"shelf_kept", "update circ_rule set keep_book_qty = %1", "shelf copies kept"},
                      LimitCase{"shelf_one_beyond", "update circ_rule set keep_book_qty = %1 - 1", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The hand-over loan's due date and the keep-end day, Saturday and Sunday closed at the copy's location:
// a day rule's due date and the keep-end day are moved to the Monday, an hour rule's due time is not.
TEST_F(DemoFetchQueue, HandOverLoanStoresItsDueDateAndKeepEndDay)
{
    setSysPara(QStringLiteral("4"), QStringLiteral("1"));
    exec("update open_time set morn_open_time='00:00', aftn_open_time='00:00', even_open_time='00:00' "
         "where location = (select location from item where prop_no = '" + prop + "') and week in ('SAT','SUN')");
    const QDate thursday = m_today.addDays((4 - m_today.dayOfWeek() + 7) % 7 + 7);
    const auto iso = [](QDate d) { return d.toString(Qt::ISODate); };
    const struct {
        const char *unit;
        int term, keepDays;
        QString due, keepEnd;
    } cases[] = {
        {"D", 2, 1, iso(thursday.addDays(4)), iso(thursday.addDays(1))},  // Saturday's due date falls on Monday
        {"D", 1, 2, iso(thursday.addDays(1)), iso(thursday.addDays(4))},  // the keep-end Saturday on Monday
        {"H", 4, 2, iso(thursday) + "14:00:00", iso(thursday.addDays(4))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.unit) + std::to_string(c.term) + "/" + std::to_string(c.keepDays));
        exec(QStringLiteral("update circ_rule set time_unit = '%1', norm_term = %2, rele_keep_days = %3, "
                            "max_lend_qty = 10, limt_lend_qty = 10, keep_book_qty = 0")
                 .arg(QLatin1String(c.unit))
                 .arg(c.term)
                 .arg(c.keepDays));
        exec("update relegate_lst set relegate_flag = '0' where call_no = '" + title + "' and cert_id = 'D0040'");
        exec("update relegate_lst set relegate_flag = '1' where call_no = '" + title + "' and cert_id <> 'D0040'");
        reloadCaches();
        setServerNow(iso(thursday) + QStringLiteral(" 10:00:00"));
        lending::RelegateJob job(prop, lending::RelegateDesk::fromGlobals());
        ASSERT_EQ(handOver(job), QStringLiteral("D0040")) << job.refusal.toStdString();
        EXPECT_EQ(scalar("select norm_ret_date from lend_lst where prop_no = '" + prop + "'").toStdString(),
                  c.due.toStdString());
        EXPECT_EQ(scalar("select norm_ret_date from lend_hist where prop_no_f = '" + prop
                         + "' and cert_id_f = 'D0040' and ret_date is null")
                      .toStdString(),
                  c.due.toStdString());
        EXPECT_EQ(scalar("select concat_ws('|', relegate_arri_date, relegate_noti_date, relegate_keep_end_date, "
                         "relegate_keep_days) from relegate_arri_lst where prop_no = '" + prop
                         + "' and relegate_end_flag = '1'")
                      .toStdString(),
                  (iso(thursday) + "10:00:00|" + iso(thursday) + "|" + c.keepEnd + "|" + QString::number(c.keepDays))
                      .toStdString());
        // back on the shelf for the next rule
        exec("delete from lend_lst where prop_no = '" + prop + "'");
        exec("delete from lend_hist where prop_no_f = '" + prop + "' and cert_id_f = 'D0040'");
        exec("delete from relegate_arri_lst where prop_no = '" + prop + "'");
        exec("update item set book_lend_flag = '0' where prop_no = '" + prop + "'");
    }
}
