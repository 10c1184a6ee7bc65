// Staging circulation logs in circ_recover: the desk's lines and the offline tool's, blank and short
// lines, bad bytes and the rejected-lines file.
#include "recoveryfixture.h"

using recovery::LogFormat;

namespace {
class RecoveryImport : public testsupport::RecoveryTest
{
protected:
    QueryResult staged(const QString &importTime = {})
    {
        return check("select circ_id, circ_type, circ_time, circ_redr_id, circ_book_id, circ_loca, circ_wkr, "
                     "circ_remark, circ_check, circ_flag from circ_recover"
                     + (importTime.isEmpty() ? QString() : " where circ_id like '" + importTime + "%'")
                     + " order by circ_id");
    }
};
}

TEST_F(RecoveryImport, FilesAreStagedLineByLine)
{
    const QString L = "L|" + at(-5, "10:00:00") + "|D0001|P0000001|" + day(25) + "|0000000001|光盘1张|L01|0001";
    const QString R = "R|" + at(-1, "10:00:00") + "|D0001|P0000001|0|0/0||L01|0002";
    const QString OL = "ol|" + day(-5) + " 10:00:00|r0000001|10000004|l01|0001";
    const QString OR = "OR|" + day(-1).replace(u'-', u'/') + " 10:00:00|R0000001|10000004|L01|0002";
    struct Case {
        const char *name;
        QStringList lines;
        LogFormat format;
        int imported, rejected;
        QStringList rows;  // type|time|reader|book|location|worker of the staged rows, by circ_id
        QStringList ids;   // line numbers of the staged rows
    } cases[] = {
        {"online", {L, R}, LogFormat::Online, 2, 0,
         {"L|" + at(-5, "10:00:00") + "|D0001|P0000001|L01|0001", "R|" + at(-1, "10:00:00") + "|D0001|P0000001|L01|0002"},
         {"0001", "0002"}},
        {"offline", {OL, OR, day(-3)}, LogFormat::Offline, 2, 1,
         {"OL|" + at(-5, "10:00:00") + "|R0000001|10000004|L01|0001", "OR|" + at(-1, "10:00:00") + "|R0000001|10000004|L01|0002"},
         {"0001", "0002"}},
        // the desk's lines under the offline positions would stage due date and rule as location and
        // worker, and the offline tool's under the online ones its location as the attachment
        {"online under the offline filter", {L, R}, LogFormat::Offline, 0, 2, {}, {}},
        {"offline under the online filter", {OL + "|a|b|c", OR}, LogFormat::Online, 0, 2, {}, {}},
        {"blank line in the middle", {L, "   ", R}, LogFormat::Online, 2, 0,
         {"L|" + at(-5, "10:00:00") + "|D0001|P0000001|L01|0001", "R|" + at(-1, "10:00:00") + "|D0001|P0000001|L01|0002"},
         {"0001", "0003"}},
        {"8 and 11 fields", {"L|a|b|c|d|e|f|g", "L|" + at(-5, "10:00:00") + "|D0001|P0000001|d|r|a|b|c|L01|0001"},
         LogFormat::Online, 1, 1, {"L|" + at(-5, "10:00:00") + "|D0001|P0000001|L01|0001"}, {"0002"}},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec("truncate table circ_recover");
        const QString file = writeLog(QString::number(m_imports) + "_LTLog.txt", c.lines);
        QFile::remove(recovery::ErrFileName(file));
        const recovery::ImportResult res = import(file, c.format);
        EXPECT_TRUE(res.opened);
        EXPECT_EQ(res.imported, c.imported);
        EXPECT_EQ(res.rejected, c.rejected);
        const QueryResult rows = staged();
        ASSERT_EQ(rows.recordCount(), c.rows.size());
        for (int i = 0; i < rows.recordCount(); ++i) {
            QStringList got;
            for (int col = 1; col <= 6; ++col)
                got << rows.text(i + 2, col);
            EXPECT_EQ(got.join(u'|'), c.rows[i]);
            EXPECT_TRUE(rows.text(i + 2, 0).endsWith("-" + c.ids[i])) << rows.text(i + 2, 0).toStdString();
            EXPECT_EQ(rows.text(i + 2, 8) + rows.text(i + 2, 9), "00");
        }
        // the rejected-lines file exists even when nothing was rejected: two lines per rejection
        EXPECT_TRUE(QFile::exists(recovery::ErrFileName(file)));
        EXPECT_EQ(readGbkLines(recovery::ErrFileName(file)).size(), 2 * c.rejected);
    }
    // the whole line is kept; offline lines upper-cased, online ones as written
    exec("truncate table circ_recover");
    import(writeLog("x_LTLog.txt", {L}));
    import(writeLog("x_OffLTLog.txt", {OL}), LogFormat::Offline);
    EXPECT_EQ(scalar("select string_agg(circ_remark, '#' order by circ_id) from circ_recover"),
              L + "#" + OL.toUpper());
}

