// What the reader loading leaves behind: the lock it holds and for how long, the suspensions it
// closes, the loans with their marks and colours, and the arrival notices.
#include "test_readerload_fixture.h"
#include "suspensionends.h"

#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "circ/portrait.h"
#include "readerid/readerloans.h"
#include "readerid/seams.h"

#include "triplog.h"

#include <QElapsedTimer>
#include <QLabel>
#include <libpq-fe.h>
#include <thread>

using namespace readerid;

TEST_F(ReaderLoadTest, DemoLoanSignaturesAgreeWithTheLendingCheck)
{
    const QueryResult loan = check(QStringLiteral(
        "select prop_no, lend_date, lend_flag from lend_lst where cert_id='D0001'"));
    ASSERT_EQ(loan.recordCount(), 1);
    EXPECT_EQ(basLTMore::VerifyLendSignature(loan.text(2, 0), loan.text(2, 1), loan.text(2, 2)), 0)
        << "the loan signature key of lending differs from the demo's LEND_SIGN_KEY";
}

TEST_F(ReaderLoadTest, ReaderRowIsLockedUntilTheViolationStepCommits)
{
    basZE1Main::gintDealVolt = 1;
    QString duringViolations, afterCommit;
    const auto tryLock = [this] {
        return testsupport::runOn(otherDesk(), QStringLiteral("select 1 from reader where cert_id='D0010' for update nowait"));
    };
    upcalls::Get().fines.ShowVoltFine = [&](frmCircMain *, upcalls::FineFrom, const QString &card) {
        EXPECT_EQ(card, QStringLiteral("R0000010"));
        duringViolations = tryLock();
    };
    exec(QStringLiteral("update reader set debt_flag=1 where cert_id='D0010'"));
    upcalls::Get().fines.ShowLendFine = [&](frmCircMain *, upcalls::FineFrom) {
        afterCommit = tryLock();
        testsupport::runOn(otherDesk(), QStringLiteral("rollback"));
    };
    EXPECT_EQ(load(QStringLiteral("R0000010")), -1);  // the running suspension
    EXPECT_TRUE(duringViolations.contains(QStringLiteral("could not obtain lock"))) << qPrintable(duringViolations);
    EXPECT_EQ(afterCommit, QString());
}

TEST_F(ReaderLoadTest, SecondDeskWaitsForTheLockedReaderAndEndsWithMinusOne)
{
    PGconn *other = otherDesk();
    ASSERT_EQ(testsupport::runOn(other, QStringLiteral("begin")), QString());
    ASSERT_EQ(testsupport::runOn(other, QStringLiteral("select 1 from reader where cert_id='D0001' for update")), QString());
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        testsupport::runOn(other, QStringLiteral("commit"));
    });
    QElapsedTimer waited;
    waited.start();
    const int result = load(QStringLiteral("R0000001"));
    const qint64 ms = waited.elapsed();
    release.join();
    EXPECT_EQ(result, -1);
    EXPECT_GE(ms, 150);  // the load waited for the other desk's commit
    EXPECT_EQ(boxes(), basLibCommon::GetMsgText(QStringLiteral("E该记录已经被锁定!")).mid(1).toStdString());
    // the wait took the lock and let it go again: nothing stays locked or open
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    EXPECT_EQ(testsupport::runOn(other, QStringLiteral("select 1 from reader where cert_id='D0001' for update nowait")),
              QString());
    // the next scan loads the reader
    platform::seam::clear();
    EXPECT_EQ(load(QStringLiteral("R0000001")), 0) << boxes();
}

