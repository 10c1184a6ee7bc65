// 流通日志查询 on the demo library: five loans of today between 23:10 and 23:11, two of them returned,
// listed through the window with its filters, the open-only view, the print and the chooser.
#include "waitboxpaints.h"
#include "deskfixture.h"
#include "exportfixture.h"
#include "modalscript.h"
#include "press.h"
#include "waitlook.h"

#include "app/wiring.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "logs/basStat.h"
#include "logs/frmLTLog.h"
#include "logs/frmMultiSelectLoca.h"
#include "dialogs/libWaitMsg.h"
#include "logs/ltlogquery.h"
#include "logs/seams.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "printing/frmFlexPrint.h"
#include "controls/printcontrol.h"
#include "printing/frmFlexPrtCustom.h"
#include "pdftext.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTimeEdit>
#include <QMap>
#include <QMessageBox>
#include <QAbstractButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <libpq-fe.h>

using testsupport::boxTexts;

namespace {
// Works the circulation log window against the demo database, where the fixture adds five loans of
// its own. A test opens the window, sets the period and filters and clicks 查询, which fills the
// lending or the return sheet and its counter; the open-only view, print and export then work on
// the filled sheet. The helpers use the window pointer f, so open() or an assignment to f must
// come first. What should happen during a fill is put on a zero timer or queued before the click,
// because the click returns when the fill is over.
class LTLog : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp runs, so that it finds the tables this window needs.
        m_caches = CodeTables | OperLocations;
        DeskTest::SetUp();
        // A skip or fatal failure in the base SetUp does not end this one by itself, and the
        // inserts below need its database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The window opens with its period starting at the login time, as the lending test checks.
        basLibCommon::gstrLoginTime = day(0) + "08:00:00";
        // cert, copy, lend time, return time, lent by, returned by, flags, location at loan
        const char *const loans[][8] = {
            {"D0001", "P0000301", "23:10:01", "23:30:00", "0001", "0002", "100", "02"},
            {"D0026", "P0000331", "23:10:02", "", "0002", "", "010", "02"},
            {"D0026", "P0000334", "23:10:03", "23:40:00", "0001", "0001", "001", "01"},
            {"D0001", "P0000302", "23:10:04", "", "0001", "", "110", "01"},
            {"D0001", "P0000313", "23:10:05", "", "0002", "", "000", "01"},
        };
        for (const auto &l : loans) {
            // Date and time are one text without a blank between them: ten characters of date,
            // then eight of time.
            const QString lend = day(0) + l[2], flags = l[6];
            // Quoted here and not in the statement, since an open loan needs a bare null there.
            const QString ret = *l[3] ? "'" + day(0) + l[3] + "'" : QString("null");
            // The first call fills the nine lowest markers in one pass and leaves %10, which the
            // second call then fills with the location at loan.
            exec(QString("insert into lend_hist (cert_id_f, prop_no_f, lend_date, ret_date, resp_wkr, ret_wkr, code1, "
                         "code2, preg_flag, rele_flag, copy_flag, location_f, rule_no_f) values ('%1', '%2', '%3', %4, "
                         "'%5', nullif('%6', ''), 'L01', 'L11', '%7', '%8', '%9', '%10', 'R1')")
                     .arg(l[0], l[1], lend, ret, l[4], l[5], flags.mid(0, 1), flags.mid(1, 1), flags.mid(2, 1))
                     .arg(l[7]));
            // A loan not yet returned also stands in the table of current loans, with a due date
            // of day(30). The log shows that date where a returned loan shows its return time.
            if (!*l[3])
                exec(QString("insert into lend_lst (prop_no, cert_id, lend_date, norm_ret_date, resp_wkr) values "
                             "('%1', '%2', '%3', '%4', '%5')").arg(l[1], l[0], lend, day(30), l[4]));
        }
    }
    void TearDown() override
    {
        // The windows go before the base fixture takes down what they were opened on.
        frmLTLog::unload();
        if (printing::frmFlexPrint::exists())
            printing::frmFlexPrint::unload();
        DeskTest::TearDown();
    }
    frmLTLog *open()
    {
        f = frmLTLog::instance();
        f->show();
        QApplication::processEvents();
        return f;
    }
    void period(const QTime &from, const QTime &to)
    {
        // Both ends lie on today, so a test chooses its rows by time alone: the loans run from
        // 23:10:01 to 23:10:05, the returns are at 23:30:00 and 23:40:00.
        f->dtpFrom->setDate(QDate::fromString(day(0), "yyyy-MM-dd"));
        f->dtpTo->setDate(QDate::fromString(day(0), "yyyy-MM-dd"));
        f->dtpFromTime->setTime(from);
        f->dtpToTime->setTime(to);
    }
    void type(int i)
    {
        // Setting the index in code does not send activated, which Qt keeps for a choice by the
        // user, so it is sent by hand for the window to react.
        f->cboType->setCurrentIndex(i);
        emit f->cboType->activated(i);
    }
    void location(const QString &name)
    {
        // A name not in the list gives -1, which clears the box instead of choosing a location.
        const int i = f->cobLoca->findText(name);
        f->cobLoca->setCurrentIndex(i);
        emit f->cobLoca->activated(i);
    }
    // Reads one column from row 1 down, since the sheet counts its rows from 1. With shownOnly the
    // rows hidden by the open-only view are left out.
    QStringList column(controls::SpreadSheet *g, int col, bool shownOnly = false) const
    {
        QStringList out;
        for (int r = 1; r <= g->maxRows(); ++r)
            if (!shownOnly || !g->rowHidden(r))
                out << g->text(col, r);
        return out;
    }
    static void select(QListWidget *list, int index) { list->item(index)->setSelected(true); }
    // The position of the first entry that begins with the text, or -1, which select() must not be
    // given.
    static int startingWith(QListWidget *list, const QString &s)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(s))
                return i;
        return -1;
    }

    // Not owned here: TearDown unloads the window, and a test that closes it sets this back to
    // null.
    frmLTLog *f = nullptr;
};
}

