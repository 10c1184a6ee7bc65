// The desk after returns: the loan grid of the returning reader, the return grid, the sounds; and the
// two procedures' cases the desk cannot reach.
#include "test_return_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <libpq-fe.h>

using namespace basLibCommon;

// D0002 has three loans; two returns in a row hide the returned rows and renumber the rest, then
// another reader's return starts his own list. After every return the return box has the focus, wherever
// it was before: the scanner's next code goes there.
TEST_F(ReturnTest, SameReaderHidesReturnedRowsAndANewReaderRefills)
{
    w->resize(1024, 768);
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const auto scanFocused = [this](const QString &barcode) {
        w->vsLend->setFocus();
        const int result = scan(barcode);
        EXPECT_TRUE(w->txtRetBookBarCode->hasFocus()) << barcode.toStdString();
        return result;
    };
    ASSERT_EQ(scanFocused(QStringLiteral("10000311")), 0) << boxes();
    ASSERT_EQ(w->vsLend->rows(), 3);
    EXPECT_EQ(w->vsLend->text(1, 1), QStringLiteral("10000002"));  // the earliest due date first
    EXPECT_EQ(w->vsLend->cell(controls::FlexGrid::CellForeColor, 1, 1).toLongLong(), 0x0000FF);  // overdue: red
    EXPECT_EQ(w->vsLend->cell(controls::FlexGrid::CellForeColor, 2, 1).toLongLong(), 0x000000);

    ASSERT_EQ(scanFocused(QStringLiteral("10000002")), 0) << boxes();
    ASSERT_EQ(w->vsLend->rows(), 3);
    EXPECT_TRUE(w->vsLend->rowHidden(1));
    EXPECT_EQ(w->vsLend->text(2, 0), QStringLiteral("1"));
    ASSERT_EQ(w->vsRet->rows(), 3);
    EXPECT_EQ(w->vsRet->cell(controls::FlexGrid::CellBackColor, 1, 1).toLongLong(), 0xFFFFFF);  // back to plain
    EXPECT_EQ(w->vsRet->cell(controls::FlexGrid::CellBackColor, 2, 1).toLongLong(), 0xFFFBF0);  // newest: pale blue
    EXPECT_EQ(w->vsRet->cell(controls::FlexGrid::CellForeColor, 2, 1).toLongLong(), 0x0000FF);  // overdue: red
    EXPECT_EQ(w->vsHist->text(1, 0), QStringLiteral("2 ◎"));  // the desk L01 is not the copy's location 01
    EXPECT_TRUE(w->vsHist->text(1, 1).startsWith(QStringLiteral("【还】10000002")));

    ASSERT_EQ(scanFocused(QStringLiteral("10000024")), 0) << boxes();  // D0026's only loan
    EXPECT_EQ(w->vsLend->rows(), 1);
    EXPECT_EQ(w->vsRet->rows(), 2);  // a new reader clears the return grid
    EXPECT_EQ(w->lblCurLended->text(), QStringLiteral("借阅册数(当前/最大)：0/") + scalar("select max_lend_qty from reader_type where redr_type_code='02'"));
    EXPECT_EQ(w->m_dblCurMoney.toDouble(), 0.0);
}

TEST_F(ReturnTest, OverdueSoundComesFirstWhenItIsOn)
{
    using basLTFunc::gstrOtherLocaSound;
    gstrOtherLocaSound[basLTFunc::SoundReturnDone] = {QStringLiteral("1"), QStringLiteral("ret.wav")};
    gstrOtherLocaSound[basLTFunc::SoundReturnOverdue] = {QStringLiteral("0"), QStringLiteral("late.wav")};
    EXPECT_EQ(returning::ReturnSoundFile(3), QStringLiteral("ret.wav"));
    gstrOtherLocaSound[basLTFunc::SoundReturnOverdue].flag = QStringLiteral("1");
    EXPECT_EQ(returning::ReturnSoundFile(3), QStringLiteral("late.wav"));
    EXPECT_EQ(returning::ReturnSoundFile(0), QStringLiteral("ret.wav"));
    gstrOtherLocaSound[basLTFunc::SoundReturnDone].flag = QStringLiteral("0");
    EXPECT_EQ(returning::ReturnSoundFile(3), QStringLiteral("late.wav"));
    EXPECT_EQ(returning::ReturnSoundFile(0), QString());

    ASSERT_EQ(scan(QStringLiteral("10000002")), 0) << boxes();
    ASSERT_FALSE(platform::playedSounds().isEmpty());
    EXPECT_TRUE(platform::playedSounds().back().endsWith(QStringLiteral("late.wav")));
}

// A loan from before the history was written at lending gets its history row at the return; two
// suspensions of one reader in the same second become one, ending at the later day.
TEST_F(ReturnTest, ProceduresCompleteAMissingHistoryAndMergeSameSecondSuspensions)
{
    exec("delete from lend_hist where prop_no_f='P0000558' and ret_date is null");
    exec("call LT_retbook_new('P0000558','D0002','2027-01-08',0,0,'','','0001','" + day(0) + "12:00:00','L01')");
    EXPECT_EQ(scalar("select call_no is not null and marc_rec_no_f is not null and ret_date = '" + day(0)
                     + "12:00:00' from lend_hist where prop_no_f='P0000558' and lend_date='" + onDemoDay("2026-12-0910:00:00") + "'"),
              QStringLiteral("t"));

    const QString when = day(0) + "12:00:00";
    exec("call LT_exceed_volt('D0002','P0000002','" + when + "',3,'0001')");
    exec("call LT_exceed_volt('D0002','P0000311','" + when + "',5,'0001')");
    EXPECT_EQ(scalar("select count(*) || ' ' || max(froz_end_date) from reader_volt_lst where cert_id='D0002' "
                     "and punish_date='" + when + "'"),
              QStringLiteral("1 ") + day(5));
    EXPECT_EQ(scalar("select volt_flag from reader where cert_id='D0002'"), QStringLiteral("1"));
    EXPECT_NE(testsupport::runOn(otherDesk(), "call LT_exceed_volt('NOBODY','P0000002','" + when + "',3,'0001')"),
              QString());
}
