// A grid's tick column as staff use it: clicked on the box it draws, toggled by Space, never opened as
// text.
#include "controls/flexgrid.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <functional>
#include <string>
#include <utility>
#include <gtest/gtest.h>

using controls::FlexGrid;

namespace {

constexpr int kTick = 2;

// Three data rows under a heading row, a fixed column, a text column and a tick column; row 2 ticked.
struct TickGrid {
    FlexGrid g;
    QStringList events;

    TickGrid()
    {
        g.resize(400, 200);
        g.setRows(4);
        g.setCols(3);
        g.setFixedRows(1);
        g.setFixedCols(1);
        g.setColDataType(kTick, FlexGrid::TypeBoolean);
        g.setColWidth(kTick, 1500);
        for (int r = 1; r < 4; ++r) {
            g.setText(r, 1, QStringLiteral("列%1").arg(r));
            g.setText(r, kTick, r == 2 ? QStringLiteral("-1") : QStringLiteral("0"));
        }
        g.setEditable(2);
        g.show();
        QApplication::setActiveWindow(&g);
        g.view()->setFocus();
        QObject::connect(&g, &FlexGrid::mousePressed, [this] { events << QStringLiteral("down %1").arg(g.row()); });
        QObject::connect(&g, &FlexGrid::beforeEdit, [this](int r, int c, bool &) {
            events << QStringLiteral("before %1,%2 %3").arg(r).arg(c).arg(g.text(r, c));
        });
        QObject::connect(&g, &FlexGrid::afterEdit, [this](int r, int c) {
            events << QStringLiteral("after %1,%2 %3").arg(r).arg(c).arg(g.text(r, c));
        });
        QObject::connect(&g, &FlexGrid::clicked, [this] { events << QStringLiteral("click"); });
        QObject::connect(&g, &FlexGrid::doubleClicked, [this] { events << QStringLiteral("double"); });
    }
    QWidget *area() { return g.view()->viewport(); }
    QRect cellRect(int r) { return g.view()->visualRect(g.view()->model()->index(r, kTick)); }
    // The centre of the box as the grid draws it.
    QPoint box(int r) { return g.tickBox(cellRect(r)).center(); }
    bool editorOpen()
    {
        for (QLineEdit *e : area()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return true;
        return g.isEditing();
    }
    // The rows' cells of the tick column, "0|-1|0".
    std::string ticks()
    {
        QStringList out;
        for (int r = 1; r < 4; ++r)
            out << g.text(r, kTick);
        return out.join(u'|').toStdString();
    }
    std::string heard() { return std::exchange(events, {}).join(u';').toStdString(); }
};

} // namespace

// A click on the drawn box toggles it, on the current row or another, and still chooses the row; the
// window hears the press, the edit about to start and done, and the click, in that order.
TEST(FlexGridTick, AClickOnTheDrawnBoxTogglesItAndChoosesItsRow)
{
    TickGrid t;
    t.g.select(1, 1);
    QTest::mouseClick(t.area(), Qt::LeftButton, {}, t.box(3));
    EXPECT_EQ(t.g.row(), 3);
    EXPECT_EQ(t.ticks(), "0|-1|-1");
    EXPECT_EQ(t.heard(), "down 3;before 3,2 0;after 3,2 -1;click");

    QTest::mouseClick(t.area(), Qt::LeftButton, {}, t.box(3));    // the current row's
    EXPECT_EQ(t.heard(), "down 3;before 3,2 -1;after 3,2 0;click");
    QTest::mouseClick(t.area(), Qt::LeftButton, {}, t.box(2));    // another's, ticked
    EXPECT_EQ(t.heard(), "down 2;before 2,2 -1;after 2,2 0;click");
    EXPECT_EQ(t.ticks(), "0|0|0");
    EXPECT_EQ(t.g.row(), 2);

    // beside the box the click chooses the row and leaves its tick
    const QRect cell = t.cellRect(1);
    QTest::mouseClick(t.area(), Qt::LeftButton, {}, QPoint(cell.left() + 3, cell.center().y()));
    EXPECT_EQ(t.g.row(), 1);
    EXPECT_EQ(t.ticks(), "0|0|0");
    EXPECT_EQ(t.heard(), "down 1;click");

    // Space toggles the current tick; a window that refuses the edit keeps it as it is
    QTest::keyClick(t.g.view(), Qt::Key_Space);
    EXPECT_EQ(t.ticks(), "-1|0|0");
    EXPECT_EQ(t.heard(), "before 1,2 0;after 1,2 -1");
    QObject::connect(&t.g, &FlexGrid::beforeEdit, [](int, int, bool &cancel) { cancel = true; });
    QTest::keyClick(t.g.view(), Qt::Key_Space);
    QTest::mouseClick(t.area(), Qt::LeftButton, {}, t.box(1));
    EXPECT_EQ(t.ticks(), "-1|0|0");
    EXPECT_FALSE(t.editorOpen());
}

// Nothing a worker does to a tick opens a text box over it or writes text into it: a double click on
// the box toggles it once, by its first click, as the desk's sheets do; keys other than Space and a
// paste leave it, and the program's own edit command opens nothing there.
TEST(FlexGridTick, NoTextBoxOpensOnATick)
{
    const struct {
        const char *what;
        std::function<void(TickGrid &)> act;
        const char *ticks;
    } cases[] = {
        {"double click on the box",
         [](TickGrid &t) {
             const QPoint p = t.box(2);
             QTest::mouseClick(t.area(), Qt::LeftButton, {}, p);
             QTest::mouseDClick(t.area(), Qt::LeftButton, {}, p);
             QTest::mouseRelease(t.area(), Qt::LeftButton, {}, p);
         },
         "0|0|0"},
        {"double click beside the box",
         [](TickGrid &t) {
             const QPoint p(t.cellRect(2).left() + 3, t.cellRect(2).center().y());
             QTest::mouseClick(t.area(), Qt::LeftButton, {}, p);
             QTest::mouseDClick(t.area(), Qt::LeftButton, {}, p);
             QTest::mouseRelease(t.area(), Qt::LeftButton, {}, p);
         },
         "0|-1|0"},
        {"a letter", [](TickGrid &t) { QTest::keyClicks(t.g.view(), QStringLiteral("a")); }, "0|-1|0"},
        {"a digit", [](TickGrid &t) { QTest::keyClicks(t.g.view(), QStringLiteral("1")); }, "0|-1|0"},
        {"Delete", [](TickGrid &t) { QTest::keyClick(t.g.view(), Qt::Key_Delete); }, "0|-1|0"},
        {"Backspace", [](TickGrid &t) { QTest::keyClick(t.g.view(), Qt::Key_Backspace); }, "0|-1|0"},
        {"F2", [](TickGrid &t) { QTest::keyClick(t.g.view(), Qt::Key_F2); }, "0|-1|0"},
        {"a paste",
         [](TickGrid &t) {
             QGuiApplication::clipboard()->setText(QStringLiteral("0"));
             QTest::keyClick(t.g.view(), Qt::Key_V, Qt::ControlModifier);
         },
         "0|-1|0"},
        {"text from the input method",
         [](TickGrid &t) {
             QInputMethodEvent composed;
             composed.setCommitString(QStringLiteral("否"));
             QApplication::sendEvent(t.g.view(), &composed);
         },
         "0|-1|0"},
        {"the edit command", [](TickGrid &t) { t.g.editCell(); }, "0|-1|0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TickGrid t;
        t.g.select(2, kTick);
        t.heard();
        c.act(t);
        QApplication::processEvents();
        EXPECT_FALSE(t.editorOpen());
        // typing on after it reaches no text box either
        QTest::keyClicks(t.g.view(), QStringLiteral("x"));
        EXPECT_FALSE(t.editorOpen());
        EXPECT_EQ(t.ticks(), c.ticks) << t.heard();
        EXPECT_EQ(t.g.row(), 2);
    }
}
