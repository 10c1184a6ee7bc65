// The set-up commands of the program: the scrambled database password for tarvex.ini.
#include "app/tools.h"
#include "runtime/basLibCommon.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {
// Status, output and error text of one call; RunTool works on the devices it is given, so no
// process is started.
struct ToolRun {
    int status;
    QByteArray out, err;
};

ToolRun run(const QStringList &arguments, const QByteArray &input)
{
    QBuffer in, out, err;
    // Set before open, since QBuffer refuses setData while it is open.
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int status = app::RunTool(arguments, in, out, err);
    return {status, out.data(), err.data()};
}
}

// What the command writes is what the program reads back from PWD, line ends and all spellings, and
// what it wrote before: the tarvex.ini files in use hold these texts.
TEST(ScramblePassword, WritesWhatTheProgramReadsBack)
{
    // Each password byte gives two digits: "secret" has 6 bytes and gives 12. The Chinese row has
    // 10 bytes in GBK (1 + 4 + 1 + 2 + 2) and gives 20, so the blanks at both ends count and only
    // the line end is cut.
    const struct {
        const char *name, *typed, *password, *stored;
    } cases[] = {
        {"plain", "secret\n", "secret", "27041104000C"},
        {"Windows line end", "secret\r\n", "secret", "27041104000C"},
        {"no line end", "secret", "secret", "27041104000C"},
        {"Chinese and blanks kept", " 口令 pw\u3000\n", " 口令 pw\u3000", "74DEA8B78B583C1EC3E5"},
        {"longer than the key", "library-desk-2026!\n", "library-desk-2026!", "38081004040A35440621113F4C4046574E6D"},
        {"empty", "\n", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = run({QStringLiteral("--scramble-password")}, QByteArray(c.typed));
        ASSERT_EQ(r.status, 0) << r.err.constData();
        // An assertion, because chopped(1) needs at least one character. The empty password leaves
        // just the line feed, and stored becomes empty.
        ASSERT_TRUE(r.out.endsWith('\n'));
        const QString stored = QString::fromLatin1(r.out.chopped(1));
        EXPECT_EQ(stored, QLatin1String(c.stored));
        EXPECT_EQ(basLibCommon::UnscramblePwd(QLatin1String(c.stored)), QString::fromUtf8(c.password));
        for (const QChar ch : stored)
            EXPECT_TRUE(ch.isDigit() || (ch >= u'A' && ch <= u'F')) << qPrintable(stored);
    }
}

TEST(ScramblePassword, RefusesWhatTheFileCannotHoldAndLeavesOtherArgumentsToTheDesk)
{
    // The four bytes after "pw" are UTF-8 for U+1F600, a character GBK lacks. Output must stay
    // empty, so that no part of a password is taken for the result.
    const ToolRun emoji = run({QStringLiteral("--scramble-password")}, QByteArray("pw\xF0\x9F\x98\x80\n"));
    EXPECT_EQ(emoji.status, 2);
    EXPECT_TRUE(emoji.out.isEmpty());
    EXPECT_FALSE(emoji.err.isEmpty());
    // Status -1 says the arguments are no tool command. The option followed by another word gets
    // it too, so the option must stand alone.
    for (const QStringList &args : {QStringList{QStringLiteral("0001/1111")}, QStringList{},
                                    QStringList{QStringLiteral("--scramble-password"), QStringLiteral("x")}}) {
        const ToolRun r = run(args, "x\n");
        EXPECT_EQ(r.status, -1) << qPrintable(args.join(u' '));
        EXPECT_TRUE(r.out.isEmpty());
    }
}
