#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "paintcount.h"
#include "pixels.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using controls::FlexGrid;
using controls::SpreadSheet;

namespace {

using testsupport::PaintCounter;

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// While redraw is off a change paints nothing; switching it on repaints the cells only, not the
// scroll bars whose range and position stayed the same.
TEST(Redraw, OffPaintsNothingAndOnRepaintsOnlyTheCells)
{
    FlexGrid g;
    g.resize(300, 200);
    g.setRows(100);
    g.setCols(4);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    settle();
    QWidget* cells = g.view()->viewport();
    QScrollBar* bar = g.view()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    PaintCounter paints;
    paints.watch(cells);
    paints.watch(bar);

    g.setRedraw(FlexGrid::RedrawOff);
    g.setText(1, 1, QStringLiteral("变"));
    cells->update();
    settle();
    EXPECT_EQ(paints[cells], 0);
    g.setRedraw(FlexGrid::RedrawOn);
    settle();
    EXPECT_GT(paints[cells], 0);
    EXPECT_EQ(paints[bar], 0);

    // rows added while off change the scroll range, so the bar does repaint then
    paints.reset();
    g.setRedraw(FlexGrid::RedrawOff);
    g.setRows(200);
    settle();
    EXPECT_EQ(paints[cells], 0);
    g.setRedraw(FlexGrid::RedrawOn);
    settle();
    EXPECT_GT(paints[bar], 0);
}

TEST(Redraw, SheetRepaintsCellsAndOnlyTheHeadersWhoseCaptionsChanged)
{
    SpreadSheet s;
    s.resize(300, 150);
    s.setMaxCols(3);
    s.setMaxRows(30);
    s.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
    settle();
    QWidget* cells = s.view()->viewport();
    QWidget* colHeader = s.view()->horizontalHeader()->viewport();
    QWidget* rowHeader = s.view()->verticalHeader()->viewport();
    QScrollBar* bar = s.view()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    PaintCounter paints;
    for (QWidget* w : {cells, colHeader, rowHeader, static_cast<QWidget*>(bar)})
        paints.watch(w);

    s.setRedraw(false);
    s.setText(1, 1, QStringLiteral("数据"));
    cells->update();
    settle();
    EXPECT_EQ(paints[cells], 0);
    s.setRedraw(true);
    settle();
    EXPECT_GT(paints[cells], 0);
    EXPECT_EQ(paints[colHeader], 0);
    EXPECT_EQ(paints[rowHeader], 0);
    EXPECT_EQ(paints[bar], 0);

    // a caption written while off shows once redraw is back
    const struct {
        int col, row;
        QWidget* header;
    } captions[] = {{2, 0, colHeader}, {0, 1, rowHeader}};
    for (const auto& c : captions) {
        paints.reset();
        s.setRedraw(false);
        s.setText(c.col, c.row, QStringLiteral("姓名"));
        s.setRedraw(true);
        settle();
        EXPECT_GT(paints[c.header], 0) << c.col << "," << c.row;
        EXPECT_EQ(paints[bar], 0);
    }
}

namespace {

using testsupport::stalePixels;

// A sheet under a box that has the focus, as the reader panel is on the desk.
struct PanelBesideBox {
    QWidget window;
    QLineEdit* box = new QLineEdit(&window);
    SpreadSheet* sheet = new SpreadSheet(&window);
    PanelBesideBox(int cols, int rows)
    {
        auto* lay = new QVBoxLayout(&window);
        lay->addWidget(box);
        lay->addWidget(sheet);
        window.resize(420, 200);
        sheet->setMaxCols(cols);
        sheet->setMaxRows(rows);
        sheet->setFontSize(14);
    }
};

void fillRow(FlexGrid& g, int r, const QString& tag)
{
    for (int c = 0; c < g.cols(); ++c)
        g.setText(r, c, QStringLiteral("%1 %2 行%3").arg(tag).arg(c).arg(r));
}

} // namespace

// The grid repaints only what a change can alter (rows that move are moved on screen, cells written
// the same are not painted again); after each change, once the pending events have run, the window
// must show what painting it afresh shows. Rows are added and removed at the top, in the middle and
// at the end, resized, hidden, refitted and scrolled, cells written and coloured, the selection shown
// and moved, the way the desk's lists are written.
TEST(Redraw, AfterEachChangeTheWindowShowsWhatAFreshPaintShows)
{
    FlexGrid g;
    g.resize(420, 220);
    g.setRows(1);
    g.setCols(4);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setSelectionMode(FlexGrid::SelByRow);
    g.setExtendLastCol(true);
    g.setHighLight(0);
    g.setFocusRect(false);
    fillRow(g, 0, QStringLiteral("题"));
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    settle();
    const int last = g.cols() - 1;
    const auto addAtEnd = [&](const QString& tag) {
        g.setRows(g.rows() + 1);
        const int r = g.rows() - 1;
        fillRow(g, r, tag);
        g.setCell(FlexGrid::CellBackColor, r, 1, r, last, 0xFFFBF0);
        g.setRowHeight(r, g.rowHeight(0) + 150);
        g.autoSize(0, last);
        g.select(r, 1);
        g.update();
    };
    const auto addAtTop = [&](const QString& tag) {
        g.addItem(QString(), 1);
        g.setRowHeight(1, g.rowHeight(0) + 150);
        fillRow(g, 1, tag);
        g.setCell(FlexGrid::CellForeColor, 1, 1, 1, last, 0xFF0000);
        g.select(1, 1);
        g.update();
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"row added at the end", [&] { addAtEnd(QStringLiteral("借")); }},
        {"second row at the end, the first made plain", [&] {
             g.setRowHeight(1, g.rowHeight(0));
             g.setCell(FlexGrid::CellBackColor, 1, 1, 1, last, 0xFFFFFF);
             addAtEnd(QStringLiteral("再借一本很长的书名"));
         }},
        {"row added at the top", [&] { addAtTop(QStringLiteral("还")); }},
        {"row added at the top with its height", [&] {
             g.addItem(QStringLiteral("高\t行"), 1, g.rowHeight(0) + 150);
             g.select(1, 1);
         }},
        {"rows added at the top until the bars show", [&] {
             for (int i = 0; i < 8; ++i)
                 addAtTop(QStringLiteral("续%1").arg(i));
         }},
        {"row removed in the middle", [&] { g.removeItem(3); }},
        {"selection shown, then moved", [&] {
             g.setHighLight(1);
             g.select(2, 1);
         }},
        {"selection moved", [&] { g.select(3, 1); }},
        {"selection hidden again, then moved", [&] {
             g.setHighLight(0);
             g.select(1, 1);
         }},
        {"a row coloured", [&] { g.setCell(FlexGrid::CellBackColor, 2, 0, 2, last, 0xE1E1FF); }},
        {"the row coloured again", [&] { g.setCell(FlexGrid::CellBackColor, 2, 0, 2, last, 0xC0FFC0); }},
        {"a row's text coloured", [&] { g.setCell(FlexGrid::CellForeColor, 3, 0, 3, last, 0x0000FF); }},
        {"a cell's text changed", [&] { g.setText(2, 1, QStringLiteral("改")); }},
        {"a row cleared and written again, partly the same", [&] {
             for (int c = 0; c <= last; ++c)
                 g.setText(2, c, QString());
             for (int c = 0; c <= last; ++c)
                 g.setText(2, c, c == 1 ? QStringLiteral("改") : QStringLiteral("新%1").arg(c));
         }},
        {"a cell written, then a row added above it", [&] {
             g.setText(3, 1, QStringLiteral("移"));
             g.addItem(QStringLiteral("插\t入"), 2);
         }},
        {"a cell written, then a row above it removed", [&] {
             g.setText(4, 2, QStringLiteral("删"));
             g.removeItem(2);
         }},
        {"row in the middle grows", [&] { g.setRowHeight(2, g.rowHeight(0) + 400); }},
        {"row in the middle shrinks", [&] { g.setRowHeight(2, g.rowHeight(0)); }},
        {"row hidden", [&] { g.setRowHidden(4, true); }},
        {"column hidden", [&] { g.setColHidden(1, true); }},
        {"columns fitted to shorter texts", [&] {
             for (int r = 1; r < g.rows(); ++r)
                 g.setText(r, 2, QStringLiteral("短"));
             g.autoSize(0, last);
         }},
        {"scrolled down, then a row added at the top", [&] {
             g.view()->verticalScrollBar()->setValue(g.view()->verticalScrollBar()->maximum());
             addAtTop(QStringLiteral("滚"));
         }},
        {"refilled with redraw off", [&] {
             g.setRedraw(FlexGrid::RedrawOff);
             g.setRows(3);
             fillRow(g, 1, QStringLiteral("新"));
             fillRow(g, 2, QStringLiteral("新"));
             g.setRedraw(FlexGrid::RedrawOn);
             g.autoSize(0, last);
         }},
        {"a column widened past the view", [&] { g.setColWidth(1, 9000); }},
        {"narrowed again", [&] { g.setColWidth(1, 600); }},
        {"emptied", [&] { g.setRows(1); }},
        {"a row added to the emptied list", [&] { addAtEnd(QStringLiteral("空")); }},
        {"a tall row at the top of it, then the one below made plain", [&] {
             g.addItem(QStringLiteral("顶"), 1, g.rowHeight(0) + 400);
             g.setRowHeight(2, g.rowHeight(0));
         }},
        {"the last row removed, another added", [&] {
             g.removeItem(g.rows() - 1);
             QCoreApplication::processEvents();
             addAtEnd(QStringLiteral("末"));
         }},
    };
    for (const auto& c : changes) {
        c.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(stalePixels(g), 0) << c.name;
    }
}