TEST_F(LTLog, TheDeskCommandOpensOneModelessWindow)
{
    app::RegisterAll();
    openWindow();
    w->cmdBar_ItemClick(QStringLiteral("mnuInfoLTlog"));
    ASSERT_TRUE(frmLTLog::exists());
    f = frmLTLog::instance();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    // The desk window is the parent, so the log goes when the desk does.
    EXPECT_EQ(f->parentWidget(), w);
    w->cmdBar_ItemClick(QStringLiteral("mnuInfoLTlog"));
    // The second command brings the same window instead of another one.
    EXPECT_EQ(frmLTLog::instance(), f);
}

// One result is followed through the open-only view, the print, the way back and a change of log,
// so each part needs the state the one before left.
TEST_F(LTLog, LendingLogRowsColoursKindsAndTheOpenOnlyView)
{
    open();
    EXPECT_EQ(f->dtpFrom->date().toString("yyyy-MM-dd") + f->dtpFromTime->time().toString("HH:mm:ss"), day(0) + "08:00:00");
    // The text before any query differs from that of a result, which begins with 总计借出, so later
    // checks can tell an untouched counter.
    EXPECT_EQ(f->lblNum[0]->text(), "总计借书: 0 册");
    EXPECT_FALSE(f->cmdBacked->isEnabled());
    EXPECT_FALSE(f->cmdExport->isEnabled());
    period(QTime(23, 10, 0), QTime(23, 10, 59));
    f->cmdSeek->click();
    auto *g = f->spdLend;
    ASSERT_EQ(column(g, 6), QStringList({"P0000301", "P0000331", "P0000334", "P0000302", "P0000313"}));
    // The kind comes from the three flags: 100 is 预约, 010 is 委托, 001 is 复印 and 000 is 普通. The
    // fourth loan has 110, two flags at once, and gets no kind.
    EXPECT_EQ(column(g, 20), QStringList({"预约", "委托", "复印", "", "普通"}));
    // Returned loans show their return time, open ones the date they are due.
    EXPECT_EQ(column(g, 5), QStringList({day(0) + "23:30:00", day(30), day(0) + "23:40:00", day(30), day(30)}));
    QList<int> colours;
    for (int r = 1; r <= 5; ++r)
        colours << g->backColor(1, r);
    // The colour marks the returned loans, rows 1 and 3; the open ones stay white.
    EXPECT_EQ(colours, QList<int>({0xF0CAA6, 0xFFFFFF, 0xF0CAA6, 0xFFFFFF, 0xFFFFFF}));
    EXPECT_EQ(f->lblNum[0]->text(), "总计借出： 5 册");
    EXPECT_TRUE(f->cmdExport->isEnabled());
    // the brief record, the names of the locations and the MARC number
    const QueryResult t = check("select m.m_title, i.marc_rec_no, i.price from item i join marc m on m.marc_rec_no = "
                                "i.marc_rec_no where i.prop_no = 'P0000301'");
    // The first record of a QueryResult is at row 2.
    EXPECT_EQ(g->text(8, 1), t.text(2, 0));
    EXPECT_EQ(g->text(21, 1), t.text(2, 1));
    // Column 14 is where the copy belongs and column 15 where it was at the loan. The first loan
    // was made with location 02 while its copy belongs to 01, so the two names differ.
    EXPECT_EQ(g->text(14, 1), "中文图书借阅室");
    EXPECT_EQ(g->text(15, 1), "外文图书借阅室");
    EXPECT_EQ(g->text(17, 1), "总馆流通总台");

    // the open-only view hides the returned rows without a query, and back
    EXPECT_EQ(f->cmdBacked->text(), "仅显示未还");
    f->cmdBacked->click();
    // Five loans less the two returned ones. The rows are hidden, not removed, which is why a
    // second click can bring them back.
    EXPECT_EQ(column(g, 6, true), QStringList({"P0000331", "P0000302", "P0000313"}));
    EXPECT_EQ(f->lblNum[0]->text(), "借出未还： 3 册");
    EXPECT_EQ(f->cmdBacked->text(), "显示全部");

    // print: hidden rows left out, the MARC number in column 0, the counter last
    QStringList lines;
    QTemporaryDir pdfDir;
    const QString pdf = pdfDir.filePath(QStringLiteral("log.pdf"));
    int numberColumnRight = 0;
    // Queued before 打印 is clicked, as it has to run while the print window is open.
    platform::seam::queueDialog([&](QDialog *d) {
        auto *p = qobject_cast<printing::frmFlexPrint *>(d);
        ASSERT_TRUE(p);
        // Copied as text now, because the labels may be gone after the window closes.
        for (int i = 0; i < 7; ++i)
            lines << p->lblInfo(i)->text();
        // three data rows, still three after 输出项设置 → 确定, and no fourth in print
        EXPECT_EQ(p->grdOrder->rows() - 2, 3);
        // Queued from within the outer script, for the settings dialog that the next line opens.
        // Confirming it unchanged must not add the hidden rows again.
        platform::seam::queueDialog([](QDialog *c) { static_cast<printing::frmFlexPrtCustom *>(c)->cmdOK->click(); });
        p->menuChan->trigger();
        EXPECT_EQ(p->grdOrder->rows() - 2, 3);
        // The right edge of the first column on the page: the left margin plus the column's width.
        // Words that end before it belong to the row numbers.
        numberColumnRight = p->vpOrder->marginLeft() + p->grdOrder->colWidth(0);
        testsupport::queuePrintToPdf(pdf);
        p->menuPrint->trigger();
        // Closes the print window, so that the click on 打印 can return.
        d->reject();
    });
    f->cmdPrint->click();
    QStringList numbers;
    // toInt() gives 0 for a text that is no number, so headings within the column drop out.
    for (const auto &word : testsupport::pdfWords(pdf))
        if (word.right <= numberColumnRight && word.text.toInt() > 0)
            numbers << word.text;
    // a wide log prints in bands, each numbering the same shown rows
    numbers.removeDuplicates();
    EXPECT_EQ(numbers, QStringList({"1", "2", "3"}));
    using basLibCommon::gvarPrtData;
    EXPECT_EQ(basLibCommon::glngPrtRows, 3);
    EXPECT_EQ(gvarPrtData.text(0, 0), "MARC号");
    // Row 0 of the print data holds the headings and row 1 the first shown loan. That loan is row
    // 2 of the sheet, as row 1 is hidden, hence the 2 in the next check.
    EXPECT_EQ(gvarPrtData.text(1, 6), "P0000331");
    EXPECT_EQ(gvarPrtData.text(1, 0), g->text(21, 2));
    // The counter goes into the last line as the window shows it, so it speaks of the open loans
    // the print holds.
    EXPECT_EQ(lines, QStringList({basLibCommon::GetSysPara(1).toString() + "书刊借阅日志", "", "",
                                  "制表日期：" + day(0), "制表人：0001", "", "借出未还： 3 册"}));

    f->cmdBacked->click();
    EXPECT_EQ(column(g, 6, true).size(), 5);
    EXPECT_EQ(f->lblNum[0]->text(), "总计借出： 5 册");

    // a switch to the return log and back keeps the lending result
    type(1);
    // Asked relative to the window, so the answer is about this sheet alone, whatever the state of
    // the window.
    EXPECT_TRUE(f->spdRet->isVisibleTo(f));
    EXPECT_FALSE(f->chkLend->isVisibleTo(f));
    type(0);
    EXPECT_EQ(column(g, 6).size(), 5);
    EXPECT_TRUE(f->cmdBacked->isEnabled());
}

