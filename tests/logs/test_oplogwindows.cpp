// 日志查询 and 日志统计 on the demo library: the operation-log rows of the last ten days (0001, 0002 and
// the interfaces SELF, OPAC and SMS), the shared panel, the detail pane, the splitter and printing.
#include "deskfixture.h"
#include "keyentry.h"
#include "modalscript.h"

#include "app/wiring.h"
#include "controls/legacycontrol.h"
#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "fines/frmLendFine.h"
#include "readerid/readerrecord.h"
#include "readerid/universalcard.h"
#include "logs/frmLogSearch.h"
#include "logs/frmLogStat.h"
#include "logs/logpanel.h"
#include "logs/oplogquery.h"
#include "platform/modal.h"
#include "printing/frmFlexPrint.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/printtable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <libpq-fe.h>

using logs::LogPanel;
using testsupport::boxTexts;

// Exercises the operation-log search window and statistics window against a demo library, after
// checking the list and code helpers on their own. The fixture opens either window, sets its
// period relative to today, drives the shared panel and reads results back from the sheets as
// string lists. Toolbar actions mostly go straight to the click handler, while the keyboard and
// Escape tests send real input events. Message boxes and dialogs run through a scripted seam, so
// an answer has to be queued before the action that raises the box. Expected rows depend on the
// demo data and on dates counted from the current day.
TEST(OpLogLists, AreasWorkerEntriesAndFilterCodes)
{
    const struct {
        const char *head;
        // Code digit and list position agree except for the last two areas: digit 6 stands at
        // position 7 and digit 7 at position 6. Blank heads give 0, and "5x" shows that what
        // follows the digit is ignored.
        int position;
    } heads[] = {{"", 0}, {"  ", 0}, {"4", 4}, {"1", 1}, {"6", 7}, {"7", 6}, {"5x", 5}};
    for (const auto &h : heads)
        EXPECT_EQ(logs::AreaPosition(QString::fromUtf8(h.head)), h.position) << h.head;
    // every caption of the list maps to the digit whose code maps back to it
    const QStringList captions = logs::AreaCaptions();
    ASSERT_EQ(captions.size(), 8);
    EXPECT_EQ(captions.at(6), "统计");
    EXPECT_EQ(captions.at(7), "系统");
    // Starts at 1 because entry 0 is no area with a digit of its own. The appended "0013" makes a
    // full five-digit type code, of which only the leading digit should decide the area, so 系统
    // goes to "6", then "60013", then back to 系统.
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(logs::AreaNameOfCode(logs::AreaCodeOfName(captions.at(i)) + "0013"), captions.at(i));
    // The unrestricted choice has the code "0". A code whose first digit belongs to no area, and
    // an empty one, both give an empty name.
    EXPECT_EQ(logs::AreaCodeOfName("[不限]"), "0");
    EXPECT_EQ(logs::AreaNameOfCode("99999"), "");
    EXPECT_EQ(logs::AreaNameOfCode(""), "");

    EXPECT_EQ(logs::WorkerEntry("01", "甲"), "01      甲");          // six blanks: two fill, four separate
    // The outer blanks are trimmed before padding. Six characters already exceed the four-place
    // minimum, so just the four separating blanks are added.
    EXPECT_EQ(logs::WorkerEntry(" 123456 ", "乙"), "123456    乙");  // a long number stays whole
    // EntryCode has to undo WorkerEntry: the code is whatever stands before the first blank,
    // whether two, three, four or six characters long.
    for (const char *entry : {"01      甲", "123456    乙", "SMS     短信服务", "MAPP    移动APP"})
        EXPECT_EQ(logs::EntryCode(QString::fromUtf8(entry)), QString::fromUtf8(entry).section(u' ', 0, 0));
    EXPECT_EQ(logs::EntryCode("SMS     短信服务"), "SMS");
}

