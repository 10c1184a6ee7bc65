// The grid style dialog over the report preview's grid.
#include "printfixture.h"
#include "imecommit.h"

#include "controls/legacycontrol.h"
#include "printing/frmFlexPrtStyle.h"
#include "printing/gridcommands.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QLineEdit>
#include <QMap>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QTest>

using controls::FlexGrid;
using printing::frmFlexPrtStyle;

namespace {
// Opens the grid style dialog from the preview's own menu items and checks what it reads from the
// grid and what it writes back. The dialog lists its settings in grdColor with the value in column
// 1: rows 0 to 3 hold colours as cell backgrounds, row 4 the line style and row 5 the line width
// as texts. A test passes a script to run, which works on the dialog while it is shown and has to
// close it with OK or Cancel. Afterwards the test looks at the grid or at the print document built
// from it.
class GridStyleTest : public PrintTest
{
protected:
    frmFlexPrint *w = nullptr;
    FlexGrid *g = nullptr;

    // The window is opened but not shown here. The tests that send keys show it themselves and
    // wait for it to become active, because keys go to the widget with the focus.
    void SetUp() override
    {
        PrintTest::SetUp();
        fillTable(3, 3);
        w = open();
        g = w->grdOrder;
    }
    // Runs the dialog from its menu item with the script, which sees the dialog as it is shown.
    void run(QAction *item, std::function<void(frmFlexPrtStyle *)> script)
    {
        platform::seam::queueDialog([script](QDialog *d) {
            auto *s = qobject_cast<frmFlexPrtStyle *>(d);
            ASSERT_NE(s, nullptr);
            script(s);
        });
        item->trigger();
    }
    static QList<int> shownRows(frmFlexPrtStyle *s)
    {
        QList<int> out;
        for (int r = 0; r < s->grdColor->rows(); ++r)
            if (!s->grdColor->rowHidden(r))
                out << r;
        return out;
    }
    // Puts a colour into the value cell as a confirmed colour dialog would, without opening one.
    // Colours are held with blue in the high byte and red in the low one, so 0x0000FF is red and
    // 0x00FFFF yellow.
    static void setColour(frmFlexPrtStyle *s, int row, controls::VbColor c)
    {
        s->grdColor->setCell(FlexGrid::CellBackColor, row, 1, row, 1, qlonglong(c));
    }
};
}

