// 保存到历史报表 on the demo database, and the preview's output commands through its real menus.
#include "dbfixture.h"
#include "modalscript.h"

#include "controls/flexgrid.h"
#include "platform/gbk.h"
#include "platform/modal.h"
#include "printing/frmFlexPrint.h"
#include "printing/frmFlexPrtCustom.h"
#include "printing/printwindows.h"
#include "runtime/db.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include <stdexcept>

using basLibCommon::gvarPrtData;
using controls::FlexGrid;
using printing::frmFlexPrint;
using printing::frmFlexPrtCustom;

namespace {

// Drives the report preview window and its save command against the demo database, then reads back
// what landed in stat_result and stat_result_detl. Data starts in the global gvarPrtData, which
// table() fills; report() builds the window from it, a menu action is triggered, and the outcome
// is read through SQL, the recorded message boxes and the transaction flag. So table() has to run
// before report(), and dialog handlers have to be queued before the action that opens the dialog.
// The failing saves compare the row counts of both tables with those from before, so that a header
// without rows, or rows without a header, would show up.
void table(int rows, int cols)
{
    // Both indexes start at 0: row 0 holds the titles and column 0 the row keys, so table(3, 4)
    // gives titles 列1 to 列4 and data cells 1-1 to 3-4. The corner cell (0, 0) is not set here.
    gvarPrtData.resize(rows, cols);
    for (int j = 1; j <= cols; ++j)
        gvarPrtData.set(0, j, QStringLiteral("列%1").arg(j));
    for (int r = 1; r <= rows; ++r) {
        gvarPrtData.set(r, 0, QStringLiteral("k%1").arg(r));
        for (int j = 1; j <= cols; ++j)
            gvarPrtData.set(r, j, QStringLiteral("%1-%2").arg(r).arg(j));
    }
}

// Keeps the tests apart: the recorded boxes and queued dialogs live in platform::seam and the
// windows are reached through static functions, so both would outlast a single test if they were
// not cleared here.
class StatResultTest : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        platform::seam::clear();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test before its own unload, so the windows may still be open
        // here. The column set-up window goes first, then the preview it was opened from.
        if (frmFlexPrtCustom::exists())
            frmFlexPrtCustom::unload();
        if (frmFlexPrint::exists())
            frmFlexPrint::unload();
        platform::seam::clear();
        DbTest::TearDown();
    }
    frmFlexPrint *report(const QString &app = QStringLiteral("流通统计"))
    {
        // Reads gvarPrtData as it stands, so changes to titles or cells meant for the window have
        // to be made before this call.
        frmFlexPrint *w = printing::LoadReport({.table = gvarPrtData, .name = app});
        // The quote in the caption has to reach the label0 column unchanged; pasted raw into a
        // statement it would end the SQL string early.
        w->lblInfo(0)->setText(QStringLiteral("It's 标题"));
        return w;
    }
    QStringList details(const QString &no)
    {
        // Answers each detail row as "row_no:row_text" in row order. A NULL text is turned into
        // <null>, so it can be told from an empty string.
        QStringList out;
        const QueryResult r = check(QStringLiteral("select row_no, coalesce(row_text, '<null>') from stat_result_detl "
                                                   "where result_no = '%1' order by row_no").arg(no));
        // Rows of a QueryResult are counted from 2, so n records sit at indexes 2 to n + 1.
        for (int i = 2; i < r.recordCount() + 2; ++i)
            out << r.text(i, 0) + u':' + r.text(i, 1);
        return out;
    }
};

