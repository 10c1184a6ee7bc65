// The violation list and the violation form on the demo's violation readers: the load that ends due
// suspensions, the click rules, deleting, the form's defaults and checks, saving, the settlement, the
// payments through the stand-ins, and two desks on one reader.
#include "deskfixture.h"
#include "imecommit.h"
#include "suspensionends.h"
#include "modalscript.h"
#include "cardbox.h"
#include "standin.h"
#include "press.h"

#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "fines/cardintf.h"
#include "fines/frmVoltEdit.h"
#include "fines/frmVoltFine.h"
#include "fines/paychannels.h"
#include "platform/sound.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <libpq-fe.h>
#include <algorithm>
#include <functional>
#include <thread>

using namespace basLibCommon;
using testsupport::boxTexts;

namespace {
// Another desk holding rows from now until it commits ms later, on a thread of its own.
class HeldElsewhere
{
public:
    HeldElsewhere(PGconn *other, const QString &lockSql, int ms)
    {
        EXPECT_EQ(testsupport::runOn(other, QStringLiteral("begin; ") + lockSql), QString());
        m_release = std::thread([other, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            testsupport::runOn(other, QStringLiteral("commit"));
        });
    }
    ~HeldElsewhere() { join(); }
    void join()
    {
        if (m_release.joinable())
            m_release.join();
    }

private:
    std::thread m_release;
};

class VoltTest : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | OperLocations;
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        using namespace basZE1Main;
        setRights({"4043", "4044", "4045", "4046", "4047", "4048", "4050"});
        gintPayMode = 0;
        gintOpenPay = 1;
        gintCard = 0;
        gstrCardPay = gstrAliPay = gstrTenPay = gstrUnionPay = gstrOtherPay = QString();
        gobjCardIntf.reset();
        reader(QStringLiteral("D0071"));
    }
    void TearDown() override
    {
        SetStatementObserver(nullptr);
        frmVoltEdit::unload();
        frmVoltFine::unload();
        basZE1Main::gobjCardIntf.reset();
        DbRollback();
        DeskTest::TearDown();
    }
    // From now on: for each locking statement sent that waits (no "nowait", in any case), whether the
    // busy pointer was up when it went.
    void watchWaits()
    {
        SetStatementObserver([this](const QString &sql) {
            if (sql.contains(QStringLiteral("for update"), Qt::CaseInsensitive)
                && !sql.contains(QStringLiteral("nowait"), Qt::CaseInsensitive)) {
                const QCursor *c = QApplication::overrideCursor();
                busyWaits << (c && c->shape() == Qt::WaitCursor);
            }
        });
    }
    QList<bool> busyWaits;
    // The reader at the desk, found by his card.
    static void reader(const QString &certId)
    {
        using namespace basZE1Main;
        gstrCurCertId = gstrSeekCertId = certId;
        gstrSeekRedrCertId = QStringLiteral("R8") + certId.mid(1).rightJustified(6, u'0');
    }
    frmVoltFine *openList()
    {
        frmVoltFine *f = frmVoltFine::instance();
        f->m_redr_cert_id = basZE1Main::gstrSeekRedrCertId;
        f->meFrom = 1;
        f->initShowForm();
        return f;
    }
    // The grid row of the violation recorded that many days before the demo's day.
    int gridRow(frmVoltFine *f, int days) const
    {
        const QString date = day(days);
        for (int r = 1; r <= f->spdVolt->maxRows(); ++r)
            if (f->spdVolt->text(frmVoltFine::ColDate, r) == date)
                return r;
        return -1;
    }
    // A click on the row's first cell, the list on screen as staff see it.
    static void click(frmVoltFine *f, int row)
    {
        if (!f->isVisible())
            f->show();
        testsupport::clickCell(*f->spdVolt, 1, row);
    }
    QString rows(const QString &sql)
    {
        const QueryResult r = check(sql);
        QStringList out;
        for (int i = 2; i < r.recordCount() + 2; ++i) {
            QStringList cells;
            for (int c = 0; c < r.fieldCount(); ++c)
                cells << r.text(i, c);
            out << cells.join(u',');
        }
        return out.join(u'|');
    }
    QString states(const QString &certId)
    {
        return rows(QStringLiteral("SELECT volt_deal_flag FROM reader_volt_lst WHERE cert_id = '%1' ORDER BY punish_date")
                        .arg(certId));
    }
    QString cash(const QString &certId)
    {
        return rows(QStringLiteral("SELECT payment_item, payment_type, payment_money, remark FROM deposit_account_lst "
                                   "WHERE cert_id = '%1' AND bill_no NOT LIKE 'VT%' ORDER BY payment_time")
                        .arg(certId));
    }
    QString work() { return rows(QStringLiteral("SELECT kind, volume, amount FROM wkr_job_qty WHERE job_type = '414'")); }
    QString logs(const char *type)
    {
        return rows(QStringLiteral("SELECT prop_no, cert_id, data1, data2, data3 FROM log_detl WHERE log_type = '%1' "
                                   "ORDER BY log_date, data1, data2")
                        .arg(QLatin1String(type)));
    }
    static QString shown(const QString &request)
    {
        QString text = GetMsgText(request);
        if (text == request)
            text = text.mid(1);
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    static void queueCode(const QString &code)
    {
        platform::seam::queueDialog([code](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("txtInput"))->setText(code);
            d->accept();
        });
    }
    // A new violation form for the reader at the desk, as the list opens it.
    frmVoltEdit *newForm(const char *obligate = "0.00")
    {
        frmVoltEdit *e = frmVoltEdit::instance();
        e->meObligate = Money::parse(QLatin1String(obligate));
        e->m_meVoltDeal = 0;
        EXPECT_EQ(e->Form_Load(), 0);
        return e;
    }
    frmVoltEdit *changeForm(frmVoltFine *f, int days)
    {
        const int row = gridRow(f, days);
        frmVoltEdit *e = frmVoltEdit::instance();
        e->meObligate = Money::leading(f->lblOB->text());
        e->m_meVoltDeal = 1;
        e->m_meVoltIndex = row - 1;
        e->m_meVoltData = f->listResult();
        EXPECT_EQ(e->Form_Load(), 0);
        return e;
    }
    static void chooseType(frmVoltEdit *e, const char *name)
    {
        e->cboVoltType->setCurrentIndex(e->cboVoltType->findText(QString::fromUtf8(name)));
    }
    static QLineEdit *box(frmVoltEdit *e, int i) { return e->txtRedrVolt[i]; }
};
}

TEST_F(VoltTest, LoadEndsTheSuspensionsThatHaveCome)
{
    // D0071: 3 ended yesterday, 1 and 6 ending today and tomorrow, 7 ended, 2, 4, 5 and 0
    ASSERT_EQ(states("D0071"), "3|1|1|6|6|7|2|4|5|0");
    frmVoltFine *f = openList();
    EXPECT_EQ(states("D0071"), "2|0|1|0|6|7|2|4|5|0");
    EXPECT_EQ(logs("42010"), QStringLiteral(",D0071,停止预约,已处理,0|,D0071,冒用证件,2,0|,D0071,超期停借,已处理,0"));
    EXPECT_EQ(f->txtTotalFine->text(), QStringLiteral("15.00"));
    EXPECT_TRUE(f->cmdHandOver->isEnabled());
    EXPECT_FALSE(f->cmdFrozenEnd->isEnabled());
    EXPECT_TRUE(f->cmdAdd->isVisibleTo(f));
    EXPECT_FALSE(gblnInTrans);
    // highest state first, newest first within a state; state 0 black, the others red
    ASSERT_EQ(f->spdVolt->maxRows(), 10);
    EXPECT_EQ(f->spdVolt->text(frmVoltFine::ColState, 1), QStringLiteral("停止委托"));
    EXPECT_EQ(f->spdVolt->text(frmVoltFine::ColState, 10), QStringLiteral("已处理"));
    EXPECT_EQ(f->spdVolt->foreColor(1, 1), 255);
    EXPECT_EQ(f->spdVolt->foreColor(1, 10), 0);
    const int ended = gridRow(f, -20);
    EXPECT_EQ(f->spdVolt->text(frmVoltFine::ColState, ended), QStringLiteral("交款"));
    EXPECT_EQ(f->spdVolt->text(frmVoltFine::ColAmount, ended), QStringLiteral("10.00"));
    // reloads show the reader once in the title and end nothing twice
    f->initShowForm();
    f->initShowForm();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("违章处理(严峻：D0071)"));
    EXPECT_EQ(check(QStringLiteral("SELECT 1 FROM log_detl WHERE log_type = '42010'")).recordCount(), 3);
}

TEST_F(VoltTest, OneFailingEndRollsEveryEndBack)
{
    exec(QStringLiteral("CREATE FUNCTION refuse_volt() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "IF NEW.volt_deal_flag = '0' AND OLD.volt_code = '02' THEN RAISE EXCEPTION 'refused'; END IF; "
                        "RETURN NEW; END $$; CREATE TRIGGER refuse_volt BEFORE UPDATE ON reader_volt_lst "
                        "FOR EACH ROW EXECUTE FUNCTION refuse_volt()"));
    frmVoltFine *f = openList();
    EXPECT_EQ(states("D0071"), "3|1|1|6|6|7|2|4|5|0");
    EXPECT_EQ(logs("42010"), QString());
    EXPECT_EQ(boxTexts().size(), 1);
    EXPECT_EQ(f->spdVolt->maxRows(), 0);
    EXPECT_FALSE(gblnInTrans);
}

