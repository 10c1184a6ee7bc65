// Sizes, hiding, appearance, editing and selection of the flexible grid.

#include "controls/flexgrid_p.h"
#include "controls/inputhelpers.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QRawFont>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

namespace controls {

// ---- sizes, hiding ---------------------------------------------------------------------------

int FlexGrid::defaultColWidth() const
{
    return pxToTwips(64);
}

int FlexGrid::defaultRowHeight() const
{
    return pxToTwips(QFontMetrics(font()).height() + 6);
}

// Runs a waiting column fit first, so that the width read is the fitted one. A stored width below
// 0 stands for the default width.
int FlexGrid::colWidth(int c) const
{
    checkCol(c);
    fitColsNow();
    return m_cols[c].width < 0 ? defaultColWidth() : m_cols[c].width;
}

// Any negative width is stored as -1, the mark for the default. The view is changed at once only
// while it is in step and drawing is on; otherwise m_viewDirty leaves the work to a later resync,
// such as the one in setRedraw.
void FlexGrid::setColWidth(int c, int tw)
{
    checkCol(c);
    m_cols[c].width = tw < 0 ? -1 : tw;
    if (!m_viewDirty && m_redraw != RedrawOff)
        applyColState(c);
    else
        m_viewDirty = true;
}

// Accepts rows past the end, whose heights may be waiting in m_pendingRowHeights. The minimum
// holds on reading, not on storing: with a minimum of 300, a stored 200 reads as 300, and -1 reads
// as the larger of the default and 300.
int FlexGrid::rowHeight(int r) const
{
    if (r < 0)
        throw ControlError(errInvalidIndex, QStringLiteral("无效的行索引：%1").arg(r));
    const int h = r < rows() ? m_rows[r].height : m_pendingRowHeights.value(r, -1);
    return h < 0 ? qMax(defaultRowHeight(), m_rowHeightMin) : qMax(h, m_rowHeightMin);
}

void FlexGrid::setRowHeight(int r, int tw)
{
    if (r < 0)
        throw ControlError(errInvalidIndex, QStringLiteral("无效的行索引：%1").arg(r));
    if (r >= rows()) {
        // The row does not exist yet, so its height is kept by index for rowHeight to find. There
        // is no row in the view to change.
        m_pendingRowHeights[r] = tw;
        return;
    }
    m_rows[r].height = tw < 0 ? -1 : tw;
    if (!m_viewDirty && m_redraw != RedrawOff)
        applyRowState(r);
    else
        m_viewDirty = true;
}

void FlexGrid::setExtendLastCol(bool on)
{
    m_extendLastCol = on;
    m_view->horizontalHeader()->setStretchLastSection(on);
}

void FlexGrid::setWordWrap(bool on)
{
    m_wordWrap = on;
    m_view->updateCells();
}

FlexGrid::Align FlexGrid::colAlignment(int c) const
{
    checkCol(c);
    return Align(m_cols[c].align);
}

void FlexGrid::setColAlignment(int c, Align a)
{
    checkCol(c);
    m_cols[c].align = a;
    cellsChanged(0, c, rows() - 1, c);
}

bool FlexGrid::colHidden(int c) const
{
    checkCol(c);
    return m_cols[c].hidden;
}

void FlexGrid::setColHidden(int c, bool on)
{
    checkCol(c);
    m_cols[c].hidden = on;
    if (!m_viewDirty && m_redraw != RedrawOff)
        applyColState(c);
    else
        m_viewDirty = true;
}

bool FlexGrid::rowHidden(int r) const
{
    checkRow(r);
    return m_rows[r].hidden;
}

void FlexGrid::setRowHidden(int r, bool on)
{
    checkRow(r);
    m_rows[r].hidden = on;
    if (!m_viewDirty && m_redraw != RedrawOff)
        applyRowState(r);
    else
        m_viewDirty = true;
}

// The position is taken after scrollNow because it depends on the scroll offset. Qt counts it from
// the viewport, so the viewport's own x is added to make it relative to the view.
int FlexGrid::colPos(int c) const
{
    checkCol(c);
    m_view->scrollNow();
    return pxToTwips(m_view->columnViewportPosition(c) + m_view->viewport()->x());
}

int FlexGrid::rowPos(int r) const
{
    checkRow(r);
    m_view->scrollNow();
    return pxToTwips(m_view->rowViewportPosition(r) + m_view->viewport()->y());
}

// The merge setters change only their flag and leave the spans to scheduleMerge. Merges still
// marked m_mergeDirty are applied by setRedraw when drawing comes back.
void FlexGrid::setMergeCells(int mode)
{
    m_mergeCells = mode;
    scheduleMerge();
}

bool FlexGrid::mergeCol(int c) const
{
    checkCol(c);
    return m_cols[c].merge;
}

void FlexGrid::setMergeCol(int c, bool on)
{
    checkCol(c);
    m_cols[c].merge = on;
    scheduleMerge();
}

bool FlexGrid::mergeRow(int r) const
{
    checkRow(r);
    return m_rows[r].merge;
}

void FlexGrid::setMergeRow(int r, bool on)
{
    checkRow(r);
    m_rows[r].merge = on;
    scheduleMerge();
}

// The number of the face a cell format's text is fitted in (faces of the present grid font).
int FlexGrid::faceFor(const Format& fmt)
{
    for (int i = 0; i < m_faces.size(); ++i) {
        const Face& f = m_faces[i];
        // Only name, size and bold tell faces apart, so formats that differ in anything else share
        // one face and its widths.
        if (f.name == fmt.fontName && f.size == fmt.fontSize && f.bold == fmt.bold)
            return i;
    }
    const QFont font = formatFont(fmt);
    // The width tables are keyed by the full font and outlive m_faces, so a face made again after
    // m_faces was cleared finds its old widths. The face holds a shared pointer rather than this
    // reference, since the hash may move its values when it grows.
    std::shared_ptr<QHash<QString, int>>& widths = m_measured[font.key()];
    if (!widths)
        widths = std::make_shared<QHash<QString, int>>();
    m_faces.append(Face{fmt.fontName, fmt.fontSize, fmt.bold, QFontMetrics(font), widths});
    return m_faces.size() - 1;
}

// Gives the width of a single line in pixels; the caller splits texts at line breaks before
// asking.
int FlexGrid::measured(int face, const QString& line)
{
    QHash<QString, int>& widths = *m_faces[face].widths;
    const auto it = widths.constFind(line);
    if (it != widths.constEnd())
        return *it;
    // Bounds the table by emptying it whole. No iterator into it is used after this point, and the
    // texts are simply measured again when next asked for.
    if (widths.size() >= 4000)
        widths.clear();
    return *widths.insert(line, m_faces[face].metrics.horizontalAdvance(line));
}

namespace {

// The heights of texts laid out in one font and width, as the row-height fitting asks for them.
class TextHeights {
public:
    TextHeights(const QFont& font, int width, int flags) : m_metrics(font), m_width(width), m_flags(flags)
    {
        // Unwrapped, a text of printable ASCII alone is one line in the first face of its script's
        // fonts when that face has every such character: its height is the same whatever the text.
        // Texts with letters and without them may take different faces, so each kind is measured.
        if (flags & Qt::TextWordWrap)
            return;
        const QRawFont common = QRawFont::fromFont(font, QFontDatabase::Any);
        const QRawFont latin = QRawFont::fromFont(font, QFontDatabase::Latin);
        // Without a valid face for both lookups the shortcut stays off and each different text is
        // measured on its own.
        m_asciiAlike = common.isValid() && latin.isValid();
        for (char16_t ch = 0x20; ch < 0x7f && m_asciiAlike; ++ch)
            m_asciiAlike = common.supportsCharacter(QChar(ch)) && latin.supportsCharacter(QChar(ch));
    }

