// Typed text inside LIKE patterns, judged by the server itself: a literal pattern matches the text
// and nothing else, a pattern with wildcards keeps "%" and "_" and still takes "\" as itself.
#include "badterms.h"
#include "dbfixture.h"

#include "runtime/db.h"
#include "runtime/likepattern.h"

using namespace basLibCommon;
using testsupport::DbTest;

namespace {
using LikePatterns = DbTest;

// Whether the server finds value LIKE pattern.
bool like(const QString &value, const QString &pattern)
{
    QueryResult r;
    EXPECT_EQ(DbSelect(QStringLiteral("SELECT (") + SqlStr(value) + QStringLiteral(" LIKE ") + SqlStr(pattern)
                           + QStringLiteral(")::text"),
                       r),
              0);
    return r.recordCount() == 1 && r.text(2, 0) == QLatin1String("true");
}
}

TEST_F(LikePatterns, ServerMatchesTypedTextAsWritten)
{
    for (const auto &t : testsupport::BadTerms()) {
        const QString prefix = LikeLiteral(t.text) + u'%';
        EXPECT_TRUE(like(t.text + QStringLiteral("tail"), prefix)) << t.name;
        EXPECT_TRUE(like(QStringLiteral("head") + t.text + QStringLiteral("tail"), u'%' + prefix)) << t.name;
        EXPECT_FALSE(like(QStringLiteral("QQQQ"), prefix)) << t.name;
        EXPECT_FALSE(like(QStringLiteral("Q"), LikeLiteral(t.text))) << t.name;
    }
    // wildcards kept: "%" and "_" still match anything, a backslash only itself
    const struct {
        const char *typed, *value;
        bool match;
    } cases[] = {{"%", "QQQQ", true}, {"Q_Q", "QxQ", true}, {"\\", "\\x", true},   {"\\", "%x", false},
                 {"a\\_", "a\\b", true}, {"a\\_", "a_b", false}, {"\\%", "\\zz", true}, {"\\%", "%", false}};
    for (const auto &c : cases)
        EXPECT_EQ(like(QString::fromLatin1(c.value), LikeWithWildcards(QString::fromLatin1(c.typed)) + u'%'), c.match)
            << c.typed << " / " << c.value;
}
