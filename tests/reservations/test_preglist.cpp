// The reader's open reservations in reservation mode and their cancelling, on the real desk window
// wired as the program wires it.
#include "modalscript.h"
#include "ownrows.h"
#include "press.h"
#include "shownchoice.h"
#include "wireddesk.h"

#include "circ/deskconfig.h"
#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "platform/gbk.h"
#include "platform/modal.h"
#include "reservations/preglist.h"
#include "runtime/basCodeFunc.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <thread>

using controls::FlexGrid;

namespace {
const QString kZ2 = QStringLiteral("I247.5/Z9002"), kZ3 = QStringLiteral("I247.5/Z9003");

class ReaderPregList : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        WiredDesk::SetUp();
    }
    void beforeWindow() override { basLTFunc::LoadBookIni(); }
    void TearDown() override
    {
        upcalls::Reset();
        DeskTest::TearDown();
    }

    // Reservation mode, the reader's card scanned into the reader box.
    void enterReader(const QString &card = QStringLiteral("R0000001"))
    {
        w->cmdBar_ItemClick(QStringLiteral("mnuPreg"));
        QTest::keyClicks(w->txtRedrBarCode, card);
        QTest::keyClick(w->txtRedrBarCode, Qt::Key_Return);
        QApplication::processEvents();
    }

    void writeLend(const QStringList &entries)
    {
        QByteArray bytes = "[LEND]\r\n";
        for (const QString &e : entries)
            bytes += platform::toGbk(e) + "\r\n";
        writeBookIni(bytes);
    }
    static void writeBookIni(const QByteArray &bytes)
    {
        QFile f(basLibCommon::gstrPath[3] + QStringLiteral("LT/LT_book.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 1; r < w->vsPreg->rows(); ++r)
            out << w->vsPreg->text(r, c);
        return out;
    }
    int rowOf(const QString &callNo, const QString &location) const
    {
        for (int r = 1; r < w->vsPreg->rows(); ++r)
            if (w->vsPreg->text(r, 1) == callNo && w->vsPreg->rowData(r).toString() == location)
                return r;
        return -1;
    }
    // A row added to the choice as staff add one: a click on it with Ctrl held.
    void select(int r)
    {
        ASSERT_GT(r, 0);
        testsupport::clickCell(*w->vsPreg, r, 1, Qt::ControlModifier);
    }
    QString flag(const QString &cert, const QString &callNo, const QString &loca)
    {
        return scalar("select string_agg(preg_flag || ':' || preg_no, ',' order by preg_no) from preg_lst where cert_id='"
                      + cert + "' and call_no='" + callNo + "' and location='" + loca + "'");
    }
    QString cancelLogs()
    {
        return scalar("select string_agg(marc_rec_no || '|' || data1 || '|' || data2 || '|' || cert_id, ',' order by data2)"
                      " from log_detl where log_type='42014'");
    }
};
}

