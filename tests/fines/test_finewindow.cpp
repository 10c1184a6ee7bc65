// The overdue-fine dialog on the real desk, offscreen, wired as the program wires it: opened by the
// reader loading and by the fine command after a return.
#include "keyentry.h"
#include "modalscript.h"
#include "settlekey.h"
#include "wireddesk.h"
#include "whileboxup.h"
#include "inputwindow.h"
#include "platformqueue.h"

#include "circ/signature.h"
#include "controls/commandbar.h"
#include "controls/spreadsheet.h"
#include "desk/basZE1Main.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "fines/cardintf.h"
#include "fines/frmLendFine.h"
#include "platform/modal.h"
#include "platform/settingsstore.h"
#include "platform/sound.h"
#include "readerid/readerrecord.h"
#include "runtime/basLibCommon.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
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

// ---- a new site's card payments --------------------------------------------------------------------

// The installation as shipped, with the one-card interface switched on (Card 1) and no agent address
// filled in yet.
class FreshSiteCard : public FineWindow
{
protected:
    void beforeWindow() override
    {
        FineWindow::beforeWindow();
        ASSERT_TRUE(platform::SaveSetting(QStringLiteral("zovi"), QStringLiteral("Settings"), QStringLiteral("Card"),
                                          QStringLiteral("1")));
    }
    void TearDown() override
    {
        basZE1Main::gobjCardIntf.reset();
        basZE1Main::gintCard = 0;
        basZE1Main::gstrCardPay.clear();
        FineWindow::TearDown();
    }
    // D0035 owes fines, the worker may take them, and the desk pays by 刷卡 (the setting's default).
    void owesFines()
    {
        setRights(testsupport::DeskWorkerRights() << QStringLiteral("4051") << QStringLiteral("4043"));
        basZE1Main::gintPayMode = 1;
        exec("update exceed_fine_lst set fine_amt = 99 where cert_id = 'D0035'");
        exec("update reader set debt_flag = 99 where cert_id = 'D0035'");
    }
    // what a payment would change: the reader's debt, his fines, the prepayment book
    QString stored()
    {
        return scalar("select concat_ws('|', (select debt_flag from reader where cert_id = 'D0035'), "
                      "(select string_agg(debt_deal_flag || fine_amt, ',' order by rowid) from exceed_fine_lst "
                      "where cert_id = 'D0035'), (select count(*) from deposit_account_lst))");
    }
};

