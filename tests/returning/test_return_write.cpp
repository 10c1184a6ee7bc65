// The return at the desk against the demo library: the rows a return writes, its overdue variants,
// the closed-library date and two desks returning the same copy.
#include "test_return_fixture.h"
#include "ownrows.h"
#include "whileboxup.h"

#include "runtime/basLibCommon.h"

#include <QDateEdit>
#include <QLabel>
#include <libpq-fe.h>

using namespace basLibCommon;

// D0002's 10000002 (P0000002) is ten days overdue under the ordinary rule: 10 x 0.10.
TEST_F(ReturnTest, OverdueReturnWritesTheLoanHistoryFineDebtLogsAndGrid)
{
    // the demo's own workload counters of worker 0001 stay; the test counts what it adds
    exec(testsupport::markRows("wkr_job_qty"));
    const QString debtBefore = scalar("select debt_flag from reader where cert_id='D0002'");
    ASSERT_EQ(debtBefore, QStringLiteral("0.00"));
    ASSERT_EQ(scan(QStringLiteral(" 10000002 ")), 0) << boxes();
    EXPECT_EQ(w->txtRetBookBarCode->text(), QStringLiteral("10000002"));
    const QString ret = day(0) + QStringLiteral("12:00:00");

    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no='P0000002'"), QStringLiteral("0"));
    const QueryResult hist = check("select ret_date, excd_days, norm_ret_date, ret_wkr, code2 from lend_hist "
                                   "where prop_no_f='P0000002' and cert_id_f='D0002' and lend_date='" + onDemoDay("2026-11-0210:00:00") + "'");
    ASSERT_EQ(hist.recordCount(), 1);
    EXPECT_EQ(hist.text(2, 0), ret);
    EXPECT_EQ(hist.text(2, 1), QStringLiteral("10"));
    EXPECT_EQ(hist.text(2, 2), day(-10));
    EXPECT_EQ(hist.text(2, 3), QStringLiteral("0001"));
    EXPECT_EQ(hist.text(2, 4), QStringLiteral("L01"));
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no='P0000002'"), QStringLiteral("0"));

    const QueryResult fine = check("select fine_amt, ret_date, norm_ret_date, time_unit, remark, debt_deal_flag, lend_date "
                                   "from exceed_fine_lst where prop_no='P0000002' and cert_id='D0002'");
    ASSERT_EQ(fine.recordCount(), 1);
    EXPECT_EQ(fine.text(2, 0), QStringLiteral("1.00"));
    EXPECT_EQ(fine.text(2, 1), ret);  // the fine dialog joins the history on this text
    EXPECT_EQ(fine.text(2, 2), day(-10));
    EXPECT_EQ(fine.text(2, 3), QStringLiteral("D"));
    EXPECT_EQ(fine.text(2, 4), QStringLiteral("10首期天 * 0.10"));
    EXPECT_EQ(fine.text(2, 5), QStringLiteral("0"));
    EXPECT_EQ(fine.text(2, 6), onDemoDay(QStringLiteral("2026-11-0210:00:00")));
    EXPECT_EQ(scalar("select debt_flag from reader where cert_id='D0002'"), QStringLiteral("1.00"));

    const QueryResult log = check("select data1, data2, data3 from log_detl where log_type='41002' and prop_no='P0000002' "
                                  "and cert_id='D0002' and wkr_no='0001'");
    ASSERT_EQ(log.recordCount(), 1);
    EXPECT_EQ(log.text(2, 0), basCodeFunc::GetLocationName(QStringLiteral("01")));
    EXPECT_EQ(log.text(2, 1), ret);
    EXPECT_EQ(log.text(2, 2), QStringLiteral("10首期天 * 0.10"));
    EXPECT_EQ(scalar("select count(*) from " + testsupport::rowsSinceMark("wkr_job_qty")
                     + " where job_type='402' and wkr_no_f='0001' and oper_date='" + day(0) + "'"),
              QStringLiteral("1"));
    EXPECT_TRUE(ltLog().contains(QStringLiteral("R|") + ret + QStringLiteral("|D0002|P0000002|10|1/0||L01|0001\r\n")))
        << ltLog().toStdString();

    // the desk: the return grid's newest row, the history line, the reader's two remaining loans
    const int last = w->vsRet->rows() - 1;
    ASSERT_EQ(last, 1);
    EXPECT_EQ(w->vsRet->text(last, 1), QStringLiteral("10000002"));
    EXPECT_EQ(w->vsRet->text(last, 7), QStringLiteral("10天"));
    EXPECT_EQ(w->vsRet->text(last, 10), QStringLiteral("0000000001"));
    EXPECT_TRUE(w->vsHist->text(1, 1).startsWith(QStringLiteral("【还】10000002：")));
    EXPECT_TRUE(w->vsHist->text(1, 1).contains(QStringLiteral(" <欠款1.00元,超10天,") + day(-10) + QStringLiteral("应还>")));
    EXPECT_EQ(w->vsLend->rows(), 3);
    EXPECT_EQ(w->lblCurLended->text(), QStringLiteral("借阅册数(当前/最大)：2/10"));
    EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0002"));
    EXPECT_EQ(basZE1Main::gstrSeekRedrCertId, QStringLiteral("R0000002"));
}