// A suspension or reservation stop without an end date, or with one that is no day, has not ended: the
// list shows it still running, it keeps its state and nothing is logged. A day that has come ends it.
TEST_F(VoltTest, LoadEndsASuspensionOnlyOnADayThatHasCome)
{
    reader(QStringLiteral("D0073"));
    const struct {
        const char *flag, *running, *endedFlag, *endedText, *logged;
    } flags[] = {
        {"1", "停借", "0", "已处理", "已处理"},
        {"3", "交款并停借", "2", "交款", "2"},
        {"6", "停止预约", "0", "已处理", "已处理"},
    };
    const auto ends = testsupport::endDatesAnd("today", day(0));
    for (const auto &s : flags) {
        for (const auto &e : ends) {
            SCOPED_TRACE(std::string("flag ") + s.flag + ", end " + e.name);
            exec(QStringLiteral("UPDATE reader_volt_lst SET volt_deal_flag = '%1', froz_end_date = %2 WHERE cert_id = 'D0073';"
                                "DELETE FROM log_detl WHERE log_type = '42010'")
                     .arg(QLatin1String(s.flag), testsupport::endLiteral(e.end)));
            frmVoltFine *f = openList();
            EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
            EXPECT_EQ(states("D0073"), QString::fromLatin1(e.ended ? s.endedFlag : s.flag));
            EXPECT_EQ(logs("42010"), e.ended ? QStringLiteral(",D0073,%1,%2,0")
                                                   .arg(basCodeFunc::GetVoltName(QStringLiteral("01")),
                                                        QString::fromUtf8(s.logged))
                                             : QString());
            EXPECT_EQ(f->spdVolt->maxRows(), 1);
            EXPECT_EQ(f->spdVolt->text(frmVoltFine::ColState, 1), QString::fromUtf8(e.ended ? s.endedText : s.running));
            EXPECT_EQ(f->spdVolt->text(frmVoltFine::ColEndDate, 1), e.end);
            EXPECT_FALSE(gblnInTrans);
            frmVoltFine::unload();
        }
    }
}

// While the form the list opened is up, the list's buttons and rows take no click: each beeps, and the
// row chosen stays the one the form was opened on.
TEST_F(VoltTest, WhileItsFormIsOpenTheListRefusesClicksWithABeep)
{
    reader(QStringLiteral("D0071"));
    frmVoltFine *f = openList();
    const int a = gridRow(f, -14), b = gridRow(f, -18);
    click(f, a);
    ASSERT_TRUE(f->cmdFrozenEnd->isEnabled());
    const QString before = states("D0071");
    int beeps = -1;
    bool stillA = false;
    platform::seam::queueDialog([&](QDialog *d) {
        const int beepsBefore = platform::beepCount();
        QTest::mouseClick(f->cmdFrozenEnd, Qt::LeftButton);
        QTest::mouseClick(f->cmdCancelVolt, Qt::LeftButton);
        testsupport::clickCell(*f->spdVolt, 1, b);
        beeps = platform::beepCount() - beepsBefore;
        stillA = f->spdVolt->rowSelected(a) && !f->spdVolt->rowSelected(b);
        d->reject();
    });
    QTest::mouseClick(f->cmdFrozenEnd, Qt::LeftButton);
    EXPECT_EQ(platform::seam::shownDialogs().size(), 1);
    EXPECT_GE(beeps, 3);
    EXPECT_TRUE(stillA);
    EXPECT_EQ(states("D0071"), before);  // nothing deleted meanwhile
}

TEST_F(VoltTest, ReaderWithoutViolations)
{
    reader(QStringLiteral("D0074"));
    frmVoltFine *f = openList();
    EXPECT_EQ(f->spdVolt->maxRows(), 0);
    EXPECT_EQ(f->lblOB->text(), QStringLiteral("8.00"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("违章处理(白雪：D0074)"));
    EXPECT_EQ(f->txtTotalFine->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(f->cmdHandOver->isEnabled());
    // the form gets the balance the reader has
    platform::seam::queueDialog([](QDialog *d) {
        EXPECT_EQ(static_cast<frmVoltEdit *>(d)->meObligate, Money::fromFen(800));
        d->reject();
    });
    f->cmdAdd_Click();
    EXPECT_EQ(platform::seam::shownDialogs().size(), 1);
}

TEST_F(VoltTest, ClickRules)
{
    reader(QStringLiteral("D0072"));
    frmVoltFine *f = openList();
    // a suspension paid earlier: change, no delete
    const int paidSuspension = gridRow(f, -10);
    click(f, paidSuspension);
    EXPECT_TRUE(f->cmdFrozenEnd->isEnabled());
    EXPECT_FALSE(f->cmdCancelVolt->isEnabled());
    EXPECT_EQ(f->spdVolt->toolTipText(), QStringLiteral("罚款已交,停借中"));
    // a penalty with points deducted: change, never delete; the first row is no longer selected
    const int withPoints = gridRow(f, -9);
    click(f, withPoints);
    EXPECT_FALSE(f->spdVolt->rowSelected(paidSuspension));
    EXPECT_TRUE(f->cmdFrozenEnd->isEnabled());
    EXPECT_FALSE(f->cmdCancelVolt->isEnabled());
    EXPECT_EQ(f->selectedIndex(), withPoints - 1);
    // a second click deselects
    click(f, withPoints);
    EXPECT_FALSE(f->cmdFrozenEnd->isEnabled());
    EXPECT_FALSE(f->cmdCancelVolt->isEnabled());

    reader(QStringLiteral("D0071"));
    f = openList();
    const struct {
        int days;
        bool change, remove;
    } cases[] = {{-14, true, true}, {-18, true, true}, {-16, true, true}, {-15, true, true}, {-13, false, false},
                 {-11, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.days);
        click(f, gridRow(f, c.days));
        EXPECT_EQ(f->cmdFrozenEnd->isEnabled(), c.change);
        EXPECT_EQ(f->cmdCancelVolt->isEnabled(), c.remove);
    }
}

// A press that slips onto another row or off the list: 修改 and 删除 act only on the row the list shows
// chosen, whichever way the list took the press.
TEST_F(VoltTest, APressThatSlipsOffARowActsOnlyOnTheRowShownChosen)
{
    for (bool dragged : {false, true}) {
        SCOPED_TRACE(dragged ? "dragged off" : "slipped");
        reader(QStringLiteral("D0071"));
        frmVoltFine *f = openList();
        const int a = gridRow(f, dragged ? -16 : -14), b = gridRow(f, dragged ? -15 : -18);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        click(f, a);
        ASSERT_TRUE(f->cmdCancelVolt->isEnabled());
        // the chosen row's press slips away
        if (dragged)
            testsupport::pressDraggedOff(*f->spdVolt, 1, a);
        else
            testsupport::pressSlipsTo(*f->spdVolt, 1, a, 1, b);
        QApplication::processEvents();
        auto chosen = [f] {
            QList<int> rows;
            for (int r = 1; r <= f->spdVolt->maxRows(); ++r)
                if (f->spdVolt->rowSelected(r))
                    rows << r;
            return rows;
        };
        EXPECT_LE(chosen().size(), 1);
        EXPECT_EQ(f->cmdCancelVolt->isEnabled(), chosen() == QList<int>{a});
        EXPECT_EQ(f->cmdFrozenEnd->isEnabled(), chosen() == QList<int>{a});
        // another row's press slips back onto the first: one row chosen, the buttons its own
        if (!dragged) {
            testsupport::pressSlipsTo(*f->spdVolt, 1, b, 1, a);
            QApplication::processEvents();
            EXPECT_LE(chosen().size(), 1);
            if (!chosen().isEmpty())
                EXPECT_EQ(f->selectedIndex(), chosen().first() - 1);
        }
        const QList<int> shown = chosen();
        const QString date = shown.isEmpty() ? QString() : f->spdVolt->text(frmVoltFine::ColDate, shown.first());
        const int before = scalar(QStringLiteral("SELECT count(*) FROM reader_volt_lst WHERE cert_id = 'D0071'")).toInt();
        platform::seam::clear();
        platform::seam::queueBoxAnswer(1);  // QCM003, were it asked
        f->cmdCancelVolt->click();
        const int after = scalar(QStringLiteral("SELECT count(*) FROM reader_volt_lst WHERE cert_id = 'D0071'")).toInt();
        EXPECT_EQ(before - after, shown.isEmpty() ? 0 : 1);
        if (!shown.isEmpty())
            EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM reader_volt_lst WHERE cert_id = 'D0071' AND "
                                            "substr(punish_date, 1, 10) = '%1'").arg(date)),
                      "0");
        frmVoltFine::unload();
        DbRollback();
    }
}

TEST_F(VoltTest, DeleteRecountsAndLogs)
{
    reader(QStringLiteral("D0073"));
    frmVoltFine *f = openList();
    click(f, 1);
    platform::seam::queueBoxAnswer(2);
    f->cmdCancelVolt_Click();
    EXPECT_EQ(boxTexts(), QStringList{shown(QStringLiteral("QCM003"))});
    EXPECT_EQ(states("D0073"), "2");

    platform::seam::queueBoxAnswer(1);
    f->cmdCancelVolt_Click();
    EXPECT_EQ(states("D0073"), QString());
    EXPECT_EQ(logs("42011"), QStringLiteral(",D0073,损坏书刊,交款,4.00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT volt_flag FROM reader WHERE cert_id = 'D0073'")), "0");
    EXPECT_EQ(f->spdVolt->maxRows(), 0);
    EXPECT_FALSE(gblnInTrans);
}

// A reader update the server refuses during a deletion: rolled back first, so no row of the reader is
// held while the box is up, then reported; nothing of the deletion stays.
TEST_F(VoltTest, ARefusedReaderUpdateDuringADeletionRollsBackBeforeItsBox)
{
    exec(QStringLiteral("ALTER TABLE reader ADD CONSTRAINT keeps_volt CHECK (cert_id <> 'D0073' OR volt_flag <> 0) NOT VALID"));
    reader(QStringLiteral("D0073"));
    frmVoltFine *f = openList();
    f->show();
    testsupport::clickCell(*f->spdVolt, 1, 1);
    ASSERT_TRUE(f->cmdCancelVolt->isEnabled());
    QList<int> boxesAtRollback;
    SetStatementObserver([&](const QString &sql) {
        if (sql.trimmed().compare(QStringLiteral("ROLLBACK"), Qt::CaseInsensitive) == 0)
            boxesAtRollback << int(platform::seam::shownBoxes().size());
    });
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);  // QCM003
    QTest::mouseClick(f->cmdCancelVolt, Qt::LeftButton);
    SetStatementObserver(nullptr);
    ASSERT_EQ(boxTexts().size(), 2) << qPrintable(boxTexts().join(u'|'));
    EXPECT_EQ(boxTexts().value(0), shown(QStringLiteral("QCM003")));
    ASSERT_FALSE(boxesAtRollback.isEmpty());
    EXPECT_EQ(boxesAtRollback.first(), 1);  // only the question was up when it rolled back
    EXPECT_EQ(states("D0073"), "2");
    EXPECT_EQ(logs("42011"), QString());
    EXPECT_FALSE(gblnInTrans);
}