// After 仅显示未还 every kind of file holds the open loans the list shows and none of the returned ones
// it hides, as the print leaves them out.
TEST_F(LTLog, ExportsAfterTheOpenOnlyViewHoldNoReturnedLoan)
{
    open();
    period(QTime(23, 10, 0), QTime(23, 10, 59));
    f->cmdSeek->click();
    f->cmdBacked->click();
    // Checked before any export, since the files are compared with this shown list.
    ASSERT_EQ(column(f->spdLend, 6, true), QStringList({"P0000331", "P0000302", "P0000313"}));
    QTemporaryDir dir;
    // The number is the file type picked in the save dialog: 1 and 2 are text files, 3 a database
    // and 4 a workbook.
    for (int filter : {1, 2, 3, 4}) {
        SCOPED_TRACE(filter);
        const QString path = dir.filePath(QStringLiteral("open%1.%2").arg(filter).arg(filter == 3 ? "db" : filter == 4 ? "xlsx" : "txt"));
        platform::seam::clear();
        // Queued before the click, which runs the save dialog and the writing before it returns.
        exporttest::pickTarget(path, filter);
        f->cmdExport->click();
        EXPECT_EQ(boxTexts(), QStringList{"数据已成功保存!"});
        QString written;
        if (filter <= 2) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The text files are written in GBK and have to be decoded before the search.
            written = platform::fromGbk(file.readAll());
        } else if (filter == 3) {
            written = exporttest::sqliteRows(path, QStringLiteral("SELECT * FROM t")).join(u'\n');
        } else {
            for (const QStringList &row : exporttest::readWorkbook(path))
                written += row.join(u'|') + u'\n';
        }
        // Looks for all five copies, so a returned loan in the file would show up as an extra
        // entry.
        QStringList copies;
        for (const QString &p : {"P0000301", "P0000331", "P0000334", "P0000302", "P0000313"})
            if (written.contains(p))
                copies << p;
        EXPECT_EQ(copies, QStringList({"P0000331", "P0000302", "P0000313"})) << qPrintable(written);
    }
    // the rows are still there to show again
    f->cmdBacked->click();
    // Exporting the open loans has not dropped the hidden rows from the sheet.
    EXPECT_EQ(column(f->spdLend, 6, true).size(), 5);
}

