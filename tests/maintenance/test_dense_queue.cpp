// The compact-shelving queue browser and statistics, the location chooser and the location lookup,
// on a queue of their own: rows today and ten days ago, both kinds, every state, an unknown state
// and an unknown kind.
#include "deskfixture.h"
#include "keyentry.h"
#include "modalscript.h"
#include "settlekey.h"
#include "press.h"

#include "app/wiring.h"
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "desk/upcalls.h"
#include "logs/basStat.h"
#include "logs/frmMultiSelectLoca.h"
#include "maintenance/densequeue.h"
#include "maintenance/frmDenseLst.h"
#include "maintenance/frmDenseStat.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "platform/settingsstore.h"
#include "printing/frmFlexPrint.h"
#include "runtime/basCodeFunc.h"
#include "runtime/printtable.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolBar>
#include <QTreeWidget>

using controls::SpreadSheet;
using testsupport::boxTexts;

namespace {
// A box's text as shown: a message code's text, or a literal text without its type letter.
QString msg(const char *request)
{
    // GetMsgText gives the request back unchanged when it is not a known code. In that case the
    // first character is the type letter and is dropped, so "E请选择馆藏地" becomes "请选择馆藏地".
    const QString r = QString::fromUtf8(request), text = basLibCommon::GetMsgText(r);
    return text == r ? r.mid(1) : text;
}

// Tests call fill() for a known queue, open the browser with browser(), choose rows with
// selectIds() and compare the table through states(). The browser, the statistics and the chooser
// are singletons, so TearDown unloads all three whichever one a test used.
class DenseQueue : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Drops whatever the base SetUp left in the dialog seam, so that the box texts a test
        // reads are its own.
        platform::seam::clear();
    }
    void TearDown() override
    {
        frmDenseLst::unload();
        frmDenseStat::unload();
        frmMultiSelectLoca::unload();
        if (printing::frmFlexPrint::exists())
            printing::frmFlexPrint::unload();
        DeskTest::TearDown();
    }
    // id: kind, state, shelf, day offset, time
    void fill()
    {
        // Emptied first, so the expected strings in the tests can name the whole table.
        exec("delete from job_queue");
        // Kind 0 is open-shelf and 1 is put-back, while 2 is unknown. State 3 is waiting, 7
        // running, 8 finished, 9 stopped by a fault and A cancelled, while X is unknown. Requests
        // 10 and 11 are ten days old, so they show whether an action keeps to its range.
        const struct {
            const char *id, *type, *status, *addr;
            int day;
            const char *time;
        } rows[] = {
            {"1", "0", "3", "B-02", 0, "09:00:00"}, {"2", "0", "7", "A-01", 0, "09:00:00"},
            {"3", "0", "8", "A-01", 0, "08:00:00"}, {"4", "0", "9", "C-03", 0, "10:00:00"},
            {"5", "0", "A", "C-03", 0, "11:00:00"}, {"6", "1", "3", "A-02", 0, "12:00:00"},
            {"7", "1", "8", "A-02", 0, "23:59:59"}, {"8", "1", "X", "D-04", 0, "13:00:00"},
            {"9", "2", "3", "D-05", 0, "14:00:00"}, {"10", "1", "3", "A-09", -10, "09:00:00"},
            {"11", "0", "8", "A-09", -10, "10:00:00"},
        };
        // The id is used several times: request 7 gets barcode B7, title 题名7 and call number
        // I247/7. All the arguments are filled in by a single arg() call, so the text of one is
        // not searched for the place markers of the next.
        for (const auto &r : rows)
            exec(QString("insert into job_queue (id, barcode, maintitle, author, callnos, addr, u_id, i_type, op_time, "
                         "status, hh_remark) values (%1, 'B%1', '题名%1', '作者', 'I247/%1', '%2', '0001', '%3', "
                         "to_timestamp('%4 %5', 'yyyy-mm-dd hh24:mi:ss'), '%6', '')")
                     .arg(r.id, r.addr, r.type, day(r.day), r.time, r.status));
    }
    // Each entry is the id followed by its one-character state: "1A" is request 1 cancelled and
    // "103" is request 10 waiting. The order is by number, so 10 and 11 come last.
    QString states() { return scalar("select string_agg(id || status, ',' order by id) from job_queue"); }

    // Index 0 asks for open-shelf, 1 for put-back and -1 for no kind at all, which lists every
    // kind. An existing window is reused with its other settings unchanged.
    frmDenseLst *browser(int type)
    {
        l = frmDenseLst::instance();
        l->cboType->setCurrentIndex(type);
        return l;
    }
    QStringList listed(int col)
    {
        QStringList out;
        // Hidden rows are left out, because a sheet row can be hidden while it still counts in
        // maxRows().
        for (int r = 1; r <= l->spdLst->maxRows(); ++r)
            if (!l->spdLst->rowHidden(r))
                out << l->spdLst->text(col, r);
        return out;
    }
    void selectIds(const QStringList &ids)
    {
        // Sets every row one way or the other, so an earlier selection does not survive. The rows
        // are selected by program and not by a click, so a test that needs the buttons enabled has
        // to emit the click itself.
        for (int r = 1; r <= l->spdLst->maxRows(); ++r)
            l->spdLst->setRowSelected(r, ids.contains(l->spdLst->text(frmDenseLst::ColId, r)));
    }
    frmDenseLst *l = nullptr;
};

// ---- the browser ------------------------------------------------------------------------------

