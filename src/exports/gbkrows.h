#pragma once
// The "|" text lists' rows made into GBK bytes a block at a time, the bytes platform::toGbk makes of the
// joined row: encoding each row through the converter was most of a long list's time.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>

namespace basExport {

class GbkRows {
public:
    GbkRows() : m_capacity(kBlock + (64 << 10)), m_buffer(new char[size_t(m_capacity)]) {}
    // Appends the n cells cell(0) .. cell(n - 1) joined by "|" and CR LF; cell may hand out a
    // reference, which is read in place.
    template <class Cell>
    void addRow(int n, Cell cell)
    {
        const qsizetype at = m_end;
        for (int i = 0; i < n; ++i) {
            decltype(auto) text = cell(i);
            if (!put(text, i > 0)) {
                m_end = at;
                QStringList cells;
                for (int k = 0; k < n; ++k)
                    cells << cell(k);
                addJoined(cells);
                return;
            }
        }
        room(2);
        m_buffer[m_end++] = '\r';
        m_buffer[m_end++] = '\n';
    }
    // True when a block's worth is waiting to be written.
    bool full() const { return m_end >= kBlock; }
    QByteArrayView bytes() const { return QByteArrayView(m_buffer.get(), m_end); }
    void clear() { m_end = 0; }

private:
    // Appends "|" when bar and the text; false when it holds a character left to the converter (a
    // surrogate, whose pair may be what follows), nothing appended then.
    bool put(const QString &text, bool bar);
    void addJoined(const QStringList &cells);
    // Room for n more bytes; only a row of long texts needs more than a block.
    void room(qsizetype n)
    {
        if (m_end + n > m_capacity)
            grow(n);
    }
    void grow(qsizetype n);

    static constexpr qsizetype kBlock = 1 << 20;
    qsizetype m_capacity, m_end = 0;
    std::unique_ptr<char[]> m_buffer;
};
}
