// A returned copy handed to the reader waiting for it: the reservation queue, the server's choice under
// its lock, the keep-end day, the pick-up place and the notice staff read.
#include "../returning/test_return_fixture.h"

#include "reservations/register.h"
#include "returning/handover.h"
#include "dialogs/frmNotices.h"

#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <chrono>
#include <thread>

using namespace basLibCommon;
using returning::FillFetchNotice;
using returning::WaitingReader;

namespace {

class HandOverTest : public ReturnTest
{
protected:
    void SetUp() override
    {
        ReturnTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        reservations::Register();
        handOversOwn();  // the return fixture turns them off
        title = scalar("select call_no from item where bar_code='10000005'");
        prop5 = scalar("select prop_no from item where bar_code='10000005'");
        prop6 = scalar("select prop_no from item where bar_code='10000006'");
    }

    // The notice as staff see it, read while it is open; its OK closes it.
    struct Notice {
        QString msg, name, cert, bar, take, takeStyle, loca, send;
        QImage picture;  // the picture shown at the top left
        bool shown = false;
    };
    void readNotice(Notice &n)
    {
        platform::seam::queueDialog([&n](QDialog *d) {
            const auto label = [d](const char *name) { return d->findChild<QLabel *>(QLatin1String(name)); };
            n.shown = d->objectName() == QLatin1String("frmMsgBox");
            n.msg = label("lblMsg")->text();
            n.name = label("lblName")->text();
            n.cert = label("lblCert")->text();
            n.bar = label("lblBar")->text();
            n.take = label("lblTake")->text();
            n.takeStyle = label("lblTake")->styleSheet();
            n.loca = label("lblLoca")->text();
            n.send = label("lblSend")->text();
            if (label("imgInfo")->isVisibleTo(d))
                n.picture = label("imgInfo")->pixmap().toImage();
            d->accept();
        });
    }
    // Runs the server's hand-over in a transaction of its own that is rolled back; answers the reader
    // served, "" when it raised.
    QString servedBy(const QString &propNo)
    {
        DbBeginTrans();
        QString who;
        if (LIB_DB_CallProc(QStringLiteral("LT_retpregbook_new ") + SqlStr(propNo) + QStringLiteral(",'0001'")) == 0) {
            QueryResult r;
            DbSelect(QStringLiteral("select cert_id from preg_arri_lst where prop_no=") + SqlStr(propNo)
                         + QStringLiteral(" and pregarri_deal_flag='0'"),
                     r);
            who = r.text(2, 0);
        }
        DbRollback();
        ClearDbError();
        return who;
    }

    QString title, prop5, prop6;
};
}

TEST_F(HandOverTest, ReturnHoldsTheCopyForTheFirstReservationAndNamesItsReader)
{
    Notice n;
    readNotice(n);
    ASSERT_EQ(scan(QStringLiteral("10000005")), 0) << boxes();

    EXPECT_EQ(scalar("select string_agg(cert_id || preg_flag, ',' order by preg_no) from preg_lst where call_no='" + title
                     + "' and location='01'"),
              QStringLiteral("D00291,D00010"));
    EXPECT_EQ(scalar("select concat_ws('|', cert_id, call_no_f, location_f, left(preg_arri_date, 10), keep_end_date, "
                     "take_location, take_flag, pregarri_deal_flag, resp_wkr) from preg_arri_lst where prop_no='"
                     + prop5 + "'"),
              "D0029|" + title + "|01|" + day(0) + "|" + day(7) + "|L01|0|0|0001");
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no='" + prop5 + "'"), QStringLiteral("2"));
    EXPECT_EQ(scalar("select string_agg(cert_id, ',') from log_detl where log_type='42015'"), QStringLiteral("D0029"));

    ASSERT_TRUE(n.shown);
    EXPECT_EQ(n.msg, QStringLiteral("该书被预约，请上预约书架！"));
    EXPECT_EQ(n.name, scalar("select name from reader where cert_id='D0029'"));
    EXPECT_EQ(n.cert, QStringLiteral("D0029"));
    EXPECT_EQ(n.bar, scalar("select redr_cert_id from reader_cert where cert_id='D0029' and cert_flag='1'"));
    EXPECT_EQ(n.take, basCodeFunc::GetLocationName(QStringLiteral("L01")));
    EXPECT_FALSE(n.takeStyle.contains(QLatin1String("255, 0, 0")));
    EXPECT_FALSE(n.picture.isNull());
    EXPECT_EQ(n.picture, dialogs::noticePicture(dialogs::NoticePicture::Shelve).toImage());
    EXPECT_TRUE(w->vsHist->text(1, 0).startsWith(QStringLiteral("★"))) << qPrintable(w->vsHist->text(1, 0));
    EXPECT_FALSE(gblnInTrans);
}