// 刷卡 says the agent's address is missing when the dialog opens on it (the desk's pay kind on a new
// site) and when the worker chooses it, before the payment is filled in; 结算 with it anyway refuses
// with the same words, stores nothing and leaves the dialog open.
TEST_F(FreshSiteCard, TheCardKindSaysTheAgentHasNoAddress)
{
    ASSERT_TRUE(QFile::exists(home() + QStringLiteral("/CFG/LT/CardIntf.ini")));
    ASSERT_EQ(basZE1Main::gintCard, 1);
    ASSERT_NE(basZE1Main::gobjCardIntf, nullptr);
    owesFines();
    const QString before = stored();
    const QString notice = QStringLiteral("一卡通接口未配置地址(CFG\\LT\\CardIntf.ini),无法刷卡扣款!");
    QStringList atOpen, atChoice, atSettle;
    QString kind;
    bool openAfter = false, settleAgain = false;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *f = static_cast<frmLendFine *>(d);
        const int shown = testsupport::boxTexts().size();
        f->show();
        QApplication::processEvents();
        atOpen = testsupport::boxTexts().mid(shown);
        kind = f->cboFineType->currentText();
        QTest::keyClick(f->cboFineType, Qt::Key_Up);  // 现金
        QTest::keyClick(f->cboFineType, Qt::Key_Down);  // 刷卡
        atChoice = testsupport::boxTexts().mid(shown + atOpen.size());
        platform::seam::queueBoxAnswer(1);
        f->cmdOK->click();
        atSettle = testsupport::boxTexts().mid(shown + atOpen.size() + atChoice.size());
        openAfter = frmLendFine::exists();
        settleAgain = f->cmdOK->isEnabled();
        f->cmdCancel->click();
    });
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R8000035"));
    ASSERT_EQ(platform::seam::shownDialogs().size(), 1) << boxes();
    EXPECT_EQ(kind, QStringLiteral("刷卡"));
    EXPECT_EQ(atOpen, QStringList{notice});
    EXPECT_EQ(atChoice, QStringList{notice});
    EXPECT_EQ(atSettle.value(atSettle.size() - 1), notice) << atSettle.join(u'|').toStdString();
    EXPECT_EQ(atSettle.count(notice), 1);
    EXPECT_TRUE(openAfter);
    EXPECT_TRUE(settleAgain);
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// 结算 by 刷卡 with the agent's address missing, empty or unreachable ends before its box: while the
// notice or the error waits for its OK, another desk gets the reader (the payment locks him) at once.
TEST_F(FreshSiteCard, SettlingWithoutAReachableAgentTellsItWithTheReaderFree)
{
    owesFines();
    const QString before = stored();
    const QString ini = home() + QStringLiteral("/CFG/LT/CardIntf.ini");
    const QString notice = QStringLiteral("一卡通接口未配置地址(CFG\\LT\\CardIntf.ini),无法刷卡扣款!");
    struct Case {
        const char *name;
        const char *file;  // the ini file's text; null: no file
        bool notice;       // the notice, else a run-time error
    } cases[] = {
        {"address missing", nullptr, true},
        {"address empty", "[CardIntf]\r\nAddress=\r\n", true},
        {"agent unreachable", "[CardIntf]\r\nAddress=127.0.0.1:9\r\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(ini);
        if (c.file) {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        basZE1Main::gobjCardIntf = std::make_unique<fines::CardIntf>(fines::CardIntfAddress());
        platform::seam::clear();
        QStringList boxes, refusals;
        platform::seam::queueDialog([&](QDialog *d) {
            auto *f = static_cast<frmLendFine *>(d);
            f->show();
            QApplication::processEvents();
            ASSERT_EQ(f->cboFineType->currentText(), QStringLiteral("刷卡"));
            {
                testsupport::NowaitProbe otherDesk(this->otherDesk(),
                                                   {"select 1 from reader where cert_id = 'D0035' for update nowait"});
                platform::seam::queueBoxAnswer(1);
                f->cmdOK->click();
                boxes = otherDesk.boxes;
                refusals = otherDesk.refusals;
            }
            if (frmLendFine::exists())
                f->cmdCancel->click();
        });
        w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
        scan(w->txtRedrBarCode, QStringLiteral("R8000035"));
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_EQ(refusals.last(), "") << boxes.last().toStdString();
        if (c.notice)
            EXPECT_TRUE(boxes.last().endsWith(notice)) << boxes.last().toStdString();
        else
            EXPECT_FALSE(boxes.last().contains(notice)) << boxes.last().toStdString();
        EXPECT_EQ(stored(), before);
        EXPECT_FALSE(basLibCommon::gblnInTrans);
    }
}

// The same site with the card's QR gateway set (CARD_PAY): 一卡通二维码 can pay 刷卡, so the dialog
// opens on it and takes its choice without a box; 结算 without the QR tick goes to the agent and is
// refused with the notice, storing nothing.
TEST_F(FreshSiteCard, WithTheCardsQrGatewayTheAgentIsNamedOnlyWhenItWouldBePaid)
{
    basZE1Main::gstrCardPay = QStringLiteral("http://127.0.0.1:9/pay");
    owesFines();
    const QString before = stored();
    QStringList atOpen, atChoice, atSettle;
    bool qrOffered = false;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *f = static_cast<frmLendFine *>(d);
        const int shown = testsupport::boxTexts().size();
        f->show();
        QApplication::processEvents();
        atOpen = testsupport::boxTexts().mid(shown);
        QTest::keyClick(f->cboFineType, Qt::Key_Up);    // 现金
        QTest::keyClick(f->cboFineType, Qt::Key_Down);  // 刷卡
        atChoice = testsupport::boxTexts().mid(shown + atOpen.size());
        qrOffered = f->chkCard->isVisible() && !f->chkCard->isChecked();
        platform::seam::queueBoxAnswer(1);
        f->cmdOK->click();
        atSettle = testsupport::boxTexts().mid(shown + atOpen.size() + atChoice.size());
        f->cmdCancel->click();
    });
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R8000035"));
    ASSERT_EQ(platform::seam::shownDialogs().size(), 1) << boxes();
    EXPECT_EQ(atOpen, QStringList());
    EXPECT_EQ(atChoice, QStringList());
    EXPECT_TRUE(qrOffered);
    EXPECT_EQ(atSettle.value(atSettle.size() - 1),
              QStringLiteral("一卡通接口未配置地址(CFG\\LT\\CardIntf.ini),无法刷卡扣款!"))
        << atSettle.join(u'|').toStdString();
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// ---- the fine command and 结算 started by their keys ------------------------------------------------

namespace {
// Runs a step when a key's shortcut reaches its command, before the command runs: what the operator
// does while it runs.
class AtShortcut : public QObject
{
public:
    AtShortcut(QObject *command, std::function<void()> step)
        : m_step(std::move(step))
    {
        command->installEventFilter(this);
    }
    bool fired = false;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Shortcut && !fired) {
            fired = true;
            m_step();
        }
        return false;
    }

private:
    std::function<void()> m_step;
};

QStringList boxTextsOf(QWidget *window)
{
    QStringList texts;
    for (QLineEdit *box : window->findChildren<QLineEdit *>())
        texts << box->objectName() + u'=' + box->text();
    return texts;
}