// Without its right a button of the list names the right it lacks and does nothing more: no form, no
// question, nothing deleted.
TEST_F(VoltTest, AButtonWithoutItsRightNamesItAndDoesNothing)
{
    reader(QStringLiteral("D0073"));
    const struct {
        const char *right;
        void (frmVoltFine::*press)();
    } buttons[] = {{"4044", &frmVoltFine::cmdAdd_Click}, {"4045", &frmVoltFine::cmdFrozenEnd_Click},
                   {"4047", &frmVoltFine::cmdCancelVolt_Click}};
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.right);
        QStringList others{"4043", "4044", "4045", "4046", "4047", "4048", "4050"};
        others.removeAll(QLatin1String(b.right));
        setRights(others);
        frmVoltFine *f = openList();
        click(f, 1);
        platform::seam::clear();
        platform::seam::queueBoxAnswer(1);  // a question, were one asked, would be answered yes
        (f->*b.press)();
        EXPECT_EQ(boxTexts(), QStringList{shown(QStringLiteral("ECM504") + QLatin1String(b.right))});
        EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
        EXPECT_EQ(states("D0073"), "2");
        EXPECT_FALSE(gblnInTrans);
        frmVoltFine::unload();
    }
}

TEST_F(VoltTest, DeleteWithTheReaderHeldByAnotherDesk)
{
    reader(QStringLiteral("D0073"));
    frmVoltFine *f = openList();
    click(f, 1);
    PGconn *other = otherDesk();
    ASSERT_EQ(testsupport::runOn(other, QStringLiteral("begin; select 1 from reader where cert_id = 'D0073' for update")),
              QString());
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        testsupport::runOn(other, QStringLiteral("commit"));
    });
    platform::seam::queueBoxAnswer(1);
    f->cmdCancelVolt_Click();
    release.join();
    EXPECT_EQ(boxTexts().value(1), shown(QStringLiteral("E该记录已经被锁定!")));
    EXPECT_EQ(states("D0073"), "2");
    EXPECT_EQ(logs("42011"), QString());
    EXPECT_TRUE(f->cmdCancelVolt->isEnabled());
    EXPECT_FALSE(gblnInTrans);
}

TEST_F(VoltTest, LoadWithTheViolationsHeldByAnotherDeskWaitsForThem)
{
    reader(QStringLiteral("D0073"));
    watchWaits();
    HeldElsewhere held(otherDesk(), QStringLiteral("select 1 from reader_volt_lst where cert_id = 'D0073' for update"), 400);
    QElapsedTimer clock;
    clock.start();
    frmVoltFine *f = openList();
    const qint64 waited = clock.elapsed();
    held.join();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("该记录已经被锁定!")});
    EXPECT_GE(waited, 300);
    EXPECT_EQ(busyWaits, QList<bool>{true});
    EXPECT_EQ(f->spdVolt->maxRows(), 0);
    EXPECT_FALSE(gblnInTrans);

    // the next opening lists his rows
    frmVoltFine::unload();
    platform::seam::clear();
    f = openList();
    EXPECT_EQ(boxTexts(), QStringList());
    EXPECT_EQ(f->spdVolt->maxRows(), 1);
    EXPECT_EQ(f->txtTotalFine->text(), QStringLiteral("4.00"));
}

// The violation command after such a wait opens no empty list: the next command lists his rows.
TEST_F(VoltTest, TheCommandOpensNoListWhileAnotherDeskHeldIt)
{
    reader(QStringLiteral("D0073"));
    HeldElsewhere held(otherDesk(), QStringLiteral("select 1 from reader_volt_lst where cert_id = 'D0073' for update"), 400);
    int shown = -1;
    const auto answer = [&shown] {
        platform::seam::queueDialog([&shown](QDialog *d) {
            shown = frmVoltFine::instance()->spdVolt->maxRows();
            d->reject();
        });
    };
    answer();
    fines::ShowVoltFine(basZE1Main::gstrSeekRedrCertId);
    held.join();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("该记录已经被锁定!")});
    EXPECT_EQ(shown, -1) << "an empty list was shown after the wait";
    EXPECT_FALSE(frmVoltFine::exists());
    EXPECT_FALSE(gblnInTrans);

    platform::seam::clear();
    answer();
    fines::ShowVoltFine(basZE1Main::gstrSeekRedrCertId);
    EXPECT_EQ(boxTexts(), QStringList());
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(frmVoltFine::exists());
}

TEST_F(VoltTest, TypeDefaultsOfANewViolation)
{
    setRights({"4050"});
    frmVoltEdit *e = newForm();
    EXPECT_EQ(e->windowTitle(), QStringLiteral("违章处理单——新增"));
    EXPECT_EQ(box(e, 0)->text(), QStringLiteral("D0071"));
    chooseType(e, "超期停借");
    EXPECT_EQ(box(e, 8)->text(), day(30));
    EXPECT_TRUE(box(e, 8)->isReadOnly());
    chooseType(e, "损坏书刊");
    EXPECT_EQ(box(e, 5)->text(), QStringLiteral("10.00"));
    EXPECT_TRUE(box(e, 5)->isReadOnly());
    EXPECT_FALSE(e->chkPreg->isEnabled());
    chooseType(e, "警告");
    EXPECT_FALSE(box(e, 5)->isEnabled());
    EXPECT_TRUE(box(e, 5)->text().isEmpty());

    const struct {
        const char *type, *caption, *state;
    } stops[] = {{"停止预约", "停预约截止：", "6"}, {"停止委托", "停委托截止：", "7"}};
    for (const auto &s : stops) {
        SCOPED_TRACE(s.type);
        chooseType(e, s.type);
        e->chkPreg->setChecked(true);
        EXPECT_EQ(e->lblRedrVolt8->text(), QString::fromUtf8(s.caption));
        EXPECT_EQ(box(e, 5)->text(), QStringLiteral("0"));
        EXPECT_FALSE(box(e, 5)->isEnabled());
        EXPECT_EQ(e->strGetOperResult(), QString::fromLatin1(s.state));
    }
    // with the rights the defaults stay editable
    setRights({"4045", "4046"});
    chooseType(e, "超期停借");
    EXPECT_FALSE(box(e, 8)->isReadOnly());
    chooseType(e, "损坏书刊");
    EXPECT_FALSE(box(e, 5)->isReadOnly());
    // pay now only with an amount; it fills the payment time and opens the pay kind
    box(e, 5)->clear();
    e->chkOverFine->setChecked(true);
    EXPECT_FALSE(e->chkOverFine->isChecked());
    box(e, 5)->setText(QStringLiteral("3"));
    e->chkOverFine->setChecked(true);
    EXPECT_EQ(box(e, 6)->text(), day(0) + QStringLiteral("12:00:00"));
    EXPECT_FALSE(e->cboFineType->isEnabled()) << "locked without 4043";
}

// The points box opens where parameter 50 reads as the number 1, as in the fine dialog and at the lend.
TEST_F(VoltTest, PointsBoxFollowsParameter50ReadAsANumber)
{
    const struct {
        const char *para50;
        bool enabled;
    } cases[] = {{"1", true}, {"1.0", true}, {"1abc", true}, {" 1 ", true}, {"1.5", false}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.para50);
        setSysPara(QStringLiteral("50"), QLatin1String(c.para50));
        frmVoltEdit *e = newForm();
        EXPECT_EQ(e->chkCredit->isEnabled(), c.enabled);
        frmVoltEdit::unload();
    }
}