// Saturday and Sunday closed: one keep day from a Thursday ends on the Friday the server wrote; from a
// Friday it moves to the Monday on the copy's location's calendar.
TEST_F(HandOverTest, KeepEndDayIsMovedPastClosedDays)
{
    exec("update open_time set morn_open_time='00:00', aftn_open_time='00:00', even_open_time='00:00' "
         "where location='01' and week in ('SAT','SUN')");
    exec("update preg_lst set preg_keep_days=1 where call_no='" + title + "'");
    reloadCaches();
    const QDate friday = m_today.addDays((5 - m_today.dayOfWeek() + 7) % 7 + 7);
    const auto iso = [](QDate d) { return d.toString(Qt::ISODate); };

    setServerNow(iso(friday.addDays(-1)) + QStringLiteral(" 10:00:00"));
    Notice thursday;
    readNotice(thursday);
    ASSERT_EQ(scan(QStringLiteral("10000006")), 0) << boxes();
    EXPECT_EQ(scalar("select cert_id || ' ' || keep_end_date from preg_arri_lst where prop_no='" + prop6 + "'"),
              "D0029 " + iso(friday));

    setServerNow(iso(friday) + QStringLiteral(" 10:00:00"));
    Notice n;
    readNotice(n);
    ASSERT_EQ(scan(QStringLiteral("10000005")), 0) << boxes();
    EXPECT_EQ(scalar("select cert_id || ' ' || keep_end_date from preg_arri_lst where prop_no='" + prop5 + "'"),
              "D0001 " + iso(friday.addDays(3)));
    EXPECT_EQ(n.cert, QStringLiteral("D0001"));
}

TEST_F(HandOverTest, PickUpAtTheOtherCampusIsCarriedThere)
{
    exec("update preg_lst set take_location='L11' where cert_id='D0029'");
    Notice n;
    readNotice(n);
    ASSERT_EQ(scan(QStringLiteral("10000005")), 0) << boxes();
    EXPECT_EQ(scalar("select take_flag from preg_arri_lst where prop_no='" + prop5 + "'"), QStringLiteral("1"));
    EXPECT_EQ(n.take, basCodeFunc::GetLocationName(QStringLiteral("L11")));
    EXPECT_TRUE(n.takeStyle.contains(QLatin1String("255, 0, 0"))) << qPrintable(n.takeStyle);
    // the picture of a copy to be carried, not the one of the reservation shelf here
    EXPECT_FALSE(n.picture.isNull());
    EXPECT_EQ(n.picture, dialogs::noticePicture(dialogs::NoticePicture::Carry).toImage());
    EXPECT_NE(n.picture, dialogs::noticePicture(dialogs::NoticePicture::Shelve).toImage());

    // a pick-up code the library does not know: the notice names it as unknown, in red, so the copy is
    // not shelved here unawares
    exec("update preg_lst set take_location='ZZ9' where cert_id='D0001'");
    Notice unknown;
    readNotice(unknown);
    ASSERT_EQ(scan(QStringLiteral("10000006")), 0) << boxes();
    EXPECT_EQ(scalar("select cert_id || take_flag from preg_arri_lst where prop_no='" + prop6 + "'"),
              QStringLiteral("D00010"));
    EXPECT_EQ(unknown.take, QStringLiteral("ZZ9（馆藏地表中无此地点）"));
    EXPECT_TRUE(unknown.takeStyle.contains(QLatin1String("255, 0, 0"))) << qPrintable(unknown.takeStyle);
}

