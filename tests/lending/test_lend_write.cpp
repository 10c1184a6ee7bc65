// A written loan: its rows, its log, its due date, its credit points and what follows the commit.
#include "lendfixture.h"

#include "desk/ltlog.h"
#include "lending/lenddisplay.h"
#include "circ/signature.h"
#include "answerclock.h"
#include "triplog.h"

#include <QFile>
#include <QStringDecoder>

namespace {
QString readGbk(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QStringDecoder("GBK").decode(f.readAll());
}
}

TEST_F(LendTest, plainLendWritesLoanHistoryFlagLogWorkloadAndDeskLine)
{
    setServerNow(day(0) + " 09:15:30");
    const QString workBefore = scalar("select count(*) from wkr_job_qty where job_type = '401'");
    lending::LendJob j = job("S000032", "10000001");
    ASSERT_EQ(lend(j), 0) << j.refusal.toStdString();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();

    const QString lendTime = day(0) + "09:15:30";
    const QString due = day(30);  // rule 0000000001, 30 days, an open day at 01
    EXPECT_EQ(j.ruleNo, "0000000001");
    EXPECT_EQ(j.dueDate, due);
    EXPECT_EQ(j.lendTime, lendTime);

    const QueryResult loan = check("select cert_id, lend_date, norm_ret_date, rule_no_f, attachment, resp_wkr, lend_flag, "
                                   "renew_times from lend_lst where prop_no = 'P0000001'");
    ASSERT_EQ(loan.recordCount(), 1);
    EXPECT_EQ(loan.text(2, 0), "S000032");
    EXPECT_EQ(loan.text(2, 1), lendTime);
    EXPECT_EQ(loan.text(2, 2), due);
    EXPECT_EQ(loan.text(2, 3), "0000000001");
    EXPECT_EQ(loan.text(2, 4), "");
    EXPECT_EQ(loan.text(2, 5), "0001");
    EXPECT_EQ(loan.text(2, 6), basLTMore::LendSignature(lendTime, "P0000001"));
    EXPECT_EQ(basLTMore::VerifyLendSignature("P0000001", loan.text(2, 1), loan.text(2, 6)), 0);
    EXPECT_EQ(loan.text(2, 7), "0");

    const QueryResult hist = check("select cert_id_f, call_no, location_f, lend_date, norm_ret_date, code1, preg_flag, "
                                   "rele_flag, copy_flag, rule_no_f from lend_hist where prop_no_f = 'P0000001' "
                                   "and ret_date is null");
    ASSERT_EQ(hist.recordCount(), 1) << "one open history row";
    EXPECT_EQ(hist.text(2, 0), "S000032");
    EXPECT_EQ(hist.text(2, 1), "U4/1");
    EXPECT_EQ(hist.text(2, 2), "01");
    EXPECT_EQ(hist.text(2, 3), lendTime);
    EXPECT_EQ(hist.text(2, 4), due);
    EXPECT_EQ(hist.text(2, 5), "L01");
    EXPECT_EQ(hist.text(2, 6) + hist.text(2, 7) + hist.text(2, 8), "000");

    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = 'P0000001'"), "1");
    EXPECT_EQ(scalar("select last_use_date from item where prop_no = 'P0000001'"), day(0));

    const QueryResult log = check("select wkr_no, marc_rec_no, cert_id, data1, data2, data3 from log_detl "
                                  "where log_type = '41001' and prop_no = 'P0000001'");
    ASSERT_EQ(log.recordCount(), 1);
    EXPECT_EQ(log.text(2, 0), "0001");
    EXPECT_EQ(log.text(2, 1), j.item.marcRecNo);
    EXPECT_EQ(log.text(2, 2), "S000032");
    EXPECT_EQ(log.text(2, 3), "中文图书借阅室");
    EXPECT_EQ(log.text(2, 4), due);
    EXPECT_EQ(log.text(2, 5), "") << "no tag for a plain lend";
    EXPECT_EQ(scalar("select count(*) from wkr_job_qty where job_type = '401' and wkr_no_f = '0001'").toInt(),
              workBefore.toInt() + 1);

    // Credit points are on in the demo: an ordinary lend books credit code 100001.
    EXPECT_EQ(j.creditCode, "100001");
    EXPECT_EQ(scalar("select credit_num from reader where cert_id = 'S000032'"), "23");

    const QString file = basLTMore::LTLogFileName(basLibCommon::ClientNow().date());
    EXPECT_EQ(readGbk(file), "L|" + lendTime + "|S000032|P0000001|" + due + "|0000000001||L01|0001\r\n");
}