// Title, author, ISBN and publisher are the record's in both logs, read with the rows or, where the
// texts are stored short, through the brief records; a copy without its record shows them empty.
TEST_F(LTLog, TitlesAreTheRecordsWhicheverWayTheyAreRead)
{
    // This copy now points to a record that does not exist. Its loan must still be listed, with
    // empty texts.
    exec("update item set marc_rec_no = 'NOSUCH0001' where prop_no = 'P0000302'");
    open();
    // Long enough for the returns at 23:30 and 23:40 too, as both logs are read with the same
    // period.
    period(QTime(23, 10, 0), QTime(23, 59, 59));
    // Runs one log and maps each copy number to its title, author, ISBN and publisher. The return
    // log has these four one column further right, from 9 instead of 8, and so too the copy
    // number, at 7 instead of 6.
    const auto titles = [this](int type) {
        this->type(type);
        f->cmdSeek->click();
        controls::SpreadSheet *g = type == 1 ? f->spdRet : f->spdLend;
        const int first = type == 1 ? 9 : 8;
        QMap<QString, QStringList> out;
        for (int r = 1; r <= g->maxRows(); ++r)
            for (int c = first; c < first + 4; ++c)
                out[g->text(type == 1 ? 7 : 6, r)] << g->text(c, r);
        return out;
    };
    // Both logs are read the plain way before the switch below, to have something to compare the
    // other way with.
    const QMap<QString, QStringList> lent = titles(0), returned = titles(1);
    ASSERT_EQ(lent.size(), 5);
    // At least two: the return log may hold more than the fixture's own returns.
    ASSERT_GE(returned.size(), 2);
    const QueryResult m = check("select m.m_title, m.m_author, m.m_isbn, m.m_publisher from item i join marc m on "
                                "m.marc_rec_no = i.marc_rec_no where i.prop_no = 'P0000301'");
    EXPECT_EQ(lent.value("P0000301"), QStringList({m.text(2, 0), m.text(2, 1), m.text(2, 2), m.text(2, 3)}));
    EXPECT_EQ(lent.value("P0000302"), QStringList(4, QString()));

    basLibCommon::gblnMarc03Short = true;
    // The switch is program-wide, so the guard resets it even when a check ends the test early.
    auto plain = qScopeGuard([] { basLibCommon::gblnMarc03Short = false; });
    // The way through the brief records must give the same texts, the empty ones of the missing
    // record included.
    EXPECT_EQ(titles(0), lent);
    EXPECT_EQ(titles(1), returned);
}

TEST_F(LTLog, BriefRecordsLoadedElsewhereDuringAShortRecordFillLeaveEveryRowItsOwnTitle)
{
    open();
    period(QTime(23, 10, 0), QTime(23, 59, 59));
    type(0);
    const auto titles = [this] { return column(f->spdLend, 8) + column(f->spdLend, 9); };
    f->cmdSeek->click();
    const QStringList plain = titles();
    // Five titles and five authors.
    ASSERT_EQ(plain.size(), 10);

    // From here the titles come from the brief records, a shared store that the load below fills
    // anew while the log is still using it.
    basLibCommon::gblnMarc03Short = true;
    auto restore = qScopeGuard([] { basLibCommon::gblnMarc03Short = false; });
    // a desk loading a reader's loans meanwhile: more records than the log shows, none of them its own
    bool loaded = false;
    // A timer of 0 waits for the first moment the fill lets events in, which puts the load in the
    // middle of the search.
    QTimer::singleShot(0, f, [&loaded] {
        basBMFunc::GetBriefMarcInfo(" SELECT marc_rec_no FROM marc WHERE marc_rec_no NOT IN (SELECT marc_rec_no FROM item "
                                    "WHERE prop_no IN ('P0000301', 'P0000331', 'P0000334', 'P0000302', 'P0000313')) "
                                    "ORDER BY 1 LIMIT 100", 0);
        loaded = true;
    });
    f->cmdSeek->click();
    // Without this check the titles would also agree if the load had never come in between.
    ASSERT_TRUE(loaded);
    EXPECT_EQ(titles(), plain);
    // the load came after the log's own
    EXPECT_EQ(basBMFunc::FindMarcBrief(scalar("select marc_rec_no from item where prop_no = 'P0000301'")),
              basBMFunc::gudtMarcBrief.size() - 1);
}