// Which reservation the server serves; each case is rolled back.
TEST_F(HandOverTest, ServerPassesOverWhatCanNoLongerBeServed)
{
    struct Case {
        const char *name;
        QString setup;
        QString served;
    } cases[] = {
        {"queue order", "", "D0029"},
        {"ended yesterday", "update preg_lst set preg_end_date='" + day(-1) + "' where cert_id='D0029'", "D0001"},
        {"ends today", "update preg_lst set preg_end_date='" + day(0) + "' where cert_id='D0029'", "D0029"},
        {"only cancelled cards", "update reader_cert set cert_flag='0' where cert_id='D0029'", "D0001"},
        {"no reader row", "update preg_lst set cert_id='NOBODY' where cert_id='D0029'", "D0001"},
        {"nobody left", "update preg_lst set preg_flag='2' where call_no='" + title + "'", ""},
    };
    for (const Case &c : cases) {
        exec("begin");
        if (!c.setup.isEmpty())
            exec(c.setup);
        exec("commit");
        EXPECT_EQ(servedBy(prop5), c.served) << c.name;
        exec("update preg_lst set preg_end_date='" + day(26) + "', preg_flag='0' where cert_id in ('D0029','NOBODY')");
        exec("update preg_lst set preg_flag='0', preg_end_date='" + day(28) + "' where cert_id='D0001'");
        exec("update preg_lst set cert_id='D0029' where cert_id='NOBODY'");
        exec("update reader_cert set cert_flag='1' where cert_id='D0029' and redr_cert_id='"
             + scalar("select redr_cert_id from reader_cert where cert_id='D0029' order by oper_date desc limit 1") + "'");
    }
}

// Two desks return the two copies of the title with one reservation left: the other desk serves it
// while this desk's hand-over waits for the queue. Nobody is waiting for this copy any more, so the
// stored return goes on as any other: shown, its fine offered, the copy offered to a fetch request.
TEST_F(HandOverTest, TwoDesksServeEachReservationOnce)
{
    exec("update preg_lst set preg_flag='2' where cert_id='D0001'");
    exec("update lend_lst set norm_ret_date='" + day(-5) + "' where prop_no='" + prop5 + "'");
    basZE1Main::gintRetFine = 1;
    int fineOffers = 0;
    const auto registered = upcalls::Get().fines.ShowLendFine;
    const auto restore = qScopeGuard([registered] { upcalls::Get().fines.ShowLendFine = registered; });
    upcalls::Get().fines.ShowLendFine = [&](frmCircMain *, upcalls::FineFrom) { ++fineOffers; };
    const QString requester = scalar(
        "select min(r.cert_id) from reader r where r.redr_flag <> '0' and coalesce(r.volt_flag,0) = 0 and "
        "coalesce(r.debt_flag,0) = 0 and r.redr_type_code = (select redr_type_code from reader where cert_id='D0027') "
        "and exists (select 1 from reader_cert c where c.cert_id = r.cert_id and c.cert_flag = '1' and c.end_date >= '"
        + day(0) + "' and c.bgn_date <= '" + day(0) + "') and not exists (select 1 from lend_lst l where l.cert_id = "
        "r.cert_id) and r.cert_id not in ('D0027', 'D0029', 'D0001')");
    ASSERT_FALSE(requester.isEmpty());
    exec("update circ_rule set keep_book_qty = 0");
    reloadCaches();
    exec("insert into relegate_lst (relegate_no, call_no, location, cert_id, relegate_date, relegate_end_date, "
         "relegate_keep_days, relegate_location, relegate_flag) values (1, '" + title + "', '01', '" + requester
         + "', '" + day(-1) + "10:00:00', '" + day(10) + "', 5, 'L01', '0')");

    // this desk's list still shows the reservation; the server finds none left
    ASSERT_EQ(testsupport::runOn(otherDesk(), "begin; call LT_retpregbook_new('" + prop6 + "','0002')"), QString());
    std::thread commitLater([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        testsupport::runOn(otherDesk(), QStringLiteral("commit"));
    });
    Notice n;
    readNotice(n);
    const int result = scan(QStringLiteral("10000005"));
    commitLater.join();
    EXPECT_EQ(result, 0) << boxes();
    EXPECT_FALSE(testsupport::boxTexts().contains(QStringLiteral("数据库操作失败!"))) << boxes();
    EXPECT_EQ(scalar("select cert_id from preg_arri_lst where prop_no='" + prop6 + "'"), QStringLiteral("D0029"));
    EXPECT_EQ(scalar("select count(*) from preg_arri_lst where prop_no='" + prop5 + "'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type='42015'"), QStringLiteral("0"));
    EXPECT_EQ(w->vsRet->text(1, 1), QStringLiteral("10000005"));
    EXPECT_EQ(fineOffers, 1);
    EXPECT_EQ(n.msg, QStringLiteral("该书被委托，请上委托书架！"));
    EXPECT_EQ(n.cert, requester);
    EXPECT_EQ(scalar("select l.cert_id || i.book_lend_flag from lend_lst l join item i using (prop_no) where prop_no='"
                     + prop5 + "'"),
              requester + "3");
    EXPECT_FALSE(gblnInTrans);

    // with a second reservation open, the server would have served it
    exec("update preg_lst set preg_flag='0' where cert_id='D0001'");
    EXPECT_EQ(servedBy(prop5), QStringLiteral("D0001"));
}

