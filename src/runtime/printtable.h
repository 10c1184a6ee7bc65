#pragma once
// The print-data table every list hands to the print windows: cells indexed (row, column) with the
// bounds 0 .. glngPrtRows and 0 .. glngPrtCols. A cell never written is an invalid QVariant, which the
// slip amounts tell apart from an empty text.
#include <QVariant>
#include <QVector>

namespace basLibCommon {

class PrtTable
{
public:
    // Sizes the table anew (every cell unwritten) and sets glngPrtRows and glngPrtCols to the two
    // upper bounds. Negative bounds give no cells at all.
    void resize(int rows, int cols);
    int rowBound() const { return m_rows; }   // -1 when the table holds no cell
    int colBound() const { return m_cols; }
    bool contains(int r, int c) const { return r >= 0 && c >= 0 && r <= m_rows && c <= m_cols; }
    // Outside the bounds: an invalid value; writing there is ignored.
    QVariant at(int r, int c) const;
    QString text(int r, int c) const { return at(r, c).toString(); }
    void set(int r, int c, const QVariant &v);

private:
    int m_rows = -1, m_cols = -1;
    QVector<QVariant> m_cells;
};

extern PrtTable gvarPrtData;
extern int glngPrtRows;
extern int glngPrtCols;
}
