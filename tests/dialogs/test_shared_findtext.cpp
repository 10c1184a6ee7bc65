// The find-text dialog over a window with grids: order of matches, the end of the range, options.
#include "modalscript.h"
#include "shownchoice.h"
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "dialogs/frmFindText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using controls::FlexGrid;
using controls::SpreadSheet;

namespace {
// A window with one flexible grid (a header row and five data rows, three columns, column 2 hidden)
// and a spreadsheet (three rows, two columns) after it.
struct Window {
    QWidget w;
    FlexGrid *grid;
    SpreadSheet *sheet;
    QLineEdit *edit;
    Window()
    {
        auto *layout = new QVBoxLayout(&w);
        edit = new QLineEdit(&w);
        grid = new FlexGrid(&w);
        sheet = new SpreadSheet(&w);
        layout->addWidget(edit);
        layout->addWidget(grid);
        layout->addWidget(sheet);
        grid->setRows(6);
        grid->setCols(3);
        grid->setFixedRows(1);
        const char *cells[6][3] = {{"书名", "作者", "abc"}, {"ABC", "x", "abc"}, {"y", "abcd", "z"},
                                   {"q", "r", "s"}, {"AbC", "t", "u"}, {"v", "w", "ab"}};
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 3; ++c)
                grid->setText(r, c, QString::fromUtf8(cells[r][c]));
        grid->setColHidden(2, true);
        grid->setSelectionMode(FlexGrid::SelByRow);
        sheet->setMaxRows(3);
        sheet->setMaxCols(2);
        sheet->setText(1, 2, QStringLiteral("abc"));
        sheet->setOperationMode(SpreadSheet::ModeSingleSelect);
        w.show();
    }
};

frmFindText *openOn(QWidget *w, const char *text, int range)
{
    frmFindText *f = frmFindText::instance();
    f->optSearch[range]->setChecked(true);
    mCommonPlus3::ShowFindText(w);
    f->cmbValue->setEditText(QString::fromUtf8(text));
    return f;
}

QString position(const FlexGrid *g) { return QStringLiteral("%1,%2").arg(g->row()).arg(g->col()); }

// One press: where the match stands ("r,c" in the grid, "sheet r,c"), or the box shown at the end.
QString press(frmFindText *f, const Window &win)
{
    f->cmdFind_Click();
    if (!f->searching())
        return testsupport::lastBoxText();
    if (f->currentGrid() == win.sheet)
        return QStringLiteral("sheet %1,%2").arg(win.sheet->activeRow()).arg(win.sheet->activeCol());
    return position(win.grid);
}

QStringList pressUntilEnd(frmFindText *f, const Window &win)
{
    QStringList seen;
    for (int guard = 0; guard < 12; ++guard) {
        const QString at = press(f, win);
        if (!f->searching())
            break;
        seen << at;
    }
    return seen;
}
}

class FindText : public ::testing::Test
{
protected:
    void SetUp() override { platform::seam::clear(); }
    void TearDown() override { frmFindText::unload(); }
};

// Forwards through the grid and on into the sheet, then the end of the range, then a fresh start.
TEST_F(FindText, FindsEachMatchInOrderThenReportsTheEnd)
{
    Window win;
    frmFindText *f = openOn(&win.w, "abc", 1);
    ASSERT_EQ(f->grids().size(), 2);
    QStringList seen;
    for (int i = 0; i < 6; ++i)
        seen << press(f, win);
    // the hidden column's "abc" cells are never found; "ABC" and "AbC" match without case; the
    // sheet is searched from its start; after the end a new search starts at the grid of the last match
    EXPECT_EQ(seen, (QStringList{"1,0", "2,1", "4,0", "sheet 2,1", "已搜索指定区域！", "sheet 2,1"}));
    EXPECT_EQ(win.grid->selectionMode(), FlexGrid::SelByRow);  // given back when the grid was left
}

