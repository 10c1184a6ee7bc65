/*
 * Stores a table as one flat vector, row after row, and builds such tables from a grid's
 * callbacks. A table is either sized blank by resize and filled through set, or handed its
 * finished cells by adopt, as GridTable does. Reading and writing both go through the bounds check
 * in contains. The global row and column counts follow gvarPrtData only through resize, not
 * through adopt or assignment.
 */
#include "runtime/printtable.h"

#include "platform/largepages.h"
#include "runtime/basLibCommon.h"

namespace basLibCommon {

PrtTable gvarPrtData;
int glngPrtRows = 0;
int glngPrtCols = 0;

void PrtTable::resize(int rows, int cols)
{
    m_cells.clear();
    if (rows < 0 || cols < 0) {
        m_rows = m_cols = -1;
    } else {
        m_rows = rows;
        m_cols = cols;
        // The bounds are inclusive: resize(2, 3) makes 3 x 4 = 12 cells.
        m_cells.resize(qsizetype(rows + 1) * (cols + 1));
    }
    if (this == &gvarPrtData) {
        glngPrtRows = rows;
        glngPrtCols = cols;
    }
}

QVariant PrtTable::at(int r, int c) const { return cell(r, c); }

void PrtTable::adopt(int rows, int cols, QVector<QVariant> &&cells)
{
    Q_ASSERT(cells.size() == qsizetype(rows + 1) * (cols + 1));
    m_rows = rows;
    m_cols = cols;
    m_cells = std::move(cells);
}

const QVariant &PrtTable::cell(int r, int c) const
{
    // Static, so the returned reference stays valid for a cell that does not exist.
    static const QVariant unwritten;
    if (!contains(r, c))
        return unwritten;
    // With a column bound of 3, cell (1, 2) is at 1 * 4 + 2 = 6.
    return m_cells.at(qsizetype(r) * (m_cols + 1) + c);
}

void PrtTable::set(int r, int c, const QVariant &v)
{
    if (contains(r, c))
        m_cells[qsizetype(r) * (m_cols + 1) + c] = v;
}

void PrtTable::setRow(int r, std::initializer_list<std::pair<int, QVariant>> cells)
{
    // Columns not named keep their value.
    for (const auto &[c, v] : cells)
        set(r, c, v);
}
}

namespace printing {

QString LibraryTitle(const QString &title) { return basLibCommon::GetSysPara(1).toString() + title; }

QString DateLine() { return QStringLiteral("制表日期：") + basLibCommon::GetSysInfo(1).toString(); }

QString WorkerLine() { return QStringLiteral("制表人：") + basLibCommon::GetSysInfo(4).toString(); }

basLibCommon::PrtTable GridTable(const GridCopy &copy)
{
    // Row 0 goes in without asking keep. Collecting the rows first gives the exact size to
    // reserve; kept rows close up, so 0, 2, 5 become 0, 1, 2.
    QVector<int> rows{0};
    for (int r = 1; r <= copy.lastRow; ++r)
        if (!copy.keep || copy.keep(r))
            rows << r;
    const int cols = qMax(copy.cols, 0);
    // A long list's cells are written once, in order, into memory taken in one piece: sizing the table
    // first would write every cell twice, and each text is moved in rather than shared twice.
    QVector<QVariant> cells;
    cells.reserve(rows.size() * (cols + 1));
    platform::preferLargePages(cells.constData(), cells.capacity() * qsizetype(sizeof(QVariant)));
    for (const int r : std::as_const(rows)) {
        // Also asked before the header row; stopping discards the cells gathered so far.
        if (copy.between && !copy.between())
            return {};
        // Without a key an invalid value still fills column 0, or later cells would shift.
        cells.emplace_back(copy.key ? copy.key(r) : QVariant());
        for (int c = 1; c <= cols; ++c)
            cells.emplace_back(copy.text(r, c));
    }
    basLibCommon::PrtTable table;
    table.adopt(int(rows.size()) - 1, cols, std::move(cells));
    return table;
}
}