TEST_F(LendTest, dueDateFollowsTheRuleAndTheLocationsCalendar)
{
    // 01 is closed from today+20 to today+22: a 30-day loan lent 9 days ago would fall inside it.
    setServerNow(day(-9) + " 10:00:00");
    lending::LendJob closed = job("S000032", "10000001");
    ASSERT_EQ(lend(closed), 0) << closed.refusal.toStdString();
    EXPECT_EQ(closed.dueDate, day(23));

    // The teachers' rule lends for 90 days.
    setServerNow(day(0) + " 10:00:00");
    lending::LendJob teacher = job("S000038", "10000004");
    ASSERT_EQ(lend(teacher), 0) << teacher.refusal.toStdString();
    EXPECT_EQ(teacher.ruleNo, "0000000002");
    EXPECT_EQ(teacher.dueDate, day(90));

    // A short loan is counted in hours from one reading of the clock, across midnight, whatever the
    // calendar says.
    setServerNow(day(0) + " 22:30:00");
    lending::LendJob hours = job("S000032", "10000025");
    ASSERT_EQ(lend(hours), 0) << hours.refusal.toStdString();
    EXPECT_EQ(hours.ruleNo, "0000000003");
    EXPECT_EQ(hours.dueDate, day(1) + "02:30:00");
    EXPECT_EQ(scalar("select norm_ret_date from lend_lst where prop_no = 'P0000025'"), day(1) + "02:30:00");
}

