// The report preview's grid saved as a workbook and copied into a table of a database file.
#include "controls/flexgrid.h"
#include "exportfixture.h"
#include "keyentry.h"
#include "exports/expdb.h"
#include "press.h"

#include <QApplication>
#include <QListWidget>
#include <QProgressBar>
#include <QSet>
#include <QTest>
#include <QTimer>

using namespace exporttest;
using controls::FlexGrid;

namespace {

// Laid out as the preview's grid: two fixed rows, column 0 (record numbers) hidden.
std::unique_ptr<FlexGrid> reportGrid()
{
    auto g = std::make_unique<FlexGrid>();
    g->setCols(4);
    g->setRows(5);
    g->setFixedRows(2);
    // The headings 书名/题名 and 作 者 hold characters the database copy changes: its columns are 书名_题名
    // and 作者. Record 11 lacks an author, and record 12 has nothing but its hidden number, which
    // gives an empty workbook row and no database row.
    const QStringList rows[] = {
        {QStringLiteral("记录号"), QStringLiteral("书名/题名"), QStringLiteral("作 者"), QStringLiteral("金额")},
        {QString(), QString(), QString(), QString()},
        {QStringLiteral("11"), QStringLiteral("It's"), QString(), QStringLiteral("1.50")},
        {QStringLiteral("12"), QString(), QString(), QString()},
        {QStringLiteral("13"), QStringLiteral("中文"), QStringLiteral("李四"), QStringLiteral("20.00")},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            g->setText(r, c, rows[r][c]);
    g->setColHidden(0, true);
    // The type does not suit amounts such as 1.50; it is there to be compared before and after an
    // export.
    g->setColDataType(3, FlexGrid::TypeBoolean);
    return g;
}

// Two fixed rows over rows numbered titles.
std::unique_ptr<FlexGrid> numberedGrid(int rows)
{
    auto g = std::make_unique<FlexGrid>();
    g->setCols(2);
    g->setRows(rows + 2);
    g->setFixedRows(2);
    g->setText(0, 0, QStringLiteral("序号"));
    g->setText(0, 1, QStringLiteral("题名"));
    // Row r carries number r - 1: the first data row, 2, holds 1 and 书1.
    for (int r = 2; r < rows + 2; ++r) {
        g->setText(r, 0, QString::number(r - 1));
        g->setText(r, 1, QStringLiteral("书%1").arg(r - 1));
    }
    return g;
}

// A snapshot of the column types, compared with a later one to see that an export put them back.
QVector<int> types(const FlexGrid &g)
{
    QVector<int> out;
    for (int c = 0; c < g.cols(); ++c)
        out << g.colDataType(c);
    return out;
}

// Wraps the two grid exports with fixed titles and no parent window. Both run their dialogs inside
// the call, so the tests queue their picks before calling.
class GridExport : public ExportTest {
protected:
    void toExcel(FlexGrid *g)
    {
        basExport::ExportGridToExcel(g, nullptr, QStringLiteral("第一行 第二行"), QStringLiteral("借阅统计"));
    }
    void toDatabase(FlexGrid *g) { basExport::ExportGridToAccess(g, 2, nullptr); }
};
}

// The same grid is saved, then fails to save, then is cancelled, and has to be unchanged after
// each run for the next one to mean anything.
TEST_F(GridExport, WorkbookGetsTitleLinesAndHeaderRowsAndTheGridStaysAsItWas)
{
    auto g = reportGrid();
    const QVector<int> before = types(*g);

    const QString path = file(QStringLiteral("report.xlsx"));
    SaveDialogSeen seen;
    pickFile(path, 1, &seen);
    // Six rows come out of the grid's five: the title, the text line, the headings and the three
    // records. The empty second heading row gives none, while the empty record 12 keeps its place
    // as an empty row.
    toExcel(g.get());
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("导出到Excel完成！")}));
    EXPECT_EQ(seen.title, QStringLiteral("保存到Excel文件"));
    EXPECT_EQ(seen.filters, QStringList({QStringLiteral("Microsoft Excel文件 (*.xlsx)")}));
    EXPECT_EQ(seen.defaultSuffix, QStringLiteral("xlsx"));
    // Column 0 is hidden: the title has no blank after it, and each visible column's neighbour cell
    // holds one.
    EXPECT_EQ(readWorkbook(path),
              (QVector<QStringList>{{QStringLiteral("借阅统计"), QStringLiteral(" "), QStringLiteral(" ")},
                                    {QStringLiteral("第一行 第二行"), QStringLiteral(" "), QStringLiteral(" ")},
                                    {QStringLiteral("书名/题名"), QStringLiteral("作 者"), QStringLiteral("金额")},
                                    {QStringLiteral("It's"), QString(), QStringLiteral("1.50")},
                                    {},
                                    {QStringLiteral("中文"), QStringLiteral("李四"), QStringLiteral("20.00")}}));
    // The title lines do not stay in the grid, and the first record is back at row 2.
    EXPECT_EQ(g->rows(), 5);
    EXPECT_EQ(g->text(2, 1), QStringLiteral("It's"));
    EXPECT_EQ(types(*g), before);

    // A failed save: the rows go again, the types come back, the reason is shown and logged.
    platform::seam::clear();
    // Taken just before the failing save, so that the check is for one more line whatever the log
    // held already.
    const int logged = logLines().size();
    pickFile(file(QStringLiteral("no/such/folder/report.xlsx")));
    toExcel(g.get());
    ASSERT_EQ(testsupport::boxTexts().size(), 1);
    EXPECT_TRUE(testsupport::lastBoxText().startsWith(QStringLiteral("导出到Excel错误！")));
    // Longer than the fixed words alone, so a reason follows them. Its wording is left open.
    EXPECT_GT(testsupport::lastBoxText().size(), QStringLiteral("导出到Excel错误！").size());
    EXPECT_EQ(logLines().size(), logged + 1);
    EXPECT_EQ(g->rows(), 5);
    EXPECT_EQ(g->text(4, 2), QStringLiteral("李四"));
    EXPECT_EQ(types(*g), before);

    // Cancel: nothing written or said, the types as they were.
    platform::seam::clear();
    // No file is queued this time, so the save dialog counts as cancelled.
    toExcel(g.get());
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
    EXPECT_EQ(types(*g), before);
}