// The same for the sheet, written the way the reader panel is: value cells cleared and written again,
// the active cell following the writes, colours set, captions written; unfocused and focused.
TEST(Redraw, SheetAfterEachChangeTheWindowShowsWhatAFreshPaintShows)
{
    PanelBesideBox panel(6, 3);
    QWidget& window = panel.window;
    QLineEdit* box = panel.box;
    SpreadSheet& s = *panel.sheet;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 6; c += 3)
            s.setText(c, r, QStringLiteral("标签%1：").arg(r));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box->setFocus();
    settle();
    const auto write = [&](const QString& tag) {
        for (int r = 1; r <= 3; ++r)
            for (int c = 2; c <= 6; c += 3)
                s.setText(c, r, QString());
        for (int r = 1; r <= 3; ++r)
            for (int c = 2; c <= 6; c += 3) {
                s.setActiveCell(c, r);
                s.setForeColor(c, r, 0);
                s.setText(c, r, r == 2 ? QStringLiteral("有效") : tag + QString::number(c));
            }
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"values written", [&] { write(QStringLiteral("张三")); }},
        {"values written again, some the same", [&] { write(QStringLiteral("李四")); }},
        {"a value coloured", [&] { s.setForeColor(2, 3, 0x0000FF); }},
        {"a cell's background", [&] { s.setBackColor(5, 1, 0xE1E1FF); }},
        {"a row's background", [&] { s.setBackColor(-1, 3, 0xF0CAA6); }},
        {"a row's background, one cell already so", [&] {
             s.setBackColor(4, 2, 0xFFFFFF);
             s.setBackColor(-1, 2, 0xFFFFFF);
         }},
        {"a caption", [&] { s.setText(3, 0, QStringLiteral("标题")); }},
        {"focused, the active cell moved", [&] {
             s.view()->setFocus();
             s.setActiveCell(2, 1);
         }},
        {"focused, written", [&] { write(QStringLiteral("王五")); }},
        {"focused, the active cell moved alone", [&] { s.setActiveCell(2, 2); }},
        {"cleared", [&] { s.clearData(); }},
    };
    for (const auto& c : changes) {
        c.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(stalePixels(window), 0) << c.name;
    }
}