TEST_F(FindText, WholeTextAndCaseOptions)
{
    const struct {
        const char *name;
        const char *text;
        bool whole, matchCase;
        QStringList expected;
    } cases[] = {
        {"whole text ignores longer cells", "abc", true, false, {"1,0", "1,2", "4,0"}},
        {"case-sensitive", "AbC", false, true, {"4,0"}},
        {"whole and case", "ABC", true, true, {"1,0"}},
        {"part of a cell", "ab", false, false, {"1,0", "1,2", "2,1", "4,0", "5,2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Window win;
        win.grid->setColHidden(2, false);
        win.sheet->setText(1, 2, QString());
        frmFindText *f = openOn(&win.w, c.text, 1);
        f->chkWhole->setChecked(c.whole);
        f->chkCase->setChecked(c.matchCase);
        QStringList seen = pressUntilEnd(f, win);
        seen.removeAll(QStringLiteral("0,2"));  // the header row holds "abc" too
        EXPECT_EQ(seen, c.expected);
        frmFindText::unload();
    }
}

// A new backward search starts at the last cell of the grid and stays inside it.
TEST_F(FindText, BackwardStartsAtTheLastCell)
{
    Window win;
    win.grid->setColHidden(2, false);
    frmFindText *f = openOn(&win.w, "ab", 1);
    f->optWay[0]->setChecked(true);
    EXPECT_EQ(pressUntilEnd(f, win),
              (QStringList{"5,2", "4,0", "2,1", "1,2", "1,0", "0,2", "sheet 2,1"}));
}

TEST_F(FindText, CurrentListWithATextBoxFindsNothing)
{
    Window win;
    win.w.activateWindow();
    win.edit->setFocus();
    frmFindText *f = openOn(&win.w, "abc", 0);
    ASSERT_EQ(f->grids().size(), 1);
    EXPECT_EQ(f->grids().first(), win.edit);
    f->cmdFind_Click();
    EXPECT_FALSE(f->searching());
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("未找到搜索文本！"));
}

TEST_F(FindText, AllWindowsOnlyForAMultiDocumentParent)
{
    Window plain;
    frmFindText *f = openOn(&plain.w, "abc", 1);
    EXPECT_FALSE(f->optSearch[2]->isEnabled());

    QWidget parent;
    auto *area = new QMdiArea(&parent);
    Window child;
    area->addSubWindow(&child.w);
    parent.show();
    f->SetSource(&parent);
    EXPECT_TRUE(f->optSearch[2]->isEnabled());
    f->optSearch[2]->setChecked(true);
    f->Form_Deactivate();
    EXPECT_EQ(f->grids().size(), 2);
}

TEST_F(FindText, CancelKeepsTheTextInTheHistory)
{
    Window win;
    frmFindText *f = openOn(&win.w, "abc", 1);
    f->cmdFind_Click();
    ASSERT_TRUE(f->searching());
    f->cmdCancel_Click();
    EXPECT_FALSE(f->searching());
    EXPECT_FALSE(f->isVisible());
    EXPECT_GE(f->cmbValue->findText(QStringLiteral("abc"), Qt::MatchExactly | Qt::MatchCaseSensitive), 0);
    // changing the text during a search adds the new text too, and goes on from where it stood
    mCommonPlus3::ShowFindText(&win.w);
    f->cmdFind_Click();
    f->cmbValue->setEditText(QStringLiteral("ABCD"));
    f->cmdFind_Click();
    EXPECT_GE(f->cmbValue->findText(QStringLiteral("ABCD"), Qt::MatchExactly | Qt::MatchCaseSensitive), 0);
    EXPECT_EQ(position(win.grid), QStringLiteral("2,1"));
}

// Escape or the close box in the middle of a search: the next opening starts again at the first match.
TEST_F(FindText, ClosingEndsTheSearchLikeCancel)
{
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Escape");
        Window win;
        frmFindText *f = openOn(&win.w, "abc", 1);
        ASSERT_EQ(press(f, win), QStringLiteral("1,0"));
        ASSERT_EQ(press(f, win), QStringLiteral("2,1"));
        if (closeBox) {
            f->close();
        } else {
            QApplication::setActiveWindow(f);
            QTest::keyClick(f->cmbValue, Qt::Key_Escape);
        }
        EXPECT_FALSE(f->isVisible());
        EXPECT_GE(f->cmbValue->findText(QStringLiteral("abc"), Qt::MatchExactly | Qt::MatchCaseSensitive), 0);
        mCommonPlus3::ShowFindText(&win.w);
        EXPECT_EQ(press(f, win), QStringLiteral("1,0"));
        frmFindText::unload();
    }
}

