// The export column editor and the target dialogs, through their own controls.
#include "controls/spreadsheet.h"
#include "exportfixture.h"
#include "exports/expdb.h"
#include "exports/frmExportField.h"
#include "exports/frmExpTargets.h"
#include "runtime/marc/marcidxpara.h"

#include <QAction>
#include <QComboBox>
#include <QRadioButton>

using namespace exporttest;
using namespace basExport;

namespace {

// Drives the export column editor and the target choosers through their own buttons and cells,
// then reads what they leave in the shared export globals. The fixture swaps in a small set of
// index groups before each test and puts the previous ones back after it. A confirmed editor fills
// gudtExpCols and glngExpColCount; the choosers set gstrExpFile and gstrExpTable, which the table
// chooser in turn reads. File picks and box answers are queued before the click that needs them,
// and box texts pile up until platform::seam::clear(), so cases that count boxes clear first.
class ExportDialogs : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // The groups are program-wide, so both formats are saved here for TearDown.
        for (int f = 0; f < 2; ++f)
            m_groups[f] = basBMFunc::gudtIdxGroup[f];
        m_max = basBMFunc::gintIdxGroupMax;
        // the editor offers the groups of format 1; those of format 0 must not show
        basBMFunc::gudtIdxGroup[1] = {{QStringLiteral("01"), {}, QStringLiteral("题名")},
                                      {QStringLiteral("02"), {}, QString()},
                                      {QStringLiteral("03"), {}, QStringLiteral("责任者")}};
        // The names differ from those of format 1, so a list built from the wrong format would
        // show 正题名 or 主题词 and fail the list check.
        basBMFunc::gudtIdxGroup[0] = {{QStringLiteral("01"), {}, QStringLiteral("正题名")},
                                      {QStringLiteral("02"), {}, QStringLiteral("主题词")}};
        // The limit is the highest index, not the count: 2 covers entries 0 to 2, and the third
        // entry, 责任者, is expected in the list.
        basBMFunc::gintIdxGroupMax = 2;
        glngExpMarcInfoCount = 0;
    }
    void TearDown() override
    {
        // Put back before the base fixture ends, in the reverse order of SetUp.
        for (int f = 0; f < 2; ++f)
            basBMFunc::gudtIdxGroup[f] = m_groups[f];
        basBMFunc::gintIdxGroupMax = m_max;
        ExportTest::TearDown();
    }
    // A new row of the editor (at the active row, which it becomes) with its texts.
    static void addRow(frmExportField &f, const QString &title, const QString &cn, const QString &us)
    {
        f.button(QStringLiteral("New"))->trigger();
        // Read after New, because the new row pushes the active one down: a second call gets row 1
        // again and the first row becomes row 2.
        const int r = f.spdExp->activeRow();
        // The sheet takes the column before the row. Columns 2 and 3 are lists and keep their
        // first entry, so a caller wanting an index group has to pick it afterwards.
        f.spdExp->setText(1, r, title);
        f.spdExp->setText(4, r, cn);
        f.spdExp->setText(5, r, us);
    }
    QVector<basBMFunc::MarcIdxGroup> m_groups[2];
    int m_max = 0;
};
}

