// 单本书刊调拨 on the demo library: the transfer through the desk with its rows, log and workload, the
// reservation and loan fix-ups, the rollback, the current-location resets and what the scan refuses.
#include "deskfixture.h"
#include "ownrows.h"
#include "modalscript.h"
#include "settlekey.h"

#include "app/wiring.h"
#include "circ/barcoderules.h"
#include "controls/flexgrid.h"
#include "desk/frmCircMain.h"
#include "maintenance/frmSimDeal.h"
#include "maintenance/transfer.h"
#include "platform/modal.h"
#include "platform/settingsstore.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testsupport::boxTexts;

namespace {
// Works on the real form through its widgets and reads the outcome back from the database with
// SQL. The form pointer f is shared by the helpers, so open() or a queued dialog function must
// have set it before scan() or transfer() is called.
class Transfer : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        // Assigned before DeskTest::SetUp, so the choice is already in place when the base set-up
        // runs.
        m_caches = CodeTables | OperLocations | MarcIdxPara;
        DeskTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The full set of rights these tests work with; CurrentLocationResets later takes 4095
        // away to see the refusal.
        setRights({"4000", "4073", "4095"});
        // the demo's own workload counters of worker 0001 stay; these tests count what they add
        exec(testsupport::markRows("wkr_job_qty"));
    }
    // The form goes before the base fixture is torn down. The barcode cut settings are globals
    // that outlive a test, so they are put back here, or the values set by the barcode test would
    // reach the tests run after it.
    void TearDown() override
    {
        frmSimDeal::unload();
        basLTMore::gintBarZjhu = m_cut[0], basLTMore::gintBarZjhuFrom = m_cut[1], basLTMore::gintBarZjhuLen = m_cut[2];
        DeskTest::TearDown();
    }
    // Filled when the fixture object is built, which googletest does afresh for each test before
    // SetUp, so these are the values from before the test body could change them.
    const int m_cut[3] = {basLTMore::gintBarZjhu, basLTMore::gintBarZjhuFrom, basLTMore::gintBarZjhuLen};
    // Shows the form without a modal loop, so the test body keeps control. A test that needs the
    // form loaded anew calls frmSimDeal::unload() first.
    frmSimDeal *open()
    {
        f = frmSimDeal::instance();
        f->show();
        QApplication::processEvents();
        return f;
    }
    // Looks a copy up the way the desk does: text in the box, then Return. Kind is the position in
    // cboBook, 0 for a barcode and 1 for a property number.
    void scan(const QString &text, int kind = 0)
    {
        f->cboBook->setCurrentIndex(kind);
        f->txtBar->setText(text);
        QTest::keyClick(f->txtBar, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Scans the barcode, picks the target and state by their texts and presses 调拨.
    void transfer(const QString &bar, const QString &target, const QString &state = QStringLiteral("不变"))
    {
        scan(bar);
        f->cboLoca_Dst->setCurrentIndex(f->cboLoca_Dst->findText(target));
        f->cboStat_Dst->setCurrentIndex(f->cboStat_Dst->findText(state));
        // Boxes recorded up to here, including any the scan raised, are dropped, so boxTexts()
        // afterwards holds just what the click on 调拨 brought up.
        platform::seam::clear();
        f->cmdOK->click();
        QApplication::processEvents();
    }
    // location|state|date|worker of both rows, then the item's lending flag
    QString rows(const QString &prop)
    {
        // The left join still gives the holdings half when the circulating row is missing.
        // concat_ws leaves out NULL columns together with their separator, so a NULL shortens the
        // text instead of leaving an empty place, and the '/' argument stands between bars of its
        // own.
        return scalar(QStringLiteral("select concat_ws('|', a.dis_location, a.book_stat_code, a.rec_flag_upt_date, "
                                     "a.resp_wkr, '/', i.location, i.book_stat_code, i.rec_flag_upt_date, i.resp_wkr, "
                                     "i.book_lend_flag) from indi_acct a left join item i on i.prop_no = a.prop_no "
                                     "where a.prop_no = '%1'")
                          .arg(prop));
    }
    QString prop(const QString &bar) { return scalar("select prop_no from item where bar_code = '" + bar + "'"); }
    QString today() const { return day(0); }

    // Not owned by the fixture. After frmSimDeal::unload() it has to be fetched again before use.
    frmSimDeal *f = nullptr;
};
}

