// 流通记录恢复 as staff use it: opened from the desk, a log imported through the file dialog, listed,
// checked and replayed by clicking; rights, clearing and emptying the staging table.
#include "recoveryfixture.h"
#include "keyentry.h"
#include "modalscript.h"
#include "press.h"

#include "app/wiring.h"
#include "dialogs/frmShowRate.h"
#include "exports/basExport.h"
#include "exports/frmExpTable.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "recovery/frmCircRecover.h"
#include "platform/modal.h"
#include "platform/process.h"
#include "platform/sound.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <libpq-fe.h>
#include <qpa/qwindowsysteminterface.h>
#include <sqlite3.h>

using testsupport::boxTexts;
using testsupport::chooseFile;

namespace {
// Red goes into the lowest byte, green into the next and blue into the third, so rgb(255, 225,
// 225) is 0xE1E1FF and rgb(0, 0, 128) is 0x800000. The list's colours are compared as plain
// numbers in this order.
constexpr quint32 rgb(int r, int g, int b) { return quint32(r) | quint32(g) << 8 | quint32(b) << 16; }

// Fixture for the tests that drive the window itself. They share one window through f, taken from
// frmCircRecover::instance(), and one recovery database from the base class; programs the window
// starts are recorded, and the user begins each test with the window's rights.
class RecoveryWindow : public testsupport::RecoveryTest
{
protected:
    void SetUp() override
    {
        RecoveryTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked about here. TearDown still runs after this early return.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Recording is on before a test body runs, because several tests compare openedTargets()
        // with the log file a replay opens. The list is emptied as well, so that an earlier test's
        // entries don't count.
        platform::seam::setRecordStarts(true);
        platform::seam::clearStartedPrograms();
        setRights({"4000", "4063", "4064", "4065"});
    }
    void TearDown() override
    {
        platform::seam::setRecordStarts(false);
        // The window is one shared instance, so one left over would carry its listing into the
        // next test. Asking exists() first keeps instance() out of it for a test whose window is
        // already gone. It goes before the base class takes down its own part.
        if (frmCircRecover::exists())
            frmCircRecover::unload();
        RecoveryTest::TearDown();
    }
    frmCircRecover *open()
    {
        f = frmCircRecover::instance();
        f->show();
        // The start date stands at today when the window opens, while the logs written here reach
        // back ten days. Thirty days back brings those rows into the listing.
        f->dtpFrom->setDate(QDate::fromString(day(-30), "yyyy-MM-dd"));
        QApplication::processEvents();
        return f;
    }
    // Gives the newest log_detl row of one type, found by the highest rowid, with data1 and data2
    // joined by "|". concat_ws leaves out nulls, so a row with only data1 comes back without a
    // "|".
    QString logRow(const char *type)
    {
        return scalar(QStringLiteral("select concat_ws('|', data1, data2) from log_detl where log_type = '%1' order by rowid desc limit 1")
                          .arg(QLatin1String(type)));
    }
    // Collects one column from top to bottom. Grid rows count from 1, row 0 being the heading, so
    // value(0) of the result is row 1 of the list.
    QStringList column(int col) const
    {
        QStringList out;
        for (int r = 1; r <= f->spdCircRecover->maxRows(); ++r)
            out << f->spdCircRecover->text(col, r);
        return out;
    }
    // Null until a test takes the window. Tests whose window goes away before they end set it back
    // to null, so that nothing reaches it through a stale pointer.
    frmCircRecover *f = nullptr;
};
}

