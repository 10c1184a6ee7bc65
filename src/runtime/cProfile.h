#pragma once
#include <QString>

// One INI file of the program, read and written value by value (GBK text, private-profile rules:
// names compared without regard to case, CR LF lines). Keeps no state but the path.
class cProfile {
public:
    // Writes value as the key's text, creating the file, section or key when missing. Non-zero on
    // success, 0 on any failure. create is accepted and has no effect.
    long SetValue(const QString &keyName, const QString &valueName, const QString &value, bool create = false);
    // Sets File to path and answers whether that file exists (a folder does not count).
    bool ReadFile(const QString &path);
    // Whether File exists.
    bool Read() const;
    // The key's text, at most 254 GBK bytes; defaultValue when the file, section or key is missing or
    // the value is empty.
    QString GetValues(const QString &keyName, const QString &valueName, const QString &defaultValue) const;
    // The key's text as a 16-bit integer (halves to the even number); defaultValue when there is no
    // text, 0 when the text is no number or out of range.
    qint16 GetValueI(const QString &keyName, const QString &valueName, qint16 defaultValue) const;

    QString File;

private:
    static constexpr int kBufferSize = 255;
};
