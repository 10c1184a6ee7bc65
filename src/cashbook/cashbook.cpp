/*
 * Turns payment records into display rows, sums and captions, and builds the SQL that fetches
 * them. QuerySql fixes the field order, PaymentRow reads the fields by position and writes cell
 * texts, and Sum works from such texts rather than from the records. Totals then feeds the labels
 * and the summary rows. The names written into cells 4 and 7 are therefore also keys: changing one
 * on one side alone would drop amounts from the waived or pay-type sums.
 */
#include "cashbook/cashbook.h"

#include "runtime/QueryResult.h"
#include "runtime/db.h"
#include "runtime/likepattern.h"

namespace cashbook {
using basLibCommon::LikeWithWildcards;
using basLibCommon::SqlStr;

namespace {
// A code's position here is its page and its index in the three lists below, so all four must keep
// the same order: "A" is page 10, named 加工费1 in the cells and 技术费 on the tab.
const QString kItemCodes = QStringLiteral("0123456789AB");
const QStringList kItemNames = {"押金", "手续费", "违章处理", "遗失赔款", "书刊退赔", "超期违约金",
                                "超期免交", "遗失赔书", "其他", "预付款", "加工费1", "加工费2"};
const QStringList kTabCaptions = {"押金", "手续费", "违章处理", "遗失赔款", "书刊退赔", "超期违约金",
                                  "超期免交", "遗失赔书", "其他", "预付款", "技术费", "人工费"};
const QStringList kFrameCaptions = {"押金", "手续费", "违章罚款", "遗失赔偿", "书刊退赔", "超期罚款",
                                    "超期免罚", "遗失赔书", "其他", "预付款", "技术费", "人工费"};
// The index is the pay-type code. Sum uses it to address arrays of kPayTypes entries, so the list
// must not grow without that constant.
const QStringList kPayTypeNames = {"现金", "刷卡", "预付款扣除", "积分抵扣", "支付宝", "微信", "银联", "其他支付"};
// Must match entry 6 of kItemNames exactly, because Sum finds waived rows by comparing text.
const QString kWaivedItem = QStringLiteral("超期免交");

Money amountOf(const QString &cell) { return cell.isEmpty() ? Money() : Money::parse(cell); }
}

// The length test matters: indexOf would find an empty code at 0 and a longer piece such as "12"
// at 1.
int ItemPage(const QString &code) { return code.size() == 1 ? int(kItemCodes.indexOf(code)) : -1; }

QString ItemName(const QString &code)
{
    const int k = ItemPage(code);
    return k < 0 ? QString() : kItemNames[k];
}

QString ItemCode(const QString &name)
{
    const int k = int(kItemNames.indexOf(name));
    return k < 0 ? QString() : QString(kItemCodes[k]);
}

QString PayTypeName(const QString &code)
{
    if (code.size() != 1 || code[0] < u'0' || code[0] > u'7')
        return {};
    return kPayTypeNames[code[0].unicode() - u'0'];
}

int PayTypeOf(const QString &name) { return int(kPayTypeNames.indexOf(name)); }
const QStringList &PayTypeNames() { return kPayTypeNames; }

const QStringList &GridTitles()
{
    static const QStringList t = {"证件号", "姓名", "交款时间", "交款项目", "借方（收入）", "贷方（支出）",
                                  "交款方式", "票据号", "经手人", "说明", "读者条码号"};
    return t;
}

const QStringList &PrintTitles()
{
    static const QStringList t = {"证件号", "姓名", "交款时间", "交款项目", "借方", "贷方",
                                  "交款方式", "票据号", "经手人", "说明", "读者条码号"};
    return t;
}

QString TabCaption(int page) { return kTabCaptions.value(page); }
QString FrameCaption(int page) { return kFrameCaptions.value(page); }

Row PaymentRow(const QueryResult &r, int row)
{
    Row out;
    out.cells[1] = r.text(row, 0);
    out.cells[2] = r.text(row, 1);
    const QString time = r.text(row, 2);
    // The date takes the first ten characters and the time follows directly: "2024-03-0514:20:00"
    // becomes "2024-03-05 14:20:00".
    out.cells[3] = time.left(10) + u' ' + time.mid(10);
    out.cells[4] = ItemName(r.text(row, 3));
    // The flag alone decides the side, so the sign is dropped: -20 with flag 0 shows as 20 in
    // column 6. A flag other than 0 or 1 leaves both amount cells blank.
    Money amount = Money::of(r.at(row, 5));
    if (amount < Money())
        amount = -amount;
    const QString flag = r.text(row, 4);
    if (flag == u"1") {
        out.cells[5] = amount.text();
    } else if (flag == u"0") {
        out.cells[6] = amount.text();
        out.red = true;
    }
    out.cells[7] = PayTypeName(r.text(row, 6));
    out.cells[8] = r.text(row, 7);
    out.cells[9] = r.text(row, 8);
    out.cells[10] = r.text(row, 9);
    out.cells[11] = r.text(row, 10);
    return out;
}

// Expects data rows only, with cells indexed as in Row; summary rows would be counted again.
// Waived amounts are part of debit too, and income() takes them out: debit 100, credit 20, waived
// 10 and prepaid 25 give 45. A row with a blank or unknown pay type counts in debit and credit but
// in none of the type sums.
Totals Sum(const QVector<QStringList> &rows)
{
    Totals t;
    t.rows = int(rows.size());
    for (const QStringList &cells : rows) {
        const QString c5 = cells.value(5), c6 = cells.value(6);
        const Money d = amountOf(c5), c = amountOf(c6);
        if (cells.value(4) == kWaivedItem && !c5.isEmpty())
            t.waived += d;
        t.debit += d;
        t.credit += c;
        const int type = PayTypeOf(cells.value(7));
        if (type >= 0) {
            t.typeDebit[type] += d;
            t.typeCredit[type] += c;
        }
    }
    return t;
}

QString CountLabel(const Totals &t, bool list)
{
    return (list ? QStringLiteral("总记录：") : QStringLiteral("总记录:")) + QString::number(t.rows);
}

QString AmountLabel(const Totals &t, bool list)
{
    // the prepaid term is its debit less its credit, so the equation shown adds up
    return QStringLiteral("【总计收入】：") + t.income().text() + QStringLiteral(" = [借方]") + t.debit.text()
        + QStringLiteral(" - [贷方]") + t.credit.text() + (list ? QStringLiteral(" - [免罚]") : QStringLiteral(" - [免交]"))
        + t.waived.text() + QStringLiteral(" - [预付款]") + t.prepaid().text();
}

QVector<SummaryRow> SummaryRows(const Totals &t)
{
    const Money income = t.income();
    QVector<SummaryRow> rows;
    rows.append({QStringLiteral("合计"), t.debit.text(), t.credit.text(), {}});
    // Only a positive income goes in the debit column; zero or a loss goes in the credit column
    // with its sign turned, so -12.50 appears as 12.50.
    if (income > Money())
        rows.append({QStringLiteral("总计收入"), income.text(), {}, {}});
    else
        rows.append({QStringLiteral("总计收入"), {}, (-income).text(), {}});
    const char *const captions[kPayTypes] = {"现金合计(含免交)", "刷卡合计", "预付款合计", "积分抵扣合计",
                                             "支付宝支付合计", "微信支付合计", "银联支付合计", "其他支付合计"};
    // The waived row slips in after cash, which makes 2 + 8 + 1 = 11 rows, the value of
    // kSummaryRows.
    for (int p = 0; p < kPayTypes; ++p) {
        rows.append({QString::fromUtf8(captions[p]), t.typeDebit[p].text(), t.typeCredit[p].text(), kPayTypeNames[p]});
        if (p == 0)
            rows.append({QStringLiteral("现金免交"), (t.waived - t.typeDebit[3]).text(), QStringLiteral("0.00"), kPayTypeNames[0]});
    }
    return rows;
}

// Compares ISO texts, whose alphabetical order is date order. The same day at both ends is valid,
// and queries without a range pass.
bool RangeValid(const Query &q)
{
    return q.kind != Query::Time || q.period != Query::Range
        || q.begin.toString(QStringLiteral("yyyy-MM-dd")) <= q.end.toString(QStringLiteral("yyyy-MM-dd"));
}

QString QuerySql(const Query &q)
{
    // For "B12", match 1 gives B12% and 2 gives %B12%; an exact search skips LikeWithWildcards and
    // compares with =.
    const auto pattern = [&q](const QString &t) {
        const QString w = LikeWithWildcards(t);
        return q.match == 1 ? SqlStr(w + u'%') : SqlStr(u'%' + w + u'%');
    };
    const QString op = q.match == 0 ? QStringLiteral(" =") + SqlStr(q.text) : QStringLiteral(" LIKE ") + pattern(q.text);
    // PaymentRow reads these fields by number, so keep their order. The WHERE already holds the
    // join, which is why each filter below starts with AND.
    QString sql = QStringLiteral(" SELECT deposit_account_lst.cert_id,reader.name,deposit_account_lst.payment_time,")
        + QStringLiteral("        deposit_account_lst.payment_item,deposit_account_lst.payment_flag,")
        + QStringLiteral("        deposit_account_lst.payment_money,deposit_account_lst.payment_type,")
        + QStringLiteral("        deposit_account_lst.bill_no,deposit_account_lst.resp_wkr,deposit_account_lst.remark,reader.code08,"
                          "        deposit_account_lst.rowid ")
        + QStringLiteral(" FROM   deposit_account_lst,reader ")
        + QStringLiteral(" WHERE  deposit_account_lst.cert_id = reader.cert_id");
    switch (q.kind) {
    case Query::Time: {
        // Times are matched as text: 2024-03-05 gives 2024% for its year and 2024-03% for its
        // month. A range takes in both end days, from 00:00:00 to 23:59:59, with no space between
        // date and time, just as PaymentRow splits them.
        const QString d = q.date.toString(QStringLiteral("yyyy-MM-dd"));
        const QString like = QStringLiteral(" AND  deposit_account_lst.payment_time LIKE ");
        if (q.period == Query::Year)
            sql += like + SqlStr(d.left(4) + u'%');
        else if (q.period == Query::Month)
            sql += like + SqlStr(d.left(7) + u'%');
        else if (q.period == Query::Day)
            sql += like + SqlStr(d + u'%');
        else
            sql += QStringLiteral(" AND   (deposit_account_lst.payment_time >= ")
                + SqlStr(q.begin.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("00:00:00"))
                + QStringLiteral(" AND   deposit_account_lst.payment_time <= ")
                + SqlStr(q.end.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("23:59:59")) + u')';
        if (!q.workers.isEmpty()) {
            QStringList w;
            for (const QString &no : q.workers)
                w << SqlStr(no);
            sql += QStringLiteral(" AND deposit_account_lst.resp_wkr IN (") + w.join(u',') + u')';
        }
        break;
    }
    case Query::Bill:
        sql += QStringLiteral(" AND deposit_account_lst.bill_no") + op;
        break;
    case Query::Reader:
        // an EXISTS, not a join: a reader with several matching cards still lists each payment once
        if (q.byCardBarcode)
            sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM reader_cert WHERE reader_cert.cert_id = "
                                  "deposit_account_lst.cert_id AND reader_cert.redr_cert_id")
                + op + u')';
        else
            sql += QStringLiteral(" AND deposit_account_lst.cert_id") + op;
        break;
    }
    if (q.payType >= 0)
        sql += QStringLiteral(" and deposit_account_lst.payment_type = ") + SqlStr(QString::number(q.payType));
    sql += QStringLiteral(" ORDER BY deposit_account_lst.payment_time DESC,deposit_account_lst.payment_item,"
                          "deposit_account_lst.cert_id,deposit_account_lst.resp_wkr ");
    return sql;
}

}
