// Desk services: the printable filter, the location and logistics lookups, a money record's texts and
// the lock wait.
#include "dbfixture.h"
#include "inputwindow.h"
#include "platformqueue.h"
#include "desk/adminauth.h"
#include "desk/deskalerts.h"
#include "desk/deskservices.h"
#include "desk/frmAdmAuth.h"
#include "desk/lockwait.h"
#include "desk/seams.h"
#include "modalscript.h"
#include "resetseams.h"
#include "runtime/marc/marcidxpara.h"
#include "platform/sound.h"
#include "dialogs/frmPush.h"
#include "dialogs/libWaitMsg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <chrono>
#include <libpq-fe.h>
#include <thread>

using namespace basLTMore;
using namespace basLibCommon;

TEST(DeskServices, FilterPrintableKeepsWhatTheModeAllows)
{
    // Mode 0 keeps printable ASCII, blank and "~" included, and drops control characters and 0x7f.
    // Mode 1 also keeps characters that take two bytes in GBK. The literal with \x7f is split in
    // two because the hex escape would otherwise swallow the following "b" as another digit.
    const struct {
        const char *text;
        int mode;
        const char *kept;
    } cases[] = {
        {"A1-中文", 0, "A1-"},
        {"A1-中文", 1, "A1-中文"},
        {"12\t34\r\n", 0, "1234"},
        {"12\t34\r\n", 1, "1234"},
        {"a\x7f" "b~ ", 0, "ab~ "},
        {"€中é", 1, "中é"},  // € is one byte (0x80) in GBK, é two
        {"中", 2, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FilterPrintable(QString::fromUtf8(c.text), c.mode), QString::fromUtf8(c.kept))
            << c.text << " mode " << c.mode;
}

// Adds nothing to DbTest; it gives the lookup tests a group name of their own.
class DeskLookups : public testsupport::DbTest
{
};

// The second argument picks the flag column, 0 to 3 in the order of the insert below. The stored
// number comes back as it is, so '7' gives 7, and NULL counts as 0. An unknown column or location
// gives -1, which keeps "not found" apart from a flag that is off.
TEST_F(DeskLookups, LocationFlagsByColumn)
{
    exec("insert into location_lst (location, location_name, preg_flag, preg_trans_flag, rele_flag, rele_trans_flag)"
         " values ('T01', 'test', '1', '0', NULL, '7')");
    EXPECT_EQ(GetLocationPregFlags("T01", 0), 1);
    EXPECT_EQ(GetLocationPregFlags("T01", 1), 0);
    EXPECT_EQ(GetLocationPregFlags("T01", 2), 0);  // empty value
    EXPECT_EQ(GetLocationPregFlags("T01", 3), 7);
    EXPECT_EQ(GetLocationPregFlags("T01", 4), -1);
    EXPECT_EQ(GetLocationPregFlags("NOWHERE", 0), -1);
    EXPECT_EQ(GetLocationPregFlags("", 0), -1);
}

TEST_F(DeskLookups, TransportFlagOfTheCurrentBatch)
{
    // Sets up four copies: P0000001 without a batch, the other three in B9. P0000004 gets its
    // detail row under B8 only, so a lookup by prop_no alone would wrongly find its flag 1.
    exec("update indi_acct set batch_no = NULL where prop_no in ('P0000001', 'P0000002', 'P0000003', 'P0000004')");
    exec("update indi_acct set batch_no = 'B9' where prop_no in ('P0000002', 'P0000003', 'P0000004')");
    exec("insert into transport_batch (batch_no) values ('B9'), ('B8')");
    exec("insert into transport_detl (batch_no, prop_no, book_flag) values ('B9', 'P0000002', '0'),"
         " ('B9', 'P0000003', '1'), ('B8', 'P0000004', '1')");

    // no batch: answered without a second query
    const long before = RoundTrips();
    EXPECT_EQ(GetTransportFlag("P0000001"), -1);
    // One round trip reads the copy's batch number; since that is empty, the detail table is not
    // asked.
    EXPECT_EQ(RoundTrips() - before, 1);

    EXPECT_EQ(GetTransportFlag("P0000002"), 0);
    EXPECT_EQ(GetTransportFlag("P0000003"), 1);
    EXPECT_EQ(GetTransportFlag("P0000004"), -1);  // only an older batch has a row
    EXPECT_EQ(GetTransportFlag("NO-SUCH"), -1);
}

// The first argument tells how the second is read: 1 as a prop_no, 0 as a barcode. Whatever is not
// found gives an empty text.
TEST_F(DeskLookups, MarcRecNoByPropNoOrBarcode)
{
    const QString marc = scalar("select marc_rec_no from indi_acct where prop_no = 'P0000005'");
    const QString bar = scalar("select bar_code from indi_acct where prop_no = 'P0000005'");
    // An empty record number would equal the answer for "not found" and make the next two checks
    // meaningless.
    ASSERT_FALSE(marc.isEmpty());
    EXPECT_EQ(GetMarcRecNo(1, "P0000005"), marc);
    EXPECT_EQ(GetMarcRecNo(0, bar), marc);
    EXPECT_EQ(GetMarcRecNo(0, "P0000005"), QString());  // a prop_no is no barcode
    EXPECT_EQ(GetMarcRecNo(0, "NO-SUCH-BARCODE"), QString());
    EXPECT_EQ(GetMarcRecNo(2, ""), QString());
}

namespace {
class AccountItem : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        testsupport::ResetSeams();
        // the record's display fields, as the desk loads them at login
        ASSERT_EQ(basBMFunc::InitMarcIdxPara(), 0);
    }
    void TearDown() override
    {
        // The handler set by a test captures that test's locals by reference. They are gone by
        // now, so the seam must be reset before anything else can call it.
        testsupport::ResetSeams();
        DbTest::TearDown();
    }
};
}