namespace {
// Common ground of the window tests. Sheets are addressed as text(column, row), with row 0 holding
// the titles and data starting at row 1; the helpers below rely on both.
class OpLogWindows : public testsupport::DeskTest
{
protected:
    void TearDown() override
    {
        // The windows are modeless and outlive the test body, so whatever is still loaded is
        // unloaded here, before the base class takes down its own part. The exists() checks cover
        // tests that closed a window themselves or never opened it.
        if (frmLogSearch::exists())
            frmLogSearch::unload();
        if (frmLogStat::exists())
            frmLogStat::unload();
        if (printing::frmFlexPrint::exists())
            printing::frmFlexPrint::unload();
        DeskTest::TearDown();
    }
    // the search window as a window of its own (head ""): every worker can be chosen
    frmLogSearch *search(const QString &head = QString())
    {
        // No parent window is passed. With head "4" the panel starts in area 流通 and the worker is
        // held to the signed-in one; with an empty head all workers are open. instance() is read
        // after the window has been shown, and the period is set last, replacing the one the panel
        // starts with.
        frmLogSearch::ShowModeless(nullptr, head);
        s = frmLogSearch::instance();
        QApplication::processEvents();
        period(s->Frame1, -9, 0);
        return s;
    }
    frmLogStat *stat(const QString &head = QString())
    {
        // Same steps as search() for the statistics window, leaving its pointer in t. Both windows
        // may be open at once, as some tests need.
        frmLogStat::ShowModeless(nullptr, head);
        t = frmLogStat::instance();
        period(t->Frame1, -9, 0);
        return t;
    }
    void period(LogPanel *p, int from, int to)
    {
        // Offsets are days from today, both ends included: -9 and 0 give ten days. The order isn't
        // checked, so a test can set a period that ends before it starts.
        p->DTPicker1[0]->setDate(QDate::fromString(day(from), "yyyy-MM-dd"));
        p->DTPicker1[1]->setDate(QDate::fromString(day(to), "yyyy-MM-dd"));
    }
    static void choose(QComboBox *box, const QString &startingWith)
    {
        // Takes the first entry with this beginning. Callers add a blank after a code, as in "SMS
        // ", so that a longer code starting with the same letters can't match. A missing entry
        // marks the test failed but doesn't stop it, and the box keeps its old choice.
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).startsWith(startingWith)) {
                box->setCurrentIndex(i);
                return;
            }
        ADD_FAILURE() << "no entry " << qPrintable(startingWith) << " in " << qPrintable(box->objectName());
    }
    static QStringList items(const QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    static QStringList column(const controls::SpreadSheet *g, int col)
    {
        // Data rows only, the title row left out; an empty sheet gives an empty list.
        QStringList out;
        for (int r = 1; r <= g->maxRows(); ++r)
            out << g->text(col, r);
        return out;
    }
    static QStringList rowsOf(const controls::SpreadSheet *g)
    {
        // One string per data row, cells joined by commas, so a statistics row reads
        // "流通,预约,0001,1" and a total with its two empty cells reads "合计,,,5".
        QStringList out;
        for (int r = 1; r <= g->maxRows(); ++r) {
            QStringList cells;
            for (int c = 1; c <= g->maxCols(); ++c)
                cells << g->text(c, r);
            out << cells.join(u',');
        }
        return out;
    }
    QStringList infoColumn(int col) const
    {
        // The detail pane has seven fixed rows. Column 2 holds the values of the item half and
        // column 4 those of the reader half.
        QStringList out;
        for (int r = 1; r <= 7; ++r)
            out << s->spdInfo->text(col, r);
        return out;
    }
    int rowWith(int col, const QString &text) const
    {
        // First data row whose cell equals the text, or 0 when there is none; 0 can't be mistaken
        // for a hit because it is the title row.
        for (int r = 1; r <= s->spdLog->maxRows(); ++r)
            if (s->spdLog->text(col, r) == text)
                return r;
        return 0;
    }

    // Borrowed pointers, set by search() and stat() or from instance(). They aren't cleared when a
    // window unloads, so a test that closes one must not use its pointer again.
    frmLogSearch *s = nullptr;
    frmLogStat *t = nullptr;
};
}

TEST_F(OpLogWindows, DeskCommandsOpenCirculationPanelsThatAreOnlyBroughtForwardAgain)
{
    // Commands are sent by key through the main window, the way the desk opens these panels, in
    // contrast to search() and stat(), which call the forms directly.
    app::RegisterAll();
    openWindow();
    for (const char *key : {"mnuLogSearch", "mnuLogStat"}) {
        w->cmdBar_ItemClick(QLatin1String(key));
        QApplication::processEvents();
    }
    ASSERT_TRUE(frmLogSearch::exists());
    ASSERT_TRUE(frmLogStat::exists());
    s = frmLogSearch::instance();
    t = frmLogStat::instance();
    // Both must be modeless children of the main window, so that the desk can be used while they
    // stay open.
    for (QDialog *d : {static_cast<QDialog *>(s), static_cast<QDialog *>(t)}) {
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(d->isModal());
        EXPECT_EQ(d->parentWidget(), w);
    }
    const QStringList fourTypes = [&] {
        QStringList l{"[不限]"};
        const QueryResult r = check("select log_type || ' ' || log_name from log_type where log_type like '4%' order by 1");
        // Rows of a QueryResult are counted from 2 here: three records would be read at i = 2, 3
        // and 4. The query builds the same "code name" text the box shows, so the lists can be
        // compared whole.
        for (int i = 2; i < r.recordCount() + 2; ++i)
            l << r.text(i, 0);
        return l;
    }();
    QStringList workers{"[不限]", "0001    王明"};
    for (const auto &p : logs::PseudoWorkers())
        workers << QString::fromLatin1(p.code) + "    " + QString::fromUtf8(p.caption);
    // The unrestricted entry and the signed-in worker, plus eleven interface entries, make 13.
    EXPECT_EQ(workers.size(), 13);
    for (LogPanel *p : {s->Frame1, t->Frame1}) {
        EXPECT_EQ(p->cboType->currentText(), "流通");
        EXPECT_TRUE(p->cboType->isEnabled());
        EXPECT_EQ(items(p->cboTypeDetail), fourTypes);
        EXPECT_EQ(items(p->cboWkr), workers);
        // Opened from the circulation desk, the panel is fixed on the signed-in worker: entry 1 is
        // chosen and the box is disabled, though the full list is loaded.
        EXPECT_EQ(p->cboWkr->currentIndex(), 1);
        EXPECT_FALSE(p->cboWkr->isEnabled());
        EXPECT_EQ(items(p->cboCpt).mid(0, 1), QStringList{"[不限]"});
        EXPECT_TRUE(items(p->cboCpt).contains("EASTDESK"));
        EXPECT_EQ(p->DTPicker1[0]->date(), basLibCommon::ClientNow().date());
    }
    // the area can still be changed; the types follow it
    choose(s->Frame1->cboType, "系统");
    EXPECT_EQ(items(s->Frame1->cboTypeDetail), QStringList({"[不限]", "60042 登录", "60043 退出"}));

    // the command again: the same window, its lists as the operator left them
    w->cmdBar_ItemClick(QStringLiteral("mnuLogSearch"));
    EXPECT_EQ(frmLogSearch::instance(), s);
    // The changed area is the proof that the second command did not load the form again, since a
    // fresh load would show 流通, as the last check of this test expects.
    EXPECT_EQ(s->Frame1->cboType->currentText(), "系统");
    // 退出 unloads; the next command loads anew
    s->Toolbar1_ButtonClick("exit");
    QApplication::processEvents();
    EXPECT_FALSE(frmLogSearch::exists());
    w->cmdBar_ItemClick(QStringLiteral("mnuLogSearch"));
    EXPECT_EQ(frmLogSearch::instance()->Frame1->cboType->currentText(), "流通");
}

