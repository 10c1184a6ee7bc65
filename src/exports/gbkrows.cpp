#include "exports/gbkrows.h"

#include "platform/gbk.h"

#include <array>
#include <atomic>

namespace basExport {

namespace {

// A character's GBK bytes as the converter writes it alone, learned the first time it is met: bits
// 0-15 the bytes (the first in the low byte), bits 16-17 how many; 0 not learned yet, kOther a
// character of more than two bytes, left to the converter. GBK keeps no state between characters, so
// a text is the bytes of its characters one after the other.
constexpr quint32 kOther = 3u << 16;
std::array<std::atomic<quint32>, 0x10000> g_bytes{};

quint32 learn(char16_t c)
{
    const QByteArray b = platform::toGbk(QString(QChar(c)));
    quint32 e = kOther;
    if (b.size() == 1)
        e = (1u << 16) | uchar(b[0]);
    else if (b.size() == 2)
        e = (2u << 16) | uchar(b[0]) | (quint32(uchar(b[1])) << 8);
    g_bytes[c].store(e, std::memory_order_relaxed);
    return e;
}
}

bool GbkRows::put(const QString &text, bool bar)
{
    const qsizetype at = m_bytes.size();
    m_bytes.resize(at + 1 + 2 * text.size());
    char *p = m_bytes.data() + at;
    if (bar)
        *p++ = '|';
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            *p++ = char(c);
            continue;
        }
        quint32 e = QChar::isSurrogate(c) ? kOther : g_bytes[c].load(std::memory_order_relaxed);
        if (e == 0)
            e = learn(c);
        if (e == kOther) {
            m_bytes.resize(at);
            return false;
        }
        *p++ = char(e & 0xFF);
        if ((e >> 16) == 2)
            *p++ = char((e >> 8) & 0xFF);
    }
    m_bytes.resize(p - m_bytes.data());
    return true;
}

void GbkRows::addJoined(const QStringList &cells)
{
    m_bytes += platform::toGbk(cells.join(u'|'));
    m_bytes += "\r\n";
}
}