// The arguments are reader type, copy, location and a selector for the copy's text. Each one given
// replaces the text found by the one before: with type, copy and "L01" the result is the
// location's name.
TEST_F(AccountItem, TheLastArgumentGivenWins)
{
    const QString type = scalar(QStringLiteral("select min(redr_type_code) from reader_type"));
    const QString typeName = scalar(QStringLiteral("select redr_type_name from reader_type where redr_type_code = '") + type + u'\'');
    const QString prop = scalar(QStringLiteral("select min(prop_no) from item"));
    const QString marc = scalar(QStringLiteral("select marc_rec_no from item where prop_no = '") + prop + u'\'');
    const QString deskName = scalar(QStringLiteral("select location_name from location_lst where location = 'L01'"));
    QStringList asked;
    // Stands in for the title lookup: it notes the record and kind asked for and answers with the
    // kind, so "T3" below proves that selector 2 asks for kind 3.
    desk::Seams().MarcTitle = [&](const QString &rec, int kind) {
        asked << rec + u':' + QString::number(kind);
        return QStringLiteral("T") + QString::number(kind);
    };
    using basLTMore::GetAccountItemText;
    EXPECT_EQ(GetAccountItemText(type, {}, {}, 0), typeName);
    EXPECT_EQ(GetAccountItemText({}, prop, {}, 2), QStringLiteral("T3"));
    EXPECT_EQ(GetAccountItemText(type, prop, {}, 7), typeName);  // another selector keeps the text
    EXPECT_EQ(GetAccountItemText(type, prop, QStringLiteral("L01"), 0), deskName);
    EXPECT_EQ(GetAccountItemText(QStringLiteral("ZZ"), {}, {}, 0), QString());
    // The lookup received the record number, so the copy's prop_no had been resolved to its
    // marc_rec_no first.
    EXPECT_EQ(asked.first(), marc + QStringLiteral(":3"));
}

// Nothing registered: the title is read from the copy's own record.
TEST_F(AccountItem, TitleIsTheCopysRecordsOwn)
{
    const QString prop = scalar(QStringLiteral("select min(prop_no) from item"));
    const QString title = scalar(QStringLiteral("select m.m_title from marc m join item i on i.marc_rec_no = m.marc_rec_no "
                                                "where i.prop_no = '") + prop + u'\'');
    // An unknown type alone yields an empty text, so an empty title could not show that the copy
    // was looked up.
    ASSERT_FALSE(title.isEmpty());
    EXPECT_EQ(basLTMore::GetAccountItemText(QStringLiteral("ZZ"), prop, {}, 0), title);
}

