// A payment gateway's answer: the status (first two bytes) and the body (the rest), judged under both
// rules. A body that is not UTF-8, is too long, or comes with a status outside 2xx never pays; under
// the strict rule only "1" pays.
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
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = QString(utf8.decode(body)).trimmed();
    if (any || one) {
        FUZZ_CHECK(status >= 200 && status <= 299);
        FUZZ_CHECK(!utf8.hasError());
        FUZZ_CHECK(!text.isEmpty() && text != u"0" && text != u"ERROR");
    }
    if (one)
        FUZZ_CHECK(any && text == u"1");
    fines::FormValueEncode(QString::fromUtf8(body));
    fuzzing::forgetBoxes();
    return 0;
}
