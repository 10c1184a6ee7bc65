// A payment gateway's answer: the status (first two bytes) and the body (the rest), judged under both
// rules. With a 2xx status, any text but empty, "0" and "ERROR" pays; under the strict rule only "1"
// pays. The text is read here on its own, by the rule the desk follows, with decoders of this file's
// own: by the byte-order mark (UTF-32 before UTF-16, the mark itself no text); an unmarked answer with
// NUL bytes as UTF-16 whose byte order is where the NULs stand (little-endian when at least as many
// stand at odd offsets), else UTF-8; every byte that makes no character, a last incomplete code unit
// included, reads as U+FFFD.
#include "fuzzsupport.h"

#include "fines/paychannels.h"

#include <QString>

namespace {
constexpr char32_t kBad = 0xFFFD;

void append(QString &text, char32_t cp)
{
    if (cp > 0xFFFF) {
        text += QChar(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
        text += QChar(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
        text += QChar(char16_t(cp));
    }
}

// UTF-8 as the standard defines it: an overlong form, a surrogate, a value past U+10FFFF or a sequence
// cut short reads as U+FFFD.
QString utf8Text(const uchar *p, qsizetype n)
{
    QString text;
    for (qsizetype i = 0; i < n;) {
        const uchar b = p[i];
        int len = 0;
        char32_t cp = 0, least = 0;
        if (b < 0x80) {
            len = 1, cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2, cp = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, cp = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, cp = b & 0x07, least = 0x10000;
        } else {
            append(text, kBad);
            ++i;
            continue;
        }
        int k = 1;
        for (; k < len && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k)
            cp = cp << 6 | (p[i + k] & 0x3F);
        // the bytes taken are continuation bytes, which start no character of their own
        if (k < len || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            append(text, kBad);
        else
            append(text, cp);
        i += k;
    }
    return text;
}

// UTF-16 code units as they stand, lone surrogates included; a last odd byte reads as U+FFFD.
QString utf16Text(const uchar *p, qsizetype n, bool little)
{
    QString text;
    for (qsizetype i = 0; i + 1 < n; i += 2)
        text += QChar(char16_t(little ? p[i] | p[i + 1] << 8 : p[i] << 8 | p[i + 1]));
    if (n % 2)
        append(text, kBad);
    return text;
}

// UTF-32: a value past U+10FFFF or a surrogate, and a last incomplete unit, read as U+FFFD.
QString utf32Text(const uchar *p, qsizetype n, bool little)
{
    QString text;
    for (qsizetype i = 0; i + 3 < n; i += 4) {
        const char32_t cp = little ? char32_t(p[i]) | char32_t(p[i + 1]) << 8 | char32_t(p[i + 2]) << 16 | char32_t(p[i + 3]) << 24
                                   : char32_t(p[i]) << 24 | char32_t(p[i + 1]) << 16 | char32_t(p[i + 2]) << 8 | char32_t(p[i + 3]);
        append(text, cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? kBad : cp);
    }
    if (n % 4)
        append(text, kBad);
    return text;
}

QString answerText(const QByteArray &body)
{
    const auto *p = reinterpret_cast<const uchar *>(body.constData());
    const qsizetype n = body.size();
    auto startsWith = [&](std::initializer_list<uchar> mark) {
        if (n < qsizetype(mark.size()))
            return false;
        qsizetype i = 0;
        for (const uchar b : mark)
            if (p[i++] != b)
                return false;
        return true;
    };
    if (startsWith({0x00, 0x00, 0xFE, 0xFF}))
        return utf32Text(p + 4, n - 4, false);
    if (startsWith({0xFF, 0xFE, 0x00, 0x00}))
        return utf32Text(p + 4, n - 4, true);
    if (startsWith({0xEF, 0xBB, 0xBF}))
        return utf8Text(p + 3, n - 3);
    if (startsWith({0xFE, 0xFF}))
        return utf16Text(p + 2, n - 2, false);
    if (startsWith({0xFF, 0xFE}))
        return utf16Text(p + 2, n - 2, true);
    qsizetype even = 0, odd = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] == 0)
            ++(i % 2 ? odd : even);
    if (even == 0 && odd == 0)
        return utf8Text(p, n);
    return utf16Text(p, n, odd >= even);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::setUp();
    const int status = size >= 2 ? (data[0] << 8 | data[1]) % 1000 : 200;
    const QByteArray body = size >= 2 ? fuzzing::bytes(data + 2, size - 2) : fuzzing::bytes(data, size);
    const bool any = fines::GatewayPaid(status, body, fines::PaidAnswer::NotZeroOrError);
    const bool one = fines::GatewayPaid(status, body, fines::PaidAnswer::ExactlyOne);
    // lone surrogates may come back replaced or not: neither is blank, "0", "1" or "ERROR"
    const QString text = answerText(body).trimmed();
    const bool ok = status >= 200 && status <= 299;
    FUZZ_CHECK(any == (ok && !text.isEmpty() && text != u"0" && text != u"ERROR"));
    FUZZ_CHECK(one == (ok && text == u"1"));
    fines::FormValueEncode(QString::fromUtf8(body));
    fuzzing::forgetBoxes();
    return 0;
}