class LockWait : public testsupport::DbTest
{
protected:
    // Opens a transaction on the second connection and locks the reader's row in it. The lock
    // lasts until the test commits or rolls back on that same connection.
    void holdReader(const char *certId)
    {
        ASSERT_EQ(testsupport::runOn(otherDesk(), "begin"), QString());
        ASSERT_EQ(testsupport::runOn(otherDesk(),
                                     QStringLiteral("select cert_id from reader where cert_id = '%1' for update")
                                         .arg(QLatin1String(certId))),
                  QString());
    }
    // The desk's own attempt, as the reader loading makes it.
    int tryLock(const QString &sql)
    {
        // Returns 0 when the row could be locked, otherwise the database error number. That number
        // is copied before DbRollback so the rollback cannot change it, and the rollback also
        // gives up a lock that was obtained.
        DbBeginTrans();
        gstrSql = sql;
        gintRet = DbSelect(gstrSql, gvarResult);
        const long oraNo = gudtDbError.OraErrNo;
        DbRollback();
        return gintRet < 0 ? int(oraNo) : 0;
    }
};

// The second desk is told the row is locked, then waits until the first desk commits, holds nothing
// afterwards, and its next attempt succeeds.
TEST_F(LockWait, WaitsForTheOtherDeskAndReleasesTheRow)
{
    holdReader("D0001");
    const QString sql = QStringLiteral("select cert_id from reader where cert_id = 'D0001' for update nowait");
    ASSERT_EQ(tryLock(sql), 54);

    PGconn *other = otherDesk();
    // WaitForLock blocks this thread, so the release has to come from another one. The two threads
    // work on different connections, and the main thread leaves the other desk's connection alone
    // until the join, since libpq allows only one thread at a time on a connection.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        testsupport::runOn(other, "commit");
    });
    QElapsedTimer waited;
    waited.start();
    const int result = WaitForLock(sql);
    const qint64 ms = waited.elapsed();
    // Joined before any check: a std::thread destroyed while still joinable ends the whole
    // program.
    release.join();

    EXPECT_EQ(result, 0);
    // The lock is held for about 200 ms, but the stopwatch starts slightly after the thread does,
    // hence the lower bound of 150.
    EXPECT_GE(ms, 150);
    // Only the word "nowait" is cut out; the blank before it stays at the end of the query.
    EXPECT_EQ(gstrSql, QStringLiteral("select cert_id from reader where cert_id = 'D0001' for update "));
    EXPECT_FALSE(gblnInTrans);
    // nothing stays locked: the other desk locks the row again at once
    EXPECT_EQ(testsupport::runOn(other, "begin"), QString());
    // With nowait this succeeds only if the waiting desk has really let go of the row; a lock
    // still held would give an error at once.
    EXPECT_EQ(testsupport::runOn(other, "select cert_id from reader where cert_id = 'D0001' for update nowait"),
              QString());
    testsupport::runOn(other, "rollback");
    EXPECT_EQ(tryLock(sql), 0);
}

// Only the lower-case word is removed: a query written "NOWAIT" fails again at once instead of waiting.
TEST_F(LockWait, CapitalNowaitIsRunUnchanged)
{
    holdReader("D0002");
    const QString sql = QStringLiteral("select cert_id from reader where cert_id = 'D0002' for update NOWAIT");
    QElapsedTimer waited;
    waited.start();
    // The result is 0 although the select failed, so it does not tell the caller that the row was
    // free; the failure shows in gintRet and gudtDbError.
    EXPECT_EQ(WaitForLock(sql), 0);
    // The other desk keeps its lock until the rollback at the end, so a query that truly waited
    // could not get the row in this time.
    EXPECT_LT(waited.elapsed(), 2000);
    EXPECT_EQ(gstrSql, sql);
    EXPECT_EQ(gintRet, -1);
    EXPECT_EQ(gudtDbError.OraErrNo, 54);
    testsupport::runOn(otherDesk(), "rollback");
}