// One sheet goes through the whole sequence, so each step relies on the row order the steps before
// it left.
TEST_F(ExportDialogs, ColumnEditorRowsTheirListsAndLocks)
{
    frmExportField f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("导出"));
    EXPECT_EQ(f.spdExp->maxRows(), 0);

    // Delete and Up on an empty sheet change nothing.
    f.button(QStringLiteral("Delete"))->trigger();
    f.button(QStringLiteral("Up"))->trigger();
    EXPECT_EQ(f.spdExp->maxRows(), 0);

    // The blanks around the name stay in the sheet through the moves below; they go when OK is
    // clicked.
    addRow(f, QStringLiteral(" title "), QStringLiteral("200a"), QStringLiteral("245a"));
    EXPECT_EQ(f.spdExp->comboItems(2, 1), QStringList({QStringLiteral("MARC信息")}));
    // The group 02 has no name and is left out, so 自定义, 题名 and 责任者 stand at positions 0, 1 and 2.
    EXPECT_EQ(f.spdExp->comboItems(3, 1), QStringList({QStringLiteral("自定义"), QStringLiteral("题名"), QStringLiteral("责任者")}));
    // A new row starts on 自定义, which is why its subfield cells are open for typing.
    EXPECT_EQ(f.spdExp->comboIndex(2, 1), 0);
    EXPECT_EQ(f.spdExp->comboIndex(3, 1), 0);
    for (int c = 3; c <= 5; ++c)
        EXPECT_TRUE(f.isOpen(c, 1)) << c;

    // The new row comes in at the active row. An index group closes the subfield cells.
    addRow(f, QStringLiteral("author"), QString(), QString());
    EXPECT_EQ(f.spdExp->text(1, 1), QStringLiteral("author"));
    // The pick is set first and the handler called after it, so the handler finds 责任者 when it
    // decides on the locks.
    f.spdExp->setComboIndex(3, 1, 2);
    f.spdExp_ComboSelChange(3, 1);
    EXPECT_FALSE(f.isOpen(4, 1));
    EXPECT_FALSE(f.isOpen(5, 1));
    // Closing a cell also turns its text white, which a check of the lock alone would miss.
    EXPECT_EQ(f.spdExp->foreColor(4, 1), 0xFFFFFFu);

    // Up on row 1 and Down on the last row change nothing; Up swaps texts, picks and locks.
    f.button(QStringLiteral("Up"))->trigger();
    // The author row was inserted at row 1 and is still active, so there is no row above to swap
    // with.
    EXPECT_EQ(f.spdExp->text(1, 1), QStringLiteral("author"));
    f.spdExp->setActiveCell(1, 2);
    f.button(QStringLiteral("Down"))->trigger();
    EXPECT_EQ(f.spdExp->activeRow(), 2);
    EXPECT_EQ(f.spdExp->text(1, 2), QStringLiteral(" title "));
    f.button(QStringLiteral("Up"))->trigger();
    // The active cell follows the moved row, so a further Up would go on with the same row.
    EXPECT_EQ(f.spdExp->activeRow(), 1);
    EXPECT_EQ(f.spdExp->text(1, 1), QStringLiteral(" title "));
    // The author row took its pick and its closed cells along to row 2. Had the locks stayed
    // behind, the title row could no longer be edited.
    EXPECT_EQ(f.spdExp->comboIndex(3, 2), 2);
    EXPECT_FALSE(f.isOpen(4, 2));
    EXPECT_TRUE(f.isOpen(4, 1));

    // OK: names trimmed and upper-cased; the group row's subfields are blanks, unchecked.
    glngExpColCount = 7;
    f.cmdOK->click();
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The old count of 7 must be replaced by the number of rows. The test stops here if it is not,
    // since both entries are read below.
    ASSERT_EQ(glngExpColCount, 2);
    EXPECT_EQ(gudtExpCols[0].Name, QStringLiteral("TITLE"));
    // Group 0 is the 自定义 entry, the case in which the typed subfields count.
    EXPECT_EQ(gudtExpCols[0].Group, 0);
    EXPECT_EQ(gudtExpCols[0].Col, 0);
    EXPECT_EQ(gudtExpCols[0].CnMarc, QStringLiteral("200a"));
    EXPECT_EQ(gudtExpCols[0].UsMarc, QStringLiteral("245a"));
    EXPECT_EQ(gudtExpCols[1].Name, QStringLiteral("AUTHOR"));
    EXPECT_EQ(gudtExpCols[1].Group, 2);
    // Four blanks stand in for the subfields of a group row. Its cells were empty, which on a 自定义
    // row would have been refused.
    EXPECT_EQ(gudtExpCols[1].CnMarc, QStringLiteral("    "));
}

