#pragma once
// Campus e-card codes: a code shown from the campus platform becomes the reader's library card
// barcode through the platform's web service (QR_TYPE "1" auth-code service, "3"/"4" decoding
// service; the service address is QR_ADDR, the auth-code lead QR_ID).
#include <QString>

namespace basLTFunc {
class InetControl;
}

namespace basLTMore {

// A card barcode, the code itself when it is not one to resolve, or "" when the auth-code service
// was asked and gave nothing. Refusals are shown and written to the error log. An auth-code answer
// that cannot be read, and a failed request (no connection, time-out), raise a run-time error for the
// calling handler.
QString ResolveQrReaderCode(const QString &code, basLTFunc::InetControl &inet);

// The current card of the reader whose certificate number the auth-code service names; "".
QString QrAuthCodeToCard(const QString &code, basLTFunc::InetControl &inet);

// The current card of the reader the decoding service names (by certificate number or card barcode),
// the service's answer upper-cased when no card matches it, or "" when decoding failed.
QString QrDecodeToCard(const QString &code, basLTFunc::InetControl &inet);

// Kind 1: a card with that barcode exists. True also when the query failed (reported), so that the
// code is then used as scanned.
bool ReaderRecordExists(int kind, const QString &value);
}

namespace readerid {
// The code as it goes into a request URL: its GBK bytes percent-encoded.
QString UrlEncodedCode(const QString &code);
}