TEST_F(VoltTest, ValidityChecksInOrder)
{
    exec(QStringLiteral("INSERT INTO deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, "
                        "payment_money, payment_type, bill_no) VALUES ('D0001', '5', '2020-01-0100:00:00', '1', 1, '0', 'USED')"));
    const QString bill = QStringLiteral("0001") + QString(day(0)).remove(u'-') + QStringLiteral("120000");
    struct Case {
        const char *name;
        std::function<void(frmVoltEdit *)> fill;
        const char *box;  // "" when valid
        std::function<void(frmVoltEdit *)> after = {};
        std::initializer_list<int> answers = {};
    };
    const Case cases[] = {
        {"no type", [](frmVoltEdit *) {}, "ELT240"},
        {"no amount, no end date", [](frmVoltEdit *e) { chooseType(e, "警告"); }, "ELT241"},
        {"pasted 1e3", [](frmVoltEdit *e) { chooseType(e, "损坏书刊"); box(e, 5)->setText(QStringLiteral("1e3")); },
         "E交款额输入错误!"},
        {"pasted sql", [](frmVoltEdit *e) { chooseType(e, "损坏书刊"); box(e, 5)->setText(QStringLiteral("5;drop table reader")); },
         "E交款额输入错误!"},
        {"negative amount emptied",
         [](frmVoltEdit *e) { chooseType(e, "损坏书刊"); box(e, 5)->setText(QStringLiteral("-5")); }, "",
         [](frmVoltEdit *e) { EXPECT_TRUE(box(e, 5)->text().isEmpty()); EXPECT_EQ(e->strGetOperResult(), "0"); }},
        {"1000.01 asks, cancelled",
         [](frmVoltEdit *e) { chooseType(e, "损坏书刊"); box(e, 5)->setText(QStringLiteral("1000.01")); },
         "Q交款额超过1000,是否继续?", {}, {2}},
        {"1000 does not ask, reformatted",
         [](frmVoltEdit *e) { chooseType(e, "损坏书刊"); box(e, 5)->setText(QStringLiteral("1000")); }, "",
         [](frmVoltEdit *e) { EXPECT_EQ(box(e, 5)->text(), QStringLiteral("1000.00")); }},
        {"made bill number",
         [](frmVoltEdit *e) { chooseType(e, "损坏书刊"); e->chkOverFine->setChecked(true); }, "",
         [bill](frmVoltEdit *e) { EXPECT_EQ(box(e, 7)->text(), bill); }},
        {"bill used",
         [](frmVoltEdit *e) { chooseType(e, "损坏书刊"); e->chkOverFine->setChecked(true); box(e, 7)->setText(QStringLiteral("USED")); },
         "ELT179", [](frmVoltEdit *e) { EXPECT_TRUE(box(e, 7)->text().isEmpty()); }},
        {"end date not a date", [](frmVoltEdit *e) { chooseType(e, "警告"); box(e, 8)->setText(QStringLiteral("2024-02-30")); },
         "ELT000"},
        {"end date 2024-13-01", [](frmVoltEdit *e) { chooseType(e, "警告"); box(e, 8)->setText(QStringLiteral("2024-13-01")); },
         "ELT000"},
        {"end date partial", [](frmVoltEdit *e) { chooseType(e, "警告"); box(e, 8)->setText(QStringLiteral("2024-0")); },
         "ELT000"},
        {"end date past", [](frmVoltEdit *e) { chooseType(e, "警告"); box(e, 8)->setText(QStringLiteral("2024-02-28")); },
         "ELT242"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        frmVoltEdit *e = newForm();
        c.fill(e);
        platform::seam::clear();
        for (int a : c.answers)
            platform::seam::queueBoxAnswer(a);
        const int result = e->intCheckValidity();
        EXPECT_EQ(result, *c.box ? -1 : 0);
        if (*c.box)
            EXPECT_EQ(testsupport::lastBoxText(), shown(QString::fromUtf8(c.box)));
        if (c.after)
            c.after(e);
        frmVoltEdit::unload();
    }
    // prepayment short for a penalty paid now from it
    frmVoltEdit *e = newForm("3.00");
    chooseType(e, "损坏书刊");
    e->chkOverFine->setChecked(true);
    e->cboFineType->setCurrentIndex(2);
    e->cmdOK_Click();
    EXPECT_EQ(testsupport::lastBoxText(), shown(QStringLiteral("ELT180")));
    EXPECT_EQ(states("D0071").count(u'|'), 9) << "nothing stored";
}

TEST_F(VoltTest, ChangeChecks)
{
    reader(QStringLiteral("D0072"));
    frmVoltFine *f = openList();
    // points already deducted for this violation: shown, not deducted again
    frmVoltEdit *e = changeForm(f, -9);
    EXPECT_EQ(box(e, 12)->text(), QStringLiteral("5"));
    EXPECT_FALSE(e->chkCredit->isEnabled());
    e->chkCredit->setEnabled(true);
    e->chkCredit->setChecked(true);
    EXPECT_EQ(e->intCheckValidity(), -1);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("已经扣减积分,请勿重复处理!"));
    EXPECT_FALSE(e->chkCredit->isChecked());
    // paying a change needs an amount
    e->chkOverFine->setChecked(true);
    box(e, 8)->setText(day(3));
    box(e, 5)->clear();
    EXPECT_EQ(e->intCheckValidity(), -1);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("交款额不能为空!"));
    box(e, 5)->setText(QStringLiteral("0"));
    EXPECT_EQ(e->intCheckValidity(), -1);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("交款额不能为0!"));
    frmVoltEdit::unload();
    // a suspension paid earlier: its amount box is disabled and cannot be paid again
    e = changeForm(f, -10);
    EXPECT_FALSE(box(e, 5)->isEnabled());
    EXPECT_FALSE(e->chkOverFine->isEnabled());
    EXPECT_EQ(e->strGetOperResult(), QStringLiteral("1"));
}

TEST_F(VoltTest, SavingANewViolation)
{
    // unpaid amount 5: state 2, logged with its amount
    frmVoltEdit *e = newForm();
    chooseType(e, "损坏书刊");
    box(e, 5)->setText(QStringLiteral("5"));
    box(e, 11)->setText(QStringLiteral(" 撕页 "));
    e->cmdOK_Click();
    EXPECT_TRUE(basZE1Main::gblnVoltSaved);
    EXPECT_FALSE(frmVoltEdit::exists());
    EXPECT_EQ(rows(QStringLiteral("SELECT volt_code, real_fine_amt, fine_date, bill_no, froz_end_date, volt_deal_flag, "
                                  "resp_wkr, remark FROM reader_volt_lst WHERE cert_id = 'D0071' AND punish_date = '%1'")
                       .arg(day(0) + QStringLiteral("12:00:00"))),
              QStringLiteral("01,5.00,,,,2,0001,撕页"));
    EXPECT_EQ(logs("42009"), QStringLiteral(",D0071,损坏书刊,交款,交款：5.00"));
    EXPECT_EQ(work(), QStringLiteral("0,1,0.00"));
    EXPECT_EQ(cash("D0071"), QString());
    EXPECT_FALSE(gblnInTrans);
}

TEST_F(VoltTest, SavingPaidNowAndFromThePrepayment)
{
    // paid in cash at once: one cash-book row of type 0, workload with the money
    frmVoltEdit *e = newForm();
    chooseType(e, "损坏书刊");
    e->chkOverFine->setChecked(true);
    box(e, 11)->setText(QStringLiteral("现场交款"));
    platform::seam::queueBoxAnswer(1);  // WLT284
    e->cmdOK_Click();
    EXPECT_TRUE(basZE1Main::gblnVoltSaved);
    EXPECT_EQ(cash("D0071"), QStringLiteral("2,0,10.00,现场交款"));
    EXPECT_EQ(work(), QStringLiteral("0,1,10.00"));
    EXPECT_EQ(rows(QStringLiteral("SELECT volt_deal_flag, fine_date FROM reader_volt_lst WHERE cert_id = 'D0071' "
                                  "AND punish_date = '%1'").arg(day(0) + QStringLiteral("12:00:00"))),
              QStringLiteral("0,") + day(0) + QStringLiteral("12:00:00"));

    // from the prepayment: balance 10, amount 4, 6 left
    reader(QStringLiteral("D0073"));
    setServerNow(day(0) + QStringLiteral(" 12:00:01"));
    e = newForm("10.00");
    chooseType(e, "损坏书刊");
    box(e, 5)->setText(QStringLiteral("4"));
    e->chkOverFine->setChecked(true);
    e->cboFineType->setCurrentIndex(2);
    platform::seam::queueBoxAnswer(1);
    e->cmdOK_Click();
    EXPECT_TRUE(basZE1Main::gblnVoltSaved);
    EXPECT_EQ(scalar(QStringLiteral("SELECT obligate FROM reader WHERE cert_id = 'D0073'")), "6.00");
    EXPECT_EQ(cash("D0073"), QStringLiteral("2,2,4.00,"));
}

TEST_F(VoltTest, SavingAChange)
{
    reader(QStringLiteral("D0072"));
    frmVoltFine *f = openList();
    // a suspension paid earlier, its end date moved: no money, no payment part in the log
    frmVoltEdit *e = changeForm(f, -10);
    box(e, 8)->setText(day(25));
    box(e, 11)->clear();
    e->cmdOK_Click();
    EXPECT_TRUE(basZE1Main::gblnVoltSaved);
    EXPECT_EQ(rows(QStringLiteral("SELECT real_fine_amt, fine_date, bill_no, froz_end_date, volt_deal_flag, remark "
                                  "FROM reader_volt_lst WHERE cert_id = 'D0072' AND punish_date = '%1'")
                       .arg(day(-10) + QStringLiteral("10:00:00"))),
              QStringLiteral("20.00,") + day(-10) + QStringLiteral("10:05:00,VT0072001,") + day(25)
                  + QStringLiteral(",1,罚款已交,停借中"));
    EXPECT_EQ(logs("42010"), QStringLiteral(",D0072,超期停借,停借,停借：") + day(25));
    EXPECT_EQ(work(), QStringLiteral("0,0,0.00"));
    EXPECT_EQ(cash("D0072"), QString());
}

TEST_F(VoltTest, AChangePaidNowOfARowAnotherDeskSettled)
{
    reader(QStringLiteral("D0073"));
    frmVoltFine *f = openList();
    frmVoltEdit *e = changeForm(f, -8);
    exec(QStringLiteral("UPDATE reader_volt_lst SET volt_deal_flag = '0', fine_date = 'x' WHERE cert_id = 'D0073'"));
    e->chkOverFine->setChecked(true);
    platform::seam::queueBoxAnswer(1);
    e->cmdOK_Click();
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("违章记录已被其他操作修改,请重新处理!"));
    EXPECT_FALSE(basZE1Main::gblnVoltSaved);
    EXPECT_EQ(cash("D0073"), QString());
    EXPECT_TRUE(e->cmdOK->isEnabled());
    EXPECT_FALSE(gblnInTrans);
}

// The form's save paying at once: another desk holds the reader row its prepayment is read from, or the
// changed violation's own row. Refused, waited for, and the next press stores it.
TEST_F(VoltTest, APaymentAtOnceWaitsForTheRowsAnotherDeskHolds)
{
    reader(QStringLiteral("D0073"));
    struct Case {
        const char *name;
        const char *held;
        bool change;
        int kind;
        const char *cash;
    };
    const Case cases[] = {
        {"prepayment of a new violation", "select 1 from reader where cert_id = 'D0073' for update", false, 2, "2,2,4.00,"},
        {"a change of a listed row", "select 1 from reader_volt_lst where cert_id = 'D0073' for update", true, 0,
         "2,0,4.00,损坏书刊"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        frmVoltEdit *e = nullptr;
        if (c.change) {
            e = changeForm(openList(), -8);
        } else {
            e = newForm("10.00");
            chooseType(e, "损坏书刊");
            box(e, 5)->setText(QStringLiteral("4"));
        }
        e->chkOverFine->setChecked(true);
        e->cboFineType->setCurrentIndex(c.kind);
        platform::seam::clear();
        busyWaits.clear();
        watchWaits();
        HeldElsewhere held(otherDesk(), QString::fromLatin1(c.held), 400);
        platform::seam::queueBoxAnswer(1);  // WLT284
        QElapsedTimer clock;
        clock.start();
        e->cmdOK_Click();
        const qint64 waited = clock.elapsed();
        held.join();
        EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("该记录已经被锁定!")) << boxes();
        EXPECT_GE(waited, 300);
        EXPECT_EQ(busyWaits, QList<bool>{true});
        EXPECT_FALSE(basZE1Main::gblnVoltSaved);
        EXPECT_EQ(cash("D0073"), QString());
        EXPECT_FALSE(gblnInTrans);
        ASSERT_TRUE(frmVoltEdit::exists());

        platform::seam::clear();
        platform::seam::queueBoxAnswer(1);
        e->cmdOK_Click();
        EXPECT_TRUE(basZE1Main::gblnVoltSaved) << boxes();
        EXPECT_EQ(cash("D0073"), QString::fromUtf8(c.cash));
        exec(QStringLiteral("DELETE FROM deposit_account_lst WHERE cert_id = 'D0073'"));
        frmVoltFine::unload();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT obligate FROM reader WHERE cert_id = 'D0073'")), "6.00");
}

TEST_F(VoltTest, AddAndCancelFromTheList)
{
    frmVoltFine *f = openList();
    const int before = f->spdVolt->maxRows();
    // cancelled: nothing stored, nothing reloaded
    platform::seam::queueDialog([](QDialog *d) { static_cast<frmVoltEdit *>(d)->cmdCancel_Click(); });
    f->cmdAdd_Click();
    EXPECT_EQ(f->spdVolt->maxRows(), before);
    // saved: the count recounted, the list reloaded
    platform::seam::queueDialog([](QDialog *d) {
        auto *e = static_cast<frmVoltEdit *>(d);
        chooseType(e, "损坏书刊");
        e->cmdOK_Click();
    });
    f->cmdAdd_Click();
    EXPECT_EQ(f->spdVolt->maxRows(), before + 1);
    EXPECT_EQ(f->txtTotalFine->text(), QStringLiteral("25.00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT volt_flag FROM reader WHERE cert_id = 'D0071'")), "4");
    EXPECT_FALSE(gblnInTrans);
}

