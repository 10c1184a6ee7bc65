// Reading circulation-log lines back for recovery: the desk's own writer and older or foreign lines.
#include "desk/ltlog.h"
#include "recovery/circrecover.h"
#include "recovery/logline.h"

#include <gtest/gtest.h>

using recovery::LogFormat;

namespace {
// The success flag of SplitLogLine is dropped here, so callers recognise a refused line by its
// empty list, and pass error when they also want the reason.
QStringList split(const QString &line, LogFormat f, QString *error = nullptr)
{
    QStringList out;
    recovery::SplitLogLine(line, f, &out, error);
    return out;
}
}

// The loan line goes the whole way through LTLogLendLine, PreparedLine and StageLine. The return
// line is split directly, since its interest lies in the combined fine field.
TEST(RecoveryLines, WhatTheDeskWritesReadsBackFieldByField)
{
    basLTMore::LTLendLogFields lend;
    lend.lendTime = QStringLiteral("2026-12-1210:30:00");
    lend.certId = QStringLiteral("d0001");
    lend.propNo = QStringLiteral("P0000001");
    lend.dueDate = QStringLiteral("2026-12-1214:30:00");
    lend.ruleNo = QStringLiteral("0000000003");
    // The bar is the field separator and the line break would end the record, so the writer must
    // replace both. Extra bars are folded back into the attachment on reading, so the count of
    // nine would not show a bar left in; the check on f[6] does.
    lend.attachment = QStringLiteral("光盘|1张\r\n");
    lend.location = QStringLiteral("L01");
    lend.worker = QStringLiteral("0001");
    recovery::StagedLine s;
    QString error;
    // Asserted, because the fields of s mean nothing when staging fails.
    ASSERT_TRUE(recovery::StageLine(recovery::PreparedLine(basLTMore::LTLogLendLine(lend), LogFormat::Online),
                                    LogFormat::Online, &s, &error))
        << error.toStdString();
    EXPECT_EQ(s.type, "L");
    EXPECT_EQ(s.time, lend.lendTime);
    EXPECT_EQ(s.readerId, "d0001");  // online lines keep their case: they are database keys
    EXPECT_EQ(s.bookId, lend.propNo);
    EXPECT_EQ(s.location, "L01");
    EXPECT_EQ(s.worker, "0001");
    // The remark holds the prepared line itself, so splitting it again reaches the due date, rule
    // and attachment at positions 4 to 6.
    const QStringList f = split(s.remark, LogFormat::Online);
    ASSERT_EQ(f.size(), 9);
    EXPECT_EQ(f[4], lend.dueDate);
    EXPECT_EQ(f[5], lend.ruleNo);
    EXPECT_EQ(f[6].trimmed(), QStringLiteral("光盘 1张"));

    basLTMore::LTRetLogFields ret;
    ret.retTime = QStringLiteral("2026-12-1200:00:00");
    ret.certId = QStringLiteral("D0001");
    ret.propNo = QStringLiteral("P0000001");
    ret.overdue = 15;
    ret.fineFen = Money::fromFen(250);
    // With this flag the amount is written as suspension days instead of money: 250 fen, or 2.50,
    // comes back below as fine "0" and 3 days.
    ret.overdueSuspension = true;
    ret.location = QStringLiteral("L01");
    ret.worker = QStringLiteral("0001");
    const QStringList r = split(basLTMore::LTLogRetLine(ret), LogFormat::Online);
    ASSERT_EQ(r.size(), 9);
    EXPECT_EQ(r[1], ret.retTime);
    EXPECT_EQ(r[4], "15");
    QString fine;
    // Starts at -1, a value no expected result has, so a call that leaves it unset is noticed.
    int days = -1;
    ASSERT_TRUE(recovery::ReadFineField(r[5], &fine, &days));
    EXPECT_EQ(fine, "0");
    EXPECT_EQ(days, 3);
}