// A trigger that keeps a write half a second; trigger names where it sits.
QString slowTrigger(const char *trigger)
{
    return QStringLiteral("create function t_slow() returns trigger language plpgsql as "
                          "$$ begin perform pg_sleep(0.5); return new; end $$;")
        + QString::fromLatin1(trigger);
}
}

// F8 starts the fine command as a click on it does: a code scanned while the fines load slowly is
// refused with one beep, goes into none of the dialog's boxes and acts nowhere after it.
TEST_F(FineWindow, ACodeScannedWhileF8LoadsTheFinesIsRefused)
{
    basZE1Main::gintLendFine = 0;  // the reader comes on screen without the dialog
    // the stored debt out of step with the fines: the load writes it, and the write is slow
    exec("update reader set debt_flag = 5 where cert_id = 'D0035'");
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R8000035"));
    ASSERT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0035")) << boxes();
    exec(slowTrigger("create trigger t_slow before update on reader for each row when (new.cert_id = 'D0035') "
                     "execute function t_slow()"));
    const QString loansBefore = scalar("select count(*) from lend_lst");
    QStringList before, after;
    platform::seam::clear();
    platform::seam::queueDialog([&](QDialog *d) {
        QApplication::setActiveWindow(d);
        before = boxTextsOf(d);
        testsupport::settle();  // whatever the platform still holds comes now
        after = boxTextsOf(d);
        d->reject();
    });
    const AtShortcut scanned(w->cmdBar->item(QStringLiteral("mnuRetFineDeal"))->action(), [] {
        testsupport::PacedKeys(10).type(testsupport::QueuedTarget{}, QStringLiteral("10000004\r"));
    });
    const int beeps = platform::beepCount();
    QTest::keyClick(w, Qt::Key_F8);
    testsupport::settle();
    EXPECT_TRUE(scanned.fired);
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmLendFine")}) << boxes();
    EXPECT_EQ(after, before);
    EXPECT_TRUE(after.contains(QStringLiteral("txtBillNo="))) << after.join(u',').toStdString();
    EXPECT_EQ(platform::beepCount(), beeps + 1);
    EXPECT_EQ(scalar("select count(*) from lend_lst"), loansBefore) << "the code was not lent afterwards";
    EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0035"));
}

// 结算 pressed by its Alt letter runs as a click on it does: a card scanned while the settlement is
// stored slowly is refused with one beep, and no reader is loaded once the dialog has closed.
TEST_F(FineWindow, ACardScannedWhileAltPSettlesLoadsNoReaderAfterTheDialog)
{
    setRights(testsupport::DeskWorkerRights() << QStringLiteral("4051"));
    basZE1Main::gintPayMode = 0;  // cash
    basZE1Main::gintLendFine = 0;
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R8000035"));
    ASSERT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0035")) << boxes();
    exec(slowTrigger("create trigger t_slow before update on exceed_fine_lst for each row execute function t_slow()"));
    w->txtRedrBarCode->setFocus();  // the operator's next card goes into the reader box
    const QString cardOnScreen = w->txtRedrBarCode->text();
    const testsupport::QueuedTarget readerBox = testsupport::queuedTarget(w->txtRedrBarCode);
    platform::seam::clear();
    bool closed = false;
    int beepsAtKey = 0;
    qsizetype boxesAtKey = 0;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *f = static_cast<frmLendFine *>(d);
        // the card comes once the key has pressed the button, while the settlement is stored
        QObject::connect(f->cmdOK, &QAbstractButton::released, f, [readerBox] {
            testsupport::PacedKeys(10).type(readerBox, QStringLiteral("R0000001\r"));
        });
        platform::seam::queueBoxAnswer(1);
        beepsAtKey = platform::beepCount();
        boxesAtKey = platform::seam::shownBoxes().size();
        testsupport::pressSettleKey(f);
        closed = !f->isVisible();
    });
    w->cmdBar_ItemClick(QStringLiteral("mnuRetFineDeal"));
    testsupport::settle();
    EXPECT_TRUE(closed) << boxes();
    EXPECT_EQ(scalar("select string_agg(debt_deal_flag, ',') from exceed_fine_lst where cert_id = 'D0035'"), "1")
        << "settled; " << boxes();
    EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0035")) << "the card was loaded afterwards";
    EXPECT_EQ(w->txtRedrBarCode->text(), cardOnScreen);
    int boxBeeps = 0;  // a question or an error beeps as it comes up
    for (qsizetype i = boxesAtKey; i < platform::seam::shownBoxes().size(); ++i)
        boxBeeps += platform::seam::shownBoxes()[i].icon != platform::BoxIcon::Information;
    EXPECT_EQ(platform::beepCount() - beepsAtKey, boxBeeps + 1) << "one for the card; " << boxes();
}