// The whole path in one go: the desk's command runs the window as a dialog, and the queued
// callback works it through import, listing, check and replay before closing it. The log holds a
// loan that can be replayed and a return by D0002 with no loan to match, so each later step shows
// one success and one failure.
TEST_F(RecoveryWindow, TheDeskCommandImportsListsChecksAndReplays)
{
    app::RegisterAll();
    openWindow();
    w->show();  // the desk on screen, as a command of it runs
    const QString file = writeLog(day(0) + "_LTLog.txt", {
        "L|" + at(-10, "10:00:00") + "|D0001|P0000004|" + day(20) + "|0000000001||L01|0001",
        "R|" + at(-2, "11:00:00") + "|D0002|P0000001|0|0/0||L01|0002",
    });
    // Set inside the callbacks and checked after the command has returned. If the window never
    // came up, the expectations in the callback would not run at all, and ran is what reports it.
    bool ran = false, disabledMeanwhile = false, listingEnabled = false;
    // Has to be queued before the command, which does not return until the dialog is closed. An
    // ASSERT that fails in here leaves only this lambda, not the test.
    platform::seam::queueDialog([&](QDialog *d) {
        ran = true;
        f = qobject_cast<frmCircRecover *>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->parentWidget(), w);
        EXPECT_EQ(f->cboType->currentText(), "在线流通日志");
        EXPECT_EQ(f->dtpFrom->date().toString("yyyy-MM-dd"), day(0));
        f->dtpFrom->setDate(QDate::fromString(day(-30), "yyyy-MM-dd"));

        // The answer to the file dialog is queued first, because the click opens that dialog and
        // stays in it until it is answered.
        chooseFile(file);
        f->cmdFile->click();
        EXPECT_EQ(f->lblInfo(0)->text(), "导入文件：" + day(0) + "_LTLog.txt，成功/失败：2/0");
        EXPECT_TRUE(boxTexts().join('|').contains("处理完成")) << boxes();
        // data1 holds the number of lines imported and data2 the file's full path.
        EXPECT_EQ(logRow("42044"), "2|" + file);
        EXPECT_TRUE(platform::seam::openedTargets().isEmpty());

        f->cmdSeek->click();
        EXPECT_EQ(f->spdCircRecover->maxRows(), 2);
        // The corner cell of the grid carries the number of rows listed.
        EXPECT_EQ(f->spdCircRecover->text(0, 0), "2");
        EXPECT_EQ(f->lblInfo(0)->text(), "记录数：2");
        EXPECT_EQ(column(frmCircRecover::ColType), (QStringList{"借", "还"}));
        EXPECT_EQ(column(frmCircRecover::ColTime).value(0), day(-10) + " 10:00:00");
        EXPECT_EQ(column(frmCircRecover::ColCheck), (QStringList{"未检查", "未检查"}));
        EXPECT_EQ(column(frmCircRecover::ColFlag), (QStringList{"未处理", "未处理"}));
        EXPECT_EQ(f->spdCircRecover->backColor(3, 1), rgb(240, 251, 255));

        f->cmdCheck->click();
        // The check and the replay refuse the same return in different words: here the text has
        // 对应的借阅记录, after the replay 对应有效借阅记录. The two expectations can't share one string.
        EXPECT_EQ(column(frmCircRecover::ColCheck),
                  (QStringList{"检查成功", "检查失败：未匹配到对应的借阅记录，不能恢复还书记录"}));
        // A row that passed the check turns dark blue, and the one that failed stays black.
        EXPECT_EQ(f->spdCircRecover->foreColor(2, 1), rgb(0, 0, 128));
        EXPECT_EQ(f->spdCircRecover->foreColor(2, 2), rgb(0, 0, 0));
        // The label keeps the last row checked, so it shows 2/2 with the failure of the return and
        // nothing of the loan before it.
        EXPECT_EQ(f->lblInfo(0)->text(), "当前检查记录：2/2\n检查失败  未匹配到对应的借阅记录，不能恢复还书记录");

        // The click below runs the whole replay before it returns, so a zero timer can only fire
        // when the replay pumps events. That puts these reads in the middle of the run. With f as
        // context, the timer is dropped if the window is destroyed.
        QTimer::singleShot(0, f, [&] {
            disabledMeanwhile = !f->cmdFile->isEnabled() && !f->cmdCheck->isEnabled() && !f->cmdRecover->isEnabled()
                && !f->cmdClear->isEnabled() && !f->cmdTruncate->isEnabled();
            // Listing and export are not greyed out during a replay; a press on them is refused
            // with a beep instead, which the test of the pressed buttons covers.
            listingEnabled = f->cmdSeek->isEnabled() && f->cmdExport->isEnabled();
        });
        f->cmdRecover->click();
        EXPECT_EQ(column(frmCircRecover::ColFlag),
                  (QStringList{"恢复成功", "恢复失败：未匹配到对应有效借阅记录，不能恢复还书记录"}));
        // The failed row gets a star after its number, and its background stays as it was; the
        // replayed row changes its background instead.
        EXPECT_EQ(f->spdCircRecover->text(0, 2), "2*");
        EXPECT_EQ(f->spdCircRecover->backColor(3, 1), rgb(255, 225, 225));
        EXPECT_EQ(f->spdCircRecover->backColor(3, 2), rgb(240, 251, 255));
        const QString logFile = recovery::RecoveryLogFileName(basLibCommon::ClientNow().date());
        EXPECT_EQ(f->lblInfo(0)->text(), "流通数据恢复（成功/失败：1/1）\n日志文件：" + logFile);
        EXPECT_EQ(logRow("42045"), "流通数据恢复（成功/失败：1/1）");
        EXPECT_EQ(platform::seam::openedTargets(), QStringList{logFile});
        const QStringList log = readGbkLines(logFile);
        // One heading line, then two for the failed return: the reason with the log line as
        // imported, and below it book, reader and time. The loan that was replayed leaves no line.
        ASSERT_EQ(log.size(), 3);
        EXPECT_TRUE(log[0].startsWith("====================")) << log[0].toStdString();
        EXPECT_EQ(log[1], "未匹配到对应有效借阅记录，不能恢复还书记录 | R|" + at(-2, "11:00:00") + "|D0002|P0000001|0|0/0||L01|0002");
        EXPECT_EQ(log[2], "P0000001|D0002|" + at(-2, "11:00:00"));
        EXPECT_TRUE(f->cmdRecover->isEnabled());
        // Ends the dialog's run, which lets the desk's command below return.
        d->done(QDialog::Rejected);
    });
    w->cmdBar_ItemClick(QStringLiteral("mnuCircRecover"));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(listingEnabled);
    EXPECT_EQ(scalar("select cert_id from lend_lst where prop_no = 'P0000004'"), "D0001");
    // The pointer came from the dialog the command ran and is not used beyond that run.
    f = nullptr;
}