TEST_F(ReaderLoadTest, EndedSuspensionsAreClosedThroughTheProcedureAndLogged)
{
    // D0010: one suspension ended 30 days ago, one running; a suspension with a fine that ended today
    exec(QStringLiteral("insert into reader_volt_lst (cert_id, punish_date, volt_code, real_fine_amt, froz_end_date, "
                        "volt_deal_flag, resp_wkr) values ('D0010', '%1', '01', 3.5, '%2', '3', '0001');"
                        "update reader set volt_flag=3 where cert_id='D0010'")
             .arg(day(-2) + QStringLiteral("09:00:00"), day(0)));
    adm->m_blnCheckAdmAuth = false;
    EXPECT_EQ(load(QStringLiteral("R0000010")), -1);
    EXPECT_EQ(boxes(), shown(QStringLiteral("ELT106")).toStdString());

    EXPECT_EQ(scalar(QStringLiteral("select string_agg(volt_deal_flag, '' order by punish_date) from reader_volt_lst "
                                    "where cert_id='D0010'")),
              QStringLiteral("012"));
    const QueryResult log = check(QStringLiteral(
        "select cert_id, data1, data2, data3, wkr_no from log_detl where log_type='42010' order by rowid"));
    ASSERT_EQ(log.recordCount(), 2);
    EXPECT_EQ(log.text(2, 0), QStringLiteral("D0010"));
    EXPECT_EQ(log.text(2, 1), basCodeFunc::GetVoltName(QStringLiteral("02")));
    EXPECT_EQ(log.text(2, 2), QStringLiteral("已处理"));
    EXPECT_EQ(log.text(2, 3), QStringLiteral("0"));
    EXPECT_EQ(log.text(3, 1), basCodeFunc::GetVoltName(QStringLiteral("01")));
    EXPECT_EQ(log.text(3, 2), QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("select volt_flag from reader where cert_id='D0010'")), QStringLiteral("2"));
    EXPECT_EQ(w->m_varCert.text(2, ColVoltFlag), QStringLiteral("2"));

    // the violation grid holds what stays open, in the order read
    ASSERT_EQ(w->vsVolt->rows(), w->vsVolt->fixedRows() + 2);
    const int r = w->vsVolt->fixedRows();
    EXPECT_EQ(w->vsVolt->text(r, 1), QStringLiteral("停借"));
    EXPECT_EQ(w->vsVolt->text(r, 6), QString());  // a suspension carries no fine: no amount, not "0"
    EXPECT_EQ(w->vsVolt->text(r, 9), day(10));
    EXPECT_EQ(w->vsVolt->text(r + 1, 1), QStringLiteral("交款"));
    EXPECT_EQ(w->vsVolt->text(r + 1, 6), QStringLiteral("3.5"));
}

// A suspension written without an end date, or with one that is no day, has not ended: the reader is
// refused, the row keeps its state and no closing is logged. A day that has come still ends it.
TEST_F(ReaderLoadTest, SuspensionEndsOnlyOnADayThatHasCome)
{
    const struct {
        const char *name;
        QString end;  // a null string stores NULL
        bool ended;
    } ends[] = {
        {"NULL", QString(), false},
        {"empty", QStringLiteral(""), false},
        {"no such day", QStringLiteral("2026-13-45"), false},
        {"zero day", QStringLiteral("0000-00-00"), false},  // earlier than any day as text
        {"short", QStringLiteral("2026-1-5"), false},
        {"today", day(0), true},
        {"tomorrow", day(1), false},
    };
    for (const char *flag : {"1", "3"}) {
        for (const auto &e : ends) {
            SCOPED_TRACE(std::string("flag ") + flag + ", end " + e.name);
            exec(QStringLiteral("update reader_volt_lst set volt_deal_flag = '%1', froz_end_date = %2 where cert_id = 'D0009';"
                                "update reader set volt_flag = 1 where cert_id = 'D0009';"
                                "delete from log_detl where log_type = '42010'")
                     .arg(QLatin1String(flag), testsupport::endLiteral(e.end)));
            platform::seam::clear();
            const int result = load(QStringLiteral("R0000009"));
            EXPECT_EQ(testsupport::boxTexts().contains(shown(QStringLiteral("ELT106"))), !e.ended) << boxes();
            const QString left = e.ended ? QString::fromLatin1(qstrcmp(flag, "1") == 0 ? "0" : "2") : QString::fromLatin1(flag);
            EXPECT_EQ(scalar(QStringLiteral("select volt_deal_flag || '|' || coalesce(froz_end_date, 'NULL') "
                                            "from reader_volt_lst where cert_id = 'D0009'")),
                      left + u'|' + testsupport::storedEnd(e.end));
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from log_detl where log_type = '42010'")),
                      e.ended ? QStringLiteral("1") : QStringLiteral("0"));
            if (!e.ended) {
                EXPECT_EQ(result, -1);
                EXPECT_TRUE(w->txtRedrBarCode->isEnabled());  // the next scan is a reader again
            }
        }
    }
}