TEST_F(HandOverTest, CopyLoanGoesBackToTheShelf)
{
    exec("update lend_hist set copy_flag='1' where prop_no_f='" + prop5 + "' and ret_date is null");
    Notice n;
    readNotice(n);
    ASSERT_EQ(scan(QStringLiteral("10000005")), 0) << boxes();
    EXPECT_FALSE(n.shown);
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no='" + prop5 + "'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("select count(*) from preg_lst where preg_flag='1' and call_no='" + title + "'"), QStringLiteral("0"));
}

// The demo library's hand-over cases behave as its README lists them.
TEST_F(HandOverTest, DemoCasesAtReturn)
{
    Notice reserved, fetched;
    readNotice(reserved);
    ASSERT_EQ(scan(QStringLiteral("10000304")), 0) << boxes();
    EXPECT_EQ(reserved.cert, QStringLiteral("D0038"));
    EXPECT_EQ(scalar("select cert_id || take_flag from preg_arri_lst a join item i using (prop_no) "
                     "where i.bar_code='10000304'"),
              QStringLiteral("D00381"));

    // the delivery place a location's code: its name; a text naming no location: as stored
    exec("update relegate_lst set rele_send_addr='L11' where cert_id='D0040' and rele_key_no='WT000012'");
    readNotice(fetched);
    ASSERT_EQ(scan(QStringLiteral("10000090")), 0) << boxes();
    EXPECT_EQ(fetched.cert, QStringLiteral("D0040"));
    EXPECT_EQ(fetched.send, QStringLiteral("东校区流通台"));
    WaitingReader dorm;
    dorm.sendAddr = QStringLiteral("东区宿舍");
    FillFetchNotice(frmMsgBox::instance(), dorm, QStringLiteral("01"));
    EXPECT_EQ(frmMsgBox::instance()->lblSend->text(), QStringLiteral("东区宿舍"));
    frmMsgBox::unload();
    EXPECT_EQ(scalar("select l.cert_id || i.book_lend_flag from lend_lst l join item i using (prop_no) "
                     "where i.bar_code='10000090'"),
              QStringLiteral("D00403"));
}