TEST_F(DenseQueue, BrowserSearchesByRangeKindAndWaitingOnly)
{
    fill();
    browser(1);
    EXPECT_FALSE(l->cmdDel->isEnabled());
    EXPECT_FALSE(l->cmdDrop->isEnabled());
    EXPECT_EQ(l->dtpFrom->date().toString("yyyy-MM-dd"), day(0));
    // The expected order is by shelf and then by time: A-01 gives 3 (08:00) before 2 (09:00), then
    // come A-02, B-02, C-03 and the D shelves. Waiting only keeps state 3, which leaves 6, 1 and 9
    // for today.
    const struct {
        int type;
        bool waiting;
        int fromDay;
        const char *ids;
    } cases[] = {
        {1, false, 0, "6,7,8"},         // put-back rows of today, by shelf and time
        {0, false, 0, "3,2,1,4,5"},     // open-shelf: '0' only, A-01 08:00 before A-01 09:00
        {-1, false, 0, "3,2,6,7,1,4,5,8,9"},
        {-1, true, 0, "6,1,9"},
        {-1, false, -10, "3,2,6,7,10,11,1,4,5,8,9"},
        {-1, false, 1, ""},             // a start after the end
    };
    // All cases run in the same window, so each one sets the kind, the waiting box and the start
    // date again. The start after the end must give an empty list without a message, which the
    // check after the loop confirms.
    for (const auto &c : cases) {
        l->cboType->setCurrentIndex(c.type);
        l->chkActive->setChecked(c.waiting);
        l->dtpFrom->setDate(QDate::fromString(day(c.fromDay), "yyyy-MM-dd"));
        l->cmdSeek_Click();
        EXPECT_EQ(listed(frmDenseLst::ColId).join(u','), c.ids) << c.type << c.waiting << c.fromDay;
    }
    EXPECT_TRUE(boxTexts().isEmpty()) << boxes();

    // One row of text is built from id, kind, state and colour. The colour is printed in
    // hexadecimal without padding, so ff is red and 800000 marks a finished request.
    l->cboType->setCurrentIndex(-1);
    l->chkActive->setChecked(false);
    l->dtpFrom->setDate(QDate::fromString(day(0), "yyyy-MM-dd"));
    l->cmdSeek_Click();
    QStringList shown;
    for (int r = 1; r <= l->spdLst->maxRows(); ++r)
        shown << l->spdLst->text(frmDenseLst::ColId, r) + u'/' + l->spdLst->text(frmDenseLst::ColKind, r) + u'/'
                     + l->spdLst->text(frmDenseLst::ColStatus, r) + u'/'
                     + QString::number(l->spdLst->foreColor(frmDenseLst::ColTitle, r), 16);
    // Request 9 has an unknown kind and is shown as 开架, though the open-shelf search above does
    // not find it. Request 8 has an unknown state and gets a blank text with the normal colour.
    EXPECT_EQ(shown.join(u','), "3/开架/开架完成/800000,2/开架/开架处理中/0,6/回库/回库申请中/0,7/回库/回库完成/800000,"
                                "1/开架/开架申请中/0,4/开架/开架故障终止/ff,5/开架/开架申请取消/ff,8/回库//0,"
                                "9/开架/开架申请中/0");
    // The fourth row is request 7, placed on the last second of the day, so the end of the range
    // takes in the whole day.
    EXPECT_EQ(l->spdLst->text(frmDenseLst::ColTime, 4), day(0) + "23:59:59");
}

TEST_F(DenseQueue, ClosingDuringALongListingEndsIt)
{
    exec("delete from job_queue");
    // Five thousand rows make the listing long enough for a close to arrive while it is still
    // being written.
    exec("insert into job_queue (id, barcode, addr, i_type, op_time, status) select g, 'B' || g, 'A-' || g, '1', "
         "to_timestamp('" + day(0) + " 10:00:00', 'yyyy-mm-dd hh24:mi:ss'), '3' from generate_series(1, 5000) g");
    browser(1);
    QPointer<frmDenseLst> window(l);
    int rowsWhenClosed = -1;
    // The timer has no context object, so the guarded pointer is tested before the window is
    // touched.
    QTimer::singleShot(0, [&] {
        if (!window)
            return;
        rowsWhenClosed = window->spdLst->maxRows();
        window->close();
    });
    QElapsedTimer clock;
    clock.start();
    l->cmdSeek_Click();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The sheet already has its full number of rows when the first events are let in. What the
    // close interrupts is therefore the writing of the cells.
    EXPECT_EQ(rowsWhenClosed, 5000);
    EXPECT_FALSE(window);
    EXPECT_FALSE(frmDenseLst::exists());
    // The limit shows that the close really cuts the listing short, or at least that no long work
    // follows it.
    EXPECT_LT(clock.elapsed(), 3000);
    l = nullptr;
}