// The same for a reservation stop: without a readable end date the reservation mode keeps refusing him,
// the stop stays and nothing is logged; one that ended yesterday is closed and he may reserve.
TEST_F(ReaderLoadTest, ReservationStopEndsOnlyOnADayThatHasCome)
{
    const auto ends = testsupport::endDatesAnd("yesterday", day(-1));
    for (const auto &e : ends) {
        SCOPED_TRACE(e.name);
        exec(QStringLiteral("update reader_volt_lst set volt_deal_flag = '6', froz_end_date = %1 where cert_id = 'D0025';"
                            "delete from log_detl where log_type = '42010'")
                 .arg(testsupport::endLiteral(e.end)));
        platform::seam::clear();
        EXPECT_EQ(load(QStringLiteral("R0000025"), 3), e.ended ? 0 : -1);
        EXPECT_EQ(boxes(), e.ended ? std::string() : shown(QStringLiteral("E读者证件已被停止预约")).toStdString());
        EXPECT_EQ(w->txtRedrBarCode->isEnabled(), !e.ended);
        EXPECT_EQ(scalar(QStringLiteral("select volt_deal_flag || '|' || coalesce(froz_end_date, 'NULL') "
                                        "from reader_volt_lst where cert_id = 'D0025'")),
                  (e.ended ? QStringLiteral("0|") : QStringLiteral("6|")) + testsupport::storedEnd(e.end));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from log_detl where log_type = '42010'")),
                  e.ended ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

TEST_F(ReaderLoadTest, StaleViolationCountIsCorrected)
{
    exec(QStringLiteral("update reader set volt_flag=3 where cert_id='D0001'"));
    EXPECT_EQ(load(QStringLiteral("R0000001")), 0) << boxes();
    EXPECT_EQ(scalar(QStringLiteral("select volt_flag from reader where cert_id='D0001'")), QStringLiteral("0"));
    EXPECT_EQ(w->vsVolt->rows(), w->vsVolt->fixedRows());
}

TEST_F(ReaderLoadTest, MixedLoansGiveCountsPriceMarksAndColours)
{
    // A reader of type 01 with five loans: good, overdue, abnormal state, a fetched copy past due,
    // and one with a forged signature under an unknown rule (judged by the first rule).
    const QString lend = day(-40) + QStringLiteral("10:00:00");
    const auto good = [&](const char *prop) { return basLTMore::LendSignature(lend, QString::fromLatin1(prop)); };
    exec(QStringLiteral(
             "insert into reader (cert_id, name, redr_type_code, lend_grd, sex, redr_flag) values ('T0001', '测试', '01', '2', 'M', '1');"
             "insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date) values ('RT0001', 'T0001', '1', '%1', '%2');"
             "update item set book_stat_code='3C' where prop_no='P0000004';"
             "update item set book_lend_flag='3' where prop_no='P0000001';"
             "update item set price=12.345 where prop_no='P0000013';"
             "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, rule_no_f, renew_times, lend_flag) values "
             "('T0001', 'P0000013', '%3', '%4', '0000000001', 0, '%5'),"
             "('T0001', 'P0000014', '%3', '%6', '0000000001', 1, '%7'),"
             "('T0001', 'P0000004', '%3', '%11', '0000000001', 0, '%8'),"
             "('T0001', 'P0000001', '%3', '%12', '0000000001', 0, '%9'),"
             "('T0001', 'P0000020', '%3', '%10', 'NORULE', 0, 'AAAAAAAAAAAAAAAAAAAA')")
             .arg(day(-100), day(300), lend, day(5), good("P0000013"), day(-1), good("P0000014"), good("P0000004"),
                  good("P0000001"))
             .arg(day(6), day(4), day(-2)));
    grantOverride();  // overdue and abnormal state are lifted so the loading ends admitted
    ASSERT_EQ(load(QStringLiteral("RT0001")), 0) << boxes();
    EXPECT_EQ(boxes(), shown(QStringLiteral("ELT183")).toStdString());

    EXPECT_EQ(w->lblCurLended->text(), QStringLiteral("借阅册数(当前/最大)：5/10"));
    const double price = scalar(QStringLiteral(
        "select round(sum(price), 2) from item where prop_no in ('P0000013','P0000014','P0000004','P0000020')")).toDouble();
    EXPECT_DOUBLE_EQ(w->m_dblCurMoney.toDouble(), price);
    EXPECT_EQ(w->lblCurMoney->text(), QStringLiteral("借阅总价(当前/最大)：%1/0").arg(variantText(price)));

    // earliest due date first
    controls::FlexGrid *g = w->vsLend;
    ASSERT_EQ(g->rows(), 6);
    struct Expect {
        const char *prop;   // the item whose barcode the row shows
        controls::VbColor back, fore;
        const char *mark;
    } rows[] = {
        {"P0000001", kFetchedLoanBack, kRed, "1"},        // fetched copy past due: red in the grid
        {"P0000014", kWhite, kRed, "1"},                  // overdue
        {"P0000004", kWhite, kGrey, "1"},                 // abnormal state
        {"P0000013", kWhite, kBlack, "1"},
        {"P0000020", kBadSignatureBack, kBlack, "0"},     // forged
    };
    for (int i = 0; i < 5; ++i) {
        const int r = i + 1;
        SCOPED_TRACE(rows[i].prop);
        EXPECT_EQ(g->text(r, 0), QString::number(r));
        EXPECT_EQ(g->text(r, 1), scalar(QStringLiteral("select bar_code from item where prop_no='%1'").arg(QString::fromLatin1(rows[i].prop))));
        EXPECT_EQ(g->text(r, 4), day(-40) + QStringLiteral(" 10:00:00"));
        EXPECT_EQ(g->text(r, 14), QString::fromLatin1(rows[i].mark));
        EXPECT_EQ(g->cell(controls::FlexGrid::CellBackColor, r, 1).toUInt(), rows[i].back);
        EXPECT_EQ(g->cell(controls::FlexGrid::CellForeColor, r, g->cols() - 1).toUInt(), rows[i].fore);
        EXPECT_EQ(g->rowHeight(r), g->rowHeight(0) + 30);
    }
    EXPECT_FALSE(g->text(1, 2).isEmpty());  // the title from the brief records
    // the columns fit their texts as a fit made now fits them
    QList<int> widths;
    for (int c = 0; c < g->cols(); ++c)
        widths << g->colWidth(c);
    g->autoSize(0, g->cols() - 1);
    for (int c = 0; c < g->cols(); ++c)
        EXPECT_EQ(g->colWidth(c), widths[c]) << "column " << c;
    // the overdue refusal was lifted once; the abnormal state then passed without a second dialog
    EXPECT_EQ(m_overrideReasons, QStringList{basLibCommon::GetMsgText(QStringLiteral("ELT108"))});
}

TEST_F(ReaderLoadTest, ArrivalNoticeTexts)
{
    ArrivalNotice seen;
    int calls = 0;
    upcalls::Get().reservations.ShowPregArri = [&](frmCircMain *, const ArrivalNotice &n) {
        seen = n;
        ++calls;
    };
    load(QStringLiteral("R0000016"));
    ASSERT_EQ(calls, 1);
    const QString name = scalar(QStringLiteral("select name from reader where cert_id='D0016'"));
    EXPECT_EQ(seen.title, QStringLiteral("读者 %1【证件号/条码号：D0016/R0000016】，您有预约到书（白色背景表示“已到馆”）：").arg(name));
    ASSERT_EQ(seen.rows.size(), 1);
    const NoticeRow &row = seen.rows[0];
    ASSERT_EQ(row.cells.size(), 13);
    EXPECT_EQ(row.cells[2], QStringLiteral("P0000003"));
    EXPECT_EQ(row.cells[3], QStringLiteral("10000003"));
    EXPECT_EQ(row.cells[4], day(-1));
    EXPECT_EQ(row.cells[5], day(6));
    EXPECT_EQ(row.cells[8], QStringLiteral("已到馆"));
    EXPECT_EQ(row.back, kWhite);
    EXPECT_EQ(row.fore, kBlack);
    EXPECT_FALSE(row.cells[0].isEmpty());

    // in transit, and kept past its end
    exec(QStringLiteral("update preg_arri_lst set take_flag='1', keep_end_date='%1' where cert_id='D0016'").arg(day(-1)));
    load(QStringLiteral("R0000016"));
    EXPECT_EQ(seen.rows[0].cells[8], QStringLiteral("运送中"));
    EXPECT_EQ(seen.rows[0].back, kInTransitBack);
    EXPECT_EQ(seen.rows[0].fore, kRed);

    basZE1Main::gintShowDetl = 0;
    platform::seam::clear();
    load(QStringLiteral("R0000016"));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(boxes(), shown(QStringLiteral("ILT1071")).toStdString());
}

TEST_F(ReaderLoadTest, FetchedCopyListTexts)
{
    load(QStringLiteral("R0000017"));
    ASSERT_TRUE(platform::seam::shownDialogs().contains(QStringLiteral("frmFindList")));
    frmFindList *list = frmFindList::instance();
    const QString name = scalar(QStringLiteral("select name from reader where cert_id='D0017'"));
    EXPECT_EQ(list->Label1->text(), QStringLiteral("读者%1(证件号/条码号：D0017/R0000017)您委托的书已经到馆：").arg(name));
    ASSERT_EQ(list->spdFindList->maxRows(), 1);
    EXPECT_EQ(list->spdFindList->text(3, 1), QStringLiteral("P0000022"));
    EXPECT_EQ(list->spdFindList->text(7, 1), QStringLiteral("运送中"));  // fetched, not handed over
    EXPECT_EQ(list->spdFindList->backColor(1, 1), kInTransitBack);

    // a logistics record that shows it received wins over the fetch flag
    exec(QStringLiteral("insert into transport_batch (batch_no) values ('TB-T');"
                        "insert into transport_detl (batch_no, prop_no, book_flag) values ('TB-T', 'P0000022', '1');"
                        "update indi_acct set batch_no='TB-T' where prop_no='P0000022'"));
    load(QStringLiteral("R0000017"));
    EXPECT_EQ(frmFindList::instance()->spdFindList->text(7, 1), QStringLiteral("交接到馆"));

    basZE1Main::gintShowDetl = 0;
    platform::seam::clear();
    load(QStringLiteral("R0000017"));
    EXPECT_EQ(boxes(), shown(QStringLiteral("ILT1081")).toStdString());
}

TEST_F(ReaderLoadTest, PasswordAskedAfterTheLoanChecks)
{
    basZE1Main::gintRedrPwdCheck = 1;
    platform::seam::queueDialog([](QDialog *d) {
        auto *p = qobject_cast<frmChkPwd *>(d);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->strPwd, QStringLiteral("123456"));
        p->txtPwd->setText(QStringLiteral("123456"));
        p->cmdOK_Click();
    });
    EXPECT_EQ(load(QStringLiteral("R0000018")), 0) << boxes();

    platform::seam::clear();
    platform::seam::queueDialog([](QDialog *d) {
        auto *p = qobject_cast<frmChkPwd *>(d);
        EXPECT_EQ(p->iErr, 1);  // a new prompt for every reader
        for (int i = 0; i < 5; ++i) {
            p->txtPwd->setText(QStringLiteral("654321"));
            p->cmdOK_Click();
        }
    });
    EXPECT_EQ(load(QStringLiteral("R0000018"), 2), -1);
    EXPECT_EQ(testsupport::boxTexts().size(), 5);
    EXPECT_TRUE(w->txtRedrBarCode->isEnabled());
}

TEST_F(ReaderLoadTest, UniversalCardOfThisLibraryIsRefused)
{
    basZE1Main::gstrGeneralUrl = QStringLiteral("http://127.0.0.1:9");
    basZE1Main::gstrGeneralLibCode = QStringLiteral("LIB1");
    basZE1Main::gintGeneralRedrType = 1;
    exec(QStringLiteral("update reader set code02='G-LIB1' where cert_id='D0001'"));
    EXPECT_EQ(load(QStringLiteral("R0000001")), -1);
    EXPECT_EQ(boxes(), shown(QStringLiteral("ELT172")).toStdString());
    EXPECT_EQ(basZE1Main::gintGeneralState, 2);
    basZE1Main::gstrGeneralUrl.clear();
}

TEST_F(ReaderLoadTest, FineDialogOfferedByDebtAndSettingsAndItsPaymentCounts)
{
    int offered = 0;
    double settleTo = -1;
    upcalls::Get().fines.ShowLendFine = [&](frmCircMain *, upcalls::FineFrom) {
        ++offered;
        EXPECT_EQ(basZE1Main::gstrCurCertId, w->m_varCert.text(2, ColCertId));
        if (settleTo >= 0)
            basZE1Main::gdblCurDebt = Money::parse(QString::number(settleTo));
    };
    struct Row {
        const char *card;
        int debtShow;
        int lendFine;
        int offered;
    } rows[] = {
        {"R0000012", 1, 1, 1},  // 3.50 within the limit, shown because DebtShow is on
        {"R0000012", 0, 1, 0},
        {"R0000011", 0, 1, 1},  // 25.00 over the limit
        {"R0000011", 1, 0, 0},  // LendFine off
        {"R0000001", 1, 1, 0},  // no debt
    };
    for (const Row &r : rows) {
        basZE1Main::gintDebtShow = r.debtShow;
        basZE1Main::gintLendFine = r.lendFine;
        offered = 0;
        load(QString::fromLatin1(r.card));
        EXPECT_EQ(offered, r.offered) << r.card << " DebtShow " << r.debtShow << " LendFine " << r.lendFine;
    }

    // the debt left after the dialog is what the limit is checked against
    basZE1Main::gintLendFine = 1;
    settleTo = 0;
    platform::seam::clear();
    load(QStringLiteral("R0000011"));
    EXPECT_FALSE(testsupport::boxTexts().join(u'|').contains(shown(QStringLiteral("ELT107")).left(8))) << boxes();
}

// The portrait's read travels with the reader transaction's own statements: it is shown before any box
// the loading raises, and otherwise right after that transaction commits, without a round trip of its
// own. The server clock is read with the reader.
TEST_F(ReaderLoadTest, PortraitAndClockTravelWithTheReaderTransaction)
{
    for (const char *cert : {"D0017", "D0006"})
        exec(testsupport::portraitInsert(QLatin1String(cert)));
    basZE1Main::gintRedrPic = 1;
    int boxesBeforePortrait = -1;
    readerid::Seams().GetReaderPortrait = [&](const QString &certId, QLabel *picture, const QPixmap &fallback) {
        boxesBeforePortrait = int(testsupport::boxTexts().size());
        basLTFunc::GetReaderPortrait(certId, picture, fallback);
    };

    testsupport::TripLog log;
    const int result = load(QStringLiteral("R0000017"));
    log.stop();
    ASSERT_EQ(result, 0) << qPrintable(testsupport::boxTexts().join('|'));
    EXPECT_EQ(log.onlyTripOf("CALL SYS_GetServerDate"), log.onlyTripOf("SELECT reader.cert_id")) << log.layout();
    EXPECT_EQ(log.onlyTripOf("SELECT p_cert_id"), log.onlyTripOf("COMMIT")) << log.layout();
    EXPECT_GT(log.onlyTripOf("COMMIT"), 0) << log.layout();
    EXPECT_EQ(boxesBeforePortrait, 0);
    EXPECT_EQ(w->imgReader->pixmap().size(), QSize(3, 2));

    w->imgReader->clear();
    boxesBeforePortrait = -1;
    EXPECT_EQ(load(QStringLiteral("R0000006")), -1);  // the cancelled card's box
    EXPECT_EQ(testsupport::boxTexts().size(), 1);
    EXPECT_EQ(boxesBeforePortrait, 0);
    EXPECT_EQ(w->imgReader->pixmap().size(), QSize(3, 2));
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}
