/*
 * Turns a text into the Base64 form of its GBK bytes and back. Base64Encode breaks its output into
 * lines, and MyDecode removes the breaks before it checks the length, so it accepts that output
 * unchanged.
 */
#include "runtime/basEnc64.h"

#include "platform/gbk.h"
#include "runtime/raisederror.h"

namespace basEnc64 {
namespace {

constexpr int kLineLength = 72;

int sixBits(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // The padding sign '=' ends up here and counts as zero bits, as does any other character
    // outside the alphabet.
    return 0;
}
}

QString Base64Encode(const QString &text)
{
    const QByteArray encoded = platform::toGbk(text).toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / kLineLength * 2);
    for (qsizetype i = 0; i < encoded.size(); i += kLineLength) {
        out += encoded.mid(i, kLineLength);
        // A full line gets its break even when it is the last: 54 bytes give 72 characters plus CR
        // LF.
        if (i + kLineLength <= encoded.size())
            out += "\r\n";
    }
    return QString::fromLatin1(out);
}

QString MyDecode(const QString &text)
{
    QString clean = text;
    clean.remove(u'\r');
    clean.remove(u'\n');
    if (clean.size() % 4 != 0)
        basLibCommon::RaiseError(basLibCommon::ObjectErrorNumber(0), QStringLiteral("MyDecode"),
                                 QStringLiteral("Input string is not valid Base64."));
    // Each padding sign stands for one filler byte to cut at the end: "QUI=" decodes to 41 42 00
    // and loses the last byte, leaving "AB".
    const int drop = clean.contains(QStringLiteral("==")) ? 2 : clean.contains(u'=') ? 1 : 0;

    const QByteArray in = platform::toGbk(clean);
    QByteArray bytes;
    bytes.reserve(in.size() / 4 * 3);
    // The GBK form of a text with double-byte characters is longer than the text; its whole groups
    // are decoded, as the text's length alone was checked.
    for (qsizetype i = 0; i + 4 <= in.size(); i += 4) {
        const quint32 group = quint32(sixBits(in[i])) << 18 | quint32(sixBits(in[i + 1])) << 12
            | quint32(sixBits(in[i + 2])) << 6 | quint32(sixBits(in[i + 3]));
        bytes += char(group >> 16);
        bytes += char(group >> 8);
        bytes += char(group);
    }
    bytes.chop(qMin<qsizetype>(drop, bytes.size()));
    return platform::fromGbk(bytes);
}
}
