#pragma once
// Shared by the export tests and the workbook fuzz target: no test framework, Qt only.
#include <QString>

// A cell's text as a spreadsheet program reads it: "_xHHHH_" (four hexadecimal digits) is the
// character HHHH, scanned from the left, each escape read once.
inline QString decodeCellText(const QString &t)
{
    // ASCII digits only: QChar::isDigit() takes every script's
    auto hex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    };
    QString out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'_' && i + 6 < t.size() && t[i + 1] == u'x' && hex(t[i + 2]) && hex(t[i + 3]) && hex(t[i + 4])
            && hex(t[i + 5]) && t[i + 6] == u'_') {
            out += QChar(char16_t(t.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 6;
        } else {
            out += t[i];
        }
    }
    return out;
}