TEST_F(Transfer, DeskCommandTransfersACopyWithItsLogAndWorkloadAndStoresTheTargetOnClose)
{
    frmSimDeal::unload();
    app::RegisterAll();
    openWindow();
    const QString p = prop("10000001");
    const QString flag = scalar("select book_lend_flag from item where prop_no = '" + p + "'");
    QString shown, cleared, box;
    // Queued before the menu command, because the modal dialog holds control until this function
    // closes it. What it reads goes into strings that are checked afterwards; an ASSERT in here
    // leaves the lambda, not the test.
    platform::seam::queueDialog([&](QDialog *d) {
        f = qobject_cast<frmSimDeal *>(d);
        ASSERT_TRUE(f);
        // Nothing has been scanned yet, so there is no copy to transfer and the button must be
        // shut.
        ASSERT_FALSE(f->cmdOK->isEnabled());
        scan("10000001");
        // One snapshot of the scanned copy: title, holding location, current location and state,
        // then from column 8 the property number (row 1), barcode (row 3) and location (row 5),
        // and last 1 for the enabled button.
        shown = f->vsBook->text(1, 2) + u'|' + f->cboLoca_Src->currentText() + u'|' + f->cboCur_Src->currentText() + u'|'
            + f->cboStat_Src->currentText() + u'|' + f->vsBook->text(1, 8) + u'|' + f->vsBook->text(3, 8) + u'|'
            + f->vsBook->text(5, 8) + u'|' + QString::number(f->cmdOK->isEnabled());
        f->cboLoca_Dst->setCurrentIndex(f->cboLoca_Dst->findText("外文图书借阅室"));
        f->cboStat_Dst->setCurrentIndex(f->cboStat_Dst->findText("非可借"));
        // The count marks where the click begins; mid() then cuts off boxes shown earlier.
        const int shownBefore = boxTexts().size();
        f->cmdOK->click();
        box = boxTexts().mid(shownBefore).join(u'|');
        // After a transfer the form is emptied: four list positions of -1 give "-1-1-1-1", the
        // state, the two cells and the barcode box are empty between the bars, and the caption in
        // row 1 column 1 must survive the clearing.
        cleared = QString::number(f->cboLoca_Src->currentIndex()) + QString::number(f->cboLoca_Dst->currentIndex())
            + QString::number(f->cboCur_Src->currentIndex()) + QString::number(f->cboCur_Dst->currentIndex()) + u'|'
            + f->cboStat_Src->currentText() + u'|' + f->vsBook->text(1, 2) + f->vsBook->text(5, 8) + u'|'
            + f->txtBar->text() + u'|' + f->vsBook->text(1, 1);
        // The transfer has just cleared the target, so a position is chosen again before closing.
        // This 2 is what the DealLoca setting must hold at the end.
        f->cboLoca_Dst->setCurrentIndex(2);
        f->cmdCancel->click();
    });
    // Returns once the queued function has pressed cancel, so the strings it filled can be
    // compared below.
    w->cmdBar_ItemClick(QStringLiteral("mnuSimDeal"));
    EXPECT_EQ(platform::seam::shownDialogs().size(), 1);
    EXPECT_EQ(shown, scalar("select m_title from marc m join item i using (marc_rec_no) where i.prop_no = '" + p + "'")
                         + "|中文图书借阅室|中文图书借阅室|可借|" + p + "|10000001|中文图书借阅室|1");
    EXPECT_EQ(box, "处理完成!");
    // Both rows carry the new location 02 and state 42 with today's date and worker 0001, while
    // the lending flag is still the one read before the transfer.
    EXPECT_EQ(rows(p), "02|42|" + today() + "|0001|/|02|42|" + today() + "|0001|" + flag);
    // concat_ws skips NULL, which is why one slash stands between data1 and data3 in the expected
    // text; an empty string in data2 would give two.
    EXPECT_EQ(scalar("select concat_ws('/', marc_rec_no, prop_no, data1, data2, data3) from log_detl "
                     "where log_type = '30013'"),
              scalar("select marc_rec_no from item where prop_no = '" + p + "'") + "/" + p
                  + "/流通单本调拨/中文图书借阅室|外文图书借阅室");  // DATA2 empty
    // Counts just the rows added since SetUp marked the table, so the demo's own counters for the
    // worker cannot upset the result.
    EXPECT_EQ(scalar("select concat_ws('/', kind, volume, amount) from " + testsupport::rowsSinceMark("wkr_job_qty")
                     + " where job_type = '309' and wkr_no_f = '0001'"),
              "1/1/0.00");
    EXPECT_EQ(cleared, "-1-1-1-1||||题    名：");
    EXPECT_EQ(platform::GetSetting("zovi", "Settings", "DealLoca"), "2");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// Checks the rule twice, first as a plain function over the state codes and then through the form,
// where it decides whether the state list can be used.
TEST_F(Transfer, StateListIsOpenOnlyForChangeableStates)
{
    for (const char *code : {"11", "12", "13", "14", "15", "16", "33", "34", "35", "36", "37", "39", "3A"})
        EXPECT_FALSE(maintenance::StateChangeable(code)) << code;
    for (const char *code : {"17", "38", "3B", "3C", "41", "42", "43", "44", "45", "46"})
        EXPECT_TRUE(maintenance::StateChangeable(code)) << code;

    // a written-off copy: the list is shut at 不变 and the transfer keeps the state
    open();
    const QString p = prop("10000012");
    transfer("10000012", "外文图书借阅室", "可借");
    // Location and state run together: "0234" is the new location 02 with the old state 34,
    // although 可借 was asked for.
    EXPECT_EQ(scalar("select dis_location || book_stat_code from indi_acct where prop_no = '" + p + "'"), "0234");
    // A second copy with a changeable state shows that the list is opened again by the next scan
    // and does not stay shut from the one before.
    scan("10000010");
    EXPECT_TRUE(f->cboStat_Dst->isEnabled());
    EXPECT_EQ(f->cboStat_Src->currentText(), "停借");
}

TEST_F(Transfer, TransferCases)
{
    open();
    // the same location: no fix-up, both rows still written with the new state
    const QString p1 = prop("10000001");
    // 阅览 is stored as 43, so the rows read 01|43 with the location unchanged and the lending flag
    // at 0.
    transfer("10000001", "中文图书借阅室", "阅览");
    EXPECT_EQ(rows(p1), "01|43|" + today() + "|0001|/|01|43|" + today() + "|0001|0");
    EXPECT_EQ(boxTexts(), QStringList{"处理完成!"});

    // 不变 passes the old state; a loan gets the new location and keeps its flag
    const QString p2 = prop("10000002");
    transfer("10000002", "外文图书借阅室");
    EXPECT_EQ(rows(p2), "02|41|" + today() + "|0001|/|02|41|" + today() + "|0001|1");
    // The loan row has a location of its own, which must follow the copy from 01 to 02.
    EXPECT_EQ(scalar("select location_f from lend_lst where prop_no = '" + p2 + "'"), "02");

    // flag 2 with nothing to fix at the old location stays 2
    const QString p4 = prop("10000004");
    // The flag is set by hand and the title's reservations are moved to 03, so a transfer away
    // from 01 finds none of them at the old location.
    exec("update item set book_lend_flag = '2' where prop_no = '" + p4 + "'");
    exec("update preg_lst set location = '03' where call_no = (select call_no from item where prop_no = '" + p4 + "')");
    transfer("10000004", "外文图书借阅室");
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = '" + p4 + "'"), "2");
}

TEST_F(Transfer, HeldCopyLosesItsArrivalAndOnlyOpenOrItsArrivedReservationsAreCancelled)
{
    const QString p = prop("10000003");
    const QString call = scalar("select call_no from item where prop_no = '" + p + "'");
    // beside D0016's arrived row: an open one, a closed one, and another reader's arrived row
    exec("insert into preg_lst (preg_no, call_no, location, cert_id, preg_flag) values "
         "(2, '" + call + "', '01', 'D0001', '0'), (3, '" + call + "', '01', 'D0002', '3'), "
         "(4, '" + call + "', '01', 'D0029', '1'), (5, '" + call + "', '02', 'D0030', '0')");
    // An arrival of the same copy that is already dealt with (flag 1), to show that removing the
    // waiting arrival does not take the copy's other rows along.
    exec("insert into preg_arri_lst (prop_no, call_no_f, location_f, cert_id, pregarri_deal_flag) values "
         "('" + p + "', '" + call + "', '01', 'D0005', '1')");
    open();
    transfer("10000003", "外文图书借阅室");
    EXPECT_EQ(boxTexts(), QStringList{"处理完成!"});
    // Reader number and flag run together in preg_no order. D0016's arrived row and D0001's open
    // one at 01 turn to 2; the closed row (3), the other reader's arrived row (1) and the open row
    // at 02 (0) keep their flags.
    EXPECT_EQ(scalar("select string_agg(cert_id || preg_flag, ',' order by preg_no) from preg_lst where call_no = '"
                     + call + "'"),
              "D00162,D00012,D00023,D00291,D00300");
    // the lent arrival is history and stays
    EXPECT_EQ(scalar("select string_agg(cert_id || pregarri_deal_flag, ',') from preg_arri_lst where prop_no = '" + p + "'"),
              "D00051");
    // "002" is lending flag 0 followed by location 02: the copy is no longer held once its arrival
    // is gone.
    EXPECT_EQ(scalar("select book_lend_flag || location from item where prop_no = '" + p + "'"), "002");
}

// A copy at 01 held for a reader whose reservation is at 02: the arrival removed closes that reservation,
// whether the arrival was written at the reservation's location or at the copy's.
TEST_F(Transfer, RemovedArrivalClosesItsReservationAtAnotherLocation)
{
    struct Held { const char *bar, *reader, *arrivalAt; };
    // The order counts. The first copy's arrival names 02, so it needs D0001's open reservation at
    // 01 to start the fix-up; the second copy's arrival names 01 itself and does not depend on
    // that reservation still being open.
    const Held held[] = {{"10000003", "D0016", "02"}, {"10000004", "D0030", "01"}};
    const QString call = scalar("select call_no from item where bar_code = '10000003'");
    // The demo's rows for this title go first, so the flags and the final count speak only of the
    // rows inserted below.
    exec("delete from preg_arri_lst where call_no_f = '" + call + "'");
    exec("delete from preg_lst where call_no = '" + call + "'");
    // an open reservation at 01 so the fix-up runs even where no arrival names 01
    exec("insert into preg_lst (preg_no, call_no, location, cert_id, preg_flag) values (1, '" + call + "', '01', 'D0001', '0')");
    // Both copies are prepared before either is transferred, so the first transfer runs while the
    // second copy's arrival is waiting and must leave that one usable.
    for (const Held &h : held) {
        const QString p = prop(h.bar);
        exec(QStringLiteral("insert into preg_lst (preg_no, call_no, location, cert_id, preg_flag) values "
                            "(1, '%1', '02', '%2', '1')").arg(call, h.reader));
        exec(QStringLiteral("insert into preg_arri_lst (prop_no, call_no_f, location_f, cert_id, pregarri_deal_flag) "
                            "values ('%1', '%2', '%3', '%4', '0')").arg(p, call, h.arrivalAt, h.reader));
        exec("update item set book_lend_flag = '2' where prop_no = '" + p + "'");
    }
    open();
    for (const Held &h : held) {
        transfer(h.bar, "期刊阅览室");
        EXPECT_EQ(boxTexts(), QStringList{"处理完成!"}) << h.bar;
        EXPECT_EQ(scalar("select preg_flag from preg_lst where call_no = '" + call + "' and cert_id = '" + h.reader + "'"),
                  "2")
            << h.bar;
        // "003" is lending flag 0 followed by location 03, the code of 期刊阅览室.
        EXPECT_EQ(scalar("select book_lend_flag || location from item where bar_code = '" + QString(h.bar) + "'"), "003")
            << h.bar;
    }
    EXPECT_EQ(scalar("select count(*) from preg_arri_lst where call_no_f = '" + call + "'"), "0");
    EXPECT_EQ(scalar("select preg_flag from preg_lst where call_no = '" + call + "' and cert_id = 'D0001'"), "2");
}

// Lets a trigger raise an error at a chosen write and checks that the writes before it are undone,
// that one box reports it and that no transaction stays open.
TEST_F(Transfer, FailuresRollEverythingBack)
{
    const QString p = prop("10000003");
    const QString before = rows(p);
    open();
    // the circulating row refuses the write: the reservation fix-up and the holdings row go back too
    exec("create function refuse() returns trigger language plpgsql as $$ begin raise exception 'refused'; end $$");
    exec("create trigger refuse before update on item for each row execute function refuse()");
    transfer("10000003", "外文图书借阅室");
    EXPECT_FALSE(boxTexts().contains("处理完成!")) << boxes();
    EXPECT_EQ(boxTexts().size(), 1) << boxes();
    EXPECT_EQ(rows(p), before);
    // D0016's waiting arrival and arrived reservation are both back, though the fix-up had already
    // dealt with them before the item row was refused.
    EXPECT_EQ(scalar("select count(*) from preg_arri_lst where prop_no = '" + p + "'"), "1");
    EXPECT_EQ(scalar("select preg_flag from preg_lst where cert_id = 'D0016'"), "1");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    // Dropped before the next case, so that the item update passes and the log insert is the write
    // that fails.
    exec("drop trigger refuse on item");

    // a failed log write fails the transfer
    exec("create trigger refuse before insert on log_detl for each row execute function refuse()");
    transfer("10000003", "外文图书借阅室");
    EXPECT_EQ(boxTexts().size(), 1) << boxes();
    EXPECT_FALSE(boxTexts().contains("处理完成!"));
    EXPECT_EQ(rows(p), before);
    // The workload counter belongs to the same transaction: a transfer that fails at the log must
    // not be counted.
    EXPECT_EQ(scalar("select count(*) from " + testsupport::rowsSinceMark("wkr_job_qty") + " where job_type = '309'"), "0");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    exec("drop trigger refuse on log_detl");

    // the item row gone between scan and transfer: only the holdings row, and it commits
    scan("10000001");
    const QString p1 = prop("10000001");
    exec("delete from item where prop_no = '" + p1 + "'");
    // The target is picked by hand because transfer() would scan again, and that scan could no
    // longer find the deleted row. The form must still hold the copy from the earlier scan.
    f->cboLoca_Dst->setCurrentIndex(f->cboLoca_Dst->findText("外文图书借阅室"));
    platform::seam::clear();
    f->cmdOK->click();
    EXPECT_EQ(boxTexts(), QStringList{"处理完成!"});
    EXPECT_EQ(scalar("select dis_location from indi_acct where prop_no = '" + p1 + "'"), "02");
}

TEST_F(Transfer, CurrentLocationResets)
{
    open();
    const QString p = prop("10000001");
    // Both tables keep a current location. Each is set to 03 while the copy belongs to 01, so the
    // reset has something to change in both.
    exec("update item set cur_loca = '03' where prop_no = '" + p + "'");
    exec("update indi_acct set cur_loca = '03' where prop_no = '" + p + "'");
    // Reads the database anew at each call. The inner join needs both rows, so the expected
    // "03|03" also proves that neither has gone.
    auto curLoca = [&] {
        return scalar("select i.cur_loca || '|' || a.cur_loca from item i join indi_acct a using (prop_no) "
                      "where prop_no = '" + p + "'");
    };
    scan("10000001");
    EXPECT_EQ(f->cboCur_Src->currentText(), "期刊阅览室");

    // no target: message, and the holding location is offered
    f->cboCur_Dst->setCurrentIndex(-1);
    platform::seam::clear();
    f->cmdCurLoca->click();
    EXPECT_EQ(boxTexts(), QStringList{"请选择正确的当前所在地"});
    // The offered location stays selected, which is why the two clicks below reach the question
    // without a target being picked again.
    EXPECT_EQ(f->cboCur_Dst->currentText(), "中文图书借阅室");

    // the question answered Cancel changes nothing
    platform::seam::clear();
    // Box answers are queued before the click that asks: 2 stands for Cancel and 1 for OK.
    platform::seam::queueBoxAnswer(2);
    f->cmdCurLoca->click();
    EXPECT_EQ(boxTexts(), QStringList{"恢复书刊所在地，是否继续？"});
    EXPECT_EQ(curLoca(), "03|03");

    // OK: written, logged, and the copy shown afresh
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    f->cmdCurLoca->click();
    EXPECT_EQ(boxTexts(), (QStringList{"恢复书刊所在地，是否继续？", "处理完成!"}));
    EXPECT_EQ(curLoca(), "01|01");
    // The log keeps the names of the old and new current location, not their codes 03 and 01.
    EXPECT_EQ(scalar("select data1 || '>' || data2 || '/' || prop_no from log_detl where log_type = '41006'"),
              "期刊阅览室>中文图书借阅室/" + p);
    EXPECT_EQ(f->cboCur_Src->currentText(), "中文图书借阅室");

    // without right 4095 the button is refused and the quick mode is shut from the start
    setRights({"4000", "4073"});
    platform::seam::clear();
    f->cmdCurLoca->click();
    EXPECT_TRUE(boxTexts().join(u'|').contains("4095")) << boxes();
    frmSimDeal::unload();
    open();
    EXPECT_FALSE(f->chkCurLoca->isEnabled());
}

TEST_F(Transfer, QuickResetPutsEachScannedCopyAtItsHoldingLocationWithoutQuestions)
{
    // one copy stands elsewhere, another belongs to a location outside the worker's list
    const QString p1 = prop("10000001"), p4 = prop("10000004");
    exec("update item set cur_loca = '03' where prop_no in ('" + p1 + "', '" + p4 + "')");
    // ZZ has no entry in the worker's list, so a reset that went through the list would find
    // nothing. The code must be taken from the copy's own row.
    exec("update item set location = 'ZZ' where prop_no = '" + p4 + "'");
    open();
    f->chkCurLoca->click();
    // Quick mode shuts the transfer part of the form, because here a scan alone does the work.
    EXPECT_FALSE(f->fraDeal->isEnabled());
    EXPECT_FALSE(f->cmdOK->isEnabled());
    platform::seam::clear();
    scan("10000001");
    scan("10000004");
    EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
    EXPECT_EQ(f->txtBar->text(), "");
    // In prop_no order the first copy goes back to 01 and the second to ZZ.
    EXPECT_EQ(scalar("select string_agg(cur_loca, ',' order by prop_no) from item where prop_no in ('" + p1 + "', '"
                     + p4 + "')"),
              "01,ZZ");
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41006'"), "2");
    EXPECT_FALSE(f->cmdOK->isEnabled());
}

TEST_F(Transfer, ScanRefusesOddCodesAndReportsFailingBarcodeRules)
{
    open();
    // A quote that would end an SQL literal, blanks with lower-case letters, and 200 digits. Each
    // must end in the ordinary not-found message with the box emptied, not in a database error.
    for (const QString &code : {QStringLiteral("10'000001"), QStringLiteral(" abc 12 "), QString(200, u'9')}) {
        platform::seam::clear();
        scan(code);
        EXPECT_EQ(boxTexts(), QStringList{"未检索到记录"}) << qPrintable(code);
        EXPECT_EQ(f->txtBar->text(), "");
        EXPECT_FALSE(basLibCommon::gblnInTrans);
    }
    // a property number is only trimmed and upper-cased
    const QString p = prop("10000001");
    // Kind 1 looks up by property number; the barcode in row 3 column 8 proves that the right copy
    // came up.
    scan(" " + p.toLower() + " ", 1);
    EXPECT_EQ(f->vsBook->text(3, 8), "10000001");

    // a cut starting before position 1 raises: reported, the copy before stays shown
    basLTMore::gintBarZjhu = 1;
    basLTMore::gintBarZjhuFrom = 0;
    basLTMore::gintBarZjhuLen = 4;
    platform::seam::clear();
    // The barcode exists, so the single box comes from the failing cut and not from a missing
    // copy. TearDown restores the three settings.
    scan("10000004");
    EXPECT_EQ(boxTexts().size(), 1) << boxes();
    EXPECT_EQ(f->vsBook->text(3, 8), "10000001");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

TEST_F(Transfer, StoredTargetPositionIsPreselectedWhenValid)
{
    const struct {
        const char *stored;
        int expected;
    } cases[] = {{"1", 1}, {"-1", -1}, {"abc", -1}, {"99", -1}};
    for (const auto &c : cases) {
        // The stored value is a position in the target list and is read at loading, so each case
        // saves it and loads the form again. Position 1 is taken; -1, a text and a position past
        // the end leave the list without a choice.
        platform::SaveSetting("zovi", "Settings", "DealLoca", c.stored);
        frmSimDeal::unload();
        open();
        EXPECT_EQ(f->cboLoca_Dst->currentIndex(), c.expected) << c.stored;
    }
}

TEST_F(Transfer, KeysAloneScanTransferAndCloseKeepingTheTarget)
{
    frmSimDeal::unload();
    app::RegisterAll();
    openWindow();
    QString focusAtLoad, afterTransfer, box, valueAlignment;
    platform::seam::queueDialog([&](QDialog *d) {
        f = qobject_cast<frmSimDeal *>(d);
        ASSERT_TRUE(f);
        // Lets pending events run first, so that the focus has settled before it is read.
        QApplication::processEvents();
        focusAtLoad = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        // the quick mode switched on and off with Space: each time the focus goes back to the box
        for (int i = 0; i < 2; ++i) {
            // The keys go to whichever widget has the focus, so a wrong tab order or a lost focus
            // fails the test. The first round (i = 0) switches quick mode on and shuts fraDeal,
            // the second opens it again.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), f->chkCurLoca);
            QTest::keyClick(f->chkCurLoca, Qt::Key_Space);
            ASSERT_EQ(QApplication::focusWidget(), f->txtBar);
            ASSERT_EQ(f->fraDeal->isEnabled(), i == 1);
        }
        QTest::keyClicks(QApplication::focusWidget(), "10000001");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // One alignment digit for each value column of row 3; 1 is left, so "111" is expected.
        for (int c : {2, 5, 8})
            valueAlignment += QString::number(f->vsBook->shownAlignment(3, c));
        f->cboLoca_Dst->setCurrentIndex(f->cboLoca_Dst->findText("外文图书借阅室"));
        platform::seam::clear();
        // Pressed by the D mnemonic in the caption instead of a click, so the shortcut itself is
        // tested.
        testsupport::pressButtonKey(f, QStringLiteral("调拨(&D)"), Qt::Key_D);
        box = boxTexts().join(u'|');
        afterTransfer = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        // Chosen after the transfer cleared the list, so that closing with Escape has a position
        // to store.
        f->cboLoca_Dst->setCurrentIndex(2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    w->cmdBar_ItemClick(QStringLiteral("mnuSimDeal"));
    EXPECT_EQ(focusAtLoad, "txtBar");
    EXPECT_EQ(valueAlignment, QString(3, u'1')) << "the value cells are aligned left, numbers too";
    EXPECT_EQ(box, "处理完成!");
    EXPECT_EQ(afterTransfer, "txtBar");
    EXPECT_EQ(scalar("select location from item where bar_code = '10000001'"), "02");
    EXPECT_EQ(platform::GetSetting("zovi", "Settings", "DealLoca"), "2");
}
