#pragma once
// ASCII, most of a list, copied to bytes eight characters at a time.
#include <QtGlobal>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace basExport {

// Writes the ASCII characters from s on to out, one byte each, in blocks of eight while a whole block is
// ASCII; answers how many it wrote. The rest (the block with another character, the last few) is the
// caller's to convert.
inline qsizetype copyAsciiBlocks(const char16_t *s, const char16_t *end, char *out)
{
    qsizetype k = 0;
#ifdef __SSE2__
    while (end - (s + k) >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + k));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128()))
            != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + k), _mm_packus_epi16(units, units));
        k += 8;
    }
#else
    Q_UNUSED(s);
    Q_UNUSED(end);
    Q_UNUSED(out);
#endif
    return k;
}
}
