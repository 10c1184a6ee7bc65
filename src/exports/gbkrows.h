#pragma once
// The "|" text lists' rows made into GBK bytes a block at a time, the bytes platform::toGbk makes of the
// joined row: encoding each row through the converter was most of a long list's time.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <memory>

#include "exports/asciirun.h"

namespace basExport {

namespace gbk_detail {
// A character's GBK bytes as the converter writes it alone, learned the first time it is met: bits
// 0-15 the bytes (the first in the low byte), bits 16-17 how many; 0 not learned yet, kOther a
// character of more than two bytes or a surrogate (whose pair may follow), left to the converter. GBK
// keeps no state between characters, so a text is the bytes of its characters one after the other.
constexpr quint32 kOther = 3u << 16;
extern std::array<std::atomic<quint32>, 0x10000> g_bytes;
quint32 learn(char16_t c);
}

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
    // surrogate, whose pair may be what follows), nothing appended then. Inline: a list's cells are
    // short, and the call around each one cost as much as its characters.
    Q_ALWAYS_INLINE bool put(const QString &text, bool bar)
    {
        const qsizetype n = text.size();
        room(1 + 2 * n);
        char *const from = m_buffer.get() + m_end;
        char *p = from;
        if (bar)
            *p++ = '|';
        const char16_t *s = reinterpret_cast<const char16_t *>(text.constData());
        p = putAsciiAnd(s, s + n, p, [](char16_t c, char *&out) {
            quint32 e = gbk_detail::g_bytes[c].load(std::memory_order_relaxed);
            if (e == 0)
                e = gbk_detail::learn(c);
            if (e == gbk_detail::kOther)
                return false;
            // both bytes stored, the count kept: there is room for two bytes a character
            out[0] = char(e & 0xFF);
            out[1] = char((e >> 8) & 0xFF);
            out += e >> 16;
            return true;
        });
        if (!p)
            return false;
        m_end += p - from;
        return true;
    }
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