TEST_F(StatResultTest, HeaderAndRowsFromTheTitleRowOnOverTheShownColumns)
{
    table(3, 4);
    gvarPrtData.set(0, 4, QStringLiteral("书名'引号"));
    frmFlexPrint *w = report();
    // Grid row 0 is the heading on show. Changing it does not change the saved title, which is
    // still expected to be 列1 below.
    w->grdOrder->setText(0, 1, QStringLiteral("改过的标题"));
    w->grdOrder->setColHidden(2, true);
    // Grid row 3 is data row 2, because the heading and a second fixed row come first. The changed
    // cell is expected in the saved text, so the body follows what the grid holds.
    w->grdOrder->setText(3, 3, QStringLiteral("a|+|b"));
    w->menuSave->trigger();
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("保存完毕！")});
    // No override cursor may be left once the save is over, or the whole application would go on
    // showing it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The time of saving cannot be known beforehand, so the server only matches its form and
    // answers t.
    const QueryResult h = check(QStringLiteral(
        "select result_no, app, addorder, simpleprint, label0, coalesce(label6, '<null>'), colcount, rowcount, "
        "datetime ~ '^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$' from stat_result"));
    ASSERT_EQ(h.recordCount(), 1);
    const QStringList header{h.text(2, 0), h.text(2, 1), h.text(2, 2), h.text(2, 3), h.text(2, 4),
                             h.text(2, 5), h.text(2, 6), h.text(2, 7), h.text(2, 8)};
    // The counts are those of table(3, 4): 4 columns although one is hidden, and 3 rows without
    // the title row, while the details below come to four lines.
    EXPECT_EQ(header, (QStringList{QStringLiteral("0000000001"), QStringLiteral("流通统计"), QStringLiteral("1"),
                                   QStringLiteral("1"), QStringLiteral("It's 标题"), QStringLiteral("<null>"),
                                   QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("t")}));
    // Titles take row_no 1, so data row r is stored as row_no r + 1. Hidden column 2 is left out
    // of every line, and a cell that itself holds |+| goes in as it stands.
    EXPECT_EQ(details(QStringLiteral("0000000001")),
              (QStringList{QStringLiteral("1:列1|+|列3|+|书名'引号"), QStringLiteral("2:1-1|+|1-3|+|1-4"),
                           QStringLiteral("3:2-1|+|a|+|b|+|2-4"), QStringLiteral("4:3-1|+|3-3|+|3-4")}));

    // The next number follows the largest one stored, not the count of results: after 1 and 41
    // comes 42, padded to ten digits. The same window is saved a second time, and its four lines
    // go under the new number.
    exec(QStringLiteral("insert into stat_result(result_no) values ('0000000041')"));
    w->menuSave->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select max(result_no) from stat_result")), QStringLiteral("0000000042"));
    EXPECT_EQ(details(QStringLiteral("0000000042")).size(), 4);
}

