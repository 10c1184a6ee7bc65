#include "controls/spreadsheet.h"
#include "press.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using controls::ControlError;
using controls::SpreadSheet;

namespace {

QPoint cellCentre(SpreadSheet& s, int col, int row)
{
    QTableView* v = s.view();
    return v->visualRect(v->model()->index(row - 1, col - 1)).center();
}

void click(SpreadSheet& s, int col, int row, Qt::KeyboardModifiers mods = {})
{
    QTest::mouseClick(s.view()->viewport(), Qt::LeftButton, mods, cellCentre(s, col, row));
}

// A shown list of four rows and two columns in the given operation mode.
void showList(SpreadSheet& s, int mode)
{
    s.resize(400, 300);
    s.setMaxCols(2);
    s.setMaxRows(4);
    s.setOperationMode(mode);
    s.show();
}

} // namespace

TEST(SpreadSheet, DataAreOneBasedWithHeadersInRowAndColumnZero)
{
    SpreadSheet s;
    s.setMaxCols(3);
    s.setMaxRows(2);
    s.setText(1, 0, QStringLiteral("条码"));
    s.setText(0, 2, QStringLiteral("2★"));
    s.setText(3, 2, QStringLiteral("12.50"));
    EXPECT_EQ(s.view()->model()->rowCount(), 2);
    EXPECT_EQ(s.view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("条码"));
    EXPECT_EQ(s.view()->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("2★"));
    EXPECT_EQ(s.view()->model()->index(1, 2).data().toString(), QStringLiteral("12.50"));
    EXPECT_DOUBLE_EQ(s.value(3, 2).toDouble(), 12.5);
    EXPECT_THROW(s.text(4, 1), ControlError);
    EXPECT_THROW(s.setText(1, 3, QStringLiteral("x")), ControlError);
    // appending a row keeps what is there; shrinking drops the cells of the earlier layout
    s.setMaxRows(3);
    EXPECT_EQ(s.text(3, 2), QStringLiteral("12.50"));
    s.setMaxRows(1);
    s.setMaxCols(1);
    s.setMaxRows(3);
    s.setMaxCols(3);
    EXPECT_EQ(s.text(3, 2), QString());
    s.clearData();
    EXPECT_EQ(s.text(1, 0), QStringLiteral("条码"));
}

// A row's texts read at once are what text() reads cell by cell, headers and hidden columns included,
// and a position outside the sheet is refused as text() refuses it.
TEST(SpreadSheet, RowTextsAreTheTextsOfTheRowAndRefuseWhatTextRefuses)
{
    SpreadSheet s;
    s.setMaxCols(3);
    s.setMaxRows(2);
    s.setColHidden(2, true);
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 3; ++c)
            s.setText(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
    s.setText(3, 2, QString());
    for (int r = 0; r <= 2; ++r) {
        const SpreadSheet::RowTexts row = s.rowTexts(r, 3);
        for (int c = 0; c <= 3; ++c)
            EXPECT_EQ(row(c), s.text(c, r)) << c << "," << r;
    }
    // taken again after an edit, the row shows it
    s.setText(1, 1, QStringLiteral("改"));
    EXPECT_EQ(s.rowTexts(1, 1)(1), QStringLiteral("改"));
    const struct {
        int row, lastCol;
    } outside[] = {{3, 3}, {-1, 3}, {1, 4}, {2, 99}};
    for (const auto &o : outside)
        EXPECT_THROW(s.rowTexts(o.row, o.lastCol), ControlError) << o.row << "," << o.lastCol;
    // fewer columns now: the last column asked for is checked again
    s.setMaxCols(2);
    EXPECT_THROW(s.rowTexts(1, 3), ControlError);
    EXPECT_EQ(s.rowTexts(1, 2)(2), QStringLiteral("2,1"));
}