TEST(DeskAlerts, LocationAlertOnlyForALocationWithASound)
{
    // Location rows as a query returns them, from index 2: column 0 is the code, column 1 the name
    // and column 8 the sound file. L02 appears twice on purpose, with different names and sounds.
    QueryResult loca(3, 8);
    const char *rows[3][3] = {{"L01", "一楼", ""}, {"L02", "二楼", "ding.wav"}, {"L02", "二楼又", "other.wav"}};
    for (int i = 0; i < 3; ++i) {
        loca.set(i + 2, 0, QString::fromUtf8(rows[i][0]));
        loca.set(i + 2, 1, QString::fromUtf8(rows[i][1]));
        loca.set(i + 2, 8, QString::fromUtf8(rows[i][2]));
    }
    // The alert window and the sound log are shared by the whole program, so both are cleared to
    // keep earlier tests out of the counts.
    frmPush::unload();
    platform::resetSoundLog();
    PromptLocation(loca, "L01");  // no sound set
    PromptLocation(loca, "L99");  // not an operation location
    EXPECT_TRUE(platform::playedSounds().isEmpty());
    EXPECT_FALSE(frmPush::exists());

    PromptLocation(loca, "L02");  // the first row of the location decides
    ASSERT_EQ(platform::playedSounds().size(), 1);
    EXPECT_TRUE(platform::playedSounds().first().endsWith(QStringLiteral("sound/ding.wav")));
    ASSERT_TRUE(frmPush::exists());
    EXPECT_EQ(frmPush::instance()->windowTitle(), QStringLiteral("馆藏地提示"));
    EXPECT_EQ(frmPush::instance()->lblInfo->text(), QStringLiteral("书刊馆藏地：\r\n\r\n二楼"));
    frmPush::unload();
}

// The notice fades on its own time while the operator scans on; the scan's copy raises the location
// alert in that moment: the alert shows afresh, with its text, for its full ten seconds.
TEST(DeskAlerts, ALocationAlertRaisedDuringANoticesFadeShowsForItsFullTime)
{
    QueryResult loca(1, 8);
    loca.set(2, 0, QStringLiteral("L02"));
    loca.set(2, 1, QStringLiteral("二楼"));
    loca.set(2, 8, QStringLiteral("ding.wav"));
    testsupport::InputWindow w;
    int scanned = 0;
    // Plays the operator's scan: the Return that ends the barcode raises the location alert from
    // inside whatever event handling is running then.
    QObject::connect(w.box, &QLineEdit::returnPressed, [&] {
        ++scanned;
        w.box->clear();
        PromptLocation(loca, "L02");
    });
    frmPush::unload();
    // A QPointer turns null when its window is deleted, so the test can tell the same window
    // surviving from a new one taking its place.
    const QPointer<frmPush> notice = frmPush::instance();
    notice->setWindowTitle(QStringLiteral("优先借阅到书及委托申请提示"));
    notice->lblInfo->setText(QStringLiteral("请到相应功能模块查看明细信息！"));
    // The timer handlers are called directly instead of waiting: the first until it stops its own
    // timer, the second nine times, one tick short of the fade.
    while (notice->Timer1->isActive())
        notice->Timer1_Timer();
    for (int tick = 0; tick < 9; ++tick)
        notice->Timer2_Timer();
    // the copy scanned as the last second runs out: the platform hands it over during the fade
    testsupport::PacedKeys(10).type(testsupport::queuedTarget(w.box), QStringLiteral("10000003\r"));
    // The tenth tick starts the fade, and the queued keys arrive while it runs. The alert must
    // take over the window, and the fade must then neither hide nor delete it.
    notice->Timer2_Timer();
    QCoreApplication::processEvents();
    EXPECT_EQ(scanned, 1);
    ASSERT_TRUE(notice) << "the alert went with the fade";
    ASSERT_TRUE(frmPush::exists());
    EXPECT_EQ(frmPush::instance(), notice.data());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->windowOpacity(), 1.0);
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("馆藏地提示"));
    EXPECT_EQ(notice->lblInfo->text(), QStringLiteral("书刊馆藏地：\r\n\r\n二楼"));
    // The count starts again at 0. Had it gone on from the old notice, the alert would close
    // almost at once.
    EXPECT_EQ(notice->elapsedSeconds(), 0);
    ASSERT_TRUE(notice->Timer2->isActive());
    // Nine ticks must leave the alert standing and the tenth must close it, the same span the
    // first notice had.
    for (int tick = 0; tick < 9; ++tick)
        notice->Timer2_Timer();
    EXPECT_TRUE(notice && notice->isVisible()) << "ten seconds of its own";
    notice->Timer2_Timer();
    // Closing only schedules the deletion; until this event is delivered the pointer would still
    // be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(notice);
    EXPECT_FALSE(frmPush::exists());
}

