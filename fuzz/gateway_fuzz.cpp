// A payment gateway's answer: the status (first two bytes) and the body (the rest), judged under both
// rules. With a 2xx status, any text but empty, "0" and "ERROR" pays; under the strict rule only "1"
// pays. The text is read here on its own, by the rule the desk follows: by the byte-order mark; an
// unmarked answer with NUL bytes as UTF-16 whose byte order is where the NULs stand (little-endian when
// at least as many stand at odd offsets), else UTF-8; every byte that makes no character, a last odd
// byte of UTF-16 included, reads as U+FFFD.
#include "fuzzsupport.h"

#include "fines/paychannels.h"

#include <QStringDecoder>

namespace {
QString answerText(const QByteArray &body)
{
    if (const auto marked = QStringConverter::encodingForData(body))
        return QStringDecoder(*marked, QStringConverter::Flag::Stateless).decode(body);
    qsizetype even = 0, odd = 0;
    for (qsizetype i = 0; i < body.size(); ++i)
        if (body[i] == '\0')
            ++(i % 2 ? odd : even);
    if (even == 0 && odd == 0)
        return QString::fromUtf8(body);
    const bool little = odd >= even;
    QString text;
    for (qsizetype i = 0; i + 1 < body.size(); i += 2) {
        const auto lo = uchar(body[little ? i : i + 1]), hi = uchar(body[little ? i + 1 : i]);
        text += QChar(char16_t(hi << 8 | lo));
    }
    if (body.size() % 2)
        text += QChar(QChar::ReplacementCharacter);
    return text;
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
