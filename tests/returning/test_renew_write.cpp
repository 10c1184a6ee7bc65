// What a renewal writes and shows: the stored procedure, the renewal by barcode end to end, a
// supervisor's override, suspensions ended on the way, and the renewal for the reader on screen.
#include "test_renew_fixture.h"
#include "suspensionends.h"
#include "keyentry.h"
#include "ownrows.h"

#include "returning/register.h"
#include "returning/renewwrite.h"
#include "runtime/marc/marcdisplay.h"

#include <QApplication>
#include <QTest>
#include <libpq-fe.h>

#include <functional>

TEST_F(RenewTest, ProcedureRenewsTheLoanAndRefusesOneThatIsGone)
{
    setServerNow(day(0) + QStringLiteral(" 09:30:00"));
    exec(QStringLiteral("update reader set credit_num = 4 where cert_id='D0001'"));
    ASSERT_EQ(basLibCommon::LIB_DB_CallProc(
                  QStringLiteral("LT_renewbook 'P0000795','D0001','%1','0001','100002'").arg(day(40))),
              0);
    EXPECT_EQ(loanState(QStringLiteral("P0000795")), QStringLiteral("%1/1/%2").arg(day(40), day(0) + "09:30:00"));
    EXPECT_EQ(scalar("select concat(norm_ret_date,'/',renew_times) from lend_hist "
                     "where prop_no_f='P0000795' and ret_date is null"),
              day(40) + QStringLiteral("/1"));
    // lend date and signature stay, so the loan still verifies
    EXPECT_EQ(scalar("select lend_date from lend_lst where prop_no='P0000795'"), day(-2) + QStringLiteral("10:00:00"));
    EXPECT_EQ(scalar("select concat(credit_code,'/',credit_num,'/',resp_wkr) from reader_credit_detl "
                     "where cert_id='D0001'"),
              QStringLiteral("100002/1/0001"));
    EXPECT_EQ(scalar("select credit_num from reader where cert_id='D0001'"), QStringLiteral("5"));

    // Without a credit code no points move; a loan held by another reader, or none, is refused.
    ASSERT_EQ(basLibCommon::LIB_DB_CallProc(
                  QStringLiteral("LT_renewbook 'P0000795','D0001','%1','0001',NULL").arg(day(50))),
              0);
    EXPECT_EQ(scalar("select count(*) from reader_credit_detl where cert_id='D0001'"), QStringLiteral("1"));
    EXPECT_EQ(basLibCommon::LIB_DB_CallProc(
                  QStringLiteral("LT_renewbook 'P0000795','D0002','%1','0001',NULL").arg(day(60))),
              -1);
    EXPECT_TRUE(basLibCommon::gudtDbError.ErrDesc.startsWith(QLatin1String("ORA-20111")))
        << qPrintable(basLibCommon::gudtDbError.ErrDesc);
    EXPECT_EQ(basLibCommon::LIB_DB_CallProc(QStringLiteral("LT_renewbook 'P0000001',NULL,'%1','0001',NULL").arg(day(60))),
              -1);
    EXPECT_EQ(scalar("select norm_ret_date from lend_lst where prop_no='P0000795'"), day(50));
}

TEST_F(RenewTest, LoanReturnedByAnotherDeskBeforeTheWriteIsToldPlainly)
{
    // the demo's own workload counters of worker 0001 stay; the test counts what it adds
    exec(testsupport::markRows("wkr_job_qty"));
    exec(QStringLiteral("delete from lend_lst where prop_no='P0000795'"));
    renewal::RenewWrite write;
    write.propNo = QStringLiteral("P0000795");
    write.loanCertId = write.logCertId = QStringLiteral("D0001");
    write.location = QStringLiteral("01");
    write.dueDate = day(40);
    platform::seam::clear();
    EXPECT_EQ(renewal::WriteRenewal(write), -1);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("该书的借阅记录已不存在,可能已在其他工作站归还!"));
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    EXPECT_EQ(count("select count(*) from log_detl where log_type='41003'"), 0);
    EXPECT_EQ(count("select count(*) from " + testsupport::rowsSinceMark("wkr_job_qty") + " where job_type='403'"), 0);
}

