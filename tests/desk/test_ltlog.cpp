// The daily circulation log: the line layout the recovery reads, and the file it goes to.
#include "desk/ltlog.h"
#include "zovi_testpaths.h"
#include "modalscript.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

using namespace basLTMore;

namespace {
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LTLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedLog = basLibCommon::gstrPath[4];
        basLibCommon::gstrPath[4] = m_dir.path() + QStringLiteral("\\LOG\\");
        QDir(m_dir.path()).mkdir(QStringLiteral("LOG"));
        platform::seam::clear();
        platform::resetSoundLog();
        basLibCommon::ClearDbError();
    }
    void TearDown() override
    {
        basLibCommon::gstrPath[4] = m_savedLog;
        platform::clearClientNow();
    }
    QString logFile(const char *day) const
    {
        return m_dir.path() + QStringLiteral("/LOG/") + QLatin1String(day) + QStringLiteral("_LTLog.txt");
    }
    QTemporaryDir m_dir;
    QString m_savedLog;
};

LTLendLogFields lend(const char *time, const char *cert, const char *prop, const char *due, const char *rule,
                     const QString &attachment)
{
    return {QLatin1String(time), QLatin1String(cert), QLatin1String(prop), QLatin1String(due),
            QLatin1String(rule), attachment, QStringLiteral("101"), QStringLiteral("LT01")};
}

LTRetLogFields ret(const char *time, const char *cert, const char *prop, int overdue, qint64 fen, bool suspension,
                   const QString &attachment)
{
    return {QLatin1String(time), QLatin1String(cert), QLatin1String(prop), overdue, Money::fromFen(fen), suspension, attachment,
            QStringLiteral("101"), QStringLiteral("LT01")};
}
}

// A day of loans and returns, written through the writer, must give exactly the golden file: day and
// hour rules, an empty attachment, a field holding "|" and line breaks, fines in shortest form and
// overdue suspension (parameter 45) turning the fine into whole days, half up.
TEST_F(LTLog, ADayOfLoansAndReturnsGivesTheGoldenFile)
{
    platform::setClientNow(QDateTime(QDate(2024, 3, 5), QTime(10, 9, 0)));
    const QStringList lines{
        LTLogLendLine(lend("2024-03-0509:12:44", "R88", "B77", "2024-04-04", "01", QStringLiteral("光盘1张"))),
        LTLogLendLine(lend("2024-03-0509:13:01", "R88", "B78", "2024-03-0521:13:01", "07", QString())),
        LTLogLendLine(lend("2024-03-0509:14:30", "R90", "B80", "2024-04-04", "01", QStringLiteral("图|册\r\n2张"))),
        LTLogRetLine(ret("2024-03-0510:02:10", "R88", "B77", 3, 30, false, QStringLiteral("光盘1张"))),
        LTLogRetLine(ret("2024-03-0510:05:00", "R88", "B78", 0, 0, false, QString())),
        LTLogRetLine(ret("2024-03-0500:00:00", "R90", "B80", 25, 1235, false, QStringLiteral("图|册\r\n2张"))),
        LTLogRetLine(ret("2024-03-0510:07:59", "R91", "B81", 5, 249, true, QString())),
        LTLogRetLine(ret("2024-03-0510:08:00", "R91", "B82", 4, 250, true, QString())),
    };
    for (const QString &line : lines)
        ASSERT_EQ(LIB_WriteLTLog(line), 0) << line.toStdString();
    const QByteArray golden = readBytes(QStringLiteral(ZOVI_SOURCE_DIR "/tests/desk/golden/ltlog_day.txt"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(readBytes(logFile("2024-03-05")), golden);
    EXPECT_EQ(platform::beepCount(), 0);
}

TEST_F(LTLog, FineTextIsTheShortestDecimal)
{
    const struct {
        qint64 fen;
        const char *text;
    } cases[] = {{0, "0"}, {30, "0.3"}, {150, "1.5"}, {1235, "12.35"}, {1200, "12"}, {5, "0.05"}, {100000, "1000"}};
    for (const auto &c : cases)
        EXPECT_EQ(LTLogFineText(Money::fromFen(c.fen)), QLatin1String(c.text)) << c.fen;
}

// The file is named by the client's date: a loan stored at 23:59:59 server time but written after the
// client passed midnight goes into the new day's file, which is created; the old file keeps its lines.
TEST_F(LTLog, FileFollowsTheClientDateAndIsAppended)
{
    platform::setClientNow(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 58)));
    ASSERT_EQ(LIB_WriteLTLog(QStringLiteral("L|2024-03-0523:59:50|R1|P1|2024-04-04|01||101|LT01")), 0);
    platform::setClientNow(QDateTime(QDate(2024, 3, 6), QTime(0, 0, 1)));
    ASSERT_FALSE(QFile::exists(logFile("2024-03-06")));
    ASSERT_EQ(LIB_WriteLTLog(QStringLiteral("L|2024-03-0523:59:59|R1|P2|2024-04-04|01||101|LT01")), 0);
    ASSERT_EQ(LIB_WriteLTLog(QStringLiteral("R|2024-03-0600:00:01|R1|P1|0|0/0||101|LT01")), 0);
    EXPECT_EQ(readBytes(logFile("2024-03-05")), QByteArray("L|2024-03-0523:59:50|R1|P1|2024-04-04|01||101|LT01\r\n"));
    EXPECT_EQ(readBytes(logFile("2024-03-06")),
              QByteArray("L|2024-03-0523:59:59|R1|P2|2024-04-04|01||101|LT01\r\n"
                         "R|2024-03-0600:00:01|R1|P1|0|0/0||101|LT01\r\n"));
}

// A missing LOG folder, or a file that cannot be opened, beeps once per line, records ErrKind 1007
// with the service's name and shows no box; nothing is written.
TEST_F(LTLog, WriteFailureIsRecordedNotShown)
{
    platform::setClientNow(QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0)));
    const struct {
        const char *name;
        std::function<void()> arrange;
        long errNo;
    } cases[] = {
        {"missing folder", [&] { QDir(m_dir.path() + QStringLiteral("/LOG")).removeRecursively(); }, 76},
        {"file is a folder", [&] { QDir().mkpath(logFile("2024-03-05")); }, 75},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_dir.path() + QStringLiteral("/LOG")).removeRecursively();
        QDir(m_dir.path()).mkdir(QStringLiteral("LOG"));
        c.arrange();
        platform::resetSoundLog();
        platform::seam::clear();
        basLibCommon::ClearDbError();
        EXPECT_EQ(LIB_WriteLTLog(QStringLiteral("L|2024-03-0509:00:00|R1|P1|2024-04-04|01||101|LT01")), -1);
        EXPECT_EQ(basLibCommon::gudtDbError.ErrKind, 1007);
        EXPECT_EQ(basLibCommon::gudtDbError.OraErrNo, c.errNo);
        EXPECT_EQ(basLibCommon::gudtDbError.ErrSource, QStringLiteral("LIB_WriteLTLog"));
        EXPECT_FALSE(basLibCommon::gudtDbError.ErrDesc.isEmpty());
        EXPECT_EQ(platform::beepCount(), 1);
        EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
        EXPECT_FALSE(QFileInfo(logFile("2024-03-05")).isFile());
    }
}