TEST_F(ReturnTest, OverdueQuestionCancelledKeepsTheLoanAndReleasesTheLock)
{
    basZE1Main::gintChkRet = 1;
    EXPECT_EQ(scan(QStringLiteral("10000002")), -1);  // the W box preselects Cancel
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("本书已超期10天,需超期违约金1.00元\n是否继续还书?"));
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no='P0000002'"), QStringLiteral("1"));
    // nothing stays locked: another desk takes the loan row at once
    EXPECT_EQ(testsupport::runOn(otherDesk(), "begin; select 1 from lend_lst where prop_no='P0000002' for update nowait; "
                                              "rollback"),
              QString());

    platform::seam::queueBoxAnswer(1);
    EXPECT_EQ(scan(QStringLiteral("10000002")), 0) << boxes();
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no='P0000002'"), QStringLiteral("0"));
}

TEST_F(ReturnTest, ReturnOnTimeWritesNoFineAndNoQuestion)
{
    basZE1Main::gintChkRet = 1;
    ASSERT_EQ(scan(QStringLiteral("10000311")), 0) << boxes();  // due in five days
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
    EXPECT_EQ(scalar("select count(*) from exceed_fine_lst where prop_no='P0000311' and lend_date='" + onDemoDay("2026-11-1710:00:00") + "'"),
              QStringLiteral("0"));
    EXPECT_EQ(scalar("select excd_days || '/' || norm_ret_date from lend_hist where prop_no_f='P0000311' "
                     "and lend_date='" + onDemoDay("2026-11-1710:00:00") + "'"),
              QStringLiteral("0/") + onDemoDay("2026-12-17"));
    EXPECT_TRUE(ltLog().contains(QStringLiteral("|D0002|P0000311|0|0/0||L01|0001")));
    EXPECT_TRUE(w->vsRet->text(1, 7).isEmpty());
}

TEST_F(ReturnTest, CardFieldCodeInLowerCaseIsReadWithTheLoan)
{
    QVector<RedrInfoField> fields(3);
    fields[1].Code = QStringLiteral("reader_cert.end_date");
    fields[2].Code = QStringLiteral("Name");
    w->m_udtRedrField = fields;
    ASSERT_EQ(scan(QStringLiteral("10000311")), 0) << boxes();
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no='P0000311'"), QStringLiteral("0"));
    EXPECT_EQ(w->m_udtRedrField[1].Value,
              scalar("select max(end_date) from reader_cert where cert_id='D0002' and cert_flag='1'"));
    EXPECT_EQ(w->m_udtRedrField[2].Value, scalar("select name from reader where cert_id='D0002'"));
}