TEST_F(RenewTest, ByBarcodeWritesTheRenewalAndShowsTheReaderAndLoan)
{
    exec(QStringLiteral("update lend_lst set norm_ret_date='%1' where prop_no='P0000795'").arg(day(5)));
    w->vsHist->setRows(2);
    w->vsHist->setText(1, 1, QStringLiteral("earlier line"));

    // The desk shown and active, the focus away from the lend box: the renewal gives it back.
    w->resize(1024, 768);
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->vsHist->setFocus();
    EXPECT_EQ(renewByBarcode(QStringLiteral("  10000795 ")), 0) << boxes();
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
    EXPECT_TRUE(w->txtLendBookBarCode->hasFocus()) << "the scanner's next code goes into the lend box";
    // The new due date counts from the old one (rule 0000000001: 30 days, flag "1").
    const QString due = day(35);
    EXPECT_EQ(loanState(QStringLiteral("P0000795")), QStringLiteral("%1/1/%2").arg(due, day(0) + "12:00:00"));
    EXPECT_EQ(scalar("select concat(log_type,'|',wkr_no,'|',marc_rec_no,'|',prop_no,'|',cert_id,'|',data1,'|',"
                     "data2,'|',data3) from log_detl where log_type='41003'"),
              QStringLiteral("41003|0001|%1|P0000795|D0001|%2|%3|")
                  .arg(scalar("select marc_rec_no from item where prop_no='P0000795'"),
                       basCodeFunc::GetLocationName(QStringLiteral("01")), due));
    EXPECT_EQ(count("select count(*) from wkr_job_qty where job_type='403' and wkr_no_f='0001' and volume=1"), 1);
    EXPECT_EQ(scalar("select credit_code from reader_credit_detl where cert_id='D0001'"), QStringLiteral("100002"));

    // The loan's reader is now the desk's reader.
    EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0001"));
    EXPECT_EQ(basZE1Main::gstrSeekRedrCertId, QStringLiteral("R0000001"));
    EXPECT_EQ(w->m_strRedrName, scalar("select name from reader where cert_id='D0001'"));
    EXPECT_EQ(w->txtLendBookBarCode->text(), QStringLiteral("10000795"));

    // One loan in the grid, renewed, blue on pale blue and taller than the header.
    auto *g = w->vsLend;
    ASSERT_EQ(g->rows(), 2);
    EXPECT_EQ(g->text(1, 0), QStringLiteral("1"));
    EXPECT_EQ(g->text(1, 1), QStringLiteral("10000795"));
    EXPECT_EQ(g->text(1, 5), due);
    EXPECT_EQ(g->text(1, 13), QStringLiteral("1"));
    EXPECT_EQ(g->cell(controls::FlexGrid::CellBackColor, 1, 2).toUInt(), 0xFFFBF0u);
    EXPECT_EQ(g->cell(controls::FlexGrid::CellForeColor, 1, 2).toUInt(), 0xFF0000u);
    EXPECT_EQ(g->rowHeight(1), g->rowHeight(0) + 150);
    EXPECT_TRUE(w->lblCurLended->text().startsWith(QStringLiteral("借阅册数(当前/最大)：1/")));

    // The item panel and the newest history line on top, counted with the earlier one.
    EXPECT_EQ(w->vsBook->text(1, 2), QStringLiteral("10000795"));
    EXPECT_EQ(w->vsBook->text(10, 2), QStringLiteral("1"));
    EXPECT_EQ(w->vsHist->rows(), 3);
    EXPECT_EQ(w->vsHist->text(1, 0), QStringLiteral("2"));
    EXPECT_EQ(w->vsHist->text(2, 1), QStringLiteral("earlier line"));
    const QString title = w->vsBook->text(2, 2);
    EXPECT_EQ(w->vsHist->text(1, 1),
              QStringLiteral("【续】10000795：%1  TP312/8 %2 <%3还,续1次> / %4：R0000001")
                  .arg(basCodeFunc::GetLocationName(QStringLiteral("01")), title, due, w->m_strRedrName));
    EXPECT_EQ(w->lblCurCredit->text(), QStringLiteral("当前积分：1"));
}

