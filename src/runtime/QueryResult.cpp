#include "runtime/QueryResult.h"

#include <cmath>

QueryResult::QueryResult(int records, int fields)
    : m_records(records), m_fields(fields), m_cells((records + 3) * (fields + 1))
{
}

QVariant QueryResult::at(int row, int field) const
{
    if (row < 0 || field < 0 || row >= rows() || field >= columns() || m_cells.isEmpty())
        return {};
    return m_cells.at(row * columns() + field);
}

QString QueryResult::text(int row, int field) const { return variantText(at(row, field)); }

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
