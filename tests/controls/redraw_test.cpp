#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using controls::FlexGrid;
using controls::SpreadSheet;

namespace {

// Counts the paint events each watched widget receives.
class PaintCounter : public QObject {
public:
    void watch(QWidget* w)
    {
        w->installEventFilter(this);
        m_counts[w] = 0;
    }
    int operator[](QWidget* w) const { return m_counts.value(w); }
    void reset()
    {
        for (auto it = m_counts.begin(); it != m_counts.end(); ++it)
            *it = 0;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++m_counts[static_cast<QWidget*>(o)];
        return false;
    }

private:
    QHash<QWidget*, int> m_counts;
};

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