// An online line needs nine fields and an offline line six. With eleven online pieces, pieces 6 to
// 8 are joined again as "a|b|c" and the last two become f[7] and f[8]; surplus offline pieces
// after the sixth do not disturb the first six.
TEST(RecoveryLines, FieldCountsOfOnlineAndOfflineLines)
{
    struct Case {
        const char *line;
        LogFormat format;
        bool ok;
        const char *attachment, *location, *worker;  // online fields 6-8 or offline 4-5
    } cases[] = {
        {"L|t|c|p|d|r|a|L01|0001", LogFormat::Online, true, "a", "L01", "0001"},
        // an older log wrote "|" inside the attachment: the last two fields stay location and worker
        {"L|t|c|p|d|r|a|b|c|L01|0001", LogFormat::Online, true, "a|b|c", "L01", "0001"},
        {"L|t|c|p|d|r|a|L01", LogFormat::Online, false, "", "", ""},
        {"OL|t|c|p|L01|0001", LogFormat::Offline, true, "", "L01", "0001"},
        {"OL|t|c|p|L01|0001|extra|more", LogFormat::Offline, true, "", "L01", "0001"},
        {"OL|t|c|p|L01", LogFormat::Offline, false, "", "", ""},
        // the desk's line under the offline positions: due date and rule become location and worker
        {"L|t|c|p|d|r|a|L01|0001", LogFormat::Offline, true, "", "d", "r"},
    };
    for (const Case &c : cases) {
        QString error;
        const QStringList f = split(QString::fromUtf8(c.line), c.format, &error);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(!f.isEmpty(), c.ok);
        if (!c.ok) {
            // Compares just the start of the message, which leaves its ending free to change.
            EXPECT_TRUE(error.startsWith(QStringLiteral("日志记录字段数不足"))) << error.toStdString();
            continue;
        }
        if (c.format == LogFormat::Online) {
            ASSERT_EQ(f.size(), 9);
            EXPECT_EQ(f[6], c.attachment);
            EXPECT_EQ(f[7], c.location);
            EXPECT_EQ(f[8], c.worker);
        } else {
            // The size is not pinned for offline lines because surplus fields are accepted, and
            // their attachment column in the table is not compared.
            EXPECT_EQ(f[4], c.location);
            EXPECT_EQ(f[5], c.worker);
        }
    }
}

// PreparedLine trims both formats, including a trailing carriage return, but changes case for
// offline lines alone. StampText turns readable times into date and time run together, pads single
// digits, gives a bare date midnight, and hands back unchanged what it cannot read, such as month
// 13.
TEST(RecoveryLines, OfflineLinesAreUpperCasedAndTheirTimesRead)
{
    EXPECT_EQ(recovery::PreparedLine(QStringLiteral("  ol|x|r0000001|ab12|l01|0001 \r"), LogFormat::Offline),
              "OL|X|R0000001|AB12|L01|0001");
    EXPECT_EQ(recovery::PreparedLine(QStringLiteral("  L|x|d0001|p1|d|r|光盘a|L01|0001 "), LogFormat::Online),
              "L|x|d0001|p1|d|r|光盘a|L01|0001");
    const struct {
        const char *in, *out;
    } times[] = {
        {"2026-12-12 08:05:09", "2026-12-1208:05:09"}, {"2026/12/12 08:05:09", "2026-12-1208:05:09"},
        {"2026-12-1208:05:09", "2026-12-1208:05:09"},  {"2026-12-12", "2026-12-1200:00:00"},
        {"2026/2/3 8:05:09", "2026-02-0308:05:09"},    {"2026-13-40 08:00:00", "2026-13-40 08:00:00"},
        {"yesterday", "yesterday"},                     {"", ""},
    };
    for (const auto &t : times)
        EXPECT_EQ(recovery::StampText(QString::fromUtf8(t.in)), QString::fromUtf8(t.out)) << t.in;
}

// The field is the fine, a slash and the suspension days. A missing half counts as 0, so "12.35"
// gives 0 days and "/" gives 0 for both; text or a negative fine makes the whole field fail.
TEST(RecoveryLines, FineFieldOfAReturnLine)
{
    const struct {
        const char *field;
        bool ok;
        const char *fine;
        int days;
    } cases[] = {{"1.5/2", true, "1.5", 2}, {"0/3", true, "0", 3}, {"12.35", true, "12.35", 0},
                 {"/", true, "0", 0},       {"abc/1", false, "", 0}, {"1/x", false, "", 0}, {"-1/0", false, "", 0}};
    for (const auto &c : cases) {
        QString fine;
        int days = -1;
        EXPECT_EQ(recovery::ReadFineField(QString::fromUtf8(c.field), &fine, &days), c.ok) << c.field;
        // The outputs are compared on success alone; the empty fine and 0 days of the failing rows
        // are placeholders.
        if (c.ok) {
            EXPECT_EQ(fine, QString::fromUtf8(c.fine)) << c.field;
            EXPECT_EQ(days, c.days) << c.field;
        }
    }
}