TEST_F(ExportDialogs, ColumnEditorChecksSubfieldsAndTheNumberOfRows)
{
    // Both subfields must be four characters long. The refused cases have an empty, a
    // three-character and a five-character text, on either side.
    const struct {
        QString cn, us;
        bool ok;
    } cases[] = {
        {QStringLiteral("200a"), QStringLiteral("245a"), true},
        {QStringLiteral("abcd"), QStringLiteral("wxyz"), true},  // only the length is tested
        {QString(), QStringLiteral("245a"), false},
        {QStringLiteral("200"), QStringLiteral("245a"), false},
        {QStringLiteral("200a"), QStringLiteral("245ab"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.cn + u'/' + c.us));
        // Boxes of the case before would otherwise be counted again.
        platform::seam::clear();
        // No case can yield 9 columns from one row, so a 9 afterwards shows that the refused OK
        // wrote nothing.
        glngExpColCount = 9;
        frmExportField f;
        addRow(f, QStringLiteral("x"), c.cn, c.us);
        f.cmdOK->click();
        if (c.ok) {
            EXPECT_TRUE(testsupport::boxTexts().isEmpty());
            EXPECT_EQ(glngExpColCount, 1);
        } else {
            EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("输入的不是正确的MARC子字段")}));
            EXPECT_NE(f.result(), QDialog::Accepted);
            EXPECT_EQ(glngExpColCount, 9);
        }
    }

    // An empty sheet confirms no columns; more than 51 rows are refused.
    {
        frmExportField f;
        f.cmdOK->click();
        // The count was still 9 from the last refused case, so the 0 is written by this OK.
        EXPECT_EQ(glngExpColCount, 0);
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    platform::seam::clear();
    frmExportField f;
    // Each of the 52 rows is valid by itself, so the one box can only be about their number.
    for (int i = 0; i < 52; ++i)
        addRow(f, QStringLiteral("c%1").arg(i), QStringLiteral("200a"), QStringLiteral("245a"));
    f.cmdOK->click();
    EXPECT_EQ(testsupport::boxTexts().size(), 1);
    EXPECT_NE(f.result(), QDialog::Accepted);
    // Still the 0 of the empty sheet: a refusal leaves the count alone.
    EXPECT_EQ(glngExpColCount, 0);
}