TEST_F(RenewTest, SupervisorLiftsOverdueOnceForTheWholeRenewal)
{
    // 10000002 is overdue itself, which both the overdue check and the loans check see.
    grantOverrides(1);
    EXPECT_EQ(renewByBarcode(QStringLiteral("10000002")), 0) << boxes();
    EXPECT_EQ(m_overrideReasons, QStringList{shownText(QStringLiteral("ELT142"))});
    // counted from the stored due date, ten days ago: day 20 is closed, so day 23
    EXPECT_EQ(scalar("select norm_ret_date from lend_lst where prop_no='P0000002'"), day(23));
    EXPECT_EQ(scalar("select data3 from log_detl where log_type='41003'"), QStringLiteral("越权续借"));
}

TEST_F(RenewTest, EndedSuspensionsStayEndedWhenTheRenewalIsRefused)
{
    // D0010: one suspension ended a month ago, one runs ten more days; D0009's ended yesterday.
    exec("update lend_lst set cert_id='D0010' where prop_no='P0000795'");
    adm->m_blnCheckAdmAuth = false;
    EXPECT_EQ(renewByBarcode(QStringLiteral("10000795")), -1);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{shownText(QStringLiteral("ELT106"))});
    EXPECT_EQ(scalar("select string_agg(volt_deal_flag, ',' order by froz_end_date) from reader_volt_lst "
                     "where cert_id='D0010'"),
              QStringLiteral("0,1"));
    EXPECT_EQ(scalar("select volt_flag from reader where cert_id='D0010'"), QStringLiteral("1"));
    EXPECT_EQ(count("select count(*) from log_detl where log_type='42010' and cert_id='D0010' and data2='已处理'"), 1);
    EXPECT_EQ(w->vsVolt->rows(), 2);
    EXPECT_EQ(w->vsVolt->text(1, 1), QStringLiteral("停借"));
    EXPECT_TRUE(w->vsVolt->isVisibleTo(w));
    EXPECT_FALSE(w->vsLend->isVisibleTo(w));

    // The next copy scanned, of a reader without violations, shows the loans again and no longer the
    // refused reader's violations.
    platform::seam::clear();
    exec("update lend_lst set cert_id='D0001' where prop_no='P0000795'");
    EXPECT_EQ(renewByBarcode(QStringLiteral("10000795")), -1);
    EXPECT_TRUE(w->vsLend->isVisibleTo(w));
    EXPECT_FALSE(w->vsVolt->isVisibleTo(w));
    EXPECT_EQ(w->vsVolt->rows(), 1);

    // A suspension that ended yesterday ends; one ending today would stay. The renewal goes on to its
    // own checks (too early here).
    platform::seam::clear();
    exec("update lend_lst set cert_id='D0009' where prop_no='P0000795'");
    EXPECT_EQ(renewByBarcode(QStringLiteral("10000795")), -1);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{shownText(QStringLiteral("ELT149") + day(28))});
    EXPECT_EQ(scalar("select volt_deal_flag from reader_volt_lst where cert_id='D0009'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("select volt_flag from reader where cert_id='D0009'"), QStringLiteral("0"));
}

// A suspension without an end date, or with one that is no day, has not ended: the renewal is refused
// with "ELT106", the row keeps its state and shows in the violation grid, and nothing is logged. One
// that ended yesterday still ends ("3" leaves its fine due, which still refuses).
TEST_F(RenewTest, SuspensionEndsOnlyOnADayThatHasCome)
{
    exec("update lend_lst set cert_id='D0009' where prop_no='P0000795'");
    adm->m_blnCheckAdmAuth = false;
    const struct {
        const char *flag, *running, *endedFlag, *endedText, *logged;
    } flags[] = {
        {"1", "停借", "0", nullptr, "已处理"},
        {"3", "交款并停借", "2", "交款", "2"},
    };
    const auto ends = testsupport::endDatesAnd("yesterday", day(-1));
    for (const auto &s : flags) {
        for (const auto &e : ends) {
            SCOPED_TRACE(std::string("flag ") + s.flag + ", end " + e.name);
            exec(QStringLiteral("update reader_volt_lst set volt_deal_flag = '%1', froz_end_date = %2 where cert_id = 'D0009';"
                                "update reader set volt_flag = 1 where cert_id = 'D0009';"
                                "delete from log_detl where log_type = '42010'")
                     .arg(QLatin1String(s.flag), testsupport::endLiteral(e.end)));
            platform::seam::clear();
            EXPECT_EQ(renewByBarcode(QStringLiteral("10000795")), -1);
            // what stays open refuses the renewal; a suspension ended without a fine lets it reach its own checks
            const char *shownState = e.ended ? s.endedText : s.running;
            EXPECT_EQ(testsupport::boxTexts().contains(shownText(QStringLiteral("ELT106"))), shownState != nullptr) << boxes();
            EXPECT_EQ(scalar("select volt_deal_flag || '|' || coalesce(froz_end_date, 'NULL') from reader_volt_lst "
                             "where cert_id='D0009'"),
                      QString::fromLatin1(e.ended ? s.endedFlag : s.flag) + u'|'
                          + testsupport::storedEnd(e.end));
            EXPECT_EQ(scalar("select string_agg(concat(cert_id, ',', data2), '|') from log_detl where log_type='42010'"),
                      e.ended ? QStringLiteral("D0009,") + QString::fromUtf8(s.logged) : QString());
            EXPECT_EQ(w->vsVolt->rows(), shownState ? 2 : 1);
            if (shownState && w->vsVolt->rows() == 2) {
                EXPECT_EQ(w->vsVolt->text(1, 1), QString::fromUtf8(shownState));
                EXPECT_TRUE(w->vsVolt->isVisibleTo(w));
            }
            EXPECT_EQ(loanState(QStringLiteral("P0000795")).section(u'/', 1, 1), QStringLiteral("0"));  // not renewed
        }
    }
}

// A copy scanned for a renewal by barcode asks its reader's password; only a password accepted spares
// him the next prompt. The prompt closed, escaped, cancelled or failed five times renews nothing, and the
// same copy scanned again asks again.
TEST_F(RenewTest, OnlyAnAcceptedPasswordSparesTheNextPrompt)
{
    showDeskAskingPasswords(false, 2);
    exec(QStringLiteral("update lend_lst set norm_ret_date='%1' where prop_no='P0000795'").arg(day(5)));
    const auto typed = [](const QString &password) {
        return [password](QDialog *d) {
            auto *p = qobject_cast<frmChkPwd *>(d);
            ASSERT_NE(p, nullptr);
            QTest::keyClicks(p->txtPwd, password);
            QTest::keyClick(p->txtPwd, Qt::Key_Return);
        };
    };
    const struct {
        const char *name;
        std::function<void(QDialog *)> answer;
    } refused[] = {
        {"close box", [](QDialog *d) { d->close(); }},
        {"Escape", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"取消", [](QDialog *d) { QTest::mouseClick(qobject_cast<frmChkPwd *>(d)->cmdCancel, Qt::LeftButton); }},
        {"five wrong passwords",
         [typed](QDialog *d) {
             for (int i = 0; i < 5 && d->isVisible(); ++i)
                 typed(QStringLiteral("1111"))(d);
         }},
    };
    int prompts = 0;
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        platform::seam::clear();
        platform::seam::queueDialog(c.answer);
        testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000795"));
        EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmChkPwd")});
        EXPECT_EQ(renewLogs(), 0);
        EXPECT_EQ(loanState(QStringLiteral("P0000795")).section(u'/', 0, 1), day(5) + QStringLiteral("/0"));
        ++prompts;
    }
    EXPECT_EQ(prompts, 4);

    // the right password renews, and the next scan of his copy asks nothing (the renewal itself is
    // refused now: the new due date is too far off)
    platform::seam::clear();
    platform::seam::queueDialog(typed(QStringLiteral("4321")));
    testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000795"));
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmChkPwd")});
    EXPECT_EQ(renewLogs(), 1) << boxes();
    platform::seam::clear();
    testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000795"));
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
}

