#pragma once
// The "|" text lists' rows made into GBK bytes a block at a time, the bytes platform::toGbk makes of the
// joined row: encoding each row through the converter was most of a long list's time.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace basExport {

class GbkRows {
public:
    GbkRows() { m_bytes.reserve(kBlock + (64 << 10)); }
    // Appends the n cells cell(0) .. cell(n - 1) joined by "|" and CR LF.
    template <class Cell>
    void addRow(int n, Cell cell)
    {
        const qsizetype at = m_bytes.size();
        for (int i = 0; i < n; ++i) {
            const QString text = cell(i);
            if (!put(text, i > 0)) {
                m_bytes.resize(at);
                QStringList cells;
                for (int k = 0; k < n; ++k)
                    cells << cell(k);
                addJoined(cells);
                return;
            }
        }
        m_bytes.append("\r\n", 2);
    }
    // True when a block's worth is waiting to be written.
    bool full() const { return m_bytes.size() >= kBlock; }
    const QByteArray &bytes() const { return m_bytes; }
    void clear() { m_bytes.resize(0); }

private:
    // Appends "|" when bar and the text; false when it holds a character left to the converter (a
    // surrogate, whose pair may be what follows), nothing appended then.
    bool put(const QString &text, bool bar);
    void addJoined(const QStringList &cells);

    static constexpr qsizetype kBlock = 1 << 20;
    QByteArray m_bytes;
};
}