TEST_F(VoltTest, SettlingTheList)
{
    frmVoltFine *f = openList();
    f->txtRemarkVolt->setText(QStringLiteral(" 一并结算 "));
    platform::seam::queueBoxAnswer(1);  // WLT284
    f->cmdHandOver_Click();
    const QString stamp = day(0) + QStringLiteral("12:00:00");
    const QString bill = QStringLiteral("0001") + QString(day(0)).remove(u'-') + QStringLiteral("120000");
    EXPECT_EQ(rows(QStringLiteral("SELECT volt_deal_flag, fine_date, bill_no, remark FROM reader_volt_lst "
                                  "WHERE cert_id = 'D0071' AND bill_no = '%1' ORDER BY punish_date").arg(bill)),
              QStringLiteral("0,%1,%2,一并结算|0,%1,%2,一并结算").arg(stamp, bill));
    EXPECT_EQ(cash("D0071"), QStringLiteral("2,0,15.00,一并结算"));
    EXPECT_EQ(work(), QStringLiteral("0,0,15.00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT volt_flag FROM reader WHERE cert_id = 'D0071'")), "1");
    EXPECT_FALSE(frmVoltFine::exists());
    EXPECT_FALSE(gblnInTrans);

    // only a penalty with a running suspension: it stays open as a suspension
    reader(QStringLiteral("D0073"));
    exec(QStringLiteral("UPDATE reader_volt_lst SET volt_deal_flag = '3', froz_end_date = '%1' WHERE cert_id = 'D0073'")
             .arg(day(5)));
    setServerNow(day(0) + QStringLiteral(" 12:00:01"));
    f = openList();
    f->cboFineType->setCurrentIndex(2);
    platform::seam::queueBoxAnswer(1);
    f->cmdHandOver_Click();
    EXPECT_EQ(states("D0073"), "1");
    EXPECT_EQ(scalar(QStringLiteral("SELECT volt_flag || ',' || obligate FROM reader WHERE cert_id = 'D0073'")), "1,6.00");
}

TEST_F(VoltTest, SettlementRefusals)
{
    reader(QStringLiteral("D0073"));
    frmVoltFine *f = openList();
    // WLT284 cancelled: the made bill number goes again
    platform::seam::queueBoxAnswer(2);
    f->cmdHandOver_Click();
    EXPECT_TRUE(f->txtBillNoVolt->text().isEmpty());
    // prepayment short
    f->lblOB->setText(QStringLiteral("3.99"));
    f->cboFineType->setCurrentIndex(2);
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    f->cmdHandOver_Click();
    EXPECT_EQ(testsupport::lastBoxText(), shown(QStringLiteral("ELT180")));
    // the balance shown is stale: the one under the lock decides
    f->lblOB->setText(QStringLiteral("10.00"));
    exec(QStringLiteral("UPDATE reader SET obligate = 1.00 WHERE cert_id = 'D0073'"));
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    f->cmdHandOver_Click();
    EXPECT_EQ(testsupport::lastBoxText(), shown(QStringLiteral("ELT180")));
    // another desk settled first: told so, nothing twice, the list reloaded
    f->cboFineType->setCurrentIndex(0);
    exec(QStringLiteral("UPDATE reader_volt_lst SET volt_deal_flag = '0' WHERE cert_id = 'D0073'"));
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    f->cmdHandOver_Click();
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("违章记录已被其他操作修改,请重新处理!"));
    EXPECT_EQ(cash("D0073"), QString());
    EXPECT_EQ(f->txtTotalFine->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(frmVoltFine::exists());
    EXPECT_FALSE(gblnInTrans);
}

TEST_F(VoltTest, PaymentsThroughTheStandIns)
{
    using namespace basZE1Main;
    testsupport::StandIn agent(QStringLiteral("onecard_agent.py"),
                               QJsonObject{{QStringLiteral("D0073"), QJsonObject{{QStringLiteral("code"), 3},
                                                                                 {QStringLiteral("text"), QStringLiteral("卡余额不足")}}}});
    testsupport::StandIn gateway(QStringLiteral("pay_gateway.py"),
                                 QJsonObject{{QStringLiteral("ZERO"), QStringLiteral("0")}, {QStringLiteral("ONE"), QStringLiteral("1")}});
    ASSERT_GT(agent.port(), 0);
    ASSERT_GT(gateway.port(), 0);
    reader(QStringLiteral("D0073"));
    gintCard = 1;
    gobjCardIntf = std::make_unique<fines::CardIntf>(agent.address());
    gstrAliPay = gateway.url();

    struct Case {
        const char *name;
        int kind;
        const char *code;  // the payment code typed, nullptr for none asked
        bool paid;
        const char *box;
    };
    // the settlement: refused card, empty code, "0", then "OK" pays
    const Case settle[] = {{"card refused", 1, nullptr, false, "ELT181卡余额不足"},
                           {"empty code", 4, "", false, "E支付失败"},
                           {"answer 0", 4, "ZERO", false, "E支付失败"},
                           {"answer OK", 4, "OK", true, ""}};
    for (const Case &c : settle) {
        SCOPED_TRACE(c.name);
        frmVoltFine *f = openList();
        f->cboFineType->setCurrentIndex(c.kind);
        platform::seam::clear();
        platform::seam::queueBoxAnswer(1);
        if (c.code)
            queueCode(QString::fromLatin1(c.code));
        f->cmdHandOver_Click();
        EXPECT_EQ(!frmVoltFine::exists(), c.paid);
        EXPECT_EQ(cash("D0073").isEmpty(), !c.paid);
        EXPECT_EQ(states("D0073"), c.paid ? "0" : "2");
        if (*c.box)
            EXPECT_EQ(testsupport::lastBoxText(), shown(QString::fromUtf8(c.box)));
        if (!c.paid)
            EXPECT_TRUE(f->cmdHandOver->isEnabled());
        EXPECT_FALSE(gblnInTrans);
        frmVoltFine::unload();
    }
    EXPECT_EQ(gateway.log().size(), 2);

    // the form: kinds 4 to 7 take only "1"; the card's QR code takes "OK"
    reader(QStringLiteral("D0074"));
    gstrCardPay = gateway.url();
    const struct {
        const char *name;
        int kind;
        bool qr;
        const char *code;
        bool saved;
    } form[] = {{"alipay OK", 4, false, "OK", false}, {"alipay 1", 4, false, "ONE", true}, {"card QR OK", 1, true, "OK", true}};
    int seconds = 1;
    for (const auto &c : form) {
        SCOPED_TRACE(c.name);
        setServerNow(day(0) + QStringLiteral(" 12:00:%1").arg(seconds++, 2, 10, QLatin1Char('0')));
        frmVoltEdit *e = newForm();
        chooseType(e, "损坏书刊");
        e->chkOverFine->setChecked(true);
        e->cboFineType->setCurrentIndex(c.kind);
        e->chkCard->setChecked(c.qr);
        platform::seam::clear();
        platform::seam::queueBoxAnswer(1);
        queueCode(QString::fromLatin1(c.code));
        e->cmdOK_Click();
        EXPECT_EQ(basZE1Main::gblnVoltSaved, c.saved);
        if (!c.saved)
            EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("支付失败"));
        frmVoltEdit::unload();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT payment_type FROM deposit_account_lst WHERE cert_id = 'D0074' ORDER BY payment_time")),
              QStringLiteral("4|1"));

    // the card agent down: the form rolls back and closes
    setServerNow(day(0) + QStringLiteral(" 12:00:%1").arg(seconds, 2, 10, QLatin1Char('0')));
    gobjCardIntf = std::make_unique<fines::CardIntf>(QStringLiteral("127.0.0.1:1"));
    frmVoltEdit *e = newForm();
    chooseType(e, "损坏书刊");
    e->chkOverFine->setChecked(true);
    e->cboFineType->setCurrentIndex(1);
    platform::seam::queueBoxAnswer(1);
    e->cmdOK_Click();
    EXPECT_FALSE(basZE1Main::gblnVoltSaved);
    EXPECT_FALSE(frmVoltEdit::exists());
    EXPECT_EQ(check(QStringLiteral("SELECT 1 FROM deposit_account_lst WHERE cert_id = 'D0074'")).recordCount(), 2);
    EXPECT_FALSE(gblnInTrans);
}

