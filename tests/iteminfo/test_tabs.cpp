// The item window's tabs over a title of their own: what each tab shows, in which colours, and the
// MARC text of a record.
#include "iteminfofixture.h"

#include "iteminfo/infogrid.h"
#include "iteminfo/tabloaders.h"
#include "iteminfo/tabrules.h"
#include "runtime/basCodeFunc.h"

#include <QCheckBox>
#include <QTabBar>

using namespace iteminfo;
using namespace iteminfo::tabrules;
using controls::FlexGrid;
using testsupport::ItemInfoTest;

namespace {
// The SQL texts below spell this number out as a literal, so a change here has to be made there as
// well.
const char *const kRecord = "TT00000001";

// Gives each test a title of its own with few copies, a fixed clock and two loan rules, so that
// the counts and colours expected below can be worked out by hand from the rows inserted.
class ItemTabs : public ItemInfoTest
{
protected:
    void SetUp() override
    {
        ItemInfoTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be asked for here before any statement is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rows differ on purpose. TT/2 has no copies, TP04 stands in indi_acct without an item
        // row, and the location in item (ZZ) is not the one in indi_acct (ZA or ZB), so a tab
        // shows by its result which table it reads.
        exec(QStringLiteral("INSERT INTO marc (marc_rec_no, marc_type) VALUES ('TT00000001', 'C');"
                            "INSERT INTO call_no_lst (call_no, marc_rec_no, year_circ_times) VALUES "
                            "('TT/1', 'TT00000001', 7), ('TT/2', 'TT00000001', 0);"
                            "INSERT INTO item (prop_no, bar_code, call_no, marc_rec_no, location, book_stat_code, "
                            "book_lend_flag, year_circ_times, total_circ_times) VALUES "
                            "('TP01', 'TB01', 'TT/1', 'TT00000001', 'ZZ', '41', '1', 3, 5),"
                            "('TP02', 'TB02', 'TT/1', 'TT00000001', 'ZZ', '41', '0', 0, 1),"
                            "('TP03', 'TB03', 'TT/1', 'TT00000001', 'ZZ', '33', '0', 0, 0);"
                            "INSERT INTO indi_acct (prop_no, bar_code, call_no, marc_rec_no, dis_location, "
                            "book_stat_code) VALUES ('TP01', 'TB01', 'TT/1', 'TT00000001', 'ZA', '41'),"
                            "('TP02', 'TB02', 'TT/1', 'TT00000001', 'ZA', '41'),"
                            "('TP03', 'TB03', 'TT/1', 'TT00000001', 'ZA', '33'),"
                            "('TP04', 'TB04', 'TT/1', 'TT00000001', 'ZB', '51');"
                            "INSERT INTO reader (cert_id, name, code08) VALUES ('TR1', '甲', 'TRC1'), ('TR2', '乙', 'TRC2');"));
        m_today = QDate(2030, 6, 15);
        // Noon matters to the loan test: a loan due at 11:00 today is an hour late by an hourly
        // rule but not late by a daily one.
        setServerNow(day(0) + QStringLiteral(" 12:00:00"));
        // Rule 1 counts in days, rule 2 in hours.
        QueryResult rules(2, 3);
        // Data rows of a QueryResult are numbered from 2 here, so r - 1 gives the rule numbers 1
        // and 2.
        for (int r : {2, 3}) {
            rules.set(r, 0, QString::number(r - 1));
            rules.set(r, 2, r == 2 ? QStringLiteral("D") : QStringLiteral("H"));
        }
        basCodeFunc::gvarCircRule = rules;
    }

