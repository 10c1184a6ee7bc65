// A payment gateway's answer: the status (first two bytes) and the body (the rest), judged under both
// rules. The body is read as text (by its byte-order mark, else UTF-8, bad bytes replaced): with a 2xx
// status, any text but empty, "0" and "ERROR" pays; under the strict rule only "1" pays.
#include "fuzzsupport.h"

#include "fines/paychannels.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::setUp();
    const int status = size >= 2 ? (data[0] << 8 | data[1]) % 1000 : 200;
    const QByteArray body = size >= 2 ? fuzzing::bytes(data + 2, size - 2) : fuzzing::bytes(data, size);
    const bool any = fines::GatewayPaid(status, body, fines::PaidAnswer::NotZeroOrError);
    const bool one = fines::GatewayPaid(status, body, fines::PaidAnswer::ExactlyOne);
    QStringDecoder decoder(QStringConverter::encodingForData(body).value_or(QStringConverter::Utf8));
    const QString text = QString(decoder.decode(body)).trimmed();
    const bool ok = status >= 200 && status <= 299;
    FUZZ_CHECK(any == (ok && !text.isEmpty() && text != u"0" && text != u"ERROR"));
    FUZZ_CHECK(one == (ok && text == u"1"));
    fines::FormValueEncode(QString::fromUtf8(body));
    fuzzing::forgetBoxes();
    return 0;
}