// The cases share one grid and one database file and build on each other: the tables LOANS, SHORT,
// NEEDY and EMPTY are added in turn, and the grid loses its rows near the end.
TEST_F(GridExport, RowsGoIntoANewTableOrFailAtAnExistingTablesMissingColumn)
{
    auto g = reportGrid();
    const QString path = file(QStringLiteral("report.db"));
    SaveDialogSeen seen;
    pickFile(path, 1, &seen);
    int progressMax = -1;
    scriptTable([&](basExport::ExpTableDialog *t) {
        // The progress bar stays hidden until the copy starts.
        EXPECT_FALSE(static_cast<basExport::frmExp2Table *>(t)->prgExp->isVisibleTo(t));
        t->txtTable->setText(QStringLiteral("loans"));
        t->cmdOK->click();
        // The click returns after the copy, while the dialog still exists, so the bar can be read
        // here.
        progressMax = static_cast<basExport::frmExp2Table *>(t)->prgExp->maximum();
    });
    toDatabase(g.get());
    EXPECT_EQ(seen.title, QStringLiteral("保存到SQLite数据库文件"));
    EXPECT_EQ(seen.filters, QStringList({QStringLiteral("SQLite数据库文件(*.db)")}));
    EXPECT_EQ(seen.defaultSuffix, QStringLiteral("db"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("数据导出完毕!")}));
    // All three data rows count towards the bar, the empty record 12 included, although two rows
    // are written.
    EXPECT_EQ(progressMax, 3);
    // An empty cell is stored as null, not as an empty text.
    EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT * FROM LOANS ORDER BY rowid")),
              QStringList({QStringLiteral("It's|<null>|1.50"), QStringLiteral("中文|李四|20.00")}));

    // An existing table without "作者": the first row that has an author fails; the rows before stay.
    platform::seam::clear();
    // The heading 书名/题名 finds its column under the changed name, so the missing 作者 is the one
    // thing wrong with this table.
    sqliteExec(path, QStringLiteral("CREATE TABLE SHORT(\"书名_题名\" TEXT, \"金额\" TEXT)"));
    const int logged = logLines().size();
    pickFile(path);
    scriptTable([](basExport::ExpTableDialog *t) {
        // LOANS was created first and is row 0, which makes SHORT row 1.
        t->lstTable->setCurrentRow(1);
        t->cmdOK->click();
    });
    toDatabase(g.get());
    EXPECT_EQ(testsupport::boxTexts(), QStringList({msg(QStringLiteral("ECM206")) + QStringLiteral("\n表中没有“作者”列")}));
    EXPECT_EQ(logLines().size(), logged + 1);
    // Record 11 has no author, so the missing column does not matter to it and it goes in. Record
    // 13 has 李四 and fails, and the earlier row is not taken back.
    EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT * FROM SHORT")), QStringList({QStringLiteral("It's|1.50")}));

    // An author the table requires and the first row leaves empty: said in the same words.
    platform::seam::clear();
    // Here the column exists but may not be null, so record 11 with its empty author already
    // fails.
    sqliteExec(path, QStringLiteral("CREATE TABLE NEEDY(\"书名_题名\" TEXT, \"作者\" TEXT NOT NULL, \"金额\" TEXT)"));
    pickFile(path);
    scriptTable([](basExport::ExpTableDialog *t) {
        // Looked up by name, so the choice does not depend on how many tables the earlier cases
        // left.
        const QList<QListWidgetItem *> needy = t->lstTable->findItems(QStringLiteral("NEEDY"), Qt::MatchExactly);
        ASSERT_EQ(needy.size(), 1);
        t->lstTable->setCurrentItem(needy[0]);
        t->cmdOK->click();
    });
    toDatabase(g.get());
    EXPECT_EQ(testsupport::boxTexts(),
              QStringList({msg(QStringLiteral("ECM206")) + QStringLiteral("\n这一行数据不符合表的约束（不能为空或不能重复的列）")}));

    // A grid without data rows copies nothing and fails nothing.
    platform::seam::clear();
    // The two rows left are the fixed ones.
    g->setRows(2);
    pickFile(path);
    newTable(QStringLiteral("empty"));
    toDatabase(g.get());
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("数据导出完毕!")}));
    // The table is created although no row follows.
    EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT count(*) FROM EMPTY")), QStringList({QStringLiteral("0")}));

    // 52 visible columns: "ECM206" before any dialog.
    platform::seam::clear();
    // Column 0 is hidden, so 53 columns leave 52 visible, one more than the 51 the column editor
    // accepts.
    g->setCols(53);
    toDatabase(g.get());
    EXPECT_EQ(testsupport::boxTexts(), QStringList({msg(QStringLiteral("ECM206"))}));
    // The limit is checked before the save dialog, so the user is not asked for a file in vain.
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
}

