#pragma once
#include <QString>
#include <QVariant>
#include <QVector>

// The shape every query comes back in: row 0 the field names, row 1 the type codes (10 text,
// 3 integer, 4 long integer, 7 double, anything else as reported), rows 2 .. recordCount()+1 the
// records, and one spare row and one spare column, left empty for the owner of a cached result.
// Reading outside the table answers an empty value instead of failing.
class QueryResult
{
public:
    enum TypeCode { Text = 10, Integer = 3, Long = 4, Double = 7, Date = 8, Other = 1 };

    QueryResult() = default;
    QueryResult(int records, int fields);

    int recordCount() const { return m_records; }
    int fieldCount() const { return m_fields; }
    bool isEmpty() const { return m_cells.isEmpty(); }
    // Whether both hold the very same cells. A copy kept of a result shares its cells until either is
    // changed, so while the copy is kept, the same cells mean the same contents.
    bool sameCells(const QueryResult &o) const
    {
        return m_cells.constData() == o.m_cells.constData() && m_records == o.m_records && m_fields == o.m_fields;
    }
    int rows() const { return m_records + 3; }    // with names, types and the spare row
    int columns() const { return m_fields + 1; }  // with the spare column

    QVariant at(int row, int field) const;
    // Text of a cell as the old runtime's implicit conversion gives it: numbers without a trailing ".0".
    QString text(int row, int field) const;
    double number(int row, int field) const;
    void set(int row, int field, const QVariant &value);
    void set(int row, int field, QVariant &&value);

    QString fieldName(int field) const { return text(0, field); }
    int typeCode(int field) const { return at(1, field).toInt(); }
    // Field index by name, regardless of case; -1 when absent.
    int fieldIndex(const QString &name) const;

private:
    int m_records = 0;
    int m_fields = 0;
    QVector<QVariant> m_cells;
};

// The old runtime's conversion of a Variant to text: whole doubles print without decimals, others shortest form.
QString variantText(const QVariant &v);