TEST_F(StatResultTest, EveryFailureIsShownAndStoresNothing)
{
    // Three data rows and the titles make four detail rows, so the error comes on the last one,
    // after the header and rows 1 to 3 were accepted. All of them have to disappear again.
    const QString lastRowFails = QStringLiteral(
        "create function zz_fail() returns trigger language plpgsql as $$ begin "
        "if new.row_no = 4 then raise exception 'no room for row %', new.row_no; end if; return new; end $$; "
        "create trigger zz_fail before insert on stat_result_detl for each row execute function zz_fail()");
    // A constraint trigger that is initially deferred runs at commit. Every insert therefore
    // succeeds, and the save learns of the failure only from its last step.
    const QString commitRefused = QStringLiteral(
        "create function zz_refuse() returns trigger language plpgsql as $$ begin "
        "raise exception 'refused at commit'; end $$; "
        "create constraint trigger zz_refuse after insert on stat_result deferrable initially deferred "
        "for each row execute function zz_refuse()");
    // The other desk's result 0000000005 is not yet visible when this desk reads the largest number.
    const QString raced = QStringLiteral(
        "insert into stat_result(result_no) values ('0000000004'); "
        "alter table stat_result rename to stat_result_base; "
        "create view stat_result as select * from stat_result_base where result_no <> '0000000005'");
    // A case gives only what differs; fields left out take the defaults below. The text in shown
    // has to be part of the last box, not the whole of it.
    const struct {
        const char *what;
        const char *shown;
        QString setup;
        QString caption1 = QStringLiteral("第一行");
        QString app = QStringLiteral("流通统计");
        bool other = false;
    } cases[] = {
        {"the last detail call fails", "数据库操作失败", lastRowFails},
        {"a caption longer than the column", "数据库操作失败", {}, QString(401, u'字')},
        {"a report name longer than the column", "数据库操作失败", {}, QStringLiteral("第一行"), QString(300, u'名')},
        {"largest number not a number", "ABC", QStringLiteral("insert into stat_result(result_no) values ('ABC')")},
        {"largest number at the limit", "2147483647",
         QStringLiteral("insert into stat_result(result_no) values ('2147483647')")},
        {"the number taken from a second desk", "违反唯一性约束", raced, QStringLiteral("第一行"),
         QStringLiteral("流通统计"), true},
        {"the commit refused", "数据库操作失败", commitRefused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The set-up is committed as one step before the save begins. The second desk also depends
        // on that commit, since another connection cannot see stat_result_base until then.
        exec(QStringLiteral("begin"));
        if (!c.setup.isEmpty())
            exec(c.setup);
        exec(QStringLiteral("commit"));
        // runOn answers the error text, so an empty string means that the second desk's insert
        // went through.
        if (c.other)
            ASSERT_EQ(testsupport::runOn(otherDesk(), QStringLiteral(
                          "insert into stat_result_base(result_no) values ('0000000005')")), QString());
        // Both counts go into one string, such as 1/0 for a header planted by the set-up without
        // details. It is taken after the set-up, so planted rows are not mistaken for rows of the
        // save.
        const QString before = scalar(QStringLiteral("select count(*) || '/' || (select count(*) from stat_result_detl) "
                                                     "from stat_result"));
        table(3, 3);
        frmFlexPrint *w = report(c.app);
        w->lblInfo(1)->setText(c.caption1);
        // Cleared after the window is built, so that the boxes looked at below come from the save
        // alone.
        platform::seam::clear();
        w->menuSave->trigger();
        const auto &boxes = platform::seam::shownBoxes();
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_TRUE(boxes.back().text.contains(QString::fromUtf8(c.shown))) << boxes.back().text.toStdString();
        EXPECT_EQ(boxes.back().icon, platform::BoxIcon::Error);
        EXPECT_FALSE(testsupport::boxTexts().contains(QStringLiteral("保存完毕！")));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) || '/' || (select count(*) from stat_result_detl) "
                                        "from stat_result")), before);
        EXPECT_FALSE(basLibCommon::gblnInTrans);
        frmFlexPrint::unload();
        // The view has to go first, because it occupies the name the table gets back. Only then do
        // the deletes below reach result 0000000005, which the view kept out of sight.
        if (c.other)
            exec(QStringLiteral("drop view stat_result; alter table stat_result_base rename to stat_result"));
        // Most cases plant neither trigger, and raising the message level to warning keeps the
        // server's notices about missing ones quiet. Details are deleted before headers, since a
        // detail row needs its header. The trigger functions stay, which does no harm here because
        // each is created by one case only.
        exec(QStringLiteral("set client_min_messages = warning; drop trigger if exists zz_fail on stat_result_detl; "
                            "drop trigger if exists zz_refuse on stat_result; delete from stat_result_detl; "
                            "delete from stat_result"));
    }
}