TEST_F(OpLogWindows, SearchOfTheSignedInWorkersCirculationRowsWithTheDetailOfEachKindOfRow)
{
    search("4");
    for (const char *key : {"go", "print", "exit"})
        EXPECT_NE(s->Frame1->Toolbar1->findChild<QWidget *>(QLatin1String(key)), nullptr) << key;
    // Five rows are expected, and the checks that follow compare whole columns, so a missing row,
    // an extra one or a changed order fails at once.
    s->Toolbar1_ButtonClick("go");
    // area 4 of 0001, by date and time; the row whose type has no log_type row is left out
    EXPECT_EQ(column(s->spdLog, 2), QStringList({"预约", "流通记录导入", "临时延期", "流通记录清理", "临时延期"}));
    // QStringList(5, "流通") is five copies of the text: every row must belong to the chosen area,
    // and in the next check to the chosen worker.
    EXPECT_EQ(column(s->spdLog, 3), QStringList(5, "流通"));
    EXPECT_EQ(column(s->spdLog, 4), QStringList(5, "0001"));
    EXPECT_EQ(column(s->spdLog, 8), QStringList({"", "", "P9400001", "", "P9400004"}));
    EXPECT_EQ(s->spdLog->text(1, 1), day(-7) + " 15:20:00");
    EXPECT_EQ(s->spdLog->text(5, 1), "ZOVIDESK");
    EXPECT_EQ(s->spdLog->text(6, 1), "总馆流通总台");
    EXPECT_EQ(s->spdLog->text(10, 1), "中文图书借阅室");
    EXPECT_EQ(s->spdLog->text(10, 0), "事务内容一");
    // the first row's detail: the record alone, and D0005 with his valid card, not the lost one
    EXPECT_EQ(infoColumn(2).mid(0, 2), QStringList({"I247.5/Z9006", "借还日志样书"}));
    EXPECT_EQ(infoColumn(4).mid(1, 2), QStringList({"D0005", "R9000005"}));
    EXPECT_FALSE(infoColumn(4).at(0).isEmpty());
    EXPECT_FALSE(infoColumn(4).at(3).isEmpty()) << "the reader type's name";

    // a copy: its holdings call number, not the record's
    exec("update indi_acct set call_no = 'I247.5/Z9006-1' where prop_no = 'P9400001'");
    s->spdLog_Click(1, rowWith(8, "P9400001"));
    EXPECT_EQ(infoColumn(2), QStringList({"I247.5/Z9006-1", "借还日志样书", "方舟", "978-7-5000-9006-9", "澄枢出版社", "2022",
                                          "中文图书"}));
    EXPECT_EQ(infoColumn(4).mid(0, 3), QStringList({"柯远山", "D0047", "R8000047"}));
    // a row past the end empties both halves
    s->spdLog_Click(1, 99);
    // Seven values in each of the two columns, 14 empty strings in all.
    EXPECT_EQ(infoColumn(2) + infoColumn(4), QStringList(14, ""));
}