    // Answers from one of two caches: a single height per kind of plain ASCII text, or a height
    // per exact text. With the shortcut on, "12.5" and "-3" share kind 0, while "Row 7" is kind 1.
    int height(const QString& t)
    {
        const int kind = m_asciiAlike ? asciiKind(t) : -1;
        if (kind >= 0) {
            int& h = m_ascii[kind];
            if (h < 0)
                h = measure(t);
            return h;
        }
        auto hit = m_heights.constFind(t);
        if (hit == m_heights.constEnd())
            hit = m_heights.insert(t, measure(t));
        return *hit;
    }

private:
    // 0: printable ASCII without letters, 1: with letters, -1: anything else (or blanks alone)
    static int asciiKind(const QString& t)
    {
        bool letters = false, marks = false;
        for (const QChar ch : t) {
            const char16_t u = ch.unicode();
            // A line break is below 0x20 too, so a text of several lines never takes the height of
            // a single one.
            if (u < 0x20 || u > 0x7e)
                return -1;
            letters = letters || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
            marks = marks || u != u' ';
        }
        return marks ? int(letters) : -1;
    }
    // Only the width limits the layout; the rectangle is made very tall so that long wrapped texts
    // have room.
    int measure(const QString& t) const { return m_metrics.boundingRect(QRect(0, 0, m_width, 100000), m_flags, t).height(); }