// A long copy lets the report's window in every few milliseconds and moves its bar then, not for
// every row; the report closed meanwhile ends the copy, keeping what was written.
TEST_F(GridExport, ALongCopyLetsTheWindowInNowAndThenAndStopsWhenTheReportCloses)
{
    const int rows = 20000;
    auto g = numberedGrid(rows);
    int ticks = 0;
    QTimer watch;
    // A timer of interval 0 fires whenever events are let in, so ticks counts how often the copy
    // did that.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] { ++ticks; });
    int moves = 0, last = -1, full = -1;
    const QString path = file(QStringLiteral("long.db"));
    pickFile(path);
    scriptTable([&](basExport::ExpTableDialog *t) {
        QProgressBar *bar = static_cast<basExport::frmExp2Table *>(t)->prgExp;
        QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
            ++moves;
            last = v;
        });
        t->txtTable->setText(QStringLiteral("long"));
        // Started right before the click and stopped right after it, so that ticks holds nothing
        // but turns during the copy.
        watch.start();
        t->cmdOK->click();
        watch.stop();
        full = bar->maximum();
    });
    toDatabase(g.get());
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("数据导出完毕!")}));
    EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT count(*) FROM LONG")), QStringList({QString::number(rows)}));
    EXPECT_GT(ticks, 0);
    // With 20000 rows the limit is 2000. Letting events in, or moving the bar, for every row would
    // give about 20000 and fail.
    EXPECT_LT(ticks, rows / 10);
    EXPECT_LT(moves, rows / 10);
    // However seldom the bar moved, its last step must still reach the end.
    EXPECT_EQ(last, full);

    // The report goes away during the copy: no box, and the rows before stay.
    platform::seam::clear();
    const QString closed = file(QStringLiteral("closed.db"));
    pickFile(closed);
    newTable(QStringLiteral("t"));
    // The unique_ptr gives up the grid, because the closer deletes it during the copy and a second
    // delete at the end of the test must not follow.
    FlexGrid *grid = g.release();
    // The delete comes at the second turn, when the copy is under way and still holds the pointer
    // it was given.
    AtTurn closer(2, [grid] { delete grid; });
    toDatabase(grid);
    closer.stop();
    EXPECT_GE(closer.turns(), 2);
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
    // An export cut short must also clear its running mark, or each later export would be refused.
    EXPECT_FALSE(basExport::Running());
    // More than none and fewer than all rows show that the copy stopped midway, not before its
    // start or after its end.
    const int kept = sqliteRows(closed, QStringLiteral("SELECT count(*) FROM T")).value(0).toInt();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, rows);
}

