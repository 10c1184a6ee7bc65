#include "runtime/printtable.h"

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
        m_cells.resize(qsizetype(rows + 1) * (cols + 1));
    }
    if (this == &gvarPrtData) {
        glngPrtRows = rows;
        glngPrtCols = cols;
    }
}

QVariant PrtTable::at(int r, int c) const
{
    if (!contains(r, c))
        return {};
    return m_cells.at(qsizetype(r) * (m_cols + 1) + c);
}

void PrtTable::set(int r, int c, const QVariant &v)
{
    if (contains(r, c))
        m_cells[qsizetype(r) * (m_cols + 1) + c] = v;
}
}
