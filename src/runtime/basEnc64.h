#pragma once
#include <QString>

// Base64 (RFC 4648, standard alphabet) over the GBK bytes of a text.
namespace basEnc64 {
// CR LF after every 72 output characters, also at the very end when the length is a multiple of 72.
// The empty text encodes to "".
QString Base64Encode(const QString &text);
// CR and LF are ignored. Raises RaisedError -2147221504 (source "MyDecode") when the remaining length
// is not a multiple of 4; other malformed input decodes without complaint (a byte outside the alphabet
// counts as 0, and one "=" anywhere drops the last byte, "==" the last two).
QString MyDecode(const QString &text);
}