// D0001 in reservation mode: his open reservations oldest first with the [LEND] fields of the site's
// file, the expired one red, the one ending today not; cancelling stays off until a row is chosen.
TEST_F(ReaderPregList, ReaderInReservationModeListsHisOpenReservations)
{
    enterReader();
    ASSERT_TRUE(w->vsPreg->isVisible()) << boxes();
    EXPECT_EQ(column(1), QStringList({kZ2, kZ3, scalar("select call_no from preg_lst where cert_id='D0001' and call_no "
                                                        "not like 'I247.5/Z9%'")}))
        << "by preg_date";
    EXPECT_EQ(column(0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(column(6).mid(0, 2), QStringList({"预约书架展示", "委托书架展示"}));
    EXPECT_EQ(column(7).mid(0, 2), QStringList({"沈默著", "韩青编"}));
    EXPECT_EQ(column(8).mid(0, 2), QStringList({"澄枢出版社", "东湖出版社"}));
    EXPECT_EQ(column(10).value(1), QStringLiteral("东区宿舍3号楼"));
    EXPECT_EQ(column(9).value(1), basCodeFunc::GetLocationName(QStringLiteral("L11")));
    EXPECT_EQ(column(11).mid(0, 2), QStringList({"0000900002", "0000900003"}));
    EXPECT_TRUE(w->vsPreg->colHidden(11));
    EXPECT_EQ(column(4).value(0), day(-1));
    EXPECT_EQ(column(4).value(1), day(0));
    EXPECT_EQ(w->vsPreg->cell(FlexGrid::CellForeColor, 1, 7).toUInt(), 255u) << "expired yesterday";
    EXPECT_NE(w->vsPreg->cell(FlexGrid::CellForeColor, 2, 7).toUInt(), 255u) << "ends today";
    EXPECT_EQ(w->vsPreg->rowHeight(1), w->vsPreg->rowHeight(0) + 50);
    // wide enough for a long location, title, author or publisher
    const QList<int> widths{1500, 2490, 1500, 1500, 1155, 3195, 2430, 2430, 2490, 2490, 900};
    for (int c = 1; c <= 11; ++c)
        EXPECT_EQ(w->vsPreg->colWidth(c), widths[c - 1]) << c;
    EXPECT_FALSE(w->cmdPregCancel->isEnabled());
    select(2);
    EXPECT_TRUE(w->cmdPregCancel->isEnabled());
}

// 预约取消 cancels what the list shows chosen: every key that changes the choice shows it and lights or
// darkens the button as a click does, and the row cancelled is the row shown.
TEST_F(ReaderPregList, EveryChoiceByKeysIsShownAndSetsTheCancelButton)
{
    enterReader();
    ASSERT_EQ(w->vsPreg->rows(), 4) << boxes();
    FlexGrid &g = *w->vsPreg;
    QApplication::setActiveWindow(w);
    testsupport::clickCell(g, 1, 1);
    EXPECT_EQ(testsupport::shownChosenRows(g), QList<int>{1});
    EXPECT_TRUE(w->cmdPregCancel->isEnabled());
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QList<int> rows;
    } steps[] = {
        {"Up onto the caption", Qt::Key_Up, {}, {}},
        {"Down", Qt::Key_Down, {}, {1}},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, {1, 2}},
        {"PageDown", Qt::Key_PageDown, {}, {3}},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, {1, 2, 3}},
        {"a typed call number", Qt::Key_I, {}, {1}},
        {"Down", Qt::Key_Down, {}, {2}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        testsupport::keyOnList(g.view(), step.key, step.mods);
        QList<int> chosen;
        for (int r = 1; r < g.rows(); ++r)
            if (g.isRowSelected(r))
                chosen << r;
        EXPECT_EQ(chosen, step.rows);
        EXPECT_EQ(testsupport::shownChosenRows(g), step.rows);
        EXPECT_EQ(w->cmdPregCancel->isEnabled(), !step.rows.isEmpty());
    }
    const QString second = g.text(2, 1), location = g.rowData(2).toString();
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    QTest::keyClick(w, Qt::Key_C, Qt::AltModifier);
    // a mnemonic clicks its button a moment later: on a busy machine more than a moment
    for (int waited = 0; testsupport::boxTexts().isEmpty() && waited < 5000; waited += 20)
        QTest::qWait(20);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("是否取消选中的预约?")});
    EXPECT_EQ(flag("D0001", second, location), "2:1");
    EXPECT_EQ(scalar("select count(*) from preg_lst where cert_id='D0001' and preg_flag='0'"), "2") << "that row alone";
}