// 导入 as staff work the open dialog: the log's type picked in the dialog's own type box, then the file.
// The type chosen decides how the lines are read, whatever the file is called.
TEST_F(RecoveryWindow, TheTypeChosenInTheOpenDialogDecidesHowTheLinesAreRead)
{
    // The second line is in small letters on purpose: type, reader and location are expected in
    // capitals once staged. An offline line has six fields, with location and worker as the fifth
    // and sixth.
    const QStringList offline = {
        "OL|" + day(-3) + " 09:00:00|R0000001|10000004|L01|0001",
        "or|" + day(-2) + " 10:30:00|r0000001|10000004|l01|0002",
        "OL|" + day(-1) + " 11:00:00|R0000002|10000001|L01|0001",
    };
    // An online line has nine fields, and location and worker are the eighth and ninth. Read by
    // the offline layout, the loan's due date would land in the location and its rule number in
    // the worker.
    const QStringList online = {
        "L|" + at(-10, "10:00:00") + "|D0001|P0000004|" + day(20) + "|0000000001||L01|0001",
        "R|" + at(-2, "11:00:00") + "|D0002|P0000001|0|0/0||L01|0002",
        "L|" + at(-1, "12:00:00") + "|D0003|P0000025|" + day(29) + "|0000000001|光盘1张|L02|0002",
    };
    // The logs are written while this table is built, before the loop starts. The third case has
    // another day in its file name, which keeps it apart from the online log of the second case.
    const struct {
        const char *name;
        int type;  // the row of the dialog's type box
        QString file;
        QString typeText;
        const char *counts;
        QStringList staged;  // type|time|reader|book|location|worker, in line order
    } cases[] = {
        {"offline log under 脱机流通日志", 1, writeLog(day(0) + "_OffLTLog.txt", offline), "脱机流通日志(*_OffLTLog.txt)", "3/0",
         {"OL|" + at(-3, "09:00:00") + "|R0000001|10000004|L01|0001", "OR|" + at(-2, "10:30:00") + "|R0000001|10000004|L01|0002",
          "OL|" + at(-1, "11:00:00") + "|R0000002|10000001|L01|0001"}},
        {"online log under 在线流通日志", 0, writeLog(day(0) + "_LTLog.txt", online), "在线流通日志(*_LTLog.txt)", "3/0",
         {"L|" + at(-10, "10:00:00") + "|D0001|P0000004|L01|0001", "R|" + at(-2, "11:00:00") + "|D0002|P0000001|L01|0002",
          "L|" + at(-1, "12:00:00") + "|D0003|P0000025|L02|0002"}},
        // the desk's own log taken for an offline one: its due dates and rules would be staged as
        // locations and workers
        {"online log under 脱机流通日志", 1, writeLog(day(-1) + "_LTLog.txt", online), "脱机流通日志(*_OffLTLog.txt)", "0/3", {}},
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The query further down reads the whole staging table, so rows of the case before would
        // turn up in this one's result.
        exec("truncate table circ_recover");
        platform::seam::clear();
        QString shownType;
        platform::seam::queueDialog([&](QDialog *d) {
            auto *dialog = qobject_cast<QFileDialog *>(d);
            ASSERT_NE(dialog, nullptr);
            // fileTypeCombo is the name Qt's own file dialog gives its filter box. A dialog of the
            // operating system would have no such child, and the next line would stop the
            // callback.
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            ASSERT_EQ(types->count(), 2);
            // the type picked as a worker picks it: the box's current row moved by its keys
            types->setFocus();
            // Home goes to the first row whatever was selected before, and each Down moves one
            // further: type 1 takes one Down and type 0 none.
            QTest::keyClick(types, Qt::Key_Home);
            for (int i = 0; i < c.type; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            shownType = types->currentText();
            dialog->selectFile(c.file);
            d->done(QDialog::Accepted);
        });
        f->cmdFile->click();
        EXPECT_EQ(shownType, c.typeText);
        EXPECT_TRUE(f->lblInfo(0)->text().startsWith("导入文件：" + QFileInfo(c.file).fileName() + "，成功/失败："
                                                      + QLatin1String(c.counts)))
            << f->lblInfo(0)->text().toStdString();
        const QueryResult rows = check("select concat_ws('|', circ_type, circ_time, circ_redr_id, circ_book_id, circ_loca, "
                                       "circ_wkr) from circ_recover order by circ_id");
        QStringList staged;
        // The data rows of a QueryResult begin at index 2, so record r is read at r + 2. The
        // rights table below is walked the same way.
        for (int r = 0; r < rows.recordCount(); ++r)
            staged << rows.text(r + 2, 0);
        EXPECT_EQ(staged, c.staged);
        // and the listing of that kind shows them
        f->cboType->setCurrentIndex(c.type);
        // The window's own type box has the two kinds in the same order as the file dialog, so one
        // index serves both.
        f->cmdSeek->click();
        EXPECT_EQ(f->spdCircRecover->maxRows(), c.staged.size());
        if (c.staged.isEmpty()) {
            const QStringList err = readGbkLines(recovery::ErrFileName(c.file));
            // Each refused line takes two lines in the error file, the reason and then the line
            // itself in capitals. For the return, i = 1, these are err[2], with R as the type
            // found, and err[3].
            ASSERT_EQ(err.size(), 6);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(err[2 * i], "日志记录类型不符（应为OL或OR，实为" + online[i].left(1) + "）");
                EXPECT_EQ(err[2 * i + 1], online[i].toUpper());
            }
        }
    }
}