TEST(SpreadSheet, MinusOneAddressesWholeRowsColumnsAndTheSheet)
{
    SpreadSheet s;
    s.setMaxCols(3);
    s.setMaxRows(3);
    s.setBackColor(-1, 2, 0xF0CAA6);
    s.setForeColor(2, -1, 255);
    for (int c = 0; c <= 3; ++c)
        EXPECT_EQ(s.backColor(c, 2), 0xF0CAA6u) << c;
    EXPECT_EQ(s.backColor(1, 1), 0u);
    for (int r = 0; r <= 3; ++r)
        EXPECT_EQ(s.foreColor(2, r), 255u) << r;
    EXPECT_EQ(s.foreColor(1, 1), 0u);
    s.setBackColor(-1, -1, 0xFFFFFF);
    EXPECT_EQ(s.backColor(3, 3), 0xFFFFFFu);
    EXPECT_EQ(s.view()->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
}

TEST(SpreadSheet, ClickArrivesAfterTheSelectionChangedInEachMode)
{
    struct Case {
        const char* name;
        int mode;
        QList<QPair<int, Qt::KeyboardModifiers>> clicks;
        QList<bool> selected;   // rows 1..4 afterwards
    };
    const QList<Case> cases = {
        {"multi toggles", SpreadSheet::ModeMultiSelect, {{1, {}}, {3, {}}, {1, {}}}, {false, false, true, false}},
        {"extended alone", SpreadSheet::ModeExtendedSelect, {{1, {}}, {3, {}}}, {false, false, true, false}},
        {"extended ctrl", SpreadSheet::ModeExtendedSelect, {{1, {}}, {3, Qt::ControlModifier}}, {true, false, true, false}},
        {"extended shift", SpreadSheet::ModeExtendedSelect, {{2, {}}, {4, Qt::ShiftModifier}}, {false, true, true, true}},
        {"single", SpreadSheet::ModeSingleSelect, {{2, {}}, {4, {}}}, {false, false, false, true}},
        {"normal", SpreadSheet::ModeNormal, {{2, {}}}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SpreadSheet s;
        showList(s, c.mode);
        QList<bool> seenAtClick;
        QObject::connect(&s, &SpreadSheet::clicked, [&](int col, int row) {
            EXPECT_EQ(col, 2);
            seenAtClick << s.rowSelected(row);
        });
        for (const auto& [row, mods] : c.clicks)
            click(s, 2, row, mods);
        QList<bool> got;
        for (int r = 1; r <= 4; ++r)
            got << s.rowSelected(r);
        EXPECT_EQ(got, c.selected) << c.name;
        EXPECT_EQ(seenAtClick.last(), c.selected[c.clicks.last().first - 1]) << c.name;
        EXPECT_EQ(s.activeRow(), c.clicks.last().first) << c.name;
    }
}

// A press that slips to another cell or is dragged off the sheet chooses nothing and reports no
// click: the windows hear every change of a list's choice, or there is none.
TEST(SpreadSheet, APressReleasedElsewhereChangesNoChoice)
{
    const struct {
        const char* name;
        int mode;
        int pressedRow;
        bool offTheSheet;
    } cases[] = {
        {"multi, the chosen row slips to the next", SpreadSheet::ModeMultiSelect, 2, false},
        {"multi, another row slips", SpreadSheet::ModeMultiSelect, 3, false},
        {"multi, dragged off", SpreadSheet::ModeMultiSelect, 3, true},
        {"extended, slips", SpreadSheet::ModeExtendedSelect, 3, false},
        {"extended, dragged off", SpreadSheet::ModeExtendedSelect, 3, true},
        {"single, slips", SpreadSheet::ModeSingleSelect, 3, false},
        {"single, dragged off", SpreadSheet::ModeSingleSelect, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadSheet s;
        showList(s, c.mode);
        QList<int> clickedRows;
        QObject::connect(&s, &SpreadSheet::clicked, [&](int, int row) { clickedRows << row; });
        testsupport::clickCell(s, 2, 2);                 // row 2 chosen, its click heard
        ASSERT_TRUE(s.rowSelected(2));
        if (c.offTheSheet)
            testsupport::pressDraggedOff(s, 2, c.pressedRow);
        else
            testsupport::pressSlipsTo(s, 2, c.pressedRow, 2, c.pressedRow + 1);
        QList<bool> got;
        for (int r = 1; r <= 4; ++r)
            got << s.rowSelected(r);
        EXPECT_EQ(got, (QList<bool>{false, true, false, false}));
        EXPECT_EQ(clickedRows, QList<int>{2});
        EXPECT_EQ(s.activeRow(), 2);
    }
}

TEST(SpreadSheet, LockStopsTheOperatorNotTheProgram)
{
    SpreadSheet s;
    s.setMaxCols(2);
    s.setMaxRows(2);
    s.setLocked(-1, -1, -1, -1, true);
    s.setText(2, 2, QStringLiteral("写入"));
    EXPECT_EQ(s.text(2, 2), QStringLiteral("写入"));
    QAbstractItemModel* m = s.view()->model();
    EXPECT_FALSE(m->flags(m->index(1, 1)) & Qt::ItemIsEditable);
    s.setProtect(false);
    EXPECT_TRUE(m->flags(m->index(1, 1)) & Qt::ItemIsEditable);
    s.setProtect(true);
    s.setLocked(2, 2, 1, 1, false);
    EXPECT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
}

TEST(SpreadSheet, CellTypesButtonsCombosAndChecks)
{
    SpreadSheet s;
    s.resize(400, 300);
    s.setMaxCols(3);
    s.setMaxRows(2);
    s.setCellType(1, 1, SpreadSheet::TypeComboChoice, QStringLiteral("等于\t包含\t大于"));
    EXPECT_EQ(s.comboIndex(1, 1), -1);
    EXPECT_EQ(s.text(1, 1), QString());
    s.setComboIndex(1, 1, 1);
    EXPECT_EQ(s.text(1, 1), QStringLiteral("包含"));
    s.setCellType(2, -1, SpreadSheet::TypeCheckBox);
    s.setChecked(2, 2, true);
    EXPECT_TRUE(s.checked(2, 2));
    EXPECT_FALSE(s.checked(2, 1));
    s.setCellType(3, 1, SpreadSheet::TypeButton, QStringLiteral("提交"), 255);
    EXPECT_EQ(s.buttonCaption(3, 1), QStringLiteral("提交"));
    s.show();
    QList<QList<int>> pressed;
    QObject::connect(&s, &SpreadSheet::buttonClicked, [&](int c, int r, int st) { pressed << QList<int>{c, r, st}; });
    click(s, 3, 1);
    EXPECT_EQ(pressed, (QList<QList<int>>{{3, 1, 0}}));
    // by keys: Space on the button cell presses it; on another cell it does not
    s.view()->setCurrentIndex(s.view()->model()->index(0, 2));
    QTest::keyClick(s.view(), Qt::Key_Space);
    s.view()->setCurrentIndex(s.view()->model()->index(1, 2));
    QTest::keyClick(s.view(), Qt::Key_Space);
    EXPECT_EQ(pressed, (QList<QList<int>>{{3, 1, 0}, {3, 1, 0}}));

    // the operator picks from a choice-only list: the sheet reports the cell
    QList<QPair<int, int>> combos;
    QObject::connect(&s, &SpreadSheet::comboSelChanged, [&](int c, int r) { combos << qMakePair(c, r); });
    QTableView* v = s.view();
    v->setCurrentIndex(v->model()->index(0, 0));
    v->edit(v->model()->index(0, 0));
    auto* combo = v->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    combo->setCurrentIndex(2);
    QMetaObject::invokeMethod(v, "commitData", Q_ARG(QWidget*, combo));
    EXPECT_EQ(s.text(1, 1), QStringLiteral("大于"));
    EXPECT_EQ(combos, (QList<QPair<int, int>>{{1, 1}}));
}

TEST(SpreadSheet, RowOperationsAndSwapMoveTheWholeRow)
{
    SpreadSheet s;
    s.setMaxCols(2);
    s.setMaxRows(3);
    for (int r = 1; r <= 3; ++r)
        s.setText(1, r, QString::number(r));
    s.setForeColor(-1, 1, 0xFFFFFF);
    s.setLocked(-1, -1, 1, 1, true);
    s.setRowSelected(1, true);
    s.swapRows(1, 3);
    EXPECT_EQ(s.text(1, 3), QStringLiteral("1"));
    EXPECT_EQ(s.foreColor(1, 3), 0xFFFFFFu);
    EXPECT_TRUE(s.locked(2, 3));
    EXPECT_TRUE(s.rowSelected(3));
    EXPECT_FALSE(s.rowSelected(1));
    s.insertRows(2, 1);
    EXPECT_EQ(s.maxRows(), 4);
    EXPECT_EQ(s.text(1, 2), QString());
    EXPECT_EQ(s.text(1, 3), QStringLiteral("2"));
    s.deleteRows(2, 1);
    EXPECT_EQ(s.text(1, 2), QStringLiteral("2"));
    s.setMaxRows(2);
    EXPECT_EQ(s.selectedRowCount(), 0);
}

TEST(SpreadSheet, WidthsInTwipsOrCharactersConvertBothWays)
{
    SpreadSheet s;
    s.setMaxCols(2);
    s.setMaxRows(1);
    s.setColWidth(1, 10);
    const int tw = s.colWidthToTwips(10);
    EXPECT_NEAR(s.twipsToColWidth(tw), 10.0, 0.01);
    s.setText(2, 1, QStringLiteral("一段较长的文字"));
    EXPECT_GT(s.maxTextColWidth(2), s.maxTextColWidth(1));
    s.setUnit(SpreadSheet::UnitTwips);
    s.setColWidth(-1, 1500);
    EXPECT_DOUBLE_EQ(s.colWidth(2), 1500);
    EXPECT_EQ(s.view()->columnWidth(1), 100);
    s.setRowHeight(0, 60);
    EXPECT_EQ(s.view()->horizontalHeader()->height(), 4);
}

// A fill with redraw off brings the view back with each row's own height and hidden state, the rest
// at the standard height; a second fill starts from rows shown again.
TEST(SpreadSheet, RefillWithRedrawOffKeepsRowHeightsAndHiddenRows)
{
    SpreadSheet s;
    s.setMaxCols(2);
    s.setMaxRows(2);
    s.setRowHidden(1, true);
    s.setUnit(SpreadSheet::UnitTwips);
    for (int round = 0; round < 2; ++round) {
        s.setRedraw(false);
        s.setMaxRows(0);
        s.setMaxRows(2000);
        s.setRowHeight(7, 600);
        s.setRowHidden(1500, true);
        s.setRedraw(true);
        QTableView *v = s.view();
        ASSERT_EQ(v->model()->rowCount(), 2000);
        EXPECT_EQ(v->rowHeight(6), 40) << round;
        const int standard = v->rowHeight(1);
        EXPECT_GT(standard, 0);
        EXPECT_NE(standard, 40);
        EXPECT_EQ(v->rowHeight(1998), standard) << round;
        EXPECT_TRUE(v->isRowHidden(1499)) << round;
        EXPECT_FALSE(v->isRowHidden(0)) << round;
        EXPECT_EQ(v->verticalHeader()->length(), 1998 * standard + 40) << round;
    }
}

// A panel fill moves the active cell field by field; the program reads it back at once, the view
// shows the last one once events run, and the operator's own click still wins afterwards.
TEST(SpreadSheet, ViewFollowsTheLastActiveCellOfARun)
{
    SpreadSheet s;
    s.setMaxCols(4);
    s.setMaxRows(30);
    s.resize(300, 120);
    s.show();
    for (int row = 1; row <= 30; ++row) {
        s.setActiveCell(2, row);
        EXPECT_EQ(s.activeRow(), row);
    }
    s.setActiveCell(3, 25);
    QCoreApplication::processEvents();
    const QModelIndex cur = s.view()->currentIndex();
    EXPECT_EQ(cur.row(), 24);
    EXPECT_EQ(cur.column(), 2);
    EXPECT_TRUE(s.view()->viewport()->rect().intersects(s.view()->visualRect(cur)));
    click(s, 1, s.view()->rowAt(0) + 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.activeCol(), 1);
    EXPECT_EQ(s.activeRow(), s.view()->rowAt(0) + 1);
}

TEST(SpreadSheet, HeadersTurnedOffStayAsBlankMarginsOfTheirSize)
{
    SpreadSheet s;
    s.setUnit(SpreadSheet::UnitTwips);
    s.setMaxCols(3);
    s.setMaxRows(3);
    s.setRowHeight(0, 60);
    s.setColWidth(0, 130);
    s.show();
    QAbstractItemModel* m = s.view()->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "A");
    EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), "1");
    const int top = s.view()->horizontalHeader()->height(), left = s.view()->verticalHeader()->width();
    s.setHeadersShown(false);
    QApplication::processEvents();
    EXPECT_FALSE(m->headerData(0, Qt::Horizontal).isValid());
    EXPECT_FALSE(m->headerData(1, Qt::Vertical).isValid());
    EXPECT_TRUE(s.view()->horizontalHeader()->isVisible());
    EXPECT_EQ(s.view()->horizontalHeader()->height(), top);
    EXPECT_EQ(s.view()->verticalHeader()->width(), left);
}

