// The cash book's sums, labels and summary rows from grid texts, and the statement its query builds.
#include "cashbook/cashbook.h"

#include <gtest/gtest.h>

using namespace cashbook;

namespace {
// A data row as the grid shows it: item name, debit, credit, pay-type name.
QStringList row(const QString &item, const QString &debit, const QString &credit, const QString &type)
{
    // The extra slot lets the grid's column number serve directly as the index. Slots not set here
    // stay null strings, so a row carries only what the tests need.
    QStringList cells(kCols + 1);
    cells[2] = QStringLiteral("读者");
    cells[4] = item;
    cells[5] = debit;
    cells[6] = credit;
    cells[7] = type;
    return cells;
}

// Joins four cells of one summary row with bars, so a single comparison shows an amount that
// landed in the wrong column. An empty cell leaves two bars side by side.
QString summaryText(const QVector<SummaryRow> &rows, int i)
{
    const SummaryRow &s = rows[i];
    return s.c1 + u'|' + s.c5 + u'|' + s.c6 + u'|' + s.c7;
}
}

TEST(CashTotals, WorkedExampleGivesTheLabelsAndSummaryRows)
{
    // Debits are 95 + 3 + 2 = 100 and the credit is 5. The waived 3 and the prepaid 2 come off as
    // well, leaving 100 - 5 - 3 - 2 = 90.
    const Totals t = Sum({row("押金", "95.00", "", "现金"), row("超期免交", "3.00", "", "现金"),
                          row("违章处理", "2.00", "", "预付款扣除"), row("押金", "", "5.00", "现金")});
    EXPECT_EQ(t.income(), Money::fromFen(9000));
    EXPECT_EQ(CountLabel(t, true), "总记录：4");
    EXPECT_EQ(AmountLabel(t, true), "【总计收入】：90.00 = [借方]100.00 - [贷方]5.00 - [免罚]3.00 - [预付款]2.00");
    const QVector<SummaryRow> s = SummaryRows(t);
    // Must be an ASSERT: a wrong size ends the test here, before the loop indexes both lists up to
    // kSummaryRows.
    ASSERT_EQ(s.size(), kSummaryRows);
    // The cash debit of 98.00 is 95 + 3, so the waived amount stays in it and is shown again in
    // the row below. The 2.00 paid from prepayment appears in its own row, not under cash.
    const QStringList expected = {"合计|100.00|5.00|", "总计收入|90.00||", "现金合计(含免交)|98.00|5.00|现金",
                                  "现金免交|3.00|0.00|现金", "刷卡合计|0.00|0.00|刷卡", "预付款合计|2.00|0.00|预付款扣除",
                                  "积分抵扣合计|0.00|0.00|积分抵扣", "支付宝支付合计|0.00|0.00|支付宝",
                                  "微信支付合计|0.00|0.00|微信", "银联支付合计|0.00|0.00|银联",
                                  "其他支付合计|0.00|0.00|其他支付"};
    for (int i = 0; i < kSummaryRows; ++i)
        EXPECT_EQ(summaryText(s, i), expected[i]) << i;

    // the waived page on its own: nothing left, shown as 0.00 in the credit column
    const Totals waived = Sum({row("超期免交", "3.00", "", "现金")});
    // The flag changes the wording as well as the scope: with false the count label has an ASCII
    // colon, and the waived term reads 免交 instead of 免罚.
    EXPECT_EQ(CountLabel(waived, false), "总记录:1");
    EXPECT_EQ(AmountLabel(waived, false), "【总计收入】：0.00 = [借方]3.00 - [贷方]0.00 - [免交]3.00 - [预付款]0.00");
    EXPECT_EQ(summaryText(SummaryRows(waived), 1), "总计收入||0.00|");
}