// A grid whose rows are all fixed (the desk's book panel: captions beside values, the first row and column
// hidden, no highlight) is searched row by row both ways like any other, and its match is drawn chosen
// while the dialog searches; closing the dialog gives the grid its own look back.
TEST_F(FindText, AGridOfFixedRowsIsSearchedBothWaysAndShowsItsMatch)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *panel = new FlexGrid(&window);
    layout->addWidget(panel);
    panel->setRows(6);
    panel->setCols(3);
    panel->setFixedRows(6);
    panel->setFixedCols(3);
    panel->setRowHidden(0, true);
    panel->setColHidden(0, true);
    panel->setHighLight(0);
    panel->setFocusRect(false);
    const char *cells[6][3] = {{"", "", ""}, {"", "条码号", "10000001"}, {"", "题名", "abc 入门"},
                               {"", "索书号", "TP312"}, {"", "责任者", "ABC 编写组"}, {"", "出版", "x"}};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c)
            panel->setText(r, c, QString::fromUtf8(cells[r][c]));
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto drawnChosen = [&](int r, int c) {
        QTableView *v = panel->view();
        return testsupport::paintedChosen(v->viewport()->grab().toImage(), v->palette(),
                                          v->visualRect(v->model()->index(r, c)));
    };
    auto presses = [&](frmFindText *f, int n) {
        QStringList seen;
        for (int i = 0; i < n; ++i) {
            f->cmdFind_Click();
            seen << (f->searching() ? position(panel) + (drawnChosen(panel->row(), panel->col()) ? "" : " unseen")
                                    : testsupport::lastBoxText());
        }
        return seen;
    };

    frmFindText *f = openOn(&window, "abc", 1);
    ASSERT_EQ(f->grids(), QList<QWidget *>{panel});
    EXPECT_EQ(presses(f, 3), (QStringList{"2,2", "4,2", "已搜索指定区域！"}));
    EXPECT_FALSE(drawnChosen(4, 2)) << "the range's end gives the look back";
    f->optWay[0]->setChecked(true);
    EXPECT_EQ(presses(f, 3), (QStringList{"4,2", "2,2", "已搜索指定区域！"}));

    f->optWay[1]->setChecked(true);
    f->cmdFind_Click();
    ASSERT_TRUE(drawnChosen(2, 2));
    EXPECT_FALSE(drawnChosen(2, 1)) << "only the cell, in a grid that chooses cells";
    f->cmdCancel_Click();
    EXPECT_FALSE(drawnChosen(2, 2)) << "closed, the panel looks as before";
}

// 当前窗体 searches the lists the worker sees in the window: not a window it owns, shown beside it
// (the lending log) or closed to hidden (a notice), nor a list it hides.
TEST_F(FindText, TheWindowRangeSearchesOnlyTheListsShownInTheWindowItself)
{
    Window win;
    win.w.setWindowTitle(QStringLiteral("desk"));
    win.grid->setObjectName(QStringLiteral("vsLend"));
    win.grid->setText(3, 1, QStringLiteral("zz9"));
    auto *hiddenList = new FlexGrid(&win.w);
    hiddenList->setObjectName(QStringLiteral("vsRet"));
    hiddenList->setRows(2);
    hiddenList->setCols(1);
    hiddenList->setText(1, 0, QStringLiteral("zz9"));
    hiddenList->hide();

    auto *notice = new QDialog(&win.w);
    notice->setWindowTitle(QStringLiteral("委托到书列表"));
    auto *noticeSheet = new SpreadSheet(notice);
    noticeSheet->setObjectName(QStringLiteral("spdFindList"));
    noticeSheet->setMaxRows(1);
    noticeSheet->setMaxCols(1);
    noticeSheet->setText(1, 1, QStringLiteral("zz9"));
    notice->show();
    notice->hide();

    auto *log = new QWidget(&win.w, Qt::Window);
    log->setWindowTitle(QStringLiteral("借阅日志"));
    auto *logGrid = new FlexGrid(log);
    logGrid->setObjectName(QStringLiteral("vsLog"));
    logGrid->setRows(2);
    logGrid->setCols(1);
    logGrid->setText(1, 0, QStringLiteral("zz9"));
    log->show();
    QApplication::setActiveWindow(&win.w);

    frmFindText *f = openOn(&win.w, "zz9", 1);
    // each press: the list that shows the match and where, or the box at the end
    QStringList seen;
    for (int i = 0; i < 5 && (seen.isEmpty() || f->searching()); ++i) {
        f->cmdFind_Click();
        QWidget *g = f->currentGrid();
        if (!f->searching() || !g) {
            seen << testsupport::lastBoxText();
        } else if (auto *sheet = qobject_cast<SpreadSheet *>(g)) {
            seen << QStringLiteral("%1 %2 %3,%4").arg(g->window()->windowTitle(), g->objectName())
                        .arg(sheet->activeRow()).arg(sheet->activeCol());
        } else {
            auto *grid = static_cast<FlexGrid *>(g);
            seen << QStringLiteral("%1 %2 %3,%4").arg(g->window()->windowTitle(), g->objectName())
                        .arg(grid->row()).arg(grid->col());
        }
    }
    EXPECT_EQ(seen, (QStringList{"desk vsLend 3,1", "已搜索指定区域！"}));
}

