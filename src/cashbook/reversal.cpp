/*
 * Takes back all or part of a cash entry by booking a second entry with a negative amount. check()
 * tidies and tests the typed values and fixes the bill number and booking time; book() relies on
 * them and does its work in one transaction: lock the source entry, copy its detail rows with
 * negative shares, book the entry, link it to its source, write the log, commit. The receipt is
 * built from the same fields afterwards, so the order is check(), book(), printReceipt(). A step
 * that fails returns -1 and leaves its reason in stop.
 */
#include "cashbook/reversal.h"

#include "cashbook/cashbook.h"
#include "circ/circcheck.h"
#include "desk/lockwait.h"
#include "printing/printwindows.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/printtable.h"

#include <QRegularExpression>

using namespace basLibCommon;

namespace cashbook {

namespace {
// The two differ in word order: copies in exceed_fine_lst carry the second, the cash entry and the
// copies in reader_volt_lst the first.
const QString kNoteOfEntry = QStringLiteral("红冲对账：");
const QString kNoteOfFineCopy = QStringLiteral("对账红冲：");

// n / d rounded to a whole number, halves to the even neighbour; d > 0.
qint64 divideHalfEven(qint64 n, qint64 d)
{
    // C++ division cuts towards zero, so a negative n leaves a negative remainder; the step below
    // turns that into a floor with r from 0 to d - 1. For -5 / 2, q = -2 and r = -1 become -3 and
    // 1.
    qint64 q = n / d, r = n % d;
    if (r < 0) {
        r += d;
        --q;
    }
    // On a tie an odd q moves up to the even neighbour: -3 becomes -2, so -2.5 gives -2. The test
    // is != 0 because q % 2 is -1 for a negative odd q.
    if (2 * r > d || (2 * r == d && (q % 2 != 0)))
        ++q;
    return q;
}
}

// Drops one trailing E after adding the prefix: 123E gives HC123.
QString ProposedBill(const QString &sourceBill)
{
    QString bill = QStringLiteral("HC") + sourceBill;
    if (bill.endsWith(u'E'))
        bill.chop(1);
    return bill;
}

// Numbers starting with HC are what check() gives to reversals, so a reversal is not itself
// reversed. Both tests are case sensitive.
bool BillReversible(const QString &bill) { return !bill.startsWith(QStringLiteral("HC")) && !bill.endsWith(u'C'); }

// Accepts at most four digits before the point and two after it, without a sign, so 9999.99 is the
// ceiling. A lone point is refused, and .5 is read as 0.5. When the pattern fails, *amount is left
// as it was.
bool ParseReversalAmount(const QString &text, Money *amount)
{
    static const QRegularExpression plain(QStringLiteral("^(?:[0-9]{1,4}(?:\\.[0-9]{0,2})?|\\.[0-9]{1,2})$"));
    if (!plain.match(text).hasMatch())
        return false;
    bool ok = false;
    *amount = Money::parse(text.startsWith(u'.') ? u'0' + text : text, &ok);
    return ok;
}

// Splits -amount over the rows in proportion to their values, so that the shares add up to exactly
// -amount. For 1.00 over three equal rows the first two get -0.33 and the last takes what is left,
// -0.34. No rows give no shares; if the rows sum to zero, the last one carries the whole amount.
QVector<Money> SpreadShares(Money amount, const QVector<Money> &rows)
{
    QVector<Money> shares;
    qint64 sum = 0;
    for (Money m : rows)
        sum += m.fen();
    qint64 left = amount.fen();
    for (int i = 0; i < rows.size(); ++i) {
        if (i == rows.size() - 1) {
            shares << Money::fromFen(-left);
            break;
        }
        qint64 share = 0;
        if (sum != 0) {
            const qint64 n = -amount.fen() * rows[i].fen();
            // divideHalfEven needs a positive divisor, so for a negative sum both signs are
            // flipped, which keeps the quotient.
            share = sum > 0 ? divideHalfEven(n, sum) : divideHalfEven(-n, -sum);
        }
        // The share normally has the opposite sign to amount, so adding it shrinks what remains
        // for the last row.
        left += share;
        shares << Money::fromFen(share);
    }
    return shares;
}

// Rewrites the typed fields in trimmed form, since book() later stores note and logs amountText as
// they stand here. The bill number comes last, so its lookup runs only for input that is otherwise
// complete.
int ReversalJob::check()
{
    amountText = amountText.trimmed();
    note = note.trimmed();
    billText = billText.trimmed().toUpper();
    const Money debit = Money::parse(source.debit());
    // The parse must come first, as it fills amount for the two comparisons. The limit here is the
    // whole entry; what earlier reversals have used up is tested in lockSource(), under the lock.
    if (!ParseReversalAmount(amountText, &amount) || amount <= Money() || amount > debit) {
        ShowMsg(QStringLiteral("E红冲金额错误"));
        stop = BadAmount;
        return -1;
    }
    if (note.isEmpty()) {
        ShowMsg(QStringLiteral("E必须输入红冲说明"));
        stop = NoNote;
        return -1;
    }
    // one clock read for the generated number and the booking, so they never straddle midnight
    bookingTime = GetSysInfo(0).toString();
    // An empty box means a number made from the clock: HC, the first ten characters without
    // dashes, then the rest without colons. The lookup below is for typed numbers.
    if (billText.isEmpty()) {
        bill = QStringLiteral("HC") + bookingTime.left(10).remove(u'-') + bookingTime.mid(10).remove(u':');
        return 0;
    }
    // The prefix is added only where it is missing, so a number from ProposedBill() does not get
    // it twice. Upper-casing above lets a typed hc count as the prefix.
    bill = billText.startsWith(QStringLiteral("HC")) ? billText : QStringLiteral("HC") + billText;
    const int used = basLTFunc::IsBillNoUsed(bill);
    if (used > 0) {
        ShowMsg(QStringLiteral("ELT179"));
        stop = BillTaken;
        return -1;
    }
    if (used < 0) {
        stop = BillLookupFailed;
        return -1;
    }
    return 0;
}

// Runs inside book()'s transaction. Items 5 and 2 have detail rows under the source's bill number,
// and each is copied under the new bill with its share of the amount; for other items there is
// nothing to copy and 0 is returned at once. Ordering by rowid settles which row is last and so
// takes the rounding remainder.
int ReversalJob::copyDetails()
{
    QString sql;
    if (itemCode == u'5')
        sql = QStringLiteral(" select fine_amt,rowid,"
                             "      ( select sum(fine_amt) from exceed_fine_lst b "
                             "        where a.bill_no = b.bill_no "
                             "        and b.bill_no = ")
            + SqlStr(source.billNo()) + QStringLiteral(")") + QStringLiteral(" from exceed_fine_lst a where bill_no = ")
            + SqlStr(source.billNo()) + QStringLiteral(" order by rowid");
    else if (itemCode == u'2')
        sql = QStringLiteral(" select REAL_FINE_AMT,rowid,"
                             "      ( select sum(REAL_FINE_AMT) from reader_volt_lst b "
                             "        where a.bill_no = b.bill_no "
                             "        and b.bill_no = ")
            + SqlStr(source.billNo()) + QStringLiteral(")") + QStringLiteral(" from reader_volt_lst a where bill_no = ")
            + SqlStr(source.billNo()) + QStringLiteral(" order by rowid");
    else
        return 0;
    gstrSql = sql;
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0) {
        RollbackAndReport();
        return -1;
    }
    QVector<Money> amounts;
    // Records start at row 2 of a QueryResult, hence r + 2 here and the fixed 2 in lockSource().
    for (int r = 0; r < rows.recordCount(); ++r)
        amounts << Money::of(rows.at(r + 2, 0));
    const QVector<Money> shares = SpreadShares(amount, amounts);
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString share = shares[r].shortText();
        const QString rowid = SqlStr(rows.text(r + 2, 1));
        if (itemCode == u'5')
            gstrSql = QStringLiteral(" insert into exceed_fine_lst ( "
                                     "        CERT_ID,PROP_NO,LEND_DATE,TIME_UNIT,RET_DATE,NORM_RET_DATE,"
                                     "        RENEW_DATE,RENEW_TIMES,ASBACK_DATE,ASBACK_TIMES,"
                                     "        RULE_NO_F,LOCATION_F,REAL_FINE_AMT,FINE_AMT,BILL_NO,"
                                     "        FINE_DATE,DEBT_DEAL_FLAG,RESP_WKR,REMARK) "
                                     "(select CERT_ID,PROP_NO,LEND_DATE,TIME_UNIT,RET_DATE,NORM_RET_DATE,"
                                     "        RENEW_DATE,RENEW_TIMES,ASBACK_DATE,ASBACK_TIMES,"
                                     "        RULE_NO_F,LOCATION_F,")
                + share + QStringLiteral(",        FINE_AMT,") + SqlStr(bill) + u',' + SqlStr(bookingTime)
                + QStringLiteral(",DEBT_DEAL_FLAG,") + SqlStr(worker) + u',' + SqlStr(kNoteOfFineCopy + note)
                + QStringLiteral(" from exceed_fine_lst where rowid = ") + rowid + u')';
        else
            // stored as dealt with, so no check or count ever takes the copy for a live violation
            gstrSql = QStringLiteral(" insert into reader_volt_lst ( "
                                     "        CERT_ID,PUNISH_DATE,"
                                     "        VOLT_CODE,LOCATION_F,"
                                     "         REAL_FINE_AMT,FINE_DATE,"
                                     "        BILL_NO,FROZ_END_DATE,"
                                     "        VOLT_DEAL_FLAG,RESP_WKR,"
                                     "        REMARK,PROP_NO) "
                                     "(select CERT_ID,PUNISH_DATE,"
                                     "        VOLT_CODE,LOCATION_F,")
                + share + u',' + SqlStr(bookingTime) + u',' + SqlStr(bill) + QStringLiteral(",froz_end_date,")
                + QStringLiteral("        '0',") + SqlStr(worker) + u',' + SqlStr(kNoteOfEntry + note)
                + QStringLiteral(",prop_no ") + QStringLiteral(" from reader_volt_lst where rowid = ") + rowid + u')';
        if (LIB_DB_Execute(gstrSql) < 0) {
            RollbackAndReport();
            return -1;
        }
        ++copies;
    }
    return 0;
}