TEST(CashTotals, PrepaidCreditNegativeTotalsAndUnknownPayTypes)
{
    // the prepaid term is debit less credit, so the equation shown adds up
    const Totals t = Sum({row("其他", "10.00", "", "预付款扣除"), row("其他", "", "4.00", "预付款扣除"),
                          row("其他", "", "12.50", "现金")});
    // Prepaid is 10 - 4 = 6, so the income is 10 - 16.50 - 0 - 6 = -12.50.
    EXPECT_EQ(AmountLabel(t, true), "【总计收入】：-12.50 = [借方]10.00 - [贷方]16.50 - [免罚]0.00 - [预付款]6.00");
    // A negative income moves to the credit column and loses its sign there, while the label above
    // keeps the minus.
    EXPECT_EQ(summaryText(SummaryRows(t), 1), "总计收入||12.50|");

    // a pay type outside the table counts in the debit and credit only; a row without amounts in nothing
    const Totals u = Sum({row("", "7.00", "", ""), row("其他", "", "", "现金"), row("超期免交", "0.10", "", "积分抵扣"),
                          row("其他", "5.00", "", "积分抵扣")});
    // 700 + 10 + 500 fen: the row with an empty pay type still adds its 7.00 here, though no
    // pay-type row shows it.
    EXPECT_EQ(u.debit, Money::fromFen(1210));
    EXPECT_EQ(summaryText(SummaryRows(u), 2), "现金合计(含免交)|0.00|0.00|现金");
    EXPECT_EQ(summaryText(SummaryRows(u), 3), "现金免交|-5.00|0.00|现金");  // waived less the points debit
    // The waived 0.10 counts under its own pay type too: 0.10 + 5.00.
    EXPECT_EQ(summaryText(SummaryRows(u), 6), "积分抵扣合计|5.10|0.00|积分抵扣");

    // whole fen: ten dimes leave nothing behind
    QVector<QStringList> dimes(10, row("其他", "0.10", "", "现金"));
    // Ten times 10 fen less 100 fen is exactly zero. A binary floating-point sum would leave a
    // tiny remainder that could pick the wrong column or sign.
    dimes << row("其他", "", "1.00", "现金");
    EXPECT_EQ(summaryText(SummaryRows(Sum(dimes)), 1), "总计收入||0.00|");
}

TEST(CashTotals, CodesAndNames)
{
    EXPECT_EQ(ItemName("A"), "加工费1");
    EXPECT_EQ(ItemPage("A"), 10);
    EXPECT_EQ(ItemName("B"), "加工费2");
    EXPECT_EQ(ItemPage("B"), 11);
    // Codes match whole and case-sensitively. An unknown, lower-case or empty code gives -1, which
    // callers must check before using it as a page index.
    EXPECT_EQ(ItemPage("Z"), -1);
    EXPECT_EQ(ItemPage("a"), -1);
    EXPECT_EQ(ItemPage(""), -1);
    EXPECT_EQ(PayTypeName("7"), "其他支付");
    EXPECT_EQ(PayTypeName("8"), "");
    // The code is compared as text, not parsed as a number, so "00" is not taken for "0".
    EXPECT_EQ(PayTypeName("00"), "");
    // The same page has different captions on its tab and its frame, so neither can stand in for
    // the other.
    EXPECT_EQ(TabCaption(5), "超期违约金");
    EXPECT_EQ(FrameCaption(5), "超期罚款");
}

