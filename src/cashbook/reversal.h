#pragma once
// 对帐红冲 without its window: the rules on bill numbers and amounts, the spreading of the reversed
// amount over the bill's fine or violation rows, and the booking (copies, counter-entry, log row, one
// commit) followed by the receipt.
#include "runtime/money.h"
#include "runtime/printtable.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace cashbook {

// The chosen cash-book row's columns 1 .. 10 as shown (index 0 = column 1), and the entry's key.
struct ReversalSource {
    QStringList cells;
    QString entryKey;  // deposit_account_lst.rowid; empty: the entry is found by its bill number
    QString cell(int col) const { return cells.value(col - 1); }
    QString certId() const { return cell(1); }
    QString name() const { return cell(2); }
    QString itemName() const { return cell(4); }
    QString debit() const { return cell(5); }
    QString payType() const { return cell(7); }
    QString billNo() const { return cell(8); }
};

// "HC" + the source bill, a trailing "E" dropped (F123E and F123 both give HCF123).
QString ProposedBill(const QString &sourceBill);
// A reversal's own bill, or one ending in "C", cannot be reversed.
bool BillReversible(const QString &bill);
// The typed amount: a plain decimal of at most four digits before the point and two after it.
bool ParseReversalAmount(const QString &text, Money *amount);
// The copies' shares of a reversal of `amount` over rows holding `rows`: each but the last rounded to
// the fen in proportion (halves to even), the last takes the rest, so they add up to -amount. Rows
// that sum to 0 get 0 each, the last the whole.
QVector<Money> SpreadShares(Money amount, const QVector<Money> &rows);

class ReversalJob
{
public:
    ReversalSource source;
    QString amountText, billText, note, worker;

    // Why the job stopped; the refusal or the error has been shown.
    enum Stop { None, BadAmount, NoNote, BillTaken, BillLookupFailed, SourceFailed, OverRest, DetailFailed,
                EntryFailed, LogFailed, CommitFailed };
    Stop stop = None;

    // Filled on the way.
    Money amount;
    QString bill;         // the bill booked
    QString bookingTime;  // "yyyy-mm-ddhh:mm:ss"
    QString itemCode;
    int copies = 0;

    // The checks before the booking: amount, note, the bill number (generated from one clock read
    // when the box is empty, otherwise "HC"-led and looked up). 0, or -1 with `stop` set.
    int check();
    // One transaction: the source entry locked and what its reversals leave of it checked, the
    // copies, the counter-entry linked to the entry, the log row, the commit. 0, or -1 after the
    // rollback with the refusal or failure reported; an entry another desk holds is reported, then
    // waited for until that desk lets go.
    int book();
    // The "money" receipt of the booking: its slip table (row 1, columns 1 .. 12), then the slip window.
    basLibCommon::PrtTable receiptTable() const;
    void printReceipt() const;

private:
    int lockSource(QString *key);
    int copyDetails();
};

}