TEST_F(OpLogWindows, InterfaceRowsRecordOnlyRowsAndACopyTheHoldingsLack)
{
    search();
    choose(s->Frame1->cboWkr, "SMS ");
    // The filter takes the bare code, not the caption that follows it in the list entry.
    EXPECT_EQ(s->Frame1->filter().worker, "SMS");
    s->Toolbar1_ButtonClick("go");
    EXPECT_EQ(column(s->spdLog, 8), QStringList({"P9400002", "P9400004"}));
    // Column 5 carries the workstation, ZOVIDESK for a desk row in the test above; rows written by
    // this interface have none.
    EXPECT_EQ(column(s->spdLog, 5), QStringList({"", ""}));

    choose(s->Frame1->cboWkr, "SELF");
    s->Toolbar1_ButtonClick("go");
    // Asserted rather than expected, since the clicks below address rows 1 and 2 by position.
    ASSERT_EQ(column(s->spdLog, 8), QStringList({"", "P9499999"}));
    // the reservation through the self-service: the record alone
    s->spdLog_Click(1, 1);
    EXPECT_EQ(infoColumn(2).mid(0, 2), QStringList({"I247.5/Z9006", "借还日志样书"}));
    EXPECT_EQ(infoColumn(4).at(1), "D0049");
    // a copy the holdings do not have: the item half stays empty though the row names a record
    s->spdLog_Click(1, 2);
    EXPECT_EQ(s->spdLog->text(7, 2), "0000900006");
    EXPECT_EQ(infoColumn(2), QStringList(7, ""));
    EXPECT_EQ(infoColumn(4).at(1), "D0047");
}

TEST_F(OpLogWindows, RecordNumberFiltersOnlyAtTenCharactersAndTextsGoInAsLiterals)
{
    search();
    s->Toolbar1_ButtonClick("go");
    const int all = s->spdLog->maxRows();
    // Counted from the unfiltered result instead of being written down. The two assertions after
    // it make sure that filtered and unfiltered row counts differ, otherwise the cases below would
    // prove nothing.
    const int ofRecord = column(s->spdLog, 7).count("0000900006");
    ASSERT_GT(ofRecord, 0);
    ASSERT_LT(ofRecord, all);
    const struct {
        const char *marc;
        int rows;
    } cases[] = {{"000090000", all}, {" 0000900006 ", ofRecord}, {"00009000061", all}};
    // Nine and eleven characters leave the search unfiltered. The middle case has blanks around
    // ten digits, so trimming has to come before the length is judged.
    for (const auto &c : cases) {
        s->Frame1->txtMarc->setText(QString::fromLatin1(c.marc));
        s->Toolbar1_ButtonClick("go");
        EXPECT_EQ(s->spdLog->maxRows(), c.rows) << c.marc;
    }
    s->Frame1->txtMarc->clear();
    // Forgets boxes recorded so far, so that the empty box lists checked below speak for these
    // searches alone.
    platform::seam::clear();
    // The quote and the words after it must be compared as plain characters, which no copy number
    // equals, hence zero rows and no error box.
    s->Frame1->txtPropNo->setText("' or 1=1 --");
    s->Toolbar1_ButtonClick("go");
    EXPECT_EQ(s->spdLog->maxRows(), 0);
    // P9400002 alone would find a row, so the empty result here is owed to the reader number with
    // its quote and percent sign.
    s->Frame1->txtPropNo->setText("P9400002");
    s->Frame1->txtCertId->setText("a'b%");
    s->Toolbar1_ButtonClick("go");
    EXPECT_EQ(s->spdLog->maxRows(), 0);
    EXPECT_EQ(boxTexts(), QStringList());
    // nothing found: titles only and both halves empty
    EXPECT_EQ(s->spdLog->text(1, 0), "操作日期");
    EXPECT_EQ(infoColumn(2) + infoColumn(4), QStringList(14, ""));
    // a period ending before it starts finds nothing and says nothing
    s->Frame1->txtPropNo->clear();
    s->Frame1->txtCertId->clear();
    period(s->Frame1, 0, -9);
    s->Toolbar1_ButtonClick("go");
    EXPECT_EQ(s->spdLog->maxRows(), 0);
    EXPECT_EQ(boxTexts(), QStringList());
}