TEST(CashQuery, ConditionsOfEachKind)
{
    // The comparison is exact, so the runs of spaces inside the statement matter.
    const QString base = " SELECT deposit_account_lst.cert_id,reader.name,deposit_account_lst.payment_time,"
                         "        deposit_account_lst.payment_item,deposit_account_lst.payment_flag,"
                         "        deposit_account_lst.payment_money,deposit_account_lst.payment_type,"
                         "        deposit_account_lst.bill_no,deposit_account_lst.resp_wkr,deposit_account_lst.remark,"
                         "reader.code08,        deposit_account_lst.rowid  FROM   deposit_account_lst,reader  WHERE  "
                         "deposit_account_lst.cert_id = "
                         "reader.cert_id";
    const QString order = " ORDER BY deposit_account_lst.payment_time DESC,deposit_account_lst.payment_item,"
                          "deposit_account_lst.cert_id,deposit_account_lst.resp_wkr ";
    const QDate day(2024, 5, 31);
    const auto time = [&](Query::Period p) {
        Query q;
        q.period = p;
        // All three dates are set, so one helper serves every period; the range then starts and
        // ends on the same day.
        q.date = q.begin = q.end = day;
        return q;
    };
    // match selects the comparison: 0 is equality, 1 a prefix and 2 a substring.
    const auto text = [](Query::Kind k, const QString &t, int match, bool card = false) {
        Query q;
        q.kind = k;
        q.text = t;
        q.match = match;
        q.byCardBarcode = card;
        return q;
    };
    Query workers = time(Query::Day);
    workers.workers = {"0001", "0002"};
    Query payType = time(Query::Year);
    // 0 is a real pay-type code that must produce a condition, so it can't double as the "no
    // filter" value.
    payType.payType = 0;
    Query billWithWorkers = text(Query::Bill, "B1", 0);
    billWithWorkers.workers = {};  // the window hands no workers to a bill query

    // The "%1" texts check that input resembling a QString::arg placeholder comes through
    // unchanged, and "O'K" that a quote is doubled inside the literal. A card barcode search goes
    // through an EXISTS subquery, so the FROM list stays the same for every kind.
    const struct {
        Query q;
        QString condition;
    } cases[] = {
        {time(Query::Year), " AND  deposit_account_lst.payment_time LIKE '2024%'"},
        {time(Query::Month), " AND  deposit_account_lst.payment_time LIKE '2024-05%'"},
        {time(Query::Day), " AND  deposit_account_lst.payment_time LIKE '2024-05-31%'"},
        {time(Query::Range), " AND   (deposit_account_lst.payment_time >= '2024-05-3100:00:00' AND   "
                             "deposit_account_lst.payment_time <= '2024-05-3123:59:59')"},
        {workers, " AND  deposit_account_lst.payment_time LIKE '2024-05-31%' AND deposit_account_lst.resp_wkr IN "
                  "('0001','0002')"},
        {payType, " AND  deposit_account_lst.payment_time LIKE '2024%' and deposit_account_lst.payment_type = '0'"},
        {billWithWorkers, " AND deposit_account_lst.bill_no ='B1'"},
        {text(Query::Bill, "%1", 0), " AND deposit_account_lst.bill_no ='%1'"},
        {text(Query::Bill, "%1", 1), " AND deposit_account_lst.bill_no LIKE '%1%'"},
        {text(Query::Bill, "O'K", 2), " AND deposit_account_lst.bill_no LIKE '%O''K%'"},
        {text(Query::Reader, "AB12", 0), " AND deposit_account_lst.cert_id ='AB12'"},
        {text(Query::Reader, "AB12", 1), " AND deposit_account_lst.cert_id LIKE 'AB12%'"},
        {text(Query::Reader, "R", 1, true), " AND EXISTS (SELECT 1 FROM reader_cert WHERE reader_cert.cert_id = "
                                            "deposit_account_lst.cert_id AND reader_cert.redr_cert_id LIKE 'R%')"},
        {text(Query::Reader, "R1", 0, true), " AND EXISTS (SELECT 1 FROM reader_cert WHERE reader_cert.cert_id = "
                                             "deposit_account_lst.cert_id AND reader_cert.redr_cert_id ='R1')"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuerySql(c.q), base + c.condition + order);

    Query backwards = time(Query::Range);
    // Begin is now 1 June and end still 31 May. Equal dates, checked last, count as a valid range.
    backwards.begin = day.addDays(1);
    EXPECT_FALSE(RangeValid(backwards));
    EXPECT_TRUE(RangeValid(time(Query::Range)));
}