// D0026's short loan was due yesterday at 14:00: 22 hour boundaries to noon at 0.50.
TEST_F(ReturnTest, HourRuleCountsHourBoundaries)
{
    ASSERT_EQ(scan(QStringLiteral("10000024")), 0) << boxes();
    const QueryResult fine = check("select fine_amt, time_unit, norm_ret_date, remark from exceed_fine_lst "
                                   "where prop_no='P0000024'");
    ASSERT_EQ(fine.recordCount(), 1);
    EXPECT_EQ(fine.text(2, 0), QStringLiteral("11.00"));
    EXPECT_EQ(fine.text(2, 1), QStringLiteral("H"));
    EXPECT_EQ(fine.text(2, 2), day(-1) + QStringLiteral("14:00:00"));
    EXPECT_EQ(fine.text(2, 3), QStringLiteral("22首期小时 * 0.50"));
    EXPECT_EQ(scalar("select excd_days from lend_hist where prop_no_f='P0000024' and ret_date is not null"),
              QStringLiteral("22"));
    EXPECT_EQ(w->vsRet->text(1, 7), QStringLiteral("22小时"));
}

// Closed days at the copy's location inside the overdue range count only under parameter 54.
TEST_F(ReturnTest, ClosedDaysDeductedOnlyUnderParameter54)
{
    exec("insert into close_day (close_bgn_day, close_end_day, ext_days, location) values ('" + day(-8) + "', '"
         + day(-6) + "', 0, '01')");
    reloadCaches();
    ASSERT_EQ(scan(QStringLiteral("10000002")), 0) << boxes();
    EXPECT_EQ(scalar("select fine_amt || ' ' || remark from exceed_fine_lst where prop_no='P0000002'"),
              QStringLiteral("0.70 已扣减闭馆日3天；7首期天 * 0.10"));
    EXPECT_EQ(scalar("select excd_days from lend_hist where prop_no_f='P0000002' and ret_date is not null"),
              QStringLiteral("10"));
    EXPECT_TRUE(w->vsHist->text(1, 1).contains(QStringLiteral("超10天,已扣减闭馆3天,")));

    basZE1Main::gintDeductCloseDay = 0;
    ASSERT_EQ(scan(QStringLiteral("10000311")), 0);  // not overdue: nothing to deduct either way
    exec("update lend_lst set norm_ret_date='" + day(-10) + "' where prop_no='P0000558'");
    ASSERT_EQ(scan(QStringLiteral("10000558")), 0) << boxes();
    EXPECT_EQ(scalar("select fine_amt || ' ' || remark from exceed_fine_lst where prop_no='P0000558' "
                     "and lend_date='" + onDemoDay("2026-12-0910:00:00") + "'"),
              QStringLiteral("1.00 10首期天 * 0.10"));
}