TEST_F(OpLogWindows, DataBoxesFollowTheOperationType)
{
    search();
    LogPanel *p = s->Frame1;
    auto captions = [&] { return QStringList({p->lblData[0]->text(), p->lblData[1]->text(), p->lblData[2]->text()}); };
    // A box counts as open only if colour and read-only state agree, so a box that looks open but
    // refuses typing is reported as closed.
    auto open = [&] {
        QList<bool> l;
        for (int i = 0; i < 3; ++i)
            l << (p->dataBoxColor(i) == LogPanel::kOpen && !p->txtData[i]->isReadOnly());
        return l;
    };
    EXPECT_EQ(open(), QList<bool>({true, true, true}));
    p->txtData[0]->setText("x");
    // This type uses two of the three data fields. The third keeps its general caption and is
    // locked, in colour as well as for typing.
    choose(p->cboTypeDetail, "41002 ");
    EXPECT_EQ(captions(), QStringList({"超期天数", "超期违约金", "事务内容三"}));
    EXPECT_EQ(open(), QList<bool>({true, true, false}));
    EXPECT_EQ(p->dataBoxColor(2), LogPanel::kLocked);
    EXPECT_EQ(p->txtData[0]->text(), "") << "a change of type empties the boxes";
    choose(p->cboTypeDetail, "41003 ");
    EXPECT_EQ(captions(), QStringList({"应还日期", "事务内容二", "事务内容三"}));
    EXPECT_EQ(open(), QList<bool>({true, false, false}));
    // the search titles columns 10 to 12 with the captions of the moment
    s->Toolbar1_ButtonClick("go");
    EXPECT_EQ(s->spdLog->text(10, 0), "应还日期");
    EXPECT_EQ(s->spdLog->text(11, 0), "事务内容二");
    choose(p->cboTypeDetail, "41004 ");
    // The blanks around the text must be dropped before comparing, or the two readers expected
    // below would not be found.
    p->txtData[0]->setText(" 外文图书借阅室 ");
    s->Toolbar1_ButtonClick("go");
    EXPECT_EQ(column(s->spdLog, 9), QStringList({"D0005", "D0049"}));
    // Entry 0 is the unrestricted choice: general captions return, all three boxes open again and
    // the text typed for the former type is gone.
    p->cboTypeDetail->setCurrentIndex(0);
    EXPECT_EQ(captions(), QStringList({"事务内容一", "事务内容二", "事务内容三"}));
    EXPECT_EQ(open(), QList<bool>({true, true, true}));
    EXPECT_EQ(p->txtData[0]->text(), "");
}

TEST_F(OpLogWindows, SplitterStopsAtItsLimitsAndAResizeRestoresTheDetailHeight)
{
    search();
    // Starts from the design size so that the detail height measured next is the one a later
    // resize should bring back. Layout is in twips, widgets in pixels; at 96 dpi one pixel is 15
    // twips, the tolerance used in the comparisons.
    s->resize(controls::twipsToPx(frmLogSearch::kFormWidth), controls::twipsToPx(frmLogSearch::kFormHeight));
    QApplication::processEvents();
    const int innerH = controls::pxToTwips(s->height());
    const int designInfo = frmLogSearch::heightOf(s->spdInfo);
    ASSERT_GT(designInfo, 0);
    // the bar pressed, dragged with the button held to toTop twips from the window's top, and let go
    auto drag = [&](int toTop) {
        QWidget *bar = s->picSplit;
        const QPoint from(bar->width() / 2, bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        EXPECT_TRUE(s->lblSplit->isVisible());
        // Mouse positions are relative to the bar, so its own top is subtracted. With 15 twips to
        // the pixel, a target of 300 twips is pixel 20; for a bar standing at 400 that gives -380.
        const QPointF to(from.x(), controls::twipsToPx(toTop) - bar->y());
        // Built by hand so that the left button is given as held. As usual for a Qt move event,
        // the button that caused it is NoButton; the held state is the argument after it, and the
        // drag depends on that one.
        QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, to.toPoint());
        QApplication::processEvents();
        EXPECT_FALSE(s->lblSplit->isVisible());
    };
    // dragged up, the bar stops where the result list still shows its titles and first row
    drag(300);
    EXPECT_GE(s->splitPosition(), 1200);
    EXPECT_NEAR(s->splitPosition(), frmLogSearch::topOf(s->picSplit), 15);
    QTableView *list = s->spdLog->view();
    EXPECT_GT(frmLogSearch::heightOf(s->spdLog), 0);
    EXPECT_GE(list->viewport()->height(), list->verticalHeader()->defaultSectionSize()) << "no row shows";
    // Asks for a place 100 twips above the lower edge, but the bar must stop at 800, so the
    // position is exact while the widget edges may be off by the rounding to pixels.
    drag(innerH - 100);
    EXPECT_EQ(s->splitPosition(), innerH - 800);
    EXPECT_NEAR(frmLogSearch::topOf(s->spdLog) + frmLogSearch::heightOf(s->spdLog), innerH - 800, 15);
    // The detail pane must really have shrunk here, otherwise the check after the resize would
    // pass without anything being restored.
    EXPECT_LT(frmLogSearch::heightOf(s->spdInfo), designInfo);
    // a move without the left button does nothing
    const int before = s->splitPosition();
    s->picSplit_MouseMove(Qt::NoButton, -5000);
    EXPECT_EQ(s->splitPosition(), before);
    s->resize(s->width() + 30, s->height() + 30);
    QApplication::processEvents();
    EXPECT_NEAR(frmLogSearch::heightOf(s->spdInfo), designInfo, 15);
}