// Takes away one right at a time and presses the button that needs it. The refusal has to come
// before a question or file dialog is shown, and the row staged at the start must come through all
// four presses untouched.
TEST_F(RecoveryWindow, EachWritingButtonNeedsItsRight)
{
    import(writeLog("x_LTLog.txt", {"L|" + at(-10, "10:00:00") + "|D0001|P0000004|" + day(20) + "|0000000001||L01|0001"}));
    open();
    f->cmdSeek->click();
    // pressed by their Alt letters, as staff do; 清空所有汇总 has none
    const struct {
        // A pointer to member lets the table name the buttons; each is looked up on the window
        // when its turn comes.
        QPushButton *frmCircRecover::*button;
        const char *right;
        Qt::Key alt;
    } cases[] = {{&frmCircRecover::cmdFile, "4063", Qt::Key_I},
                 {&frmCircRecover::cmdRecover, "4064", Qt::Key_R},
                 {&frmCircRecover::cmdClear, "4065", Qt::Key_D},
                 {&frmCircRecover::cmdTruncate, "4065", Qt::Key_unknown}};
    for (const auto &c : cases) {
        // All rights are given back first, so that just the one under test is missing in each
        // pass. Its code is overwritten in a copy, which then replaces the user's rights as a
        // whole.
        setRights({"4000", "4063", "4064", "4065"});
        QueryResult rights = basLibCommon::gvarUserAuth;
        for (int r = 2; r < rights.recordCount() + 2; ++r)
            if (rights.text(r, 0) == QLatin1String(c.right))
                rights.set(r, 0, QStringLiteral("0000"));
        basLibCommon::gvarUserAuth = rights;
        platform::seam::clear();
        if (c.alt == Qt::Key_unknown)
            (f->*c.button)->click();
        else
            testsupport::typeKey(f, c.alt, Qt::AltModifier);
        EXPECT_EQ(boxTexts().size(), 1) << c.right << boxes();
        EXPECT_TRUE(boxTexts().value(0).contains(c.right)) << boxes();
        EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
    }
    // Count and flag are joined without a separator: "10" is one row with flag 0, so the line is
    // still there and still unprocessed.
    EXPECT_EQ(scalar("select count(*) || circ_flag from circ_recover group by circ_flag"), "10");
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no = 'P0000004'"), "0");
}