// Which [LEND] entries fill columns 6 to 8; a display number that is no number is reported and the
// desk goes back to reservation mode.
TEST_F(ReaderPregList, DisplayFieldsComeFromTheFirstThreeLendEntries)
{
    const struct {
        const char *name;
        QStringList entries;
        QStringList expected;  // columns 6 to 8 of the Z9002 row
        bool loads;
    } cases[] = {
        {"001 and 003 without 002: only 001", {"001=题名;1;0", "003=出版者;3;3"}, {"预约书架展示", "", ""}, true},
        {"000 is never read", {"000=出版者;3;3", "001=责任者;2;1"}, {"沈默著", "", ""}, true},
        {"seven entries: three used", {"001=出版者;1;3", "002=题名;2;0", "003=责任者;3;1", "004=a;4;0", "005=b;5;0",
                                       "006=c;6;0", "007=d;7;0"}, {"澄枢出版社", "预约书架展示", "沈默著"}, true},
        {"malformed second part: none", {"001=题名;x;0", "002=责任者;2;1"}, {"", "", ""}, true},
        {"no separators: none", {"001=题名"}, {"", "", ""}, true},
        {"display number 200a: reported", {"001=题名;1;200a"}, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeLend(c.entries);
        basLTFunc::gintLendBookFieldCount = 0;
        basLTFunc::LoadBookIni();
        platform::seam::clear();
        enterReader();
        if (!c.loads) {
            ASSERT_EQ(platform::seam::shownBoxes().size(), 1) << boxes();
            EXPECT_EQ(platform::seam::shownBoxes()[0].icon, platform::BoxIcon::Error);
            EXPECT_EQ(w->m_intStatus, 3);
            EXPECT_TRUE(w->txtRedrBarCode->isEnabled());
            continue;
        }
        EXPECT_TRUE(platform::seam::shownBoxes().isEmpty()) << boxes();
        const int r = rowOf(kZ2, QStringLiteral("01"));
        ASSERT_GT(r, 0);
        EXPECT_EQ(QStringList({w->vsPreg->text(r, 6), w->vsPreg->text(r, 7), w->vsPreg->text(r, 8)}), c.expected);
    }
}

// A [LEND] display number that is no number only matters for a title to show: a reader without open
// reservations is let into reservation mode with an empty list; one with them is refused as before.
TEST_F(ReaderPregList, ADamagedDisplayNumberRefusesOnlyAReaderWithReservations)
{
    writeLend({"001=题名;1;200a"});
    basLTFunc::gintLendBookFieldCount = 0;
    basLTFunc::LoadBookIni();
    ASSERT_EQ(scalar("select count(*) from preg_lst where cert_id = 'D0018' and preg_flag = '0'"), "0");
    platform::seam::clear();
    enterReader(QStringLiteral("R0000018"));
    EXPECT_EQ(boxes(), "");
    EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0018"));
    EXPECT_TRUE(w->vsPreg->isVisible());
    EXPECT_EQ(w->vsPreg->rows(), 1);
    EXPECT_FALSE(w->cmdPregCancel->isEnabled());

    platform::seam::clear();
    enterReader();
    ASSERT_EQ(platform::seam::shownBoxes().size(), 1) << boxes();
    EXPECT_EQ(platform::seam::shownBoxes()[0].icon, platform::BoxIcon::Error);
    EXPECT_EQ(w->m_intStatus, 3);
}

// A missing or unreadable LT_book.ini, and a record that is gone: the list loads with empty fields.
TEST_F(ReaderPregList, MissingFileOrRecordGivesEmptyFields)
{
    QFile::remove(basLibCommon::gstrPath[3] + QStringLiteral("LT/LT_book.ini"));
    basLTFunc::gintLendBookFieldCount = 0;
    basLTFunc::LoadBookIni();
    enterReader();
    ASSERT_EQ(w->vsPreg->rows(), 4) << boxes();
    EXPECT_EQ(w->vsPreg->text(1, 6), QString());

    writeBookIni(QByteArray("[LEND]\r\n001=\xff\xfe\x80;1;0\r\n"));  // not GBK
    basLTFunc::LoadBookIni();
    exec("delete from marc_data where marc_rec_no='0000900003'");
    enterReader();
    ASSERT_EQ(w->vsPreg->rows(), 4) << boxes();
    EXPECT_EQ(w->vsPreg->text(1, 6), QStringLiteral("预约书架展示"));
    EXPECT_EQ(w->vsPreg->text(2, 6), QString()) << "its record is gone";
    EXPECT_EQ(w->vsPreg->text(2, 1), kZ3);
}

// Two rows cancelled with one question: both reservations closed, the queue behind moved up, two
// "42014" entries, then the list again without them.
TEST_F(ReaderPregList, CancellingSelectedRowsClosesThemInOneTransaction)
{
    enterReader();
    select(rowOf(kZ2, QStringLiteral("01")));
    select(rowOf(kZ3, QStringLiteral("01")));
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    QTest::mouseClick(w->cmdPregCancel, Qt::LeftButton);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("是否取消选中的预约?")});
    EXPECT_EQ(flag("D0001", kZ2, "01"), "2:1");
    EXPECT_EQ(flag("D0001", kZ3, "01"), "2:1");
    EXPECT_EQ(flag("D0042", kZ3, "01"), "0:1") << "moved up behind the cancelled one";
    EXPECT_EQ(flag("D0043", kZ3, "01"), "0:2");
    EXPECT_EQ(flag("D0042", kZ3, "02"), "2:1") << "another location's queue is left alone";
    const QString loca = basCodeFunc::GetLocationName(QStringLiteral("01"));
    EXPECT_EQ(cancelLogs(), "0000900002|" + loca + "|" + kZ2 + "|D0001,0000900003|" + loca + "|" + kZ3 + "|D0001");
    EXPECT_EQ(w->vsPreg->rows(), 2);
    EXPECT_EQ(w->vsPreg->text(1, 1), scalar("select call_no from preg_lst where cert_id='D0001' and preg_flag='0'"));
    EXPECT_FALSE(w->cmdPregCancel->isEnabled());
    EXPECT_FALSE(basLibCommon::gblnInTrans);

    // answered Cancel: nothing happens
    select(1);
    platform::seam::queueBoxAnswer(2);
    QTest::mouseClick(w->cmdPregCancel, Qt::LeftButton);
    EXPECT_EQ(scalar("select count(*) from preg_lst where cert_id='D0001' and preg_flag='0'"), "1");
}