TEST_F(GridStyleTest, ModesShowTheirRowsAndEveryShowingReadsTheGridAgain)
{
    auto *cmd = w->gridCommands;
    // Values unlike the usual ones, so that reading them back in the dialog shows that they came
    // from this grid.
    g->setBackColor(0x112233);
    g->setGridLines(FlexGrid::LinesHorizontal);
    g->setGridLineWidth(3);
    run(cmd->menuGridColor, [&](frmFlexPrtStyle *s) {
        EXPECT_EQ(shownRows(s), QList<int>({0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(s->lblHelp->text(), QStringLiteral("点击颜色方块重新设定："));
        EXPECT_EQ(s->grdColor->cell(FlexGrid::CellBackColor, 0, 1).toLongLong(), 0x112233);
        // the label's face draws Chinese even where 楷体_GB2312 is missing
        EXPECT_TRUE(QFontMetrics(s->lblHelp->font()).inFont(QChar(0x70B9)));
        setColour(s, 0, 0x00FF00);     // changed, then cancelled
        s->cmdCancel_Click();
    });
    EXPECT_EQ(g->backColor(), 0x112233u);
    run(cmd->menuGridLine, [&](frmFlexPrtStyle *s) {
        EXPECT_EQ(shownRows(s), QList<int>({4, 5}));
        EXPECT_EQ(s->lblHelp->text(), QStringLiteral("设定网格线风格："));
        EXPECT_EQ(s->grdColor->text(4, 1), QStringLiteral("只显示水平线"));
        EXPECT_EQ(s->grdColor->text(5, 1), QStringLiteral("3"));
        // Row 0 is hidden in this mode but is filled all the same. It shows the grid's colour and
        // not the 0x00FF00 that was cancelled before, so nothing of an earlier showing is left
        // over.
        EXPECT_EQ(s->grdColor->cell(FlexGrid::CellBackColor, 0, 1).toLongLong(), 0x112233);
        s->cmdCancel_Click();
    });
}

TEST_F(GridStyleTest, LineStylesBothWaysUnknownStyleKeptAndFixedLinesFollow)
{
    auto *cmd = w->gridCommands;
    const struct { const char *text; FlexGrid::Lines value; } cases[] = {
        {"正常显示", FlexGrid::LinesFlat}, {"不显示", FlexGrid::LinesNone},
        {"只显示水平线", FlexGrid::LinesHorizontal}, {"只显示垂直线", FlexGrid::LinesVertical}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        g->setGridLines(c.value);
        // Set apart from the style under test, so that the check after OK can see the fixed cells'
        // lines follow the others.
        g->setGridLinesFixed(FlexGrid::LinesFlat);
        run(cmd->menuGridLine, [&](frmFlexPrtStyle *s) {
            EXPECT_EQ(s->grdColor->text(4, 1), QString::fromUtf8(c.text));
            // Picks the next entry, going round at the end: the fourth case, index 3, gives (3 +
            // 1) % 4 = 0 and so 正常显示. Every style is thus read once and written once.
            s->grdColor->setText(4, 1, QString::fromUtf8(cases[(&c - cases + 1) % 4].text));
            s->cmdOK_Click();
        });
        EXPECT_EQ(g->gridLines(), cases[(&c - cases + 1) % 4].value);
        EXPECT_EQ(g->gridLinesFixed(), g->gridLines());
    }
    // a style none of the four shows the last text and is kept; an empty width keeps the width
    g->setGridLines(FlexGrid::Lines(2));
    g->setGridLineWidth(2);
    run(cmd->menuGridLine, [&](frmFlexPrtStyle *s) {
        EXPECT_EQ(s->grdColor->text(4, 1), QString::fromUtf8(cases[0].text));
        s->grdColor->setText(4, 1, QStringLiteral("其他"));
        s->grdColor->setText(5, 1, QString());
        s->cmdOK_Click();
    });
    EXPECT_EQ(int(g->gridLines()), 2);
    EXPECT_EQ(int(g->gridLinesFixed()), 2);
    EXPECT_EQ(g->gridLineWidth(), 2);
}

TEST_F(GridStyleTest, OkColoursTheSelectionOnlyAfterSelectColumnOtherwiseTheGrid)
{
    auto *cmd = w->gridCommands;
    // Selecting a column puts the grid into selection mode, and OK goes by that mode. In it, rows
    // 0 and 1 colour the selected cells, while the line colour in row 2 and the border in row 3
    // still apply to the whole grid.
    cmd->m_iMouseCol = 2;
    cmd->menuSelect->trigger();
    ASSERT_EQ(g->highLight(), 1);
    const auto before = g->backColor();
    run(cmd->menuGridColor, [&](frmFlexPrtStyle *s) {
        setColour(s, 0, 0x0000FF);
        setColour(s, 1, 0x00FFFF);
        setColour(s, 2, 0x808080);
        setColour(s, 3, 0x404040);
        s->cmdOK_Click();
    });
    for (int r = 2; r < g->rows(); ++r) {
        EXPECT_EQ(g->cell(FlexGrid::CellBackColor, r, 2).toLongLong(), 0x0000FF) << r;
        EXPECT_EQ(g->cell(FlexGrid::CellForeColor, r, 2).toLongLong(), 0x00FFFF) << r;
        // The neighbouring column and the grid's own background have to stay as they were, or the
        // colour has gone beyond the selection.
        EXPECT_NE(g->cell(FlexGrid::CellBackColor, r, 1).toLongLong(), 0x0000FF) << r;
    }
    EXPECT_EQ(g->backColor(), before);
    EXPECT_EQ(g->gridColor(), 0x808080u);
    EXPECT_EQ(g->gridColorFixed(), 0x808080u);
    EXPECT_EQ(g->sheetBorder(), 0x404040u);

    cmd->menuTransPos->trigger();    // a rebuilt grid is in table mode again
    cmd->menuExitTransPos->trigger();
    ASSERT_EQ(g->highLight(), 0);
    run(cmd->menuGridColor, [&](frmFlexPrtStyle *s) {
        setColour(s, 0, 0xEEEEEE);
        setColour(s, 1, 0x000080);
        s->cmdOK_Click();
    });
    EXPECT_EQ(g->backColor(), 0xEEEEEEu);
    EXPECT_EQ(g->backColorFixed(), 0xEEEEEEu);
    EXPECT_EQ(g->foreColor(), 0x000080u);
    EXPECT_EQ(g->foreColorFixed(), 0x000080u);
    // The fixed background has changed, but the heading cells carry a colour of their own, and a
    // cell's colour goes before the one of the grid.
    EXPECT_EQ(g->cell(FlexGrid::CellBackColor, 0, 1).toLongLong(), 0xE0E0E0);   // the heading keeps its grey

    // the colour cell's ellipsis: a confirmed colour into the cell, a cancelled one leaves it
    run(cmd->menuGridColor, [&](frmFlexPrtStyle *s) {
        platform::seam::queueDialog([](QDialog *d) {
            qobject_cast<QColorDialog *>(d)->setCurrentColor(QColor(0x12, 0x34, 0x56));
            d->accept();
        });
        s->grdColor_CellButtonClick(2, 1);
        // QColor(0x12, 0x34, 0x56) has red 0x12, green 0x34 and blue 0x56. With blue in the high
        // byte this becomes 0x563412.
        EXPECT_EQ(s->grdColor->cell(FlexGrid::CellBackColor, 2, 1).toLongLong(), 0x563412);
        platform::seam::queueDialog([](QDialog *d) { d->reject(); });
        s->grdColor_CellButtonClick(2, 1);
        EXPECT_EQ(s->grdColor->cell(FlexGrid::CellBackColor, 2, 1).toLongLong(), 0x563412);
        s->cmdCancel_Click();
    });
    // The colour picked in the cell was dropped with the dialog, so the grid still has the line
    // colour set by the first OK.
    EXPECT_EQ(g->gridColor(), 0x808080u);
}

// Keys only: F2 opens a colour cell's editor, and F4 or Alt+Down presses its ellipsis.
TEST_F(GridStyleTest, AColourCellsEllipsisIsPressedByKeys)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } presses[] = {{"F4", Qt::Key_F4, Qt::NoModifier}, {"Alt+Down", Qt::Key_Down, Qt::AltModifier}};
    for (const auto &p : presses) {
        SCOPED_TRACE(p.name);
        int opened = 0;
        run(w->gridCommands->menuGridColor, [&](frmFlexPrtStyle *s) {
            QApplication::setActiveWindow(s);
            ASSERT_TRUE(QTest::qWaitForWindowActive(s));
            s->grdColor->setFocus();
            s->grdColor->select(1, 1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            QApplication::processEvents();
            // Makes sure that the editor has the focus before the key is sent. Otherwise Alt+Down
            // or F4 would go to the grid and the test would not reach the ellipsis.
            ASSERT_TRUE(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
            platform::seam::queueDialog([&opened](QDialog *d) {
                ++opened;
                qobject_cast<QColorDialog *>(d)->setCurrentColor(QColor(0x12, 0x34, 0x56));
                d->accept();
            });
            QTest::keyClick(QApplication::focusWidget(), p.key, p.mods);
            QApplication::processEvents();
            EXPECT_EQ(s->grdColor->cell(FlexGrid::CellBackColor, 1, 1).toLongLong(), 0x563412);
            s->cmdCancel_Click();
        });
        // Counts the colour dialogs, so that a key that opens none, or opens a second one, is
        // noticed.
        EXPECT_EQ(opened, 1);
        frmFlexPrtStyle::unload();  // the next opening starts afresh, its editor closed
        // Deferred deletes are not carried out by an ordinary processEvents, so they are sent
        // explicitly here. The old dialog is then really gone before the second key is tried.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A colour square holds a colour, not a text: keys typed into it, at once or in its opened editor, and
// text pasted there leave it as it was; its button still sets the colour, which OK gives the grid.
TEST_F(GridStyleTest, AColourSquareTakesNoTypedTextOnlyTheColourOfItsButton)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const auto before = g->backColor();
    run(w->gridCommands->menuGridColor, [&](frmFlexPrtStyle *s) {
        QApplication::setActiveWindow(s);
        ASSERT_TRUE(QTest::qWaitForWindowActive(s));
        FlexGrid *grid = s->grdColor;
        // Kept to compare with after each way of typing: a text such as "ff0000" must neither stay
        // in the cell nor be taken for a colour.
        const qlonglong colour = grid->cell(FlexGrid::CellBackColor, 0, 1).toLongLong();
        const struct {
            const char *name;
            std::function<void()> type;
        } ways[] = {
            {"typed on the square", [] { QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("red")); }},
            {"typed in its editor",
             [] {
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
                 QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ff0000"));
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
             }},
            {"pasted in its editor",
             [] {
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
                 // Inserting into the line edit puts in the whole text at once, as a paste does,
                 // so it gets past checks that look at single keys.
                 if (auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                     line->insert(QStringLiteral("蓝色"));
             }},
        };
        for (const auto &way : ways) {
            SCOPED_TRACE(way.name);
            grid->setFocus();
            grid->select(0, 1);
            way.type();
            QApplication::processEvents();
            // The editor may or may not be open at this point, depending on the way of typing. If
            // it is, it has to be empty already, before Return hands its text to the cell.
            if (auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                EXPECT_EQ(line->text(), QString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(grid->text(0, 1), QString());
            EXPECT_EQ(grid->cell(FlexGrid::CellBackColor, 0, 1).toLongLong(), colour);
        }
        grid->setFocus();
        grid->select(0, 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        // the button beside the square's opened editor
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit *>(editor));
        // The button is not a child of the line edit but sits beside it, so it is searched for by
        // object name from their common parent.
        auto *button = editor->parentWidget()->findChild<QAbstractButton *>(QStringLiteral("cellButton"));
        ASSERT_TRUE(button && button->isVisible());
        platform::seam::queueDialog([](QDialog *d) {
            qobject_cast<QColorDialog *>(d)->setCurrentColor(QColor(0x12, 0x34, 0x56));
            d->accept();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(grid->cell(FlexGrid::CellBackColor, 0, 1).toLongLong(), 0x563412);
        EXPECT_EQ(grid->text(0, 1), QString());
        s->cmdOK->click();
    });
    EXPECT_NE(g->backColor(), before);
    EXPECT_EQ(qlonglong(g->backColor()), 0x563412);
}

// Keys only: 网格线 opens on a shown row, so Down, a digit and Return set the width; Tab, Return press OK.
TEST_F(GridStyleTest, GridLinePageTakesTheWidthByKeys)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The focus widget is looked up at each key, because the focus moves during the sequence from
    // the grid to the editor, back, and on to the OK button.
    const auto key = [](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget(), k);
        QApplication::processEvents();   // the grid closes its editor queued
    };
    run(w->gridCommands->menuGridLine, [&](frmFlexPrtStyle *s) {
        QApplication::setActiveWindow(s);
        ASSERT_TRUE(QTest::qWaitForWindowActive(s));
        s->grdColor->setFocus();   // the dialog keeps its focus between showings
        ASSERT_EQ(QApplication::focusWidget()->parentWidget(), s->grdColor);
        // The colour rows are hidden on this page, so the first shown row is 4 and Down leads to
        // the width in row 5. The digit then opens the editor there, and Return closes it with a
        // 7.
        key(Qt::Key_Down);
        key(Qt::Key_7);
        key(Qt::Key_Return);
        key(Qt::Key_Tab);
        key(Qt::Key_Return);
        // The last Return has to have pressed OK, which closes the dialog. The width checked below
        // would not reach the grid without that.
        EXPECT_FALSE(s->isVisible());
    });
    EXPECT_EQ(g->gridLineWidth(), 7);
}

// With the Chinese input method on, each cell answers for what goes in it: the line width is one digit
// and a colour square no text, so neither takes the method and a digit reaches the width as typed; the
// line style is picked from its list of Chinese names.
TEST_F(GridStyleTest, EachCellTakesTheInputMethodForWhatGoesInIt)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QMap<int, bool> takes;
    // Starts out true, the opposite of what is expected, so that a script that stops early makes
    // the test fail.
    bool widthEditorTakes = true;
    // The colour page is used because it shows all six rows, so that one walk with the arrow keys
    // passes every kind of cell.
    run(w->gridCommands->menuGridColor, [&](frmFlexPrtStyle *s) {
        QApplication::setActiveWindow(s);
        ASSERT_TRUE(QTest::qWaitForWindowActive(s));
        s->grdColor->setFocus();
        s->grdColor->select(0, 1);
        // the worker walks down the value column with the arrow keys
        for (int row = 0; row < 6; ++row) {
            if (row > 0)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QApplication::processEvents();
            // Checked before the input method is asked about, so that the answer is noted under
            // the row that really has the focus.
            ASSERT_EQ(s->grdColor->row(), row);
            takes[row] = testsupport::focusTakesInputMethod();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_4);
        QApplication::processEvents();
        ASSERT_TRUE(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        // The opened editor is a widget of its own with its own input method setting, so it is
        // asked separately from the cell in row 5 that it belongs to.
        widthEditorTakes = testsupport::focusTakesInputMethod();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        s->cmdOK->click();
    });
    EXPECT_EQ(takes, (QMap<int, bool>{{0, false}, {1, false}, {2, false}, {3, false}, {4, true}, {5, false}}));
    EXPECT_FALSE(widthEditorTakes);
    EXPECT_EQ(g->gridLineWidth(), 4);
}

TEST_F(GridStyleTest, ClosingThePreviewReleasesTheDialog)
{
    run(w->gridCommands->menuGridColor, [](frmFlexPrtStyle *s) { s->cmdCancel_Click(); });
    // Cancel closes the dialog but keeps it for the next showing. It has to go with the preview,
    // since it works on that window's grid and would otherwise outlive it.
    ASSERT_TRUE(frmFlexPrtStyle::exists());
    w->done(0);
    QApplication::processEvents();
    EXPECT_FALSE(frmFlexPrtStyle::exists());
}

namespace {
using controls::PrintItem;

// The data cells (rows 2 on, columns 1 on) of the print document as the preview builds it.
QList<PrintItem> printedDataCells(frmFlexPrint *w)
{
    // The document is built again at each call, so the items show the grid as it is after the last
    // dialog. Data cells are told from headings and numbers by the dash in their text, so this
    // depends on texts of the kind fillTable writes.
    w->BuildPrintDocument();
    QList<PrintItem> out;
    for (const auto &page : w->vpOrder->pages())
        for (const PrintItem &item : page.items)
            if (item.role == PrintItem::Cell && item.text.contains(QLatin1Char('-')))
                out << item;
    return out;
}
}

TEST_F(GridStyleTest, LineStyleWidthAndColourFromTheDialogReachThePrint)
{
    auto *cmd = w->gridCommands;
    constexpr int across = PrintItem::LineTop | PrintItem::LineBottom;
    constexpr int down = PrintItem::LineLeft | PrintItem::LineRight;
    // "allowed" lists the sides that may have a line and "always" those that must have one. With
    // 只显示水平线, for example, a cell has to have its bottom line and may have a top one, but no line
    // on the left or right.
    const struct { const char *text; int allowed; int always; } cases[] = {
        {"不显示", 0, 0},
        {"只显示水平线", across, PrintItem::LineBottom},
        {"只显示垂直线", down, PrintItem::LineRight},
        {"正常显示", across | down, PrintItem::LineBottom | PrintItem::LineRight},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        run(cmd->menuGridLine, [&](frmFlexPrtStyle *s) {
            s->grdColor->setText(4, 1, QString::fromUtf8(c.text));
            s->grdColor->setText(5, 1, QStringLiteral("3"));
            s->cmdOK_Click();
        });
        const QList<PrintItem> cells = printedDataCells(w);
        ASSERT_EQ(cells.size(), 9);
        for (const PrintItem &item : cells) {
            // Masking with the complement of "allowed" leaves just the sides that should be empty,
            // so the result has to be 0. A top or left line is optional, since the neighbouring
            // cell may already draw that edge.
            EXPECT_EQ(item.lines & ~c.allowed, 0) << item.text.toStdString();
            EXPECT_EQ(item.lines & c.always, c.always) << item.text.toStdString();
            // The dialog's width counts pixels and the print counts twips, 15 to a pixel, so 3
            // becomes 45.
            EXPECT_EQ(item.lineWidth, 3 * 15);
        }
    }
    run(cmd->menuGridColor, [&](frmFlexPrtStyle *s) {
        setColour(s, 2, 0x0000FF);
        s->cmdOK_Click();
    });
    for (const PrintItem &item : printedDataCells(w))
        EXPECT_EQ(item.lineColor, QColor(255, 0, 0));
}

TEST_F(GridStyleTest, TableModeColoursFillEveryDataCellAndBlackPrintsBlack)
{
    auto *cmd = w->gridCommands;
    ASSERT_EQ(g->highLight(), 0);
    run(cmd->menuGridColor, [&](frmFlexPrtStyle *s) {
        // Black has the value 0, which could be mistaken for "no colour set". It is tried as the
        // background first and as the text colour in the second run, and has to be printed as
        // black both times.
        setColour(s, 0, 0x000000);
        setColour(s, 1, 0xFFFFFF);
        s->cmdOK_Click();
    });
    QList<PrintItem> cells = printedDataCells(w);
    ASSERT_EQ(cells.size(), 9);
    for (const PrintItem &item : cells) {
        EXPECT_EQ(item.fill, QColor(Qt::black)) << item.text.toStdString();
        EXPECT_EQ(item.color, QColor(Qt::white)) << item.text.toStdString();
    }
    run(cmd->menuGridColor, [&](frmFlexPrtStyle *s) {
        setColour(s, 0, 0x00FFFF);
        setColour(s, 1, 0x000000);
        s->cmdOK_Click();
    });
    for (const PrintItem &item : printedDataCells(w)) {
        // 0x00FFFF has blue 0 with green and red 255, which is yellow. Reading the bytes in the
        // usual red-green-blue order would print cyan instead.
        EXPECT_EQ(item.fill, QColor(255, 255, 0)) << item.text.toStdString();
        EXPECT_EQ(item.color, QColor(Qt::black)) << item.text.toStdString();
    }
}