// An accepted password spares its reader the prompt only while he is the last reader handled: once
// another reader's copy came back at the desk, his next renewal asks again.
TEST_F(RenewTest, AnAcceptedPasswordLapsesWhenAnotherReaderIsHandled)
{
    showDeskAskingPasswords(false);
    exec(QStringLiteral("update lend_lst set norm_ret_date='%1' where prop_no='P0000795'").arg(day(5)));
    const QString other = scalar(QStringLiteral(
        "select i.bar_code from lend_lst l join item i on i.prop_no = l.prop_no where l.cert_id = 'D0002' "
        "and l.norm_ret_date >= '%1' order by i.bar_code limit 1").arg(day(0)));
    ASSERT_FALSE(other.isEmpty());
    const auto accept = [](QDialog *d) {
        auto *p = qobject_cast<frmChkPwd *>(d);
        ASSERT_NE(p, nullptr);
        QTest::keyClicks(p->txtPwd, QStringLiteral("4321"));
        QTest::keyClick(p->txtPwd, Qt::Key_Return);
    };
    w->pSetCircMode(2);
    platform::seam::queueDialog(accept);
    testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000795"));
    ASSERT_EQ(renewLogs(), 1) << boxes();

    // D0002's copy returned: he is the last reader handled now
    platform::seam::clear();
    w->pSetCircMode(1);
    testsupport::scan(w->txtRetBookBarCode, other);
    ASSERT_EQ(scalar("select count(*) from lend_lst l join item i on i.prop_no = l.prop_no where i.bar_code = '" + other + "'"),
              "0") << boxes();
    ASSERT_EQ(basZE1Main::gstrSeekCertId, QStringLiteral("D0002"));

    exec(QStringLiteral("update lend_lst set norm_ret_date='%1', renew_times=0 where prop_no='P0000795'").arg(day(5)));
    platform::seam::clear();
    w->pSetCircMode(2);
    platform::seam::queueDialog(accept);
    testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000795"));
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmChkPwd")});
    EXPECT_EQ(renewLogs(), 2) << boxes();
}