TEST_F(OpLogWindows, PrintingCopiesTheSheetUnderSevenHeadingLines)
{
    search("4");
    platform::seam::clear();
    // With an empty sheet the button must do nothing; the cleared seam would show any dialog it
    // opened.
    s->Toolbar1_ButtonClick("print");  // nothing searched yet
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList());
    s->Toolbar1_ButtonClick("go");
    const int rows = s->spdLog->maxRows();
    ASSERT_GT(rows, 0);
    QStringList lines;
    // Queued before the button is pressed, because the print dialog runs inside that call. The
    // heading labels are copied while the dialog exists, and reject() ends it so that the call can
    // return.
    platform::seam::queueDialog([&](QDialog *d) {
        auto *p = qobject_cast<printing::frmFlexPrint *>(d);
        ASSERT_TRUE(p);
        for (int i = 0; i < 7; ++i)
            lines << p->lblInfo(i)->text();
        d->reject();
    });
    s->Toolbar1_ButtonClick("print");
    using basLibCommon::gvarPrtData;
    // The print data outlives the dialog. It is addressed row first, the sheet column first, so
    // text(1, 8) here matches text(8, 1) there. Row 0 has the titles and column 0 stays empty.
    EXPECT_EQ(basLibCommon::glngPrtRows, rows);
    EXPECT_EQ(basLibCommon::glngPrtCols, 12);
    EXPECT_EQ(gvarPrtData.text(0, 1), "操作日期");
    EXPECT_EQ(gvarPrtData.text(1, 8), s->spdLog->text(8, 1));
    EXPECT_EQ(gvarPrtData.text(rows, 12), s->spdLog->text(12, rows));
    EXPECT_EQ(gvarPrtData.text(1, 0), "");
    EXPECT_EQ(lines, QStringList({"日志查询", "统计时期: " + day(-9) + "到" + day(0), "工作人员：0001    王明",
                                  "业务类型：流通", "操作类型：[不限]", "制表人：0001", "制表日期：" + day(0)}));
}

TEST_F(OpLogWindows, StatisticsCountPerTypeAndWorkerWithATotal)
{
    stat("4");
    t->Toolbar1_ButtonClick("go");
    // The same five rows the search lists for this worker and area, grouped: 1 + 2 + 1 + 1 = 5.
    EXPECT_EQ(rowsOf(t->spdShow), QStringList({"流通,预约,0001,1", "流通,临时延期,0001,2", "流通,流通记录导入,0001,1",
                                               "流通,流通记录清理,0001,1", "合计,,,5"}));
    t->Toolbar1_ButtonClick("exit");
    // Lets the exit finish before stat() loads the window again, this time without a head, so that
    // all workers are counted.
    QApplication::processEvents();

    stat();
    choose(t->Frame1->cboType, "流通");
    t->Toolbar1_ButtonClick("go");
    const QStringList all = rowsOf(t->spdShow);
    // two workers under one type, ordered by type; the interfaces under their codes
    EXPECT_EQ(all.mid(0, 5), QStringList({"流通,预约,0001,1", "流通,预约,0002,1", "流通,预约,OPAC,1", "流通,预约,SELF,1",
                                          "流通,临时延期,0001,2"}));
    EXPECT_TRUE(all.contains("流通,临时延期,SMS,2"));
    EXPECT_EQ(all.last(), "合计,,,14");
    // a chosen type replaces the area
    choose(t->Frame1->cboTypeDetail, "42044 ");
    t->Toolbar1_ButtonClick("go");
    EXPECT_EQ(rowsOf(t->spdShow), QStringList({"流通,流通记录导入,0001,1", "合计,,,1"}));
    // the workstation and a one-day period
    choose(t->Frame1->cboType, "系统");
    choose(t->Frame1->cboCpt, "EASTDESK");
    period(t->Frame1, -2, -2);
    t->Toolbar1_ButtonClick("go");
    EXPECT_EQ(rowsOf(t->spdShow), QStringList({"系统,登录,0002,1", "系统,退出,0002,1", "合计,,,2"}));
    // an empty period: the total alone
    period(t->Frame1, 5, 5);
    t->Toolbar1_ButtonClick("go");
    EXPECT_EQ(rowsOf(t->spdShow), QStringList({"合计,,,0"}));
}