TEST_F(StatResultTest, TwentyThousandRowsGoInAFewDozenTripsAndAFailureInABatchStoresNothing)
{
    table(20000, 3);
    // Quotes and a separator in row 5 and a cell of 4000 characters in row 6 go out among plain
    // rows, so the comparison below also covers text that needs escaping and a statement far
    // longer than its neighbours.
    gvarPrtData.set(5, 2, QStringLiteral("It's \"引号\" a|+|b"));
    gvarPrtData.set(6, 1, QString(4000, u'长'));
    frmFlexPrint *w = report();
    // The counter is read just before the save and only the difference counts, so loading the
    // report is left out. Fewer than 40 trips for 20,001 detail rows means over 500 rows a trip on
    // average.
    const long trips = basLibCommon::RoundTrips();
    w->menuSave->trigger();
    EXPECT_LT(basLibCommon::RoundTrips() - trips, 40);
    EXPECT_TRUE(testsupport::boxTexts().contains(QStringLiteral("保存完毕！")));
    const QString no = scalar(QStringLiteral("select max(result_no) from stat_result"));
    EXPECT_EQ(scalar(QStringLiteral("select colcount || '/' || rowcount from stat_result where result_no = '%1'").arg(no)),
              QStringLiteral("3/20000"));
    // one subtransaction wrote the whole save, not one per row: each writer leaves its xid in xmin
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct w) from (select xmin::text w from stat_result where result_no = "
                                    "'%1' union all select xmin::text from stat_result_detl where result_no = '%1') x")
                         .arg(no)),
              QStringLiteral("1"));
    const QStringList rows = details(no);
    ASSERT_EQ(rows.size(), 20001);
    for (int k = 1; k <= 20001; ++k) {
        // k is the row_no: 1 stands for the titles, and k = 2 for data row 1, hence k - 1 in
        // gvarPrtData.
        QStringList cells;
        for (int j = 1; j <= 3; ++j)
            cells << (k == 1 ? QStringLiteral("列%1").arg(j) : gvarPrtData.text(k - 1, j));
        // Stops at the first row that differs, as one shifted row would otherwise report thousands
        // of failures; the text is cut to 80 characters because of the long cell.
        if (rows[k - 1] != QString::number(k) + u':' + cells.join(QStringLiteral("|+|"))) {
            ADD_FAILURE() << "row " << k << ": " << rows[k - 1].left(80).toStdString();
            break;
        }
    }
    frmFlexPrint::unload();

    // call 1,537 of the second batch fails: its error is shown and nothing of the save stays
    exec(QStringLiteral(
        "create function zz_fail() returns trigger language plpgsql as $$ begin "
        "if new.row_no = 1537 then raise exception 'no room for row %', new.row_no; end if; return new; end $$; "
        "create trigger zz_fail before insert on stat_result_detl for each row execute function zz_fail()"));
    // The first save is still stored, so the counts start at 1/20001 and have to stay there. The
    // failed save may neither add to them nor take that result away.
    const QString before = scalar(QStringLiteral("select count(*) || '/' || (select count(*) from stat_result_detl) "
                                                 "from stat_result"));
    table(3000, 3);
    w = report();
    platform::seam::clear();
    w->menuSave->trigger();
    const auto &boxes = platform::seam::shownBoxes();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.back().text.contains(QStringLiteral("数据库操作失败"))) << boxes.back().text.toStdString();
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) || '/' || (select count(*) from stat_result_detl) "
                                    "from stat_result")), before);
}

// An error nobody foresaw while the detail rows go out (here thrown on the way to the server) is shown,
// and the save leaves no transaction open and nothing stored, whichever trip it ends: the first, one in
// the middle after a thousand rows were written, or the last.
TEST_F(StatResultTest, AnUnforeseenErrorAtAnyDetailRowRollsTheSaveBack)
{
    table(2500, 2);  // detail rows 1 to 2501, three trips
    for (const int failing : {1, 1500, 2501}) {
        SCOPED_TRACE(failing);
        // The row number is matched together with the comma after it, so 1 does not also match
        // 1500. The header number before it may be any digits.
        const QRegularExpression call(QStringLiteral("^CALL insert_stat_result_detl\\('\\d+',%1,").arg(failing));
        basLibCommon::SetStatementObserver([&](const QString &sql) {
            if (call.match(sql).hasMatch())
                throw std::runtime_error("unforeseen");
        });
        frmFlexPrint *w = report();
        platform::seam::clear();
        w->menuSave->trigger();
        // The observer holds a reference to call, which ends with this pass of the loop, and the
        // queries below also go to the server. It has to be removed before either matters.
        basLibCommon::SetStatementObserver({});
        const auto &boxes = platform::seam::shownBoxes();
        // Exactly one box: the error itself, with no success message and no second error from
        // rolling back.
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.back().text, QStringLiteral("unforeseen"));
        EXPECT_EQ(boxes.back().icon, platform::BoxIcon::Error);
        EXPECT_FALSE(basLibCommon::gblnInTrans);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) || '/' || (select count(*) from stat_result_detl) "
                                        "from stat_result")), QStringLiteral("0/0"));
        frmFlexPrint::unload();
    }
    // and the next save stores the whole report
    frmFlexPrint *w = report();
    w->menuSave->trigger();
    EXPECT_TRUE(testsupport::boxTexts().contains(QStringLiteral("保存完毕！")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) || '/' || (select count(*) from stat_result_detl) "
                                    "from stat_result")), QStringLiteral("1/2501"));
}