// Under parameter 45 the fine of 1.00 becomes one day of suspension from the return day.
TEST_F(ReturnTest, SuspensionInsteadOfFineUnderParameter45)
{
    basZE1Main::gintExceedVolt = 1;
    ASSERT_EQ(scan(QStringLiteral("10000002")), 0) << boxes();
    EXPECT_EQ(scalar("select count(*) from exceed_fine_lst where prop_no='P0000002'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("select debt_flag from reader where cert_id='D0002'"), QStringLiteral("0.00"));
    const QueryResult v = check("select punish_date, volt_code, froz_end_date, volt_deal_flag, prop_no, resp_wkr "
                                "from reader_volt_lst where cert_id='D0002' and volt_deal_flag='1'");
    ASSERT_EQ(v.recordCount(), 1);
    EXPECT_EQ(v.text(2, 0), day(0) + QStringLiteral("12:00:00"));
    EXPECT_EQ(v.text(2, 1), QStringLiteral("02"));
    EXPECT_EQ(v.text(2, 2), day(1));
    EXPECT_EQ(v.text(2, 4), QStringLiteral("P0000002"));
    EXPECT_EQ(scalar("select volt_flag from reader where cert_id='D0002'"), QStringLiteral("1"));
    EXPECT_EQ(scalar("select data3 from log_detl where log_type='41002' and prop_no='P0000002'"),
              QStringLiteral("停借：10首期天 * 0.10"));
    EXPECT_TRUE(ltLog().contains(QStringLiteral("|D0002|P0000002|10|0/1||L01|0001")));
    EXPECT_FALSE(w->vsHist->text(1, 1).contains(QStringLiteral("欠款")));
}

// The closed-library return dates the return on the picked day, which must lie between the lend
// day and today.
TEST_F(ReturnTest, ClosedLibraryReturnUsesThePickedDay)
{
    w->m_blnCloseRet = true;
    w->dtpCloseRet->setDate(m_today.addDays(1));
    EXPECT_EQ(scan(QStringLiteral("10000002")), -1);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("还书日期错误，请检查!"));
    w->dtpCloseRet->setDate(QDate(2026, 11, 1));  // before the lend day
    EXPECT_EQ(scan(QStringLiteral("10000002")), -1);
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no='P0000002'"), QStringLiteral("1"));

    w->dtpCloseRet->setDate(m_today.addDays(-3));
    ASSERT_EQ(scan(QStringLiteral("10000002")), 0) << boxes();
    const QString ret = day(-3) + QStringLiteral("00:00:00");
    EXPECT_EQ(scalar("select ret_date || ' ' || excd_days from lend_hist where prop_no_f='P0000002' and ret_date is not null"),
              ret + QStringLiteral(" 7"));
    EXPECT_EQ(scalar("select fine_amt from exceed_fine_lst where prop_no='P0000002'"), QStringLiteral("0.70"));
    EXPECT_EQ(scalar("select data2 from log_detl where log_type='41002' and prop_no='P0000002'"),
              QStringLiteral("闭馆还书：") + ret);
}

// Another desk returns the copy first: this desk finds no loan any more.
TEST_F(ReturnTest, SecondDeskFindsTheCopyReturned)
{
    EXPECT_EQ(testsupport::runOn(otherDesk(), "call LT_retbook_new('P0000002','D0002','" + day(-10)
                                                  + "',10,1,'D','','0002','" + day(0) + "11:00:00','L11')"),
              QString());
    EXPECT_EQ(scan(QStringLiteral("10000002")), -1);
    EXPECT_EQ(testsupport::lastBoxText(),
              shown(returning::NoLoanMessage(QStringLiteral("41"), QStringLiteral("0"))).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(scalar("select count(*) from exceed_fine_lst where prop_no='P0000002'"), QStringLiteral("1"));
    EXPECT_EQ(scalar("select debt_flag from reader where cert_id='D0002'"), QStringLiteral("1.00"));
}

// The loan is released before the return is written; another desk that returns the copy in that
// moment leaves this desk a refusal, not a second return with a second fine.
TEST_F(ReturnTest, SecondDeskReturningBetweenCheckAndWriteIsRefused)
{
    using namespace returning;
    w->txtRetBookBarCode->setText(QStringLiteral("10000002"));
    const ReturnDesk desk = ReturnDesk::fromDesk(w);
    ReturnJob job;
    job.barcode = QStringLiteral("10000002");
    ASSERT_EQ(CheckReturn(job, desk, ReturnScreen::ofDesk(w)), 0) << boxes();
    ASSERT_EQ(ComputeReturnOverdue(job, desk), 0);
    ASSERT_EQ(EndChecking(job), 0);
    // the checks' commit waits for the write; a box or the event loop in between sends it on its own
    EXPECT_EQ(basLibCommon::FlushPendingCommit(), 0);

    EXPECT_EQ(testsupport::runOn(otherDesk(), "call LT_retbook_new('P0000002','D0002','" + day(-10)
                                                  + "',10,1,'D','','0002','" + day(0) + "11:59:00','L11')"),
              QString());
    EXPECT_EQ(WriteReturn(job, desk), -1);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("该书的借阅记录已不存在,可能已在其他工作站归还!"));
    EXPECT_EQ(scalar("select count(*) from exceed_fine_lst where prop_no='P0000002'"), QStringLiteral("1"));
    EXPECT_EQ(scalar("select debt_flag from reader where cert_id='D0002'"), QStringLiteral("1.00"));
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type='41002' and prop_no='P0000002'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("select count(*) from lend_hist where prop_no_f='P0000002' and ret_date is not null "
                     "and lend_date='" + onDemoDay("2026-11-0210:00:00") + "'"),
              QStringLiteral("1"));
}

