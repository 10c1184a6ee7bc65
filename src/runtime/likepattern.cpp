/*
 * Escapes typed text for LIKE patterns, either with a backslash before each special character or
 * by doubling the backslashes alone.
 */
#include "runtime/likepattern.h"

namespace basLibCommon {

QString LikeLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString LikeWithWildcards(const QString &text)
{
    QString out = text;
    return out.replace(u'\\', QLatin1String("\\\\"));
}
}