// The hand-over is not stored without its log line: a failed "42015" takes the hand-over back with it,
// and the copy stays returned, on the shelf.
TEST_F(HandOverTest, FailedLogLineTakesTheHandOverBack)
{
    exec("create function refuse_42015() returns trigger language plpgsql as $$ begin "
         "if new.log_type = '42015' then raise exception 'log refused'; end if; return new; end $$");
    exec("create trigger refuse_42015 before insert on log_detl for each row execute function refuse_42015()");
    Notice n;
    readNotice(n);
    EXPECT_EQ(scan(QStringLiteral("10000005")), -1);
    EXPECT_FALSE(n.shown);
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no='" + prop5 + "'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no='" + prop5 + "'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("select count(*) from preg_arri_lst where prop_no='" + prop5 + "'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("select preg_flag from preg_lst where cert_id='D0029'"), QStringLiteral("0"));
    EXPECT_FALSE(gblnInTrans);
}

// One queue place held by two readers: the reader whose current card comes first is served, a valid
// card before a lost one, then the newer card of the same state.
TEST_F(HandOverTest, OneQueuePlaceTwiceGoesByTheCurrentCard)
{
    exec("update preg_lst set preg_no = 1 where cert_id = 'D0001' and call_no = '" + title + "'");
    const auto cards = [this](const char *flag29, const char *date29, const char *flag01, const char *date01) {
        exec(QStringLiteral("update reader_cert set cert_flag = '%1', oper_date = '%2' where cert_id = 'D0029'")
                 .arg(QLatin1String(flag29), QLatin1String(date29)));
        exec(QStringLiteral("update reader_cert set cert_flag = '%1', oper_date = '%2' where cert_id = 'D0001'")
                 .arg(QLatin1String(flag01), QLatin1String(date01)));
    };
    const struct {
        const char *flag29, *date29, *flag01, *date01, *served;
    } cases[] = {
        {"2", "2025-01-1209:00:00", "1", "2025-01-1209:00:00", "D0001"},
        {"1", "2025-01-1209:00:00", "2", "2025-01-1209:00:00", "D0029"},
        {"1", "2025-01-1209:00:00", "1", "2025-03-0109:00:00", "D0001"},
        {"1", "2025-03-0109:00:00", "1", "2025-01-1209:00:00", "D0029"},
    };
    for (const auto &c : cases) {
        cards(c.flag29, c.date29, c.flag01, c.date01);
        EXPECT_EQ(servedBy(prop5), QLatin1String(c.served)) << c.flag29 << c.date29 << " / " << c.flag01 << c.date01;
    }

    // at the desk: the arrival row and the notice name the same reader
    cards("2", "2025-01-1209:00:00", "1", "2025-01-1209:00:00");
    Notice n;
    readNotice(n);
    ASSERT_EQ(scan(QStringLiteral("10000005")), 0) << boxes();
    EXPECT_EQ(scalar("select cert_id from preg_arri_lst where prop_no='" + prop5 + "'"), QStringLiteral("D0001"));
    EXPECT_EQ(n.cert, QStringLiteral("D0001"));
    EXPECT_EQ(n.bar, QStringLiteral("R0000001"));
}

// db/README.md: D0030's fetch request for the title of 10000023 is served when a lent copy of it
// comes back, not while the copy stands on the shelf.
TEST_F(HandOverTest, DemoFetchRequestIsServedWhenALentCopyComesBack)
{
    const QString prop23 = scalar("select prop_no from item where bar_code='10000023'");
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no='" + prop23 + "'"), QStringLiteral("0"));
    lendDirect(prop23, "S000032", day(-3) + "10:00:00", day(27), "0000000001");
    Notice n;
    readNotice(n);
    ASSERT_EQ(scan(QStringLiteral("10000023")), 0) << boxes();
    EXPECT_EQ(n.cert, QStringLiteral("D0030"));
    EXPECT_EQ(scalar("select l.cert_id || i.book_lend_flag from lend_lst l join item i using (prop_no) "
                     "where i.prop_no='" + prop23 + "'"),
              QStringLiteral("D00303"));
    EXPECT_EQ(scalar("select cert_id || relegate_end_flag from relegate_arri_lst where prop_no='" + prop23 + "'"),
              QStringLiteral("D00301"));
}
