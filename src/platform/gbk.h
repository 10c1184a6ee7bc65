#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// GBK, the code page of every text file and byte count of the program. A character that GBK cannot
// hold becomes "?" (one byte), as the Windows conversion does.
namespace platform {
QByteArray toGbk(const QString &text);
QString fromGbk(QByteArrayView bytes);
// Length of the text in GBK bytes: a Chinese character counts 2, an ASCII character 1.
int gbkLength(const QString &text);
// GBK bytes of the character (or surrogate pair) that starts at index i of the text, and its width in
// UTF-16 units through *units.
int gbkCharBytes(const QString &text, qsizetype i, int *units = nullptr);
// Number of UTF-16 units from the start of the text whose GBK bytes fit in maxBytes; a character is
// never split.
qsizetype gbkFitUnits(const QString &text, int maxBytes);
}