// Goes through the filters of both logs one case at a time in the same window. The choices stay
// from one search to the next, so each case sets or clears all of them.
TEST_F(LTLog, FiltersOfBothLogs)
{
    open();
    // Finds the position of reader type 02 in the code table, which is also its position in the
    // list of the panel. The records of the table start at row 2.
    const int type02 = [&] {
        for (int r = 0; r < basCodeFunc::gvarReaderType.recordCount(); ++r)
            if (basCodeFunc::gvarReaderType.text(r + 2, 0) == "02")
                return r;
        return -1;
    }();
    ASSERT_GE(type02, 0);
    struct Case {
        const char *name;
        int log;  // 0 lending, 1 return
        bool openOnly, atLoan;
        const char *location;  // "" for all
        const char *worker;    // "" for all
        bool type02;
        QStringList props;
    };
    // The fourth field switches the location filter from where the copy belongs to where it was at
    // the loan. For 外文图书借阅室 the lending log then gives P0000301 and P0000331 in place of P0000331
    // and P0000334. The return log does not follow the switch and still gives P0000334.
    const Case cases[] = {
        {"all loans", 0, false, false, "", "", false, {"P0000301", "P0000331", "P0000334", "P0000302", "P0000313"}},
        {"open only", 0, true, false, "", "", false, {"P0000331", "P0000302", "P0000313"}},
        {"copy's location", 0, false, false, "外文图书借阅室", "", false, {"P0000331", "P0000334"}},
        {"location at loan", 0, false, true, "外文图书借阅室", "", false, {"P0000301", "P0000331"}},
        {"lent by 0002", 0, false, false, "", "0002", false, {"P0000331", "P0000313"}},
        {"reader type 02", 0, false, false, "", "", true, {"P0000331", "P0000334"}},
        {"all returns", 1, false, false, "", "", false, {"P0000301", "P0000334"}},
        {"returns ignore the loan location", 1, false, true, "外文图书借阅室", "", false, {"P0000334"}},
        {"returned by 0002", 1, false, false, "", "0002", false, {"P0000301"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        type(c.log);
        if (c.log == 0)
            period(QTime(23, 10, 0), QTime(23, 10, 59));
        else
            period(QTime(23, 20, 0), QTime(23, 59, 59));
        // Ticked before the search, unlike 仅显示未还, which works on a result already listed.
        f->chkLend->setChecked(c.openOnly);
        f->chkLTLoca->setChecked(c.atLoan);
        location(*c.location ? QString(c.location) : QString("所有馆藏地"));
        f->lstWorker->clearSelection();
        if (*c.worker) {
            // Ticking the box opens its panel, and the choice counts once the panel's OK is
            // clicked.
            f->chkWkrno->click();
            // The entries start with the number and an opening bracket, so the blank and bracket
            // keep 0002 from matching a longer number.
            select(f->lstWorker, startingWith(f->lstWorker, QString(c.worker) + " ("));
            f->cmdOkW->click();
        }
        f->lstRedrType->clearSelection();
        if (c.type02) {
            f->chkRedrType->click();
            select(f->lstRedrType, type02);
            f->cmdOKR->click();
        }
        f->cmdSeek->click();
        auto *g = c.log ? f->spdRet : f->spdLend;
        EXPECT_EQ(column(g, c.log ? 7 : 6, true), c.props) << boxes();
        // Unticked after the search, because a click on a box still ticked would clear it in the
        // next case instead of opening the panel.
        if (f->chkWkrno->isChecked())
            f->chkWkrno->click();
        if (f->chkRedrType->isChecked())
            f->chkRedrType->click();
    }
    // The counter and the row left by the last case, the return taken by 0002.
    EXPECT_EQ(f->lblNum[1]->text(), "总计还书: 1 册");
    EXPECT_EQ(f->spdRet->text(18, 1), "0002");
    EXPECT_EQ(f->spdRet->text(19, 1), "东校区流通台");
    EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
}

TEST_F(LTLog, BadPeriodsPanelsAndQuotedTexts)
{
    open();
    // end before start: no query; equal bounds run
    period(QTime(23, 10, 5), QTime(23, 10, 4));
    // The focus is moved away first, so that finding it in the start date afterwards is the work
    // of the refusal.
    f->cmdSeek->setFocus();
    f->cmdSeek->click();
    EXPECT_EQ(boxTexts(), QStringList{"起止时间输入错误!"});
    EXPECT_EQ(f->focusWidget(), f->dtpFrom);
    EXPECT_EQ(f->lblNum[0]->text(), "总计借书: 0 册");
    platform::seam::clear();
    // Both ends belong to the period, so one second is enough to find the loan of 23:10:05.
    period(QTime(23, 10, 5), QTime(23, 10, 5));
    f->cmdSeek->click();
    EXPECT_EQ(column(f->spdLend, 6), QStringList{"P0000313"});

    // a panel needs a choice; a second box is refused while one is open, and that refusal enables 查询
    f->chkWkrno->click();
    // While a panel is open 查询 is disabled, until the panel is settled or another box is refused.
    EXPECT_FALSE(f->cmdSeek->isEnabled());
    f->cmdOkW->click();
    EXPECT_EQ(boxTexts(), QStringList{"尚未选择工作人员!"});
    EXPECT_TRUE(f->picWorker->isVisible());
    f->chkRedrType->click();
    // The refused box must not stay ticked, or the search would count on a choice nobody could
    // make.
    EXPECT_FALSE(f->chkRedrType->isChecked());
    EXPECT_TRUE(f->cmdSeek->isEnabled());
    // the box ticked with nothing chosen: the refusal again, the grid as it was
    platform::seam::clear();
    // 查询 works again although the worker box is ticked and empty, so the search itself has to
    // check for a choice.
    f->cmdSeek->click();
    EXPECT_EQ(boxTexts(), QStringList{"尚未选择工作人员!"});
    EXPECT_EQ(column(f->spdLend, 6), QStringList{"P0000313"});
    // Cancelling the panel also clears the box that opened it.
    f->cmdCancelW->click();
    EXPECT_FALSE(f->chkWkrno->isChecked());

    // quotes in the texts reach the server as literals
    logs::LTLogQuery q;
    // The query is built without the window here, to pass in texts the lists do not offer.
    q.from = day(0) + "23:10:00";
    q.to = day(0) + "23:10:59";
    // Unless quotes are escaped, the first text breaks the statement and the second adds a
    // condition that is true for every row.
    q.workers = QStringList{"a'b", "' or 1=1 --"};
    q.readerTypes = QStringList{"0%"};
    for (bool ret : {false, true}) {
        q.returnLog = ret;
        // The period holds five loans, so a count of 0 shows that the worker texts were compared
        // as plain values.
        EXPECT_EQ(scalar("select count(*) from (" + logs::LTLogSql(q) + ") x"), "0");
        EXPECT_EQ(scalar("select count(*) from (" + logs::LTLogRecNoSql(q) + ") x"), "0");
    }
}

TEST_F(LTLog, TheHourglassAndTheWaitBoxLastWhileTheRowsAreWritten)
{
    open();
    period(QTime(23, 10, 0), QTime(23, 11, 0));
    // a look at the pointer and the wait box when the fill lets events run
    QStringList seen;
    // Set up before the search, since the look has to happen during the fill and not after it.
    testsupport::lookAtTheWaitOnce(f, seen);
    f->cmdSeek->click();
    ASSERT_EQ(f->spdLend->maxRows(), 5);
    EXPECT_EQ(seen, QStringList{"1 正在查询数据，请稍后……"});
    // Each override cursor set has to be restored, or the hourglass would stay after the rows are
    // there.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // exists() is asked first, so that instance() is not called when there is no wait box.
    EXPECT_FALSE(libWaitMsg::exists() && libWaitMsg::instance()->isVisible());
}

// Fails the search in two ways, by a missing table and by a lost connection, and expects the first
// result to survive both.
TEST_F(LTLog, AFailedQueryKeepsTheSheetAndItsCountAndThePrintShowsThatCount)
{
    open();
    period(QTime(23, 10, 0), QTime(23, 10, 59));
    f->cmdSeek->click();
    const QStringList rows = column(f->spdLend, 6);
    const QString count = f->lblNum[0]->text();
    ASSERT_EQ(rows.size(), 5);
    // A counter still at its first text could not show whether a failure had reset it.
    ASSERT_NE(count, "总计借书: 0 册");

    // a statement the server refuses: its message, the sheet and the count as they were
    exec("alter table lend_hist rename to lend_hist_gone");
    // Boxes are cleared after the table is renamed, so the list below holds only those of the
    // failing search.
    platform::seam::clear();
    f->cmdSeek->click();
    EXPECT_EQ(boxTexts(), QStringList{"数据库操作失败!"});
    EXPECT_EQ(column(f->spdLend, 6), rows);
    EXPECT_EQ(f->lblNum[0]->text(), count);
    // The table has to be back before the next part, which is about the connection and not about
    // the statement.
    exec("alter table lend_hist_gone rename to lend_hist");

    // a lost connection: one question to reconnect, the sheet kept, the window usable afterwards
    exec(QString("select pg_terminate_backend(%1)").arg(PQbackendPID(basLibCommon::RawConnection())));
    platform::seam::clear();
    // Answer 1 agrees to reconnect and is queued before the search that raises the question.
    platform::seam::queueBoxAnswer(1);
    f->cmdSeek->click();
    EXPECT_EQ(boxTexts().first(), "网络非正常中断，重新连接数据库？") << qPrintable(boxTexts().join('|'));
    // One lost connection leads to one question, even if the search had more statements to send.
    EXPECT_EQ(boxTexts().count("网络非正常中断，重新连接数据库？"), 1);
    EXPECT_EQ(column(f->spdLend, 6), rows);
    EXPECT_EQ(f->lblNum[0]->text(), count);
    // A fill that failed must clear its busy mark, or the window would go on refusing choices.
    EXPECT_FALSE(f->busy());

    // 打印 after the failures: the sheet's rows under the count it still shows
    QString lastLine;
    platform::seam::queueDialog([&](QDialog *d) {
        // The seventh line of the print carries the counter, as in the lending test.
        if (auto *p = qobject_cast<printing::frmFlexPrint *>(d))
            lastLine = p->lblInfo(6)->text();
    });
    f->cmdPrint->click();
    EXPECT_EQ(lastLine, count);
    EXPECT_EQ(basLibCommon::glngPrtRows, 5);

    // The search runs on the new connection and finds the same rows.
    f->cmdSeek->click();
    EXPECT_EQ(column(f->spdLend, 6), rows);
}

// A query that fails takes its wait box down before the box that says so: the wait box stays on top
// and would stand over the error box or the question whether to reconnect. The log's own query, and the
// brief records a library of short records reads the titles from after it.
TEST_F(LTLog, AFailedQueryTakesItsWaitBoxDownBeforeItsBox)
{
    open();
    period(QTime(23, 10, 0), QTime(23, 10, 59));
    // The helper gets one function to run SQL with and one to start the search, so it can make the
    // query fail and watch the order of the boxes.
    testsupport::expectAFailedQueryTakesItsWaitBoxDownFirst([this](const QString &sql) { exec(sql); },
                                                           [this] { f->cmdSeek->click(); });
    // the window works again after the reconnect
    f->cmdSeek->click();
    EXPECT_EQ(f->spdLend->maxRows(), 5);

    // The titles now come from a second query after the log's own, so that one can fail by itself.
    basLibCommon::gblnMarc03Short = true;
    auto plain = qScopeGuard([] { basLibCommon::gblnMarc03Short = false; });
    // The last argument names the table and the piece of the statement by which the query for the
    // brief records is known.
    testsupport::expectAFailedQueryTakesItsWaitBoxDownFirst([this](const QString &sql) { exec(sql); },
                                                           [this] { f->cmdSeek->click(); },
                                                           {QStringLiteral("marc"), QStringLiteral("marc WHERE marc_rec_no in (")});
    f->cmdSeek->click();
    EXPECT_EQ(f->spdLend->maxRows(), 5);
    // The row count alone would not do: the rows come from the first query, the titles from the
    // second.
    EXPECT_FALSE(column(f->spdLend, 8).join(QString()).isEmpty()) << "the titles again";
}

TEST_F(LTLog, TheLocationChooserConfirmedOrCancelled)
{
    open();
    period(QTime(23, 10, 0), QTime(23, 10, 59));
    // the chooser cancelled
    platform::seam::queueDialog([](QDialog *d) { static_cast<frmMultiSelectLoca *>(d)->cmdCancel_Click(); });
    location("多选馆藏地");
    // Cancelling with nothing chosen before leaves the list empty, which stands for all locations.
    EXPECT_EQ(f->locationList(), "");
    location("中文图书借阅室");
    // The list holds quoted codes separated by commas, the same form the chooser hands back below.
    EXPECT_EQ(f->locationList(), "'01'");
    QString given, operType;
    bool confirm = true;
    // Stands in for the chooser dialog. It receives the current list and gives its answer through
    // two globals: gstrSelLocaList for the codes and gblnDlgOK for whether it was confirmed.
    logs::Seams().ChooseLocations = [&](const QString &list, const QString &type) {
        given = list;
        operType = type;
        if (confirm)
            basStat::gstrSelLocaList = "'02','03'";
        basLibCommon::gblnDlgOK = confirm;
    };
    location("多选馆藏地");
    // The chooser is handed the location already in force, so it can open with that one marked.
    EXPECT_EQ(given, "'01'");
    EXPECT_EQ(operType, "-1");
    f->cmdSeek->click();
    // Locations 02 and 03 are those the copies belong to, so P0000301, which was only lent with
    // 02, is not among them.
    EXPECT_EQ(column(f->spdLend, 6), QStringList({"P0000331", "P0000334"}));
    confirm = false;
    location("多选馆藏地");
    // With gblnDlgOK false the window keeps the list it had, not an empty one as in the first
    // cancel.
    EXPECT_EQ(f->locationList(), "'02','03'");
}

TEST_F(LTLog, ClosingTheWindowStopsTheFill)
{
    open();
    period(QTime(23, 10, 0), QTime(23, 10, 59));
    // Closing deletes the window, and a QPointer turns null then, where f would keep pointing at
    // freed memory.
    QPointer<frmLTLog> window(f);
    // Fires at the first moment the fill lets events in, so the window is closed with the search
    // still on the stack.
    QTimer::singleShot(0, f, [window] {
        if (window)
            window->close();
    });
    f->cmdSeek->click();
    // Depending on when the deletion is carried out the window may still exist here. If it does,
    // no row may have been written and the counter must be untouched.
    if (window) {
        EXPECT_EQ(window->spdLend->text(6, 1), "");
        EXPECT_EQ(window->lblNum[0]->text(), "总计借书: 0 册");
    }
    QApplication::processEvents();
    // Deletions asked for by deleteLater are not carried out by the processEvents call here, so
    // they are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    // The window is gone, so the pointer of the fixture must not be used again.
    f = nullptr;
}

TEST_F(LTLog, ChoicesMadeWhileALongFillRunsAreRefusedWithABeep)
{
    // 300 returned loans more between 23:20 and 23:25: the fill lets events in along the way
    exec(QString("insert into lend_hist (cert_id_f, prop_no_f, lend_date, ret_date, resp_wkr, ret_wkr, code1, code2, "
                 "location_f, rule_no_f) select 'D0026', 'P0000334', '%1' || to_char(time '23:20:00' + i * interval "
                 "'1 second', 'hh24:mi:ss'), '%1' || '23:59:00', '0001', '0001', 'L01', 'L11', '01', 'R1' "
                 "from generate_series(0, 299) i")
             .arg(day(0)));
    open();
    // The extra loans run from 23:20:00 to 23:24:59, so all 300 join the five of the fixture.
    period(QTime(23, 10, 0), QTime(23, 30, 0));
    f->cmdSeek->click();
    ASSERT_EQ(f->spdLend->maxRows(), 305);
    const QString count = f->lblNum[0]->text();
    ASSERT_EQ(count, "总计借出： 305 册");

    // during the next fill: the open-only toggle, the log type, the location, the open-only box and
    // a chooser box, each by the mouse or a key
    int beeps = -1;
    bool popup = true;
    // Runs inside the next search. Each of the five tries must be refused with one beep and change
    // nothing.
    QTimer::singleShot(0, f, [&] {
        // Makes sure the tries fall within a fill; outside it they would be accepted.
        ASSERT_TRUE(f->busy());
        const int before = platform::beepCount();
        QTest::mouseClick(f->cmdBacked, Qt::LeftButton);
        QTest::mouseClick(f->cboType, Qt::LeftButton);
        // Read right after the click on the log type, as its list must not even open.
        popup = QApplication::activePopupWidget() != nullptr;
        f->cobLoca->setFocus();
        QTest::keyClick(f->cobLoca, Qt::Key_Down);
        // Clicked near the left edge, where the tick box is drawn, instead of in the middle of the
        // widget.
        QTest::mouseClick(f->chkLend, Qt::LeftButton, {}, QPoint(8, f->chkLend->height() / 2));
        f->chkRedrType->setFocus();
        QTest::keyClick(f->chkRedrType, Qt::Key_Space);
        beeps = platform::beepCount() - before;
    });
    f->cmdSeek->click();
    // One beep for each of the five tries: more would mean a refusal sounded twice, fewer that a
    // choice got through.
    EXPECT_EQ(beeps, 5);
    EXPECT_FALSE(popup);
    EXPECT_EQ(f->cboType->currentIndex(), 0);
    EXPECT_TRUE(f->spdLend->isVisible());
    // The arrow key would have moved the box to the next location, so the index is checked along
    // with the list behind it.
    EXPECT_EQ(f->cobLoca->currentIndex(), 0);
    EXPECT_EQ(f->locationList(), "");
    EXPECT_FALSE(f->chkLend->isChecked());
    EXPECT_FALSE(f->chkRedrType->isChecked());
    EXPECT_FALSE(f->picRedrType->isVisible());
    EXPECT_EQ(f->cmdBacked->text(), "仅显示未还");
    // All 305 rows are shown, so the toggle clicked during the fill has hidden none.
    EXPECT_EQ(column(f->spdLend, 6, true).size(), 305);
    EXPECT_EQ(f->lblNum[0]->text(), count);

    // once the fill is over they act again
    testsupport::clickBox(f->chkLend);
    EXPECT_TRUE(f->chkLend->isChecked());
    QTest::mouseClick(f->cmdBacked, Qt::LeftButton);
    // The 300 extra loans are all returned, which leaves the same three open ones as in the
    // smaller log.
    EXPECT_EQ(column(f->spdLend, 6, true), QStringList({"P0000331", "P0000302", "P0000313"}));
    EXPECT_EQ(f->lblNum[0]->text(), "借出未还： 3 册");
}

TEST_F(LTLog, EscapeLeavesTheListedLogOpenOnlyReturnClosesIt)
{
    open();
    period(QTime(23, 10, 0), QTime(23, 10, 59));
    f->cmdSeek->click();
    ASSERT_EQ(f->spdLend->maxRows(), 5);
    QPointer<frmLTLog> window(f);
    // Escape on the list, in a period box and on the window itself
    for (QWidget *w : {static_cast<QWidget *>(f->spdLend->view()), static_cast<QWidget *>(f->dtpFrom),
                       static_cast<QWidget *>(f)}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        QApplication::processEvents();
        // A close caused by Escape would delete the window later, so pending deletions are carried
        // out before the window is looked at.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(window && window->isVisible()) << qPrintable(w->objectName());
        EXPECT_EQ(window->spdLend->maxRows(), 5);
    }
    // The 返回 button, in contrast, closes the window, and no instance is left behind.
    QTest::mouseClick(f->cmdExit, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmLTLog::exists());
    f = nullptr;
}


// The search blocks on its query with no event let in: the wait box is on the screen, text painted,
// when the log's query goes to the server.
TEST_F(LTLog, WaitBoxIsPaintedWhenTheQueryGoesOut)
{
    open();
    period(QTime(23, 10, 0), QTime(23, 59, 59));
    type(0);
    // Watches the events of the whole application for paints of the wait text. Being visible is
    // not enough, as a box can be shown before it is drawn.
    testsupport::WaitTextPaints counter;
    qApp->installEventFilter(&counter);
    QStringList atQuery;
    // The observer sees the SQL text of the statements. Only the first one that names lend_hist is
    // noted, since later ones could come when events had already run.
    basLibCommon::SetStatementObserver([&](const QString &sql) {
        if (sql.contains(QLatin1String("lend_hist")) && atQuery.isEmpty())
            atQuery << QStringLiteral("%1 %2").arg(counter.paints > 0).arg(
                libWaitMsg::exists() && libWaitMsg::instance()->isVisible() ? libWaitMsg::instance()->lbls->text() : QString());
    });
    // Observer and filter refer to locals of this test. The guard is declared after them and so
    // runs first, before they are destroyed.
    auto restore = qScopeGuard([&] {
        basLibCommon::SetStatementObserver({});
        qApp->removeEventFilter(&counter);
    });
    f->cmdSeek->click();
    // The 1 says that the text had been painted at least once by then; a box shown but not yet
    // drawn would give 0.
    EXPECT_EQ(atQuery, QStringList{QStringLiteral("1 正在查询数据，请稍后……")});
    // The search must also have finished as usual, with the fixture's five loans listed.
    EXPECT_EQ(column(f->spdLend, 8).size(), 5);
}
