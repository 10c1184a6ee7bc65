// The overdue-fine dialog on the real desk, offscreen, wired as the program wires it: opened by the
// reader loading and by the fine command after a return.
#include "keyentry.h"
#include "modalscript.h"
#include "settlekey.h"
#include "wireddesk.h"

#include "circ/signature.h"
#include "controls/spreadsheet.h"
#include "desk/basZE1Main.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "fines/frmLendFine.h"
#include "platform/modal.h"
#include "readerid/readerrecord.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using testsupport::scan;

class FineWindow : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_timeOfDay = QStringLiteral("10:30:00");
        m_caches = CodeTables | CreditTypes | Campus | OperLocations;
        WiredDesk::SetUp();
    }
    // the reader panel of the demo site, as the login reads it
    void beforeWindow() override { ASSERT_EQ(basZE1Main::LoadReaderShowIni(), 0); }
    void beforeShow() override { basZE1Main::gintLendFine = 1; }
    void TearDown() override
    {
        frmLendFine::unload();
        upcalls::Reset();
        DeskTest::TearDown();
    }
    QString lockFines(const char *certId)
    {
        const QString answer = testsupport::runOn(otherDesk(), QStringLiteral("begin; select 1 from exceed_fine_lst where "
                                                                              "cert_id='%1' for update nowait")
                                                                   .arg(QLatin1String(certId)));
        testsupport::runOn(otherDesk(), QStringLiteral("rollback"));
        return answer;
    }
};

TEST_F(FineWindow, ReaderLoadingOpensTheDialogAndTheFineCommandFollowsTheLastReturn)
{
    const QString finesBefore = scalar("select string_agg(fine_amt || debt_deal_flag, ',' order by fine_amt) "
                                       "from exceed_fine_lst where cert_id='D0011'");
    QStringList rows;
    QString lockedWhileOpen;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *spd = d->findChild<controls::SpreadSheet *>(QStringLiteral("spdFine"));
        ASSERT_NE(spd, nullptr);
        int red = -1;
        for (int r = 1; r <= spd->maxRows(); ++r) {
            rows << spd->text(0, r) + u'|' + spd->text(frmLendFine::ColFine, r);
            if (spd->foreColor(1, r) == 255)
                red = r;
        }
        ASSERT_GT(red, 0);
        spd->setRowSelected(red, true);
        emit spd->clicked(1, red);
        EXPECT_FALSE(spd->rowSelected(red));
        lockedWhileOpen = lockFines("D0011");
        d->reject();
    });
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R0000011"));
    ASSERT_EQ(platform::seam::shownDialogs().size(), 1) << boxes();
    rows.sort();
    EXPECT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.contains(QStringLiteral("1★|15.00")) || rows.contains(QStringLiteral("2★|15.00"))) << rows.join(u',').toStdString();
    EXPECT_TRUE(testsupport::boxTexts().contains(QStringLiteral("本地无权处理 东校区图书借阅室 的超期违约金"))) << boxes();
    EXPECT_FALSE(lockedWhileOpen.isEmpty());  // the dialog held the fines
    EXPECT_TRUE(lockFines("D0011").isEmpty());  // and closing it let them go
    EXPECT_EQ(scalar("select string_agg(fine_amt || debt_deal_flag, ',' order by fine_amt) from exceed_fine_lst "
                     "where cert_id='D0011'"),
              finesBefore);

    // a copy of D0031 comes back at the desk; the fine command then works on D0031
    const QString lendTime = day(-3) + QStringLiteral("09:00:00");
    exec(QStringLiteral("insert into lend_lst (prop_no, cert_id, lend_date, norm_ret_date, rule_no_f, lend_flag, resp_wkr) "
                        "values ('P0000001','D0031','%1','%2','0000000001','%3','0001')")
             .arg(lendTime, day(20), basLTMore::LendSignature(lendTime, QStringLiteral("P0000001"))));
    exec(QStringLiteral("insert into lend_hist (cert_id_f, prop_no_f, lend_date, rule_no_f, resp_wkr) "
                        "values ('D0031','P0000001','%1','0000000001','0001')").arg(lendTime));
    exec("update item set book_lend_flag='1' where prop_no='P0000001'");
    platform::seam::clear();
    w->tbToolBar_ButtonClick(QStringLiteral("Ret"));
    scan(w->txtRetBookBarCode, QStringLiteral("10000001"));
    ASSERT_TRUE(scalar("select cert_id from lend_lst where prop_no='P0000001'").isEmpty()) << boxes();
    ASSERT_TRUE(platform::seam::shownDialogs().isEmpty());

    QString caption;
    platform::seam::queueDialog([&](QDialog *d) {
        caption = d->windowTitle();
        d->reject();
    });
    w->pShowLendFine();
    EXPECT_EQ(platform::seam::shownDialogs().size(), 1) << boxes();
    EXPECT_TRUE(caption.endsWith(QStringLiteral("：D0031)"))) << caption.toStdString();
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    EXPECT_EQ(scalar("select debt_flag from reader where cert_id='D0031'"), "6.00");  // the correction went with the close
}