TEST_F(RecoveryWindow, ClearingRemovesListedRowsAndEmptyingWaitsForNoOne)
{
    import(writeLog("c_LTLog.txt", {
        "L|" + at(-10, "10:00:00") + "|D0001|P0000004|" + day(20) + "|0000000001||L01|0001",
        "R|" + at(-2, "11:00:00") + "|D0002|P0000001|0|0/0||L01|0002",
        "L|" + at(-1, "10:00:00") + "|D0001|P0000025|" + day(0) + "|0000000003||L01|0001",
    }));
    open();
    // clearing with no listing deletes nothing and still reports
    platform::seam::queueBoxAnswer(1);
    f->cmdClear->click();
    EXPECT_EQ(f->lblInfo(0)->text(), "清理日志记录（成功/失败：0/0）");
    EXPECT_EQ(logRow("42046"), "清理日志记录（成功/失败：0/0）");
    EXPECT_TRUE(boxTexts().join('|').contains("清理完成")) << boxes();

    f->cmdSeek->click();
    f->cmdRecover->click();
    // right after the replay, "processed only" takes the rows it has just done
    platform::seam::clear();
    // Two questions follow each other. The first 1 goes ahead with clearing and the second 1
    // limits it to processed rows; a 2 on the second takes the whole listing.
    platform::seam::queueBoxAnswer(1);
    platform::seam::queueBoxAnswer(1);
    f->cmdClear->click();
    EXPECT_EQ(column(frmCircRecover::ColFlag).value(0), "已删除");
    EXPECT_TRUE(column(frmCircRecover::ColFlag).value(1).startsWith("恢复失败"));
    EXPECT_EQ(f->spdCircRecover->backColor(1, 1), rgb(212, 212, 212));
    EXPECT_EQ(f->lblInfo(0)->text(), "清理日志记录（成功/失败：2/0）");
    // Both loans were replayed and are gone, and what is left is the return that failed. A failed
    // row does not count as processed.
    EXPECT_EQ(scalar("select string_agg(circ_book_id, ',') from circ_recover"), "P0000001");
    // Cancel on the second question deletes every listed row
    platform::seam::queueBoxAnswer(1);
    platform::seam::queueBoxAnswer(2);
    f->cmdClear->click();
    EXPECT_EQ(scalar("select count(*) from circ_recover"), "0");
    // the two deleted before are gone already: deleting them again changes nothing and succeeds
    EXPECT_EQ(f->lblInfo(0)->text(), "清理日志记录（成功/失败：3/0）");

    // emptying while another desk reads the table: refused at once, not waited for
    import(writeLog("d_LTLog.txt", {"R|" + at(-2, "11:00:00") + "|D0002|P0000001|0|0/0||L01|0002"}));
    PGconn *other = otherDesk();
    // The transaction is left open on purpose. Its select holds a shared lock on the table until
    // the rollback, and PostgreSQL cannot truncate a table while another session holds one.
    ASSERT_EQ(testsupport::runOn(other, "begin; select count(*) from circ_recover"), QString());
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    f->cmdTruncate->click();
    ASSERT_EQ(boxTexts().size(), 3) << boxes();
    EXPECT_TRUE(boxTexts()[1].contains("无法恢复"));
    EXPECT_FALSE(boxTexts()[2].contains("清理完成")) << boxes();
    EXPECT_EQ(scalar("select count(*) from circ_recover"), "1");
    // Ends the other desk's transaction and with it the lock, so the same press now goes through.
    testsupport::runOn(other, "rollback");
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    f->cmdTruncate->click();
    EXPECT_EQ(f->lblInfo(0)->text(), "清理日志记录成功");
    EXPECT_EQ(logRow("42046"), "清理日志记录成功");
    EXPECT_TRUE(boxTexts().value(2).contains("清理完成")) << boxes();
    EXPECT_EQ(scalar("select count(*) from circ_recover"), "0");
    // the question answered Cancel: nothing
    import(writeLog("e_LTLog.txt", {"R|" + at(-2, "11:00:00") + "|D0002|P0000001|0|0/0||L01|0002"}));
    // No answer is queued for this press, unlike the two before it, and the row has to stay.
    f->cmdTruncate->click();
    EXPECT_EQ(scalar("select count(*) from circ_recover"), "1");
}

