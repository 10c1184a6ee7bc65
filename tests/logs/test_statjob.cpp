// 工作量统计: the signed-in worker's counters per circulation job type, by day, month, year and range.
#include "deskfixture.h"
#include "modalscript.h"
#include "press.h"

#include "app/wiring.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "logs/frmStatJob.h"
#include "platform/modal.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
// Each test queues a lambda for the next dialog, then opens the form from the menu. The lambda
// sets f, drives the controls and exits, and the sheet is compared as text with what expect()
// builds from the rows SetUp wrote.
class StatJob : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Must run before the inserts below, since the exact figures in expect() hold only if no
        // other counters are present.
        exec("delete from wkr_job_qty");  // the demo's counters: this test writes its own
        const QDate t = QDate::fromString(day(0), "yyyy-MM-dd");
        // month is the 1st, or the 2nd when today is the 1st, so it shares today's month but never
        // its day. year is the 5th of January, or of February when today is in January, so it
        // shares the year but not the month.
        const QDate month(t.year(), t.month(), t.day() == 1 ? 2 : 1), year(t.year(), t.month() == 1 ? 2 : 1, 5);
        lastYear = t.addYears(-1).toString("yyyy-MM-dd");
        const QString rows[][5] = {
            {"0001", "401", day(0) + "10:00:00", "1", "2.50"},  {"0001", "402", month.toString("yyyy-MM-dd"), "4", "6.00"},
            {"0001", "403", year.toString("yyyy-MM-dd"), "7", "9.00"}, {"0001", "415", lastYear, "1", "1.50"},
            {"0002", "401", day(0), "9", "9.00"}, {"0001", "309", day(0), "3", "3.00"}, {"0001", "499", day(0), "3", "3.00"},
        };
        for (const auto &r : rows)
            exec(QString("insert into wkr_job_qty (wkr_no_f, job_type, oper_date, kind, volume, amount) values "
                         "('%1', '%2', '%3', %4, %4 + 1, %5)").arg(r[0], r[1], r[2], r[3], r[4]));
    }
    void TearDown() override
    {
        // A failed ASSERT inside a lambda leaves only that lambda, before its cmdExit click, so a
        // form may still be loaded here. It is unloaded before the base fixture is torn down.
        if (frmStatJob::exists())
            frmStatJob::unload();
        DeskTest::TearDown();
    }
    // Sheet rows "name:kind/volume/amount", empty cells left empty.
    QStringList sheet() const
    {
        QStringList out;
        for (int r = 1; r <= f->spdJob->maxRows(); ++r)
            out << f->spdJob->text(0, r) + ":" + f->spdJob->text(1, r) + "/" + f->spdJob->text(2, r) + "/" + f->spdJob->text(3, r);
        return out;
    }
    // Takes the positions of the job types that should carry figures. expect({0}) gives 借书:1/2/2.5
    // and six names followed by "://". Positions 3, 4 and 6 look the same either way, as SetUp
    // writes no counters for them.
    QStringList expect(std::initializer_list<int> shown) const
    {
        const QString filled[] = {"借书:1/2/2.5", "还书:4/5/6", "续借:7/8/9", "预约://", "违章罚款://",
                                  "超期违约金交款:1/2/1.5", "超期违约金免交或抵扣://"};
        const QString names[] = {"借书", "还书", "续借", "预约", "违章罚款", "超期违约金交款", "超期违约金免交或抵扣"};
        QStringList out;
        for (int i = 0; i < 7; ++i)
            out << (std::find(shown.begin(), shown.end(), i) != shown.end() ? filled[i] : names[i] + "://");
        return out;
    }

    frmStatJob *f = nullptr;
    QString lastYear;
};
}