// D0002 made a universal-card reader of another library: his return goes to the card server; a
// refusal rolls the return back unless refused transactions are kept for later.
TEST_F(ReturnTest, UniversalCardReturnIsUploadedOrKeptForLater)
{
    testsupport::UnicardServer server(QStringLiteral("refuse"));
    ASSERT_TRUE(server.running());
    exec("update reader set code02 = 'U0002-OTHERLIB' where cert_id = 'D0002'");
    basZE1Main::gstrGeneralUrl = server.baseUrl();
    basZE1Main::gstrGeneralLibCode = QStringLiteral("MYLIB");
    basZE1Main::gintGeneralRedrType = 1;

    basZE1Main::gblnKeepUpError = false;
    EXPECT_EQ(scan(QStringLiteral("10000002")), -1);
    EXPECT_EQ(testsupport::lastBoxText(), shown(QStringLiteral("ELT177")) + QStringLiteral("\n中心拒绝"));
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no='P0000002'"), QStringLiteral("1"));
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type='41002' and prop_no='P0000002'"), QStringLiteral("0"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].page, QStringLiteral("/general/ret.php"));
    const QChar fs(31);
    EXPECT_EQ(server.requests()[0].message, QStringList({"P0000002", "D0002", "MYLIB", "0001-MYLIB", "1", "10"}).join(fs)
                                                + QChar(29));

    basZE1Main::gblnKeepUpError = true;
    EXPECT_EQ(scan(QStringLiteral("10000002")), 0) << boxes();
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no='P0000002'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("select count(*) from lt_up_error where error_id='2'"), QStringLiteral("1"));
    basZE1Main::gblnKeepUpError = false;
}

// A return that the card server does not take ends before its box: while the box waits for its OK,
// another desk gets the reader, the copy and the loan at once. Kept for a later upload, the return is
// committed first.
TEST_F(ReturnTest, ReturnTheCardServerDoesNotTakeEndsBeforeItsBox)
{
    exec("update reader set code02 = 'U0002-OTHERLIB' where cert_id = 'D0002'");
    basZE1Main::gstrGeneralLibCode = QStringLiteral("MYLIB");
    basZE1Main::gintGeneralRedrType = 1;
    basLTFunc::InetControl::setDefaultRequestTimeout(400);
    struct Case {
        const char *name, *mode;
        bool keep;
        QString box;  // the last box; empty: a run-time error's
        const char *loans;
    } cases[] = {
        {"refused", "refuse", false, shown(QStringLiteral("ELT177")) + QStringLiteral("\n中心拒绝"), "1"},
        {"answering nothing", "status", false, shown(QStringLiteral("ELT177")) + QStringLiteral("\n网络故障"), "1"},
        {"timing out", "timeout", false, QString(), "1"},
        {"refused, kept for later", "refuse", true, shown(QStringLiteral("ELT177")) + QStringLiteral("\n中心拒绝"), "0"},
    };
    for (const Case &c : cases) {
        testsupport::UnicardServer server(QString::fromLatin1(c.mode));
        ASSERT_TRUE(server.running());
        basZE1Main::gstrGeneralUrl = server.baseUrl();
        basZE1Main::gblnKeepUpError = c.keep;
        platform::seam::clear();
        testsupport::NowaitProbe probe(otherDesk(), {"select 1 from reader where cert_id = 'D0002' for update nowait",
                                                     "select 1 from item where prop_no = 'P0000002' for update nowait",
                                                     "select 1 from lend_lst where prop_no = 'P0000002' for update nowait"});

        scan(QStringLiteral("10000002"));
        ASSERT_FALSE(probe.boxes.isEmpty()) << c.name;
        EXPECT_EQ(probe.refusals.last(), "") << c.name << ": " << probe.boxes.last().toStdString();
        if (!c.box.isEmpty())
            EXPECT_EQ(testsupport::lastBoxText(), c.box) << c.name;
        EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no='P0000002'"), c.loans) << c.name;
        EXPECT_FALSE(basLibCommon::gblnInTrans) << c.name;
    }
    basLTFunc::InetControl::setDefaultRequestTimeout(30000);
    basZE1Main::gblnKeepUpError = false;
}