// Escape and 退出 unload the idle browser; while a cancel or a delete runs they beep and the run goes to
// its end and its message. The close box still ends a run, leaving the rest of the chosen rows.
TEST_F(DenseQueue, EscapeAndExitWaitForARunThatTheCloseBoxEnds)
{
    using testsupport::typeKey;
    // processEvents() alone does not carry out deferred deletes here, so they are sent explicitly
    // before a window is expected to be gone.
    const auto settle = [] {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Replaces the queue with n waiting put-back rows of today, lists them and selects them all.
    // The browser has to be open already. A failed ASSERT in here leaves the lambda and not the
    // test.
    const auto queueOf = [this](int n) {
        exec("delete from job_queue");
        exec("insert into job_queue (id, barcode, addr, i_type, op_time, status) select g, 'B' || g, 'A-' || g, '1', "
             "to_timestamp('" + day(0) + " 10:00:00', 'yyyy-mm-dd hh24:mi:ss'), '3' from generate_series(1, "
             + QString::number(n) + ") g");
        l->cmdSeek_Click();
        ASSERT_EQ(l->spdLst->maxRows(), n);
        for (int r = 1; r <= n; ++r)
            l->spdLst->setRowSelected(r, true);
    };
    fill();
    browser(1);
    l->show();
    // A range other than the default is searched first. Otherwise the later check for today's date
    // and an empty list could not tell a new window from the old one.
    l->dtpFrom->setDate(QDate::fromString(day(-10), "yyyy-MM-dd"));
    l->cmdSeek_Click();
    ASSERT_GT(l->spdLst->maxRows(), 0);
    QPointer<frmDenseLst> window(l);
    typeKey(l, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(window);
    EXPECT_FALSE(frmDenseLst::exists());
    // opened again: today's range and an empty list, not the last search; no smaller than its layout
    browser(1);
    l->show();
    EXPECT_EQ(l->dtpFrom->date().toString("yyyy-MM-dd"), day(0));
    EXPECT_EQ(l->spdLst->maxRows(), 0);
    l->resize(200, 150);
    QApplication::processEvents();
    // The layout is given in twips at 15 to the pixel, so the least size is 14805 / 15 = 987 by
    // 9765 / 15 = 651 pixels, although 200 by 150 was asked for.
    EXPECT_GE(l->width(), 14805 / 15);
    EXPECT_GE(l->height(), 9765 / 15);

    // Escape held down and 退出 pressed through a delete of 500 rows: every row goes, then the message
    queueOf(500);
    window = l;
    int pressed = 0;
    // With an interval of 0 the timer fires each time the run lets events in, which stands for a
    // key held down from beginning to end.
    QTimer held;
    held.setInterval(0);
    QObject::connect(&held, &QTimer::timeout, [&] {
        if (!window)
            return;
        // The first press is sent as a real one and the later ones as auto-repeat, because
        // ++pressed > 1 is false just once. Every fiftieth press also clicks 退出.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), ++pressed > 1);
        QApplication::sendEvent(window->cmdDrop, &repeat);  // the button just pressed keeps the focus
        if (pressed % 50 == 0)
            QTest::mouseClick(window->cmdExit, Qt::LeftButton);
    });
    held.start();
    platform::resetSoundLog();
    platform::seam::clear();
    // Two questions come up: the first answer confirms the delete and the second chooses its
    // extent. Both are queued before the call that asks them.
    platform::seam::queueBoxAnswer(1);
    platform::seam::queueBoxAnswer(2);  // every chosen row, waiting ones too
    l->cmdDrop_Click();
    held.stop();
    settle();
    ASSERT_TRUE(window) << "the browser went halfway through the run";
    EXPECT_GT(pressed, 50);
    // Each refused Escape beeps, and so does each refused click on 退出: 120 presses with 2 clicks
    // need at least 122 beeps. The comparison is "at least" because the questions add beeps of
    // their own.
    EXPECT_GE(platform::beepCount(), pressed + pressed / 50);  // every press (the questions beep too)
    EXPECT_EQ(scalar("select count(*) from job_queue"), "0");
    // Index 2 is the third box, after the two questions. value() gives an empty string if it did
    // not come, so a missing message fails the check without an index error.
    EXPECT_EQ(boxTexts().value(2), "数据处理完成") << boxes();
    EXPECT_TRUE(l->isVisible());

    // the close box during a cancel through many rows: the window goes and the rest stay waiting
    queueOf(3000);
    // The close is posted before the run starts and arrives at the first point where the run
    // handles events. The run must then stop and let the window go.
    QTimer::singleShot(0, [&] {
        if (window)
            window->close();
    });
    platform::seam::queueBoxAnswer(1);
    l->cmdDel_Click();
    settle();
    EXPECT_FALSE(window);
    EXPECT_FALSE(frmDenseLst::exists());
    // Fewer than 3000 cancelled rows means the run ended early. The number that got through
    // depends on timing, so no exact count is expected.
    EXPECT_LT(scalar("select count(*) from job_queue where status = 'A'").toInt(), 3000);
    l = nullptr;
}

TEST_F(DenseQueue, CancelSetsOnlyWaitingRowsTheControllerHasNotTaken)
{
    fill();
    browser(-1);
    l->cmdSeek_Click();
    selectIds({"1", "3", "6", "9"});
    // Rows selected by program do not report a click, and the two buttons are enabled by one.
    // Emitting the signal stands in for the user's click.
    emit l->spdLst->clicked(1, 1);
    EXPECT_TRUE(l->cmdDel->isEnabled());
    EXPECT_TRUE(l->cmdDrop->isEnabled());
    // the controller takes request 9 after the list was read
    ASSERT_EQ(testsupport::runOn(otherDesk(), "update job_queue set status = '7' where id = 9"), "");

    // The answer 2 declines the question. The table must then differ from the filled one in
    // request 9 alone, which the other connection has set to 7.
    platform::seam::queueBoxAnswer(2);
    l->cmdDel_Click();
    EXPECT_EQ(states(), "13,27,38,49,5A,63,78,8X,97,103,118");

    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    l->cmdDel_Click();
    // Requests 1 and 6 were waiting and become A. Request 3 was already finished and is passed
    // over, and 9 keeps the 7 that the other connection gave it although the list still shows it
    // as waiting.
    EXPECT_EQ(states(), "1A,27,38,49,5A,6A,78,8X,97,103,118");
    // The count of 1 is request 9, taken in the meantime. Request 3 was not waiting even in the
    // list and is not counted as left undone.
    EXPECT_EQ(boxTexts(), QStringList({msg("Q是否确定取消选中队列?"), msg("I数据处理完成，未处理(条数):1")}));
    QStringList shown;
    for (int r = 1; r <= l->spdLst->maxRows(); ++r)
        if (l->spdLst->rowSelected(r))
            shown << l->spdLst->text(frmDenseLst::ColStatus, r) + u'/'
                         + QString::number(l->spdLst->foreColor(frmDenseLst::ColTitle, r), 16);
    // the cancelled rows say so at once and turn red only at the next search; 9 keeps its text
    EXPECT_EQ(shown.join(u','), "开架完成/800000,回库申请取消/0,开架申请取消/0,开架申请中/0");
}

TEST_F(DenseQueue, DeleteChosenRowsWithEitherAnswer)
{
    // Nine of the eleven rows are of today and listed. With answer 1 the finished 3 and 7 go and 9
    // - 2 = 7 stay in view. With answer 2 the rows 1, 2, 3, 7 and 8 go and 4 stay. Request 4 was
    // removed elsewhere, so its row remains listed.
    const struct {
        int onlyFinished;
        const char *left;
        int shown;
    } cases[] = {
        // finished only: waiting and running rows stay; 8X only by the delete of everything chosen;
        // row 4 went meanwhile
        {1, "1,2,5,6,8,9,10,11", 7},
        {2, "5,6,9,10,11", 4},
    };
    for (const auto &c : cases) {
        exec("delete from job_queue");
        fill();
        browser(-1);
        l->cmdSeek_Click();
        selectIds({"1", "2", "3", "4", "7", "8"});
        // Deleted through the other connection after the search, so the browser tries to delete a
        // row that is no longer there. It is reported as the one row not handled.
        ASSERT_EQ(testsupport::runOn(otherDesk(), "delete from job_queue where id = 4"), "");
        platform::seam::clear();
        platform::seam::queueBoxAnswer(1);
        platform::seam::queueBoxAnswer(c.onlyFinished);
        l->cmdDrop_Click();
        EXPECT_EQ(scalar("select string_agg(id::text, ',' order by id) from job_queue"), c.left);
        EXPECT_EQ(boxTexts().last(), msg("I数据处理完成，未处理(条数):1"));
        EXPECT_EQ(listed(frmDenseLst::ColId).size(), c.shown);
        // Each case needs a new window, since the deleted rows and the selection belong to the old
        // one.
        frmDenseLst::unload();
    }
    // nothing selected: nothing asked
    browser(-1);
    // No answer is queued for this call. With nothing selected it has to return before its first
    // question.
    l->cmdSeek_Click();
    platform::seam::clear();
    l->cmdDrop_Click();
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(DenseQueue, ClearARangeWithEitherAnswer)
{
    for (const int answer : {1, 2}) {
        exec("delete from job_queue");
        fill();
        browser(0);
        l->chkActive->setChecked(true);  // neither the kind nor waiting-only limits the clear
        platform::seam::clear();
        platform::seam::queueBoxAnswer(1);
        platform::seam::queueBoxAnswer(answer);
        l->cmdDelAll_Click();
        // With answer 1 the waiting and running requests of today stay (1, 2, 6 and 9) and the
        // rest go, the unknown state X of request 8 included. With answer 2 all of today goes. The
        // two old requests lie outside the range and stay both times.
        EXPECT_EQ(states(), answer == 1 ? "13,27,63,93,103,118" : "103,118") << answer;
        EXPECT_EQ(boxTexts().last(), msg("I数据处理完成"));
        frmDenseLst::unload();
    }
    browser(0);
    platform::seam::queueBoxAnswer(2);
    l->cmdDelAll_Click();
    EXPECT_EQ(states(), "103,118");
}

// ---- the statistics ---------------------------------------------------------------------------

TEST_F(DenseQueue, StatisticsCountByTypeAndStatus)
{
    fill();
    frmDenseStat *s = frmDenseStat::instance();
    const QDate today = QDate::fromString(day(0), "yyyy-MM-dd");
    // The indexes start with "no limit" at 0, so type 2 is put-back and status 3 is finished. From
    // ten days back the put-back queue has requests 6 and 10 waiting, hence the count of 2. An
    // unknown kind gives a blank name here and an unknown state is shown as its own letter.
    const struct {
        int fromDay, type, status;
        const char *rows;
    } cases[] = {
        {0, 0, 0, "开架队列/申请中/1,开架队列/处理中/1,开架队列/完成/1,开架队列/故障终止/1,开架队列/申请取消/1,"
                  "回库队列/申请中/1,回库队列/完成/1,回库队列/X/1,/申请中/1"},
        {-10, 2, 0, "回库队列/申请中/2,回库队列/完成/1,回库队列/X/1"},
        {-10, 0, 3, "开架队列/完成/2,回库队列/完成/1"},
        {1, 0, 0, ""},
    };
    for (const auto &c : cases) {
        s->DTPicker1[0]->setDate(today.addDays(c.fromDay));
        s->DTPicker1[1]->setDate(today);
        s->cboType->setCurrentIndex(c.type);
        s->cboTypeDetail->setCurrentIndex(c.status);
        s->Toolbar1_ButtonClick("go");
        QStringList rows;
        for (int r = 1; r <= s->spdShow->maxRows(); ++r)
            rows << s->spdShow->text(1, r) + u'/' + s->spdShow->text(2, r) + u'/' + s->spdShow->text(3, r);
        // Both sides are sorted, so the order of the groups is left open and just their content is
        // compared.
        rows.sort();
        QStringList expected = QString::fromUtf8(c.rows).split(u',', Qt::SkipEmptyParts);
        expected.sort();
        EXPECT_EQ(rows, expected) << c.fromDay << " " << c.type << " " << c.status;
    }
    EXPECT_TRUE(boxTexts().isEmpty()) << boxes();

    // an empty list prints nothing
    s->Toolbar1_ButtonClick("print");
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());

    s->DTPicker1[0]->setDate(today);
    s->cboType->setCurrentIndex(2);
    s->cboTypeDetail->setCurrentIndex(0);
    s->Toolbar1_ButtonClick("go");
    QStringList texts;
    bool centred = true;
    // The labels and the cell alignments are read while the preview is open. The flag starts as
    // true and one cell off centre turns it false for good.
    platform::seam::queueDialog([&](QDialog *) {
        auto *p = printing::frmFlexPrint::instance();
        for (int i = 0; i < 7; ++i)
            texts << p->lblInfo(i)->text();
        for (int r = 0; r < p->grdOrder->rows(); ++r)
            for (int c = 0; c < p->grdOrder->cols(); ++c)
                centred = centred && p->grdOrder->cell(controls::FlexGrid::CellAlignment, r, c).toInt()
                                         == controls::FlexGrid::CenterCenter;
    });
    s->Toolbar1_ButtonClick("print");
    using namespace basLibCommon;
    // The put-back queue of today has three groups (waiting, finished and X) in three columns. Row
    // 0 of the print table holds the titles, so the data starts at row 1.
    EXPECT_EQ(glngPrtRows, 3);
    EXPECT_EQ(glngPrtCols, 3);
    EXPECT_EQ(gvarPrtData.text(0, 3), "队列次数");
    EXPECT_EQ(gvarPrtData.text(1, 1), "回库队列");
    EXPECT_EQ(texts, QStringList({"密集库队列统计", "统计时期: " + day(0) + "到" + day(0), "", "队列类型：回库队列",
                                  "队列状态：[不限]", "制表人：0001", "制表日期：" + day(0)}));
    EXPECT_TRUE(centred);
}

TEST_F(DenseQueue, StatisticsRunByKeysInAWindowNoSmallerThanItsLayout)
{
    using testsupport::typeKey;
    fill();
    frmDenseStat *s = frmDenseStat::instance();
    s->show();
    // never smaller than its layout
    s->resize(200, 150);
    QApplication::processEvents();
    // At 15 twips to the pixel the least size is 9680 / 15 = 645 by 7245 / 15 = 483 pixels, larger
    // than the size asked for.
    EXPECT_GE(s->width(), 9680 / 15);
    EXPECT_GE(s->height(), 7245 / 15);
    typeKey(s, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(s->spdShow->maxRows(), 9);
    QWidget *go = s->Toolbar1->findChild<QWidget *>(QStringLiteral("go"));
    ASSERT_NE(go, nullptr);
    s->cboTypeDetail->setFocus();
    QStringList met;
    // Ten steps at most, so a tab order that misses the button ends in a failed check and not in
    // an endless loop. The names met on the way are kept for the failure message.
    for (int i = 0; i < 10 && QApplication::focusWidget() != go; ++i) {
        typeKey(s, Qt::Key_Tab);
        met << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    ASSERT_EQ(QApplication::focusWidget(), go) << qPrintable(met.join(u' '));
    // Return presses the button reached
    s->DTPicker1[0]->setDate(QDate::fromString(day(1), "yyyy-MM-dd"));
    typeKey(s, Qt::Key_Return);
    EXPECT_EQ(s->spdShow->maxRows(), 0);
    QPointer<frmDenseStat> window(s);
    typeKey(s, Qt::Key_E, Qt::AltModifier);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(frmDenseStat::exists());
}

// Made wider, taller or back to its least size, the list's three columns share its width less 750
// twips: none is left blank at the right, and no column runs under the edge.
TEST_F(DenseQueue, StatisticsColumnsShareTheListsWidthAtEverySize)
{
    fill();
    frmDenseStat *s = frmDenseStat::instance();
    s->show();
    s->Toolbar1_ButtonClick("go");
    ASSERT_EQ(s->spdShow->maxRows(), 9);
    // The last size is worked out when the list is built, before the first resize, so it is the
    // opening size plus 300 pixels. The 200 by 150 entry ends at the window's least size.
    for (const QSize size : {QSize(1400, 900), QSize(900, 600), QSize(200, 150), s->size() + QSize(300, 0)}) {
        s->resize(size);
        QApplication::processEvents();
        SCOPED_TRACE(s->width());
        const int sheet = controls::pxToTwips(s->spdShow->width());
        QList<int> widths;
        for (int c = 1; c <= 3; ++c)
            widths << s->spdShow->colWidthToTwips(s->spdShow->colWidth(c));
        // A sheet of 9750 twips would give (9750 - 750) / 3 = 3000 for each column. The tolerance
        // of 30 twips is two pixels, and the columns may differ from one another by one.
        EXPECT_NEAR(widths[0], (sheet - 750) / 3, 30);
        EXPECT_NEAR(widths[1], widths[0], 15);
        EXPECT_NEAR(widths[2], widths[0], 15);
        QTableView *v = s->spdShow->view();
        // The view counts columns from 0, so 2 is the sheet's third column.
        const int right = v->columnViewportPosition(2) + v->columnWidth(2);  // the third column
        EXPECT_LE(right, v->viewport()->width()) << "the last column runs under the edge";
        // The 750 twips kept back are 750 / 15 = 50 pixels, which is the widest gap allowed at the
        // right.
        EXPECT_GE(right, v->viewport()->width() - 50) << "blank at the right";
    }
}

// ---- the location chooser ---------------------------------------------------------------------

TEST_F(DenseQueue, OfferedLocationsByWorkerLocationsAndOperationType)
{
    // Worker 0001 is given 02 and another worker 03 for the same operation type, so a query that
    // ignored the worker would offer too much. Location 03 is also taken out of use below.
    exec("insert into location_sort_wkr (wkr_no, oper_type, location) values ('0001', '1', '02'), ('0002', '1', '03')");
    exec("insert into location_sort (location, oper_type) values ('21', '5')");
    exec("update location_lst set loca_use = '0' where location = '03'");
    const struct {
        bool wkr;
        const char *type;
        const char *codes;
    } cases[] = {
        {true, "0", ""},
        {true, "1", "02"},
        {true, "3", "11,L11,01,02,L01"},
        {true, "2", ""},
        {true, "5", "21"},
        {true, "-1", ""},
        {false, "1", "11,01,02"},
        {false, "3", "11,L11,01,02,L01"},
        {false, "4", ""},
        // every location, those out of use (03, and the demo's 31 and 32) too
        {false, "-1", "11,L11,01,32,02,L01,31,03,21"},
        {false, "5", "11,L11,01,32,02,L01,31,03,21"},
        {false, "x'y", ""},  // not a number: quoted into the statement, nothing offered
    };
    for (const auto &c : cases) {
        QueryResult rows;
        // A result of 0 is demanded for every type, the one with a quote in it included, so the
        // built statement has to stay valid SQL whatever the text.
        ASSERT_EQ(basLibCommon::DbSelect(frmMultiSelectLoca::OfferedLocationsSql(c.wkr, c.type), rows), 0)
            << c.wkr << c.type;
        QStringList codes;
        // Data starts at row 2 of a QueryResult, so record r is read from row r + 2.
        for (int r = 0; r < rows.recordCount(); ++r)
            codes << rows.text(r + 2, 0);
        EXPECT_EQ(codes.join(u','), c.codes) << c.wkr << " " << c.type;
    }
}

TEST_F(DenseQueue, ChooserCarriesTicksAcrossGroupingsAndAnswersThroughBasStat)
{
    app::RegisterAll();
    // the demo's 31 belongs to a group out of use, 32 to a branch out of use
    ASSERT_EQ(scalar("select string_agg(l.location || g.use_flag || b.use_flag, ',' order by l.location) from "
                     "location_lst l join loca_group g using (group_id) join branch b using (branch_id) "
                     "where l.location in ('31', '32')"),
              "3101,3210");
    setSysPara("47", "1");
    basStat::gstrSelLocaNames = "kept";
    QStringList seen;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *m = static_cast<frmMultiSelectLoca *>(d);
        // Location nodes are keyed by "L" and the code. A location without a node in the present
        // grouping counts as not ticked, so the test for the node also keeps the lambda from using
        // a null pointer.
        auto ticked = [m](const char *key) { return m->node(key) && m->node(key)->checkState(0) == Qt::Checked; };
        seen << QString("%1 %2 %3 %4").arg(ticked("L02")).arg(ticked("L21")).arg(ticked("L11")).arg(m->node("L31") != nullptr);
        m->optGroup[1]->click();  // 校区: 赠书室 under 赠送交换, still ticked
        seen << QString("%1 %2 %3").arg(ticked("L02")).arg(ticked("L21")).arg(m->node("T04")->parent() == m->node("R"));
        // Ticked under the second grouping and looked up again under the third, which shows that a
        // choice made by hand is carried over just like the preset.
        m->node("L11")->setCheckState(0, Qt::Checked);
        m->optGroup[2]->click();  // 分馆: 32 has no node and keeps its preset tick
        seen << QString("%1 %2 %3 %4").arg(ticked("L02")).arg(ticked("L11")).arg(m->node("L32") != nullptr).arg(ticked("L31"));
        // unticking a group leaves the root; ticking the root ticks everything
        m->node("R")->setCheckState(0, Qt::Checked);
        m->node("TB2")->setCheckState(0, Qt::Unchecked);
        // The root stays ticked although one group below it is not. Location 11 lost its tick with
        // group TB2, while L01 under another group kept its own.
        seen << QString("%1 %2 %3").arg(ticked("R")).arg(ticked("L11")).arg(ticked("L01"));
        m->node("TB2")->setCheckState(0, Qt::Checked);
        // Unticking the root clears every location that has a node. Of the preset, 21 goes with
        // it, and 02 is ticked again by hand next to 11. Location 32 has no node here, so nothing
        // reaches its tick.
        m->node("R")->setCheckState(0, Qt::Unchecked);
        m->node("L02")->setCheckState(0, Qt::Checked);
        m->node("L11")->setCheckState(0, Qt::Checked);
        m->cmdOK_Click();
    });
    basLibCommon::gblnDlgOK = false;
    // The preset is a list of quoted codes, the same form the answer comes back in. The call
    // returns after the scripted dialog has closed, so the globals can be read straight away.
    basStat::ChooseLocations(QString("'02','21','32'"), QString("-1"));
    EXPECT_EQ(seen, QStringList({"1 1 0 0", "1 1 1", "1 1 0 0", "1 0 1"}));
    EXPECT_TRUE(basLibCommon::gblnDlgOK);
    // 32 had no node in the branch grouping and keeps its preset state; the order is by name
    EXPECT_EQ(basStat::gstrSelLocaList, "'11','32','02'");
    EXPECT_EQ(basStat::gstrSelLocaNames, "东校区图书借阅室,分馆旧藏,外文图书借阅室");
    // The grouping in use at OK is saved as "True" and the others as "False", so the chooser can
    // open with it next time.
    EXPECT_EQ(platform::GetSetting("zovi", "frmMultiSelectLoca", "optGroup2", ""), "True");
    EXPECT_EQ(platform::GetSetting("zovi", "frmMultiSelectLoca", "optGroup0", ""), "False");
}

TEST_F(DenseQueue, ChooserOkWithNothingStaysAndCancelAnswersThePreset)
{
    setSysPara("47", "0");
    // Saved before the chooser opens, since that is when it reads them. The third grouping is
    // marked as the last one used while the system parameter keeps its button hidden.
    platform::SaveSetting("zovi", "frmMultiSelectLoca", "optGroup0", "False");
    platform::SaveSetting("zovi", "frmMultiSelectLoca", "optGroup2", "True");
    basStat::gstrSelLocaNames = "kept";
    int grouping = -1;
    bool hidden = false, stayed = false;
    basLibCommon::gblnDlgOK = false;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *m = static_cast<frmMultiSelectLoca *>(d);
        grouping = m->grouping();
        hidden = m->optGroup[2]->isHidden();
        m->node("R")->setCheckState(0, Qt::Unchecked);
        m->cmdOK_Click();  // nothing ticked: refused, the dialog stays
        // The refusal is read inside the dialog: the result is still 0 and the OK flag is still
        // off. The tick set next shows that Cancel discards a choice made after that.
        stayed = m->result() == 0 && !basLibCommon::gblnDlgOK;
        m->node("L01")->setCheckState(0, Qt::Checked);
        m->cmdCancel_Click();
    });
    // a preset that is not in the list format names nothing; quotes and GBK text stay in literals
    basStat::ChooseLocations("01,'O''K','中文'", "1");
    EXPECT_EQ(grouping, 2);  // a saved 分馆 is chosen even while hidden
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxTexts(), QStringList{msg("E请选择馆藏地")});
    EXPECT_FALSE(basLibCommon::gblnDlgOK);
    // After Cancel the list is the preset text, character for character, although it could not be
    // read as a list of codes. The names stay as they were.
    EXPECT_EQ(basStat::gstrSelLocaList, "01,'O''K','中文'");
    EXPECT_EQ(basStat::gstrSelLocaNames, "kept");
}

