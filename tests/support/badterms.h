#pragma once
// What staff type or paste into a search box that no search may choke on: a text longer than any
// column, LIKE's wildcards and escape character, quotes, and characters GBK has no code for. Each
// window's test runs the table through its real search control and checks with the helpers below.
#include "modalscript.h"

#include "runtime/basLibCommon.h"

#include <QString>
#include <QVector>

namespace testsupport {

struct BadTerm {
    const char *name;
    QString text;
};

inline const QVector<BadTerm> &BadTerms()
{
    static const QVector<BadTerm> terms{
        {"300 characters", QString(300, QLatin1Char('A'))},
        {"300 Chinese characters", QString(300, QChar(0x4E2D))},
        {"percent", QStringLiteral("%")},
        {"underscore", QStringLiteral("_")},
        {"single quote", QStringLiteral("'")},
        {"double quote", QStringLiteral("\"")},
        {"backslash", QStringLiteral("\\")},
        {"emoji", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"outside GBK", QString::fromUtf8("\xF0\xA0\x80\x80")},
        // cut to the longest index term (60 bytes), the emoji's pair sits on the cut
        {"emoji on the cut", QString(59, QLatin1Char('A')) + QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"all at once", QStringLiteral("a'b\"c\\d%e_f") + QString::fromUtf8("\xF0\x9F\x98\x80")},
    };
    return terms;
}

// True when one of the boxes shown since the last clear reports a failed statement or a run-time
// error instead of a search result.
inline bool FailureShown()
{
    const QString failed[] = {basLibCommon::GetMsgText(QStringLiteral("ECM012")),
                              basLibCommon::GetMsgText(QStringLiteral("ECM206")),
                              basLibCommon::GetMsgText(QStringLiteral("ECM002"))};
    for (const QString &text : boxTexts())
        for (const QString &f : failed)
            if (text.contains(f) || text.contains(QLatin1String("ERROR")))
                return true;
    return false;
}
}
