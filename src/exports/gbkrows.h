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
    // Appends the cells joined by "|" and CR LF.
    void addRow(const QStringList &cells);
    // True when a block's worth is waiting to be written.
    bool full() const { return m_bytes.size() >= kBlock; }
    const QByteArray &bytes() const { return m_bytes; }
    void clear() { m_bytes.resize(0); }

private:
    static constexpr qsizetype kBlock = 1 << 20;
    QByteArray m_bytes;
};
}
