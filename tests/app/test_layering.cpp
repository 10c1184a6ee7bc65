// The layering check on a small planted tree: three folders a, b (which includes a) and c, and the
// link lines of a CMakeLists.txt of its own.
#include "zovi_testpaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders first, since QFile::open makes none. f closes on return, so the text
// is on disk before the script reads it.
bool write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

struct Outcome {
    // Stays -1 when the script times out, cannot start or crashes, which matches neither expected
    // code, 0 or 1.
    int exitCode = -1;
    QString output;
};

Outcome checkLayering(const QString &src, const QString &cmake)
{
    QProcess p;
    // Puts stderr into the same text as stdout, so a message is found whichever stream the script
    // writes it to.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {QStringLiteral(ZOVI_SOURCE_DIR "/scripts/check-layering"), src, cmake});
    // Waits up to 60 seconds; on false the default Outcome is returned, and p's destructor kills a
    // script still running.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}
}

TEST(Layering, ALinkNoFileIncludesFailsLikeAnIncludeThatIsNotLinked)
{
    // In every row b links and includes a; only c varies. Neither linked nor included gives 0,
    // linked alone or included alone gives 1.
    const struct {
        const char *name;
        const char *links;     // the zovi_library lines
        const char *bIncludes; // the include lines of src/b/b.cpp
        int exitCode;
        const char *says;      // a line of the output
    } cases[] = {
        {"every link used", "zovi_library(a src/a)\nzovi_library(b src/b a)\nzovi_library(c src/c)\n",
         "#include \"a/a.h\"\n", 0, "every link is used"},
        {"a link that no file includes", "zovi_library(a src/a)\nzovi_library(b src/b a c)\nzovi_library(c src/c)\n",
         "#include \"a/a.h\"\n", 1, "b links c, but no file of b includes c"},
        {"an include of a folder not linked", "zovi_library(a src/a)\nzovi_library(b src/b a)\nzovi_library(c src/c)\n",
         "#include \"a/a.h\"\n#include \"c/c.h\"\n", 1, "b does not link c (c)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tree;
        ASSERT_TRUE(tree.isValid());
        const QString src = tree.path() + QStringLiteral("/src");
        const QString cmake = tree.path() + QStringLiteral("/CMakeLists.txt");
        ASSERT_TRUE(write(src + QStringLiteral("/a/a.h"), "#pragma once\n"));
        ASSERT_TRUE(write(src + QStringLiteral("/c/c.h"), "#pragma once\n"));
        // b also includes its own header, which must not count as a missing link: the first row
        // expects 0 though b does not list itself.
        ASSERT_TRUE(write(src + QStringLiteral("/b/b.cpp"), QByteArray(c.bIncludes) + "#include \"b/b.h\"\n"));
        ASSERT_TRUE(write(src + QStringLiteral("/b/b.h"), "#pragma once\n"));
        ASSERT_TRUE(write(cmake, c.links));
        const Outcome run = checkLayering(src, cmake);
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.output);
        EXPECT_TRUE(run.output.contains(QLatin1String(c.says))) << qPrintable(run.output);
    }
}
