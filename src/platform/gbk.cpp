#include "platform/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

// Finding the codec by name costs more than most conversions, so each thread keeps one of each; being
// stateless, they carry nothing from one text to the next.
QByteArray toGbk(const QString &text)
{
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString fromGbk(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

int gbkCharBytes(const QString &text, qsizetype i, int *units)
{
    const QChar c = text.at(i);
    int n = 1;
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        n = 2;
    if (units)
        *units = n;
    if (c.unicode() < 0x80)
        return 1;
    return int(toGbk(text.mid(i, n)).size());
}

int gbkLength(const QString &text)
{
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    return ascii ? int(text.size()) : int(toGbk(text).size());
}

qsizetype gbkFitUnits(const QString &text, int maxBytes)
{
    qsizetype i = 0;
    int used = 0;
    while (i < text.size()) {
        int units = 1;
        const int bytes = gbkCharBytes(text, i, &units);
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        i += units;
    }
    return i;
}
}