// The reader box asks the same password: a prompt there cancelled leaves the reader unconfirmed, and his
// copy scanned for a renewal asks again; accepted there, it does not.
TEST_F(RenewTest, PasswordAtTheReaderBoxCountsOnlyWhenAccepted)
{
    showDeskAskingPasswords(true);
    const auto answer = [](const char *password) {
        return [password](QDialog *d) {
            auto *p = qobject_cast<frmChkPwd *>(d);
            ASSERT_NE(p, nullptr);
            if (!password) {
                QTest::mouseClick(p->cmdCancel, Qt::LeftButton);
                return;
            }
            QTest::keyClicks(p->txtPwd, QLatin1String(password));
            QTest::keyClick(p->txtPwd, Qt::Key_Return);
        };
    };
    const struct {
        const char *name, *atReaderBox;
        bool askedAgain;
    } cases[] = {{"cancelled", nullptr, true}, {"accepted", "4321", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("update lend_lst set norm_ret_date='%1', renew_times=0 where prop_no='P0000795'")
                 .arg(day(5)));
        platform::seam::clear();
        w->pSetCircMode(0);
        platform::seam::queueDialog(answer(c.atReaderBox));
        testsupport::scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
        ASSERT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmChkPwd")});

        platform::seam::clear();
        w->pSetCircMode(2);
        platform::seam::queueDialog(answer("4321"));
        testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000795"));
        EXPECT_EQ(platform::seam::shownDialogs().size(), c.askedAgain ? 1 : 0);
        EXPECT_EQ(loanState(QStringLiteral("P0000795")).section(u'/', 1, 1), QStringLiteral("1")) << boxes();
    }
}