// What the violation list's 结算 and the violation form's 确认 hand the card agent and the gateway, each
// pressed as staff press them: the card payment with the paying reader, his card, the amount, the
// account mode, the payment time and "<worker>,违章处理"; the QR payment with the bill number, the
// amount as the window shows it, "图书馆违章交款", the paying reader and his name.
TEST_F(VoltTest, WhatTheListAndTheFormSendToTheAgentAndTheGateway)
{
    using namespace basZE1Main;
    testsupport::StandIn agent(QStringLiteral("onecard_agent.py"), QJsonObject{});
    testsupport::StandIn gateway(QStringLiteral("pay_gateway.py"), QJsonObject{{QStringLiteral("ONE"), QStringLiteral("1")}});
    ASSERT_GT(agent.port(), 0);
    ASSERT_GT(gateway.port(), 0);
    gintCard = 1;
    gintWindow = 0;
    gobjCardIntf = std::make_unique<fines::CardIntf>(agent.address());
    gstrAliPay = gateway.url();
    auto sent = [](const QJsonObject &o, std::initializer_list<const char *> keys) {
        QStringList out;
        for (const char *k : keys)
            out << o.value(QLatin1String(k)).toVariant().toString();
        return out.join(u'|');
    };
    const char *const agentKeys[] = {"cert_id", "barcode", "amount", "mode", "time", "remark"};
    auto agentSent = [&](const QJsonObject &o) {
        QStringList out;
        for (const char *k : agentKeys)
            out << o.value(QLatin1String(k)).toVariant().toString();
        return out.join(u'|');
    };
    const QString name73 = scalar(QStringLiteral("SELECT name FROM reader WHERE cert_id = 'D0073'"));
    const QString name74 = scalar(QStringLiteral("SELECT name FROM reader WHERE cert_id = 'D0074'"));

    // the list: its 4.00 by card, then by 支付宝 with a bill number typed
    reader(QStringLiteral("D0073"));
    for (int kind : {fines::PayCard, fines::PayAli}) {
        SCOPED_TRACE(kind);
        setServerNow(day(0) + QStringLiteral(" 12:00:0%1").arg(kind));
        exec(QStringLiteral("UPDATE reader_volt_lst SET volt_deal_flag = '2' WHERE cert_id = 'D0073'"));
        frmVoltFine *f = openList();
        f->show();
        f->cboFineType->setCurrentIndex(kind);
        QTest::keyClicks(f->txtBillNoVolt, QStringLiteral("vl%1").arg(kind));
        platform::seam::clear();
        platform::seam::queueBoxAnswer(1);  // WLT284
        if (kind == fines::PayAli)
            queueCode(QStringLiteral("ONE"));
        QTest::mouseClick(f->cmdHandOver, Qt::LeftButton);
        EXPECT_FALSE(frmVoltFine::exists()) << qPrintable(boxTexts().join(u'|'));
        frmVoltFine::unload();
    }
    ASSERT_EQ(agent.log().size(), 1);
    EXPECT_EQ(agentSent(agent.log()[0]),
              QStringLiteral("D0073|R8000073|4.00|0|%1|0001,违章处理").arg(day(0) + QStringLiteral("12:00:01")));
    ASSERT_EQ(gateway.log().size(), 1);
    EXPECT_EQ(sent(gateway.log()[0], {"outTradeNo", "totalAmount", "authCode", "body", "cert_id", "username"}),
              QStringLiteral("VL4|4.00|ONE|图书馆违章交款|D0073|") + name73);

    // the form: a new 损坏书刊 paid at once, its amount typed "7.5", by card and by 支付宝
    reader(QStringLiteral("D0074"));
    for (int kind : {fines::PayCard, fines::PayAli}) {
        SCOPED_TRACE(kind);
        setServerNow(day(0) + QStringLiteral(" 12:01:0%1").arg(kind));
        frmVoltEdit *e = newForm();
        e->show();
        chooseType(e, "损坏书刊");
        testsupport::clickBox(e->chkOverFine);
        ASSERT_TRUE(e->chkOverFine->isChecked());
        box(e, 5)->selectAll();
        QTest::keyClicks(box(e, 5), QStringLiteral("7.5"));
        box(e, 7)->clear();
        QTest::keyClicks(box(e, 7), QStringLiteral("vf%1").arg(kind));
        e->cboFineType->setCurrentIndex(kind);
        const QString payTime = box(e, 6)->text();
        platform::seam::clear();
        platform::seam::queueBoxAnswer(1);  // WLT284
        if (kind == fines::PayAli)
            queueCode(QStringLiteral("ONE"));
        QTest::mouseClick(e->cmdOK, Qt::LeftButton);
        EXPECT_TRUE(basZE1Main::gblnVoltSaved) << qPrintable(boxTexts().join(u'|'));
        if (kind == fines::PayCard) {
            ASSERT_EQ(agent.log().size(), 2);
            EXPECT_EQ(agentSent(agent.log()[1]), QStringLiteral("D0074|R8000074|7.50|0|%1|0001,违章处理").arg(payTime));
        } else {
            ASSERT_EQ(gateway.log().size(), 2);
            EXPECT_EQ(sent(gateway.log()[1], {"outTradeNo", "totalAmount", "authCode", "body", "cert_id", "username"}),
                      // the amount box's text, as the form's check wrote it back before the payment
                      QStringLiteral("VF4|7.50|ONE|图书馆违章交款|D0074|") + name74);
        }
        frmVoltEdit::unload();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT payment_type, payment_money FROM deposit_account_lst WHERE cert_id IN ('D0073', 'D0074') "
                                  "AND bill_no NOT LIKE 'VT%' ORDER BY bill_no")),
              QStringLiteral("1,7.50|4,7.50|1,4.00|4,4.00"));
}

TEST_F(VoltTest, OverlongRemarkAndBillNumberAreCutBeforeTheyAreStored)
{
    frmVoltEdit *e = newForm();
    chooseType(e, "损坏书刊");
    e->chkOverFine->setChecked(true);
    box(e, 7)->setText(QString(50, QChar(0x7968)));  // 100 GBK bytes
    box(e, 11)->setText(QString(2000, u'x'));
    platform::seam::queueBoxAnswer(1);
    e->cmdOK_Click();
    ASSERT_TRUE(basZE1Main::gblnVoltSaved) << boxes();
    const QString bill(40, QChar(0x7968));
    EXPECT_EQ(rows(QStringLiteral("SELECT length(remark), bill_no FROM reader_volt_lst WHERE cert_id = 'D0071' "
                                  "AND punish_date = '%1'").arg(day(0) + QStringLiteral("12:00:00"))),
              QStringLiteral("400,") + bill);
    EXPECT_EQ(rows(QStringLiteral("SELECT length(remark), bill_no FROM deposit_account_lst WHERE bill_no = '%1'").arg(bill)),
              QStringLiteral("400,") + bill);
}

// Staff fill the form by keys from where it opens: the type first, then Tab to its amount, which they
// overtype; Tab on to 确认 and Return. What they typed is stored, not the type's default.
TEST_F(VoltTest, ANewViolationTypedByKeysStoresTheTypedAmount)
{
    frmVoltFine *f = openList();
    QString opened, chosen, reached;
    platform::seam::queueDialog([&](QDialog *d) {
        QApplication::setActiveWindow(d);
        QApplication::processEvents();
        const auto focused = [] { return QApplication::focusWidget(); };
        opened = focused() ? focused()->objectName() : QString();
        auto *e = static_cast<frmVoltEdit *>(d);
        for (int i = 0; i < e->cboVoltType->count() && e->cboVoltType->currentText() != QStringLiteral("损坏书刊"); ++i)
            QTest::keyClick(focused(), Qt::Key_Down);
        chosen = e->cboVoltType->currentText();
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTest::keyClicks(focused(), QStringLiteral("7.5"));
        for (int i = 0; i < 20 && focused() != e->cmdOK; ++i)
            QTest::keyClick(focused(), Qt::Key_Tab);
        reached = focused() ? focused()->objectName() : QString();
        QTest::keyClick(focused(), Qt::Key_Return);
    });
    f->cmdAdd_Click();
    EXPECT_EQ(opened, QStringLiteral("cboVoltType"));
    EXPECT_EQ(chosen, QStringLiteral("损坏书刊"));
    EXPECT_EQ(reached, QStringLiteral("cmdOK"));
    EXPECT_TRUE(basZE1Main::gblnVoltSaved) << boxes();
    EXPECT_EQ(rows(QStringLiteral("SELECT volt_code, real_fine_amt, volt_deal_flag FROM reader_volt_lst "
                                  "WHERE cert_id = 'D0071' AND punish_date = '%1'")
                       .arg(day(0) + QStringLiteral("12:00:00"))),
              QStringLiteral("01,7.50,2"));
}

// The property number comes off the copy's label and the payment code off the payer's phone, both
// scanned with the desk's input method left on: neither box takes the method, and a code it commits
// all the same, of letters or of digits, is stored or sent as scanned.
TEST_F(VoltTest, ThePropertyNumberAndThePaymentCodeTakeNoInputMethod)
{
    const QString letters = QStringLiteral("TS9300006"), digits = QStringLiteral("286012345678901234");
    testsupport::StandIn gateway(QStringLiteral("pay_gateway.py"),
                                 QJsonObject{{letters, QStringLiteral("1")}, {digits, QStringLiteral("1")}});
    ASSERT_GT(gateway.port(), 0);
    basZE1Main::gstrAliPay = gateway.url();
    enum Box { Property, PaymentCode };
    const struct {
        const char *name;
        Box box;
        QString code;
    } cases[] = {{"property number, letters", Property, letters},
                 {"property number, digits", Property, QStringLiteral("93000006")},
                 {"payment code, letters", PaymentCode, letters},
                 {"payment code, digits", PaymentCode, digits}};
    int second = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString now = day(0) + QStringLiteral("12:00:%1").arg(second++, 2, 10, QLatin1Char('0'));
        setServerNow(day(0) + u' ' + now.mid(10));
        frmVoltFine *f = openList();
        bool takes = true;
        QString arrived;
        // the scanner types into the box with the focus
        const auto scanInto = [&](QLineEdit *into) {
            ASSERT_NE(into, nullptr);
            QApplication::setActiveWindow(into->window());
            into->setFocus();
            QApplication::processEvents();
            ASSERT_EQ(QGuiApplication::focusObject(), into);
            takes = testsupport::focusTakesInputMethod();
            testsupport::imeCommit(c.code);
            arrived = into->text();
        };
        platform::seam::clear();
        platform::seam::queueDialog([&](QDialog *d) {
            auto *e = static_cast<frmVoltEdit *>(d);
            chooseType(e, "损坏书刊");
            if (c.box == Property) {
                scanInto(box(e, 3));
            } else {
                e->chkOverFine->setChecked(true);
                e->cboFineType->setCurrentIndex(4);
                platform::seam::queueBoxAnswer(1);
                platform::seam::queueDialog([&](QDialog *code) {
                    scanInto(code->findChild<QLineEdit *>(QStringLiteral("txtInput")));
                    code->accept();
                });
            }
            e->cmdOK->click();
        });
        f->cmdAdd_Click();
        EXPECT_FALSE(takes);
        EXPECT_EQ(arrived, c.code);
        EXPECT_TRUE(basZE1Main::gblnVoltSaved) << boxes();
        const QString stored = rows(QStringLiteral("SELECT count(*), max(prop_no) FROM reader_volt_lst WHERE cert_id = "
                                                   "'D0071' AND punish_date = '%1'").arg(now));
        if (c.box == Property) {
            EXPECT_EQ(stored, QStringLiteral("1,") + c.code);
        } else {
            EXPECT_TRUE(stored.startsWith(QStringLiteral("1,"))) << qPrintable(stored);
            ASSERT_FALSE(gateway.log().isEmpty());
            EXPECT_EQ(gateway.log().last().value(QStringLiteral("authCode")).toString(), c.code);
        }
        frmVoltFine::unload();
    }
}