// The window still lists rows whose staging records are gone. Replaying them must not write the
// loan and return a second time.
TEST_F(RecoveryWindow, ReplayingAgainAfterClearingTheDoneRowsReportsThemDone)
{
    import(writeLog("a_LTLog.txt", {
        "L|" + at(-10, "10:00:00") + "|D0001|P0000004|" + day(20) + "|0000000001||L01|0001",
        "R|" + at(-2, "11:00:00") + "|D0001|P0000004|0|0/0||L01|0002",
    }));
    open();
    f->cmdSeek->click();
    f->cmdRecover->click();
    EXPECT_EQ(column(frmCircRecover::ColFlag), (QStringList{"恢复成功", "恢复成功"}));
    // 清理 with 仅清理已处理 takes both out of the table; the same listing replayed again
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    platform::seam::queueBoxAnswer(1);
    f->cmdClear->click();
    EXPECT_EQ(scalar("select count(*) from circ_recover"), "0");
    // The first replay may have left entries here, and the check below is about the second one
    // alone.
    platform::seam::clearStartedPrograms();
    f->cmdRecover->click();
    EXPECT_EQ(column(frmCircRecover::ColFlag), (QStringList{"恢复成功：已恢复记录", "恢复成功：已恢复记录"}));
    // Rows found already done count neither as success nor as failure, and with nothing failed or
    // replayed no log file is opened.
    EXPECT_EQ(f->lblInfo(0)->text(), "流通数据恢复（成功/失败：0/0）");
    EXPECT_TRUE(platform::seam::openedTargets().isEmpty());
    // Still a single history row, so the return was not booked twice.
    EXPECT_EQ(scalar("select count(*) from lend_hist where prop_no_f = 'P0000004'"), "1");
}

TEST_F(RecoveryWindow, ClosingTheWindowDuringAnImportKeepsTheLinesStaged)
{
    QStringList lines;
    // The book number is padded to seven digits: i = 7 gives P0000007. Fifty lines leave enough of
    // the import to run after the window is closed at about the fifth.
    for (int i = 1; i <= 50; ++i)
        lines << QStringLiteral("R|%1|D0001|P%2|0|0/0||L01|0001").arg(at(-1, "10:00:00")).arg(i, 7, 10, QChar(u'0'));
    const QString file = writeLog("long_LTLog.txt", lines);
    open();
    // the operator closes the window once a few lines are in
    QTimer closer;
    // With a zero interval the timer fires whenever the import pumps events. It counts the rows in
    // the table itself, so the close comes only after at least five lines are really staged.
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (frmCircRecover::exists() && scalar("select count(*) from circ_recover").toInt() >= 5) {
            closer.stop();
            frmCircRecover::instance()->close();
        }
    });
    closer.start();
    chooseFile(file);
    f->cmdFile->click();
    QApplication::processEvents();
    const int staged = scalar("select count(*) from circ_recover").toInt();
    // Just the bounds are checked, since the line the import stops at depends on when events are
    // pumped. Below 50 shows that it was cut short, and the log entry must then give exactly the
    // number staged.
    EXPECT_GT(staged, 0);
    EXPECT_LT(staged, 50);
    EXPECT_EQ(logRow("42044"), QString::number(staged) + "|" + file);
    f = nullptr;
}

// The window worked by the mouse as staff work it: each button pressed on screen, and the presses that
// come while the replay runs (a new listing, an export, a click on the list) refused with a beep, the
// listing under the replay left as it was.
TEST_F(RecoveryWindow, PressedButtonsRunAndPressesDuringTheReplayAreRefused)
{
    const QString file = writeLog(day(0) + "_LTLog.txt", {
        "L|" + at(-10, "10:00:00") + "|D0001|P0000004|" + day(20) + "|0000000001||L01|0001",
        "R|" + at(-2, "11:00:00") + "|D0002|P0000001|0|0/0||L01|0002",
    });
    open();
    QApplication::setActiveWindow(f);
    chooseFile(file);
    QTest::mouseClick(f->cmdFile, Qt::LeftButton);
    EXPECT_EQ(f->lblInfo(0)->text(), "导入文件：" + day(0) + "_LTLog.txt，成功/失败：2/0");
    QTest::mouseClick(f->cmdSeek, Qt::LeftButton);
    ASSERT_EQ(f->spdCircRecover->maxRows(), 2);
    testsupport::clickCell(*f->spdCircRecover, frmCircRecover::ColBook, 2);
    platform::seam::clear();

    // -1 can't come from counting, so a timer that never ran is told apart from a run without
    // beeps.
    int beeps = -1;
    QStringList typesMeanwhile;
    QTimer::singleShot(0, f, [&] {
        const int before = platform::beepCount();
        QTest::mouseClick(f->cmdSeek, Qt::LeftButton);
        QTest::mouseClick(f->cmdExport, Qt::LeftButton);
        QTest::mouseClick(f->cmdClear, Qt::LeftButton);  // disabled meanwhile: no beep, nothing
        beeps = platform::beepCount() - before;
        // Read while the replay is still running: both rows must be there, which shows that the
        // refused listing did not empty or rebuild the grid.
        typesMeanwhile = column(frmCircRecover::ColType);
    });
    QTest::mouseClick(f->cmdRecover, Qt::LeftButton);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(typesMeanwhile, (QStringList{"借", "还"}));
    EXPECT_EQ(column(frmCircRecover::ColFlag),
              (QStringList{"恢复成功", "恢复失败：未匹配到对应有效借阅记录，不能恢复还书记录"}));
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty()) << "no export dialog opened meanwhile";
    EXPECT_EQ(scalar("select count(*) from circ_recover"), "2");
    EXPECT_EQ(scalar("select cert_id from lend_lst where prop_no = 'P0000004'"), "D0001");
}