TEST(DeskAlerts, WaitBoxShowsLiteralTextAndCloses)
{
    ShowWaitMsg(QStringLiteral("正在查询，请稍候..."));
    ASSERT_TRUE(libWaitMsg::exists());
    EXPECT_EQ(libWaitMsg::instance()->lbls->text(), QStringLiteral("正在查询，请稍候..."));
    CloseWaitMsg();
    // The box is deleted through the event queue, so exists() is asked only after that event has
    // been sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(libWaitMsg::exists());
    CloseWaitMsg();  // nothing to close: no error
}

class Override : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::seam::clear();
        gstrWkrNo = QStringLiteral("0001");
        frmAdmAuth *d = frmAdmAuth::instance();
        // Two flags on the shared dialog steer CheckAdmAuth: m_blnCheckAdmAuth switches the
        // override mode on, and m_blnAdmAuth remembers a sign-off already given. Every test starts
        // with both off.
        d->m_blnAdmAuth = false;
        d->m_blnCheckAdmAuth = false;
    }
    void TearDown() override
    {
        frmAdmAuth::unload();
        DbTest::TearDown();
    }
    // The supervisor signs the refusal off, or the operator cancels; records the reason shown.
    void script(bool supervisorSigns)
    {
        // Has to be called before CheckAdmAuth, whose dialog takes the queued step. The flag is
        // captured by value because the step runs after this function has returned.
        platform::seam::queueDialog([this, supervisorSigns](QDialog *d) {
            auto *dlg = static_cast<frmAdmAuth *>(d);
            m_reasons << dlg->lblMessage->text();
            if (!supervisorSigns) {
                dlg->cmdCancel_Click();
                return;
            }
            dlg->txtUserID->setText(QStringLiteral("0002"));
            dlg->txtPassword->setText(QStringLiteral("2222"));
            dlg->cmdOK_Click();
        });
    }
    QStringList m_reasons;
};

TEST_F(Override, OffModeRefusesWithoutADialog)
{
    // With the mode off the answer is a plain refusal, and no supervisor is asked.
    EXPECT_FALSE(CheckAdmAuth(QStringLiteral("ELT106")));
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
}

// One sign-off lifts every refusal until the desk resets it (the next reader, scan or mode); then the
// next refusal asks again.
TEST_F(Override, OneSignOffUntilReset)
{
    frmAdmAuth::instance()->m_blnCheckAdmAuth = true;
    script(true);
    EXPECT_TRUE(CheckAdmAuth(QStringLiteral("E该读者证已过期")));
    // A text after the leading "E" is shown as it stands, without the "E"; a code such as "ELT106"
    // is replaced by its message text, as the last check shows.
    EXPECT_EQ(m_reasons, QStringList{QStringLiteral("该读者证已过期")});
    // No second step is queued: the remembered sign-off answers for a different refusal too, and
    // the dialog count stays at 1.
    EXPECT_TRUE(CheckAdmAuth(QStringLiteral("ELT183")));
    EXPECT_EQ(platform::seam::shownDialogs().size(), 1);

    // Only the sign-off is taken back; the mode stays on, which is why the next refusal opens a
    // dialog again.
    frmAdmAuth::instance()->m_blnAdmAuth = false;  // the next reader
    script(true);
    EXPECT_TRUE(CheckAdmAuth(QStringLiteral("ELT106")));
    EXPECT_EQ(platform::seam::shownDialogs().size(), 2);
    EXPECT_EQ(m_reasons.last(), GetMsgText(QStringLiteral("ELT106")));
}

TEST_F(Override, CancelRefusesAndSwitchesTheModeOff)
{
    frmAdmAuth::instance()->m_blnCheckAdmAuth = true;
    script(false);
    EXPECT_FALSE(CheckAdmAuth(QStringLiteral("ELT106")));
    // Cancelling clears the mode itself, so the second call takes the same path as in the off-mode
    // test and the count stays at 1.
    EXPECT_FALSE(frmAdmAuth::instance()->m_blnCheckAdmAuth);
    EXPECT_FALSE(CheckAdmAuth(QStringLiteral("ELT106")));  // no second dialog
    EXPECT_EQ(platform::seam::shownDialogs().size(), 1);
}