// Tab and Shift+Tab from every control of the form, everything on (the stop box, the points, the pay
// kind and the QR box), go to the next and the previous control of its rows; the grey boxes are passed.
TEST_F(VoltTest, TabAndBacktabFromEveryControlFollowTheRows)
{
    setSysPara(QStringLiteral("50"), QStringLiteral("1"));
    basZE1Main::gintCard = 1;
    basZE1Main::gstrCardPay = QStringLiteral("http://127.0.0.1:9/pay");
    frmVoltEdit *e = newForm();
    e->show();
    QApplication::setActiveWindow(e);
    QApplication::processEvents();
    chooseType(e, "停止预约");
    box(e, 5)->setText(QStringLiteral("3"));
    e->chkOverFine->setChecked(true);
    e->cboFineType->setCurrentIndex(fines::PayCard);
    e->chkCredit->setChecked(true);
    ASSERT_TRUE(e->chkPreg->isEnabled() && e->chkCard->isVisible() && e->chkCard->isEnabled() && box(e, 12)->isEnabled());

    const QStringList ring{"cboVoltType", "txtRedrVolt5", "txtRedrVolt3", "txtRedrVolt8", "cboLocation", "txtRedrVolt7",
                           "txtRedrVolt11", "cboFineType", "chkCredit", "txtRedrVolt12", "chkOverFine", "chkCard",
                           "chkPreg", "cmdOK", "cmdCancel"};
    for (qsizetype i = 0; i < ring.size(); ++i) {
        auto *from = e->findChild<QWidget *>(ring[i]);
        ASSERT_NE(from, nullptr) << qPrintable(ring[i]);
        for (const bool back : {false, true}) {
            from->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(from, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            const QWidget *to = QApplication::focusWidget();
            EXPECT_EQ(to ? to->objectName() : QString(), ring[(i + (back ? ring.size() - 1 : 1)) % ring.size()])
                << (back ? "Shift+Tab" : "Tab") << " from " << qPrintable(ring[i]);
        }
    }
    EXPECT_TRUE(e->isVisible()) << "no key of the walk closed or confirmed the form";
    EXPECT_EQ(box(e, 5)->text(), QStringLiteral("3"));

    // the payment time shows from its year on and whole: going to its end scrolls nothing away, the end
    // lies the text's width (give or take a pixel of rounding) right of the start
    QLineEdit *payTime = box(e, 6);
    ASSERT_EQ(payTime->text(), day(0) + QStringLiteral("12:00:00"));
    payTime->repaint();
    const auto cursorX = [payTime] { return payTime->inputMethodQuery(Qt::ImCursorRectangle).toRect().x(); };
    EXPECT_EQ(payTime->cursorPosition(), 0);
    const int start = cursorX();
    payTime->setCursorPosition(int(payTime->text().size()));
    payTime->repaint();
    EXPECT_NEAR(cursorX() - start, payTime->fontMetrics().horizontalAdvance(payTime->text()), 2);
}

// The pay kind the form opens on, 积分抵扣 refused back to it, and the QR box only for 刷卡 with a card
// gateway and the card on.
TEST_F(VoltTest, ThePayKindBoxOfTheForm)
{
    using namespace basZE1Main;
    const struct {
        int openPay, payMode, opened;
    } opens[] = {{0, 5, 0}, {1, 3, 0}, {1, 5, 5}, {0, 2, 2}};
    for (const auto &o : opens) {
        SCOPED_TRACE(testing::Message() << "OPEN_PAY " << o.openPay << ", PayMode " << o.payMode);
        gintOpenPay = o.openPay;
        gintPayMode = o.payMode;
        frmVoltEdit *e = newForm();
        EXPECT_EQ(e->cboFineType->count(), o.openPay ? 8 : 3);
        EXPECT_EQ(e->cboFineType->currentIndex(), o.opened);
        frmVoltEdit::unload();
    }
    gintOpenPay = 1;
    gintPayMode = 5;
    gintCard = 1;
    gstrCardPay = QStringLiteral("http://127.0.0.1:9/pay");
    frmVoltEdit *e = newForm();
    chooseType(e, "损坏书刊");
    e->chkOverFine->setChecked(true);
    platform::seam::clear();
    e->cboFineType->setCurrentIndex(fines::PayPoints);
    EXPECT_EQ(boxTexts(), QStringList{shown(QStringLiteral("I尚不支持积分抵扣方式,请选择其他方式!"))});
    EXPECT_EQ(e->cboFineType->currentIndex(), 5);
    finetest::expectCardBoxOnlyForTheCardKind(e->cboFineType, e->chkCard);
}

namespace {
const QString kNoAgentAddress = QStringLiteral("一卡通接口未配置地址(CFG\\LT\\CardIntf.ini),无法刷卡扣款!");

// A site that pays 刷卡 through the card agent, whose address is not set; the card's QR gateway if given.
void cardAgentWithoutAddress(const QString &qrGateway = QString())
{
    using namespace basZE1Main;
    gintCard = 1;
    gintPayMode = fines::PayCard;
    gstrCardPay = qrGateway;
    gobjCardIntf = std::make_unique<fines::CardIntf>(QString());
}

// 刷卡 chosen again, as the worker picks it from the list
void chooseAgain(QComboBox *kinds)
{
    kinds->setCurrentIndex(fines::PayCash);
    kinds->setCurrentIndex(fines::PayCard);
}
}

// A new site with the one-card interface on and no agent address: the violation list says so when it
// opens on 刷卡 and when 刷卡 is chosen, the form when its pay kind opens for choosing and when 刷卡 is
// chosen; the form's 确认 with it refuses with the same words, stores nothing and stays open.
TEST_F(VoltTest, TheCardKindWithoutAnAgentAddressSaysSo)
{
    using namespace basZE1Main;
    cardAgentWithoutAddress();
    const QString notice = kNoAgentAddress;

    frmVoltFine *f = openList();
    ASSERT_TRUE(frmVoltFine::exists());
    platform::seam::clear();
    f->show();
    QApplication::processEvents();
    EXPECT_EQ(boxTexts(), QStringList{notice});
    chooseAgain(f->cboFineType);
    EXPECT_EQ(boxTexts(), QStringList(2, notice));
    frmVoltFine::unload();
    DbRollback();

    const QString stored = scalar("SELECT count(*) FROM deposit_account_lst");
    frmVoltEdit *e = newForm();
    chooseType(e, "损坏书刊");
    platform::seam::clear();
    e->chkOverFine->setChecked(true);
    EXPECT_EQ(boxTexts(), QStringList{notice});
    chooseAgain(e->cboFineType);
    EXPECT_EQ(boxTexts(), QStringList(2, notice));
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    e->cmdOK_Click();
    EXPECT_EQ(testsupport::lastBoxText(), notice) << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(frmVoltEdit::exists());
    EXPECT_FALSE(gblnVoltSaved);
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(scalar("SELECT count(*) FROM deposit_account_lst"), stored);
}

// The same site with the card's QR gateway set: 一卡通二维码 can pay 刷卡, so the agent's missing address
// is named only where a payment would go to it. The list opens on 刷卡 and takes it again without a box;
// its 结算 without the QR tick is refused with the notice and stores nothing. The form takes 刷卡 without
// a box and names the agent at 是否交款.
TEST_F(VoltTest, WithTheCardsQrGatewayTheAgentIsNamedOnlyWhenItWouldBePaid)
{
    using namespace basZE1Main;
    cardAgentWithoutAddress(QStringLiteral("http://127.0.0.1:9/pay"));
    const QString notice = kNoAgentAddress;

    frmVoltFine *f = openList();
    ASSERT_TRUE(frmVoltFine::exists());
    const QString before = states("D0071") + u'|' + cash("D0071");  // the suspensions its loading ended
    platform::seam::clear();
    f->show();
    QApplication::processEvents();
    chooseAgain(f->cboFineType);
    EXPECT_EQ(boxTexts(), QStringList());
    EXPECT_TRUE(f->chkCard->isVisible());
    platform::seam::queueBoxAnswer(1);  // WLT284
    f->cmdHandOver_Click();
    EXPECT_EQ(testsupport::lastBoxText(), notice) << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(frmVoltFine::exists());
    EXPECT_EQ(states("D0071") + u'|' + cash("D0071"), before);
    EXPECT_FALSE(gblnInTrans);
    frmVoltFine::unload();

    frmVoltEdit *e = newForm();
    chooseType(e, "损坏书刊");
    platform::seam::clear();
    chooseAgain(e->cboFineType);
    EXPECT_EQ(boxTexts(), QStringList());
    e->chkOverFine->setChecked(true);
    EXPECT_EQ(boxTexts(), QStringList{notice});
}

// 确认 pressed by Return on the form on screen: each refusal of the check leaves the form open with
// the focus in the box it names, ready to be corrected.
TEST_F(VoltTest, ARefusedCheckPutsTheFocusInItsBox)
{
    exec(QStringLiteral("INSERT INTO deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, "
                        "payment_money, payment_type, bill_no) VALUES ('D0001', '5', '2020-01-0100:00:00', '1', 1, '0', 'USED')"));
    const QString before = states("D0071");
    const struct {
        const char *name;
        std::function<void(frmVoltEdit *)> fill;
        const char *box, *focus;
    } cases[] = {
        {"no amount, no end date", [](frmVoltEdit *e) { chooseType(e, "警告"); }, "ELT241", "txtRedrVolt8"},
        {"amount not a number",
         [](frmVoltEdit *e) { chooseType(e, "损坏书刊"); box(e, 5)->setText(QStringLiteral("1e3")); },
         "E交款额输入错误!", "txtRedrVolt5"},
        {"bill used",
         [](frmVoltEdit *e) {
             chooseType(e, "损坏书刊");
             e->chkOverFine->setChecked(true);
             box(e, 7)->setText(QStringLiteral("USED"));
         },
         "ELT179", "txtRedrVolt7"},
        {"end date not a date",
         [](frmVoltEdit *e) { chooseType(e, "警告"); box(e, 8)->setText(QStringLiteral("2024-02-30")); }, "ELT000",
         "txtRedrVolt8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        frmVoltEdit *e = newForm();
        e->show();
        QApplication::setActiveWindow(e);
        QApplication::processEvents();
        c.fill(e);
        e->cmdOK->setFocus(Qt::TabFocusReason);
        platform::seam::clear();
        QTest::keyClick(e->cmdOK, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(testsupport::lastBoxText(), shown(QString::fromUtf8(c.box)));
        ASSERT_TRUE(frmVoltEdit::exists());
        EXPECT_TRUE(e->isVisible());
        EXPECT_TRUE(e->cmdOK->isEnabled());
        const QWidget *f = QApplication::focusWidget();
        EXPECT_EQ(f ? f->objectName() : QString(), QString::fromLatin1(c.focus));
        frmVoltEdit::unload();
    }
    EXPECT_EQ(states("D0071"), before) << "nothing stored";
}

// A bill number typed in any case is the bill the cash book holds upper-cased: typed into the bill box and
// confirmed by 确认's Alt key, the focus never leaving the box, it is refused as in use.
TEST_F(VoltTest, ABillNumberTypedInAnyCaseIsFoundInTheCashBook)
{
    exec(QStringLiteral("INSERT INTO deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, "
                        "payment_money, payment_type, bill_no) VALUES ('D0001', '5', '2020-01-0100:00:00', '1', 1, '0', 'USED')"));
    const QString before = states("D0071");
    for (const char *typed : {"used", " Used ", "USED"}) {
        SCOPED_TRACE(typed);
        frmVoltEdit *e = newForm();
        e->show();
        QApplication::setActiveWindow(e);
        QApplication::processEvents();
        chooseType(e, "损坏书刊");
        e->chkOverFine->setChecked(true);
        box(e, 7)->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box(e, 7), QString::fromLatin1(typed));
        platform::seam::clear();
        QTest::keyClick(box(e, 7), Qt::Key_O, Qt::AltModifier);
        QTest::qWait(200);  // a mnemonic clicks its button a moment later
        EXPECT_EQ(testsupport::boxTexts(), QStringList{shown(QStringLiteral("ELT179"))});
        ASSERT_TRUE(frmVoltEdit::exists());
        EXPECT_TRUE(box(e, 7)->text().isEmpty());
        const QWidget *f = QApplication::focusWidget();
        EXPECT_EQ(f ? f->objectName() : QString(), QStringLiteral("txtRedrVolt7"));
        frmVoltEdit::unload();
    }
    EXPECT_EQ(states("D0071"), before) << "nothing stored";
    EXPECT_FALSE(gblnInTrans);
}

// A form whose kind is neither new nor change stores nothing, yet says it saved and closes.
TEST_F(VoltTest, AFormOfNeitherKindCommitsNothingAndCloses)
{
    frmVoltEdit *e = newForm();
    chooseType(e, "损坏书刊");
    box(e, 5)->setText(QStringLiteral("5"));
    e->m_meVoltDeal = 2;
    const QString before = states("D0071");
    e->cmdOK_Click();
    EXPECT_TRUE(basZE1Main::gblnVoltSaved);
    EXPECT_FALSE(frmVoltEdit::exists());
    EXPECT_EQ(states("D0071"), before);
    EXPECT_EQ(logs("42009") + logs("42010"), QString());
    EXPECT_EQ(work(), QString());
    EXPECT_FALSE(gblnInTrans);
}

// ---- the list worked by keys alone ------------------------------------------------------------------

namespace {
class VoltKeys : public VoltTest
{
protected:
    // The list on screen, active, with the keys in its grid.
    frmVoltFine *showList()
    {
        frmVoltFine *f = openList();
        f->show();
        QApplication::setActiveWindow(f);
        f->spdVolt->setFocus(Qt::OtherFocusReason);
        return f;
    }
    static void key(int k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    }
    // The control that has the keys: the grid by its own name, the others by theirs.
    static QString focused(frmVoltFine *f)
    {
        QWidget *w = QApplication::focusWidget();
        if (!w)
            return QString();
        return f->spdVolt->isAncestorOf(w) ? f->spdVolt->objectName() : w->objectName();
    }
    static QStringList walk(frmVoltFine *f, int steps, bool back)
    {
        QStringList seen{focused(f)};
        for (int i = 0; i < steps; ++i) {
            back ? key(Qt::Key_Backtab, Qt::ShiftModifier) : key(Qt::Key_Tab);
            seen << focused(f);
        }
        return seen;
    }
};
}

// Tab from every control goes on to the next one, from the grid through the settlement's boxes and
// the buttons back to the grid; Shift+Tab goes the same way back.
TEST_F(VoltKeys, TabWalksEveryControlAndShiftTabComesBack)
{
    using namespace basZE1Main;
    gstrCardPay = QStringLiteral("http://127.0.0.1:9/card");
    gintCard = 1;
    gintPayMode = fines::PayCard;
    frmVoltFine *f = showList();
    click(f, gridRow(f, -14));  // a penalty: 修改 and 删除 open
    f->spdVolt->setFocus(Qt::OtherFocusReason);
    const QStringList order{"spdVolt",      "cboFineType", "chkCard",     "txtBillNoVolt", "txtTotalFine", "txtRemarkVolt",
                            "cmdAdd",       "cmdFrozenEnd", "cmdCancelVolt", "cmdHandOver", "cmdCancel",    "spdVolt"};
    EXPECT_EQ(walk(f, order.size() - 1, false), order);
    QStringList back = order;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(walk(f, order.size() - 1, true), back);
    // the keys moved, nothing else
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
    EXPECT_TRUE(boxTexts().isEmpty());
}

// A row reached by the arrows and chosen by Space is chosen as by a click: the same buttons open and
// the tip shows its remark; Space again lets it go. Tab then reaches 修改 and Space there opens the
// form on that row.
TEST_F(VoltKeys, SpaceChoosesTheRowAsAClickAndTheChangeOpensByKeys)
{
    frmVoltFine *f = showList();
    QTableView *v = f->spdVolt->view();
    const QPoint second = v->visualRect(v->model()->index(1, 0)).center();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, second);
    const bool change = f->cmdFrozenEnd->isEnabled(), remove = f->cmdCancelVolt->isEnabled();
    const QString tip = f->spdVolt->toolTipText();
    ASSERT_TRUE(change);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, second);
    ASSERT_FALSE(f->cmdFrozenEnd->isEnabled());
    f->spdVolt->setToolTipText(QString());

    v->setCurrentIndex(v->model()->index(0, 0));
    key(Qt::Key_Down);
    key(Qt::Key_Space);
    EXPECT_TRUE(f->spdVolt->rowSelected(2));
    EXPECT_EQ(f->spdVolt->selectedRowCount(), 1);
    EXPECT_EQ(f->selectedIndex(), 1);
    EXPECT_EQ(f->cmdFrozenEnd->isEnabled(), change);
    EXPECT_EQ(f->cmdCancelVolt->isEnabled(), remove);
    EXPECT_EQ(f->spdVolt->toolTipText(), tip);
    key(Qt::Key_Space);
    EXPECT_FALSE(f->spdVolt->rowSelected(2));
    EXPECT_FALSE(f->cmdFrozenEnd->isEnabled());
    EXPECT_FALSE(f->cmdCancelVolt->isEnabled());

    key(Qt::Key_Space);
    for (int i = 0; i < 12 && QApplication::focusWidget() != f->cmdFrozenEnd; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f->cmdFrozenEnd);
    int index = -1, deal = -1;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *e = static_cast<frmVoltEdit *>(d);
        index = e->m_meVoltIndex;
        deal = e->m_meVoltDeal;
        e->cmdCancel_Click();
    });
    key(Qt::Key_Space);
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmVoltEdit")});
    EXPECT_EQ(deal, 1);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(gblnInTrans);
}