TEST_F(DenseQueue, LocationCodeByName)
{
    // Gives two locations the same name, so the lookup below has two codes to choose from and
    // either one is accepted.
    exec("insert into location_lst (location, location_name, loca_use) values ('Z9', '中文图书借阅室', '1')");
    exec("insert into location_lst (location, location_name, loca_use) values ('Q''1', '引号''馆', '1')");
    // The inserts go straight to the table. The lookup answers from the cached locations, which
    // have to be read again first.
    reloadCaches();
    EXPECT_EQ(basStat::GetLocationCode("外文图书借阅室"), "02");
    EXPECT_EQ(basStat::GetLocationCode("引号'馆"), "Q'1");
    EXPECT_EQ(basStat::GetLocationCode("无此馆藏地"), "");
    // One leading space is enough to miss: the name is compared as it stands, without trimming.
    EXPECT_EQ(basStat::GetLocationCode(" 外文图书借阅室"), "");
    const QString first = basStat::GetLocationCode("中文图书借阅室");
    EXPECT_TRUE(first == "01" || first == "Z9");
    // The answer must be the code of the first cached record with that name, in whatever order the
    // cache was loaded. The lambda finds that record, and the 2 added is the row where the data
    // begins.
    EXPECT_EQ(first, basCodeFunc::gvarLocation.text(2 + [] {
                  for (int r = 0; r < basCodeFunc::gvarLocation.recordCount(); ++r)
                      if (basCodeFunc::gvarLocation.text(r + 2, 1) == "中文图书借阅室")
                          return r;
                  return -1;
              }(), 0));
}
}

