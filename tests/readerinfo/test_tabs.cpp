// The reader window's tabs on rows written for reader D0046: the texts, colours and orders each tab
// shows, its fallbacks and the counts in the corner cell.
#include "readerinfofixture.h"
#include "triplog.h"
#include "../marc/marcbuild.h"

#include "controls/flexgrid.h"
#include "iteminfo/tabrules.h"
#include "readerinfo/readertabs.h"
#include "runtime/basCodeFunc.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/MarcRecord.h"

#include <QApplication>
#include <QDateEdit>
#include <QTabBar>
#include <QTest>
#include <libpq-fe.h>
#include <QPushButton>
#include <QScopeGuard>

using namespace readerinfo;
using controls::FlexGrid;
using namespace iteminfo::tabrules;

namespace {
// Each test writes rows for a reader, calls show() to bring a tab to the front and reads the grid
// through the static helpers. All tabs share the one grid vsInfo: row 0 holds the captions, cell
// (0, 0) the number of rows, and data starts at row 1. The window stays in m_window between calls,
// so a test can change the tables and load a tab again in the same window.
class ReaderTabs : public testsupport::ReaderInfoTest
{
protected:
    void SetUp() override
    {
        ReaderInfoTest::SetUp();
        // A skip or a fatal failure in the base SetUp only ends that function, so it has to be
        // asked for here before any statement is sent.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The server's clock is held at noon on 2024-05-01. The overdue colours, the expired
        // reservations and the preset date ranges are all measured against it, so the dates in the
        // cases only make sense next to this one.
        setServerNow(QStringLiteral("2024-05-01 12:00:00"));
        // each case writes the rows it needs for D0046 on a clean slate
        for (const char *table : {"deposit_account_lst", "reader_limit", "reader_credit_detl", "preg_lst", "relegate_lst",
                                  "preg_arri_lst", "relegate_arri_lst", "suggest", "recm_doc", "reader_stat",
                                  "reader_book_stat", "virtual_shelf_class"})
            exec(QStringLiteral("delete from %1 where %2 = 'D0046'")
                     .arg(QLatin1String(table),
                          QLatin1String(qstrcmp(table, "virtual_shelf_class") == 0 ? "user_id" : "cert_id")));
        exec(QStringLiteral("delete from virtual_shelf_book where class_id like 'RW42%'"));
        // copies not on loan whose record has a text and a brief title, whatever the demo drew
        const QueryResult free = check(QStringLiteral(
            "select prop_no from item where prop_no not in (select prop_no from lend_lst) and prop_no like 'P%' "
            "and marc_rec_no in (select marc_rec_no from marc where coalesce(m_title, '') <> '') "
            "and marc_rec_no in (select marc_rec_no from marc_data) order by prop_no limit 4"));
        // Kept in prop_no order. The tests put these numbers into their statements by index, from
        // m_props[0] to m_props[3], which is why fewer than four stops the test here.
        for (int i = 0; i < free.recordCount(); ++i)
            m_props << free.text(i + 2, 0);
        ASSERT_EQ(m_props.size(), 4);
    }
    // The window on D0046 with the tab of that key in front.
    frmRedrInfo *show(const QString &key, const QString &cert = QStringLiteral("D0046"))
    {
        // The cert id counts only when no window is held yet; later calls reuse the open window
        // whatever they pass. To look at another reader, m_window has to be set to null first.
        frmRedrInfo *w = m_window ? m_window : (m_window = open(cert));
        for (int i = 0; i < w->tbsRedrInfo->count(); ++i)
            if (w->tbsRedrInfo->tabData(i).toString() == key) {
                // QTabBar sends no change signal when the current index is set again, so the tab
                // already in front is reloaded by calling its click handler. Without this a test
                // would read the rows from before its last statement.
                if (w->tbsRedrInfo->currentIndex() == i)
                    w->tbsRedrInfo_Click();
                else
                    w->tbsRedrInfo->setCurrentIndex(i);
            }
        // Also catches a key that no tab carries, in which case the loop above changed nothing.
        EXPECT_EQ(w->selectedKey(), key);
        return w;
    }
    static QStringList row(const frmRedrInfo *w, int r)
    {
        // Column 0, the running number, is part of the list; callers cut it off with mid(1, n)
        // where it does not matter.
        QStringList out;
        for (int c = 0; c < w->vsInfo->cols(); ++c)
            out << w->vsInfo->text(r, c);
        return out;
    }
    static QStringList column(const frmRedrInfo *w, int c)
    {
        QStringList out;
        // Starts below the caption row, so entry i of the list is grid row i + 1.
        for (int r = 1; r < w->vsInfo->rows(); ++r)
            out << w->vsInfo->text(r, c);
        return out;
    }
    static qint64 fore(const frmRedrInfo *w, int r, int c)
    {
        return w->vsInfo->cell(FlexGrid::CellForeColor, r, c).toLongLong();
    }
    static qint64 back(const frmRedrInfo *w, int r, int c)
    {
        return w->vsInfo->cell(FlexGrid::CellBackColor, r, c).toLongLong();
    }

    QStringList m_props;
    frmRedrInfo *m_window = nullptr;
};
}

