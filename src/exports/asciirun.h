#pragma once
// ASCII, most of a list, copied to bytes eight characters at a time.
#include <QtGlobal>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace basExport {

#ifdef __SSE2__
// Writes the characters from s on to out, one byte each, in blocks of eight while no character of a
// block is one that special marks (its movemask, two bits a character), then four at a time; answers
// how many it took. The rest (a block with another character, the last three or fewer) is the
// caller's. A list's cells are short, so their ends are most of what is left after the blocks of
// eight. Nothing is written when Write is false: the caller only counts.
template <bool Write, class Special>
Q_ALWAYS_INLINE qsizetype copyPlainBlocks(const char16_t *s, const char16_t *end, char *out, Special special)
{
    qsizetype k = 0;
    while (end - (s + k) >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + k));
        if (special(units) != 0)
            break;
        if constexpr (Write)
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + k), _mm_packus_epi16(units, units));
        k += 8;
    }
    if (end - (s + k) >= 4) {
        const __m128i units = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + k));
        if ((special(units) & 0xFF) == 0) {
            if constexpr (Write) {
                const int four = _mm_cvtsi128_si32(_mm_packus_epi16(units, units));
                std::memcpy(out + k, &four, 4);
            }
            k += 4;
        }
    }
    return k;
}
#endif

// The ASCII characters from s on, written to out as copyPlainBlocks writes them.
inline qsizetype copyAsciiBlocks(const char16_t *s, const char16_t *end, char *out)
{
#ifdef __SSE2__
    return copyPlainBlocks<true>(s, end, out, [](__m128i units) {
        return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128()))
               ^ 0xFFFF;
    });
#else
    Q_UNUSED(s);
    Q_UNUSED(end);
    Q_UNUSED(out);
    return 0;
#endif
}

// Writes s .. end at out, the ASCII characters a byte each and in blocks where they can, every other
// character through other(c, out), which writes it and moves out on, or answers false to leave the
// text to the caller; answers where the bytes end, or nullptr when other answered false. Blocks are
// not tried after a character that is not ASCII while the next is not either: a Chinese title is a
// run of them.
template <class Other>
inline char *putAsciiAnd(const char16_t *s, const char16_t *const end, char *out, Other other)
{
    while (s < end) {
        const qsizetype run = copyAsciiBlocks(s, end, out);
        s += run;
        out += run;
        if (s == end)
            break;
        do {
            const char16_t c = *s++;
            if (c < 0x80)
                *out++ = char(c);
            else if (!other(c, out))
                return nullptr;
        } while (s < end && *s >= 0x80);
    }
    return out;
}
}