    QFontMetrics m_metrics;
    int m_width, m_flags;
    bool m_asciiAlike = false;
    int m_ascii[2] = {-1, -1};
    QHash<QString, int> m_heights;
};

} // namespace

// Merges the requested range into the one already waiting and fits once. Requests for columns 2 to
// 3 and then 6 to 7 leave 2 to 7 waiting, so columns 4 and 5 are fitted as well.
void FlexGrid::autoSizeColsBeforePaint(int c1, int c2)
{
    checkCol(c1);
    checkCol(c2);
    if (c1 > c2)
        std::swap(c1, c2);
    // -1 means that no fit is waiting. Taking the minimum with it would keep -1 and lose the
    // request.
    m_fitFrom = m_fitFrom < 0 ? c1 : qMin(m_fitFrom, c1);
    m_fitTo = qMax(m_fitTo, c2);
    // a grid that is not painted now fits at once, as autoSize does
    if (m_viewDirty || m_redraw == RedrawOff || !m_view->isVisible())
        fitColsNow();
    else
        m_view->layOutBeforePaint();
}

// Carries out the waiting fit, if there is one. It is const because colWidth needs it, hence the
// mutable range and the cast. The upper end is cut to the present columns, as some may have gone
// since the request.
void FlexGrid::fitColsNow() const
{
    if (m_fitFrom < 0)
        return;
    const int from = m_fitFrom, to = qMin(m_fitTo, cols() - 1);
    // Cleared before the fit starts, so a colWidth call made while it runs finds nothing waiting
    // and does not start it again.
    m_fitFrom = m_fitTo = -1;
    if (from > to)
        return;
    auto* self = const_cast<FlexGrid*>(this);
    const SizeMode mode = m_autoSizeMode;
    // autoSize chooses between widths and heights by this mode, so it is switched to widths for
    // the call and then put back.
    self->m_autoSizeMode = SizeColWidths;
    self->autoSize(from, to);
    self->m_autoSizeMode = mode;
}

// Fits column widths or row heights, depending on m_autoSizeMode. A negative c2 means column c1
// alone, and the ends may come in either order. For widths, hidden rows do not count.
void FlexGrid::autoSize(int c1, int c2)
{
    if (c2 < 0)
        c2 = c1;
    checkCol(c1);
    checkCol(c2);
    if (c1 > c2)
        std::swap(c1, c2);
    if (m_autoSizeMode == SizeColWidths) {
        // Columns are fitted again after every new row: a cell keeps the width of the text it showed
        // when last measured, and widths of texts measured before are kept per font.
        if (!(m_faceFont == font()) || m_faces.size() > 64) {
            m_faces.clear();
            m_faceFont = font();
            // Face numbers start again from 0 once the list is emptied. The new generation keeps a
            // width remembered in a cell under the old face 0 from being taken for the new one.
            ++m_faceGeneration;
        }
        // Gives the width of the cell's widest line. The width remembered in the cell is used only
        // if face, generation and text all still match; otherwise it is measured and stored there
        // for the next fit.
        const auto advance = [&](const Cell& cell, const QString& t) {
            const int face = faceFor(*cell.fmt);
            if (const Cell::Aside* fit = cell.aside();
                fit && fit->fitFace == face && fit->fitGeneration == m_faceGeneration && fit->fitText == t)
                return fit->fitWidth;
            int width = 0;
            if (!t.contains(QLatin1Char('\n'))) {
                width = measured(face, t);
            } else {
                for (const QString& line : t.split(QLatin1Char('\n')))
                    width = qMax(width, measured(face, line));
            }
            Cell::Aside& fit = cell.madeAside();
            fit.fitText = t;
            fit.fitFace = face;
            fit.fitGeneration = m_faceGeneration;
            fit.fitWidth = width;
            return width;
        };
        for (int c = c1; c <= c2; ++c) {
            int widest = 0;
            for (int r = 0; r < rows(); ++r) {
                if (m_rows[r].hidden)
                    continue;
                const QString t = displayText(r, c);
                if (!t.isEmpty())
                    widest = qMax(widest, advance(cellAt(r, c), t));
            }
            // The 8 pixels are added even when no visible row has text, so an empty column becomes
            // 8 pixels wide, not 0. A widest text of 57 pixels gives 65.
            int tw = pxToTwips(widest + 8);
            // A limit of 0 or less means no limit.
            if (m_autoSizeMax > 0)
                tw = qMin(tw, m_autoSizeMax);
            setColWidth(c, tw);
        }
        return;
    }
    autoSizeRows(c1, c2, 0, rows() - 1);
}

// Fits each row of the range to its tallest cell among the visible columns c1 to c2. Rows are
// clipped to the grid, so an empty grid gives r2 = -1 and the loop does nothing. Hidden rows are
// fitted too.
void FlexGrid::autoSizeRows(int c1, int c2, int r1, int r2)
{
    checkCol(c1);
    checkCol(c2);
    if (c1 > c2)
        std::swap(c1, c2);
    r1 = qMax(r1, 0);
    r2 = qMin(r2, rows() - 1);
    // Laying a text out is most of the cost. A column repeats its texts (places, kinds, workers), so
    // each text is laid out once per font and width; the cells of a column share their format, so
    // its font is found once per column and format, not once per cell.
    const int flags = m_wordWrap ? Qt::TextWordWrap : 0;
    // Owns the measurers. Each sits in its own allocation because byFont and the columns keep
    // plain pointers to them, which must stay valid while this vector grows.
    std::vector<std::unique_ptr<TextHeights>> measures;
    QHash<QString, TextHeights*> byFont;
    struct Column {
        int c;
        int width;
        const void* format = nullptr;
        TextHeights* heights = nullptr;
    };
    QVector<Column> columns;
    // Reading colWidth also runs a waiting column fit, so texts wrap at the final widths. The
    // width is kept at 1 pixel or more after the 4 are taken off.
    for (int c = c1; c <= c2; ++c)
        if (!m_cols[c].hidden)
            columns.append({c, qMax(1, twipsToPx(colWidth(c)) - 4)});
    // Looks first at the format the column used last, then in byFont. Columns with the same font
    // and pixel width thus share one measurer and its cached heights.
    const auto heightsFor = [&](Column& col, const CellFormat& fmt) -> TextHeights& {
        if (col.heights && col.format == fmt.id())
            return *col.heights;
        const QFont font = formatFont(*fmt);
        // The separator keeps the end of the font key from running into the digits of the width.
        TextHeights*& h = byFont[font.key() + QChar(0x1f) + QString::number(col.width)];
        if (!h) {
            measures.push_back(std::make_unique<TextHeights>(font, col.width, flags));
            h = measures.back().get();
        }
        col.format = fmt.id();
        col.heights = h;
        return *h;
    };
    const int least = defaultRowHeight();
    const auto fit = [&] {
        for (int r = r1; r <= r2; ++r) {
            int tallest = 0;
            for (Column& col : columns) {
                const Cell& cell = cellAt(r, col.c);
                // Only a column with a combo list goes through displayText; for the others the
                // stored text is measured directly.
                const QString t = m_cols[col.c].comboList.isEmpty() ? cell.text : displayText(r, col.c);
                if (!t.isEmpty())
                    tallest = qMax(tallest, heightsFor(col, cell.fmt).height(t));
            }
            // Texts 16 and 33 pixels high give a row of 39 pixels, or the default height if that
            // is larger. A row without text gets the default height.
            setRowHeight(r, qMax(least, pxToTwips(tallest + 6)));
        }
    };
    // a view that is not kept up to date takes the heights when drawing comes back
    if (m_viewDirty || m_redraw == RedrawOff)
        fit();
    else
        m_view->sizeRows(fit);
}

// ---- appearance --------------------------------------------------------------------------------

#define FLEX_SETTER(name, member)                         \
    void FlexGrid::name(VbColor c)                        \
    {                                                     \
        member = c;                                       \
        m_view->updateCells();                            \
    }
FLEX_SETTER(setBackColor, m_backColor)
FLEX_SETTER(setBackColorFixed, m_backColorFixed)
FLEX_SETTER(setForeColor, m_foreColor)
FLEX_SETTER(setForeColorFixed, m_foreColorFixed)
FLEX_SETTER(setGridColor, m_gridColor)
FLEX_SETTER(setGridColorFixed, m_gridColorFixed)
#undef FLEX_SETTER

void FlexGrid::setBackColorBkg(VbColor c)
{
    m_backColorBkg = c;
    QPalette p = m_view->viewport()->palette();
    // Only the Base role is replaced in a copy of the palette, so the viewport's other colours
    // stay as they were.
    p.setColor(QPalette::Base, toQColor(c));
    m_view->viewport()->setPalette(p);
}

void FlexGrid::setSheetBorder(VbColor c)
{
    m_sheetBorder = c;
    // This replaces the view's whole style sheet. The rule applies only while the view's object
    // name is flexGridView, and naming it keeps the border off child widgets.
    m_view->setStyleSheet(QStringLiteral("QTableView#flexGridView { border: 1px solid %1; }").arg(toQColor(c).name()));
}

void FlexGrid::setGridLines(Lines l) { m_gridLines = l; m_view->updateCells(); }
void FlexGrid::setGridLinesFixed(Lines l) { m_gridLinesFixed = l; m_view->updateCells(); }
void FlexGrid::setGridLineWidth(int px) { m_gridLineWidth = px; m_view->updateCells(); }
void FlexGrid::setTextStyle(TextStyle s) { m_textStyle = s; m_view->updateCells(); }
void FlexGrid::setTextStyleFixed(TextStyle s) { m_textStyleFixed = s; m_view->updateCells(); }
void FlexGrid::setHighLight(int mode) { m_highLight = mode; m_view->updateCells(); }
void FlexGrid::setFocusRect(bool on) { m_focusRect = on; m_view->updateCells(); }

// Rejects an unknown mode before anything is stored, then maps the mode to Qt's pair of behaviour
// and selection mode.
void FlexGrid::setSelectionMode(int mode)
{
    if (mode < SelFree || mode > SelListBox)
        throw ControlError(errInvalidValue, QStringLiteral("无效的选择方式：%1").arg(mode));
    m_selectionMode = mode;
    switch (mode) {
    case SelByRow:
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    case SelByColumn:
        m_view->setSelectionBehavior(QAbstractItemView::SelectColumns);
        m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    // Extended selection allows rows that are not next to each other, which is why isRowSelected
    // reads a flag per row in this mode instead of a range.
    case SelListBox:
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        break;
    default:
        m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
        m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    }
}

// Bit 1 allows the horizontal bar and bit 2 the vertical one: 0 shows neither, 3 shows both when
// needed.
void FlexGrid::setScrollBars(int mode)
{
    m_scrollBars = mode;
    m_view->setHorizontalScrollBarPolicy(mode & 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(mode & 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// Only the cells' area stops painting: switching the whole view back on would repaint its scroll
// bars and frame as well, though nothing about them changed. The attribute is set itself, as
// setUpdatesEnabled(true) would repaint all of the area, where only the cells can have changed.
void FlexGrid::setRedraw(RedrawMode m)
{
    m_redraw = m;
    if (m == RedrawOff) {
        m_view->viewport()->setAttribute(Qt::WA_UpdatesDisabled, true);
        return;
    }
    // The model and view are brought up to date while painting is still off, so no half-updated
    // state is drawn. The model goes first, as the view state is applied to its rows and columns.
    if (m_viewDirty) {
        m_model->resync();
        applyViewState();
    } else if (m_mergeDirty) {
        applyMerges();
    }
    m_view->viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
    m_view->updateCells();
}

void FlexGrid::update()
{
    m_view->layOutBeforePaint();
}

void FlexGrid::setToolTipText(const QString& s)
{
    m_view->viewport()->setToolTip(s);
}

QString FlexGrid::toolTipText() const
{
    return m_view->viewport()->toolTip();
}

// Qt returns -1 here if the font's size was set in pixels.
double FlexGrid::fontSize() const
{
    return font().pointSizeF();
}

void FlexGrid::setFontSize(double pt)
{
    QFont f = font();
    f.setPointSizeF(pt);
    setFont(f);
}

// ---- editing -----------------------------------------------------------------------------------

void FlexGrid::setEditable(int mode)
{
    // Any nonzero mode turns on the same triggers. editCellForced does not look at this setting.
    m_editable = mode;
    m_view->setEditTriggers(mode ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                       | QAbstractItemView::AnyKeyPressed
                                 : QAbstractItemView::NoEditTriggers);
}

void FlexGrid::editCell()
{
    // Refused while the view is out of step, since the model index made from m_row and m_col might
    // not match the view's rows and columns.
    if (!m_editable || m_row < 0 || m_col < 0 || isFixed(m_row, m_col) || m_viewDirty)
        return;
    // an editor opened while the window was hidden stays open without the focus: the next keys would
    // go to the grid and be lost
    if (m_editor && !m_editor->isHidden() && m_editRow == m_row && m_editCol == m_col) {
        m_editor->setFocus();
        return;
    }
    m_view->openEditor(m_model->index(m_row, m_col));
}

void FlexGrid::editCellForced()
{
    if (m_row < 0 || m_col < 0 || m_viewDirty)
        return;
    // The cell is marked before the editor opens, so that the mark is in place during opening, and
    // the mark is taken back if no editor opens.
    m_forcedRow = m_row;
    m_forcedCol = m_col;
    if (!m_view->openEditor(m_model->index(m_row, m_col)))
        m_forcedRow = m_forcedCol = -1;
}

bool FlexGrid::isEditing() const
{
    return m_editRow >= 0;
}

// While an editor exists its text counts, otherwise that of the current cell. Without a current
// cell the result is empty.
QString FlexGrid::editText() const
{
    if (m_editor)
        return m_editor->text();
    return m_row >= 0 && m_col >= 0 ? text(m_row, m_col) : QString();
}

void FlexGrid::setEditText(const QString& s)
{
    if (m_editor)
        m_editor->setText(s);                        // its change handler copies it into the cell
    else if (m_row >= 0 && m_col >= 0)
        setText(m_row, m_col, s);
}

void FlexGrid::setEditSelection(int start, int length)
{
    if (m_editor)
        m_editor->setSelection(start, length);
}

// A list set for the edit wins over the column's own list. The row plays no part in the choice.
QString FlexGrid::editListFor(int, int c) const
{
    return m_editComboList.isEmpty() ? m_cols[c].comboList : m_editComboList;
}

namespace {

// Hands the keys typed into a cell editor to the grid's editorKeyPressed as the old runtime's key codes.
class EditorKeyFilter : public QObject {
public:
    // The editor is passed as parent, so the filter is deleted along with it.
    EditorKeyFilter(FlexGrid* g, QObject* parent) : QObject(parent), m_grid(g) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return QObject::eventFilter(o, e);
        auto* ke = static_cast<QKeyEvent*>(e);
        // 0 stands for a key the handler is not asked about. Arrow keys carry no text, and Ctrl+C
        // carries an unprintable one, so both go straight to the editor.
        int code = 0;
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            code = 13;
        else if (ke->key() == Qt::Key_Escape)
            code = 27;
        else if (ke->key() == Qt::Key_Backspace)
            code = 8;
        else if (!ke->text().isEmpty() && ke->text().at(0).isPrint())
            code = ke->text().at(0).unicode();
        if (code == 0)
            return false;
        // The handler can change the code through the signal's argument. Setting it to 0 swallows
        // the key; the original is kept to notice a replacement.
        const int original = code;
        emit m_grid->editorKeyPressed(code);
        if (code == 0)
            return true;
        // If the handler turns 97 ("a") into 65 ("A"), a new key press carrying "A" is sent and
        // the typed one is dropped. The new event passes through this filter as well, so the
        // handler is asked again with 65, and leaving that unchanged lets it through.
        if (code != original && code >= 32) {
            QKeyEvent changed(QEvent::KeyPress, 0, ke->modifiers(), QString(QChar(code)));
            QCoreApplication::sendEvent(o, &changed);
            return true;
        }
        return false;
    }

private:
    FlexGrid* m_grid;
};

} // namespace

void FlexGrid::editorOpened(QLineEdit* editor, int r, int c)
{
    m_editor = editor;
    editor->installEventFilter(new EditorKeyFilter(this, editor));
    // an input method's word reaches the grid's key handler too, which may refuse it (a busy window)
    basLibCommon::TypeCommittedText(editor);
    // textChanged fires for setText as well as for typing, which is how setEditText reaches the
    // cell.
    connect(editor, &QLineEdit::textChanged, this, &FlexGrid::editorTextEdited);
    // The cell takes every key as it is typed, so Escape, which closes the editor without a commit,
    // gives the cell back the text the editor opened with.
    const QString opened = text(r, c);
    // The editor is the context object, so this connection ends when the editor is destroyed,
    // although the delegate lives on.
    connect(m_view->itemDelegate(), &QAbstractItemDelegate::closeEditor, editor,
            [this, editor, r, c, opened](QWidget* closing, QAbstractItemDelegate::EndEditHint hint) {
                // The delegate serves other editors too, so the signal counts only when it reverts
                // this editor or a widget containing it.
                if (hint != QAbstractItemDelegate::RevertModelCache || !closing
                    || (closing != editor && !closing->isAncestorOf(editor)))
                    return;
                {
                    // Without the blocker, editorTextEdited would write the cell and emit
                    // editorTextChanged itself; the cell would then already hold the old text and
                    // the step below would find nothing to restore.
                    const QSignalBlocker quiet(editor);
                    editor->setText(opened);
                }
                // The row or column may have been removed while the editor was open. An unchanged
                // cell is left alone and sends no signal.
                if (r < rows() && c < cols() && cellAt(r, c).text != opened) {
                    setText(r, c, opened);
                    emit editorTextChanged();
                }
            });
}

// Flips a check cell without opening an editor, between beforeEdit, which may cancel it, and
// afterEdit.
void FlexGrid::tickByUser(int r, int c)
{
    bool cancel = false;
    emit beforeEdit(r, c, cancel);
    // Drops a list that a beforeEdit handler may have set, so it does not carry over to another
    // cell's edit.
    m_editComboList.clear();
    // The handler may have removed rows or columns, so the position is checked again before use.
    if (cancel || r >= rows() || c >= cols())
        return;
    setChecked(r, c, !checked(r, c));
    emit afterEdit(r, c);
}

// Writes each change straight into the cell, so the grid's text is current before the editor
// commits. The bounds are checked because the edited row or column may have gone meanwhile.
void FlexGrid::editorTextEdited(const QString& s)
{
    if (m_editRow < 0 || m_editRow >= rows() || m_editCol >= cols())
        return;
    cellAt(m_editRow, m_editCol).text = s;
    emit editorTextChanged();
}

FlexGrid::DataType FlexGrid::colDataType(int c) const
{
    checkCol(c);
    return DataType(m_cols[c].dataType);
}

void FlexGrid::setColDataType(int c, DataType t)
{
    checkCol(c);
    m_cols[c].dataType = t;
    cellsChanged(0, c, rows() - 1, c);
}

QString FlexGrid::colComboList(int c) const
{
    checkCol(c);
    return m_cols[c].comboList;
}

void FlexGrid::setColComboList(int c, const QString& list)
{
    checkCol(c);
    m_cols[c].comboList = list;
    cellsChanged(0, c, rows() - 1, c);
}

// ---- selection ---------------------------------------------------------------------------------

bool FlexGrid::isRowSelected(int r) const
{
    checkRow(r);
    if (m_selectionMode == SelListBox)
        return m_rows[r].selected;
    if (m_row < 0)
        return false;
    // A negative m_rowSel means the current row alone. The range may run upwards: m_row 7 and
    // m_rowSel 3 select rows 3 to 7.
    const int r2 = m_rowSel < 0 ? m_row : m_rowSel;
    return r >= qMin(m_row, r2) && r <= qMax(m_row, r2);
}

int FlexGrid::selectedRowCount() const
{
    int n = 0;
    for (int r = 0; r < rows(); ++r)
        n += isRowSelected(r) ? 1 : 0;
    return n;
}

// The flag is stored in every mode, but isRowSelected reads it only in SelListBox; elsewhere the
// range from m_row to m_rowSel decides.
void FlexGrid::setRowSelected(int r, bool on)
{
    checkRow(r);
    m_rows[r].selected = on;
    applySelectionToView();
}

} // namespace controls