TEST_F(RecoveryImport, RejectedLinesGoToTheErrFileWithTheirReason)
{
    const QString ok = "L|" + at(-5, "10:00:00") + "|D0001|P0000001|" + day(25) + "|0000000001||L01|0001";
    QByteArray bytes;
    bytes += platform::toGbk(ok) + "\r\n";
    bytes += "L|" + at(-5, "10:00:00").toLatin1() + "|D'0001|P\"0001|d|r||L01|0001\n";         // bare LF, quotes
    bytes += "L|" + at(-5, "10:00:00").toLatin1() + "|D0002|P0000002|d|r|\xff\xfe\x80|L01|0001\r\n";  // bytes not GBK
    bytes += "L|a|" + QByteArray(60, 'X') + "|P1|d|r|a|L01|0001\r\n";                              // id longer than its column
    bytes += "L|a|b|c|d|e|" + QByteArray(100 * 1024, 'A') + "|L01|0001\r\n";                      // 100 KB line
    bytes += QByteArray("\x00\x01\x02\x03|\x04", 6) + "\r\n";                                        // binary
    const QString file = writeBytes("bad_LTLog.txt", bytes);
    const recovery::ImportResult res = import(file);
    EXPECT_EQ(res.imported, 2);
    EXPECT_EQ(res.rejected, 4);
    EXPECT_EQ(scalar("select circ_redr_id || circ_book_id from circ_recover where circ_id like '%-0002'"), "D'0001P\"0001");
    EXPECT_EQ(scalar("select count(*) from circ_recover where circ_redr_id = 'D0002'"), "0");
    const QStringList err = readGbkLines(recovery::ErrFileName(file));
    ASSERT_EQ(err.size(), 8);
    EXPECT_EQ(err[0], "日志记录含有不是GBK编码的字节");
    EXPECT_TRUE(err[1].startsWith("L|" + at(-5, "10:00:00") + "|D0002|P0000002|")) << err[1].toStdString();
    EXPECT_TRUE(err[2].contains("ORA-") || err[2].contains("too long") || err[2].contains("过长")) << err[2].toStdString();
    EXPECT_TRUE(err[3].startsWith("L|a|XXXX"));
    EXPECT_FALSE(err[4].isEmpty());
    EXPECT_TRUE(err[6].startsWith("日志记录字段数不足")) << err[6].toStdString();

    // The same file again in the same server second: every line meets its own circ_id
    const recovery::ImportResult again = recovery::ImportLogFile(file, LogFormat::Online, day(0) + "09:00:00");
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.rejected, 6);
    // ... and in another second it is staged twice
    EXPECT_EQ(import(file).imported, 2);
    EXPECT_EQ(scalar("select count(*) from circ_recover"), "4");
}