TEST_F(StatResultTest, DetailProcedureWritesOneRowAndRaisesForTheCallerToRollBack)
{
    exec(QStringLiteral("insert into stat_result(result_no) values ('0000000001')"));
    // Both calls succeed and the caller's rollback still removes them, so the procedure does not
    // commit on its own.
    exec(QStringLiteral("begin; call insert_stat_result_detl('0000000001', 1, 'a|+|b'); "
                        "call insert_stat_result_detl('0000000001', 2, ''); rollback"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from stat_result_detl")), QStringLiteral("0"));
    // Row 2 can be written again because the first one was rolled back. An empty text is stored as
    // NULL.
    exec(QStringLiteral("call insert_stat_result_detl('0000000001', 2, '')"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from stat_result_detl where row_text is null")), QStringLiteral("1"));
    // In turn: a row number already used by the call above, a result without a header, an empty
    // result number and no row number. Each has to answer an error text.
    for (const char *bad : {"call insert_stat_result_detl('0000000001', 2, 'again')",
                            "call insert_stat_result_detl('0000000009', 1, 'no header')",
                            "call insert_stat_result_detl('', 1, 'no number')",
                            "call insert_stat_result_detl('0000000001', null, 'no row')"})
        EXPECT_NE(testsupport::runOn(otherDesk(), QString::fromUtf8(bad)), QString()) << bad;
}

// The window as an operator drives it: the column set-up, a layout saved and applied to other rows,
// a text export and a saved result, each through its menu item.
TEST_F(StatResultTest, TheOutputCommandsThroughTheRealMenus)
{
    table(3, 3);
    frmFlexPrint *w = report(QStringLiteral("书刊借阅"));
    // Captures w by reference, so after w is set to the second window the same helper finds that
    // window's menu items.
    auto menuItem = [&](const char *name) { return w->findChild<QAction *>(QLatin1String(name)); };
    const QString exported = home() + QStringLiteral("/DOC/借阅.txt");
    // Runs once ShowReport has opened the preview. ShowReport does not return until the window
    // closes, so everything the operator does has to be queued beforehand.
    platform::seam::queueDialog([&](QDialog *) {
        // Queued inside the outer handler, before menuChan is triggered: the trigger opens the
        // column set-up and comes back only when that is closed.
        platform::seam::queueDialog([](QDialog *d) {
            auto *c = qobject_cast<frmFlexPrtCustom *>(d);
            ASSERT_NE(c, nullptr);
            // Set-up row 2 stands for column 2 of the grid; clearing its check mark hides that
            // column, as checked after the trigger.
            c->grdSetup->setChecked(2, 3, false);
            c->cmdOK->click();
        });
        menuItem("menuChan")->trigger();
        EXPECT_TRUE(w->grdOrder->colHidden(2));
        menuItem("menuCustom1")->trigger();
        // Closes the preview and lets ShowReport return. The window is gone after that, so w may
        // not be used until report() sets it again.
        w->reject();
    });
    frmFlexPrint::ShowReport();
    EXPECT_FALSE(frmFlexPrint::exists());
    EXPECT_TRUE(QFile::exists(home() + QStringLiteral("/CFG/打印配置2/书刊借阅.txt")));

    table(5, 3);
    w = report(QStringLiteral("书刊借阅"));
    platform::seam::queueDialog([&](QDialog *) {
        // The new window has five rows instead of three, but the same report name, under which the
        // layout file was saved. Applying it has to hide column 2 before the export and the save
        // run.
        menuItem("menuCustom2")->trigger();
        platform::seam::queueDialog([&](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            ASSERT_NE(fd, nullptr);
            fd->selectFile(exported);
            d->accept();
        });
        menuItem("menuExp01")->trigger();
        menuItem("menuSave")->trigger();
        w->reject();
    });
    frmFlexPrint::ShowReport();
    EXPECT_TRUE(testsupport::boxTexts().contains(QStringLiteral("保存完毕！")));
    QFile f(exported);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = platform::fromGbk(f.readAll()).split(QStringLiteral("\r\n"));
    // The heading is at index 8 and the five data rows at 9 to 13, so at least 14 lines are needed
    // before lines[13] may be read.
    ASSERT_GE(lines.size(), 14);
    EXPECT_EQ(lines[8], QStringLiteral("列1|列3"));
    EXPECT_EQ(lines[13], QStringLiteral("5-1|5-3"));
    // With the layout applied the column count is 2, and the last data row, 5, is found under
    // row_no 6 because the titles take 1.
    EXPECT_EQ(scalar(QStringLiteral("select colcount || '/' || rowcount from stat_result")), QStringLiteral("2/5"));
    EXPECT_EQ(scalar(QStringLiteral("select row_text from stat_result_detl where row_no = 6")), QStringLiteral("5-1|+|5-3"));
}

}