    // Brings the tab with this key to the front, freshly loaded, and returns the window. The
    // window is opened on the first call and reused afterwards, so a filter set between two calls
    // still applies and grid pointers taken earlier stay usable.
    frmBookInfo *show(const QString &key)
    {
        frmBookInfo *b = frmBookInfo::exists() ? frmBookInfo::instance() : open(QString::fromLatin1(kRecord));
        for (int i = 0; i < b->tbsBookInfo->count(); ++i) {
            if (b->tbsBookInfo->tabData(i).toString() == key) {
                // QTabBar sends no change signal when the current index is set again, so a tab
                // already in front is reloaded by calling its click handler.
                if (b->tbsBookInfo->currentIndex() == i)
                    b->tbsBookInfo_Click();
                else
                    b->tbsBookInfo->setCurrentIndex(i);
            }
        }
        // Fails when no tab carries the key, since the loop would then leave the old tab in front
        // without a word.
        EXPECT_EQ(b->selectedKey(), key);
        return b;
    }
    // Returns the texts in the order of cols, so they can be compared with L() in one check that
    // prints the whole row on failure.
    static QStringList row(const FlexGrid *g, int r, std::initializer_list<int> cols)
    {
        QStringList out;
        for (int c : cols)
            out << g->text(r, c);
        return out;
    }
    static controls::VbColor fore(const FlexGrid *g, int r, int c) { return g->cell(FlexGrid::CellForeColor, r, c).toUInt(); }
    static controls::VbColor back(const FlexGrid *g, int r, int c) { return g->cell(FlexGrid::CellBackColor, r, c).toUInt(); }
    // Ticks the copy filter for the barcode kind with the text as typed.
    void filterBarcode(frmBookInfo *b, const QString &text)
    {
        // The kind comes first, because the copy filter belongs to it: the check box is offered
        // for property numbers and barcodes only. Callers load a tab with show() afterwards to see
        // the filter at work.
        chooseKind(b, QStringLiteral("条码号"));
        b->setQuickText(text);
        b->chkOnly->setChecked(true);
    }
};

// Decodes the literals as UTF-8, which the Chinese captions among them need.
QStringList L(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

TEST_F(ItemTabs, HoldingsCountCopiesPerCallNumberAndLocation)
{
    frmBookInfo *b = show(QStringLiteral("BaseInfo"));
    FlexGrid *g = b->vsInfo;
    ASSERT_EQ(g->rows(), 2) << "a call number without copies is not listed";
    // The 7 is the call number's own year_circ_times, not the 3 that the copies add up to. TP04
    // has no item row and does not raise the count of 3; two copies have state 41, and one is
    // lent.
    EXPECT_EQ(row(g, 1, {1, 5, 6, 7, 8, 9}), L({"TT/1", "3", "3", "2", "1", "7"}));
    EXPECT_EQ(g->text(0, 0), QStringLiteral("1"));

    b = show(QStringLiteral("CallNoInfo"));
    ASSERT_EQ(g->rows(), 3);
    // The copies at ZA add up to 3 + 0 + 0 = 3 loans this year and 5 + 1 + 0 = 6 in total. Divided
    // by the three copies, not by the two with state 41, they give 100.00% and 200.00%.
    EXPECT_EQ(row(g, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
              L({"TT/1", "ZA", "3", "3", "2", "1", "3", "6", "100.00%", "200.00%"}));
    // The copy at ZB counts as a holding but has no item row, so the rates would divide by zero
    // and stay empty.
    EXPECT_EQ(row(g, 2, {2, 3, 4, 5, 6, 7, 8, 9, 10}), L({"ZB", "1", "0", "0", "0", "0", "0", "", ""}));
    FlexGrid *items = b->vsItemInfo;
    ASSERT_EQ(items->rows(), 5);
    EXPECT_EQ(items->text(0, 0), QStringLiteral("4"));
    // Year and volume are joined by a dash, which remains alone when both are empty.
    EXPECT_EQ(row(items, 1, {2, 6, 8, 14, 15}), L({"TP01", "-", "借出", "3", "5"}));
    EXPECT_EQ(row(items, 4, {2, 8, 14, 15, 16, 17}), L({"TP04", "", "0", "0", "", ""})) << "holdings row without item";

    // The copy with the barcode typed is blue; every copy stays listed.
    filterBarcode(b, QStringLiteral(" tb02 "));
    b = show(QStringLiteral("CallNoInfo"));
    ASSERT_EQ(items->rows(), 5);
    // Compares two conditions, so the test fails both when TB02 is not blue and when another copy
    // is. The text typed with blanks and in lower case must still match.
    for (int r = 1; r < 5; ++r)
        EXPECT_EQ(fore(items, r, 1) == kBlue, items->text(r, 3) == QLatin1String("TB02")) << r;
}

TEST(LoanRates, RoundHalfAwayFromZeroOnWholeNumbers)
{
    // 1/32 is 3.125% and rounds up to 3.13. 107/4000 is 2.675%, which a double cannot hold
    // exactly, so rounding in floating point could give 2.67. No copies on the shelf gives an
    // empty text instead of a division by zero, and five billion loans go beyond 32 bits.
    const struct {
        qint64 loans, shelf;
        const char *shown;
    } cases[] = {{3, 2, "150.00%"}, {1, 3, "33.33%"}, {1, 32, "3.13%"}, {107, 4000, "2.68%"},
                 {0, 5, "0.00%"},   {4, 0, ""},        {5000000000LL, 1, "500000000000.00%"}};
    for (const auto &c : cases)
        EXPECT_EQ(LoanRate(c.loans, c.shelf), QString::fromUtf8(c.shown)) << c.loans << "/" << c.shelf;
}

TEST_F(ItemTabs, ArrivingCopiesAreThoseInAcceptanceOrProcessing)
{
    // States 11 and 17 belong on the tab. TB13 with state 15 must stay away, as must the copies
    // with 41 and 33 from SetUp, which leaves two rows under the caption.
    exec(QStringLiteral("INSERT INTO item (prop_no, bar_code, call_no, marc_rec_no, book_stat_code, year, vol_peri) VALUES "
                        "('TP11', 'TB11', 'TT/2', 'TT00000001', '11', '2020', '3'),"
                        "('TP12', 'TB12', 'TT/2', 'TT00000001', '17', NULL, NULL),"
                        "('TP13', 'TB13', 'TT/2', 'TT00000001', '15', NULL, NULL)"));
    FlexGrid *g = show(QStringLiteral("ArriInfo"))->vsInfo;
    ASSERT_EQ(g->rows(), 3);
    EXPECT_EQ(row(g, 1, {2, 5, 6}), L({"TP11", "2020-3", "正常验收"}));
    // NULL in both year and volume still shows the dash.
    EXPECT_EQ(row(g, 2, {2, 5, 6}), L({"TP12", "-", "典藏处理"}));
}

TEST_F(ItemTabs, CurrentLoansRedWhenOverdueByTheirOwnRule)
{
    const QString today = day(0);
    // Dates are stored with the time directly behind the day, without a blank. The lending dates
    // fall from the first loan to the last, which fixes the order of the rows when the newest
    // comes first.
    exec(QStringLiteral("INSERT INTO item (prop_no, bar_code, call_no, marc_rec_no) VALUES ('TP05', 'TB05', 'TT/1', "
                        "'TT00000001');"
                        "INSERT INTO lend_lst (prop_no, cert_id, lend_date, norm_ret_date, rule_no_f, pda_flag) VALUES "
                        "('TP01', 'TR1', '2020-01-0409:00:00', '%1', '1', '1'),"
                        "('TP02', 'TR1', '2020-01-0309:00:00', '%2', '9', '0'),"
                        "('TP03', 'TR2', '2020-01-0209:00:00', NULL, '1', NULL),"
                        "('TP05', 'TR2', '2020-01-0109:00:00', '%3', '2', NULL)")
             .arg(today, day(-1), today + QStringLiteral("11:00:00")));
    FlexGrid *g = show(QStringLiteral("LendInfo"))->vsInfo;
    ASSERT_EQ(g->rows(), 5);
    // newest loan first: due today (day rule), yesterday (unknown rule: the first), no due date, an hour ago
    const bool red[] = {false, true, true, true};
    // The hourly rule makes the fourth loan red: due at 11:00 with the clock at noon, it would
    // count as due today under the daily rule. Rule 9 does not exist, so the second loan is judged
    // by rule 1 and is late by a day.
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(fore(g, r, 0) == kRed, red[r - 1]) << r;
    EXPECT_EQ(g->text(1, 9), QStringLiteral("2020-01-04 09:00:00"));
    // The background follows pda_flag: '1' is pale yellow, '0' stays white.
    EXPECT_EQ(back(g, 1, 0), kPaleYellow);
    EXPECT_EQ(back(g, 2, 0), kWhite);
}

TEST_F(ItemTabs, LoanHistoryAndItsBackupAppendedOncePerLoad)
{
    // TP03 has no return date and must not be listed. The backup table gets a single row, so
    // appending it twice would show in the row count.
    exec(QStringLiteral("INSERT INTO lend_hist (cert_id_f, prop_no_f, lend_date, ret_date, excd_days, pda_flag) VALUES "
                        "('TR1', 'TP01', '2020-01-0109:00:00', '2020-02-0109:00:00', 0, '1'),"
                        "('TR1', 'TP02', '2020-01-0209:00:00', '2020-02-0209:00:00', 3, '0'),"
                        "('TR2', 'TP03', '2020-01-0309:00:00', NULL, 0, '0');"
                        "INSERT INTO lend_hist_bak (cert_id_f, prop_no_f, lend_date, ret_date, excd_days) VALUES "
                        "('TR2', 'TP01', '2019-01-0109:00:00', '2019-02-0109:00:00', 2)"));
    frmBookInfo *b = show(QStringLiteral("LendHistory"));
    FlexGrid *g = b->vsInfo;
    ASSERT_EQ(g->rows(), 3) << "an open loan is not history";
    EXPECT_EQ(row(g, 1, {0, 2, 10, 11}), L({"1", "TP02", "2020-02-02 09:00:00", "3"}));
    // Red stands for days exceeded: 3 for TP02, none for TP01 in the next row.
    EXPECT_EQ(fore(g, 1, 0), kRed);
    EXPECT_NE(fore(g, 2, 0), kRed);
    // The pda_flag colour starts at column 1 and leaves column 0 alone.
    EXPECT_EQ(back(g, 2, 1), kPaleYellow);
    EXPECT_NE(back(g, 2, 0), kPaleYellow);

    // 45 is the code of the Insert key. Both the grid and the tab strip pass it on, and the second
    // press must add nothing: caption, two history rows and one backup row make four.
    b->vsInfo_KeyUp(45);
    b->tbsBookInfo_KeyUp(45);
    ASSERT_EQ(g->rows(), 4) << "backup appended once";
    // Numbering goes on from the history rows. The date of a backup row appears as stored, without
    // the blank that the history rows get between day and time.
    EXPECT_EQ(row(g, 3, {0, 2, 10}), L({"3", "TP01", "2019-02-0109:00:00"}));
    EXPECT_EQ(g->text(0, 0), QStringLiteral("3"));

    // The tab is already in front, so show() loads it through the click handler. That load removes
    // the appended row and lets the backup be added again.
    b = show(QStringLiteral("LendHistory"));
    b->BakSwitch();
    EXPECT_EQ(g->rows(), 4) << "appended again after a fresh load";

    // The barcode filter keeps the copies beginning with the text.
    filterBarcode(b, QStringLiteral(" tb02 "));
    b = show(QStringLiteral("LendHistory"));
    // Caption and one loan: TB01's history row is filtered out, and the backup row went with the
    // reload.
    ASSERT_EQ(g->rows(), 2);
    EXPECT_EQ(g->text(1, 3), QStringLiteral("TB02"));
    // a typed "_" or "%" is a wildcard, as in the quick search; a "\\" matches itself
    const struct {
        const char *typed;
        QStringList barcodes;
    } typed[] = {{"TB_2", {"TB02"}}, {"T%2", {"TB02"}}, {"TB\\", {}}};
    for (const auto &t : typed) {
        filterBarcode(b, QString::fromLatin1(t.typed));
        b = show(QStringLiteral("LendHistory"));
        QStringList shown;
        for (int r = 1; r < g->rows(); ++r)
            shown << g->text(r, 3);
        EXPECT_EQ(shown, t.barcodes) << t.typed;
    }
}

TEST_F(ItemTabs, ReservationsAndFetchRequestsColouredByState)
{
    const QString past = day(-1), today = day(0);
    // Reservations 1 and 2 differ only in their end date, yesterday and today, to place the limit
    // of lateness. Numbers 3 to 5 also ended yesterday but carry other flags, so lateness must not
    // colour them.
    exec(QStringLiteral("INSERT INTO preg_lst (preg_no, call_no, location, cert_id, preg_date, preg_end_date, preg_flag) "
                        "VALUES (1, 'TT/1', 'ZA', 'TR1', '2020-01-01', '%1', '0'), (2, 'TT/1', 'ZA', 'TR1', '2020-01-02', "
                        "'%2', '0'), (3, 'TT/1', 'ZA', 'TR2', '2020-01-03', '%1', '1'), (4, 'TT/1', 'ZA', 'TR2', "
                        "'2020-01-04', '%1', '2'), (5, 'TT/1', 'ZA', 'TR2', '2020-01-05', '%1', '4');"
                        "INSERT INTO relegate_lst (relegate_no, call_no, location, cert_id, relegate_date, relegate_flag) "
                        "VALUES (1, 'TT/1', 'ZA', 'TR1', '2020-01-01', '4')")
             .arg(past, today));
    frmBookInfo *b = show(QStringLiteral("PregInfo"));
    FlexGrid *g = b->vsInfo;
    ASSERT_EQ(g->rows(), 6);
    const struct {
        controls::VbColor text, back;
    } expect[] = {{kRed, 0}, {kBlack, 0}, {kBlack, kLightBlue}, {kBlack, kCream}, {kBlack, 0}};
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(fore(g, r, 1), expect[r - 1].text) << r;
        EXPECT_EQ(back(g, r, 1) == kLightBlue || back(g, r, 1) == kCream ? back(g, r, 1) : 0u, expect[r - 1].back) << r;
    }
    // The stored date has no time, yet the blank that separates the two is still added.
    EXPECT_EQ(g->text(1, 3), QStringLiteral("2020-01-01 "));
    EXPECT_EQ(row(g, 3, {13}), L({"已到书"}));
    // Flag 4 has no wording among the reservations, so the code itself is shown. The fetch
    // requests below do have one for it.
    EXPECT_EQ(row(g, 5, {13}), L({"4"}));

    // The title-level tabs ignore the copy filter.
    filterBarcode(b, QStringLiteral("TB02"));
    b = show(QStringLiteral("ReleInfo"));
    // The filter for TB02 is still ticked, and the request is listed all the same.
    ASSERT_EQ(g->rows(), 2);
    EXPECT_EQ(row(g, 1, {0, 13}), L({"1", "未找到取消"}));
    EXPECT_EQ(back(g, 1, 1), kCream);
}

TEST_F(ItemTabs, ProcessingLossAndFineTabs)
{
    // copies at two of the library's own locations, sent from a third to a fourth: each tab names them
    exec(QStringLiteral(
        "UPDATE item SET location = CASE prop_no WHEN 'TP01' THEN '01' ELSE '02' END WHERE prop_no LIKE 'TP0%';"
        "UPDATE indi_acct SET dis_location = '03' WHERE prop_no = 'TP01';"
        "INSERT INTO transport_batch (batch_no, batch_type, batch_flag) VALUES ('TB-A', '1', '0'), ('TB-B', '5', '1');"
        "INSERT INTO transport_detl (batch_no, prop_no, book_flag, send_date, send_loca, rece_loca) VALUES "
        "('TB-A', 'TP01', '0', '2020-01-01', '11', '21'), ('TB-B', 'TP01', '1', '2020-02-01', '21', '11'),"
        "('TB-B', 'TP02', NULL, '2020-02-01', NULL, NULL);"
        "INSERT INTO lost_recoup_lst (prop_no, cert_id, recoup_date, recoup_type) VALUES "
        "('TP01', 'TR1', '2020-01-0109:00:00', '4'), ('TP02', 'TR1', '2020-01-0209:00:00', '1');"
        "INSERT INTO reader_volt_lst (cert_id, punish_date, prop_no, volt_deal_flag) VALUES "
        "('TR1', '2020-01-01', 'TP01', '2'), ('TR1', '2020-01-01', 'TP02', '6'), ('TR1', '2020-01-01', 'TP03', '9');"
        "INSERT INTO deal_batch_lst (deal_batch_no, deal_stat_flag) VALUES ('D1', '0');"
        "INSERT INTO deal_log (prop_no, deal_type_code, deal_batch_no, source_state) VALUES ('TP01', '06', 'D1', '41');"
        "INSERT INTO lend_hist (cert_id_f, prop_no_f, lend_date, ret_date, excd_days) VALUES "
        "('TR1', 'TP01', '2020-01-0109:00:00', '2020-03-0109:00:00', 4);"
        "INSERT INTO exceed_fine_lst (cert_id, prop_no, lend_date, time_unit, ret_date, fine_amt, real_fine_amt, "
        "debt_deal_flag) VALUES ('TR1', 'TP01', '2020-01-0109:00:00', 'D', '2020-03-0109:00:00', 5, -5, '1'),"
        "('TR1', 'TP02', '2020-01-0109:00:00', 'D', '2020-02-0109:00:00', 2, 0, '1'),"
        "('TR2', 'TP03', '2020-01-0109:00:00', 'H', '2020-01-0109:00:00', 1.5, NULL, '0')"));
    FlexGrid *g = show(QStringLiteral("Transport"))->vsInfo;
    ASSERT_EQ(g->rows(), 4);
    // The two batches of TP01 run in opposite directions between the same places, so the two
    // location names change sides in the next row. The later sending comes first. Batch type 5 has
    // no wording and appears as its code, unlike type 1.
    EXPECT_EQ(row(g, 1, {1, 3, 4, 5, 7, 10, 13, 14}),
              L({"TP01", "TB-B", "已接收", "2020-02-01", "赠书室", "东校区图书借阅室", "5", "已完成"}));
    EXPECT_EQ(row(g, 2, {1, 3, 4, 7, 10, 13, 14}),
              L({"TP01", "TB-A", "未接收", "东校区图书借阅室", "赠书室", "新书上架物流", "未完成"}));
    // A NULL book_flag is shown as received, just like '1'.
    EXPECT_EQ(g->text(3, 4), QStringLiteral("已接收"));

    show(QStringLiteral("LostInfo"));
    ASSERT_EQ(g->rows(), 3);
    // The location name comes from the item row, which was set to '01' for TP01 and '02' for the
    // others at the top of the test.
    EXPECT_EQ(row(g, 1, {2, 4, 15}), L({"TP01", "中文图书借阅室", "赔书预处理"}));
    EXPECT_EQ(g->text(2, 4), QStringLiteral("外文图书借阅室"));
    EXPECT_EQ(fore(g, 1, 0), kRed);
    EXPECT_EQ(fore(g, 2, 0), kBlack);

    show(QStringLiteral("VoltInfo"));
    ASSERT_EQ(g->rows(), 4);
    // The three rows share one reader and one date, so their order is not relied on: each is
    // recognised by its property number.
    for (int r = 1; r <= 3; ++r) {
        const QString prop = g->text(r, 2);
        EXPECT_EQ(g->text(r, 4), prop == QLatin1String("TP01") ? QStringLiteral("中文图书借阅室") : QStringLiteral("外文图书借阅室"));
        // Text and colour are compared as a pair, since both follow from volt_deal_flag. The
        // unlisted flag 9 falls back to its code in black.
        if (prop == QLatin1String("TP01"))
            EXPECT_EQ(std::make_pair(g->text(r, 15), fore(g, r, 0)), std::make_pair(QStringLiteral("交款"), kRed));
        else if (prop == QLatin1String("TP02"))
            EXPECT_EQ(std::make_pair(g->text(r, 15), fore(g, r, 0)), std::make_pair(QStringLiteral("停止预约"), kNavy));
        else
            EXPECT_EQ(std::make_pair(g->text(r, 15), fore(g, r, 0)), std::make_pair(QStringLiteral("9"), kBlack));
    }

    show(QStringLiteral("OperateInfo"));
    ASSERT_EQ(g->rows(), 2);
    // Here the location is that of indi_acct, '03' for TP01, and not the '01' in its item row.
    EXPECT_EQ(row(g, 1, {4, 5, 7, 9}), L({"期刊阅览室", "", "处理中", "可借"}));

    frmBookInfo *b = show(QStringLiteral("ExceedInfo"));
    ASSERT_EQ(g->rows(), 4);
    // The 4 days come from excd_days of the lend_hist row for the same reader, copy and lending
    // date; the unit comes from time_unit of the fine.
    EXPECT_EQ(row(g, 1, {2, 4, 12, 13, 14, 17}), L({"TP01", "中文图书借阅室", "4天", "5.00", "-5.00", "处理完毕"}));
    // The negative real_fine_amt of -5 goes with the pink row; the next fine, with 0, stays white.
    EXPECT_EQ(back(g, 1, 1), kPink);
    EXPECT_FALSE(InfoGrid::IsMarked(g, 1)) << "column 0 stays the operator's mark";
    EXPECT_EQ(row(g, 2, {12, 14}), L({"0天", "0.00"})) << "no history row";
    EXPECT_EQ(back(g, 2, 1), kWhite);
    // Unit H changes the wording to hours, and the NULL amount is printed as 0.00. The open
    // debt_deal_flag '0' makes the row red.
    EXPECT_EQ(row(g, 3, {12, 14, 17}), L({"0小时", "0.00", "未处理"}));
    EXPECT_EQ(fore(g, 3, 0), kRed);

    // "tb0" begins all three barcodes and keeps every fine, while "tb01" below keeps one. Together
    // they show that the filter matches from the front and ignores case.
    filterBarcode(b, QStringLiteral("tb0"));
    show(QStringLiteral("ExceedInfo"));
    EXPECT_EQ(g->rows(), 4);
    filterBarcode(b, QStringLiteral("tb01"));
    show(QStringLiteral("ExceedInfo"));
    EXPECT_EQ(g->rows(), 2);
}

TEST_F(ItemTabs, EveryTabLoadsAndCountsItsRows)
{
    frmBookInfo *b = open(QString::fromLatin1(kRecord));
    for (int i = 0; i < b->tbsBookInfo->count(); ++i) {
        b->tbsBookInfo->setCurrentIndex(i);
        const QString key = b->selectedKey();
        // This tab fills txtMarc and not vsInfo, so the row count below does not apply to it.
        if (key == QLatin1String("MarcInfo")) {
            EXPECT_EQ(b->txtMarc->text(1, 1), QString()) << "the record has no text";
            continue;
        }
        if (key == QLatin1String("Simple")) {
            ASSERT_EQ(b->vsInfo->rows(), 2);
            EXPECT_EQ(b->vsInfo->text(1, 1), QStringLiteral("：  "));
        }
        const int rows = b->vsInfo->rows();
        // The corner cell holds the number of data rows, and is empty rather than "0" when there
        // are none.
        EXPECT_EQ(b->vsInfo->text(0, 0), rows > 1 ? QString::number(rows - 1) : QString()) << qPrintable(key);
    }
    // A failed statement would show a message box, so an empty list covers the loads of all tabs
    // in the loop.
    EXPECT_EQ(boxes(), "") << "no statement failed";
}
}

namespace {
// An ISO 2709 record of the fields given as {tag, data without terminator}.
basBMFunc::MarcRecord record(const QList<std::pair<QByteArray, QByteArray>> &fields)
{
    QByteArray dir, data;
    for (const auto &[tag, content] : fields) {
        // A directory entry is the tag, four digits of length and five of offset. The length
        // includes the field terminator, hence the + 1, and the offset is the size of data before
        // this field is added, so the entry has to be written first.
        dir += tag + QByteArray::number(content.size() + 1).rightJustified(4, '0')
               + QByteArray::number(data.size()).rightJustified(5, '0');
        data += content + '\x1e';
    }
    dir += '\x1e';
    // The data begin after the 24 bytes of the leader and the directory with its terminator. The
    // total length adds one byte for the record terminator.
    const int base = 24 + int(dir.size());
    const int length = base + int(data.size()) + 1;
    // The pieces must come to exactly 24 bytes: 5 + 7 + 5 + 7.
    QByteArray leader = QByteArray::number(length).rightJustified(5, '0') + "nam0 22" + QByteArray::number(base).rightJustified(5, '0')
                        + "   450 ";
    basBMFunc::MarcRecord rec;
    // EXPECT is used because the ASSERT macros cannot stand in a function that returns a value;
    // after a failure the record is returned as it is.
    EXPECT_TRUE(basBMFunc::ParseIso2709(leader + dir + data + '\x1d', rec));
    return rec;
}

TEST(MarcText, FieldsAsTaggedLines)
{
    const QByteArray longText(1002, 'x');
    // The literal of field 200 is split after \x1f because the "a" would otherwise be read as
    // another hex digit.
    const basBMFunc::MarcRecord rec = record({{"001", "12345"},
                                              {"009", "abc"},
                                              {"200", "1 \x1f" "aTitle"},
                                              {"210", "  "},
                                              {"300", "  " + longText}});
    // Text starts in column 8 on each line, after the tag, the indicators and blanks. The 1002
    // letters of field 300 break after 1001, and the last one follows behind seven blanks.
    const QString expected = QStringLiteral("001    12345\r\n009    abc\r\n200 1  $aTitle\r\n210    \r\n300    ")
                             + QString(1001, u'x') + QStringLiteral("\r\n       x\r\n");
    EXPECT_EQ(MarcText(rec, u'$'), expected);
    EXPECT_EQ(MarcText(basBMFunc::MarcRecord{}, u'$'), QString()) << "a record that cannot be read";
}

TEST(MarcText, WrapPositions)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct {
        QString text;
        // Number of QChars that stay on the first line, or -1 for no break. The cut comes right
        // after the character that takes the width past 1000, a Chinese one counting two: 500 of
        // them make 1000, so the cut is at 501. A surrogate pair stays whole, as 999 + 2 = 1001
        // shows.
        int pos;
    } cases[] = {{QString(1000, u'a'), -1},
                 {QString(1001, u'a'), 1001},
                 {QString(1002, u'a'), 1001},
                 {QString(600, QChar(0x4E2D)), 501},
                 {QString(), -1},
                 {QString(1000, u'a') + pair + u'b', 1002},
                 {QString(999, u'a') + pair + u'b', 1001}};
    for (const auto &c : cases)
        EXPECT_EQ(FindWrapPos(c.text), c.pos) << c.text.size();
}
}

