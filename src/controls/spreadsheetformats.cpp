// The sheet's formats: colours, borders, locks, fonts, hidden rows and columns, sizes, frame and headers.

#include "controls/spreadsheet_p.h"

namespace controls {

// ---- formats -----------------------------------------------------------------------------------

void SpreadSheet::setBackColor(int col, int row, VbColor v)
{
    // The lambda answers true only when it stored a different colour. A cell with no colour yet
    // differs from every value, so setting 0 on it counts as a change too.
    forCells(col, row, [v](Cell& c) { return c.back != v ? (c.back = v, true) : false; });
}

VbColor SpreadSheet::backColor(int col, int row) const
{
    checkCell(col, row);
    // A cell without a colour of its own reads as 0, so a caller cannot tell it from one set to 0.
    return m_rows[row].cells[col].back.value_or(0);
}

void SpreadSheet::setForeColor(int col, int row, VbColor v)
{
    forCells(col, row, [v](Cell& c) { return c.fore != v ? (c.fore = v, true) : false; });
}

VbColor SpreadSheet::foreColor(int col, int row) const
{
    checkCell(col, row);
    return m_rows[row].cells[col].fore.value_or(0);
}

void SpreadSheet::setCellBorder(int col, int row, bool left, bool top, bool right, bool bottom)
{
    // One bit for each side: left 1, top 2, right 4, bottom 8. Left and bottom together give 9,
    // and 0 takes all borders off.
    const quint8 b = quint8((left ? 1 : 0) | (top ? 2 : 0) | (right ? 4 : 0) | (bottom ? 8 : 0));
    forCells(col, row, [b](Cell& c) { return c.borders != b ? (c.borders = b, true) : false; });
}

void SpreadSheet::setLocked(int col, int col2, int row, int row2, bool on)
{
    // A negative start means column or row 0, a negative end the last one, so four times -1 covers
    // the whole sheet with its captions.
    const int c1 = col < 0 ? 0 : col, c2 = col2 < 0 ? maxCols() : col2;
    const int r1 = row < 0 ? 0 : row, r2 = row2 < 0 ? maxRows() : row2;
    // Checking two opposite corners covers every cell between them, and it comes before the first
    // lock is written.
    checkCell(c1, r1);
    checkCell(c2, r2);
    // The corners may come in either order: columns 5 to 2 are the same block as 2 to 5.
    for (int r = qMin(r1, r2); r <= qMax(r1, r2); ++r)
        for (int c = qMin(c1, c2); c <= qMax(c1, c2); ++c)
            m_rows[r].cells[c].locked = on;
}

bool SpreadSheet::locked(int col, int row) const
{
    checkCell(col, row);
    return m_rows[row].cells[col].locked;
}

void SpreadSheet::setFontAll(const QFont& f)
{
    setFont(f);
    resync();
}

double SpreadSheet::fontSize() const
{
    return font().pointSizeF();
}

void SpreadSheet::setFontSize(double pt)
{
    QFont f = font();
    // Only the size changes on a copy of the font, so family, weight and the rest stay. Qt wants a
    // size above 0 here.
    f.setPointSizeF(pt);
    setFontAll(f);
}

void SpreadSheet::setRowHidden(int row, bool on)
{
    checkCell(0, row);
    m_rows[row].hidden = on;
    // With painting on and nothing pending, the view is told directly, which spares a full resync.
    // Otherwise the row is only noted and setRedraw(true) brings the view up to date.
    if (m_redraw && !m_dirty) {
        // Sheet row 0 is the caption row, which the view shows as its horizontal header. View rows
        // therefore lie one lower: sheet row 5 is view row 4.
        if (row == 0)
            m_view->horizontalHeader()->setVisible(!on);
        else
            m_view->setRowHidden(row - 1, on);
    } else {
        m_dirty = true;
    }
}

bool SpreadSheet::rowHidden(int row) const
{
    checkCell(0, row);
    return m_rows[row].hidden;
}

void SpreadSheet::setColHidden(int col, bool on)
{
    checkCell(col, 0);
    m_cols[col].hidden = on;
    resync();
}

bool SpreadSheet::colHidden(int col) const
{
    checkCell(col, 0);
    return m_cols[col].hidden;
}

void SpreadSheet::setUnit(Unit u)
{
    // This method leaves the sizes stored in rows and columns as they are; the conversions below
    // follow the new unit from here on.
    m_unit = u;
    resync();
}

double SpreadSheet::rowHeight(int row) const
{
    checkCell(0, row);
    // A negative height means none was set, and the answer is worked out from the pixel height. 20
    // twips make a point: at 15 twips to the pixel, 20 pixels are 300 twips or 15 points.
    const double h = m_rows[row].height;
    if (h >= 0)
        return h;
    const int px = heightPx(row);
    return m_unit == UnitTwips ? pxToTwips(px) : px * double(twipsPerPixel) / 20;
}

void SpreadSheet::setRowHeight(int row, double h)
{
    // Row -1 stands for all rows, the caption row included. A negative height takes a row's own
    // height away, so rowHeight computes it again.
    if (row == -1) {
        for (Row& r : m_rows)
            r.height = h;
    } else {
        checkCell(0, row);
        m_rows[row].height = h;
    }
    resync();
}

double SpreadSheet::colWidth(int col) const
{
    checkCell(col, 0);
    const double w = m_cols[col].width;
    if (w >= 0)
        return w;
    // Without a width of its own the column answers in twips or in characters: 96 pixels at 8
    // pixels a character are 12.
    const int px = widthPx(col);
    return m_unit == UnitTwips ? pxToTwips(px) : px / charWidthPx();
}

void SpreadSheet::setColWidth(int col, double w)
{
    if (col == -1) {
        for (Column& c : m_cols)
            c.width = w;
    } else {
        checkCell(col, 0);
        m_cols[col].width = w;
    }
    resync();
}

double SpreadSheet::twipsToColWidth(int tw) const
{
    return m_unit == UnitTwips ? tw : twipsToPx(tw) / charWidthPx();
}

int SpreadSheet::colWidthToTwips(double w) const
{
    // Twips lose their fraction (1200.9 becomes 1200). Characters are rounded to whole pixels
    // first, so a width sent through twipsToColWidth and back can differ slightly.
    return m_unit == UnitTwips ? int(w) : pxToTwips(qRound(w * charWidthPx()));
}

double SpreadSheet::maxTextColWidth(int col) const
{
    checkCell(col, 0);
    const QFontMetrics fm(font());
    int widest = 0;
    // Starts at row 0, so the caption counts, and so do hidden rows. No margin is added, and a
    // column without text gives 0.
    for (int r = 0; r <= maxRows(); ++r)
        widest = qMax(widest, fm.horizontalAdvance(m_rows[r].cells[col].text));
    return m_unit == UnitTwips ? pxToTwips(widest) : widest / charWidthPx();
}

void SpreadSheet::setGridLinesVisible(bool on) { m_view->setShowGrid(on); }

void SpreadSheet::setScrollBars(bool on)
{
    const auto policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    m_view->setHorizontalScrollBarPolicy(policy);
    m_view->setVerticalScrollBarPolicy(policy);
}

void SpreadSheet::setSingleBorder(bool on)
{
    m_view->setFrameShape(on ? QFrame::Box : QFrame::StyledPanel);
    m_view->setLineWidth(1);
}

void SpreadSheet::setHeadersShown(bool on)
{
    m_headersShown = on;
    const QString plain = on ? QString()
                             : QStringLiteral("QHeaderView::section { background-color: palette(base); border: none; }"
                                              "QHeaderView { background-color: palette(base); }");
    for (QHeaderView* h : {m_view->horizontalHeader(), m_view->verticalHeader()}) {
        h->setStyleSheet(plain);
        h->setHighlightSections(on);   // no mark over the current cell's column or row either
    }
    // The corner button is looked up by object name and may not be there.
    if (auto* corner = m_view->findChild<QAbstractButton*>(QStringLiteral("cornerButton")))
        corner->update();
    m_model->headersChanged();
}

void SpreadSheet::setUserEditing(bool on)
{
    m_userEditing = on;
}

// Only the cells' area stops painting: switching the whole view back on would repaint its scroll
// bars, headers and frame as well, though nothing about them changed.
void SpreadSheet::setRedraw(bool on)
{
    m_redraw = on;
    m_view->viewport()->setUpdatesEnabled(on);
    if (!on)
        return;
    // A full resync takes the place of the two caption refreshes, so they run only when nothing
    // else is pending. Both marks are cleared either way.
    if (m_dirty) {
        resync();
    } else {
        if (m_colCaptionsStale)
            m_model->headersChanged();
        if (m_rowCaptionsStale)
            m_model->rowCaptionsChanged();
    }
    m_colCaptionsStale = m_rowCaptionsStale = false;
    m_view->viewport()->update();
}

// The tip belongs to the viewport, because that is the widget under the mouse when it rests on a
// cell.
void SpreadSheet::setToolTipText(const QString& s) { m_view->viewport()->setToolTip(s); }
QString SpreadSheet::toolTipText() const { return m_view->viewport()->toolTip(); }

} // namespace controls
