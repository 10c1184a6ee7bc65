// The desk tests' reset (tests/support/desksettings.cpp) names every desk setting global, so a global
// added later cannot carry one test's value into the next.
#include <QFile>
#include "zovi_testpaths.h"
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {
// The path is relative to the source tree. A file that cannot be opened gives a null string, which
// the callers' emptiness checks turn into a failure.
QString source(const QString &path)
{
    QFile f(QStringLiteral(ZOVI_SOURCE_DIR "/") + path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}

TEST(DeskSettingsReset, NamesEveryGlobalOfTheSettingsHeaders)
{
    const QString reset = source(QStringLiteral("tests/support/desksettings.cpp"));
    ASSERT_FALSE(reset.isEmpty());
    // The capture runs from after the type to the semicolon, so several names declared in one
    // statement are all searched.
    const QRegularExpression declaration(QStringLiteral(R"(^\s*extern\s+[\w:<>]+\s+([^;]+);)"),
                                         QRegularExpression::MultilineOption);
    // Takes the bare name: an array's bounds stay outside the match.
    const QRegularExpression name(QStringLiteral(R"(\b(g[a-z]{2,4}[A-Z]\w*))"));
    for (const char *header : {"src/desk/deskglobals.h", "src/desk/basZE1Main.h", "src/circ/barcoderules.h",
                               "src/circ/barreadrule.h", "src/circ/deskconfig.h", "src/readerid/universalcard.h",
                               "src/readerid/readerrecord.h"}) {
        const QString text = source(QLatin1String(header));
        ASSERT_FALSE(text.isEmpty()) << header;
        int globals = 0;
        for (auto d = declaration.globalMatch(text); d.hasNext();)
            for (auto n = name.globalMatch(d.next().captured(1)); n.hasNext();) {
                const QString global = n.next().captured(1);
                ++globals;
                // The word boundaries keep a longer name from standing in for a shorter one:
                // gstrShelfIpDis does not count as gstrShelfIp.
                EXPECT_TRUE(reset.contains(QRegularExpression(QStringLiteral("\\b") + global + QStringLiteral("\\b"))))
                    << header << ": " << qPrintable(global) << " is not reset for the desk tests";
            }
        // Without a match the loops above would check nothing and still pass.
        EXPECT_GT(globals, 0) << header;
    }
}