// The chooser worked with keys alone: Tab into the tree, the arrows and Space tick a group with its
// locations, Alt+O answers them; Escape leaves the caller's choice.
TEST_F(DenseQueue, ChooserByKeysAlone)
{
    setSysPara("47", "0");
    platform::SaveSetting("zovi", "frmMultiSelectLoca", "optGroup0", "True");
    QString current;
    QStringList ticked;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *m = static_cast<frmMultiSelectLoca *>(d);
        QApplication::processEvents();
        // Stops at the tree or at the OK button, whichever comes first. The check that follows
        // then fails if the tab order passes the tree by.
        while (QApplication::focusWidget() != m->trvLoca && QApplication::focusWidget() != m->cmdOK)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), m->trvLoca);
        // Home goes to the root and one step down to the first group, so the starting position of
        // the tree does not matter.
        QTest::keyClick(m->trvLoca, Qt::Key_Home);
        QTest::keyClick(m->trvLoca, Qt::Key_Down);  // the first group
        current = m->trvLoca->currentItem() ? m->trvLoca->currentItem()->data(0, Qt::UserRole).toString() : QString();
        QTest::keyClick(m->trvLoca, Qt::Key_Space);
        QTreeWidgetItem *group = m->trvLoca->currentItem();
        ASSERT_TRUE(group);
        // The ticked children are collected before Alt+O closes the dialog, and their number is
        // compared with the names in the answer.
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->checkState(0) == Qt::Checked)
                ticked << group->child(i)->text(0);
        testsupport::pressButtonKey(d, QStringLiteral("确认(&O)"), Qt::Key_O);
    });
    basLibCommon::gblnDlgOK = false;
    basStat::ChooseLocations(QString(), QString("-1"));
    EXPECT_EQ(current, "T" + scalar("select min(group_id) from loca_group where use_flag = '1'"));
    EXPECT_FALSE(ticked.isEmpty());
    EXPECT_TRUE(basLibCommon::gblnDlgOK);
    EXPECT_EQ(basStat::gstrSelLocaNames.split(u',').size(), ticked.size());

    // Escape goes to the widget with the focus, as a real key would, or to the dialog itself if
    // nothing has it.
    platform::seam::queueDialog([&](QDialog *d) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape); });
    const QString before = basStat::gstrSelLocaList;
    basLibCommon::gblnDlgOK = false;
    // The preset differs in origin from the list left by the Alt+O run above. After Escape that
    // earlier list must still be there and the OK flag must stay off.
    basStat::ChooseLocations(QString("'01'"), QString("-1"));
    EXPECT_FALSE(basLibCommon::gblnDlgOK);
    EXPECT_EQ(basStat::gstrSelLocaList, before);
}