TEST_F(ExportDialogs, FileChoosersKeepOpenOnCancelAskBeforeAnExistingTextFileAndCreateDatabases)
{
    gstrExpFile = QStringLiteral("before");

    // A cancelled file dialog keeps the chooser open and the path unchanged.
    {
        // No file is queued, so the save dialog ends as cancelled.
        frmExp2File d;
        d.cmdOK->click();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(gstrExpFile, QStringLiteral("before"));
    }

    // An existing text file: "WCF011"; Cancel keeps the chooser open, OK takes the path, file untouched.
    const QString txt = file(QStringLiteral("out.txt"));
    {
        // The block closes the file, and so writes it out, before the chooser looks at it.
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    // Cancel (2) has to come before OK (1): once OK has stored the path, gstrExpFile no longer
    // reads "before".
    for (int answer : {2, 1}) {
        platform::seam::clear();
        frmExp2File d;
        d.optFile[2]->click();
        SaveDialogSeen seen;
        pickFile(txt, 1, &seen);
        // Both the file and the answer are queued ahead, because the click runs through both
        // dialogs before it returns.
        platform::seam::queueBoxAnswer(answer);
        d.cmdOK->click();
        EXPECT_EQ(seen.title, QStringLiteral("保存结果集到文本文件"));
        EXPECT_EQ(testsupport::boxTexts(), QStringList({msg(QStringLiteral("WCF011"))}));
        EXPECT_EQ(d.result() == QDialog::Accepted, answer == 1);
        EXPECT_EQ(gstrExpFile, answer == 1 ? txt : QStringLiteral("before"));
    }
    // OK on the question only records the path; the chooser itself does not empty the file.
    EXPECT_EQ(bytes(txt), QByteArray("keep"));

    // A new database file is made; where it cannot be, the reason is shown and the chooser closes.
    const QString db = file(QStringLiteral("new.db"));
    {
        platform::seam::clear();
        frmExpAccessFile d;
        EXPECT_TRUE(d.optFile[0]->isChecked());
        SaveDialogSeen seen;
        pickFile(db, 1, &seen);
        d.cmdOK->click();
        EXPECT_EQ(seen.filters, QStringList({QStringLiteral("SQLite数据库文件(*.db)")}));
        EXPECT_EQ(gstrExpFile, db);
        // No entry in sqlite_master means a readable database without tables.
        EXPECT_EQ(sqliteRows(db, QStringLiteral("SELECT count(*) FROM sqlite_master")), QStringList({QStringLiteral("0")}));
    }
    // The first path lies in a folder that does not exist; the second is the database made above,
    // which may not be created over.
    for (const QString &bad : {file(QStringLiteral("no/such/x.db")), db}) {
        SCOPED_TRACE(qPrintable(bad));
        platform::seam::clear();
        gstrExpFile = QStringLiteral("before");
        frmExp2File d;
        pickFile(bad);
        d.cmdOK->click();
        EXPECT_EQ(testsupport::boxTexts().size(), 1);
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(gstrExpFile, QStringLiteral("before"));
    }
}

TEST_F(ExportDialogs, TableChooserListsTablesAndCreatesOneFromTheColumnEntries)
{
    const QString path = file(QStringLiteral("t.db"));
    QString error;
    ASSERT_TRUE(ExpDb::Create(path, &error));
    // AUTOINCREMENT makes SQLite add its own table sqlite_sequence. The list expected below is
    // without it.
    sqliteExec(path, QStringLiteral("CREATE TABLE B(x); CREATE TABLE A(y); CREATE TABLE s(id INTEGER PRIMARY KEY AUTOINCREMENT);"
                                    "INSERT INTO s VALUES(NULL)"));
    gstrExpFile = path;
    gstrExpTable.clear();
    gudtExpCols[0] = {QStringLiteral("书名"), 1};
    gudtExpCols[1] = {QStringLiteral("作者"), 2};
    glngExpColCount = 2;

    {
        frmExpAccessTable d;
        // The dialog is never shown, so isVisible() would be false for both fields; isHidden()
        // tells which one was hidden on purpose.
        EXPECT_FALSE(d.txtTable->isHidden());
        EXPECT_TRUE(d.cboTable->isHidden());
        d.optTable[1]->click();
        d.optTable[1]->click();  // twice: listed once
        EXPECT_TRUE(d.txtTable->isHidden());
        QStringList listed;
        for (int i = 0; i < d.cboTable->count(); ++i)
            listed << d.cboTable->itemText(i);
        // The order is that of creation, not of the alphabet: B was made before A.
        EXPECT_EQ(listed, QStringList({QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("s")}));
        EXPECT_EQ(d.cboTable->currentText(), QStringLiteral("B"));
        d.cmdOK->click();
        EXPECT_EQ(gstrExpTable, QStringLiteral("B"));
    }
    {
        frmExpAccessTable d;
        d.txtTable->setText(QStringLiteral("  new one "));
        d.cmdOK->click();
        // The outer blanks go and the letters become capitals, while the blank inside the name
        // stays.
        EXPECT_EQ(gstrExpTable, QStringLiteral("NEW ONE"));
        // The new table takes its columns from the names in gudtExpCols, in their order.
        EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT name FROM pragma_table_info('NEW ONE')")),
                  QStringList({QStringLiteral("书名"), QStringLiteral("作者")}));
    }

    // A file that cannot be listed: the reason is shown and the list stays empty.
    platform::seam::clear();
    const QString text = file(QStringLiteral("plain.db"));
    {
        // Closed at the end of the block, so the text is on disk before the chooser tries to read
        // it as a database.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("plain text, not a database, long enough to have a header's worth of bytes in it........");
    }
    gstrExpFile = text;
    frmExpAccessTable d;
    d.optTable[1]->click();
    EXPECT_EQ(testsupport::boxTexts().size(), 1);
    EXPECT_EQ(d.cboTable->count(), 0);
    // Set just before OK, so that any write to the name would show. With an empty list there is no
    // table to take and the chooser stays open.
    gstrExpTable = QStringLiteral("kept");
    d.cmdOK->click();
    EXPECT_EQ(gstrExpTable, QStringLiteral("kept"));
    EXPECT_NE(d.result(), QDialog::Accepted);
}