// A row added or removed above the match while the dialog stays open (a loan lent meanwhile comes in at
// the top of the loan list): the match drawn stays on its row's text, and the next press goes on after
// it; the match's own row removed takes the drawing away.
TEST_F(FindText, TheDrawnMatchFollowsItsRowWhenRowsComeAndGoAbove)
{
    Window win;
    win.grid->setHighLight(0);  // as the desk's lists: only the match is drawn chosen
    win.w.resize(400, 500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win.w));
    frmFindText *f = openOn(&win.w, "abc", 1);
    // the rows drawn chosen, each by its first cell's text
    auto drawn = [&] {
        QApplication::processEvents();
        QStringList out;
        for (const int r : testsupport::shownChosenRows(*win.grid))
            out << win.grid->text(r, 0);
        return out;
    };
    ASSERT_EQ(press(f, win), QStringLiteral("1,0"));
    ASSERT_EQ(drawn(), QStringList{"ABC"});

    win.grid->addItem(QStringLiteral("new\tn\tn"), 1);
    EXPECT_EQ(drawn(), QStringList{"ABC"}) << "a row added above";
    EXPECT_EQ(press(f, win), QStringLiteral("3,1")) << "goes on after the match, not over it again";
    EXPECT_EQ(drawn(), QStringList{"y"});

    win.grid->removeItem(1);
    EXPECT_EQ(drawn(), QStringList{"y"}) << "a row removed above";
    EXPECT_EQ(win.grid->text(2, 1), QStringLiteral("abcd"));
    win.grid->removeItem(2);
    EXPECT_EQ(drawn(), QStringList()) << "the match's own row removed";
}

// The match's own row removed while the dialog stays open (a loan returned at the desk): the next press
// goes on at the row that took its place, from its first cell, and backwards from the row before it. A
// list filled anew, with as many rows as before, shows no match of the old rows any more.
TEST_F(FindText, TheSearchGoesOnWhereTheMatchsRemovedRowWasAndARefillClearsTheMatch)
{
    Window win;
    win.grid->setHighLight(0);  // as the desk's lists: only the match is drawn chosen
    const char *cells[6][2] = {{"书名", "作者"}, {"key", "x"}, {"key", "y"}, {"z", "key"}, {"key", "r"}, {"key", "w"}};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 2; ++c)
            win.grid->setText(r, c, QString::fromUtf8(cells[r][c]));
    win.w.resize(400, 500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win.w));
    frmFindText *f = openOn(&win.w, "key", 1);
    auto drawn = [&] {
        QApplication::processEvents();
        QStringList out;
        for (const int r : testsupport::shownChosenRows(*win.grid))
            out << win.grid->text(r, 0) + win.grid->text(r, 1);
        return out;
    };
    ASSERT_EQ(press(f, win), QStringLiteral("1,0"));
    win.grid->removeItem(1);
    EXPECT_EQ(drawn(), QStringList());
    EXPECT_EQ(press(f, win), QStringLiteral("1,0")) << "the row that took the place, from its first cell";
    EXPECT_EQ(drawn(), QStringList{"keyy"});
    EXPECT_EQ(press(f, win), QStringLiteral("2,1"));

    // a row removed above the removed match's place moves the place with it
    win.grid->removeItem(2);
    win.grid->removeItem(1);
    ASSERT_EQ(win.grid->text(1, 0) + win.grid->text(1, 1), QStringLiteral("keyr"));
    EXPECT_EQ(press(f, win), QStringLiteral("1,0"));
    EXPECT_EQ(press(f, win), QStringLiteral("2,0"));

    // backwards: the row before the removed one, from its last cell
    f->cmdCancel_Click();
    mCommonPlus3::ShowFindText(&win.w);
    win.grid->addItem(QStringLiteral("a\tkey"), 1);
    f->optWay[0]->setChecked(true);
    ASSERT_EQ(press(f, win), QStringLiteral("3,0"));
    win.grid->removeItem(3);
    EXPECT_EQ(press(f, win), QStringLiteral("2,0"));

    // the list filled anew with as many rows: its rows set again, or cleared
    ASSERT_EQ(drawn(), QStringList{"keyr"});
    win.grid->setRows(win.grid->rows());
    EXPECT_EQ(drawn(), QStringList()) << "rows set again";
    ASSERT_EQ(press(f, win), QStringLiteral("1,1"));
    ASSERT_EQ(drawn(), QStringList{"akey"});
    win.grid->clear();
    EXPECT_EQ(drawn(), QStringList()) << "cleared";
}
