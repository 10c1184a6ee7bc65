#include "runtime/QueryResult.h"

#include <cmath>
#include <cstdint>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {
// A month's loans are millions of cells. Touching that much fresh memory a page at a time cost more
// than filling it; asked for large pages, the system maps it in a few dozen steps.
void adviseLargePages(void *data, qsizetype bytes)
{
#ifdef Q_OS_LINUX
    constexpr std::uintptr_t large = 2 << 20;
    if (bytes < qsizetype(4 * large))
        return;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(data) + large - 1) & ~(large - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes)) & ~(large - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);  // a hint: refused, pages stay small
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}
}

QueryResult::QueryResult(int records, int fields) : m_records(records), m_fields(fields)
{
    const qsizetype n = qsizetype(records + 3) * (fields + 1);
    m_cells.reserve(n);
    adviseLargePages(m_cells.data(), n * qsizetype(sizeof(QVariant)));
    m_cells.resize(n);
}

QVariant QueryResult::at(int row, int field) const
{
    if (row < 0 || field < 0 || row >= rows() || field >= columns() || m_cells.isEmpty())
        return {};
    return m_cells.at(row * columns() + field);
}

QString QueryResult::text(int row, int field) const
{
    if (row < 0 || field < 0 || row >= rows() || field >= columns() || m_cells.isEmpty())
        return {};
    // read in place: a long fill reads millions of cells, and a copy of each touches its text twice more
    const QVariant &v = m_cells.at(row * columns() + field);
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    return variantText(v);
}

double QueryResult::number(int row, int field) const
{
    const QVariant v = at(row, field);
    if (v.typeId() == QMetaType::QString) {
        // leading numeric part, as the old runtime's Val does
        const QString s = v.toString().trimmed();
        int i = 0;
        if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
            ++i;
        while (i < s.size() && (s[i].isDigit() || s[i] == u'.'))
            ++i;
        return s.left(i).toDouble();
    }
    return v.toDouble();
}

void QueryResult::set(int row, int field, const QVariant &value)
{
    if (row < 0 || field < 0 || row >= rows() || field >= columns() || m_cells.isEmpty())
        return;
    m_cells[row * columns() + field] = value;
}

void QueryResult::set(int row, int field, QVariant &&value)
{
    if (row < 0 || field < 0 || row >= rows() || field >= columns() || m_cells.isEmpty())
        return;
    m_cells[row * columns() + field] = std::move(value);
}

int QueryResult::fieldIndex(const QString &name) const
{
    for (int f = 0; f < m_fields; ++f)
        if (fieldName(f).compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}

QString variantText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<long long>(d));
        return QString::number(d, 'g', 15);
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}