TEST_F(OpLogWindows, BothWindowsRunByTheirAltKeysAndTabReachesTheirButtons)
{
    using testsupport::typeKey;
    // Alt+S runs the query, Tab goes on from the last box to the buttons, Return presses the one
    // reached, Alt+E closes
    stat("4");
    search("4");
    // Row count and loaded state are functions, not values, because they are asked again after
    // each key. It lets one loop run both windows.
    const struct {
        QDialog *window;
        LogPanel *panel;
        std::function<int()> rows;
        std::function<bool()> loaded;
    } cases[] = {
        {t, t->Frame1, [this] { return t->spdShow->maxRows(); }, [] { return frmLogStat::exists(); }},
        {s, s->Frame1, [this] { return s->spdLog->maxRows(); }, [] { return frmLogSearch::exists(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.window->objectName()));
        QWidget *go = c.panel->Toolbar1->findChild<QWidget *>(QStringLiteral("go"));
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(c.rows(), 0);
        // Focus is put into the panel first, so the shortcut has to work while the operator is in
        // an entry box.
        c.panel->DTPicker1[0]->setFocus();
        typeKey(c.window, Qt::Key_S, Qt::AltModifier);
        EXPECT_GT(c.rows(), 0);
        // Tab from the first box comes to 查询 before it comes round again
        c.panel->DTPicker1[0]->setFocus();
        QStringList met;
        // Thirty steps at most, so a tab chain that misses the button ends in a failure instead of
        // an endless loop. The names passed on the way go into the message.
        for (int i = 0; i < 30 && QApplication::focusWidget() != go; ++i) {
            typeKey(c.window, Qt::Key_Tab);
            met << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        ASSERT_EQ(QApplication::focusWidget(), go) << qPrintable(met.join(u' '));
        typeKey(c.window, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "print");
        typeKey(c.window, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), go);
        // An empty period makes a second query visible: the five rows each window held drop to the
        // single total in the statistics and to none in the search.
        period(c.panel, 5, 5);
        typeKey(c.window, Qt::Key_Return);
        EXPECT_LE(c.rows(), 1) << "Return on 查询 queried again";
        typeKey(c.window, Qt::Key_E, Qt::AltModifier);
        QApplication::processEvents();
        // processEvents() alone doesn't carry out Qt's deferred deletions, so they are sent
        // explicitly before asking whether the form is still loaded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(c.loaded());
    }
    // Both windows are closed by now and the pointers would refer to deleted forms.
    s = nullptr;
    t = nullptr;
}

TEST_F(OpLogWindows, AFailedQueryIsReportedAndTheSheetsKeepWhatTheyShowed)
{
    stat();
    t->Toolbar1_ButtonClick("go");
    const QStringList counted = rowsOf(t->spdShow);
    ASSERT_GT(counted.size(), 1);
    search();
    s->Toolbar1_ButtonClick("go");
    ASSERT_GT(s->spdLog->maxRows(), 0);
    // Takes the log table away so that the next queries fail in the database while the connection
    // itself stays good. Up to the renaming back there are only EXPECT checks, which don't leave
    // the test, so a failed check can't skip it.
    exec("alter table log_detl rename to log_detl_gone");
    platform::seam::clear();
    t->Toolbar1_ButtonClick("go");
    EXPECT_EQ(rowsOf(t->spdShow), counted);
    EXPECT_EQ(boxTexts().size(), 1);
    s->Toolbar1_ButtonClick("go");
    // The boxes add up since the last clear(): one from the statistics, one from the search.
    EXPECT_EQ(boxTexts().size(), 2);
    EXPECT_EQ(s->spdLog->maxRows(), 0) << "the search empties its sheet before it queries";
    exec("alter table log_detl_gone rename to log_detl");
}

namespace {
// Adds what the fine dialog needs to the log fixture, so that one test can write a log row through
// the desk and then search for it.
class FineInLogSearch : public OpLogWindows
{
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp, so the choice of code tables is in place when the base
        // prepares the desk.
        m_caches = CodeTables | CreditTypes | OperLocations;
        OpLogWindows::SetUp();
    }
    void TearDown() override
    {
        // The fine dialog goes first, while the desk set up by the base classes still stands.
        frmLendFine::unload();
        OpLogWindows::TearDown();
    }
};
}

// D0031's fine of 4.00 settled in the fine dialog under a typed bill number: the search finds its
// "42012" row by that number in the box captioned 票据号.
TEST_F(FineInLogSearch, AFineSettledAtTheDeskIsFoundByItsBillNumber)
{
    using namespace basZE1Main;
    setRights({"4051"});
    gintPayMode = 0;
    gintOpenPay = 1;
    gintCard = 0;
    gintPrtExceed = 0;
    gintGeneralRedr = 0;
    gstrCurCertId = gstrSeekCertId = "D0031";
    // The debt is put both in the reader's row and in the desk's global, so the dialog and the
    // database start from the same 4.00.
    exec("update reader set debt_flag = 4.00 where cert_id = 'D0031'");
    gdblCurDebt = Money::parse("4.00");
    bool flag = true;
    frmLendFine *fine = frmLendFine::instance();
    fine->initShowForm(flag);
    fine->cboFineType->setCurrentIndex(0);
    fine->txtBillNo->setText("LOGB0001");
    fine->txtTrueFineExceed->setText("4.00");
    platform::seam::clear();
    // cmdOK_Click() raises its message box before it returns, so the answer must be waiting
    // beforehand.
    platform::seam::queueBoxAnswer(1);
    fine->cmdOK_Click();
    // Makes sure the settlement was logged before the search is tried; if not, the message shows
    // which boxes came up instead.
    ASSERT_EQ(scalar("select count(*) from log_detl where log_type = '42012' and data2 = 'LOGB0001'"), "1")
        << boxTexts().join('|').toStdString();

    // The row was written today, and the period set by search() includes today.
    search();
    LogPanel *p = s->Frame1;
    choose(p->cboTypeDetail, "42012 ");
    EXPECT_EQ(QStringList({p->lblData[0]->text(), p->lblData[1]->text(), p->lblData[2]->text()}),
              QStringList({"馆藏地", "票据号", "应交实交"}));
    // Index 1 is the second box, which stands for data2 in the log and for column 11 of the sheet.
    p->txtData[1]->setText("LOGB0001");
    s->Toolbar1_ButtonClick("go");
    ASSERT_EQ(s->spdLog->maxRows(), 1);
    EXPECT_EQ(s->spdLog->text(9, 1), "D0031");
    EXPECT_EQ(s->spdLog->text(11, 0), "票据号");
    EXPECT_EQ(s->spdLog->text(11, 1), "LOGB0001");
    EXPECT_EQ(s->spdLog->text(12, 1), "应交:4.00,实交:4.00");
}