TEST_F(LendTest, calendarWithoutAnOpenDayLendsUntilTheRulesDayAndLogsIt)
{
    exec("update open_time set morn_open_time = '00:00', aftn_open_time = '00:00', even_open_time = '00:00' "
         "where location = '01'");
    reloadCaches();
    lending::LendJob j = job("S000032", "10000001");
    EXPECT_EQ(lend(j), 0) << j.refusal.toStdString();
    EXPECT_EQ(boxes(), QStringList{});
    EXPECT_EQ(j.dueDate, day(30));
    EXPECT_EQ(scalar("select norm_ret_date from lend_lst where prop_no = 'P0000001'"), day(30));
    QFile log(basLibCommon::gstrPath[4] + basLibCommon::ClientNow().toString("yyyy-MM-dd") + "_Log.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QStringDecoder("GBK").decode(log.readAll());
    EXPECT_TRUE(text.contains("馆藏地[01]每周七天都闭馆")) << qPrintable(text);
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

TEST_F(LendTest, creditPointsPassTheLimitOnceAndAreChargedWithTheLoan)
{
    // D0014 is at his loan limit with 50 points; passing a limit costs 10.
    exec("update group_rule_comp set max_lend_qty = 10 where r_group_id = 'G01'");
    reloadCaches();
    platform::seam::queueBoxAnswer(1);
    lending::LendJob j = job("D0014", "10000001");
    ASSERT_EQ(lend(j), 0) << j.refusal.toStdString();
    // The group limit is reached too, but the reader already agreed: one question only.
    EXPECT_EQ(boxes(), QStringList{shown("QLT113突破借阅量限制,增加借阅[当前积分：50]")});
    EXPECT_TRUE(j.blnCreditLend);
    EXPECT_EQ(j.lngCreditCost, -10);
    EXPECT_EQ(j.creditCode, "900001");
    EXPECT_EQ(scalar("select credit_num from reader where cert_id = 'D0014'"), "40");
    EXPECT_EQ(scalar("select credit_num from reader_credit_detl where cert_id = 'D0014' and credit_code = '900001'"),
              "-10");
    EXPECT_EQ(scalar("select data3 from log_detl where log_type = '41001' and prop_no = 'P0000001'"), "积分借阅 ");
}

TEST_F(LendTest, creditCodeFollowsParameter50)
{
    setSysPara("50", "0");
    lending::LendJob j = job("S000032", "10000001");
    ASSERT_EQ(lend(j), 0);
    EXPECT_EQ(j.creditCode, "");
    EXPECT_TRUE(j.signature.size() == 20);
    EXPECT_EQ(scalar("select credit_num from reader where cert_id = 'S000032'"), "22");
    EXPECT_EQ(lending::LendBookNewCall("C'1", "P1", "2024-01-01", "R", "光盘'1张", "0001", true, "L01",
                                       "2024-01-0110:00:00", "SIG", ""),
              "LT_lendbook_new 'C''1','P1','2024-01-01','R','光盘''1张','0001','1','0','0'  ,'L01' ,"
              "'2024-01-0110:00:00' ,'SIG' ,NULL");
}

TEST_F(LendTest, collectedReservationIsLentAsAReservation)
{
    lending::LendJob j = job("D0016", "10000003");
    ASSERT_EQ(lend(j), 0) << j.refusal.toStdString();
    EXPECT_TRUE(j.blnPregLend);
    EXPECT_EQ(scalar("select preg_flag from lend_hist where prop_no_f = 'P0000003' and ret_date is null"), "1");
    EXPECT_EQ(scalar("select pregarri_deal_flag from preg_arri_lst where prop_no = 'P0000003'"), "1");
    EXPECT_EQ(scalar("select data3 from log_detl where log_type = '41001' and prop_no = 'P0000003'"), "预约借出 ");
}

TEST_F(LendTest, flagsTheShelfDoesNotBackAreNotTrusted)
{
    setSysPara("4", "1");
    // On loan by its flag but without a loan; held without a waiting arrival.
    exec("update item set book_lend_flag = '1' where bar_code = '10000001'");
    exec("update preg_arri_lst set pregarri_deal_flag = '2' where prop_no = 'P0000003'");
    lending::LendJob a = job("S000032", "10000001");
    EXPECT_EQ(lend(a), 0) << a.refusal.toStdString();
    lending::LendJob b = job("S000032", "10000003");
    EXPECT_EQ(lend(b), 0) << b.refusal.toStdString();
    EXPECT_FALSE(b.blnPregLend);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
}

TEST_F(LendTest, copyWithoutLocationTakesTheDesksAfterTheLoan)
{
    lending::LendJob j = job("S000032", "10000019");
    ASSERT_EQ(lend(j), 0) << j.refusal.toStdString();
    EXPECT_TRUE(j.blnPlaceholderLoca);
    EXPECT_TRUE(boxes().isEmpty()) << "the lending-location check says nothing for such a copy";
    EXPECT_EQ(scalar("select location from item where prop_no = 'P0000019'"), "L01");
    EXPECT_EQ(scalar("select dis_location from indi_acct where prop_no = 'P0000019'"), "L01");
    EXPECT_EQ(scalar("select location_f from lend_hist where prop_no_f = 'P0000019' and ret_date is null"), "L01");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

TEST_F(LendTest, failedCommitOfTheDesksLocationIsReported)
{
    // The server refuses the placed copy only when the transaction commits.
    exec("create function refuse_placing() returns trigger language plpgsql as "
         "$$ begin raise exception 'placing refused'; end $$");
    exec("create constraint trigger item_placing after update on item deferrable initially deferred for each row "
         "when (old.location = '99999' and new.location <> '99999') execute function refuse_placing()");
    lending::LendJob j = job("S000032", "10000019");
    ASSERT_EQ(lend(j), 0) << j.refusal.toStdString();
    ASSERT_TRUE(j.blnPlaceholderLoca);
    EXPECT_EQ(boxes(), QStringList{shown("ECM012")});
    EXPECT_EQ(loansOf("P0000019"), 1) << "the loan stands";
    EXPECT_EQ(scalar("select location from item where prop_no = 'P0000019'"), "99999");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

TEST_F(LendTest, fetchedCopyWithoutItsHandOverLoanIsNotLent)
{
    // The demo's copy fetched for D0017 with its hand-over loan gone: the copy still carries flag 3,
    // but nothing can be turned into his loan, so nothing is logged as one.
    exec("delete from lend_lst where prop_no = 'P0000022'");
    lending::LendJob j = job("D0017", "10000022");
    EXPECT_EQ(lend(j), -1);
    EXPECT_TRUE(j.blnReleLend);
    EXPECT_EQ(boxes(), QStringList{"没有找到该书的委托借出记录，不能借出!"});
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41001'"), "0");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// The demo library's fetched copy, as db/README.md lists it: 10000022 waits for D0017 on its hand-over
// loan, and lending it to him makes it his own loan.
TEST_F(LendTest, demoFetchedCopyIsCollectedByItsRequester)
{
    lending::LendJob j = job("D0017", "10000022");
    ASSERT_EQ(lend(j), 0) << j.refusal.toStdString() << boxes().join('|').toStdString();
    EXPECT_TRUE(j.blnReleLend);
    const QString lendTime = scalar("select lend_date from lend_lst where prop_no = 'P0000022' and cert_id = 'D0017'");
    EXPECT_NE(lendTime, day(-1) + "11:00:00") << "the loan runs from this lend";
    EXPECT_EQ(basLTMore::VerifyLendSignature("P0000022", lendTime,
                                             scalar("select lend_flag from lend_lst where prop_no = 'P0000022'")),
              0);
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = 'P0000022'"), "1");
    EXPECT_EQ(scalar("select relegate_end_flag from relegate_arri_lst where prop_no = 'P0000022' and cert_id = 'D0017'"),
              "3");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

TEST_F(LendTest, attachmentAnswersDecideWhatIsLent)
{
    struct Case {
        const char *name, *button;
        QString typed;
        bool type;
        const char *barcode;
        QString stored;  // lend_lst.attachment; "-" for no loan
    } cases[] = {
        {"kept as shown", "cmdOK", {}, false, "10000020", "光盘1张"},
        {"edited, blanks kept", "cmdOK", " 光盘2张 ", true, "10009020", " 光盘2张 "},
        {"without attachments", "cmdCancel", {}, false, "10009021", ""},
        {"emptied and confirmed", "cmdOK", "", true, "10009022", ""},
        {"ExitLend typed gives up", "cmdOK", "ExitLend", true, "10009023", "-"},
        {"Alt+C lends without", "Alt+C", {}, false, "10009024", ""},
        {"Alt+E gives up", "Alt+E", {}, false, "10009025", "-"},
        // Escape keeps the dialog and the edit; the close box lends with the copy's whole text
        {"Escape after an edit", "Escape,cmdOK", "光盘9张", true, "10009026", "光盘9张"},
        {"closed after an edit", "close", "光盘8张", true, "10009027", "光盘1张"},
    };
    setSysPara("4", "1");  // several copies of the title go to one reader
    for (const Case &c : cases)
        if (QByteArray(c.barcode) != "10000020")
            addCopy("10000020", c.barcode);
    for (const Case &c : cases) {
        platform::seam::clear();
        answerAttachment(c.button, c.typed, c.type);
        lending::LendJob j = job("S000033", c.barcode);
        const int rc = lend(j);
        EXPECT_EQ(rc, c.stored == "-" ? -1 : 0) << c.name;
        EXPECT_TRUE(boxes().isEmpty()) << c.name;
        EXPECT_EQ(platform::seam::shownDialogs().size(), 1) << c.name;
        if (rc == 0)
            EXPECT_EQ(scalar("select coalesce(attachment, '') from lend_lst where prop_no = "
                             + basLibCommon::SqlStr(j.item.propNo)),
                      c.stored)
                << c.name;
    }
}

TEST_F(LendTest, attachmentDialogSkippedWhenOffOrOnlyBlanks)
{
    basZE1Main::gintAttment = 0;
    lending::LendJob off = job("S000032", "10000020");
    ASSERT_EQ(lend(off), 0);
    EXPECT_EQ(off.attachment, "");
    basZE1Main::gintAttment = 1;
    setSysPara("4", "1");
    addCopy("10000020", "10009020");
    exec("update item set attachment = '   ' where bar_code = '10009020'");
    lending::LendJob blanks = job("S000032", "10009020");
    ASSERT_EQ(lend(blanks), 0);
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
}

TEST_F(LendTest, priceWarningFollowsParameter6)
{
    setSysPara("6", "0");
    platform::seam::queueBoxAnswer(1);
    lending::LendJob j = job("S000032", "10000001");
    ASSERT_EQ(lend(j), 0);
    EXPECT_EQ(boxes(), QStringList{shown("WLT10425.33")}) << "every copy warns with parameter 6 at 0";
}

TEST_F(LendTest, loanValueRisesOnlyWithAStoredLoan)
{
    // Exactly at the ceiling is allowed; the total grows after the commit.
    m_moneyShown = true;
    m_curMoney = Money::fromFen(12467);
    m_maxMoney = Money::fromFen(15000);
    lending::LendJob j = job("S000032", "10000001");
    ASSERT_EQ(lend(j), 0);
    EXPECT_TRUE(j.moneyRaised);
    EXPECT_DOUBLE_EQ(j.desk.curMoney.toDouble(), 150.0);

    // A refusal after the cost check leaves it as it was.
    exec("create or replace procedure XT_wkr_job_qty(p_job_type varchar, p_wkr_no varchar, p_kind numeric, "
         "p_volume numeric, p_amount numeric) "
         "language plpgsql as $$ begin raise exception 'workload refused'; end $$");
    m_curMoney = Money();
    lending::LendJob k = job("S000032", "10000023");
    EXPECT_EQ(lend(k), -1);
    EXPECT_FALSE(k.moneyRaised);
    EXPECT_DOUBLE_EQ(k.desk.curMoney.toDouble(), 0.0);
    // A loan is not stored without its workload row.
    EXPECT_EQ(loansOf("P0000023"), 0);
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41001' and prop_no = 'P0000023'"), "0");
}

TEST_F(LendTest, lendSoundPlaysAfterTheLoanWhenSwitchedOn)
{
    basLTFunc::gstrOtherLocaSound[basLTFunc::SoundLendDone] = {QStringLiteral("1"), QStringLiteral("lend.wav")};
    lending::LendJob j = job("S000032", "10000001");
    ASSERT_EQ(lend(j), 0);
    ASSERT_EQ(platform::playedSounds().size(), 1);
    EXPECT_TRUE(platform::playedSounds().first().endsWith("sound/lend.wav")) << platform::playedSounds().first().toStdString();
}

TEST_F(LendTest, historyLineAndSlipCarryTheLoan)
{
    lending::LendJob j = job("S000032", "10000020");
    answerAttachment("cmdOK");
    ASSERT_EQ(lend(j), 0);
    EXPECT_FALSE(j.title.isEmpty());
    EXPECT_EQ(lending::LendHistoryLine(j, "读者甲", "R0000032"),
              "【借】10000020：中文图书借阅室  K20/1 " + j.title + " <" + j.dueDate + "还> / 读者甲：R0000032");
    const basLibCommon::PrtTable slip = lending::LendSlipTable(j, "0001");
    using namespace printing::LendCol;
    ASSERT_EQ(slip.rowBound(), 1);
    EXPECT_EQ(slip.colBound(), 12);
    const auto cells = [&](std::initializer_list<int> cols) {
        QStringList texts;
        for (const int c : cols)
            texts << slip.text(1, c);
        return texts;
    };
    EXPECT_EQ(cells({CertId, CallNo, Barcode}), (QStringList{"S000032", "K20/1", "10000020"}));
    EXPECT_EQ(cells({LendDate, DueDate, Attachment, Worker, Kind}),
              (QStringList{j.lendTime, j.dueDate, "光盘1张", "0001", "Lend"}));
}

// The lend goes in three round trips: the copy with the holds the checks ask about; the lock of the
// reader's loans with the loans the limits count, the clock and the record; and the checks' commit with
// the loan, its log, its commit and the credit points shown after it. The one clock reading dates the
// loan and its due date.
TEST_F(LendTest, readsTravelWithTheLendsOwnStatements)
{
    // a clock a week later at each reading, so a second reading would date what it touched differently
    exec("create sequence t_clock_weeks");
    exec("create or replace procedure SYS_GetServerDate(INOUT svrdate varchar) language plpgsql as $$ begin "
         "svrdate := to_char(sys_now() + nextval('t_clock_weeks') * interval '7 days', 'yyyy-mm-ddhh24:mi:ss'); end $$");
    lending::LendJob j = job("S000032", "10000001");
    const long before = basLibCommon::RoundTrips();
    testsupport::TripLog log;
    const int result = lend(j);
    log.stop();
    ASSERT_EQ(result, 0) << j.refusal.toStdString();

    const long item = log.onlyTripOf("FROM item, call_no_lst"), lock = log.onlyTripOf("FOR UPDATE nowait");
    const QList<long> commits = log.of("COMMIT");
    ASSERT_EQ(commits.size(), 2) << log.layout();
    EXPECT_EQ(log.onlyTripOf("FROM preg_arri_lst"), item) << log.layout();
    EXPECT_EQ(log.onlyTripOf("SELECT lend_lst.cert_id, item.location"), lock);
    EXPECT_EQ(log.onlyTripOf("SYS_GetServerDate"), lock);
    EXPECT_EQ(log.of("FROM marc_data"), QList<long>{lock});
    const long write = log.onlyTripOf("LT_lendbook_new");
    EXPECT_EQ(commits, (QList<long>{write, write}));
    EXPECT_EQ(log.onlyTripOf("xt_log_detl"), write);
    EXPECT_EQ(log.onlyTripOf("CREDIT_NUM"), write);
    EXPECT_EQ(basLibCommon::RoundTrips() - before, 3) << log.layout();
    EXPECT_EQ(log.of("SYS_GetServerDate").size(), 1) << log.layout();
    EXPECT_EQ(j.lendTime.left(10), day(7));
    EXPECT_EQ(j.dueDate, day(37));  // rule 0000000001: 30 days from the lend day
    EXPECT_EQ(scalar("select replace(lend_date, ' ', '') || '/' || norm_ret_date from lend_lst where prop_no = 'P0000001'"),
              j.lendTime + "/" + j.dueDate);
}

// A lend held up in a dialog for more than a second is not dated by the clock reading the lock
// brought: its checks commit on their own with the record and a fresh reading, which dates the loan.
TEST_F(LendTest, aLendHeldUpInADialogReadsTheClockAgain)
{
    lending::LendJob j = job("S000032", "10000020");
    testsupport::FakeAnswerClock answerClock;
    j.attachmentDialog = [&answerClock](QString &text) {
        answerClock.ms += 1100;
        text = QStringLiteral("光盘1张");
    };
    testsupport::TripLog log;
    ASSERT_EQ(lend(j), 0) << j.refusal.toStdString();
    log.stop();
    const QList<long> commits = log.of("COMMIT"), clock = log.of("SYS_GetServerDate");
    ASSERT_EQ(commits.size(), 2) << log.layout();
    EXPECT_EQ(clock.last(), commits[0]) << log.layout();
    EXPECT_EQ(log.of("FROM marc_data").last(), commits[0]);
    EXPECT_LT(commits[0], log.onlyTripOf("LT_lendbook_new"));
    EXPECT_FALSE(j.title.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select replace(lend_date, ' ', '') from lend_lst where prop_no = ")
                     + basLibCommon::SqlStr(j.item.propNo)),
              j.lendTime);
}