// A closed-library return whose upload is refused and kept for later is queued under the time it
// failed, not the picked day.
TEST_F(ReturnTest, UploadKeptForLaterOfAClosedLibraryReturnCarriesTheServerTime)
{
    testsupport::UnicardServer server(QStringLiteral("refuse"));
    ASSERT_TRUE(server.running());
    exec("update reader set code02 = 'U0002-OTHERLIB' where cert_id = 'D0002'");
    basZE1Main::gstrGeneralUrl = server.baseUrl();
    basZE1Main::gstrGeneralLibCode = QStringLiteral("MYLIB");
    basZE1Main::gintGeneralRedrType = 1;
    basZE1Main::gblnKeepUpError = true;
    w->m_blnCloseRet = true;
    w->dtpCloseRet->setDate(m_today.addDays(-3));

    EXPECT_EQ(scan(QStringLiteral("10000002")), 0) << boxes();
    basZE1Main::gblnKeepUpError = false;
    EXPECT_EQ(scalar("select ret_date from lend_hist where prop_no_f='P0000002' and ret_date is not null"),
              day(-3) + QStringLiteral("00:00:00"));
    EXPECT_EQ(scalar("select error_date from lt_up_error where error_id='2'"), day(0) + QStringLiteral("12:00:00"));
}

// A pick-up place missing from the location table is named on the notice, in red, so the copy is not
// shelved at this desk unawares; the arrival keeps the place and the mark the server gave it.
TEST_F(ReturnTest, ReservationForAPickUpPlaceTheLibraryDoesNotKnowIsNamed)
{
    handOversOwn();
    exec("update preg_lst set take_location = 'ZZ9', preg_send_addr = NULL where cert_id = 'D0029'");
    QString take, takeStyle;
    platform::seam::queueDialog([&](QDialog *d) {
        take = d->findChild<QLabel *>(QStringLiteral("lblTake"))->text();
        takeStyle = d->findChild<QLabel *>(QStringLiteral("lblTake"))->styleSheet();
        d->accept();
    });
    ASSERT_EQ(scan(QStringLiteral("10000005")), 0) << boxes();
    EXPECT_EQ(take, QStringLiteral("ZZ9（馆藏地表中无此地点）"));
    EXPECT_TRUE(takeStyle.contains(QLatin1String("255, 0, 0"))) << qPrintable(takeStyle);
    EXPECT_EQ(scalar("select cert_id || '/' || take_location || '/' || take_flag from preg_arri_lst where prop_no = "
                     "(select prop_no from item where bar_code = '10000005')"),
              QStringLiteral("D0029/ZZ9/0"));
}

// A reservation delivered to the reader's address (no pick-up place) is carried like one for the other
// campus: stored to be carried, its pick-up label red and the address on the notice. A reservation with
// neither stays at the desk.
TEST_F(ReturnTest, ReservationDeliveredToAnAddressIsCarried)
{
    handOversOwn();
    const struct {
        const char *barcode, *reader;
        QString takeLocation, address;
        const char *takeFlag;
        bool red;
    } cases[] = {
        {"10000005", "D0029", QString(), QStringLiteral("东区宿舍3号楼"), "1", true},
        {"10000006", "D0001", QString(), QString(), "0", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.barcode);
        exec(QStringLiteral("update preg_lst set take_location = %1, preg_send_addr = %2 where cert_id = '%3'")
                 .arg(c.takeLocation.isNull() ? QStringLiteral("NULL") : basLibCommon::SqlStr(c.takeLocation),
                      c.address.isNull() ? QStringLiteral("NULL") : basLibCommon::SqlStr(c.address),
                      QLatin1String(c.reader)));
        QString take, takeStyle, send;
        platform::seam::queueDialog([&](QDialog *d) {
            take = d->findChild<QLabel *>(QStringLiteral("lblTake"))->text();
            takeStyle = d->findChild<QLabel *>(QStringLiteral("lblTake"))->styleSheet();
            send = d->findChild<QLabel *>(QStringLiteral("lblSend"))->text();
            d->accept();
        });
        ASSERT_EQ(scan(QLatin1String(c.barcode)), 0) << boxes();
        EXPECT_EQ(scalar("select cert_id || '/' || coalesce(take_flag, '') from preg_arri_lst where prop_no = "
                         "(select prop_no from item where bar_code = '" + QLatin1String(c.barcode) + "')"),
                  QLatin1String(c.reader) + u'/' + QLatin1String(c.takeFlag));
        EXPECT_EQ(takeStyle.contains(QLatin1String("255, 0, 0")), c.red) << qPrintable(takeStyle);
        EXPECT_EQ(send, c.address);
        EXPECT_TRUE(take.isEmpty()) << qPrintable(take);
    }
}