// A commit the server refuses leaves the reader panel, and the debt the desk goes on with, at the debt
// stored: neither a settlement nor a recompute lowers it before its commit went through.
TEST_F(FineWindow, ARefusedCommitLeavesTheStoredDebtOnThePanel)
{
    setRights(testsupport::DeskWorkerRights() << QStringLiteral("4051"));
    basZE1Main::gintPayMode = 0;  // cash
    exec("update exceed_fine_lst set fine_amt = 99 where cert_id = 'D0035'");
    exec("update reader set debt_flag = 99 where cert_id = 'D0035'");
    exec("create function refuse_commit() returns trigger language plpgsql as "
         "$$ begin raise exception 'refused at commit'; end $$");
    exec("create constraint trigger refuse_commit after update on reader deferrable initially deferred "
         "for each row when (new.cert_id = 'D0035') execute function refuse_commit()");
    const auto panelDebt = [this] {
        for (int r = 1; r <= w->spdInfo->maxRows(); ++r)
            for (int c = 1; c < w->spdInfo->maxCols(); ++c)
                if (w->spdInfo->text(c, r).startsWith(QStringLiteral("欠款")))
                    return w->spdInfo->text(c + 1, r);
        return QString();
    };
    const struct {
        const char *name;
        std::function<void(frmLendFine *)> act;
    } cases[] = {
        {"settled by Alt+P",
         [](frmLendFine *f) {
             platform::seam::queueBoxAnswer(1);
             testsupport::pressSettleKey(f);
         }},
        {"recomputed by a double click", [](frmLendFine *f) { emit f->spdFine->doubleClicked(1, 1); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::seam::clear();
        QString refusal;
        platform::seam::queueDialog([&](QDialog *d) {
            auto *f = static_cast<frmLendFine *>(d);
            c.act(f);
            refusal = testsupport::boxTexts().join(u'|');  // the commit's refusal last
            f->cmdCancel->click();
        });
        w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
        scan(w->txtRedrBarCode, QStringLiteral("R8000035"));
        ASSERT_EQ(platform::seam::shownDialogs().size(), 1) << boxes();
        EXPECT_TRUE(refusal.endsWith(QStringLiteral("数据库操作失败!"))) << qPrintable(refusal);
        EXPECT_EQ(scalar("select debt_flag || ',' || sum(fine_amt) from reader join exceed_fine_lst using (cert_id) "
                         "where cert_id = 'D0035' and debt_deal_flag = '0' group by debt_flag"),
                  "99.00,99.00");
        EXPECT_EQ(basZE1Main::gdblCurDebt, Money::fromFen(9900));
        EXPECT_EQ(panelDebt(), QStringLiteral("99.00元"));
        EXPECT_FALSE(basLibCommon::gblnInTrans);
    }
}