// A paint request may already wait when the sheet is written: the box's own, posted before Qt
// delivered the deferred deletes alone, or before the posted call that writes. Qt then queues what
// the sheet posts behind that request, which painted the window before the sheet had marked its cell:
// the cell came in a second pass, or was missing from what the first one showed. A posted call's own
// posts are delivered by the next round of events, so that way takes two.
TEST(Redraw, SheetWrittenBehindAWaitingPaintRequestIsPaintedInOnePass)
{
    PanelBesideBox panel(4, 3);
    QWidget& window = panel.window;
    QLineEdit* box = panel.box;
    SpreadSheet& s = *panel.sheet;
    s.setText(1, 1, QStringLiteral("姓名："));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box->setFocus();
    settle();
    PaintCounter paints(&window);
    int n = 0;
    const struct {
        const char* name;
        std::function<void(const std::function<void()>&)> writeBehind;
        int rounds;
    } ways[] = {
        {"after the deferred deletes alone",
         [](const std::function<void()>& write) {
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             write();
         },
         1},
        {"from a posted call",
         [](const std::function<void()>& write) { QMetaObject::invokeMethod(qApp, write, Qt::QueuedConnection); }, 2},
    };
    for (const auto& way : ways) {
        for (const bool active : {false, true}) {
            const std::string name = std::string(way.name) + (active ? ", the active cell moved" : "");
            paints.reset();
            box->update();
            way.writeBehind([&s, &n, active] {
                if (active)
                    s.setActiveCell(2, 1);
                s.setText(2, 1, QStringLiteral("读者%1").arg(++n));
            });
            for (int i = 0; i < way.rounds; ++i)
                QCoreApplication::processEvents();
            EXPECT_EQ(paints.passes(), 1) << name;
            EXPECT_EQ(stalePixels(window), 0) << name;
            settle();
        }
    }
}

