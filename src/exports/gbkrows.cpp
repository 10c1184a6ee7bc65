#include "exports/gbkrows.h"
#include "exports/asciirun.h"

#include "platform/gbk.h"

#include <array>
#include <atomic>
#include <cstring>

namespace basExport {

namespace {

// A character's GBK bytes as the converter writes it alone, learned the first time it is met: bits
// 0-15 the bytes (the first in the low byte), bits 16-17 how many; 0 not learned yet, kOther a
// character of more than two bytes or a surrogate (whose pair may follow), left to the converter. GBK
// keeps no state between characters, so a text is the bytes of its characters one after the other.
constexpr quint32 kOther = 3u << 16;
std::array<std::atomic<quint32>, 0x10000> g_bytes{};

quint32 learn(char16_t c)
{
    quint32 e = kOther;
    if (QChar::isSurrogate(c)) {
        g_bytes[c].store(e, std::memory_order_relaxed);
        return e;
    }
    const QByteArray b = platform::toGbk(QString(QChar(c)));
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
    const qsizetype n = text.size();
    room(1 + 2 * n);
    char *const from = m_buffer.get() + m_end;
    char *p = from;
    if (bar)
        *p++ = '|';
    const char16_t *s = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = s + n;
    while (s < end) {
        {
            // ASCII, most of a list, eight characters at a time
            const qsizetype run = copyAsciiBlocks(s, end, p);
            s += run;
            p += run;
            if (s == end)
                break;
        }
        const char16_t c = *s++;
        if (c < 0x80) {
            *p++ = char(c);
            continue;
        }
        quint32 e = g_bytes[c].load(std::memory_order_relaxed);
        if (e == 0)
            e = learn(c);
        if (e == kOther)
            return false;
        // both bytes stored, the count kept: there is room for two bytes a character
        p[0] = char(e & 0xFF);
        p[1] = char((e >> 8) & 0xFF);
        p += e >> 16;
    }
    m_end += p - from;
    return true;
}

void GbkRows::grow(qsizetype n)
{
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