TEST_F(GridExport, OneExportAtATime)
{
    auto g = reportGrid();
    // While the first export waits in its save dialog, a second one is refused with a beep.
    bool secondShowedNothing = false;
    // The queued code runs while the save dialog of the first export is open, which is when the
    // second one is tried.
    platform::seam::queueDialog([&](QDialog *d) {
        // The first export's dialog is already in the list, so the test compares counts instead of
        // expecting none.
        const int dialogs = platform::seam::shownDialogs().size();
        toExcel(g.get());
        secondShowedNothing = platform::seam::shownDialogs().size() == dialogs && testsupport::boxTexts().isEmpty();
        EXPECT_TRUE(basExport::Running());
        // Ends the first export as a cancel; without it the outer call would not be finished by
        // the script.
        d->reject();
    });
    toExcel(g.get());
    EXPECT_TRUE(secondShowedNothing);
    EXPECT_FALSE(basExport::Running());
}

// The short new-table dialog: Tab never reaches the table list hidden below its edge, so the name
// typed stays; during the copy that name cannot be typed over.
TEST_F(GridExport, TheNewTableNameStaysAsTypedByTabAndDuringTheCopy)
{
    const int rows = 3000;
    auto g = numberedGrid(rows);
    const QString path = file(QStringLiteral("tab.db"));
    QString error;
    ASSERT_TRUE(basExport::ExpDb::Create(path, &error)) << qPrintable(error);
    // One existing table is enough for the dialog to open on its list, so the script has to switch
    // to the new name itself.
    sqliteExec(path, QStringLiteral("CREATE TABLE OLD(x)"));
    pickFile(path);
    QStringList met;
    QString afterTab;
    QStringList duringCopy;
    QTimer typing;
    typing.setInterval(0);
    scriptTable([&](basExport::ExpTableDialog *t) {
        // Key presses go to QApplication::focusWidget(), which needs the dialog to be the active
        // window.
        QApplication::setActiveWindow(t);
        ASSERT_TRUE(t->optTable[1]->isChecked()) << "a file with tables opens on its list";
        testsupport::clickBox(t->optTable[0]);
        t->txtTable->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(t->txtTable, QStringLiteral("mine"));
        // Each stop of the focus is noted by object name, and lstTable may not be among them:
        // choosing in the list would replace the typed name.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            met << QApplication::focusWidget()->objectName();
        }
        afterTab = t->txtTable->text();
        // Fires whenever the copy lets events in, tries to add an x to the name and notes what the
        // field then holds.
        QObject::connect(&typing, &QTimer::timeout, [&] {
            QTest::keyClicks(t->txtTable, QStringLiteral("x"));
            duringCopy << t->txtTable->text();
        });
        typing.start();
        QTest::mouseClick(t->cmdOK, Qt::LeftButton);
        typing.stop();
    });
    toDatabase(g.get());
    EXPECT_FALSE(met.contains(QStringLiteral("lstTable"))) << qPrintable(met.join(u' '));
    EXPECT_EQ(afterTab, QStringLiteral("mine"));
    ASSERT_FALSE(duringCopy.isEmpty());
    // As a set, any number of tries comes down to one entry, and a single minex would add a
    // second.
    EXPECT_EQ(QSet<QString>(duringCopy.begin(), duringCopy.end()), QSet<QString>{QStringLiteral("mine")});
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("数据导出完毕!")}));
    // The table carries the typed name in capitals and holds every row.
    EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT count(*) FROM MINE")), QStringList({QString::number(rows)}));
}

