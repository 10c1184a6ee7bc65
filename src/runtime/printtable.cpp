#include "runtime/printtable.h"

#include "runtime/basLibCommon.h"

#include <cstdint>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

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
        const qsizetype n = qsizetype(rows + 1) * (cols + 1);
        m_cells.reserve(n);
#ifdef Q_OS_LINUX
        // A long list's report is tens of megabytes of fresh cells: made ready a small page at a time
        // that took longer than copying the list into them; large pages are mapped in a few steps.
        constexpr std::uintptr_t large = 2 << 20;
        const auto at = reinterpret_cast<std::uintptr_t>(m_cells.data());
        const std::uintptr_t from = (at + large - 1) & ~(large - 1),
                             to = (at + std::uintptr_t(n) * sizeof(QVariant)) & ~(large - 1);
        if (to > from + 2 * large)
            madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);  // a hint: refused, pages stay small
#endif
        m_cells.resize(n);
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

QString PrtTable::text(int r, int c) const
{
    if (!contains(r, c))
        return {};
    // read in place: the preview reads every cell of the table
    const QVariant &v = m_cells.at(qsizetype(r) * (m_cols + 1) + c);
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    return v.toString();
}

void PrtTable::set(int r, int c, const QVariant &v)
{
    if (contains(r, c))
        m_cells[qsizetype(r) * (m_cols + 1) + c] = v;
}

void PrtTable::setText(int r, int c, const QString &text)
{
    if (contains(r, c))
        m_cells[qsizetype(r) * (m_cols + 1) + c] = QVariant(text);
}

void PrtTable::setRow(int r, std::initializer_list<std::pair<int, QVariant>> cells)
{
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
    QVector<int> rows{0};
    for (int r = 1; r <= copy.lastRow; ++r)
        if (!copy.keep || copy.keep(r))
            rows << r;
    basLibCommon::PrtTable table;
    table.resize(int(rows.size()) - 1, qMax(copy.cols, 0));
    for (int k = 0; k < rows.size(); ++k) {
        if (copy.between && !copy.between())
            return {};
        const int r = rows[k];
        if (copy.key)
            table.set(k, 0, copy.key(r));
        for (int c = 1; c <= copy.cols; ++c)
            table.setText(k, c, copy.text(r, c));
    }
    return table;
}
}