namespace {
// Runs over a title of the demo library instead of the one from SetUp, and asks for at least one
// data row on each grid tab, where the earlier loop also accepted empty ones.
TEST_F(ItemTabs, ShowcaseTitleHasRowsOnEveryTab)
{
    frmBookInfo *b = open(QStringLiteral("0000900001"));
    for (int i = 0; i < b->tbsBookInfo->count(); ++i) {
        b->tbsBookInfo->setCurrentIndex(i);
        const QString key = b->selectedKey();
        if (key == QLatin1String("MarcInfo")) {
            const QString text = b->txtMarc->text(1, 1);
            // The line break in front ties the tag to the start of a line, so the same characters
            // inside a field would not count.
            EXPECT_TRUE(text.contains(QStringLiteral("\r\n009    SHOWCASE\r\n")));
            EXPECT_TRUE(text.contains(QStringLiteral("\r\n       "))) << "the long field wraps";
            continue;
        }
        EXPECT_GT(b->vsInfo->rows(), 1) << qPrintable(key);
        // The tab "Simple" is left out of the comparison with the corner cell; only its having
        // rows is checked.
        if (key != QLatin1String("Simple"))
            EXPECT_EQ(b->vsInfo->text(0, 0), QString::number(b->vsInfo->rows() - 1)) << qPrintable(key);
    }
    EXPECT_EQ(boxes(), "");
}
}
