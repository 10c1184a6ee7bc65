#pragma once
// One payment at the desk: settling or waiving overdue fines, saving a violation (paid at once or not)
// and settling the violation list. The window fills a PaymentForm from its boxes; the job runs in
// stages, each answering 0 to go on or -1 when the payment has ended (the refusal has then been shown
// and the open transaction ended):
//
//   checkForm      the right, the amount, the server stamp, the bill number and the question; no
//                  transaction yet
//   lockReader     the paying transaction begun, the reader locked with his debt or prepayment read
//                  under the lock; the violations the window listed re-read and compared
//   writeRecords   the fine or violation rows with their log entries, then the reader's own columns
//                  and points
//   writeDeposits  the cash-book rows
//   writeWorkload  the workload entries
//   takeMoney      the payment, the last step before the commit
//   commit         the commit; refused after the money was taken, that is reported with the money
//   receipt        the universal-card uploads and the slip
//
// Nothing here touches a window: what it shows while the payment runs goes through PaymentScreen, and
// what it shows after (focus, a closed or reloaded window) the window reads from the job's fields. A
// run-time error raised by a stage is the caller's to roll back and report.
#include "desk/upcalls.h"
#include "fines/paychannels.h"
#include "fines/voltrecords.h"
#include "runtime/QueryResult.h"
#include "runtime/money.h"
#include "runtime/printtable.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace basLTFunc {
class InetControl;
}

namespace fines {

// What a payment reads of the login and the desk.
struct PaymentDesk {
    QString worker;        // gstrWkrNo
    QString workstation;   // GetSysInfo(4): stamped on a settled fine
    QString payerCertId;   // gstrSeekCertId: the reader the card and the gateways charge
    QString payerCard;     // gstrSeekRedrCertId
    bool printSlip = false;  // gintPrtExceed 1: the fine slips are printed
    bool general = false;    // universal-card reader: settled fines are uploaded
    QString generalLibCode;

    // The desk globals of the current login.
    static PaymentDesk fromGlobals();
};

enum class PaymentWhat { SettleFines, WaiveFines, SaveViolation, SettleViolations };

// A listed overdue fine chosen for settling or waiving.
struct ChosenFine {
    QString propNo;
    QString lendDate;
    QString marcRecNo;
    QString location;   // as the grid shows it (the log entry's)
    QString remark;     // the fine's own remark
    QVariant fineAmt;   // as listed
    QVector<QVariant> cells;  // the grid row's cells (element 0 unused): the start of its slip row
};

// What the window gives a payment, read from its boxes.
struct PaymentForm {
    PaymentWhat what = PaymentWhat::SettleFines;
    int kind = PayCash;        // the pay-kind box
    QString kindText;
    bool qrCard = false;       // the QR box shown and ticked
    QString certId;            // the reader who pays
    QString card;              // the card the window's reader was found by (the list's lock, slips)
    QString billCard;          // the card an empty bill number must not be (BillNumber)
    QString name;              // the reader's name
    QString bill;              // the bill box as typed
    QString remark;            // the remark box as typed
    QString balanceShown;      // the prepayment as the window shows it

    // overdue fines
    QString amount;            // the amount box as typed
    Money payable;             // what the chosen rows come to
    Money maxPay;              // payable plus 0.05
    int chosenCount = 0;       // the rows the question counts
    bool credit = false;       // points ticked
    QString points;            // the points box
    QString pointsValue;       // the points' worth as shown
    QVector<ChosenFine> fines;

    // the violation list: its rows as listed and the payable total as shown
    QueryResult violations;
    QString totalText;

    // the violation form (its own checks passed)
    int deal = 0;              // 0 new, 1 change, anything else stores nothing
    VoltForm volt;             // the boxes; punishDate is the listed row's for a change
    bool paidNow = false;      // the penalty is paid with this save
    QString propText;          // the item box untrimmed (the log's)
    QString voltTypeText;      // the type box's text
    QString endText;           // the end-date box, trimmed
    QVector<QVariant> listed;  // a change: the listed row's fields (VoltField)
};

// The box a refusal sends the focus to.
enum class PayBox { None, Amount, Points, Bill };

// What the window shows while a payment runs; an empty entry shows nothing.
struct PaymentScreen {
    // The bill number made from the box, shown in it before any box about it.
    std::function<void(const QString &bill)> bill;
    // The amount as read, shown in its box.
    std::function<void(const QString &amount)> amount;
    // Whether the window went. Gone before the money is taken, the payment ends with nothing written;
    // once taken, the money is still booked and only the slip is left out.
    std::function<bool()> gone;
};

class PaymentJob
{
public:
    PaymentJob(const PaymentForm &form, const PaymentDesk &desk);

    int checkForm();
    int lockReader();
    int writeRecords();
    int writeDeposits();
    int writeWorkload();
    int takeMoney();
    int commit();
    int receipt();

    // Runs the stages in order: 0 when the payment is stored, -1 when it ended earlier.
    int run();

    PaymentScreen screen;
    // The uploads' control, a window's; none: nothing is uploaded. When it went with its window while
    // the money was taken, the uploads go through a control of the job's own.
    void setInet(basLTFunc::InetControl *control);

    // ---- what the stages found; read by the window and by tests ----
    PaymentForm form;
    PaymentDesk desk;
    QString stamp;          // the server date-time of the payment
    QString bill;           // the bill number written
    Money entered;          // fines: the amount typed
    Money pointsValue;      // fines: what the points are worth
    Money waived;           // fines: payable less entered
    Money nonCash;          // fines: waived plus the points' worth
    Money cash;             // fines: the money taken; the waiver's sum; the penalty or the list's total
    qint64 points = 0;
    Money debt;             // reader.debt_flag under the lock
    Money newDebt;          // the debt left after the fine rows
    QString newBalance;     // the prepayment written back ("" leaves it)
    QStringList uploads;    // universal-card messages, sent after the commit
    basLibCommon::PrtTable slip;  // one row per fine written, by printing::ExceedFineCol
    PayOutcome outcome = PayOutcome::Recorded;
    bool stored = false;

    // Where and why the payment ended: the stage's name and the request shown ("" while it goes on,
    // "db" for a database error, "cancel" for a question answered no, a right's code when it is missing).
    QString stage;
    QString refusal;
    PayBox focus = PayBox::None;  // the box the window focuses after the refusal
    bool clearBill = false;       // the bill box is emptied
    bool closeWindow = false;     // nothing is left to pay: the window closes
    bool reload = false;          // the violations changed under the list: it loads anew

private:
    int refuse(const QString &request, PayBox box = PayBox::None);
    int refuseInTrans(const QString &request);
    int failWrite();
    int lockRefused(const QString &lockSql);
    bool windowGone() const { return screen.gone && screen.gone(); }
    bool finePayment() const { return form.what == PaymentWhat::SettleFines || form.what == PaymentWhat::WaiveFines; }

    QPointer<basLTFunc::InetControl> m_inet;
    bool m_upload = false;

    int checkFormBoxes();
    bool paysThroughCardAgent() const;
    bool hasRight(const QString &right);
    int readStamp();
    int takeBill();
    int checkFines();
    int checkWaiver();
    int checkViolationList();
    int lockFines();
    int lockViolation();
    int lockViolationList();
    int writeFines();
    int writeViolation();
    int writeViolationList();
    void addSlipRow(int row, const ChosenFine &fine, const QString &paid);
};
}