namespace {
// A click as the mouse gives it: put into the window system's queue, taken in by the next event pump,
// and dropped there when a modal window blocks the window under the pointer.
void queuedClick(QWidget *button)
{
    QWidget *top = button->window();
    const QPoint at = button->rect().center();
    // The event goes to the top-level window and not to the button, so the position is needed in
    // that window's coordinates and on the screen.
    const QPointF local(button->mapTo(top, at)), global(button->mapToGlobal(at));
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        top->windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    // The state after the event says no button is held any more, while the button that changed is
    // still the left one. Press and release together make the click.
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        top->windowHandle(), local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}
}

// The window stands modal over the desk as the desk runs it. Its long export into a UNICODE text or a
// database file: 取消 clicked half-way stops the copy there, and the window is given back at once.
TEST_F(RecoveryWindow, CancelOfAnExportReachesTheProgressOverTheModalWindow)
{
    f = frmCircRecover::instance();
    // Set before show(), because Qt does not apply a change of modality to a window already
    // visible.
    f->setWindowModality(Qt::ApplicationModal);  // as its run from the desk shows it
    f->show();
    QApplication::setActiveWindow(f);
    QApplication::processEvents();
    // Filled straight into the grid, with no log or database rows behind them. The number has to
    // be large enough for the copy to be still running when a quarter of it is done.
    const int rows = 60000;
    f->spdCircRecover->setRedraw(false);
    f->spdCircRecover->setMaxRows(rows);
    for (int r = 1; r <= rows; ++r) {
        f->spdCircRecover->setText(frmCircRecover::ColType, r, QStringLiteral("借"));
        f->spdCircRecover->setText(frmCircRecover::ColReader, r, QStringLiteral("D%1").arg(r, 5, 10, QLatin1Char('0')));
    }
    f->spdCircRecover->setRedraw(true);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const struct {
        const char *kind;
        int filter;  // of the save dialog, counted from 1
        QString file;
        // Returns the data rows found in the finished file, or -1 if it can't be read, which then
        // fails the lower bound.
        std::function<int(const QString &)> written;
    } cases[] = {
        {"UNICODE text", 2, dir.filePath("recover.txt"),
         [](const QString &path) {
             QFile file(path);
             // The title line is taken off: 101 line ends mean 100 rows.
             return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) - 1 : -1;
         }},
        {"SQLite file", 3, dir.filePath("recover.db"),
         [](const QString &path) {
             sqlite3 *db = nullptr;
             sqlite3_stmt *st = nullptr;
             int n = -1;
             // The chain stops at the first step that fails and leaves n at -1. SQLite ignores
             // case in table names, so RECOVER finds the table entered as "recover".
             if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
                 && sqlite3_prepare_v2(db, "SELECT count(*) FROM RECOVER", -1, &st, nullptr) == SQLITE_OK
                 && sqlite3_step(st) == SQLITE_ROW)
                 n = sqlite3_column_int(st, 0);
             sqlite3_finalize(st);
             sqlite3_close(db);
             return n;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        platform::seam::clear();
        platform::seam::queueDialog([&c](QDialog *d) {
            auto *save = qobject_cast<QFileDialog *>(d);
            ASSERT_NE(save, nullptr);
            // The filters are numbered from 1 in the table above but from 0 in the list, so filter
            // 3 is value(2).
            save->selectNameFilter(save->nameFilters().value(c.filter - 1));
            save->selectFile(c.file);
            d->accept();
        });
        // Only the database export asks for a table name, in a second dialog after the save
        // dialog, so its answer is queued second.
        if (c.filter == 3)
            platform::seam::queueDialog([](QDialog *d) {
                auto *t = qobject_cast<basExport::ExpTableDialog *>(d);
                ASSERT_NE(t, nullptr);
                t->optTable[0]->click();
                t->txtTable->setText(QStringLiteral("recover"));
                t->cmdOK->click();
            });
        bool posted = false, lockedMeanwhile = false, progressOwned = false;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *rate = qobject_cast<frmShowRate *>(top);
                if (!rate || !rate->isVisible() || posted)
                    continue;
                // Takes the number between "现 " and "条" in the progress text: "现 15000条" gives
                // 15000. A text without that part gives 0 and is passed over as too early.
                const int shown = rate->lblCount->text().section(QStringLiteral("现 "), 1).section(u'条', 0, 0).toInt();
                if (shown < rows / 4)
                    continue;
                // Set before the click goes out, so that later ticks of the timer don't queue
                // another one.
                posted = true;
                lockedMeanwhile = !f->isEnabled();
                // The progress window must belong to the modal window. Otherwise Qt would count it
                // among the windows that one blocks, and the queued click on 取消 would be dropped.
                progressOwned = rate->windowHandle() && rate->windowHandle()->transientParent() == f->windowHandle();
                queuedClick(rate->cmdCancel);
            }
        });
        watch.start();
        QTest::mouseClick(f->cmdExport, Qt::LeftButton);
        watch.stop();
        ASSERT_TRUE(posted) << boxes();
        EXPECT_TRUE(lockedMeanwhile);
        EXPECT_TRUE(progressOwned);
        const int written = c.written(c.file);
        EXPECT_GE(written, rows / 4 - 1);  // the count shown takes in the title line
        // The click goes out at 15000 rows or soon after, so staying under 30000 shows that the
        // copy stopped at it.
        EXPECT_LT(written, rows / 2) << "the copy ran on after 取消";
        EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
        EXPECT_TRUE(f->isEnabled());
        // The running mark has to be off again, or the next case could not start its export.
        EXPECT_FALSE(basExport::Running());
    }
}