// The rows chosen by clicks on the list are the rows cancelled; a click on the list while the cancel
// goes through them, on a cell, a row number, a column caption or the corner, is refused with a beep and
// changes nothing of the choice.
TEST_F(DenseQueue, RowsChosenByClicksAreCancelledAndAClickMeanwhileIsRefused)
{
    fill();
    browser(-1);
    l->show();
    QApplication::setActiveWindow(l);
    QTest::mouseClick(l->cmdSeek, Qt::LeftButton);
    // Looks the row up by request number each time, because the sheet is ordered by shelf. Rows
    // start at 1, so 0 means the request is not listed.
    auto rowOf = [this](const QString &id) {
        for (int r = 1; r <= l->spdLst->maxRows(); ++r)
            if (l->spdLst->text(frmDenseLst::ColId, r) == id)
                return r;
        return 0;
    };
    ASSERT_GT(rowOf("9"), 0);
    EXPECT_FALSE(l->cmdDel->isEnabled());
    testsupport::clickCell(*l->spdLst, frmDenseLst::ColTitle, rowOf("1"));
    // Ctrl adds request 6 to the choice. A plain click would have replaced request 1.
    testsupport::clickCell(*l->spdLst, frmDenseLst::ColTitle, rowOf("6"), Qt::ControlModifier);
    EXPECT_TRUE(l->cmdDel->isEnabled());
    EXPECT_TRUE(l->spdLst->rowSelected(rowOf("1")) && l->spdLst->rowSelected(rowOf("6")));

    int beeps = -1;
    // The zero timer fires while the cancel started below is handling events, so all the input in
    // it meets a busy browser. With l as its context it is dropped if the window goes.
    QTimer::singleShot(0, l, [&] {
        const int before = platform::beepCount();
        testsupport::clickCell(*l->spdLst, frmDenseLst::ColTitle, rowOf("9"));
        testsupport::keyOnList(l->spdLst->view(), Qt::Key_A, Qt::ControlModifier);
        QHeaderView *rows = l->spdLst->view()->verticalHeader();
        // Header sections count from 0 and sheet rows from 1, hence the minus one. The 2 pixels
        // added put the click inside the section and not on its border.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          QPoint(rows->width() / 2, rows->sectionViewportPosition(rowOf("9") - 1) + 2));
        QHeaderView *cols = l->spdLst->view()->horizontalHeader();
        QTest::mouseClick(cols->viewport(), Qt::LeftButton, {},
                          QPoint(cols->sectionViewportPosition(frmDenseLst::ColTitle - 1) + 2, cols->height() / 2));
        QTest::mouseClick(l->spdLst->view()->findChild<QAbstractButton *>(QStringLiteral("cornerButton")), Qt::LeftButton);
        beeps = platform::beepCount() - before;
    });
    platform::seam::queueBoxAnswer(1);
    QTest::mouseClick(l->cmdDel, Qt::LeftButton);
    // One beep for each of the five attempts: the cell, Ctrl+A, the row number, the column caption
    // and the corner button.
    EXPECT_EQ(beeps, 5);
    // Requests 1 and 6 are cancelled, while 9 is still waiting as 93. Had one of the refused
    // clicks changed the choice during the run, 9 could have been cancelled as well.
    EXPECT_EQ(states(), "1A,27,38,49,5A,6A,78,8X,93,103,118");
    EXPECT_FALSE(l->spdLst->rowSelected(rowOf("9")));
}
