/*
 * Takes one desk payment from the checked form to the committed records, for four cases: settling
 * fines, waiving fines, saving a violation and settling a violation list. run() calls the eight
 * stages in a fixed order and stops at the first that answers -1. The stages share results through
 * the job's fields: the checks or the locks set cash, bill and newBalance, the write stages store
 * them, and takeMoney charges the same cash. Each stage therefore relies on the ones before it,
 * and calling one alone works with empty or zero fields. The money is asked for after every row is
 * written and just before the commit, so a failed payment can still roll all the rows back.
 */
#include "fines/paymentjob.h"

#include "circ/circcheck.h"
#include "desk/deskglobals.h"
#include "desk/lockwait.h"
#include "fines/finecalc.h"
#include "fines/fineservices.h"
#include "printing/printwindows.h"
#include "readerid/readerkeys.h"
#include "readerid/readerrecord.h"
#include "readerid/readerviolations.h"
#include "readerid/universalcard.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

using namespace basLibCommon;

namespace fines {

namespace {
// Result rows are numbered from 2 here, so loops run from kRow to below recordCount() + kRow:
// three records sit at rows 2, 3 and 4.
constexpr int kRow = 2;
const QString kNoDebt = QStringLiteral("E读者无未处理超期违约金记录,请检查!");
const QString kChanged = QStringLiteral("E违章记录已被其他操作修改,请重新处理!");
const QString kNoReader = QStringLiteral("E读者记录不存在: ");

// The arguments are positional, so their order and count must match the procedure. paid goes in
// unquoted and must already be plain number text such as 0.00; the other values pass through
// SqlStr.
QString fineCall(const QString &propNo, const QString &certId, const QString &lendDate, const QString &paid,
                 const QString &bill, const QString &stamp, const QString &workstation, const QString &remark)
{
    QString call = QStringLiteral("LT_UPD_exceed_fine_lst ") + SqlStr(propNo) + u',' + SqlStr(certId) + u','
        + SqlStr(lendDate);
    // Eight nulls fill the places after the lend date, which makes paid the twelfth argument.
    // Changing the loop count would shift every value behind it.
    for (int i = 0; i < 8; ++i)
        call += QStringLiteral(", null");
    return call + u',' + paid + u',' + SqlStr(bill) + u',' + SqlStr(stamp) + u',' + SqlStr(QStringLiteral("1")) + u','
        + SqlStr(workstation) + u',' + SqlStr(remark) + QStringLiteral(",NULL,NULL");
}

// The reader's fines still open, read in the paying transaction: the debt it leaves.
int openDebt(const QString &certId, Money &debt)
{
    QueryResult sum;
    // COALESCE turns the sum over no open fines into 0, so a reader who has just paid everything
    // gets a debt of zero rather than a null.
    gstrSql = QStringLiteral(" SELECT COALESCE(SUM(fine_amt), 0) FROM exceed_fine_lst WHERE cert_id = ") + SqlStr(certId)
        + QStringLiteral(" AND debt_deal_flag = '0' ");
    if (DbSelect(gstrSql, sum) < 0)
        return -1;
    debt = Money::of(sum.at(kRow, 0));
    return 0;
}

// The payable rows as a comparable text: punish_date, state and amount of each, in key order.
QStringList payableKeys(const QueryResult &rows, int dateField, int flagField, int amountField)
{
    // Amounts go through Money so that both sides are written in the same format, and the sort
    // makes the order of the rows irrelevant. Equal keys are kept, so a differing number of rows
    // also shows up as a difference.
    QStringList keys;
    for (int r = kRow; r < rows.recordCount() + kRow; ++r) {
        const QString flag = rows.text(r, flagField);
        // The locked query already selects states 2 and 3, but the window's list may hold other
        // states, so the same filter is applied to both before they are compared.
        if (flag == QLatin1String("2") || flag == QLatin1String("3"))
            keys << rows.text(r, dateField) + u'|' + flag + u'|' + Money::of(rows.at(r, amountField)).text();
    }
    keys.sort();
    return keys;
}

// Must accept the same states as payableKeys and the IN list in lockViolationList; otherwise a row
// could be written that was neither locked nor compared.
bool payable(const QString &flag)
{
    return flag == QLatin1String("2") || flag == QLatin1String("3");
}
}

// Copies the globals once, so the later stages work with the reader and worker of the moment the
// job was made, even if the globals change while messages are on screen.
PaymentDesk PaymentDesk::fromGlobals()
{
    using namespace basZE1Main;
    PaymentDesk d;
    d.worker = gstrWkrNo;
    d.workstation = GetSysInfo(4).toString();
    d.payerCertId = gstrSeekCertId;
    d.payerCard = gstrSeekRedrCertId;
    d.printSlip = gintPrtExceed == 1;
    d.general = gintGeneralRedr != 0 && gintGeneralState == 3;
    d.generalLibCode = gstrGeneralLibCode;
    return d;
}

PaymentJob::PaymentJob(const PaymentForm &f, const PaymentDesk &d) : form(f), desk(d) {}

// m_inet turns null by itself when the control is destroyed, so m_upload separately remembers that
// one was given. receipt() needs that to tell a lost control from none at all.
void PaymentJob::setInet(basLTFunc::InetControl *control)
{
    m_inet = control;
    m_upload = control != nullptr;
}

// For the check stages only: no paying transaction is open yet, so nothing is rolled back. It
// returns -1 so that callers can return the refusal in one statement.
int PaymentJob::refuse(const QString &request, PayBox box)
{
    ShowMsg(request);
    refusal = request;
    focus = box;
    return -1;
}

// The rollback comes before the message, so the reader's row is not kept locked while someone
// reads it.
int PaymentJob::refuseInTrans(const QString &request)
{
    DbRollback();
    ShowMsg(request);
    refusal = request;
    return -1;
}

int PaymentJob::failWrite()
{
    FailWrite();
    refusal = QStringLiteral("db");
    return -1;
}

// A refused lock: the transaction ended, the refusal reported, the other desk waited for.
int PaymentJob::lockRefused(const QString &lockSql)
{
    // The error number is copied before FailWrite runs, so the test below sees the failed select's
    // error whatever that call does to gudtDbError.
    const long oraErr = gudtDbError.OraErrNo;
    FailWrite();
    // 54 is Oracle's answer to a NOWAIT lock on a row that another session holds. Other errors are
    // not worth waiting for and only end the payment.
    if (oraErr == 54)
        basLTMore::WaitForLock(lockSql);
    refusal = QStringLiteral("db");
    return -1;
}

// ---- check the form ----

int PaymentJob::checkForm()
{
    // The boxes go first because checkFines works out cash, which paysThroughCardAgent reads.
    if (checkFormBoxes() < 0)
        return -1;
    // told before the paying transaction locks the reader, not when the money is to be taken
    if (paysThroughCardAgent() && NoCardAgentNotice(PayCard, u'E')) {
        refusal = QStringLiteral("agent");
        return -1;
    }
    return 0;
}

// Answers whether takeMoney will need the card agent, so its cases must stay in step with the ones
// takeMoney skips. Example: a fine of 5.00 covered by points worth 5.00 leaves cash at 0.00 and
// needs no agent.
bool PaymentJob::paysThroughCardAgent() const
{
    if (form.kind != PayCard || form.qrCard || basZE1Main::gintCard != 1)
        return false;
    switch (form.what) {
    case PaymentWhat::SettleFines:
        return cash > Money();  // nothing to take: the payment is only recorded
    case PaymentWhat::WaiveFines:
        return false;
    case PaymentWhat::SaveViolation:
        return form.paidNow && (form.deal == 0 || form.deal == 1);
    case PaymentWhat::SettleViolations:
        return true;
    }
    return false;
}

int PaymentJob::checkFormBoxes()
{
    switch (form.what) {
    case PaymentWhat::SettleFines:
        return checkFines();
    case PaymentWhat::WaiveFines:
        return checkWaiver();
    case PaymentWhat::SettleViolations:
        return checkViolationList();
    case PaymentWhat::SaveViolation:
        // the form checked its own boxes; only a payment at once needs the right and the question
        if (!form.volt.payNow)
            return 0;
        if (!CheckModuleRight(QStringLiteral("4048"), 0, true)) {
            refusal = QStringLiteral("4048");
            return -1;
        }
        if (ShowMsg(QStringLiteral("WLT284")) != 1) {
            refusal = QStringLiteral("cancel");
            return -1;
        }
        return 0;
    }
    return 0;
}

// Leaves the code of the missing right in refusal, so callers only have to return -1.
bool PaymentJob::hasRight(const QString &right)
{
    if (CheckModuleRight(right, 0, true))
        return true;
    refusal = right;
    return false;
}

// One server time is read per payment and reused for the bill number, the rows and the cash book,
// so they all carry the same moment. An empty answer counts as a database error. Saving a
// violation does not come through here and uses the form's own payTime.
int PaymentJob::readStamp()
{
    stamp = GetServerDate();
    if (!stamp.isEmpty())
        return 0;
    refusal = QStringLiteral("db");
    return -1;
}

// The bill number the payment is booked under, shown at once; one in use is refused.
int PaymentJob::takeBill()
{
    // readStamp must have run before, as the stamp goes into BillNumber. The screen shows the
    // number before it is tested, so a refusal refers to what the box displays.
    bill = BillNumber(form.bill, form.certId, form.billCard, desk.worker, stamp);
    if (screen.bill)
        screen.bill(bill);
    const int used = basLTFunc::IsBillNoUsed(bill);
    // A negative answer means the lookup failed and a positive one that the number is taken; only
    // 0 lets the payment go on.
    if (used < 0) {
        refusal = QStringLiteral("db");
        return -1;
    }
    if (used > 0)
        return refuse(QStringLiteral("ELT179"), PayBox::Bill);
    return 0;
}

// Splits the payment into its parts. Example: with 10.00 payable, 8.00 entered and points worth
// 3.00, waived is 2.00, nonCash is 5.00 and cash is 5.00. Only cash is later taken from the
// reader.
int PaymentJob::checkFines()
{
    if (!hasRight(QStringLiteral("4051")))
        return -1;
    if (!ParsePayText(form.amount.trimmed(), entered))
        return refuse(QStringLiteral("E实交款额输入错误!"), PayBox::Amount);
    if (screen.amount)
        screen.amount(entered.text());
    if (readStamp() < 0)
        return -1;
    // toLongLong gives 0 for empty or non-numeric text as well, so both are refused here together
    // with a typed zero.
    if (form.credit && form.points.toLongLong() == 0)
        return refuse(QStringLiteral("E未输入抵扣积分值!"), PayBox::Points);
    if (takeBill() < 0)
        return -1;
    if (ShowMsg(QStringLiteral("W已选择") + QString::number(form.chosenCount)
                + QStringLiteral("条记录,即将进行交款操作,是否继续?"))
        != 1) {
        refusal = QStringLiteral("cancel");
        return -1;
    }

    // the points' worth left on screen by an unticked box is no payment
    pointsValue = form.credit ? Money::leading(form.pointsValue) : Money();
    waived = form.payable - entered;
    nonCash = waived + pointsValue;
    // A settlement of nothing would close the fines without the waiver's right.
    if (entered == Money())
        return refuse(QStringLiteral("E实际交款额为0,请使用“免交”!"), PayBox::Amount);
    // Amounts at least 0.10 below the payable sum skip the upper-limit tests. With 10.00 payable
    // and maxPay 10.05, 10.00 passes, 10.03 asks first and 10.06 is refused.
    if (!(form.payable - Money::fromFen(10) >= entered)) {
        if (entered > form.maxPay)
            return refuse(QStringLiteral("E实际交款额过大!"), PayBox::Amount);
        if (entered > form.payable && ShowMsg(QStringLiteral("Q实际交款额超过最大可交款额,是否继续?")) != 1) {
            refusal = QStringLiteral("cancel");
            focus = PayBox::Amount;
            return -1;
        }
    }
    // Keeps cash from going negative. Points worth exactly the entered amount are allowed and
    // leave nothing to take.
    if (pointsValue > entered)
        return refuse(QStringLiteral("E超过所需抵扣金额,请重新输入"), PayBox::Points);
    cash = entered - pointsValue;
    points = form.credit ? form.points.toLongLong() : 0;
    // An early answer from the balance on screen, before anything is locked. lockFines repeats the
    // test on the stored balance, and that one decides.
    if (form.kind == PayPrepay && Money::leading(form.balanceShown) - cash < Money())
        return refuse(QStringLiteral("E读者预付款不足(") + form.balanceShown + QStringLiteral("),不能交款!"));
    return 0;
}

// No amount is read here: the sum waived is added up from the fines in writeFines. Answering no
// also asks the window to empty the bill box.
int PaymentJob::checkWaiver()
{
    if (!hasRight(QStringLiteral("4024")))
        return -1;
    if (readStamp() < 0)
        return -1;
    if (takeBill() < 0)
        return -1;
    if (ShowMsg(QStringLiteral("WLT285")) != 1) {
        refusal = QStringLiteral("cancel");
        clearBill = true;
        return -1;
    }
    return 0;
}

int PaymentJob::checkViolationList()
{
    if (!hasRight(QStringLiteral("4048")))
        return -1;
    if (readStamp() < 0)
        return -1;
    if (takeBill() < 0)
        return -1;
    if (ShowMsg(QStringLiteral("WLT284")) != 1) {
        refusal = QStringLiteral("cancel");
        clearBill = true;
        return -1;
    }
    // The total shown in the window becomes the sum charged. lockViolationList then checks that
    // the rows behind it are still the ones listed.
    cash = Money::leading(form.totalText);
    if (form.kind == PayPrepay && Money::leading(form.balanceShown) - cash < Money())
        return refuse(QStringLiteral("ELT180"));
    return 0;
}

// ---- lock the reader ----

int PaymentJob::lockReader()
{
    switch (form.what) {
    case PaymentWhat::SettleFines:
    case PaymentWhat::WaiveFines:
        return lockFines();
    case PaymentWhat::SaveViolation:
        return lockViolation();
    case PaymentWhat::SettleViolations:
        return lockViolationList();
    }
    return 0;
}

// Holds the reader's row until the commit or rollback, so debt, points and balance cannot change
// between these tests and the update in writeFines.
int PaymentJob::lockFines()
{
    // the dialog's own transaction ends here: the payment runs in one of its own
    DbRollback();
    DbBeginTrans();
    const bool settling = form.what == PaymentWhat::SettleFines;
    // Column order matters below: 0 is the debt, 1 the points, 2 the prepayment. A waiver selects
    // only the debt and therefore returns before columns 1 and 2 are read.
    gstrSql = (settling ? QStringLiteral(" SELECT debt_flag,credit_num,obligate    FROM reader   WHERE cert_id = ")
                        : QStringLiteral(" SELECT debt_flag FROM reader WHERE cert_id = "))
        + SqlStr(form.certId) + QStringLiteral(" FOR UPDATE nowait ");
    // gstrSql is a global that any later statement overwrites, so the lock's text is kept apart
    // for lockRefused to wait on.
    const QString lockSql = gstrSql;
    QueryResult locked;
    if (DbSelect(lockSql, locked) < 0)
        return lockRefused(lockSql);
    // A missing reader and a debt of zero or less are treated alike: nothing is left to pay, the
    // displayed debt is cleared and the window is told to close.
    if (locked.recordCount() == 0 || Money::of(locked.at(kRow, 0)) <= Money()) {
        refuseInTrans(kNoDebt);
        basZE1Main::gdblCurDebt = Money();
        closeWindow = true;
        return -1;
    }
    debt = Money::of(locked.at(kRow, 0));
    basZE1Main::gdblCurDebt = debt;
    if (!settling)
        return 0;
    // The points as they stand now: another desk may have spent them since the dialog read them.
    const qint64 held = locked.text(kRow, 1).toLongLong();
    if (points > held) {
        refuseInTrans(PointsBeyondHeld(QString::number(held)));
        focus = PayBox::Points;
        return -1;
    }
    // The balance as it stands now, not as the dialog read it: another desk may have paid in or out.
    const Money balance = Money::of(locked.at(kRow, 2));
    if (form.kind == PayPrepay) {
        if (balance - cash < Money())
            return refuseInTrans(QStringLiteral("E读者预付款不足(") + balance.text() + QStringLiteral("),不能交款!"));
        // A non-empty newBalance is the sign for the write stage to store a balance. With 20.00
        // held and 5.00 to take it becomes 15.00; a balance equal to cash passes and becomes zero.
        newBalance = (balance - cash).text();
    }
    return 0;
}

// The transaction is begun before the deal is tested, because the later stages, the commit
// included, also run for a deal that stores nothing.
int PaymentJob::lockViolation()
{
    DbBeginTrans();
    if (form.deal != 0 && form.deal != 1)
        return 0;
    const bool change = form.deal == 1;
    // cash stays zero unless the penalty is paid with this save, so the log and workload entries
    // show no money for an unpaid one.
    cash = Money();
    if (form.paidNow)
        PlainAmount(form.volt.amountText, cash);
    if (form.paidNow && form.kind == PayPrepay) {
        // The balance as it stands, under the reader's lock: another desk may have used it since.
        gstrSql = QStringLiteral(" SELECT obligate FROM reader WHERE cert_id = ") + SqlStr(form.certId)
            + QStringLiteral(" FOR UPDATE nowait");
        const QString lockSql = gstrSql;
        QueryResult reader;
        if (DbSelect(lockSql, reader) < 0)
            return lockRefused(lockSql);
        const Money balance = Money::of(reader.at(kRow, 0));
        if (balance - cash < Money())
            return refuseInTrans(QStringLiteral("ELT180"));
        newBalance = (balance - cash).text();
    }
    // Only a paid change needs this comparison: a new violation has no earlier row. In the query,
    // coalesce matters because a null bill number would fail NOT LIKE and hide the row.
    if (change && form.paidNow) {
        // Paying a change of a row the list showed: another desk may have settled or changed it since.
        gstrSql = QStringLiteral(" SELECT volt_deal_flag, real_fine_amt, fine_date FROM reader_volt_lst WHERE cert_id = ")
            + SqlStr(form.listed.value(VCertId)) + QStringLiteral(" AND punish_date = ")
            + SqlStr(form.listed.value(VPunishDate))
            + QStringLiteral(" AND coalesce(bill_no, ' ') NOT LIKE 'HC%' FOR UPDATE nowait");
        const QString lockSql = gstrSql;
        QueryResult row;
        if (DbSelect(lockSql, row) < 0)
            return lockRefused(lockSql);
        // Exactly one row must match, with state, amount and fine date as listed. The amounts are
        // compared as Money, so a different way of writing the same sum is not taken for a change.
        if (row.recordCount() != 1 || row.text(kRow, 0) != form.listed.value(VDealFlag).toString()
            || Money::of(row.at(kRow, 1)) != Money::of(form.listed.value(VFineAmt))
            || row.text(kRow, 2) != form.listed.value(VFineDate).toString())
            return refuseInTrans(kChanged);
    }
    return 0;
}

int PaymentJob::lockViolationList()
{
    DbBeginTrans();
    QString lockSql;
    QueryResult locked;
    // LockVoltReader fills both locked and lockSql. A negative result is a refused or failed lock,
    // a positive one means no such reader, and the balance is read from column 2 further down.
    const int lock = LockVoltReader(form.card, form.certId, locked, lockSql);
    if (lock < 0)
        return lockRefused(lockSql);
    if (lock > 0)
        return refuseInTrans(kNoReader + form.certId);
    // The rows to settle, locked: another desk may have settled or changed them since the list loaded.
    gstrSql = QStringLiteral(" SELECT punish_date, volt_deal_flag, real_fine_amt FROM reader_volt_lst WHERE cert_id = ")
        + SqlStr(form.certId) + QStringLiteral(" AND volt_deal_flag IN ('2','3') FOR UPDATE nowait");
    lockSql = gstrSql;
    QueryResult current;
    if (DbSelect(lockSql, current) < 0)
        return lockRefused(lockSql);
    // A row added, settled or given another amount since the list was loaded makes the two key
    // lists differ. The total confirmed at the desk would then be wrong, so the payment ends and
    // the window reloads.
    if (payableKeys(current, 0, 1, 2) != payableKeys(form.violations, VPunishDate, VDealFlag, VFineAmt)) {
        refuseInTrans(kChanged);
        reload = true;
        return -1;
    }
    if (form.kind == PayPrepay) {
        const Money balance = Money::of(locked.at(kRow, 2));
        if (balance - cash < Money())
            return refuseInTrans(QStringLiteral("ELT180"));
        newBalance = (balance - cash).text();
    }
    return 0;
}

// ---- write the records ----

int PaymentJob::writeRecords()
{
    switch (form.what) {
    case PaymentWhat::SettleFines:
    case PaymentWhat::WaiveFines:
        return writeFines();
    case PaymentWhat::SaveViolation:
        return writeViolation();
    case PaymentWhat::SettleViolations:
        return writeViolationList();
    }
    return 0;
}

// value(c) yields an empty cell when the grid row is shorter than the slip, so a short row leaves
// gaps instead of failing.
void PaymentJob::addSlipRow(int row, const ChosenFine &fine, const QString &paid)
{
    using namespace printing::ExceedFineCol;
    // the fine's grid row is the start of its slip row, column for column
    for (int c = PropNo; c <= Detail; ++c)
        slip.set(row, c, fine.cells.value(c));
    slip.setRow(row, {{Paid, paid},   {Name, form.name},     {CertId, form.certId},
                      {BillNo, bill}, {Worker, desk.worker}, {CardBarcode, form.card},
                      {Kind, printing::SlipKind::ExceedFine}});
}

// Writes one procedure call, one log entry and one slip row per fine, then brings the reader's row
// up to date. Any failure returns at once, and the -1 stops run() before money is taken.
int PaymentJob::writeFines()
{
    const bool settling = form.what == PaymentWhat::SettleFines;
    QVector<Money> fineAmts;
    for (const ChosenFine &fine : form.fines)
        fineAmts << Money::of(fine.fineAmt);
    // The shares run parallel to form.fines, so shares[n] belongs to fine n. A waiver has no
    // shares, and they are read only when settling.
    const QVector<FineShare> shares =
        settling ? SpreadPayment(fineAmts, form.payable, nonCash, cash, points) : QVector<FineShare>();
    // For a waiver cash means the sum waived, built up in the loop: fines of 3.00 and 2.50 give
    // 5.50. writeDeposits and writeWorkload read it afterwards.
    if (!settling)
        cash = Money();
    slip.resize(int(form.fines.size()), printing::ExceedFineCol::Kind);
    for (int n = 0; n < form.fines.size(); ++n) {
        const ChosenFine &fine = form.fines[n];
        QString paid = QStringLiteral("0.00");
        QString remark = form.remark;
        QString pointsNote;
        if (settling) {
            paid = shares[n].paid.text();
            if (form.credit)
                pointsNote = QStringLiteral("～使用") + QString::number(shares[n].points) + QStringLiteral("积分抵扣");
            remark = (form.remark + QStringLiteral("～") + fine.remark + pointsNote).trimmed();
        } else {
            cash += fineAmts[n];
        }
        gstrSql = fineCall(fine.propNo, form.certId, fine.lendDate, paid, bill, stamp, desk.workstation, remark);
        if (LIB_DB_CallProc(gstrSql) < 0)
            return failWrite();
        if (WriteOperLog(QStringLiteral("42012"), fine.marcRecNo, fine.propNo, form.certId, fine.location, bill,
                         QStringLiteral("应交:") + fineAmts[n].text() + QStringLiteral(",实交:")
                             + (settling ? paid + pointsNote : QStringLiteral("0")))
            < 0)
            return failWrite();
        // Messages are only collected here and sent in receipt(), since an upload could not be
        // taken back if the payment still failed.
        if (desk.general)
            uploads << basLTFunc::GeneralMsg({fine.propNo, form.certId, desk.generalLibCode,
                                              desk.worker + u'-' + desk.generalLibCode,
                                              basLTFunc::GeneralValueText(fine.fineAmt)});
        addSlipRow(n + 1, fine, settling ? paid : QStringLiteral("0"));
    }

    // Must follow the loop: the sum is read in the same transaction and so sees the fines just
    // written as no longer open.
    if (openDebt(form.certId, newDebt) < 0)
        return failWrite();
    gstrSql = QStringLiteral(" update reader set debt_flag = ") + SqlStr(newDebt.text());
    // The balance is written only for a prepayment; for other kinds of payment newBalance is empty
    // and the column is left alone.
    if (!newBalance.isEmpty())
        gstrSql += QStringLiteral(",obligate = ") + SqlStr(newBalance);
    gstrSql += QStringLiteral(" where cert_id = ") + SqlStr(form.certId);
    if (LIB_DB_Execute(gstrSql) < 0)
        return failWrite();
    // Points are passed as a negative change, so 300 points used go in as -300. lockFines has
    // already checked them against the points held.
    if (settling && form.credit
        && basLTMore::UpdateReaderCredit(form.certId, QStringLiteral("900002"), -qint32(points),
                                         QStringLiteral("积分抵扣超期违约金") + form.pointsValue, stamp)
            < 0)
        return failWrite();
    return 0;
}

int PaymentJob::writeViolation()
{
    if (form.deal != 0 && form.deal != 1)
        return 0;
    const bool change = form.deal == 1;
    VoltForm f = form.volt;
    f.certId = form.certId;
    // trimmed and upper-cased as every payment's bill number, so the cash book finds it by one form
    f.billNo = bill = form.bill.trimmed().toUpper();
    f.remark = form.remark.trimmed();
    if (!change) {
        // A new violation gets the server's time as its punish date. A change keeps the listed
        // date, which together with the reader identifies the row.
        f.punishDate = GetServerDate();
        if (f.punishDate.isEmpty()) {
            DbRollback();
            refusal = QStringLiteral("db");
            return -1;
        }
    }
    gstrSql = change ? ChangeVoltCall(f) : NewVoltCall(f);
    if (LIB_DB_CallProc(gstrSql) < 0)
        return failWrite();

    Money amount;
    PlainAmount(form.volt.amountText, amount);
    // The log mentions money differently in each case: a new violation shows its amount even if
    // unpaid, a change only what is paid now. With neither, the part stays empty.
    QString payPart;
    if (!change && amount > Money())
        payPart = QStringLiteral("交款：") + form.amount;
    else if (change && cash > Money())
        payPart = QStringLiteral("交款：") + cash.shortText();
    const QString summary = VoltSummary(payPart, form.endText, form.points, form.volt.credit);
    if (WriteOperLog(change ? QStringLiteral("42010") : QStringLiteral("42009"), QString(), form.propText, form.certId,
                     form.voltTypeText, basCodeFunc::GetVoltDealName(f.state), summary)
        < 0)
        return failWrite();
    // The balance was worked out under the lock in lockViolation. -1 stands where
    // writeViolationList passes the number of open violations, since none is counted here.
    if (form.paidNow && form.kind == PayPrepay) {
        gstrSql = readerid::ReaderNewCall(form.certId, -1, newBalance);
        if (LIB_DB_CallProc(gstrSql) < 0)
            return failWrite();
    }
    return 0;
}

// Works from the rows the window listed, which is sound only because lockViolationList has locked
// the stored ones and found them equal.
int PaymentJob::writeViolationList()
{
    const QueryResult &v = form.violations;
    const QString remark = form.remark.trimmed();
    for (int i = kRow; i < v.recordCount() + kRow; ++i) {
        const QString flag = v.text(i, VDealFlag);
        if (!payable(flag))
            continue;
        // State 3 is sent as 1 and state 2 as 0, and the log text follows the same split.
        const bool suspended = flag == QLatin1String("3");
        gstrSql = QStringLiteral("LT_UPD_reader_volt_lst ") + SqlStr(v.text(i, VCertId)) + u',' + SqlStr(v.text(i, VPunishDate))
            + QStringLiteral(",null,null,null,null,") + SqlStr(stamp) + u',' + SqlStr(bill) + QStringLiteral(",null,")
            + SqlStr(suspended ? QStringLiteral("1") : QStringLiteral("0")) + u',' + SqlStr(desk.worker) + u','
            + SqlStr(remark);
        if (LIB_DB_CallProc(gstrSql) < 0
            || WriteOperLog(QStringLiteral("42010"), QString(), v.text(i, VPropNo), v.text(i, VCertId),
                            basCodeFunc::GetVoltName(v.text(i, VCode)),
                            suspended ? QStringLiteral("停借") : QStringLiteral("已处理"), Money::of(v.at(i, VFineAmt)).text())
                < 0)
            return failWrite();
    }
    // Counted after the loop, so the violations just settled are no longer among the open ones
    // when the number is stored with the reader.
    int count = 0;
    if (CountOpenViolations(form.certId, count) < 0)
        return failWrite();
    gstrSql = readerid::ReaderNewCall(form.certId, count, newBalance);
    if (LIB_DB_CallProc(gstrSql) < 0)
        return failWrite();
    return 0;
}

// ---- deposits and workload ----

int PaymentJob::writeDeposits()
{
    // The calls are gathered first and run in one loop, so every kind of payment shares the same
    // error handling.
    QStringList calls;
    switch (form.what) {
    case PaymentWhat::SettleFines: {
        const QString payRemark = form.remark
            + (form.credit ? QStringLiteral("～使用") + form.points + QStringLiteral("积分抵扣") + form.pointsValue
                           : QString());
        calls << DepositCall(form.certId, QStringLiteral("5"), QString::number(form.kind), stamp, bill, cash, payRemark);
        // Up to three rows share one payment, told apart by a suffix on the bill number. With
        // 10.00 payable, 8.00 entered and points worth 3.00, the plain bill gets 5.00, C gets 2.00
        // and F gets 3.00, together 10.00. Paying slightly too much makes waived negative and
        // writes no C row.
        if (waived > Money())
            calls << DepositCall(form.certId, QStringLiteral("6"), QStringLiteral("0"), stamp, bill + u'C', waived,
                                 form.remark);
        if (pointsValue > Money())
            calls << DepositCall(form.certId, QStringLiteral("6"), QStringLiteral("3"), stamp, bill + u'F', pointsValue,
                                 payRemark);
        break;
    }
    case PaymentWhat::WaiveFines:
        // cash is the sum of the waived fines here, booked with the same codes as the waived part
        // of a settlement.
        calls << DepositCall(form.certId, QStringLiteral("6"), QStringLiteral("0"), stamp, bill, cash, form.remark);
        break;
    case PaymentWhat::SaveViolation:
        // Uses the form's payTime because no stamp is read when a violation is saved.
        if ((form.deal == 0 || form.deal == 1) && form.paidNow)
            calls << DepositCall(form.certId, QStringLiteral("2"), QString::number(form.kind), form.volt.payTime, bill,
                                 cash, form.remark.trimmed());
        break;
    case PaymentWhat::SettleViolations:
        calls << DepositCall(form.certId, QStringLiteral("2"), QString::number(form.kind), stamp, bill, cash,
                             form.remark.trimmed());
        break;
    }
    for (const QString &call : calls) {
        gstrSql = call;
        if (LIB_DB_CallProc(gstrSql) < 0)
            return failWrite();
    }
    return 0;
}

int PaymentJob::writeWorkload()
{
    const long count = form.fines.size();
    int written = 0;
    switch (form.what) {
    case PaymentWhat::SettleFines:
        written = AddWorkQty(QStringLiteral("415"), count, count, entered);
        // The second entry is added only if the first succeeded, so its result cannot hide an
        // earlier failure.
        if (written >= 0 && nonCash > Money())
            written = AddWorkQty(QStringLiteral("419"), count, count, nonCash);
        break;
    case PaymentWhat::WaiveFines:
        written = AddWorkQty(QStringLiteral("419"), count, count, cash);
        break;
    case PaymentWhat::SaveViolation:
        if (form.deal == 0 || form.deal == 1)
            written = AddWorkQty(QStringLiteral("414"), 0, form.deal == 1 ? 0 : 1, cash);
        break;
    case PaymentWhat::SettleViolations:
        written = AddWorkQty(QStringLiteral("414"), 0, 0, cash);
        break;
    }
    return written < 0 ? failWrite() : 0;
}

// ---- the money, the commit, the receipt ----

int PaymentJob::takeMoney()
{
    // These cases take no money and leave outcome at its initial Recorded, which commit() then
    // passes on.
    if (form.what == PaymentWhat::WaiveFines || (form.what == PaymentWhat::SaveViolation && !form.paidNow)
        || (form.what == PaymentWhat::SaveViolation && form.deal != 0 && form.deal != 1))
        return 0;
    PaymentCall call;
    call.kind = form.kind;
    call.qrCard = form.qrCard;
    // Settling fines passes the whole payable sum here, while amount below is only what is left
    // after waiver and points. For violations both are the same.
    call.acctModeAmount = form.what == PaymentWhat::SettleFines ? form.payable : cash;
    call.amount = cash;
    call.cardCertId = desk.payerCertId;
    call.cardBarcode = desk.payerCard;
    call.qr.billNo = bill;
    call.onlineCertId = desk.payerCertId;
    if (form.what == PaymentWhat::SettleFines) {
        call.noRequestAtZero = true;
        call.payTime = stamp;
        call.cardRemark = desk.worker + QStringLiteral(",超期违约金");
        call.qr.totalAmount = cash.shortText();
        call.qr.body = QStringLiteral("图书馆超期违约金");
        call.qr.userName = form.name;
        // Online payment of fines is charged to the reader on the form, replacing the desk's payer
        // set above; the card fields keep the desk's payer.
        call.onlineCertId = form.certId;
    } else {
        const bool save = form.what == PaymentWhat::SaveViolation;
        call.payTime = save ? form.volt.payTime : stamp;
        call.cardRemark = desk.worker + QStringLiteral(",违章处理");
        call.qr.totalAmount = save ? form.amount : form.totalText;
        call.qr.body = QStringLiteral("图书馆违章交款");
        if (form.kind == PayCard || form.kind >= PayAli)
            call.qr.userName = basLTMore::GetReaderCardInfo(desk.payerCertId, 2);
        if (save)
            call.onlineRule = PaidAnswer::ExactlyOne;
    }
    outcome = TakePayment(call);
    // money taken is booked even when the window went meanwhile: the job needs no window to commit
    if (outcome == PayOutcome::Failed) {
        // Nothing is committed yet, so this rollback removes the fine or violation rows, the
        // cash-book rows and the workload entries together.
        DbRollback();
        refusal = QStringLiteral("payment");
        return -1;
    }
    return 0;
}

int PaymentJob::commit()
{
    QString what;
    QString logKind;
    switch (form.what) {
    case PaymentWhat::SettleFines:
        what = QStringLiteral("结算");
        logKind = QStringLiteral("超期违约金结算");
        break;
    case PaymentWhat::WaiveFines:
        what = QStringLiteral("免交");
        logKind = QStringLiteral("超期违约金免交");
        break;
    case PaymentWhat::SaveViolation:
        what = QStringLiteral("违章记录");
        logKind = QStringLiteral("违章处理");
        break;
    case PaymentWhat::SettleViolations:
        what = QStringLiteral("违章结算");
        logKind = QStringLiteral("违章结算");
        break;
    }
    // outcome goes along so that a commit refused after the money was taken can be reported as
    // such. No later stage runs after the -1, so neither uploads nor slip are produced.
    if (!CommitPayment(outcome, what, logKind, bill, cash.text(), form.kindText)) {
        refusal = QStringLiteral("db");
        return -1;
    }
    // the debt the panel shows is the one stored: a refused commit leaves it as read under the lock
    if (finePayment())
        basZE1Main::gdblCurDebt = newDebt;
    stored = true;
    return 0;
}

// The payment is already stored, so this stage answers 0 in every case: a failed upload or a
// missing slip must not look like a failed payment.
int PaymentJob::receipt()
{
    if (!finePayment())
        return 0;
    if (desk.general && m_upload) {
        basLTFunc::InetControl own;
        basLTFunc::InetControl &control = m_inet ? *m_inet : own;
        // The try surrounds the whole loop: the first exception skips the messages still waiting,
        // but it is caught here and the slip can still be shown.
        try {
            for (const QString &message : uploads)
                basLTFunc::SendGeneralFine(message, control);
        } catch (const std::exception &e) {
            basLTFunc::InetControl::ReportError(e);
        }
    }
    if (windowGone())
        return 0;
    if (desk.printSlip)
        printing::ShowSlip(slip, form.what == PaymentWhat::SettleFines ? QStringLiteral("超期违约金收款单")
                                                                       : QStringLiteral("超期违约金免交单"));
    return 0;
}

int PaymentJob::run()
{
    // The order is part of the design: locks before writes, the money last before the commit. A
    // new stage needs a place here and, if it may run after the money is taken, an exemption from
    // the closed-window test below.
    const std::pair<const char *, int (PaymentJob::*)()> stages[] = {
        {"checkForm", &PaymentJob::checkForm},         {"lockReader", &PaymentJob::lockReader},
        {"writeRecords", &PaymentJob::writeRecords},   {"writeDeposits", &PaymentJob::writeDeposits},
        {"writeWorkload", &PaymentJob::writeWorkload}, {"takeMoney", &PaymentJob::takeMoney},
        {"commit", &PaymentJob::commit},               {"receipt", &PaymentJob::receipt},
    };
    for (const auto &[name, step] : stages) {
        // Set before the stage runs, so after a refusal it still names the stage that ended the
        // payment. It is cleared only when all of them have passed.
        stage = QString::fromLatin1(name);
        // A window closed before the money is taken ends the payment with nothing written.
        if (step != &PaymentJob::commit && step != &PaymentJob::receipt && windowGone()) {
            DbRollback();
            refusal = QStringLiteral("closed");
            return -1;
        }
        if ((this->*step)() < 0)
            return -1;
    }
    stage.clear();
    return 0;
}
}