// ---- the renewal for the reader on screen -------------------------------------------------------------

class RenewOnScreenTest : public RenewTest
{
protected:
    // D0001 on screen with his loan and another row in the grid.
    void readerOnScreen(const QString &certId = QStringLiteral("D0001"))
    {
        basZE1Main::gstrCurCertId = certId;
        basZE1Main::gstrSeekRedrCertId = QStringLiteral("R0000001");
        w->m_strRedrName = QStringLiteral("读者一");
        QueryResult cert(1, 25);
        cert.set(2, 0, certId);
        cert.set(2, 21, scalar(QStringLiteral("select r_dep_id from reader where cert_id='%1'").arg(certId)));
        w->m_varCert = cert;
        w->vsLend->setRows(3);
        w->vsLend->setText(1, 1, QStringLiteral("10000795"));
        w->vsLend->setText(2, 1, QStringLiteral("10000558"));
        w->vsLend->setCell(controls::FlexGrid::CellBackColor, 1, 1, 2, w->vsLend->cols() - 1, 0x00FF00);
        w->vsLend->setCell(controls::FlexGrid::CellForeColor, 2, 0, 2, w->vsLend->cols() - 1, 0xFF0000);
    }
    int renewOnScreen(const QString &barcode)
    {
        w->txtLendBookBarCode->setText(barcode);
        return w->intRenewRedrBook();
    }
};

TEST_F(RenewOnScreenTest, RenewsTheRowOnScreenAndSaysSo)
{
    readerOnScreen();
    // A second renewal adds add_renew_days (15); the date lands in the closed days and moves on.
    exec(QStringLiteral("update lend_lst set norm_ret_date='%1', renew_times=1 where prop_no='P0000795'").arg(day(5)));
    EXPECT_EQ(renewOnScreen(QStringLiteral("10000795")), 0) << boxes();
    EXPECT_EQ(testsupport::boxTexts(), QStringList{shownText(QStringLiteral("ISC103"))});
    EXPECT_EQ(loanState(QStringLiteral("P0000795")).section(u'/', 0, 1), day(23) + QStringLiteral("/2"));
    EXPECT_EQ(scalar("select cert_id from log_detl where log_type='41003'"), QStringLiteral("D0001"));

    auto *g = w->vsLend;
    EXPECT_EQ(g->text(1, 5), day(23));
    EXPECT_EQ(g->text(1, 13), QStringLiteral("2"));
    EXPECT_EQ(g->cell(controls::FlexGrid::CellForeColor, 1, 0).toUInt(), 0xFF0000u);
    EXPECT_EQ(g->rowHeight(1), g->rowHeight(0) + 150);
    // backgrounds untouched; the other row back to black and normal height
    EXPECT_EQ(g->cell(controls::FlexGrid::CellBackColor, 1, 1).toUInt(), 0x00FF00u);
    EXPECT_EQ(g->cell(controls::FlexGrid::CellForeColor, 2, 3).toUInt(), 0u);
    EXPECT_EQ(g->rowHeight(2), g->rowHeight(0) + 30);
    EXPECT_TRUE(g->text(2, 5).isEmpty());
    // the desk's reader is unchanged
    EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0001"));
    EXPECT_TRUE(w->vsHist->text(1, 1).endsWith(QStringLiteral("次> / 读者一：R0000001")));
}