// An offline log with lines the offline tool should never have written: each bad line is refused with
// its reason, a blank one passed over, and the good lines staged by the offline positions.
TEST_F(RecoveryImport, BadOfflineLinesAreRefusedEachWithItsReason)
{
    const QByteArray t = (day(-2) + " 10:00:00").toLatin1();
    QByteArray bytes;
    bytes += "OL|" + t + "|R0000001|10000004|L01|0001\r\n";                        // 1 staged
    bytes += "OL|" + t + "|R0000001|10000004|L01\r\n";                             // 2 five fields
    bytes += "OR|" + t + "|R0000001|10000004|L01|0002|note\r\n";                   // 3 seven: the tool's own extra
    bytes += "\r\n";                                                                // 4 blank
    bytes += "OL|" + t + "|" + QByteArray(100 * 1024, 'R') + "|10000004|L01|0001\r\n";  // 5 100 KB
    bytes += "OL|" + t + "|R\x81\x20\xff|10000001|L01|0001\r\n";                     // 6 bytes not GBK
    const QString file = writeBytes("bad_OffLTLog.txt", bytes);
    const recovery::ImportResult res = import(file, LogFormat::Offline);
    EXPECT_EQ(res.imported, 2);
    EXPECT_EQ(res.rejected, 3);
    const QueryResult rows = check("select circ_id, concat_ws('|', circ_type, circ_time, circ_redr_id, circ_book_id, circ_loca, "
                                   "circ_wkr) from circ_recover order by circ_id");
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_TRUE(rows.text(2, 0).endsWith("-0001"));
    EXPECT_EQ(rows.text(2, 1), "OL|" + at(-2, "10:00:00") + "|R0000001|10000004|L01|0001");
    EXPECT_TRUE(rows.text(3, 0).endsWith("-0003"));
    EXPECT_EQ(rows.text(3, 1), "OR|" + at(-2, "10:00:00") + "|R0000001|10000004|L01|0002");
    const QStringList err = readGbkLines(recovery::ErrFileName(file));
    ASSERT_EQ(err.size(), 6);
    EXPECT_EQ(err[0], "日志记录字段数不足（应为6个，实为5个）");
    EXPECT_EQ(err[1], "OL|" + QString::fromLatin1(t) + "|R0000001|10000004|L01");
    EXPECT_TRUE(err[2].startsWith("ORA-")) << err[2].toStdString();
    EXPECT_EQ(err[3].size(), 100 * 1024 + 41);
    EXPECT_EQ(err[4], "日志记录含有不是GBK编码的字节");
    EXPECT_TRUE(err[5].endsWith("|10000001|L01|0001")) << err[5].toStdString();
}

TEST_F(RecoveryImport, AnErrFileThatCannotBeMadeStopsBeforeTheFirstLine)
{
    const QString file = writeLog("locked_LTLog.txt", {"L|" + at(-5, "10:00:00") + "|D0001|P0000001|d|r||L01|0001"});
    // a folder where the file should go: not even root can open it as a file
    QDir().mkpath(recovery::ErrFileName(file));
    const recovery::ImportResult res = import(file);
    EXPECT_FALSE(res.opened);
    EXPECT_TRUE(res.error.startsWith(recovery::ErrFileName(file))) << res.error.toStdString();
    EXPECT_EQ(scalar("select count(*) from circ_recover"), "0");
    // a missing file: nothing at all
    const recovery::ImportResult none = import(home() + "/DOC/none_LTLog.txt");
    EXPECT_FALSE(none.opened);
    EXPECT_TRUE(none.error.isEmpty());
}

TEST_F(RecoveryImport, TenThousandLinesAreNumberedToTheEnd)
{
    QStringList lines;
    for (int i = 1; i <= 10000; ++i)
        lines << QStringLiteral("R|%1|D0001|P%2|0|0/0||L01|0001").arg(at(-1, "10:00:00")).arg(i, 7, 10, QChar(u'0'));
    const recovery::ImportResult res = import(writeLog("big_LTLog.txt", lines));
    EXPECT_EQ(res.imported, 10000);
    const QString id = day(0) + "09:00:00-";
    EXPECT_EQ(scalar("select count(*) from circ_recover where circ_id in ('" + id + "0001','" + id + "9999','" + id
                     + "10000')"),
              "3");
    EXPECT_EQ(scalar("select circ_book_id from circ_recover where circ_id like '%-10000'"), "P0010000");
}