TEST_F(OpLogWindows, ALostConnectionAsksToReconnectOnceAndBothWindowsStayUsable)
{
    stat();
    t->Toolbar1_ButtonClick("go");
    const QStringList counted = rowsOf(t->spdShow);
    ASSERT_GT(counted.size(), 1);
    search();
    s->Toolbar1_ButtonClick("go");
    const int listed = s->spdLog->maxRows();
    ASSERT_GT(listed, 0);
    const QString question = "网络非正常中断，重新连接数据库？";

    // Ends the server process behind the program's own connection, so the next query meets a lost
    // connection, not an SQL error. The answer queued after it accepts the offer to reconnect.
    exec(QString("select pg_terminate_backend(%1)").arg(PQbackendPID(basLibCommon::RawConnection())));
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    t->Toolbar1_ButtonClick("go");
    EXPECT_EQ(boxTexts().count(question), 1) << qPrintable(boxTexts().join('|'));
    // The run that met the break leaves the old count standing; the next one must succeed on the
    // new connection with the same result.
    EXPECT_EQ(rowsOf(t->spdShow), counted);
    t->Toolbar1_ButtonClick("go");
    EXPECT_EQ(rowsOf(t->spdShow), counted);

    // The process number is asked for again, because the reconnect has given the program a
    // different server process.
    exec(QString("select pg_terminate_backend(%1)").arg(PQbackendPID(basLibCommon::RawConnection())));
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    s->Toolbar1_ButtonClick("go");
    EXPECT_EQ(boxTexts().count(question), 1) << qPrintable(boxTexts().join('|'));
    // Row counts are compared only after this second search, since a search empties its sheet
    // before it queries and the interrupted one may have nothing to show.
    s->Toolbar1_ButtonClick("go");
    EXPECT_EQ(s->spdLog->maxRows(), listed);
}

TEST_F(OpLogWindows, EscapeLeavesTheSearchResultOpenOnlyItsExitClosesIt)
{
    search("4");
    s->Toolbar1_ButtonClick("go");
    const int rows = s->spdLog->maxRows();
    ASSERT_GT(rows, 0);
    // Unlike s, a QPointer turns null when its object is deleted, so the loop can tell a closed
    // window from an open one.
    QPointer<frmLogSearch> window(s);
    // Escape is tried from the result list, from an entry box and from the window itself, as each
    // may handle the key differently. The loop variable hides the fixture's main window w.
    for (QWidget *w : {static_cast<QWidget *>(s->spdLog->view()), static_cast<QWidget *>(s->Frame1->DTPicker1[0]),
                       static_cast<QWidget *>(s)}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        QApplication::processEvents();
        // Completes any close or deletion the key may have started; without this a window about to
        // vanish could still pass the check. The check is an ASSERT because the remaining widgets
        // belong to that window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(window && window->isVisible()) << qPrintable(w->objectName());
        EXPECT_EQ(window->spdLog->maxRows(), rows);
    }
    // The real toolbar button is clicked here, which also tests its link to the handler that other
    // tests call directly.
    auto *exit = qobject_cast<QAbstractButton *>(s->Frame1->Toolbar1->findChild<QWidget *>(QStringLiteral("exit")));
    ASSERT_NE(exit, nullptr);
    QTest::mouseClick(exit, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmLogSearch::exists());
    s = nullptr;
}

// 日志统计 as 日志查询: Escape anywhere leaves the count on screen; only its 返回 closes the window.
TEST_F(OpLogWindows, EscapeLeavesTheCountOpenOnlyItsExitClosesIt)
{
    stat("4");
    t->Toolbar1_ButtonClick("go");
    const QStringList counted = rowsOf(t->spdShow);
    ASSERT_GT(counted.size(), 1);
    QPointer<frmLogStat> window(t);
    // The same three places as for the search. Comparing whole rows also catches a count that was
    // emptied or run again with another result while the window stayed open.
    for (QWidget *w : {static_cast<QWidget *>(t->spdShow->view()), static_cast<QWidget *>(t->Frame1->DTPicker1[0]),
                       static_cast<QWidget *>(t)}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(window && window->isVisible()) << qPrintable(w->objectName());
        EXPECT_EQ(rowsOf(window->spdShow), counted);
    }
    auto *exit = qobject_cast<QAbstractButton *>(t->Frame1->Toolbar1->findChild<QWidget *>(QStringLiteral("exit")));
    ASSERT_NE(exit, nullptr);
    QTest::mouseClick(exit, Qt::LeftButton);
    // The window's deletion may still be pending after the click; it is carried out before
    // exists() is asked, and t is then dropped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmLogStat::exists());
    t = nullptr;
}
