// The report preview's grid commands, caption boxes and inline editor, and the slip window's part.
#include "printfixture.h"
#include "slipfixture.h"

#include "dbfixture.h"

#include "pdftext.h"
#include "printing/frmPrtABF.h"
#include "printing/gridcommands.h"
#include "printing/slips.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QColorDialog>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using controls::FlexGrid;
using printing::GridCommands;

namespace {

// Drives the report preview through its real window: a test fills the table, opens and shows the
// window, then sends presses to the grid's viewport or triggers menu actions directly. Grid row 0
// holds the headings, row 1 the hidden titles that commands match columns by, and data starts at
// row 2, with running numbers in column 0. The commands act on the column last pressed, held in
// m_iMouseCol, so a test that triggers an action without a press has to set that member first. The
// three pointers stay null until openShown has run.
class GridCommandTest : public PrintTest
{
protected:
    frmFlexPrint *w = nullptr;
    FlexGrid *g = nullptr;
    GridCommands *cmd = nullptr;

    // Opens the window on the table (already filled) and shows it, so that presses reach the grid.
    void openShown()
    {
        // The table is read when the window opens, so changes to gvarPrtData belong before this
        // call. The pointers to the grid and its commands are taken from the window and become
        // usable here.
        w = open();
        g = w->grdOrder;
        cmd = w->gridCommands;
        w->show();
        QApplication::processEvents();
    }
    // The result is in viewport coordinates, which is why the mouse events below go to the
    // viewport and not to the view or the grid.
    QPoint cellCentre(int r, int c) const
    {
        return g->view()->visualRect(g->view()->model()->index(r, c)).center();
    }
    // Presses and releases at the same point, then runs the event loop, so that whatever the press
    // queued has happened before the test looks.
    void press(Qt::MouseButton b, const QPoint &at)
    {
        QTest::mousePress(g->view()->viewport(), b, Qt::NoModifier, at);
        QTest::mouseRelease(g->view()->viewport(), b, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    // Which pop-up the last press opened; closes it.
    QString shownPopup()
    {
        QString which;
        for (QMenu *m : {cmd->menuGrid, cmd->menuDisplay, cmd->menuLabel})
            if (m->isVisible()) {
                which = m->objectName();
                m->hide();
            }
        return which;
    }
    // The list begins with two fixed entries, 新增Marc子字段 and 自定义列. Items for deleted columns follow
    // them, so the first such item is at index 2.
    QStringList insertCaptions() const
    {
        QStringList out;
        for (QAction *a : cmd->insertItems())
            out << a->text();
        return out;
    }
    // The column whose content row (the hidden titles) reads t, -1 when none.
    int column(const QString &t) const
    {
        for (int c = 1; c < g->cols(); ++c)
            if (g->text(1, c) == t)
                return c;
        return -1;
    }
    // Cuts a column without a mouse press, by setting the member that a press would have set. A
    // titled column is hidden and moved to the end, so the columns to its right each move one
    // place to the left.
    void cutAt(int c)
    {
        cmd->m_iMouseCol = c;
        cmd->menuCut->trigger();
    }
};

TEST_F(GridCommandTest, RightPressRoutesHeadingsOfDataColumnsToTheTableMenuAndAllElseToTheDisplayMenu)
{
    fillTable(3, 3);
    openShown();
    // Three pixels above the viewport's lower edge. The assertion after it makes sure that this
    // point lies well below the last row (row 4, for three data rows), as otherwise the last case
    // would test a data cell.
    const QPoint below(cellCentre(4, 1).x(), g->view()->viewport()->height() - 3);
    ASSERT_LT(cellCentre(4, 1).y() + 20, below.y());
    // The column is expected to be stored for presses that open the display menu as well: 0 for
    // the number column, and -1 where the press hits no cell.
    const struct { const char *name; QPoint at; const char *menu; int col; } cases[] = {
        {"heading of column 2", cellCentre(0, 2), "menuGrid", 2},
        {"heading of column 1", cellCentre(0, 1), "menuGrid", 1},
        {"heading of the number column", cellCentre(0, 0), "menuDisplay", 0},
        {"data cell", cellCentre(3, 2), "menuDisplay", 2},
        {"below the rows", below, "menuDisplay", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        press(Qt::RightButton, c.at);
        EXPECT_EQ(shownPopup(), QLatin1String(c.menu));
        EXPECT_EQ(cmd->m_iMouseCol, c.col);
    }
    // a left press picks the mode: table mode on data, selection mode in the number column
    press(Qt::LeftButton, cellCentre(3, 2));
    EXPECT_EQ(g->highLight(), 0);
    press(Qt::LeftButton, cellCentre(3, 0));
    EXPECT_EQ(g->highLight(), 1);
    EXPECT_EQ(shownPopup(), QString());
}

TEST_F(GridCommandTest, AscendingThenDescendingReversesRowsAndRenumbers)
{
    fillTable(3, 2);
    // The values 10, 9 and 1 tell a numeric sort from a textual one: as text, "10" would come
    // between "1" and "9", while the test expects 1, 9, 10.
    gvarPrtData.set(1, 1, QStringLiteral("10"));
    gvarPrtData.set(2, 1, QStringLiteral("9"));
    gvarPrtData.set(3, 1, QStringLiteral("1"));
    openShown();
    // Starts at row 2, leaving out the heading and the hidden title row, which must not take part
    // in the sort. This lambda hides the fixture's column(), which looks up a title instead.
    auto column = [&](int c) {
        QStringList out;
        for (int r = 2; r < g->rows(); ++r)
            out << g->text(r, c);
        return out;
    };
    // The key in a row's data has to travel with the row. Were the cell texts sorted without it,
    // the texts would look right while the keys still read k1, k2, k3.
    auto keys = [&] {
        QStringList out;
        for (int r = 2; r < g->rows(); ++r)
            out << g->rowData(r).toString();
        return out;
    };
    cmd->m_iMouseCol = 1;
    cmd->menuAsc->trigger();
    EXPECT_EQ(column(1), QStringList({"1", "9", "10"}));
    EXPECT_EQ(keys(), QStringList({"k3", "k2", "k1"}));
    EXPECT_EQ(column(0), QStringList({"1", "2", "3"}));
    cmd->menuDesc->trigger();
    EXPECT_EQ(column(1), QStringList({"10", "9", "1"}));
    EXPECT_EQ(keys(), QStringList({"k1", "k2", "k3"}));
    EXPECT_EQ(column(0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(g->colSort(1), FlexGrid::SortDescending);

    // without running numbers column 0 goes with its rows
    frmFlexPrint::m_iAddOrder = 0;
    cmd->menuAsc->trigger();
    EXPECT_EQ(column(0), QStringList({"3", "2", "1"}));
}

TEST_F(GridCommandTest, DeletedColumnsBecomeInsertItemsAndComeBackWhereThePressWas)
{
    // Five columns give six grid columns, counting the number column. They cover the kinds that
    // deletion treats differently: three titled ones, one without a title and one with a MARC
    // title.
    fillTable(2, 5);
    gvarPrtData.set(0, 1, QStringLiteral("A"));
    gvarPrtData.set(0, 2, QStringLiteral("B"));
    gvarPrtData.set(0, 3, QStringLiteral("C"));
    gvarPrtData.set(0, 4, QString());
    gvarPrtData.set(0, 5, QStringLiteral("$200a;245a."));
    openShown();
    const int cols = g->cols();
    // The column is looked up by title before each cut, because the cut before it has shifted the
    // positions: once A is gone, B stands at column 1.
    cutAt(column("A"));
    cutAt(column("B"));
    EXPECT_EQ(insertCaptions(), QStringList({"新增Marc子字段", "自定义列", "A", "B"}));
    EXPECT_EQ(g->cols(), cols);
    for (const char *t : {"A", "B"}) {
        SCOPED_TRACE(t);
        const int c = column(t);
        // With six columns the two deleted ones have to stand at 4 or 5, behind those still shown.
        // The hidden state and the "Hide" mark are separate, and a restore has to undo both.
        EXPECT_GE(c, cols - 2);
        EXPECT_TRUE(g->colHidden(c));
        EXPECT_EQ(g->colData(c), QStringLiteral("Hide"));
    }
    // an untitled and a MARC column go for good
    cutAt(column(""));
    cutAt(column("$200a;245a."));
    // The grid now has four columns: the number column, C, and the hidden A and B. The item list
    // still has four entries, as these two cuts add none.
    EXPECT_EQ(g->cols(), cols - 2);
    EXPECT_EQ(insertCaptions().size(), 4);

    // restore A at column 1: shown, unmarked, item gone; then C's item takes no number still held
    cmd->m_iMouseCol = 1;
    cmd->insertItems().at(2)->trigger();
    EXPECT_EQ(column("A"), 1);
    EXPECT_FALSE(g->colHidden(1));
    EXPECT_EQ(g->colData(1), QString());
    EXPECT_EQ(insertCaptions(), QStringList({"新增Marc子字段", "自定义列", "B"}));
    cutAt(column("C"));
    EXPECT_EQ(insertCaptions(), QStringList({"新增Marc子字段", "自定义列", "B", "C"}));
    // A set drops duplicates, so four names for four items means that no object name is used
    // twice. A's item has gone by now while B's is still held, so a number taken from the count of
    // items could clash with B's.
    QSet<QString> names;
    for (QAction *a : cmd->insertItems())
        names.insert(a->objectName());
    EXPECT_EQ(names.size(), 4);
    cmd->m_iMouseCol = 2;
    cmd->insertItems().at(2)->trigger();    // B
    EXPECT_EQ(column("B"), 2);
    EXPECT_FALSE(g->colHidden(2));
    EXPECT_EQ(insertCaptions(), QStringList({"新增Marc子字段", "自定义列", "C"}));

    // 转置 and back: every table column again, the item kept
    cmd->menuTransPos->trigger();
    cmd->menuExitTransPos->trigger();
    EXPECT_EQ(g->cols(), cols);
    for (int c = 1; c < cols; ++c)
        EXPECT_FALSE(g->colHidden(c)) << c;
    EXPECT_EQ(insertCaptions(), QStringList({"新增Marc子字段", "自定义列", "C"}));
}

TEST_F(GridCommandTest, RenamedColumnIsRestoredUnderItsTableTitle)
{
    fillTable(2, 3);
    openShown();
    // The headings cover an ordinary text, an empty one and one of 500 characters. Each has to
    // reach row 0 while the editor is still open, and leave the table title in row 1 as it was.
    for (const QString &heading : {QStringLiteral("新标题"), QString(), QString(500, QChar(0x957F))}) {
        SCOPED_TRACE(heading.size());
        cmd->m_iMouseCol = 2;
        cmd->menuRename->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(g->isEditing());
        g->setEditText(heading);
        EXPECT_EQ(g->text(0, 2), heading);
        EXPECT_EQ(g->text(1, 2), QStringLiteral("列2"));
        // Taking the focus from the editor and running the event loop finishes this edit before
        // the next heading is tried.
        g->setFocus();
        QApplication::processEvents();
    }
    cutAt(2);
    // The item is named after the hidden title 列2 and not after the last heading typed. That title
    // is what the restore searches for, so naming the item after the heading would leave it
    // without a match.
    EXPECT_EQ(insertCaptions().last(), QStringLiteral("列2"));
    cmd->m_iMouseCol = 1;
    cmd->insertItems().last()->trigger();
    EXPECT_EQ(g->text(1, 1), QStringLiteral("列2"));
    EXPECT_FALSE(g->colHidden(1));
}

TEST_F(GridCommandTest, RestoreLooksAmongDeletedColumnsFirstAndAnUnmatchedItemStays)
{
    fillTable(2, 3);
    gvarPrtData.set(0, 3, QStringLiteral("列1"));   // a shown column with the deleted one's title
    openShown();
    cutAt(1);
    // After the cut the columns read 列2, 列1 (shown), 列1 (hidden). A search by title alone would
    // stop at column 2 and leave the deleted one hidden at column 3, so the restore has to look at
    // the "Hide" mark first.
    const int deleted = g->cols() - 1;
    ASSERT_EQ(g->text(1, deleted), QStringLiteral("列1"));
    cmd->m_iMouseCol = 1;
    cmd->insertItems().at(2)->trigger();
    EXPECT_FALSE(g->colHidden(1));
    EXPECT_EQ(g->colData(1), QString());
    for (int c = 1; c < g->cols(); ++c)
        EXPECT_FALSE(g->colHidden(c)) << c;

    // every column deleted, then brought back one by one
    for (int i = 1; i < g->cols(); ++i)
        cutAt(1);
    ASSERT_EQ(cmd->insertItems().size(), 2 + 3);
    // A successful restore removes its item, which is what ends this loop. Index 2 stays the first
    // restorable item after the two fixed entries.
    while (cmd->insertItems().size() > 2) {
        cmd->m_iMouseCol = 1;
        cmd->insertItems().at(2)->trigger();
    }
    for (int c = 1; c < g->cols(); ++c) {
        EXPECT_FALSE(g->colHidden(c)) << c;
        EXPECT_EQ(g->colData(c), QString()) << c;
    }

    // an item whose column is gone does nothing and stays
    cutAt(2);
    // Changing the hidden title of the deleted column, which stands last, leaves its item without
    // a match. The count then stays at three: the two fixed entries and this item.
    g->setText(1, g->cols() - 1, QStringLiteral("别的"));
    cmd->m_iMouseCol = 1;
    cmd->insertItems().at(2)->trigger();
    EXPECT_EQ(cmd->insertItems().size(), 3);
}

TEST_F(GridCommandTest, CellFormatsActOnTheWholeTableOrOnTheDraggedBlock)
{
    fillTable(4, 3);
    openShown();
    // Remembered because the whole-table command is expected to change row 1 and below, but to
    // leave the heading's own alignment alone.
    const int heading = g->cell(FlexGrid::CellAlignment, 0, 2).toInt();
    press(Qt::LeftButton, cellCentre(3, 2));
    ASSERT_EQ(g->highLight(), 0);
    cmd->menuCenterAlign->trigger();
    for (int r = 1; r < g->rows(); ++r)
        for (int c = 1; c < g->cols(); ++c)
            EXPECT_EQ(g->cell(FlexGrid::CellAlignment, r, c).toInt(), int(FlexGrid::CenterCenter)) << r << "," << c;
    EXPECT_EQ(g->cell(FlexGrid::CellAlignment, 0, 2).toInt(), heading);

    // a drag from (2,1) to (3,2): only that block
    cmd->menuLeftAlign->trigger();
    QTest::mousePress(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(2, 1));
    QTest::mouseMove(g->view()->viewport(), cellCentre(3, 2));
    QTest::mouseRelease(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(3, 2));
    QApplication::processEvents();
    ASSERT_EQ(g->highLight(), 1);
    cmd->menuRightAlign->trigger();
    for (int r = 2; r < g->rows(); ++r)
        for (int c = 1; c < g->cols(); ++c) {
            // The drag covers rows 2 to 3 and columns 1 to 2. Cell (3,2) has to change, for
            // example, while (4,2) and (3,3) must not.
            const bool inBlock = r <= 3 && c <= 2;
            EXPECT_EQ(g->cell(FlexGrid::CellAlignment, r, c).toInt(),
                      int(inBlock ? FlexGrid::RightCenter : FlexGrid::LeftCenter)) << r << "," << c;
        }

    // 凸出 in table mode: data cells and the fixed heading row and number column
    press(Qt::LeftButton, cellCentre(3, 2));
    cmd->menuTextRaised->trigger();
    EXPECT_EQ(g->textStyle(), FlexGrid::Raised);
    EXPECT_EQ(g->textStyleFixed(), FlexGrid::Raised);
}

TEST_F(GridCommandTest, DataFontGoesToTheGridKeepsHiddenPartsHiddenAndCancelChangesNothing)
{
    fillTable(3, 3);
    openShown();
    // One column is deleted before the font changes, because refitting rows and columns to a
    // larger font could bring hidden ones back. The checks at the end cover this column and the
    // hidden title row.
    cutAt(2);
    const int hidden = g->cols() - 1;
    const QFont before = g->font();
    platform::seam::queueDialog([](QDialog *d) { d->reject(); });
    cmd->menuDataFont->trigger();
    EXPECT_EQ(g->font(), before);

    QFont big(before.family());
    big.setPointSize(28);
    big.setBold(true);
    // Underline is asked for on purpose: the command takes name, weight, slant and size from the
    // dialog's font, so the grid's font must come back without it.
    big.setUnderline(true);
    const int rowHeight = g->rowHeight(2);
    QFont confirmed;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *fd = qobject_cast<QFontDialog *>(d);
        ASSERT_NE(fd, nullptr);
        fd->setCurrentFont(big);
        // Read back from the dialog, which may settle on another family or weight than was asked
        // for, depending on the fonts installed. The grid is compared with what the dialog really
        // confirmed.
        confirmed = fd->currentFont();
        d->accept();
    });
    cmd->menuDataFont->trigger();
    EXPECT_EQ(g->font().pointSize(), 28);
    EXPECT_EQ(g->font().family(), confirmed.family());
    EXPECT_EQ(g->font().bold(), confirmed.bold());
    EXPECT_FALSE(g->font().underline());
    EXPECT_GT(g->rowHeight(2), rowHeight);
    EXPECT_TRUE(g->rowHidden(1));
    EXPECT_TRUE(g->colHidden(hidden));
}

TEST_F(GridCommandTest, OnlyHeadingsAndUntitledColumnsMayBeEdited)
{
    fillTable(2, 2);
    openShown();
    cmd->m_iMouseCol = 1;
    // The new column goes in at 1 and moves the table's own columns to 2 and 3. It has no table
    // title, so its cells may be edited, while (2,2) and (3,3) belong to titled columns and must
    // refuse.
    cmd->menuNewCol_Click(1);   // 自定义列 at column 1, the grid editable
    ASSERT_EQ(g->text(0, 1), QStringLiteral("自定义列"));
    ASSERT_EQ(g->editable(), 2);
    const struct { int r, c; bool opens; } cases[] = {{2, 1, true}, {2, 2, false}, {3, 3, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.r).arg(c.c).toStdString());
        g->select(c.r, c.c);
        g->editCell();
        QApplication::processEvents();
        EXPECT_EQ(g->isEditing(), c.opens);
        g->setFocus();
        // Moves away from the tested cell and lets the event loop run, so that an editor opened by
        // one case is not still there when the next one looks.
        g->select(2, 0);
        QApplication::processEvents();
    }
    // The handler refuses an edit by setting the flag, so it starts out false and has to stay so
    // for a heading, even though column 2 has a title.
    bool cancel = false;
    cmd->grdOrder_BeforeEdit(0, 2, cancel);
    EXPECT_FALSE(cancel);
}

// ---- caption boxes and the inline editor -------------------------------------------------------

TEST_F(GridCommandTest, PageDoubleClickAddsBoxesSevenAndEightAndBlankTextAddsNone)
{
    fillTable(2, 2);
    openShown();
    // The press comes first because it stores the position in m_iPressX and m_iPressY, and the
    // double click then opens the editor at that point.
    QTest::mousePress(w->Frame1, Qt::LeftButton, Qt::NoModifier, QPoint(40, 300));
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, Qt::NoModifier, QPoint(40, 300));
    ASSERT_TRUE(w->txtAdd->isVisible());
    EXPECT_EQ(w->txtAdd->text(), QStringLiteral("在这里插入文本"));
    EXPECT_EQ(printing::twGeometry(w->txtAdd).left, w->m_iPressX);
    EXPECT_EQ(printing::twGeometry(w->txtAdd).top, w->m_iPressY);
    w->txtAdd->setText(QStringLiteral("  第一段 "));
    QTest::keyClick(w->txtAdd, Qt::Key_Return);
    EXPECT_FALSE(w->txtAdd->isVisible());
    // Boxes 0 to 6 are there from the start, so the first added one gets index 7 and the list
    // grows to eight. m_iLabelMax holds the highest index, not the count. The spaces around the
    // text are kept.
    ASSERT_EQ(w->boxes.size(), 8);
    EXPECT_EQ(w->boxText(7), QStringLiteral("  第一段 "));
    EXPECT_EQ(w->m_iLabelMax, 7);

    w->Frame1_DblClick();
    w->txtAdd->setText(QStringLiteral("第二段"));
    QTest::keyClick(w->txtAdd, Qt::Key_Enter);
    EXPECT_EQ(w->boxText(8), QStringLiteral("第二段"));
    w->Frame1_DblClick();
    // Text made of spaces alone closes the editor without adding a box, so the list stays at nine
    // and the highest index at 8.
    w->txtAdd->setText(QStringLiteral("   "));
    QTest::keyClick(w->txtAdd, Qt::Key_Return);
    EXPECT_FALSE(w->txtAdd->isVisible());
    EXPECT_EQ(w->boxes.size(), 9);
    EXPECT_EQ(w->m_iLabelMax, 8);
}

TEST_F(GridCommandTest, CaptionBoxCommandsHideRecolourRefontAndDeleteAddedBoxes)
{
    fillTable(2, 2);
    openShown();
    // Makes boxes 7, 8 and 9: one to act on, and two that have to move down when it is deleted.
    for (const char *t : {"七号框", "八号框", "九号框"}) {
        w->Frame1_DblClick();
        w->txtAdd->setText(QString::fromUtf8(t));
        QTest::keyClick(w->txtAdd, Qt::Key_Return);
    }
    // a right press on box 7 selects it and opens 文本操作
    QTest::mousePress(w->boxes[7], Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(w->m_iLabelSel, 7);
    EXPECT_EQ(shownPopup(), QStringLiteral("menuLabel"));
    cmd->menuHide->trigger();
    EXPECT_EQ(w->boxTag(7), QStringLiteral("Hide"));

    // the print document leaves the hidden box out and keeps the others
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("boxes.pdf"));
    testsupport::queuePrintToPdf(pdf);
    // Both boxes are put at the same height, so their position cannot explain why one is printed
    // and the other is not. That leaves the "Hide" mark as the difference.
    w->boxes[7]->move(w->boxes[7]->x(), 10);
    w->boxes[8]->move(w->boxes[8]->x(), 10);
    w->menuPrint->trigger();
    const QString text = testsupport::pdfPages(pdf).join(QString());
    EXPECT_FALSE(text.contains(QStringLiteral("七号框")));
    EXPECT_TRUE(text.contains(QStringLiteral("八号框")));

    QTest::mousePress(w->boxes[7], Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    shownPopup();
    // The tick in the menu has to follow the mark of the box just pressed. Triggering the command
    // again then clears the mark, and the third trigger hides the box once more for the steps
    // below.
    EXPECT_TRUE(cmd->menuHide->isChecked());
    cmd->menuHide->trigger();
    EXPECT_EQ(w->boxTag(7), QString());
    cmd->menuHide->trigger();

    platform::seam::queueDialog([](QDialog *d) {
        qobject_cast<QColorDialog *>(d)->setCurrentColor(QColor(200, 0, 0));
        d->accept();
    });
    cmd->menuColor->trigger();
    EXPECT_EQ(w->boxForeColor(7), QColor(200, 0, 0));
    // Cancelling the colour dialog must leave the colour confirmed before it, not put back a
    // default.
    platform::seam::queueDialog([](QDialog *d) { d->reject(); });
    cmd->menuColor->trigger();
    EXPECT_EQ(w->boxForeColor(7), QColor(200, 0, 0));
    platform::seam::queueDialog([](QDialog *d) {
        QFont f = qobject_cast<QFontDialog *>(d)->currentFont();
        f.setPointSize(22);
        qobject_cast<QFontDialog *>(d)->setCurrentFont(f);
        d->accept();
    });
    cmd->menuFont->trigger();
    EXPECT_EQ(w->boxes[7]->font().pointSize(), 22);

    // 删除 on box 7: 8 and 9 move down with their looks and marks
    w->boxes[8]->setProperty("Tag", QStringLiteral("Hide"));
    w->m_iLabelSel = 7;
    cmd->menuDel->trigger();
    ASSERT_EQ(w->boxes.size(), 9);
    EXPECT_EQ(w->m_iLabelMax, 8);
    EXPECT_EQ(w->boxText(7), QStringLiteral("八号框"));
    EXPECT_EQ(w->boxTag(7), QStringLiteral("Hide"));
    EXPECT_EQ(w->boxText(8), QStringLiteral("九号框"));
    EXPECT_EQ(w->boxTag(8), QString());

    // 删除 on a box of the caller's, or with none selected, does nothing
    for (int sel : {3, -1}) {
        w->m_iLabelSel = sel;
        cmd->menuDel->trigger();
        EXPECT_EQ(w->boxes.size(), 9) << sel;
        EXPECT_EQ(w->m_iLabelMax, 8) << sel;
    }
}

// ---- the slip window ---------------------------------------------------------------------------

class SlipCaptionTest : public SlipWindowFixture
{
};

TEST_F(SlipCaptionTest, PressOnALabelSelectsItAndBoxZeroOpensTheEditorOverIt)
{
    using namespace printing;
    gvarPrtData.resize(1, LendCol::Kind);
    gvarPrtData.set(1, LendCol::Barcode, QStringLiteral("B1"));
    gvarPrtData.set(1, LendCol::Kind, SlipKind::Lend);
    frmPrtABF *s = frmPrtABF::instance();
    // Set before Form_Load, so that the form loads with running numbers switched on.
    frmPrtABF::m_iAddOrder = 1;
    s->Form_Load();
    s->show();
    QApplication::processEvents();
    s->lblInfo(0)->setText(QStringLiteral("借书单"));
    s->lblInfo(3)->setText(QStringLiteral("三号"));

    // an editor open for a new text, then a press on box 3: Enter writes into box 3
    s->Frame1_DblClick();
    QTest::mousePress(s->lblInfo(3), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(s->m_iLabelSel, 3);
    EXPECT_EQ(s->txtAdd->text(), QStringLiteral("在这里插入文本"));
    s->txtAdd->setText(QStringLiteral("改写"));
    QTest::keyClick(s->txtAdd, Qt::Key_Return);
    EXPECT_EQ(s->lblInfo(3)->text(), QStringLiteral("改写"));
    // After Enter, box 3 is expected to be 2000 wide, whereas box 0 further down keeps the width
    // it had. Finishing the edit also drops the selection back to -1.
    EXPECT_EQ(twGeometry(s->lblInfo(3)).width, 2000);
    EXPECT_EQ(s->boxes.size(), 7);
    EXPECT_EQ(s->m_iLabelSel, -1);

    // a right press selects and lets go again
    QTest::mousePress(s->lblInfo(3), Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(s->m_iLabelSel, -1);

    QTest::mousePress(s->lblInfo(0), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_TRUE(s->txtAdd->isVisible());
    EXPECT_EQ(s->txtAdd->text(), QStringLiteral("借书单"));
    // Taken before the edit, as it serves twice: the editor has to lie over the box with the same
    // left edge and width, and the box has to keep that width after the new text is in.
    const TwRect box0 = twGeometry(s->lblInfo(0));
    EXPECT_EQ(twGeometry(s->txtAdd).left, box0.left);
    EXPECT_EQ(twGeometry(s->txtAdd).width, box0.width);
    s->txtAdd->setText(QStringLiteral("还书单"));
    QTest::keyClick(s->txtAdd, Qt::Key_Return);
    EXPECT_EQ(s->lblInfo(0)->text(), QStringLiteral("还书单"));
    EXPECT_EQ(twGeometry(s->lblInfo(0)).width, box0.width);

    // a right press on the grid stores where it was and opens nothing
    FlexGrid *g = s->grdOrder;
    const QPoint at = g->view()->visualRect(g->view()->model()->index(2, 1)).center();
    QTest::mousePress(g->view()->viewport(), Qt::RightButton, Qt::NoModifier, at);
    // The position is stored although the slip window has no table menu: its menuGrid pointer is
    // null. Code shared with the report preview therefore has to check the menu before using it.
    EXPECT_EQ(s->gridCommands->m_iMouseCol, 1);
    EXPECT_EQ(s->gridCommands->m_varMouseRow.toInt(), 2);
    EXPECT_EQ(s->gridCommands->menuGrid, nullptr);
}

}

// ---- 对齐方式 and merging of a column, caption boxes by the mouse, dragged borders ---------------

TEST_F(GridCommandTest, ColumnAlignmentTakesRowsOneDownOfThatColumnOnly)
{
    fillTable(3, 3);
    openShown();
    const struct { QAction *item; int code; } cases[] = {
        {cmd->menuColLeftAlign, FlexGrid::LeftCenter},
        {cmd->menuColCenterAlign, FlexGrid::CenterCenter},
        {cmd->menuColRightAlign, FlexGrid::RightCenter},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // each column starts from its own alignment, so a change elsewhere would show
        for (int col = 1; col < g->cols(); ++col)
            g->setCell(FlexGrid::CellAlignment, 1, col, g->rows() - 1, col, int(FlexGrid::LeftTop));
        g->setCell(FlexGrid::CellAlignment, 0, 2, 0, 2, int(FlexGrid::RightBottom));
        cmd->m_iMouseCol = 2;
        c.item->trigger();
        EXPECT_EQ(g->cell(FlexGrid::CellAlignment, 0, 2).toInt(), int(FlexGrid::RightBottom));
        for (int r = 1; r < g->rows(); ++r)
            for (int col = 1; col < g->cols(); ++col)
                EXPECT_EQ(g->cell(FlexGrid::CellAlignment, r, col).toInt(), col == 2 ? c.code : int(FlexGrid::LeftTop))
                    << r << "," << col;
    }
}

TEST_F(GridCommandTest, MergingEqualNeighboursShowsAndPrintsTheTextOnce)
{
    fillTable(4, 3);
    openShown();
    // Rows 2 to 4 get the same text and row 5 keeps its own, so the run has a neighbour at which
    // the merging has to stop.
    for (int r = 2; r <= 4; ++r)
        g->setText(r, 2, QStringLiteral("同一书名"));
    QTemporaryDir dir;
    // Prints through the menu into a file of its own and counts the text over the joined pages.
    // The PDF path has to be queued before the print is triggered.
    auto printed = [&](const QString &name) {
        const QString pdf = dir.filePath(name);
        testsupport::queuePrintToPdf(pdf);
        w->menuPrint->trigger();
        return testsupport::pdfPages(pdf).join(QString()).count(QStringLiteral("同一书名"));
    };
    cmd->m_iMouseCol = 2;
    cmd->menuUnion->trigger();
    EXPECT_TRUE(g->mergeCol(2));
    // The rectangle is given as column, row, width, height: (2, 2, 1, 3) is column 2, rows 2 to 4.
    // Asking for row 3, in the middle of the run, has to give the whole run, and an unmerged cell
    // gives a rectangle of one by one.
    EXPECT_EQ(g->mergedRange(3, 2), QRect(2, 2, 1, 3));
    EXPECT_EQ(g->mergedRange(5, 2), QRect(2, 5, 1, 1));    // its neighbour differs
    EXPECT_EQ(g->mergedRange(3, 1), QRect(1, 3, 1, 1));    // other columns stay apart
    EXPECT_EQ(printed(QStringLiteral("merged.pdf")), 1);

    cmd->menuDisUnion->trigger();
    EXPECT_FALSE(g->mergeCol(2));
    EXPECT_EQ(g->mergedRange(3, 2), QRect(2, 3, 1, 1));
    EXPECT_EQ(printed(QStringLiteral("apart.pdf")), 3);
}

TEST_F(GridCommandTest, ALeftPressIntoACaptionBoxIsTypingOnlyTheRightPressSelectsForTheMenu)
{
    fillTable(2, 2);
    openShown();
    w->lblInfo(3)->setText(QStringLiteral("三号框"));
    const printing::TwRect box3 = printing::twGeometry(w->lblInfo(3));
    // double-click the page, press in box 3, press back in the editor, type, Enter
    const QPoint empty(w->Frame1->width() - 40, 20);
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, Qt::NoModifier, empty);
    ASSERT_TRUE(w->txtAdd->isVisible());
    QTest::mousePress(w->lblInfo(3), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QTest::mouseRelease(w->lblInfo(3), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    // Here a left press on a box must not make it the editor's target, unlike in the slip window.
    // If it did, Enter would overwrite box 3 instead of adding box 7.
    EXPECT_EQ(w->m_iLabelSel, -1);
    QTest::mouseClick(w->txtAdd, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    w->txtAdd->selectAll();
    QTest::keyClicks(w->txtAdd, QStringLiteral("line seven"));
    QTest::keyClick(w->txtAdd, Qt::Key_Return);
    EXPECT_EQ(w->lblInfo(3)->text(), QStringLiteral("三号框"));
    EXPECT_EQ(printing::twGeometry(w->lblInfo(3)).left, box3.left);
    EXPECT_EQ(printing::twGeometry(w->lblInfo(3)).width, box3.width);
    ASSERT_EQ(w->boxes.size(), 8);
    EXPECT_EQ(w->boxText(7), QStringLiteral("line seven"));

    // a right press on box 3 opens 文本操作 for it, and 字体 acts on box 3
    QTest::mousePress(w->lblInfo(3), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(w->m_iLabelSel, 3);
    EXPECT_TRUE(cmd->menuLabel->isVisible());
    platform::seam::queueDialog([](QDialog *d) {
        auto *fd = qobject_cast<QFontDialog *>(d);
        QFont f = fd->currentFont();
        f.setPointSize(21);
        fd->setCurrentFont(f);
        d->accept();
    });
    cmd->menuFont->trigger();
    EXPECT_EQ(w->lblInfo(3)->font().pointSize(), 21);
    // The new box 7 keeps its size, which shows that the font went to the box under the right
    // press and not to the one added last.
    EXPECT_NE(w->boxes[7]->font().pointSize(), 21);
    shownPopup();
    QApplication::processEvents();
    // The selection belongs to the open menu: it holds while a command runs and is dropped once
    // the menu has closed and the event loop has run. The Esc case below closes the menu without a
    // command and has to end the same way.
    EXPECT_EQ(w->m_iLabelSel, -1);

    // Esc on the menu: no box stays selected
    QTest::mousePress(w->lblInfo(3), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    ASSERT_TRUE(cmd->menuLabel->isVisible());
    QTest::keyClick(cmd->menuLabel, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(cmd->menuLabel->isVisible());
    EXPECT_EQ(w->m_iLabelSel, -1);
}

namespace {
// A press on one point, a move and a release on another, as the mouse does it.
void drag(QWidget *on, const QPoint &from, const QPoint &to)
{
    QTest::mousePress(on, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, on->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &move);
    QTest::mouseRelease(on, Qt::LeftButton, Qt::NoModifier, to);
    QApplication::processEvents();
}
}

TEST_F(GridCommandTest, DraggedBordersResizeThenRowsAreRefittedAndHiddenPartsStayHidden)
{
    fillTable(3, 4);
    // Table row 2 is grid row 3, because the heading and the hidden title row stand above the
    // data. Its long text is what makes the row grow when column 1 gets narrower.
    gvarPrtData.set(2, 1, QStringLiteral("一段会折行的相当长的文字内容，一段会折行的相当长的文字内容"));
    openShown();
    g->setWordWrap(true);   // a grid whose long texts wrap
    cutAt(4);
    const int hidden = g->cols() - 1;
    ASSERT_TRUE(g->colHidden(hidden));
    QTableView *v = g->view();
    QWidget *port = v->viewport();
    // The last pixel that belongs to the column, in viewport coordinates. A border has to be
    // grabbed there or close to it, and the position is computed afresh at each drag since earlier
    // drags move it.
    auto rightEdge = [&](int c) { return v->columnViewportPosition(c) + v->columnWidth(c) - 1; };
    auto bottomEdge = [&](int r) { return v->rowViewportPosition(r) + v->rowHeight(r) - 1; };
    const int y0 = cellCentre(0, 1).y();

    // wider by the drag
    const int before = g->colWidth(2);
    drag(port, QPoint(rightEdge(2), y0), QPoint(rightEdge(2) + 40, y0));
    // Sizes are in twips, 15 to a pixel. A column of 1200, for example, is 80 pixels wide, and a
    // drag of 40 pixels makes it 120 pixels or 1800.
    EXPECT_EQ(g->colWidth(2), (before / 15 + 40) * 15);   // the drag counts in screen pixels
    // narrower: the wrapped row gets higher
    const int wrappedBefore = g->rowHeight(3);
    // Leaves column 1 about 30 pixels wide, below the bound of 40 pixels (600 twips) checked next.
    // The long text then needs more lines, so row 3 has to be higher than before.
    drag(port, QPoint(rightEdge(1), y0), QPoint(v->columnViewportPosition(1) + 30, y0));
    EXPECT_LT(g->colWidth(1), 40 * 15);
    EXPECT_GT(g->rowHeight(3), wrappedBefore);
    EXPECT_TRUE(g->rowHidden(1));
    EXPECT_TRUE(g->colHidden(hidden));
    EXPECT_EQ(g->colData(hidden), QStringLiteral("Hide"));

    // to nothing: a small minimum, never hidden; past the grid's edge: as far as the drag goes
    drag(port, QPoint(rightEdge(3), y0), QPoint(0, y0));
    // Four pixels, or 60 twips, are left although the drag went far past the column's left edge. A
    // width of zero would make the column look deleted without the "Hide" mark that a restore
    // relies on.
    EXPECT_EQ(g->colWidth(3), 4 * 15);
    EXPECT_FALSE(g->colHidden(3));
    EXPECT_TRUE(g->colData(3).isEmpty());
    // The start is read after the column has shrunk to 4 pixels. The new width is those 4 plus the
    // distance dragged, even though the target lies 200 pixels outside the viewport.
    const int far = port->width() + 200, from = rightEdge(3);
    drag(port, QPoint(from, y0), QPoint(far, y0));
    EXPECT_EQ(g->colWidth(3), (4 + far - from) * 15);

    // a row's lower border in the number column; the row keeps the height it was given
    const int x0 = cellCentre(2, 0).x();
    const int h = g->rowHeight(2);
    drag(port, QPoint(x0, bottomEdge(2)), QPoint(x0, bottomEdge(2) + 20));
    EXPECT_EQ(g->rowHeight(2), (h / 15 + 20) * 15);
    EXPECT_TRUE(g->rowHidden(1));

    // the border of the hidden row 1 is row 0's: row 1 stays hidden
    const int head = g->rowHeight(0);
    // Row 1 has no height, so its lower border falls on the same pixel as that of row 0. The drag
    // has to go to the visible row: giving row 1 a height would show the titles.
    drag(port, QPoint(x0, bottomEdge(0)), QPoint(x0, bottomEdge(0) + 10));
    EXPECT_EQ(g->rowHeight(0), (head / 15 + 10) * 15);
    EXPECT_TRUE(g->rowHidden(1));

    // a press beside a border is an ordinary press: selection mode in the number column, no size change
    g->setHighLight(0);
    const int w2 = g->colWidth(2), h3 = g->rowHeight(3);
    // Starts 8 pixels above the border and moves 20 down. Taken for a border drag it would make
    // the row 20 pixels higher; instead it has to switch to selection mode, which is why highLight
    // was set to 0 before.
    drag(port, QPoint(x0, bottomEdge(3) - 8), QPoint(x0, bottomEdge(3) + 12));
    EXPECT_EQ(g->highLight(), 1);
    EXPECT_EQ(g->rowHeight(3), h3);
    drag(port, QPoint(rightEdge(2) - 10, y0), QPoint(rightEdge(2) + 30, y0));
    EXPECT_EQ(g->colWidth(2), w2);

    // the print takes the widths
    w->BuildPrintDocument();
    // The printed heading is found by its text, and its rectangle is compared without conversion,
    // since the print items use the same twips as the grid's column widths.
    for (const auto &item : w->vpOrder->pages()[0].items)
        if (item.text == QStringLiteral("列2"))
            EXPECT_EQ(item.rect.width(), g->colWidth(2));
}

TEST_F(GridCommandTest, DataFontOverADraggedBlockSetsItalicThereOnly)
{
    fillTable(4, 3);
    openShown();
    QTest::mousePress(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(2, 1));
    QTest::mouseMove(g->view()->viewport(), cellCentre(3, 2));
    QTest::mouseRelease(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(3, 2));
    QApplication::processEvents();
    ASSERT_EQ(g->highLight(), 1);
    platform::seam::queueDialog([](QDialog *d) {
        auto *fd = qobject_cast<QFontDialog *>(d);
        QFont f = fd->currentFont();
        f.setItalic(true);
        fd->setCurrentFont(f);
        d->accept();
    });
    cmd->menuDataFont->trigger();
    // shownFont gives the font a cell is drawn with, so a block format has to show up at (2,1) to
    // (3,2) and not in row 4 or column 3.
    for (int r = 2; r < g->rows(); ++r)
        for (int c = 1; c < g->cols(); ++c)
            EXPECT_EQ(g->shownFont(r, c).italic(), r <= 3 && c <= 2) << r << "," << c;
}

// Both 字体 commands take a font's name, weight, slant and size: their dialog offers no underline or
// strike-out for a worker to tick, and still offers the slanted styles.
TEST_F(GridCommandTest, TheFontDialogsOfferNoUnderlineOrStrikeOut)
{
    fillTable(2, 2);
    openShown();
    // The two commands are reached differently: the data font is triggered directly, while the
    // caption font needs a right press on a box first, to select it and open its menu.
    const struct {
        const char *command;
        std::function<void()> open;
    } openers[] = {
        {"数据 字体", [this] { cmd->menuDataFont->trigger(); }},
        {"文本操作 字体",
         [this] {
             QTest::mousePress(w->lblInfo(3), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
             ASSERT_TRUE(cmd->menuLabel->isVisible());
             cmd->menuFont->trigger();
             shownPopup();
         }},
    };
    for (const auto &o : openers) {
        SCOPED_TRACE(o.command);
        QStringList ticks;
        bool slantOffered = false;
        platform::seam::queueDialog([&](QDialog *d) {
            auto *fd = qobject_cast<QFontDialog *>(d);
            ASSERT_NE(fd, nullptr);
            // Only visible check boxes count, as the font dialog may still own its effect boxes
            // while hiding them. A label collected here would fail the comparison below.
            for (QCheckBox *box : d->findChildren<QCheckBox *>())
                if (box->isVisible())
                    ticks << box->text();
            // Finds an installed slanted style and hands it to the dialog. If the dialog could not
            // offer slanted styles, the font read back would not be italic. The last match in the
            // font list is used, whichever it is.
            QFont slanted;
            for (const QString &family : QFontDatabase::families())
                for (const QString &style : QFontDatabase::styles(family))
                    if (QFontDatabase::italic(family, style))
                        slanted = QFontDatabase::font(family, style, 12);
            fd->setCurrentFont(slanted);
            slantOffered = fd->currentFont().italic();
            d->reject();
        });
        o.open();
        // One dialog must have been shown, or the empty list of ticks would prove nothing. The
        // clear after it lets the second command be counted from zero again.
        EXPECT_EQ(platform::seam::shownDialogs().size(), 1);
        platform::seam::clear();
        EXPECT_EQ(ticks, QStringList());
        EXPECT_TRUE(slantOffered);
    }
}