// Escape while an import or a replay runs is refused with a beep like the window's other input: the run
// goes to its end with its summary, its message and its log, and the window stays open.
TEST_F(RecoveryWindow, EscapeDuringAnImportOrAReplayIsRefused)
{
    const QString file = writeLog(day(0) + "_LTLog.txt", {
        "L|" + at(-10, "10:00:00") + "|D0001|P0000004|" + day(20) + "|0000000001||L01|0001",
        "R|" + at(-2, "11:00:00") + "|D0002|P0000001|0|0/0||L01|0002",
    });
    open();
    QApplication::setActiveWindow(f);
    // Turns null by itself when the window is destroyed, so the assertions below can notice a
    // closed window before f is used.
    QPointer<frmCircRecover> window(f);
    // Escape on the button pressed, once the run is busy
    int beeps = -1;
    QTimer escape;
    escape.setInterval(0);
    QObject::connect(&escape, &QTimer::timeout, [&] {
        // Ticks before the run has begun do nothing. Once it is busy, the timer is stopped before
        // the key is sent, so Escape is pressed just once for each run.
        if (!window || !window->busy())
            return;
        escape.stop();
        const int before = platform::beepCount();
        QWidget *target = QApplication::focusWidget();
        // The focus may be nowhere or in another window at that moment. The key then goes to the
        // listing button, so that it reaches this window in any case.
        if (!target || target->window() != window)
            target = window->cmdSeek;
        QTest::keyClick(target, Qt::Key_Escape);
        beeps = platform::beepCount() - before;
    });

    escape.start();
    chooseFile(file);
    QTest::mouseClick(f->cmdFile, Qt::LeftButton);
    ASSERT_TRUE(window) << "Escape closed the window during the import";
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->lblInfo(0)->text(), "导入文件：" + day(0) + "_LTLog.txt，成功/失败：2/0");
    // The completion message is the last box shown, so the import ran to its end after the refused
    // Escape.
    EXPECT_EQ(testsupport::lastBoxText(), basLibCommon::GetMsgText(QStringLiteral("ICM300")));

    QTest::mouseClick(f->cmdSeek, Qt::LeftButton);
    ASSERT_EQ(f->spdCircRecover->maxRows(), 2);
    platform::seam::clear();
    // Put back to -1 so that the beep from the import can't pass for one during the replay.
    beeps = -1;
    escape.start();
    QTest::mouseClick(f->cmdRecover, Qt::LeftButton);
    ASSERT_TRUE(window) << "Escape closed the window during the replay";
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(column(frmCircRecover::ColFlag),
              (QStringList{"恢复成功", "恢复失败：未匹配到对应有效借阅记录，不能恢复还书记录"}));
    const QString logFile = recovery::RecoveryLogFileName(basLibCommon::ClientNow().date());
    EXPECT_EQ(f->lblInfo(0)->text(), "流通数据恢复（成功/失败：1/1）\n日志文件：" + logFile);
    EXPECT_EQ(testsupport::lastBoxText(), basLibCommon::GetMsgText(QStringLiteral("ICM300")));
    EXPECT_EQ(platform::seam::openedTargets(), QStringList{logFile});

    f = nullptr;
}