TEST_F(ReaderTabs, CardsAccountAndCredit)
{
    // The tables keep date and time as one text without a blank, as in 2024-03-0514:20:00. Tabs
    // that show both put a blank after the tenth character, which gives 2024-03-05 14:20:00, and a
    // date without a time keeps that blank at its end.
    exec(QStringLiteral(
        "update reader_cert set charge = 0.5, oper_date = '2024-04-0109:00:00' where redr_cert_id = 'R8000046';"
        "update reader set deposit = 12, obligate = 0 where cert_id = 'D0046';"
        "insert into reader_cert (redr_cert_id, cert_id, cert_flag, oper_date, charge) values "
        "('R8100046', 'D0046', '0', '2024-01-0109:00:00', 0), ('R8200046', 'D0046', '2', '2024-02-0109:00:00', 0), "
        "('R8300046', 'D0046', '3', '2024-03-0109:00:00', 0);"
        "insert into deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, payment_money, payment_type) values "
        "('D0046', 'A', '2024-03-0514:20:00', '1', -20, '1'), ('D0046', '9', '2024-03-04', '0', 5, '0'),"
        "('D0046', 'Q', '2024-03-03', '2', 7, '9');"
        "insert into reader_credit_type (credit_code, credit_name) values ('T1', '测试积分');"
        "insert into reader_credit_detl (cert_id, credit_code, credit_num, credit_date) values "
        "('D0046', 'T1', 1, '2024-01-0100:00:01'), ('D0046', 'T1', 2, '2024-01-3123:59:59'),"
        "('D0046', 'T1', 3, '2024-02-0100:00:00'), ('D0046', 'NOTYPE', 4, '2024-01-1500:00:00');"
        "insert into reader_limit (cert_id, f_cert_id, limit_flag, limit_type_code, limit_end_date, oper_date) values "
        "('D0046', 'D0001', '1', 'XX', '2024-06-01', '2024-04-0110:00:00'), ('D0046', 'D0002', '0', 'XX', '2024-05-01', ''),"
        "('D0046', 'NOBODY', '1', 'XX', '2024-07-01', '')"));

    frmRedrInfo *w = show(QStringLiteral("CertInfo"));
    ASSERT_EQ(w->vsInfo->rows(), 5);
    struct Card {
        const char *barcode, *state;
        qint64 colour;
        const char *charge;
    };
    // The cards come by falling oper_date, April to January. Flag 3 shows as 停借 and 2 as 挂失, both
    // navy, while 0 shows as 注销 in red. Amounts have two decimals and no leading zero, so 0.5
    // reads .50 and 0 reads .00.
    const Card cards[] = {{"R8000046", "有效", kBlack, ".50"}, {"R8300046", "停借", kNavy, ".00"},
                          {"R8200046", "挂失", kNavy, ".00"}, {"R8100046", "注销", kRed, ".00"}};
    for (int r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(w->vsInfo->text(r, 1), QString::fromLatin1(cards[r - 1].barcode));
        EXPECT_EQ(w->vsInfo->text(r, 2), QString::fromUtf8(cards[r - 1].state));
        EXPECT_EQ(fore(w, r, 2), cards[r - 1].colour);
        EXPECT_EQ(w->vsInfo->text(r, 6), QString::fromLatin1(cards[r - 1].charge));
        // Deposit and debt belong to the reader, not to the card, so the same 12.00 and .00 stand
        // on every card's row.
        EXPECT_EQ(w->vsInfo->text(r, 7), QStringLiteral("12.00"));
        EXPECT_EQ(w->vsInfo->text(r, 8), QStringLiteral(".00"));
    }
    EXPECT_EQ(w->vsInfo->text(0, 0), QStringLiteral("4"));

    show(QStringLiteral("Deposit"));
    // payment_flag picks the column of the amount: 1 puts it in column 3 and 0 in column 4. The
    // amount loses its sign, so -20 shows as 20.00. In the third row flag 2 fits neither column
    // and both stay empty, as do the names of the item Q and the type 9.
    EXPECT_EQ(row(w, 1), (QStringList{"1", "加工费1", "2024-03-05 14:20:00", "20.00", "", "刷卡", "", "", ""}));
    EXPECT_EQ(row(w, 2), (QStringList{"2", "预付款", "2024-03-04 ", "", "5.00", "现金", "", "", ""}));
    EXPECT_EQ(row(w, 3), (QStringList{"3", "", "2024-03-03 ", "", "", "", "", "", ""}));

    show(QStringLiteral("Limit"));
    EXPECT_EQ(column(w, 3), (QStringList{"D0001", "D0002"}));  // the row without its other reader is not listed
    // limit_flag 1 gives 有效 in red, 0 gives 完成 in black.
    EXPECT_EQ(column(w, 1), (QStringList{"有效", "完成"}));
    EXPECT_EQ(fore(w, 1, 1), kRed);
    EXPECT_EQ(fore(w, 2, 1), kBlack);
    EXPECT_EQ(w->vsInfo->text(1, 2), QStringLiteral("XX"));  // a type the cache lacks: its code
    EXPECT_EQ(w->vsInfo->text(1, 10), QStringLiteral("2024-04-01 10:00:00"));

    show(QStringLiteral("Credit"));
    w->dtpFrom->setDate(QDate(2024, 1, 1));
    w->dtpTo->setDate(QDate(2024, 1, 31));
    w->cmdRefresh_Click();
    // Both ends of the range count as whole days: 23:59:59 on 31 January is in, 00:00:00 on 1
    // February is out. The NOTYPE row of 15 January lies inside the range but has no credit type
    // to join, so it is not listed. Newest first leaves 2, then 1.
    EXPECT_EQ(column(w, 3), (QStringList{"2", "1"}));
    EXPECT_EQ(w->vsInfo->text(1, 5), QStringLiteral("2024-01-31 23:59:59"));
    EXPECT_EQ(w->vsInfo->text(0, 0), QStringLiteral("2"));
    w->dtpFrom->setDate(QDate(2023, 1, 1));
    w->dtpTo->setDate(QDate(2023, 1, 31));
    w->cmdRefresh_Click();
    EXPECT_EQ(w->vsInfo->rows(), 1);
    // With no rows the corner is empty rather than 0.
    EXPECT_EQ(w->vsInfo->text(0, 0), QString());

    // a type without its row: the caption row alone
    exec(QStringLiteral("insert into reader_type (redr_type_code, redr_type_name) values ('ZT', 'x');"
                        "update reader set redr_type_code = 'ZT' where cert_id = 'D0046';"
                        "delete from reader_type where redr_type_code = 'ZT'"));
    show(QStringLiteral("BaseAuth"));
    EXPECT_EQ(w->vsInfo->rows(), 1);
    EXPECT_EQ(w->vsInfo->text(0, 1), QStringLiteral("读者类型"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
}

TEST_F(ReaderTabs, BaseAuthAndThePersonalColumnsOfTheRecord)
{
    exec(QStringLiteral("insert into reader_cert (redr_cert_id, cert_id, cert_flag, oper_date) values "
                        "('R8300046', 'D0046', '3', '2099-01-0109:00:00')"));
    frmRedrInfo *w = show(QStringLiteral("BaseAuth"));
    ASSERT_EQ(w->vsInfo->rows(), 2);
    EXPECT_EQ(w->vsInfo->text(1, 1), scalar(QStringLiteral("select redr_type_name from reader_type t, reader r "
                                                           "where r.redr_type_code = t.redr_type_code and cert_id = 'D0046'")));
    const QString check = scalar(QStringLiteral("select chk_validity_period from reader_type t, reader r "
                                                 "where r.redr_type_code = t.redr_type_code and cert_id = 'D0046'"));
    // Only the value 1 reads 是; anything else reads 否.
    EXPECT_EQ(w->vsInfo->text(1, 9), check == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否"));

    const QString idCard = scalar(QStringLiteral("select id_card from reader where cert_id = 'D0046'"));
    const QString mobile = scalar(QStringLiteral("select mobile from reader where cert_id = 'D0046'"));
    // The right 4097 decides whether the id card and the mobile number are readable. Without it
    // each is replaced by as many stars as it has characters, so the length still shows. The
    // rights are set before the tab is loaded because the masking happens during the fill.
    for (bool entitled : {false, true}) {
        SCOPED_TRACE(entitled);
        if (entitled)
            setRights({"4097"});
        else
            setRights({"4000"});
        show(QStringLiteral("PartInfo"));
        ASSERT_EQ(w->vsInfo->rows(), 2);
        EXPECT_EQ(w->vsInfo->text(1, 1), QStringLiteral("R8000046"));  // the valid card, not the newer stopped one
        EXPECT_EQ(w->vsInfo->text(1, 4), entitled ? idCard : QString(idCard.size(), QLatin1Char('*')));
        EXPECT_EQ(w->vsInfo->text(1, 19), entitled ? mobile : QString(mobile.size(), QLatin1Char('*')));
        // These columns start hidden with or without the right; the right changes their text, not
        // their visibility.
        for (int c : {4, 18, 19, 24, 36})
            EXPECT_TRUE(w->vsInfo->colHidden(c)) << c;
        // Column 4 was hidden a moment ago on the same grid. It has to be visible again here, so
        // one tab's hidden columns must not carry over to the next. Leaving 详细信息 also makes the
        // second pass load it afresh.
        show(QStringLiteral("CertInfo"));
        EXPECT_FALSE(w->vsInfo->colHidden(4));
    }
}

// 证件挂失 lists the reports of every card of the reader, newest first, the dates cut to the day and
// whether each loss is lifted; 详细信息 names the sex and the department.
TEST_F(ReaderTabs, LostCardsAndTheNamedColumnsOfTheRecord)
{
    // Two cards of D0046 have reports, three in all, and the fourth report belongs to a card of
    // another reader and must stay out. Among the flags only 1 means that the loss still stands;
    // both 0 and the odd X read as lifted.
    exec(QStringLiteral(
        "insert into reader_cert (redr_cert_id, cert_id, cert_flag, oper_date) values "
        "('R8200046', 'D0046', '2', '2024-02-0109:00:00');"
        "insert into cert_loss (redr_cert_id, lose_date, solv_date, cert_lose_flag, resp_wkr, remark) values "
        "('R8000046', '2024-01-0509:30:00', '2024-01-2010:00:00', '0', '0001', '找回'),"
        "('R8200046', '2024-03-0108:00:00', NULL, '1', '0002', '读者报失'),"
        "('R8000046', '2023-06-0112:00:00', '2023-06-02', 'X', NULL, NULL),"
        "('R0000005', '2024-04-0100:00:00', NULL, '1', '0001', '别人的')"));
    frmRedrInfo *w = show(QStringLiteral("CertLost"));
    // Leaves out the running number and keeps the six columns behind it.
    const auto cells = [w](int r) { return row(w, r).mid(1, 6); };
    ASSERT_EQ(w->vsInfo->rows(), 4);
    EXPECT_EQ(cells(1), (QStringList{"R8200046", "2024-03-01", "", "否", "0002", "读者报失"}));
    EXPECT_EQ(cells(2), (QStringList{"R8000046", "2024-01-05", "2024-01-20", "是", "0001", "找回"}));
    EXPECT_EQ(cells(3), (QStringList{"R8000046", "2023-06-01", "2023-06-02", "是", "", ""}));
    EXPECT_EQ(testsupport::boxTexts(), QStringList());

    const QString department = scalar(QStringLiteral("select dep_name from department where dep_id = '002'"));
    ASSERT_FALSE(department.isEmpty());
    // The values are SQL literals with their own quotes, so that NULL can be passed bare. Only M
    // shows as 男; F, an unknown letter and NULL all show as 女.
    const struct {
        const char *sex, *depId;
        QString sexShown, depShown;
    } records[] = {
        {"'M'", "'002'", QStringLiteral("男"), department},
        {"'F'", "'002'", QStringLiteral("女"), department},
        {"'X'", "'ZZ9'", QStringLiteral("女"), QStringLiteral("ZZ9")},  // a department the codes lack: its code
        {"NULL", "NULL", QStringLiteral("女"), QString()},
    };
    for (const auto &r : records) {
        SCOPED_TRACE(r.sex);
        exec(QStringLiteral("update reader set sex = %1, r_dep_id = %2 where cert_id = 'D0046'")
                 .arg(QLatin1String(r.sex), QLatin1String(r.depId)));
        // From the second record on this tab is already in front, so show() reloads it through the
        // click handler and picks up the update above.
        show(QStringLiteral("PartInfo"));
        ASSERT_EQ(w->vsInfo->rows(), 2);
        EXPECT_EQ(w->vsInfo->text(0, 6), QStringLiteral("性别"));
        EXPECT_EQ(w->vsInfo->text(1, 6), r.sexShown);
        EXPECT_EQ(w->vsInfo->text(0, 15), QStringLiteral("系别"));
        EXPECT_EQ(w->vsInfo->text(1, 15), r.depShown);
    }
}

TEST_F(ReaderTabs, LoansHistoryAndTheBackup)
{
    // The lend dates fall from April to January in the order of m_props, so a list with the newest
    // loan first must equal m_props as it stands.
    exec(QStringLiteral("insert into lend_lst (prop_no, cert_id, lend_date, norm_ret_date, rule_no_f, pda_flag) values "
                        "('%1', 'D0046', '2024-04-0109:30:00', '2024-05-01', '0000000001', '0'),"
                        "('%2', 'D0046', '2024-03-0109:30:00', '2024-04-30', '0000000001', '0'),"
                        "('%3', 'D0046', '2024-02-0109:30:00', '2024-05-0111:00:00', '0000000003', '0'),"
                        "('%4', 'D0046', '2024-01-0109:30:00', '2099-01-01', '0000000001', '1')")
             .arg(m_props[0], m_props[1], m_props[2], m_props[3]));
    frmRedrInfo *w = show(QStringLiteral("LendInfo"));
    ASSERT_EQ(w->vsInfo->rows(), 5);
    EXPECT_EQ(column(w, 2), m_props);
    EXPECT_EQ(w->vsInfo->text(1, 6), QStringLiteral("2024-04-01 09:30:00"));
    EXPECT_EQ(w->vsInfo->text(1, 7), QStringLiteral("2024-05-01"));
    EXPECT_FALSE(w->vsInfo->text(1, 4).isEmpty());  // the title from the brief records
    // Against noon on 2024-05-01, a loan due that day is still in time and black, and one due on
    // 30 April is red. The third is due the same day at 11:00 under rule 0000000003, which counts
    // in hours, so it is one hour late and red. The last is due in 2099.
    const qint64 expected[] = {kBlack, kRed, kRed, kBlack};
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(fore(w, r, 0), expected[r - 1]) << r;
    // The background is independent of the overdue colour: it marks the row whose pda_flag is 1.
    EXPECT_EQ(back(w, 4, 0), kPaleYellow);
    EXPECT_EQ(back(w, 1, 0), kWhite);

    exec(QStringLiteral("insert into lend_hist (cert_id_f, prop_no_f, lend_date, ret_date, excd_days) values "
                        "('D0046', '%1', '2024-01-0110:00:00', '2024-02-1010:00:00', 0),"
                        "('D0046', '%1', '2024-01-3110:00:00', '2024-01-3116:00:00', 3),"
                        "('D0046', '%1', '2024-02-0110:00:00', '2024-02-0510:00:00', 0),"
                        "('D0046', '%1', '2024-01-0510:00:00', NULL, 0);"
                        "insert into lend_hist_bak (cert_id_f, prop_no_f, lend_date, ret_date, excd_days) values "
                        "('D0046', '%1', '2020-01-0110:00:00', '2020-01-0210:00:00', 0),"
                        "('D0046', '%1', '2020-02-0110:00:00', '2020-02-0210:00:00', 0)")
             .arg(m_props[0]));
    // With the first choice in cboLend the range applies to the lend date. January takes the loans
    // of the 1st and the 31st, oldest first, and leaves out that of 1 February. The loan of 5
    // January has no return date and is not listed either.
    show(QStringLiteral("LendHistoryInfo"));
    w->dtpFrom->setDate(QDate(2024, 1, 1));
    w->dtpTo->setDate(QDate(2024, 1, 31));
    w->cmdRefresh_Click();
    EXPECT_EQ(column(w, 6), (QStringList{"2024-01-01 10:00:00", "2024-01-31 10:00:00"}));
    EXPECT_EQ(fore(w, 1, 1), kBlack);
    // Red comes from excd_days, which is 3 for this loan and 0 for the other.
    EXPECT_EQ(fore(w, 2, 1), kRed);
    // The second choice applies the same range to the return date. Only the loan returned on 31
    // January stays, since the others came back in February.
    w->cboLend->setCurrentIndex(1);
    w->cmdRefresh_Click();
    EXPECT_EQ(column(w, 7), QStringList{QStringLiteral("2024-01-31 16:00:00")});

    // the backup appends once per selection of the tab, its numbers after the history's
    w->cboLend->setCurrentIndex(0);
    w->cmdRefresh_Click();
    ASSERT_EQ(w->vsInfo->text(0, 0), QStringLiteral("2"));
    w->BakSwitch();
    w->BakSwitch();
    // The caption, two history rows and two backup rows make 5, so the second switch added
    // nothing. The backup rows are from 2020 while the range is January 2024: the range does not
    // limit them.
    EXPECT_EQ(w->vsInfo->rows(), 5);
    EXPECT_EQ(column(w, 0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(w->vsInfo->text(0, 0), QStringLiteral("4"));
    show(QStringLiteral("LendInfo"));
    show(QStringLiteral("LendHistoryInfo"));  // the preset range of five years ends on the server's day
    // Counted instead of fixed, because the preset range lets in other history rows than January
    // did. Leaving the tab and coming back allows the backup to be added once more.
    const int before = w->vsInfo->rows();
    w->BakSwitch();
    EXPECT_EQ(w->vsInfo->rows(), before + 2);
}

TEST_F(ReaderTabs, ViolationsAndFines)
{
    // The two tables use their flags in opposite senses. In reader_volt_lst 0 means dealt with,
    // shown as 已处理 in navy; in exceed_fine_lst 0 means open, shown as 未处理 in red.
    exec(QStringLiteral("insert into reader_volt_lst (cert_id, punish_date, volt_code, prop_no, volt_deal_flag, fine_date) values "
                        "('D0046', '2024-03-0110:00:00', 'ZZ', NULL, '0', ''),"
                        "('D0046', '2024-02-0110:00:00', 'ZZ', '%1', '8', '2024-02-0211:00:00');"
                        "insert into exceed_fine_lst (cert_id, prop_no, lend_date, ret_date, time_unit, fine_amt, "
                        "real_fine_amt, debt_deal_flag) values "
                        "('D0046', '%1', '2024-01-0110:00:00', '2024-01-2010:00:00', 'H', 2, -1, '1'),"
                        "('D0046', '%1', '2024-02-0110:00:00', '2024-02-2010:00:00', 'D', 1.5, 0, '0')")
             .arg(m_props[0]));
    frmRedrInfo *w = show(QStringLiteral("VoltInfo"));
    ASSERT_EQ(w->vsInfo->rows(), 3);
    // A violation without a copy leaves the five columns of the copy empty but keeps its row.
    EXPECT_EQ(row(w, 1).mid(1, 5), QStringList(5, QString()));
    EXPECT_EQ(w->vsInfo->text(1, 6), QStringLiteral("ZZ"));
    // The code has no name on file, so the code itself is shown.
    EXPECT_EQ(w->vsInfo->text(1, 11), QStringLiteral(" "));
    // An empty fine date still gets the blank that goes between date and time, so the cell holds
    // one blank and not an empty text.
    EXPECT_EQ(w->vsInfo->text(1, 13), QStringLiteral("已处理"));
    EXPECT_EQ(fore(w, 1, 1), kNavy);
    EXPECT_EQ(w->vsInfo->text(2, 2), m_props[0]);
    EXPECT_FALSE(w->vsInfo->text(2, 4).isEmpty());
    EXPECT_EQ(w->vsInfo->text(2, 13), QString());
    EXPECT_EQ(fore(w, 2, 1), kRed);

    show(QStringLiteral("ExceedInfo"));
    ASSERT_EQ(w->vsInfo->rows(), 3);  // no history row: each fine once
    // The later fine comes first, so row 1 is the second one inserted. time_unit only picks the
    // word behind the number: D gives 天 and H gives 小时.
    EXPECT_EQ(w->vsInfo->text(1, 10), QStringLiteral("0天"));
    EXPECT_EQ(w->vsInfo->text(1, 11), QStringLiteral("1.50"));
    EXPECT_EQ(w->vsInfo->text(1, 19), QStringLiteral("未处理"));
    EXPECT_EQ(fore(w, 1, 1), kRed);
    EXPECT_EQ(back(w, 1, 1), kWhite);
    EXPECT_EQ(w->vsInfo->text(2, 10), QStringLiteral("0小时"));
    EXPECT_EQ(w->vsInfo->text(2, 12), QStringLiteral("-1.00"));
    // The pink background goes with the negative real_fine_amt, here -1, while the text colour
    // still follows the debt flag.
    EXPECT_EQ(back(w, 2, 1), kPink);
    EXPECT_NE(back(w, 2, 0), kPink);  // column 0 keeps the operator's mark
    EXPECT_EQ(fore(w, 2, 1), kNavy);
}

TEST_F(ReaderTabs, QueuePlacesAndArrivals)
{
    // Reservation 5 has two earlier ones at L9: number 1, which has expired, and number 3, which
    // has flag 2. It is shown in place 2, so just one of them counts as being ahead. Number 8 is
    // alone at L7 and gets place 1. The cancelled 7 and the expired 6 get no place.
    const QString callNo = scalar(QStringLiteral("select call_no from call_no_lst order by call_no limit 1"));
    // location L9 holds no other reservation of the title
    exec(QStringLiteral("insert into preg_lst (preg_no, call_no, location, cert_id, preg_date, preg_end_date, preg_flag) values "
                        "(1, '%1', 'L9', 'D0001', '2024-01-01', '2024-04-30', '0'),"
                        "(3, '%1', 'L9', 'D0002', '2024-01-02', '2024-05-10', '2'),"
                        "(5, '%1', 'L9', 'D0046', '2024-01-03', '2024-05-10', '0'),"
                        "(6, '%1', 'L8', 'D0046', '2024-01-04', '2024-04-30', '0'),"
                        "(7, '%1', 'L8', 'D0046', '2024-01-05', '2024-04-30', '2'),"
                        "(8, '%1', 'L7', 'D0046', '2024-01-06', '2024-05-01', '4');"
                        "insert into preg_arri_lst (prop_no, cert_id, preg_arri_date, keep_end_date, take_flag, "
                        "pregarri_deal_flag) values ('%2', 'D0046', '2024-04-2010:00:00', '2024-04-30', NULL, '0'),"
                        "('%3', 'D0046', '2024-04-1910:00:00', '2024-04-30', '1', '1')")
             .arg(callNo, m_props[0], m_props[1]));
    frmRedrInfo *w = show(QStringLiteral("PregInfo"));
    ASSERT_EQ(w->vsInfo->rows(), 5);
    // newest first: 8 (end today), 7 and 6 (ended yesterday), 5
    EXPECT_EQ(column(w, 8), (QStringList{"1", "", "", "2"}));
    // Flag 2 reads 取消 and 0 reads 申请中; 4 has no name and is shown as it is.
    EXPECT_EQ(column(w, 11), (QStringList{"4", "取消", "申请中", "申请中"}));
    // An end date equal to the server's day has not passed yet, so this row stays black.
    EXPECT_EQ(fore(w, 1, 1), kBlack);
    // Ended on 30 April just like the row below it, but cancelled: it gets the cream background
    // instead of the red text.
    EXPECT_EQ(fore(w, 2, 1), kBlack);
    EXPECT_EQ(back(w, 2, 1), kCream);
    EXPECT_EQ(fore(w, 3, 1), kRed);
    EXPECT_EQ(fore(w, 4, 1), kBlack);
    EXPECT_EQ(w->vsInfo->text(4, 4), QStringLiteral("L9"));

    show(QStringLiteral("PregArriInfo"));
    ASSERT_EQ(w->vsInfo->rows(), 3);
    EXPECT_EQ(column(w, 14), (QStringList{"已到馆", "运送中"}));
    EXPECT_EQ(column(w, 15), (QStringList{"待借", "已借出"}));
    // Both copies were kept until 30 April. Only the one still waiting turns red; the one already
    // taken stays black on light blue.
    EXPECT_EQ(fore(w, 1, 1), kRed);
    EXPECT_EQ(fore(w, 2, 1), kBlack);
    EXPECT_EQ(back(w, 2, 1), kLightBlue);
}

TEST_F(ReaderTabs, TitleAndAuthorComeFromTheRecordNotFromItsBriefColumns)
{
    using marctest::iso2709;
    using marctest::sub;
    // Records of the test's own, whose brief columns say otherwise: a Chinese one, an English one, and
    // one whose text is gone.
    const struct {
        const char *recNo, *type;
        QString text;
    } records[] = {
        {"RT00000001", "C", iso2709({{"001", "RT00000001"}, {"200", "1 " + sub('a', "海图") + sub('e', "一册") + sub('f', "胡明")}})},
        {"RT00000002", "U",
         iso2709({{"001", "RT00000002"}, {"100", "1 " + sub('a', "Hu, Ming")}, {"245", "10" + sub('a', "Sea charts") + sub('b', "a survey")}})},
    };
    for (const auto &r : records)
        exec(QStringLiteral("insert into marc (marc_rec_no, marc_type, doc_type_code, m_title, m_author) values "
                            "('%1', '%2', '01', '简表题名', '简表作者');"
                            "insert into marc_data (marc_rec_no, data_serial, marc01) values ('%1', 1, %3)")
                 .arg(QLatin1String(r.recNo), QLatin1String(r.type), basLibCommon::SqlStr(r.text)));
    // The third record gets its brief row but no text in marc_data. In every table the dates fall
    // from RTP1 over RTP2 to RTP9, so all seven tabs list the copies in the same order and can
    // share one pair of expected lists.
    exec(QStringLiteral(
        "insert into marc (marc_rec_no, marc_type, doc_type_code, m_title, m_author) values "
        "('RT00000009', 'C', '01', '简表题名', '简表作者');"
        "insert into call_no_lst (call_no, marc_rec_no) values ('RT/1', 'RT00000001'), ('RT/2', 'RT00000002'), "
        "('RT/9', 'RT00000009');"
        "insert into item (prop_no, bar_code, call_no, marc_rec_no, location) values "
        "('RTP1', 'RTB1', 'RT/1', 'RT00000001', 'L9'), ('RTP2', 'RTB2', 'RT/2', 'RT00000002', 'L9'), "
        "('RTP9', 'RTB9', 'RT/9', 'RT00000009', 'L9');"
        "insert into lost_recoup_lst (prop_no, cert_id, recoup_date, recoup_type) values "
        "('RTP1', 'D0046', '2024-03-01', '1'), ('RTP2', 'D0046', '2024-02-01', '1'), ('RTP9', 'D0046', '2024-01-01', '1');"
        "insert into reader_volt_lst (cert_id, punish_date, volt_code, prop_no, volt_deal_flag) values "
        "('D0046', '2024-03-0110:00:00', 'ZZ', 'RTP1', '0'), ('D0046', '2024-02-0110:00:00', 'ZZ', 'RTP2', '0'),"
        "('D0046', '2024-01-0110:00:00', 'ZZ', 'RTP9', '0');"
        "insert into exceed_fine_lst (cert_id, prop_no, lend_date, ret_date, fine_amt, real_fine_amt, debt_deal_flag) values "
        "('D0046', 'RTP1', '2024-01-0110:00:00', '2024-03-2010:00:00', 1, 0, '0'),"
        "('D0046', 'RTP2', '2024-01-0110:00:00', '2024-02-2010:00:00', 1, 0, '0'),"
        "('D0046', 'RTP9', '2024-01-0110:00:00', '2024-01-2010:00:00', 1, 0, '0');"
        "insert into preg_lst (preg_no, call_no, location, cert_id, preg_date, preg_end_date, preg_flag) values "
        "(1, 'RT/1', 'L9', 'D0046', '2024-01-03', '2024-05-10', '0'), (2, 'RT/2', 'L9', 'D0046', '2024-01-02', '2024-05-10', '0'),"
        "(3, 'RT/9', 'L9', 'D0046', '2024-01-01', '2024-05-10', '0');"
        "insert into relegate_lst (relegate_no, call_no, location, cert_id, relegate_date, relegate_end_date, relegate_flag) "
        "values (1, 'RT/1', 'L9', 'D0046', '2024-01-03', '2024-05-10', '0'), "
        "(2, 'RT/2', 'L9', 'D0046', '2024-01-02', '2024-05-10', '0'), (3, 'RT/9', 'L9', 'D0046', '2024-01-01', '2024-05-10', '0');"
        "insert into preg_arri_lst (prop_no, cert_id, preg_arri_date, keep_end_date, pregarri_deal_flag) values "
        "('RTP1', 'D0046', '2024-04-2010:00:00', '2024-04-30', '0'), ('RTP2', 'D0046', '2024-04-1910:00:00', '2024-04-30', '0'),"
        "('RTP9', 'D0046', '2024-04-1810:00:00', '2024-04-30', '0');"
        "insert into relegate_arri_lst (cert_id, prop_no, relegate_arri_date) values "
        "('D0046', 'RTP1', '2024-04-2010:00:00'), ('D0046', 'RTP2', '2024-04-1910:00:00'), "
        "('D0046', 'RTP9', '2024-04-1810:00:00')"));
    // For the C record the title is subfields a and e of field 200 joined by a colon, and the
    // author is its subfield f. For the U record, a and b of field 245 are joined by a blank and
    // the author comes from field 100. The record without a text gives two empty cells, not the
    // brief columns.
    const QStringList titles{"海图:一册", "Sea charts a survey", ""}, authors{"胡明", "Hu, Ming", ""};
    const struct {
        const char *key;
        int titleCol;
    } tabs[] = {{"LostInfo", 4}, {"VoltInfo", 4},     {"ExceedInfo", 4},  {"PregInfo", 2},
                {"ReleInfo", 2}, {"PregArriInfo", 4}, {"ReleArriInfo", 4}};
    for (const auto &t : tabs) {
        SCOPED_TRACE(t.key);
        // Made anew for each tab and before show(), so the counts below cover the statements of
        // this one fill.
        testsupport::TripLog trips;
        frmRedrInfo *w = show(QString::fromLatin1(t.key));
        ASSERT_EQ(w->vsInfo->rows(), 4);
        // The author is always the column after the title, so one column number per tab is enough.
        EXPECT_EQ(column(w, t.titleCol), titles);
        EXPECT_EQ(column(w, t.titleCol + 1), authors);
        // the records of the fill read together, none of them again on its own
        EXPECT_EQ(trips.of("FROM marc_data WHERE marc_rec_no IN").size(), 1) << trips.layout();
        EXPECT_EQ(trips.of("marc_rec_no='RT00000001'"), QList<long>()) << trips.layout();
        EXPECT_EQ(trips.of("marc_rec_no='RT00000002'"), QList<long>()) << trips.layout();
    }
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
}

// The record table gone under a fill whose titles come from the records: one error box, whichever
// way the texts are stored, no read after the failed one, and the rows stay with empty titles.
TEST_F(ReaderTabs, ARecordTableGoneUnderATitleFillIsReportedOnceAndTheRowsStay)
{
    exec(QStringLiteral("insert into lost_recoup_lst (prop_no, cert_id, recoup_date, recoup_type) values "
                        "('%1', 'D0046', '2024-03-01', '1'), ('%2', 'D0046', '2024-02-01', '1'), ('%3', 'D0046', '2024-01-01', '1');"
                        "insert into preg_arri_lst (prop_no, cert_id, preg_arri_date, keep_end_date, pregarri_deal_flag) values "
                        "('%1', 'D0046', '2024-04-2010:00:00', '2024-04-30', '0'), ('%2', 'D0046', '2024-04-1910:00:00', "
                        "'2024-04-30', '0'), ('%3', 'D0046', '2024-04-1810:00:00', '2024-04-30', '0')")
             .arg(m_props[0], m_props[1], m_props[2]));
    const QStringList props = m_props.mid(0, 3);
    const struct {
        const char *key;
        int titleCol, propCol;
    } tabs[] = {{"LostInfo", 4, 2}, {"PregArriInfo", 4, 2}};
    // The setting is global. The guard puts it back even when an ASSERT leaves the function early,
    // so later tests do not run with short texts.
    auto plain = qScopeGuard([] { basLibCommon::gblnMarc03Short = false; });
    m_window = open(QStringLiteral("D0046"));  // its first tab reads the brief records before the table goes
    for (const bool shortTexts : {false, true})
        for (const auto &t : tabs) {
            SCOPED_TRACE(std::string(t.key) + (shortTexts ? " short" : " plain"));
            basLibCommon::gblnMarc03Short = shortTexts;
            exec(QStringLiteral("alter table marc rename to marc_gone"));
            platform::seam::clear();
            testsupport::TripLog trips;
            frmRedrInfo *w = show(QString::fromLatin1(t.key));
            // Stops the log before the checks and the repair below send statements of their own.
            trips.stop();
            ASSERT_EQ(testsupport::boxTexts().size(), 1) << trips.layout();
            EXPECT_EQ(basLibCommon::gudtDbError.ErrKind, 0) << "no failure left pending for the next report";
            // read one by one only where the texts are short, and no further read after the first failed
            EXPECT_EQ(trips.of("FROM marc WHERE marc_rec_no=").size(), shortTexts ? 1 : 0) << trips.layout();
            ASSERT_EQ(w->vsInfo->rows(), 4);
            // The failure costs only the titles: the rows come from the tab's own statement, which
            // ran before the records were asked for.
            EXPECT_EQ(column(w, t.propCol), props);
            EXPECT_EQ(column(w, t.titleCol), QStringList(3, QString()));

            // The table has to be back before the same tab is loaded again. The box count staying
            // at 1 shows that the reload reports nothing new.
            exec(QStringLiteral("alter table marc_gone rename to marc"));
            show(QString::fromLatin1(t.key));
            EXPECT_EQ(testsupport::boxTexts().size(), 1);
            // No title may stay empty now, so the failed read must not be remembered as a record
            // without a title.
            EXPECT_FALSE(column(w, t.titleCol).contains(QString()));
        }
}

TEST_F(ReaderTabs, ShelvesSuggestionsVisitsAndRules)
{
    exec(QStringLiteral(
        "insert into virtual_shelf_class (class_id, class_name, user_id) values ('T1', 'A', 'D0046'), ('T2', 'B', 'D0046'),"
        "('T3', 'empty', 'D0046');"
        "insert into virtual_shelf_book (class_id, m_title, in_date) values ('T1', 'a1', '2024-01-01'), ('T1', 'a2', '2024-01-02'),"
        "('T1', 'a3', '2024-01-03'), ('T2', 'b1', '2024-01-01'), ('T2', 'b2', '2024-01-02'), ('T2', 'b3', '2024-01-03');"
        "insert into suggest (cert_id, m_title, sug_date, repeat_flag, order_flag, dc_reply_flag) values "
        "('D0046', 's1', '2024-03-03', 0, '0', 1), ('D0046', 's2', '2024-03-02', 0, '0', 0), ('D0046', 's3', '2024-03-01', 0, '4', 0);"
        "insert into recm_doc (cert_id, m_title, recm_date, repeat_flag, order_reply_flag, dc_reply_flag) values "
        "('D0046', 'r1', '2024-02-01', 0, '3', 0);"
        "insert into reader_stat (cert_id, read_date_time, location_f) values ('D0046', '2024-03-0210:00:00', 'ZZ');"
        "insert into reader_book_stat (cert_id, prop_no, date_time, location_f) values ('D0046', 'P1', '2024-03-0110:00:00', 'ZZ')"));
    frmRedrInfo *w = show(QStringLiteral("Class"));
    // The numbers run on across the shelves and do not start again at the second one. The shelf T3
    // has no books and adds no row.
    EXPECT_EQ(column(w, 0), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(column(w, 3), (QStringList{"a1", "a2", "a3", "b1", "b2", "b3"}));

    show(QStringLiteral("Suggest"));
    EXPECT_EQ(column(w, 1), (QStringList{"s1", "s2", "s3", "r1"}));
    // The first row has a dc_reply_flag of 1 and reads 已典藏, the second has no reply at all and
    // reads 待处理. Order flag 4 shows no text, and 3 on the recommendation shows 退订. Suggestions and
    // recommendations share the list.
    EXPECT_EQ(column(w, 5), (QStringList{"已典藏", "待处理", "", "退订"}));
    // Only the row still waiting is red, and its number in column 0 stays black.
    EXPECT_EQ(fore(w, 2, 1), kRed);
    EXPECT_EQ(fore(w, 2, 0), kBlack);
    EXPECT_EQ(fore(w, 1, 1), kBlack);

    show(QStringLiteral("ReadStat"));
    // Visits and registered books come from two tables and are merged with the newest first. This
    // tab shows the time as stored, without the added blank, and the unknown location ZZ by its
    // code.
    EXPECT_EQ(row(w, 1), (QStringList{"1", "读者登到", "", "2024-03-0210:00:00", "ZZ", ""}));
    EXPECT_EQ(row(w, 2).mid(1, 2), (QStringList{"读者图书登记", "P1"}));

    // The rule choice by type and department, each fixture row marked by its location pattern.
    exec(QStringLiteral("insert into reader_type (redr_type_code, redr_type_name) values ('1', 'one');"
                        "insert into rule_comp (no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c, r_dep_id) values "
                        "(9001, '0000000001', 'Tstar', '*', '*', ''), (9002, '0000000003', 'T01', '*', '01', '*'),"
                        "(9003, '0000000001', 'T0102', '*', '01,02', NULL), (9004, '0000000001', 'T101', '*', '101', '*'),"
                        "(9005, '0000000001', 'T1', '*', '1', '*'), (9006, '0000000001', 'T012', '*', '012', '*'),"
                        "(9007, '0000000001', 'Tempty', '*', '', '*'), (9008, 'NORULE', 'Tnorule', '*', '*', '*')"));
    // The rules and codes are looked up in caches, so they are loaded again before a window is
    // opened on the new rows.
    reloadCaches();
    // Opens a window on the given reader and returns the marks of the rules listed. The rules of
    // the demo data are dropped: a fixture rule is known by its T, and the one whose rule is
    // missing by its empty rule number in column 4.
    auto fitting = [&](const QString &cert) {
        m_window = nullptr;
        frmRedrInfo *v = show(QStringLiteral("Rule"), cert);
        QStringList marks;
        for (int r = 1; r < v->vsInfo->rows(); ++r)
            if (v->vsInfo->text(r, 1).startsWith(u'T') || v->vsInfo->text(r, 4).isEmpty())
                marks << v->vsInfo->text(r, 1);
        return marks;
    };
    // The expected list below holds only for a reader of type 01.
    ASSERT_EQ(scalar(QStringLiteral("select redr_type_code from reader where cert_id = 'D0001'")), QStringLiteral("01"));
    EXPECT_EQ(fitting(QStringLiteral("D0001")), (QStringList{"", "T0102", "T01", "Tstar"}));  // the rule the cache lacks: an empty row
    frmRedrInfo *v = m_window;
    // column() leaves out the caption row, so 1 is added to get back to the grid row. A missing
    // T01 would give -1 + 1 = 0, the caption row, and the next checks would fail.
    const int t01 = int(column(v, 1).indexOf(QStringLiteral("T01"))) + 1;
    EXPECT_EQ(v->vsInfo->text(t01, 6), QStringLiteral("小时"));
    EXPECT_EQ(v->vsInfo->text(t01, 4), QStringLiteral("0000000003"));
    exec(QStringLiteral("update reader set redr_type_code = '1' where cert_id = 'D0046'"));
    // The type list is compared by whole codes. Type 01 fits 01, the list 01,02 and the star, but
    // not 101, 1 or 012; type 1 fits 1 and the star, but not 01. An empty type list fits nobody,
    // while an empty or NULL department is no limit. The rows come by falling no.
    EXPECT_EQ(fitting(QStringLiteral("D0046")), (QStringList{"", "T1", "Tstar"}));
    m_window->m_strCertId = QStringLiteral("NOBODY");  // a reader no longer on file fits nothing
    show(QStringLiteral("Rule"));
    EXPECT_EQ(m_window->vsInfo->rows(), 1);
}

TEST_F(ReaderTabs, EveryTabOfAReaderWithRowsLoadsAndCountsThem)
{
    // Stored in m_window as well, so the show() calls further down use this window and do not open
    // one on D0046.
    frmRedrInfo *w = m_window = open(QStringLiteral("D0001"));
    for (int i = 0; i < w->tbsRedrInfo->count(); ++i) {
        w->tbsRedrInfo->setCurrentIndex(i);
        SCOPED_TRACE(w->selectedKey().toStdString());
        const int rows = w->vsInfo->rows();
        // The rule for every tab: the corner holds the number of rows without the caption row, or
        // nothing when there are none.
        EXPECT_EQ(w->vsInfo->text(0, 0), rows > 1 ? QString::number(rows - 1) : QString());
    }
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
    // D0001 has loans, a reservation, a violation, a shelf and a suggestion
    for (const char *key : {"LendInfo", "PregInfo", "VoltInfo", "Class", "Suggest", "CertInfo", "BaseAuth", "PartInfo"}) {
        show(QString::fromLatin1(key));
        EXPECT_GT(w->vsInfo->rows(), 1) << key;
    }
}

TEST_F(ReaderTabs, AFailedTabIsReportedAndTheNextOneStillLoads)
{
    // The statement does two jobs: it gives the 押金 tab a row with a date of only four characters,
    // and it takes away the table the Limit tab reads.
    exec(QStringLiteral("insert into deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, payment_money, "
                        "payment_type) values ('D0046', '0', '2024', '1', 5, '0');"
                        "alter table reader_limit rename to reader_limit_gone"));
    frmRedrInfo *w = show(QStringLiteral("Limit"));
    EXPECT_EQ(testsupport::boxTexts().size(), 1);
    // The failed tab is left with its captions only, so no rows of the tab shown before can be
    // taken for its own.
    EXPECT_EQ(w->vsInfo->rows(), 1);
    show(QStringLiteral("Deposit"));
    EXPECT_EQ(row(w, 1).mid(1, 3), (QStringList{"押金", "2024 ", "5.00"}));  // a date of four characters
    // Still the one box from before: the failure is not reported again by the next tab.
    EXPECT_EQ(testsupport::boxTexts().size(), 1);
}

TEST_F(ReaderTabs, ARefreshKeepsTheColumnsAsSetAndAFailedOneKeepsTheRows)
{
    exec(QStringLiteral("insert into reader_credit_type (credit_code, credit_name) values ('T1', '测试积分');"
                        "insert into reader_credit_detl (cert_id, credit_code, credit_num, credit_date) values "
                        "('D0046', 'T1', 1, '2024-01-0100:00:01'), ('D0046', 'T1', 2, '2024-01-3123:59:59'),"
                        "('D0046', 'T1', 3, '2024-02-0100:00:00')"));
    frmRedrInfo *w = show(QStringLiteral("Credit"));
    w->dtpFrom->setDate(QDate(2024, 1, 1));
    w->dtpTo->setDate(QDate(2024, 1, 31));
    w->cmdRefresh_Click();
    ASSERT_EQ(column(w, 3), (QStringList{"2", "1"}));
    // Hiding a column and changing a width are done by hand here, after the first fill, so that
    // both later refreshes have something they could undo.
    w->vsInfo->setColHidden(4, true);  // as the corner's chooser hides one
    w->vsInfo->setColWidth(2, 3000);

    exec(QStringLiteral("alter table reader_credit_detl rename to reader_credit_detl_gone"));
    // The range is widened before the refresh that fails. If the grid were emptied or filled in
    // part, the old rows 2 and 1 and the count of 2 would not survive.
    w->dtpTo->setDate(QDate(2024, 2, 29));
    w->cmdRefresh_Click();
    // Put back right after the click and before the checks; the next refresh needs the table.
    exec(QStringLiteral("alter table reader_credit_detl_gone rename to reader_credit_detl"));
    EXPECT_EQ(testsupport::boxTexts().size(), 1);
    EXPECT_EQ(column(w, 3), (QStringList{"2", "1"}));
    EXPECT_EQ(w->vsInfo->text(0, 0), QStringLiteral("2"));
    EXPECT_TRUE(w->vsInfo->colHidden(4));

    // The same refresh again, now with the table there: the range to the end of February adds the
    // third row, while the hidden column and the width stay as they were set.
    w->cmdRefresh_Click();
    EXPECT_EQ(column(w, 3), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(w->vsInfo->text(0, 0), QStringLiteral("3"));
    EXPECT_TRUE(w->vsInfo->colHidden(4));
    EXPECT_EQ(w->vsInfo->colWidth(2), 3000);
    EXPECT_EQ(w->vsInfo->text(0, 2), QStringLiteral("积分名称"));
}

// With the connection gone, a click on a loan or request tab, or on 刷新, asks once whether to reconnect:
// the tab reads the server's date and the brief records only once its statement has found rows.
TEST_F(ReaderTabs, WithTheConnectionGoneATabClickOrARefreshAsksToReconnectOnce)
{
    // Starts on a tab that is not in the list below, so the first click is a real change of tab.
    frmRedrInfo *w = show(QStringLiteral("BaseAuth"));
    w->show();
    QApplication::setActiveWindow(w);
    // Lets the window be laid out first, since the clicks go to the places tabRect() gives.
    QApplication::processEvents();
    const auto tabAt = [w](const char *key) {
        for (int i = 0; i < w->tbsRedrInfo->count(); ++i)
            if (w->tbsRedrInfo->tabData(i).toString() == QLatin1String(key))
                return w->tbsRedrInfo->tabRect(i).center();
        // A key without a tab is reported here, because the point returned would otherwise just
        // click somewhere else.
        ADD_FAILURE() << key;
        return QPoint();
    };
    // Ends the server process behind the program's own connection. The client side is not told; it
    // finds out with the next statement, which is the one a click sends.
    exec(QStringLiteral("select pg_terminate_backend(%1)").arg(PQbackendPID(basLibCommon::RawConnection())));
    const QString question = QStringLiteral("网络非正常中断，重新连接数据库？");
    // Each key differs from the one before, so every click changes the tab and loads it. LendInfo
    // stands at the end again to show that a tab met before the loss was noticed behaves the same
    // afterwards.
    for (const char *key : {"LendInfo", "LendHistoryInfo", "PregInfo", "ReleInfo", "PregArriInfo", "LendInfo"}) {
        SCOPED_TRACE(key);
        platform::seam::clear();
        platform::seam::queueBoxAnswer(2);  // no reconnection: the connection stays gone
        QTest::mouseClick(w->tbsRedrInfo, Qt::LeftButton, {}, tabAt(key));
        EXPECT_EQ(w->selectedKey(), QLatin1String(key));
        // The whole list is compared, so a second question from a later read in the same fill
        // would fail here.
        EXPECT_EQ(testsupport::boxTexts(), QStringList{question});
        EXPECT_EQ(w->vsInfo->rows(), 1);
    }
    platform::seam::queueBoxAnswer(2);
    // This click only brings up the tab whose refresh is wanted. Its own question is answered and
    // then cleared away, so the check below sees what the refresh button asks.
    QTest::mouseClick(w->tbsRedrInfo, Qt::LeftButton, {}, tabAt("Credit"));
    platform::seam::clear();
    platform::seam::queueBoxAnswer(2);
    QTest::mouseClick(w->cmdRefresh, Qt::LeftButton);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{question});
    // Connects again at the end, so the teardown and the tests after this one have a working
    // connection.
    ASSERT_GE(basLibCommon::LIB_DB_Connect(), 0);
}