// The entry is locked before its reversals are summed, so two desks reversing it take turns and the
// second sees what the first booked.
int ReversalJob::lockSource(QString *key)
{
    // Rolls back before showing the message, so the row lock is not held while the worker reads
    // it.
    const auto refuse = [this](const QString &request, Stop why) {
        DbRollback();
        ShowMsg(request);
        stop = why;
        return -1;
    };
    const auto failed = [this] {
        DbRollback();
        ShowDbError();
        stop = SourceFailed;
        return -1;
    };
    // The entry's rowid is preferred because it names one row; the bill number is the fallback,
    // and the count test below refuses it unless exactly one entry matches.
    QString where;
    if (!source.entryKey.isEmpty())
        where = QStringLiteral("rowid = ") + SqlStr(source.entryKey);
    else if (!source.billNo().isEmpty())
        where = QStringLiteral("bill_no = ") + SqlStr(source.billNo());
    else
        return refuse(QStringLiteral("E该账目不能做红冲处理"), SourceFailed);
    // With nowait Oracle reports a row locked elsewhere at once instead of blocking. The lock
    // gained here lasts until book() commits or rolls back.
    const QString lockSql = QStringLiteral(" SELECT rowid, payment_money FROM deposit_account_lst WHERE ") + where
        + QStringLiteral(" FOR UPDATE nowait");
    QueryResult entry;
    if (DbSelect(lockSql, entry) < 0) {
        // Saved before failed() runs, because its database calls may overwrite gudtDbError.
        // Oracle's error 54 means the row is busy under nowait.
        const long oraErr = gudtDbError.OraErrNo;
        failed();
        // another desk is booking on this entry: wait for it, so the worker's next try sees its reversal
        if (oraErr == 54)
            basLTMore::WaitForLock(lockSql);
        return -1;
    }
    if (entry.recordCount() != 1)
        return refuse(QStringLiteral("E该账目不能做红冲处理"), SourceFailed);
    *key = entry.text(2, 0);
    QueryResult reversed;
    if (DbSelect(QStringLiteral(" SELECT coalesce(sum(payment_money), 0) FROM deposit_account_lst WHERE reversal_of = ")
                     + SqlStr(*key),
                 reversed)
        < 0)
        return failed();
    // Reversals are stored as negative amounts, so adding their sum gives what is left: 50.00 with
    // -20.00 booked leaves 30.00, and a request for 35.00 is refused. The message shows zero when
    // the rest is negative.
    const Money rest = Money::of(entry.at(2, 1)) + Money::of(reversed.at(2, 0));
    if (amount > rest)
        return refuse(QStringLiteral("E红冲金额超过该账目未红冲余额:") + (rest > Money() ? rest : Money()).text(), OverRest);
    return 0;
}