// The grid keeps the glyphs of the texts it painted. After a cell's text, its column's width or the
// font changes, the window must show the new text where a painter that lays out every text afresh
// puts it: the second grid wraps words, so each of its texts, all of which fit, goes to drawText.
TEST(Redraw, ChangedTextWidthOrFontShowsTheNewText)
{
    FlexGrid g, fresh;
    for (FlexGrid* x : {&g, &fresh}) {
        x->resize(520, 120);
        x->setRows(3);
        x->setCols(3);
        for (int c = 0; c < 3; ++c)
            x->setColWidth(c, 2300);
        x->setFixedRows(1);
        x->setFixedCols(0);
        x->setHighLight(0);
        x->setFocusRect(false);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                x->setText(r, c, QStringLiteral("旧文本 old %1").arg(r * 3 + c));
        x->setColAlignment(1, FlexGrid::RightCenter);
        x->setColAlignment(2, FlexGrid::CenterCenter);
        x->show();
    }
    fresh.setWordWrap(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    settle();
    const struct {
        const char* name;
        std::function<void(FlexGrid&)> change;
    } changes[] = {
        {"texts changed", [](FlexGrid& x) {
             x.setText(1, 0, QStringLiteral("新文本 new"));
             x.setText(1, 1, QStringLiteral("右对齐 right"));
             x.setText(2, 2, QStringLiteral("居中 centred"));
         }},
        {"a text changed back", [](FlexGrid& x) { x.setText(1, 0, QStringLiteral("旧文本 old 3")); }},
        {"columns narrowed and widened", [](FlexGrid& x) {
             x.setColWidth(0, 2000);
             x.setColWidth(1, 2900);
             x.setColWidth(2, 2100);
         }},
        {"a cell's font made larger and bold", [](FlexGrid& x) {
             x.setCell(FlexGrid::CellFontSize, 1, 1, 1, 1, 14.0);
             x.setCell(FlexGrid::CellFontBold, 1, 1, 1, 1, true);
         }},
        {"the grid's font changed", [](FlexGrid& x) { x.setFontSize(x.fontSize() + 2); }},
        {"the same text in the old font again", [](FlexGrid& x) { x.setFontSize(x.fontSize() - 2); }},
    };
    for (const auto& c : changes) {
        c.change(g);
        c.change(fresh);
        settle();
        const QImage shown = g.screen()->grabWindow(g.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage want = fresh.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(testsupport::differingPixels(shown, want), 0) << c.name;
    }
}

// A grid that shows both scroll bars lays its children out again when rows come: the bars that did
// not change are not repainted then, nor later in a pass of their own; a bar that comes or goes is
// painted with the change, in the same pass, and the window shows what a fresh paint shows.
TEST(Redraw, BarsRepaintOnlyWhenTheyChangeAndInTheChangesPass)
{
    QWidget top;
    top.resize(440, 240);
    FlexGrid g(&top);
    g.setGeometry(10, 10, 420, 220);
    g.setRows(1);
    g.setCols(3);
    g.setFixedRows(1);
    g.setFixedCols(0);
    fillRow(g, 0, QStringLiteral("题"));
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    settle();
    QScrollBar* across = g.view()->horizontalScrollBar();
    QScrollBar* down = g.view()->verticalScrollBar();
    PaintCounter paints(&top);
    paints.watch(across);
    paints.watch(down);
    const auto addAtTop = [&](const QString& tag) {
        paints.reset();
        g.addItem(QString(), 1);
        fillRow(g, 1, tag);
        g.autoSizeColsBeforePaint(0, g.cols() - 1);
        g.update();
        settle();
    };

    // the first row wide enough for the bar across: it comes, painted once with the rows
    addAtTop(QStringLiteral("很长很长很长很长很长很长的一行"));
    ASSERT_TRUE(across->isVisible());
    EXPECT_EQ(paints[across], 1);
    EXPECT_EQ(paints.passes(), 1);
    EXPECT_EQ(stalePixels(top), 0);

    // rows until the bar down comes too
    for (int i = 0; !down->isVisible() && i < 40; ++i)
        addAtTop(QStringLiteral("行%1").arg(i));
    ASSERT_TRUE(down->isVisible());
    EXPECT_EQ(paints.passes(), 1);
    EXPECT_EQ(stalePixels(top), 0);

    // with both shown, a row more changes the range down and nothing across
    for (int i = 0; i < 3; ++i) {
        addAtTop(QStringLiteral("再%1").arg(i));
        EXPECT_EQ(paints[across], 0) << i;
        EXPECT_EQ(paints[down], 1) << i;
        EXPECT_EQ(paints.passes(), 1) << i;
        EXPECT_EQ(stalePixels(top), 0) << i;
    }

    // the wide row goes: the bar across goes with it
    paints.reset();
    for (int r = 1; r < g.rows(); ++r)
        if (g.text(r, 0).startsWith(QStringLiteral("很长"))) {
            g.removeItem(r);
            break;
        }
    g.autoSizeColsBeforePaint(0, g.cols() - 1);
    g.update();
    settle();
    EXPECT_FALSE(across->isVisible());
    EXPECT_EQ(paints.passes(), 1);
    EXPECT_EQ(stalePixels(top), 0);
}
