#pragma once
// What the report preview fits on opening, done as cheaply as gives the same result: the numbers
// column without laying out every running number, and a long report's row heights a screenful at
// once, the rest in steps while the desk is idle, or at once when the operator or a command needs it;
// and work the first page does not need, left until it is on screen.
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QFont;
class QWidget;

namespace controls {
class FlexGrid;
}

namespace printing {

// Column 0 fitted to its texts exactly as FlexGrid::autoSize(0) in SizeColWidths fits it. Texts of
// digits alone are measured once per length where the font gives every digit the same advance and
// no pair of digits a kerning; anything else is measured (or fitted by the grid itself) as before.
void FitNumbersColumn(controls::FlexGrid &grid);

// The widths FitNumbersColumn takes for texts of digits alone in a font, by their length: 0 where
// the font's digits differ in width or kern, and every text must be measured.
int DigitsWidth(const QFont &font, int length);

// Runs `later` on a turn of the event loop after `widget` has first painted: work the first page
// does not wait for. When the widget goes first, `later` is dropped without running.
void AfterFirstPaint(QWidget *widget, std::function<void()> later);

// The row heights of columns c1 .. c2 of a grid, as FlexGrid::autoSize fits them, fitted for the
// first rows now and for the rest in steps on the event loop. Anything that reads or changes the
// grid must call finish() first; any input to the program does so by itself.
class RowFit : public QObject
{
    Q_OBJECT
public:
    explicit RowFit(controls::FlexGrid *grid, QObject *parent = nullptr);
    ~RowFit() override;

    // A grid of up to kStep rows is fitted at once; a longer one its first kFirst rows (more than a
    // screen shows), then kStep rows a step.
    static constexpr int kFirst = 300;
    static constexpr int kStep = 2000;

    void start(int c1, int c2);
    void finish();               // the rows left, now
    void cancel();               // the rows left keep the heights they have
    bool pending() const { return m_next >= 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitUpTo(int last);
    void step();
    void stop();

    QPointer<controls::FlexGrid> m_grid;
    QTimer m_steps;
    int m_c1 = 0, m_c2 = 0;
    int m_next = -1;             // the first row not fitted, -1 when none is left
};

}