// The second of two cancellations is no longer open (another desk cancelled it meanwhile): neither
// stays, no log entry, a refusal that says why, and the list shows what is open now.
TEST_F(ReaderPregList, ASecondFailingCancellationUndoesTheFirst)
{
    enterReader();
    select(rowOf(kZ2, QStringLiteral("01")));
    select(rowOf(kZ3, QStringLiteral("01")));
    exec("update preg_lst set preg_flag='3' where cert_id='D0001' and call_no='" + kZ3 + "'");
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    QTest::mouseClick(w->cmdPregCancel, Qt::LeftButton);
    ASSERT_EQ(platform::seam::shownBoxes().size(), 2) << boxes();
    EXPECT_EQ(platform::seam::shownBoxes()[1].icon, platform::BoxIcon::Error);
    EXPECT_EQ(platform::seam::shownBoxes()[1].text, QStringLiteral("该预约已到书或已被取消,不能再取消!索书号:") + kZ3);
    EXPECT_EQ(flag("D0001", kZ2, "01"), "0:1");
    EXPECT_EQ(cancelLogs(), QString());
    EXPECT_EQ(w->vsPreg->rows(), 3);
    EXPECT_GT(rowOf(kZ2, QStringLiteral("01")), 0);
    EXPECT_LT(rowOf(kZ3, QStringLiteral("01")), 0);
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// Another desk serves the reservation while this desk cancels it: the cancel finds it open, then waits
// for the other desk's row and finds it served. Its own refusal, nothing written, the list refilled.
TEST_F(ReaderPregList, ACancelRacingAnotherDeskIsRefusedWithItsOwnMessage)
{
    enterReader();
    select(rowOf(kZ3, QStringLiteral("01")));
    ASSERT_EQ(testsupport::runOn(otherDesk(), "begin; update preg_lst set preg_flag='1' where cert_id='D0001' and "
                                              "call_no='" + kZ3 + "' and location='01'"),
              QString());
    std::thread commitLater([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        testsupport::runOn(otherDesk(), QStringLiteral("commit"));
    });
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    QTest::mouseClick(w->cmdPregCancel, Qt::LeftButton);
    commitLater.join();
    EXPECT_EQ(testsupport::boxTexts(), (QStringList{QStringLiteral("是否取消选中的预约?"),
                                                    QStringLiteral("该预约已到书或已被取消,不能再取消!索书号:") + kZ3}));
    EXPECT_EQ(flag("D0001", kZ3, "01"), "1:1");
    EXPECT_EQ(flag("D0042", kZ3, "01"), "0:2") << "the queue behind it is left to the desk that served it";
    EXPECT_EQ(cancelLogs(), QString());
    EXPECT_LT(rowOf(kZ3, QStringLiteral("01")), 0);
    EXPECT_GT(rowOf(kZ2, QStringLiteral("01")), 0);
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// A log entry that cannot be written takes its cancellation back with it.
TEST_F(ReaderPregList, AFailedLogEntryUndoesTheCancellation)
{
    exec("alter table log_detl add constraint no_cancel_log check (log_type <> '42014')");
    enterReader();
    select(rowOf(kZ3, QStringLiteral("01")));
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    QTest::mouseClick(w->cmdPregCancel, Qt::LeftButton);
    ASSERT_EQ(platform::seam::shownBoxes().size(), 2) << boxes();
    EXPECT_EQ(flag("D0001", kZ3, "01"), "0:1");
    EXPECT_EQ(flag("D0042", kZ3, "01"), "0:2");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// Two locations with one name: the row keeps the code it was listed with, and that reservation is the
// one cancelled.
TEST_F(ReaderPregList, ASharedLocationNameCancelsTheRowsOwnLocation)
{
    exec("insert into preg_lst (preg_no, call_no, location, cert_id, preg_date, preg_end_date, preg_flag)"
         " values (2, '" + kZ2 + "', '02', 'D0001', '" + day(-8) + "08:00:00', '" + day(9) + "', '0')");
    exec("update location_lst set location_name = (select location_name from location_lst where location='01')"
         " where location='02'");
    reloadCaches();
    enterReader();
    const int r02 = rowOf(kZ2, QStringLiteral("02"));
    ASSERT_GT(r02, 0);
    EXPECT_EQ(w->vsPreg->text(r02, 2), w->vsPreg->text(rowOf(kZ2, QStringLiteral("01")), 2));
    select(r02);
    platform::seam::queueBoxAnswer(1);
    QTest::mouseClick(w->cmdPregCancel, Qt::LeftButton);
    EXPECT_EQ(flag("D0001", kZ2, "02"), "2:2") << boxes();
    EXPECT_EQ(flag("D0001", kZ2, "01"), "0:1");
}

// A reader with 500 open reservations is listed whole.
TEST_F(ReaderPregList, FiveHundredReservationsAreListed)
{
    // a reader of the test's own, as D0042 is; D0042's own reservations stay
    exec(testsupport::readerLike("D0042", "R8000042", "T0042", "R8900042"));
    exec("insert into preg_lst (preg_no, call_no, location, cert_id, preg_date, preg_end_date, preg_flag)"
         " select g, (array(select call_no from call_no_lst where call_no not like 'I247.5/Z9%' order by call_no))[1 + g % 300], '01', 'T0042', '"
         + day(-30) + "' || to_char(g, 'FM00000'), '" + day(5) + "', '0' from generate_series(1, 500) g");
    enterReader(QStringLiteral("R8900042"));
    EXPECT_EQ(w->vsPreg->rows(), 501) << boxes();
    EXPECT_EQ(w->vsPreg->text(500, 0), QStringLiteral("500"));
}

// The procedure alone: the reader's open reservation there is cancelled and the queue behind it moves
// up; with none left it raises, so nothing is logged for a cancellation that did not happen.
TEST_F(ReaderPregList, CancelProcedureMovesTheQueueAndRaisesWhenNothingIsOpen)
{
    const QString call = "call LT_DEL_preg_lst('" + kZ3 + "','D0042','01')";
    ASSERT_EQ(testsupport::runOn(otherDesk(), call), QString());
    EXPECT_EQ(flag("D0001", kZ3, "01"), "0:1");
    EXPECT_EQ(flag("D0042", kZ3, "01"), "2:2");
    EXPECT_EQ(flag("D0043", kZ3, "01"), "0:2");
    EXPECT_EQ(flag("DX0404", kZ3, "01"), "0:3");
    const QString again = testsupport::runOn(otherDesk(), call);
    EXPECT_TRUE(again.contains(QStringLiteral("ORA-20321"))) << qPrintable(again);
    EXPECT_EQ(flag("D0042", kZ3, "01"), "2:2");
    EXPECT_TRUE(testsupport::runOn(otherDesk(), "call LT_DEL_preg_lst('" + kZ3 + "','D0042','')").contains("ORA-20320"));
}