// Needs a check() that returned 0, for amount, bill and bookingTime. On failure the stored rows
// are rolled back, so copies is set to 0 again.
int ReversalJob::book()
{
    itemCode = ItemCode(source.itemName());
    copies = 0;
    DbBeginTrans();
    QString sourceKey;
    // lockSource() has already rolled back and set stop on its failing paths.
    if (lockSource(&sourceKey) < 0)
        return -1;
    if (copyDetails() < 0) {
        copies = 0;
        stop = DetailFailed;
        return -1;
    }
    gstrSql = QStringLiteral(" INSERT_DEPOSIT_ACCOUNT_LST ") + SqlStr(source.certId()) + u',' + SqlStr(itemCode) + u','
        + SqlStr(QStringLiteral("0")) + u',' + SqlStr(QStringLiteral("0")) + u',' + SqlStr(bookingTime) + u','
        + SqlStr(bill) + u',' + SqlStr(gstrWkrNo) + u',' + SqlStr((-amount).shortText()) + u','
        + SqlStr(kNoteOfEntry + note);
    // The new entry is found by its bill number and given the source's rowid in reversal_of, the
    // column lockSource() sums. Without that link the next reversal would see the full amount as
    // still open. If the procedure fails, the update is skipped.
    if (LIB_DB_CallProc(gstrSql) < 0
        || LIB_DB_Execute(QStringLiteral(" UPDATE deposit_account_lst SET reversal_of = ") + SqlStr(sourceKey)
                          + QStringLiteral(" WHERE bill_no = ") + SqlStr(bill))
            < 0) {
        DbRollback();
        ShowDbError();
        copies = 0;
        stop = EntryFailed;
        return -1;
    }
    gstrLogType = QStringLiteral("42032");
    // Cleared because these globals keep values from earlier operations, which would otherwise end
    // up in this log row.
    gstrLogMarcRecNo.clear();
    gstrLogPropNo.clear();
    gstrLogCertId = source.certId();
    gstrLogData1 = bill;
    gstrLogData2 = source.itemName();
    gstrLogData3 = amountText;
    // no payment stored without its log row
    if (WriteOperLog(gstrLogType, gstrLogMarcRecNo, gstrLogPropNo, gstrLogCertId, gstrLogData1, gstrLogData2,
                     gstrLogData3) < 0) {
        DbRollback();
        ShowDbError();
        copies = 0;
        stop = LogFailed;
        return -1;
    }
    if (DbCommitTrans() < 0) {
        DbRollback();
        ShowDbError();
        copies = 0;
        stop = CommitFailed;
        return -1;
    }
    return 0;
}

// Reads the job's fields and not the database. The amount is printed without the minus sign it is
// booked with.
PrtTable ReversalJob::receiptTable() const
{
    using namespace printing::MoneyCol;
    PrtTable receipt;
    receipt.resize(1, Kind);
    receipt.setRow(1, {{CertId, source.certId()}, {Name, source.name()},   {Dept, QString()},
                       {PayType, source.payType()}, {Debit, amount.text()}, {Credit, QStringLiteral("0")},
                       {PayTime, bookingTime},      {BillNo, bill},         {Worker, worker},
                       {PayItem, source.itemName()}, {Remark, note},        {Kind, printing::SlipKind::Money}});
    return receipt;
}

// Call it after book() has returned 0, so that the slip shows a committed entry.
void ReversalJob::printReceipt() const { printing::ShowSlip(receiptTable(), QStringLiteral("读者交款单")); }

}