// A reader without violations: Tab and Shift+Tab pass the empty grid, and Space there chooses nothing,
// opens nothing and writes nothing.
TEST_F(VoltKeys, AnEmptyListPassesTabAndTakesSpaceForNothing)
{
    reader(QStringLiteral("D0074"));
    frmVoltFine *f = showList();
    ASSERT_EQ(f->spdVolt->maxRows(), 0);
    key(Qt::Key_Space);
    EXPECT_FALSE(f->cmdFrozenEnd->isEnabled());
    EXPECT_FALSE(f->cmdCancelVolt->isEnabled());
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM reader_volt_lst WHERE cert_id = 'D0074'")), "0");
    EXPECT_EQ(walk(f, 1, false), QStringList({"spdVolt", "cboFineType"}));
    EXPECT_EQ(walk(f, 2, true), QStringList({"cboFineType", "spdVolt", "cmdCancel"}));
}

// A bill number already in the cash book: "ELT179" and the keys in the bill box, whatever had them.
TEST_F(VoltKeys, AUsedBillNumberPutsTheKeysInTheBillBox)
{
    exec(QStringLiteral("INSERT INTO deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, payment_money, "
                        "payment_type, bill_no) VALUES ('D0001', '5', '2020-01-0100:00:00', '1', 1, '0', 'USED')"));
    reader(QStringLiteral("D0073"));
    frmVoltFine *f = showList();
    f->txtBillNoVolt->setText(QStringLiteral("USED"));
    f->cmdHandOver->setFocus();
    key(Qt::Key_Space);
    EXPECT_EQ(boxTexts(), QStringList{shown(QStringLiteral("ELT179"))});
    EXPECT_EQ(focused(f), QStringLiteral("txtBillNoVolt"));
    EXPECT_EQ(cash("D0073"), QString());
    EXPECT_TRUE(frmVoltFine::exists());
}
