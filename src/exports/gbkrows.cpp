/*
 * Holds the less travelled paths of GbkRows: encoding a character on first meeting, enlarging the
 * buffer, and converting a whole row when a cell cannot be done character by character.
 */
#include "exports/gbkrows.h"

#include "platform/gbk.h"

#include <cstring>

namespace basExport {

namespace gbk_detail {

std::array<std::atomic<quint32>, 0x10000> g_bytes{};

quint32 learn(char16_t c)
{
    quint32 e = kOther;
    if (QChar::isSurrogate(c)) {
        g_bytes[c].store(e, std::memory_order_relaxed);
        return e;
    }
    const QByteArray b = platform::toGbk(QString(QChar(c)));
    // Bytes B0 A1, for example, are packed as 0x2A1B0.
    if (b.size() == 1)
        e = (1u << 16) | uchar(b[0]);
    else if (b.size() == 2)
        e = (2u << 16) | uchar(b[0]) | (quint32(uchar(b[1])) << 8);
    g_bytes[c].store(e, std::memory_order_relaxed);
    return e;
}
}

void GbkRows::grow(qsizetype n)
{
    // The extra block keeps the next rows from growing the buffer again.
    m_capacity = m_end + n + kBlock;
    std::unique_ptr<char[]> bigger(new char[size_t(m_capacity)]);
    std::memcpy(bigger.get(), m_buffer.get(), size_t(m_end));
    m_buffer = std::move(bigger);
}

void GbkRows::addJoined(const QStringList &cells)
{
    const QByteArray row = platform::toGbk(cells.join(u'|')) + "\r\n";
    room(row.size());
    std::memcpy(m_buffer.get() + m_end, row.constData(), size_t(row.size()));
    m_end += row.size();
}
}
