#pragma once
#include <QString>

namespace readerfields {
// Whether a field code of the reader field settings names a column the reader queries may select:
// a column of reader ("NAME") or "READER_CERT." and a column of reader_cert, without regard to case.
// Site-edited codes go into SELECT lists, so anything else is treated like an empty code.
bool IsReaderFieldCode(const QString &code);
// The select-list entry for a field code (blanks around it ignored): "reader.<code>", the
// "READER_CERT." code as written, or NULL for a code that names no such column, so that the
// columns after it keep their numbers.
QString ReaderFieldColumn(const QString &code);
// A field code as the panel compares it: blanks around it dropped, upper case ("READER_CERT.CERT_FLAG",
// "MOBILE"), however the settings file spells it.
QString NormalReaderFieldCode(const QString &code);
}