namespace {

// A sheet between two boxes in a window of its own, active, as staff have it on screen.
struct Between {
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    SpreadSheet* sheet = new SpreadSheet(&window);
    QLineEdit* after = new QLineEdit(&window);
    Between()
    {
        auto* lay = new QVBoxLayout(&window);
        lay->addWidget(before);
        lay->addWidget(sheet);
        lay->addWidget(after);
        window.resize(400, 400);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    static void key(int k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    }
    // Typed key by key, each to whatever has the focus then (the first opens the cell's editor).
    static void type(const QString& text)
    {
        for (QChar ch : text)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }
    // Where the keys are: "before", "after", or the sheet's current cell as "column,row".
    QString at() const
    {
        QWidget* f = QApplication::focusWidget();
        if (f == before)
            return QStringLiteral("before");
        if (f == after)
            return QStringLiteral("after");
        if (!f || !sheet->isAncestorOf(f))
            return QStringLiteral("elsewhere");
        const QModelIndex cur = sheet->view()->currentIndex();
        return QStringLiteral("%1,%2").arg(cur.column() + 1).arg(cur.row() + 1);
    }
};

} // namespace

// A list takes no Tab for itself: Tab and Shift+Tab go on to the window's next and previous control
// from any cell, whatever the mode, and from an empty list too.
TEST(SpreadSheet, TabLeavesAListForTheNextControl)
{
    const struct {
        const char* name;
        std::function<void(SpreadSheet&)> setUp;
        int rows;
    } cases[] = {
        {"single select", [](SpreadSheet& s) { s.setOperationMode(SpreadSheet::ModeSingleSelect); }, 4},
        {"multiple select", [](SpreadSheet& s) { s.setOperationMode(SpreadSheet::ModeMultiSelect); }, 4},
        {"extended select", [](SpreadSheet& s) { s.setOperationMode(SpreadSheet::ModeExtendedSelect); }, 4},
        {"read only", [](SpreadSheet& s) { s.setOperationMode(SpreadSheet::ModeReadOnly); }, 4},
        {"row mode", [](SpreadSheet& s) { s.setOperationMode(SpreadSheet::ModeRow); }, 4},
        {"editing off, request buttons", [](SpreadSheet& s) {
             s.setUserEditing(false);
             s.setCellType(3, -1, SpreadSheet::TypeButton, QStringLiteral("提交"), 255);
         }, 4},
        {"every cell locked", [](SpreadSheet& s) { s.setLocked(-1, -1, -1, -1, true); }, 4},
        {"empty", [](SpreadSheet& s) { s.setOperationMode(SpreadSheet::ModeMultiSelect); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Between w;
        w.sheet->setMaxCols(3);
        w.sheet->setMaxRows(c.rows);
        c.setUp(*w.sheet);
        if (c.rows > 0)
            w.sheet->setActiveCell(2, 2);
        QCoreApplication::processEvents();
        w.sheet->setFocus(Qt::OtherFocusReason);
        ASSERT_NE(w.at(), QStringLiteral("elsewhere"));
        w.key(Qt::Key_Tab);
        EXPECT_EQ(w.at(), QStringLiteral("after"));
        w.sheet->setFocus(Qt::OtherFocusReason);
        w.key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(w.at(), QStringLiteral("before"));
    }
}

// A sheet staff type into keeps Tab for its open cells, in reading order past locked cells and hidden
// rows, from the first cell when tabbed into and from the last when tabbed into from behind; Tab from
// the last open cell (Shift+Tab from the first) leaves it, from a cell's editor too, with what was
// typed kept.
TEST(SpreadSheet, TabWalksTheOpenCellsOfASheetAndLeavesFromTheLast)
{
    Between w;
    SpreadSheet* s = w.sheet;
    s->setMaxCols(3);
    s->setMaxRows(3);
    s->setLocked(2, 2, -1, -1, true);
    s->setRowHidden(2, true);
    s->setCellType(3, 1, SpreadSheet::TypeComboEditable, QStringLiteral("等于\t包含"));
    s->setActiveCell(2, 3);
    QCoreApplication::processEvents();

    w.before->setFocus(Qt::OtherFocusReason);
    QStringList walk{w.at()};
    for (int i = 0; i < 5; ++i) {
        w.key(Qt::Key_Tab);
        walk << w.at();
    }
    EXPECT_EQ(walk, QStringList({"before", "1,1", "3,1", "1,3", "3,3", "after"}));
    walk = QStringList{w.at()};
    for (int i = 0; i < 5; ++i) {
        w.key(Qt::Key_Backtab, Qt::ShiftModifier);
        walk << w.at();
    }
    EXPECT_EQ(walk, QStringList({"after", "3,3", "1,3", "3,1", "1,1", "before"}));

    // typing opens the cell's editor; Tab ends the edit and goes on
    w.key(Qt::Key_Tab);
    w.type(QStringLiteral("ab"));
    ASSERT_NE(QApplication::focusWidget(), s->view());
    w.key(Qt::Key_Tab);
    EXPECT_EQ(s->text(1, 1), QStringLiteral("ab"));
    EXPECT_EQ(w.at(), QStringLiteral("3,1"));
    w.type(QStringLiteral("x"));   // into the list's own text box
    w.key(Qt::Key_Tab);
    EXPECT_EQ(s->text(3, 1), QStringLiteral("x"));
    EXPECT_EQ(w.at(), QStringLiteral("1,3"));
    s->view()->setCurrentIndex(s->view()->model()->index(2, 2));
    w.type(QStringLiteral("z"));
    w.key(Qt::Key_Tab);
    EXPECT_EQ(s->text(3, 3), QStringLiteral("z"));
    EXPECT_EQ(w.at(), QStringLiteral("after"));
    s->setFocus(Qt::OtherFocusReason);
    s->view()->setCurrentIndex(s->view()->model()->index(0, 0));
    w.type(QStringLiteral("q"));
    w.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(s->text(1, 1), QStringLiteral("q"));
    EXPECT_EQ(w.at(), QStringLiteral("before"));
}

// Space on the row the arrows came to is a click there: the row's selection changes first, then
// clicked comes with its cell, as from the mouse. A sheet that selects no rows takes no click, and
// an empty list nothing at all.
TEST(SpreadSheet, SpaceOnTheCurrentRowIsAClick)
{
    const struct {
        const char* name;
        int mode, rows;
        QList<int> keys;
        QList<bool> selected;     // rows 1..rows afterwards
        QList<int> clickedRows;
    } cases[] = {
        {"multi toggles", SpreadSheet::ModeMultiSelect, 4, {Qt::Key_Down, Qt::Key_Space}, {false, true, false, false}, {2}},
        {"multi, again", SpreadSheet::ModeMultiSelect, 4, {Qt::Key_Down, Qt::Key_Space, Qt::Key_Space},
         {false, false, false, false}, {2, 2}},
        {"single moves", SpreadSheet::ModeSingleSelect, 4,
         {Qt::Key_Space, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space}, {false, false, true, false}, {1, 3}},
        {"extended alone", SpreadSheet::ModeExtendedSelect, 4,
         {Qt::Key_Space, Qt::Key_Down, Qt::Key_Space}, {false, true, false, false}, {1, 2}},
        {"normal: no click", SpreadSheet::ModeNormal, 4, {Qt::Key_Down, Qt::Key_Space}, {false, false, false, false}, {}},
        {"empty list", SpreadSheet::ModeMultiSelect, 0, {Qt::Key_Down, Qt::Key_Space}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Between w;
        w.sheet->setMaxCols(2);
        w.sheet->setMaxRows(c.rows);
        w.sheet->setOperationMode(c.mode);
        w.sheet->setUserEditing(false);
        QCoreApplication::processEvents();
        QList<int> clickedRows;
        QList<bool> seenAtClick;
        QObject::connect(w.sheet, &SpreadSheet::clicked, [&](int col, int row) {
            EXPECT_EQ(col, 1);
            clickedRows << row;
            seenAtClick << w.sheet->rowSelected(row);
        });
        w.sheet->setFocus(Qt::OtherFocusReason);
        for (int k : c.keys)
            w.key(k);
        QList<bool> got;
        for (int r = 1; r <= c.rows; ++r)
            got << w.sheet->rowSelected(r);
        EXPECT_EQ(got, c.selected);
        EXPECT_EQ(clickedRows, c.clickedRows);
        if (!clickedRows.isEmpty())
            EXPECT_EQ(seenAtClick.last(), c.selected[clickedRows.last() - 1]);
    }
}