// Tab into the list of existing tables makes its first table current without choosing it: the name
// stays empty and Alt+O writes nowhere. An arrow key chooses a table, and Alt+O writes into that one.
TEST_F(GridExport, TabIntoTheTableListChoosesNoTableForAltO)
{
    auto g = numberedGrid(2);
    const QString path = file(QStringLiteral("tablist.db"));
    QString error;
    ASSERT_TRUE(basExport::ExpDb::Create(path, &error)) << qPrintable(error);
    // Both tables have the grid's columns, so either could take the rows and the row counts tell
    // which one was written to.
    sqliteExec(path, QStringLiteral("CREATE TABLE FIRST(\"序号\" TEXT, \"题名\" TEXT); "
                                       "CREATE TABLE SECOND(\"序号\" TEXT, \"题名\" TEXT)"));
    pickFile(path);
    bool reachedTheList = false;
    QString nameAfterTab, nameAfterArrow;
    // Both start as the opposite of what is expected, so a script that never ran cannot pass.
    bool okAfterTab = true, openAfterAltO = false;
    scriptTable([&](basExport::ExpTableDialog *t) {
        QApplication::setActiveWindow(t);
        ASSERT_TRUE(t->optTable[1]->isChecked());
        t->optTable[1]->setFocus(Qt::TabFocusReason);
        // Stops as soon as the list has the focus, and after eight presses at the latest, so a
        // list out of reach fails the test instead of hanging it.
        for (int i = 0; i < 8 && QApplication::focusWidget() != t->lstTable; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reachedTheList = QApplication::focusWidget() == t->lstTable;
        nameAfterTab = t->txtTable->text();
        okAfterTab = t->cmdOK->isEnabled();
        testsupport::typeKey(t, Qt::Key_O, Qt::AltModifier);
        openAfterAltO = t->isVisible();
        // Had Alt+O closed the dialog, the keys below would go to a dialog already done with.
        if (!openAfterAltO)
            return;
        // The first table is current but not chosen, so Down moves on to SECOND and, unlike Tab,
        // fills in the name.
        QTest::keyClick(t->lstTable, Qt::Key_Down);
        nameAfterArrow = t->txtTable->text();
        testsupport::typeKey(t, Qt::Key_O, Qt::AltModifier);
    });
    toDatabase(g.get());
    ASSERT_TRUE(reachedTheList);
    EXPECT_EQ(nameAfterTab, QString());
    EXPECT_FALSE(okAfterTab);
    EXPECT_TRUE(openAfterAltO);
    EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT count(*) FROM FIRST")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(nameAfterArrow, QStringLiteral("SECOND"));
    EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT count(*) FROM SECOND")), QStringList{QStringLiteral("2")});
    // A single box: the first Alt+O, with OK disabled, neither copied nor complained.
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("数据导出完毕!")}));
}

// A record row the report hides (a column a transposed report leaves out) goes into neither file.
TEST_F(GridExport, ARowTheReportHidesIsWrittenToNeitherFile)
{
    auto g = reportGrid();
    // Row 4 is record 13, the one with 中文 and 李四, which are then looked for in the files.
    g->setRowHidden(4, true);

    const QString book = file(QStringLiteral("hidden.xlsx"));
    pickFile(book, 1);
    toExcel(g.get());
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("导出到Excel完成！")}));
    QStringList written;
    for (const QStringList &row : readWorkbook(book))
        written << row.join(u'|');
    // The empty author leaves nothing between the two bars, so the record still has all three
    // visible columns.
    EXPECT_TRUE(written.contains(QStringLiteral("It's||1.50"))) << qPrintable(written.join(u'\n'));
    EXPECT_FALSE(written.join(u'\n').contains(QStringLiteral("中文"))) << qPrintable(written.join(u'\n'));

    platform::seam::clear();
    const QString db = file(QStringLiteral("hidden.db"));
    pickFile(db, 1);
    scriptTable([](basExport::ExpTableDialog *t) {
        t->txtTable->setText(QStringLiteral("loans"));
        t->cmdOK->click();
    });
    toDatabase(g.get());
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("数据导出完毕!")}));
    // Only record 11 is left: record 12 is empty and record 13 hidden.
    EXPECT_EQ(sqliteRows(db, QStringLiteral("SELECT * FROM LOANS ORDER BY rowid")), QStringList({QStringLiteral("It's|<null>|1.50")}));
    // Neither export may bring the hidden row back into view.
    EXPECT_TRUE(g->rowHidden(4));
}
