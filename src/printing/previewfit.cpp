/*
 * Fits a grid cheaply before it is shown. FitNumbersColumn walks column 0 once, relying on
 * DigitsWidth's remembered answer for the font, and leaves the column to the grid when a cell is
 * shown in another font. RowFit keeps its place in m_next: start() fits the first rows, a zero
 * timer calls step() for the rest, and input seen by the application-wide filter calls finish().
 * The widgets and the unlocked font cache tie all of this to the GUI thread.
 */
#include "printing/previewfit.h"

#include "controls/flexgrid.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QWidget>

#include <utility>

namespace printing {

using controls::FlexGrid;

namespace {

// Takes only ASCII 0 to 9, the digits evenDigits measures; an empty text gives false.
bool digitsAlone(const QString &t)
{
    for (const QChar ch : t)
        if (ch < u'0' || ch > u'9')
            return false;
    return !t.isEmpty();
}

// Whether a string of digits lays out as its length times one advance: every digit alone and every
// pair of them, shaped with the font's kerning, measured to the font's fraction of a pixel.
bool evenDigits(const QFont &font)
{
    const QFontMetricsF m(font);
    const qreal one = m.horizontalAdvance(QStringLiteral("0"));
    for (char16_t a = u'0'; a <= u'9'; ++a) {
        if (m.horizontalAdvance(QString(QChar(a))) != one)
            return false;
        for (char16_t b = u'0'; b <= u'9'; ++b) {
            const QChar pair[2] = {QChar(a), QChar(b)};
            if (m.horizontalAdvance(QString(pair, 2)) != 2 * one)
                return false;
        }
    }
    return true;
}

// A column's widest line as the grid measures it, in pixels.
int widestLine(const QFontMetrics &m, const QString &t)
{
    if (!t.contains(QLatin1Char('\n')))
        return m.horizontalAdvance(t);
    int widest = 0;
    for (const QString &line : t.split(QLatin1Char('\n')))
        widest = qMax(widest, m.horizontalAdvance(line));
    return widest;
}
}

int DigitsWidth(const QFont &font, int length)
{
    // The digit check can take over a hundred measurements, so its answer is kept per font key for
    // the life of the program.
    static QHash<QString, bool> even;
    const QString key = font.key();
    auto it = even.constFind(key);
    if (it == even.constEnd())
        it = even.insert(key, evenDigits(font));
    if (!*it || length < 1)
        return 0;
    return QFontMetrics(font).horizontalAdvance(QString(length, QLatin1Char('0')));
}

void FitNumbersColumn(FlexGrid &grid)
{
    const auto byTheGrid = [&grid] {
        const FlexGrid::SizeMode mode = grid.autoSizeMode();
        grid.setAutoSizeMode(FlexGrid::SizeColWidths);
        grid.autoSize(0);
        grid.setAutoSizeMode(mode);
    };
    if (grid.cols() < 1)
        return;
    // the grid measures a cell in the face of its own font settings: here all must be the grid's font
    const QFont font = grid.font();
    const QFontMetrics metrics(font);
    // DigitsWidth gives 0 for uneven digits, so asking for length 1 doubles as the test.
    const bool even = DigitsWidth(font, 1) > 0;
    int widest = 0, longest = 0;
    QHash<QString, int> others;
    for (int r = 0; r < grid.rows(); ++r) {
        if (grid.rowHidden(r))
            continue;
        const QString t = grid.displayText(r, 0);
        if (t.isEmpty())
            continue;
        // A text in another font can't be measured with these metrics, so one such cell ends the
        // pass: the grid fits the whole column and the widths gathered so far are dropped.
        if (!(grid.shownFont(r, 0) == font)) {
            byTheGrid();
            return;
        }
        if (even && digitsAlone(t)) {
            // With equal advances the longest number is the widest: of "7", "42" and "1000" only
            // the length 4 is kept, and "0000" is measured after the loop.
            longest = qMax(longest, int(t.size()));
            continue;
        }
        auto it = others.constFind(t);
        if (it == others.constEnd())
            it = others.insert(t, widestLine(metrics, t));
        widest = qMax(widest, *it);
    }
    if (longest > 0)
        widest = qMax(widest, DigitsWidth(font, longest));
    int tw = controls::pxToTwips(widest + 8);
    if (grid.autoSizeMaxWidth() > 0)
        tw = qMin(tw, grid.autoSizeMaxWidth());
    grid.setColWidth(0, tw);
}

namespace {
// Lives on the widget, so that it goes with it and `later` with it.
class FirstPaint final : public QObject
{
public:
    FirstPaint(QWidget *widget, std::function<void()> later) : QObject(widget), m_later(std::move(later))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees the paint before the widget does, so the work waits for a zero timer;
        // m_painted keeps later paints from queuing it again.
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, [this] {
                // Moved to the stack first, so that the callable outlives this object if it
                // deletes the widget.
                const auto later = std::exchange(m_later, {});
                deleteLater();
                if (later)
                    later();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_later;
    bool m_painted = false;
};
}

void AfterFirstPaint(QWidget *widget, std::function<void()> later)
{
    if (widget)
        new FirstPaint(widget, std::move(later));
}

RowFit::RowFit(FlexGrid *grid, QObject *parent) : QObject(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("rowFit"));
    m_steps.setInterval(0);
    connect(&m_steps, &QTimer::timeout, this, [this] { step(); });
}

RowFit::~RowFit() { stop(); }

void RowFit::start(int c1, int c2)
{
    stop();
    if (!m_grid || c1 > c2)
        return;
    m_c1 = c1;
    m_c2 = c2;
    m_next = 0;
    const int rows = m_grid->rows();
    // Of 5000 rows, 0 to 299 are fitted here, then 300 to 2299, 2300 to 4299 and 4300 to 4999 in
    // three steps. With no rows nothing stays pending.
    fitUpTo(rows <= kStep ? rows - 1 : kFirst - 1);
    if (!pending())
        return;
    // input is the operator asking for the rest: a scroll, a click, a key or a menu
    qApp->installEventFilter(this);
    m_steps.start();
}

void RowFit::finish()
{
    if (pending() && m_grid)
        fitUpTo(m_grid->rows() - 1);
    stop();
}

void RowFit::cancel() { stop(); }

void RowFit::step()
{
    if (m_grid && pending())
        fitUpTo(m_next + kStep - 1);
    if (!pending())
        stop();
}

void RowFit::fitUpTo(int last)
{
    if (!m_grid || m_next < 0)
        return;
    const int rows = m_grid->rows();
    last = qMin(last, rows - 1);
    // If column m_c2 has gone since start(), rows are passed over unfitted, but m_next still moves
    // on and the steps end. If the grid has shrunk below m_next, nothing is fitted and m_next
    // becomes -1.
    if (last >= m_next && m_c2 < m_grid->cols())
        m_grid->autoSizeRows(m_c1, m_c2, m_next, last);
    m_next = last + 1 >= rows ? -1 : last + 1;
}

void RowFit::stop()
{
    m_next = -1;
    m_steps.stop();
    qApp->removeEventFilter(this);
}

bool RowFit::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        // Runs before the event reaches its receiver, which then meets a fully fitted grid; the
        // event itself is passed on.
        finish();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}