TEST_F(StatJob, PeriodsRangeAndReruns)
{
    app::RegisterAll();
    openWindow();
    QStringList opened;
    // Queued before the menu click because the checks have to run while the dialog is open.
    platform::seam::queueDialog([&](QDialog *d) {
        f = qobject_cast<frmStatJob *>(d);
        ASSERT_TRUE(f);
        EXPECT_EQ(frmStatJob::m_strJobHead, "4%");
        EXPECT_TRUE(f->optStatType[2]->isChecked());
        EXPECT_FALSE(f->txtBgnDay->isEnabled());
        // Taken before the first count and compared after the dialog has closed: a fresh form
        // lists all seven names with empty cells.
        opened = sheet();
        f->cmdStat->click();
        EXPECT_EQ(sheet(), expect({0}));  // 日: only today's, 0002's and the other codes left out
        f->optStatType[1]->click();
        f->cmdStat->click();
        EXPECT_EQ(sheet(), expect({0, 1}));
        f->optStatType[0]->click();
        f->cmdStat->click();
        // The 415 counter dates from a year ago, so the year period leaves position 5 empty.
        EXPECT_EQ(sheet(), expect({0, 1, 2}));

        // the range through calendar clicks on the white box
        f->optStatType[3]->click();
        EXPECT_TRUE(f->txtBgnDay->isEnabled());
        EXPECT_EQ(f->boxColor(f->txtBgnDay), frmStatJob::kOther);
        emit f->calJob->clicked(QDate::fromString(lastYear, "yyyy-MM-dd"));
        EXPECT_EQ(f->txtBgnDay->text(), day(0));  // no target yet
        // Makes the start box the calendar's target. Until then a calendar click changes neither
        // box, as the check above shows.
        f->txtDay_Click(f->txtBgnDay);
        EXPECT_EQ(f->boxColor(f->txtBgnDay), frmStatJob::kTarget);
        emit f->calJob->clicked(QDate::fromString(lastYear, "yyyy-MM-dd"));
        EXPECT_EQ(f->txtBgnDay->text(), lastYear);
        // The target moves to the end box, so the next calendar click leaves the start day alone.
        f->txtDay_Click(f->txtEndDay);
        emit f->calJob->clicked(QDate::fromString(day(0), "yyyy-MM-dd"));
        EXPECT_EQ(f->txtEndDay->text(), day(0));
        f->cmdStat->click();
        // the range's last day is compared as text: today's counter with a time stays out
        EXPECT_EQ(sheet(), expect({1, 2, 5}));

        // a range ending before it starts: a second run empties every cell
        f->txtDay_Click(f->txtBgnDay);
        // The start becomes tomorrow while the end is still today, so no date can fall in the
        // range.
        emit f->calJob->clicked(QDate::fromString(day(1), "yyyy-MM-dd"));
        f->cmdStat->click();
        EXPECT_EQ(sheet(), expect({}));
        f->cmdExit->click();
    });
    w->cmdBar_ItemClick(QStringLiteral("mnuInfoSeekStatJob"));
    EXPECT_EQ(opened, expect({}));
    EXPECT_FALSE(frmStatJob::exists());
    // The form is gone by now, so the pointer is dropped rather than left dangling.
    f = nullptr;
}

TEST_F(StatJob, AFailedCountIsReportedAndTheSheetKeepsWhatItShowed)
{
    app::RegisterAll();
    openWindow();
    QStringList shownAfter;
    QStringList boxesAfter;
    platform::seam::queueDialog([&](QDialog *d) {
        f = qobject_cast<frmStatJob *>(d);
        ASSERT_TRUE(f);
        f->optStatType[0]->click();
        f->cmdStat->click();
        // An ASSERT, so that a wrong first count returns before the table is renamed.
        ASSERT_EQ(sheet(), expect({0, 1, 2}));
        // With the table missing the next count's query fails, while the sheet still holds the
        // year's figures.
        exec("alter table wkr_job_qty rename to wkr_job_qty_gone");
        // Cleared just before the click so that the boxes read afterwards are those of the failing
        // count.
        platform::seam::clear();
        f->cmdStat->click();
        shownAfter = sheet();
        boxesAfter = testsupport::boxTexts();
        // The name is put back before the form exits. The sheet and the box texts were copied
        // first, so the later checks don't depend on the form.
        exec("alter table wkr_job_qty_gone rename to wkr_job_qty");
        f->cmdExit->click();
    });
    w->cmdBar_ItemClick(QStringLiteral("mnuInfoSeekStatJob"));
    EXPECT_EQ(shownAfter, expect({0, 1, 2}));
    EXPECT_EQ(boxesAfter, QStringList{"数据库操作失败!"});
    f = nullptr;
}

// The range's days taken from the calendar by the keys: the arrows walk to a day, Return takes it into
// the white box as a click does.
TEST_F(StatJob, ADayTakenByTheKeysFillsTheRangeBoxAsAClickDoes)
{
    app::RegisterAll();
    openWindow();
    QString begin;
    platform::seam::queueDialog([&](QDialog *d) {
        f = qobject_cast<frmStatJob *>(d);
        ASSERT_TRUE(f);
        // QApplication::focusWidget() gives a widget only when the application has an active
        // window, and the key clicks below are sent to that widget.
        QApplication::setActiveWindow(f);
        testsupport::clickBox(f->optStatType[3]);
        QTest::mouseClick(f->txtBgnDay, Qt::LeftButton);
        ASSERT_EQ(f->boxColor(f->txtBgnDay), frmStatJob::kTarget);
        f->calJob->setFocus(Qt::TabFocusReason);
        // The calendar starts on today, so one step left lands on yesterday, the day(-1) expected
        // at the end.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        begin = f->txtBgnDay->text();
        f->cmdExit->click();
    });
    w->cmdBar_ItemClick(QStringLiteral("mnuInfoSeekStatJob"));
    EXPECT_EQ(begin, day(-1));
    f = nullptr;
}