TEST_F(RenewOnScreenTest, RefusesALoanOfAnotherReaderAndReleasesTheLock)
{
    readerOnScreen();
    exec(QStringLiteral("update lend_lst set norm_ret_date='%1' where prop_no='P0000311'").arg(day(5)));
    EXPECT_EQ(renewOnScreen(QStringLiteral("10000311")), -1);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("该借阅记录不属于当前读者!")});
    EXPECT_EQ(loanState(QStringLiteral("P0000311")).section(u'/', 0, 1), day(5) + QStringLiteral("/0"));
    EXPECT_EQ(renewLogs(), 0);
    EXPECT_EQ(testsupport::runOn(otherDesk(), QStringLiteral("select 1 from lend_lst where prop_no='P0000311' "
                                                              "for update nowait")),
              QString());
}

TEST_F(RenewOnScreenTest, RefusalAfterTheLockRollsBackAndNoLoanRowIsRefused)
{
    readerOnScreen();
    // Too early: refused while the loan is locked; the lock goes with the rollback.
    EXPECT_EQ(renewOnScreen(QStringLiteral("10000795")), -1);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{shownText(QStringLiteral("ELT149") + day(28))});
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    EXPECT_EQ(testsupport::runOn(otherDesk(), QStringLiteral("select 1 from lend_lst where prop_no='P0000795' "
                                                              "for update nowait")),
              QString());

    platform::seam::clear();
    exec("update item set book_lend_flag='1' where bar_code='10000001'");
    EXPECT_EQ(renewOnScreen(QStringLiteral("10000001")), -1);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{shownText(QStringLiteral("ELT101"))});

    platform::seam::clear();
    EXPECT_EQ(renewOnScreen(QStringLiteral("10000004")), -1);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{shownText(QStringLiteral("ELT140"))});
}

// A deadlock the retries do not clear: the renewal and the return store nothing and say the record is
// locked, as the lend does and as after any lock another desk holds.
TEST_F(RenewTest, ADeadlockTheRetriesDoNotClearReadsAsALockedRecord)
{
    exec("create function t_deadlock() returns trigger language plpgsql as $$ begin "
         "raise exception 'deadlock detected' using errcode = '40P01'; end $$");
    exec("create trigger t_deadlock before insert on log_detl for each row execute function t_deadlock()");
    exec(QStringLiteral("update lend_lst set norm_ret_date='%1' where prop_no='P0000795'").arg(day(5)));
    const QString other = scalar(QStringLiteral(
        "select i.bar_code from lend_lst l join item i on i.prop_no = l.prop_no where l.cert_id = 'D0002' "
        "and l.norm_ret_date >= '%1' order by i.bar_code limit 1").arg(day(0)));
    ASSERT_FALSE(other.isEmpty());
    const auto loans = [this] { return scalar("select string_agg(prop_no || ':' || renew_times, ',' order by prop_no) "
                                              "from lend_lst where cert_id in ('D0001', 'D0002')"); };
    const QString before = loans();
    const struct {
        const char *name;
        std::function<int()> run;
    } writes[] = {
        {"renewal", [this] { return renewByBarcode(QStringLiteral("10000795")); }},
        {"return",
         [this, other] {
             w->pSetCircMode(1);
             w->txtRetBookBarCode->setText(other);
             return w->intRetBook();
         }},
    };
    for (const auto &c : writes) {
        SCOPED_TRACE(c.name);
        platform::seam::clear();
        EXPECT_LT(c.run(), 0);
        EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("该记录已经被锁定!")});
        EXPECT_FALSE(basLibCommon::gblnInTrans);
        EXPECT_EQ(loans(), before);
        EXPECT_EQ(renewLogs(), 0);
    }
}
