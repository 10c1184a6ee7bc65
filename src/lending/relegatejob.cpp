// The fetch-request lend at a return.
#include "lending/relegatejob.h"

#include "circ/circcheck.h"
#include "circ/circrule.h"
#include "circ/duedate.h"
#include "circ/signature.h"
#include "desk/adminauth.h"
#include "desk/frmAdmAuth.h"
#include "desk/deskglobals.h"
#include "desk/lockwait.h"
#include "lending/lendjob.h"
#include "readerid/readerloans.h"
#include "readerid/readerrecord.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

#include <QDate>

namespace lending {

using namespace basLibCommon;

namespace {

// Rule columns of gvarCircRule used here.
enum { RuleNo = 0, RuleLimtLendQty = 4, RuleMaxLendQty = 5, RuleKeepBookQty = 30, RuleReleKeepDays = 36 };
// The copy's columns.
enum {
    // Same order as the select list in LendToRequester(), counted from 0: the lend flag, for
    // example, is the seventh column and has position 6. Change both together.
    CpPropNo = 0, CpMarcRecNo, CpLocation, CpCallNo, CpBarCode, CpStatCode, CpLendFlag, CpAttachment, CpLendGrd,
    CpCircType, CpPrice, CpInDate
};

// A refusal inside the checking transaction: it ends, nothing is shown.
int commitRefuse(QString &refusal, const QString &why, int answer = -1)
{
    // Only checks have run by now, so the commit stores nothing and serves to release the row
    // locks.
    DbCommitTrans();
    refusal = why;
    return answer;
}

// A failed locking read: reported; when another desk holds the rows, wait until it lets go.
int lockFailed(const QString &sql, QString &refusal)
{
    // The transaction ends before the error box and the wait, so this desk holds no rows while it
    // waits for another one.
    DbCommitTrans();
    ShowDbError();
    // Oracle error 54 is what a "nowait" lock gives when the rows are already locked. After the
    // wait the answer is still -1, so run() goes on to the next request and does not repeat this
    // one.
    if (gudtDbError.OraErrNo == 54)
        basLTMore::WaitForLock(sql);
    refusal = QStringLiteral("locked");
    return -1;
}

// inTrans says whether the caller has a transaction open that must be ended before the error is
// shown.
int readFailed(QString &refusal, bool inTrans)
{
    if (inTrans)
        DbCommitTrans();
    ShowDbError();
    refusal = QStringLiteral("db");
    return -1;
}

// For failures once writing has begun: the rollback undoes the earlier writes of the transaction,
// and it comes before the error box so that no lock is held while the box is open.
int writeFailed(QString &refusal)
{
    DbRollback();
    ShowDbError();
    refusal = QStringLiteral("db");
    return -1;
}

// Cuts off decimals and gives 0 for text that is not a number: "3.7" becomes 3 and an empty text
// 0. As a loan maximum, 0 refuses even a reader without loans.
int wholeNumber(const QString &text)
{
    return int(text.trimmed().toDouble());
}

// A sign-off is for one refused transaction: each hand-over loan is another reader's and asks for its own.
void endSignOff()
{
    if (frmAdmAuth::exists())
        frmAdmAuth::instance()->m_blnAdmAuth = false;
}
}

// Takes the desk's values as they stand at this moment. The same-title setting is the system
// parameter that the ordinary lend reads in LendJob::checkReader().
RelegateDesk RelegateDesk::fromGlobals()
{
    RelegateDesk d;
    d.location = gstrCurLoca;
    d.worker = gstrWkrNo;
    d.sameTitleAllowed = GetSysPara(4).toBool();
    return d;
}

RelegateJob::RelegateJob(const QString &p, const RelegateDesk &d) : propNo(p), desk(d) {}

// Open requests for the copy's title at the copy's location that have not run out; one ending
// today still counts. The order by request number is the order in which run() serves the readers.
// The date must be set first, which ReadRequests() sees to.
QString RelegateJob::requestsSql() const
{
    return QStringLiteral(" SELECT relegate_lst.cert_id, relegate_lst.relegate_no, relegate_lst.relegate_location,"
                          " relegate_lst.relegate_date, relegate_lst.rele_key_no, relegate_lst.rele_send_addr "
                          " FROM relegate_lst,item  WHERE item.prop_no=")
        + SqlStr(propNo) + QStringLiteral(" AND relegate_lst.relegate_end_date>=") + SqlStr(today)
        + QStringLiteral(" AND relegate_lst.call_no=item.call_no  AND relegate_lst.location=item.location "
                         " AND relegate_lst.relegate_flag = '0'  ORDER BY relegate_lst.relegate_no");
}

int RelegateJob::ReadRequests()
{
    // The clock is read only while no date is set, so a repeated call works with the date already
    // held.
    if (today.isEmpty()) {
        now = GetServerDate();
        if (now.isEmpty())
            return -1;
        today = now.left(10);
    }
    if (DbSelect(requestsSql(), requests) < 0) {
        DbCommitTrans();
        ShowDbError();
        return -1;
    }
    return 0;
}

// Tries the requests in queue order until one reader gets the copy. Returns 0 when the copy was
// lent, with servedRow naming the request, and -1 otherwise.
int RelegateJob::run()
{
    // The destructor clears the supervisor's sign-off on each way out of this method, so an
    // approval given here cannot carry over into the desk's next transaction.
    struct SignOffEnds {
        ~SignOffEnds() { endSignOff(); }
    } ends;
    // Clears an approval left from earlier desk work as well, before the first reader is judged.
    endSignOff();
    overridden = false;
    if (ReadRequests() < 0)
        return -1;
    for (int r = 2; r < requests.recordCount() + 2; ++r) {
        // A reader who fails his own checks is passed over, and the next one in the queue gets his
        // chance.
        if (CheckRequester(requests.text(r, ReqCertId)) != 0)
            continue;
        const int lent = LendToRequester(r);
        if (lent == 0)
            return 0;
        // 1 means the copy itself cannot be lent, so the remaining requests are not tried. With -1
        // only this reader was refused and the loop goes on.
        if (lent == 1)
            return -1;
    }
    return -1;
}

// Judges the reader apart from the copy: card, violations, debt and present loans. Fills
// requester, which LendToRequester() relies on, so the two must run in this order for the same
// request.
int RelegateJob::CheckRequester(const QString &certId)
{
    refusal.clear();
    // Starts from a fresh record, since some fields are set only when the reader type is found;
    // otherwise the previous reader's limits could remain.
    requester = Requester();
    requester.certId = certId;
    DbBeginTrans();
    // Locks the reader and his valid card while they are judged. With "nowait" a row held
    // elsewhere gives an error at once and does not block the desk.
    const QString sql = QStringLiteral(" SELECT reader.cert_id, reader.redr_type_code, reader.lend_grd, reader.r_dep_id,"
                                       " reader.volt_flag, reader.debt_flag, reader.redr_flag, reader_cert.bgn_date,"
                                       " reader_cert.end_date, reader.deposit   FROM reader,reader_cert  WHERE reader.cert_id=")
        + SqlStr(certId) + QStringLiteral("    AND reader_cert.cert_flag=") + SqlStr(QStringLiteral("1"))
        + QStringLiteral("    AND reader.cert_id = reader_cert.cert_id    FOR UPDATE nowait");
    QueryResult rec;
    if (DbSelect(sql, rec) < 0)
        return lockFailed(sql, refusal);
    // The join asks for a card with flag 1, so a reader without such a card gives no row.
    if (rec.recordCount() == 0)
        return commitRefuse(refusal, QStringLiteral("no valid card"));
    requester.redrType = rec.text(2, 1);
    requester.lendGrd = rec.text(2, 2);
    requester.depId = rec.text(2, 3);
    requester.debt = Money::of(rec.at(2, 5));
    QString checkValidity;
    const QueryResult &types = basCodeFunc::gvarReaderType;
    // Looks up the limits of his reader type. The debt, quantity and price limits used below and
    // in LendToRequester() come from this row.
    for (int r = 2; r < types.recordCount() + 2; ++r) {
        if (types.text(r, 0) == requester.redrType) {
            checkValidity = types.text(r, 2);
            requester.maxLendQty = types.text(r, 3);
            requester.maxDebtAmt = types.text(r, 4);
            // his own price ceiling, as his loading at the desk would set it
            requester.priceLimited = types.number(r, 8) > 0;
            requester.maxMoney = readerid::MoneyCeiling(types, r, Money::of(rec.at(2, 9)), false);
            break;
        }
    }
    if (rec.text(2, 6) == QLatin1String("0"))
        return commitRefuse(refusal, QStringLiteral("reader stopped"));
    // Dates are compared as text, which works because year, month and day come in that order. The
    // first and last day of validity both count as valid, and an empty end date sorts before today
    // and refuses.
    if (checkValidity == QLatin1String("1")
        && (rec.text(2, 8).left(10) < today || rec.text(2, 7).left(10) > today))
        return commitRefuse(refusal, QStringLiteral("card out of validity"));
    // The violation list is read only when the reader's flag points to one; a row whose deal flag
    // is not 0 then refuses him.
    if (rec.number(2, 4) > 0) {
        const QString volt = QStringLiteral(" SELECT reader_volt_lst.cert_id, punish_date, volt_code, prop_no, location_f,"
                                            " real_fine_amt, fine_date, bill_no, froz_end_date, volt_deal_flag, resp_wkr,"
                                            " remark   FROM reader_volt_lst   WHERE cert_id=")
            + SqlStr(certId) + QStringLiteral("    AND reader_volt_lst.volt_deal_flag <> ")
            + SqlStr(QStringLiteral("0")) + QStringLiteral(" FOR UPDATE nowait ");
        QueryResult open;
        if (DbSelect(volt, open) < 0)
            return lockFailed(volt, refusal);
        if (open.recordCount() > 0)
            return commitRefuse(refusal, QStringLiteral("open violation"));
    }
    // Releases the locks on reader, card and violations. The checks that follow use the values
    // already read or plain selects.
    if (DbCommitTrans() != 0) {
        ShowDbError();
        refusal = QStringLiteral("db");
        return -1;
    }

    // Both conditions must hold, so trifling debts pass: with a permitted debt of 0, 5 fen is
    // accepted and 10 fen refused. A debt equal to a larger permitted amount refuses too.
    if (requester.debt >= Money::fromFen(10) && requester.debt >= Money::of(requester.maxDebtAmt)) {
        refusal = QStringLiteral("debt");
        return -1;
    }
    QueryResult loans;
    if (DbSelect(QStringLiteral(" SELECT lend_lst.norm_ret_date, item.book_stat_code   FROM lend_lst, item"
                                "  WHERE cert_id = ")
                     + SqlStr(certId) + QStringLiteral("    AND lend_lst.prop_no = item.prop_no"),
                 loans)
        < 0)
        return readFailed(refusal, false);
    for (int r = 2; r < loans.recordCount() + 2; ++r) {
        // Text comparison again: a loan due today is not overdue, even when a time follows the
        // date, because the longer text sorts after today.
        if (loans.text(r, 0) < today) {
            refusal = QStringLiteral("overdue loan");
            return -1;
        }
        // One loaned copy in a status other than 41 is enough to refuse the reader.
        if (loans.text(r, 1) != QLatin1String("41")) {
            refusal = QStringLiteral("loaned copy not lendable");
            return -1;
        }
    }
    // The fetched copy would come on top, so a reader with a maximum of 3 is refused at three
    // loans.
    if (loans.recordCount() >= wholeNumber(requester.maxLendQty)) {
        refusal = QStringLiteral("loan limit");
        return -1;
    }
    return 0;
}

// Builds the arrival row for a fetched copy. The values follow the column list by position: the
// lend time goes in as arrival date and today as notification date, while lend date, return date
// and return location start as null. The number of days is the one value written without quotes.
QString FetchedCopyInsert(const QString &certId, const QString &propNo, const QString &callNo,
                          const QString &lendTime, const QString &today, const QString &keepEndDate, int keepDays,
                          const QString &pickUp, const QString &findLocation, const QString &worker,
                          const QString &requestDate, const QString &keyNo, const QString &sendAddr)
{
    return QStringLiteral(" INSERT INTO relegate_arri_lst(cert_id,prop_no,call_no,relegate_arri_date,relegate_noti_date,"
                          "relegate_keep_end_date,relegate_keep_days, relegate_lend_date,relegate_ret_date,"
                          "relegate_location,relegate_find_location,relegate_ret_location,relegate_end_flag,resp_wkr,"
                          "relegate_date, rele_key_no,rele_send_addr) VALUES(")
        + SqlStr(certId) + u',' + SqlStr(propNo) + u',' + SqlStr(callNo) + u',' + SqlStr(lendTime) + u','
        + SqlStr(today) + u',' + SqlStr(keepEndDate) + u',' + QString::number(keepDays) + QStringLiteral(",Null,Null,")
        + SqlStr(pickUp) + u',' + SqlStr(findLocation) + QStringLiteral(",Null,") + SqlStr(QStringLiteral("1")) + u','
        + SqlStr(worker) + u',' + SqlStr(requestDate) + u',' + SqlStr(keyNo) + u',' + SqlStr(sendAddr) + u')';
}

// Checks the copy, then the reader's limits under a lock, and writes the loan in the same
// transaction. Returns 0 when lent, 1 when the copy rules out further tries, and -1 when this
// reader is refused or the database fails.
int RelegateJob::LendToRequester(int requestRow)
{
    refusal.clear();
    // Each request starts without a sign-off, so approval for one reader never lifts a limit for
    // the next.
    endSignOff();
    overridden = false;
    const QString cert = SqlStr(requester.certId);
    QueryResult copy;
    if (DbSelect(QStringLiteral(" SELECT item.prop_no, item.marc_rec_no, item.location, item.call_no, item.bar_code,"
                                " item.book_stat_code, item.book_lend_flag, item.attachment, call_no_lst.lend_grd,"
                                " call_no_lst.circ_type_code, item.price, item.in_date   FROM item, call_no_lst"
                                "  WHERE item.prop_no = ")
                     + SqlStr(propNo) + QStringLiteral("    AND call_no_lst.call_no = item.call_no"),
                 copy)
        < 0)
        return readFailed(refusal, false);
    if (copy.recordCount() == 0) {
        refusal = QStringLiteral("no copy");
        return 1;
    }
    const auto cp = [&](int c) { return copy.text(2, c); };
    const QString lendFlag = cp(CpLendFlag);
    if (lendFlag == QLatin1String("1")) {
        QueryResult holder;
        if (DbSelect(QStringLiteral(" SELECT cert_id FROM lend_lst WHERE prop_no = ") + SqlStr(propNo), holder) < 0)
            return readFailed(refusal, false);
        // The flag alone does not refuse; a loan row must exist as well. Without one the remaining
        // checks decide.
        if (holder.recordCount() > 0) {
            refusal = QStringLiteral("copy on loan");
            return holder.text(2, 0) == requester.certId ? -1 : 1;
        }
    }
    // This method sets flag 3 itself when it serves a request, so a copy already given to one
    // requester is not given to a second.
    if (lendFlag == QLatin1String("3")) {
        refusal = QStringLiteral("copy lent on a fetch request");
        return 1;
    }
    if (cp(CpStatCode) != QLatin1String("41")) {
        refusal = QStringLiteral("copy not lendable");
        return 1;
    }
    // The answer is -1 because a later requester may have a sufficient grade.
    if (basLTFunc::GradeBelow(requester.lendGrd, cp(CpLendGrd))) {
        refusal = QStringLiteral("lending grade");
        return -1;
    }
    bool ownArrival = false;
    // Flag 2 marks a copy held for a reservation. It may go to this reader only if it is among his
    // own arrivals not yet dealt with, and ownArrival then also spares it the shelf check below.
    if (lendFlag == QLatin1String("2")) {
        QueryResult held;
        if (DbSelect(QStringLiteral(" SELECT prop_no, call_no_f FROM preg_arri_lst WHERE cert_id = ") + cert
                         + QStringLiteral(" AND pregarri_deal_flag = '0'"),
                     held)
            < 0)
            return readFailed(refusal, false);
        for (int r = 2; r < held.recordCount() + 2; ++r)
            ownArrival = ownArrival || held.text(r, 0) == propNo;
        if (!ownArrival) {
            refusal = QStringLiteral("held for another reader");
            return 1;
        }
    }

    // From here to the final commit is one transaction, so the lock on the reader's loans covers
    // both the counting and the writing.
    DbBeginTrans();
    const QString lock = QStringLiteral(" SELECT cert_id    FROM lend_lst   WHERE cert_id = ") + cert
        + QStringLiteral(" FOR UPDATE nowait ");
    PrefetchSelects({ServerDateRead()});
    QueryResult locked;
    if (DbSelect(lock, locked) < 0)
        return lockFailed(lock, refusal);
    // Read anew after the lock, as the earlier list in CheckRequester() was read without one. The
    // counts below use column 1 for location, 2 for circulation type and 3 for call number.
    QueryResult loans;
    if (DbSelect(QStringLiteral(" SELECT lend_lst.cert_id,         item.location,         call_no_lst.circ_type_code,"
                                "        call_no_lst.call_no   FROM lend_lst, item, call_no_lst  WHERE lend_lst.cert_id = ")
                     + cert + QStringLiteral("    AND lend_lst.prop_no = item.prop_no     AND item.call_no = call_no_lst.call_no"),
                 loans)
        < 0)
        return readFailed(refusal, true);
    const QString location = cp(CpLocation), circType = cp(CpCircType), callNo = cp(CpCallNo);
    const auto count = [&](auto &&take) {
        int n = 0;
        for (int r = 2; r < loans.recordCount() + 2; ++r)
            n += take(r) ? 1 : 0;
        return n;
    };
    if (!desk.sameTitleAllowed && count([&](int r) { return loans.text(r, 3) == callNo; }) > 0)
        return commitRefuse(refusal, QStringLiteral("title on loan"));
    const int ruleRow = basLTFunc::FindCircRule(location, circType, requester.redrType, requester.depId);
    if (ruleRow < 0)
        return commitRefuse(refusal, QStringLiteral("no rule"));
    const QueryResult &rules = basCodeFunc::gvarCircRule;
    const auto rule = [&](int c) { return rules.text(ruleRow + 2, c); };
    // With a location maximum of 2, two loans from there already refuse, since the new one is not
    // counted yet.
    if (count([&](int r) { return loans.text(r, 1) == location; }) >= wholeNumber(rule(RuleMaxLendQty)))
        return commitRefuse(refusal, QStringLiteral("location limit"));
    const QString group = basLTFunc::GetLocaGroupId(location);
    if (!group.isEmpty()) {
        const int inGroup = count([&](int r) { return basLTFunc::GetLocaGroupId(loans.text(r, 1)) == group; });
        const int groupRow = basLTFunc::FindGroupRule(group, requester.redrType, circType);
        // A missing group rule and an empty maximum both become 0, which means no limit.
        const int limit = groupRow < 0 ? 0 : wholeNumber(basCodeFunc::gvarGroupRuleComp.text(groupRow + 2, 2));
        if (limit > 0 && inGroup >= limit) {
            const QString request = QStringLiteral("E已达该虚拟分馆(") + group + QStringLiteral(")最大册数");
            // The group maximum is the one limit in this job that a supervisor can lift; the
            // others refuse outright.
            if (!basLTMore::CheckAdmAuth(request)) {
                // The transaction ends before the message, so the reader's loans are not locked
                // while the box waits for an answer.
                DbCommitTrans();
                ShowMsg(request);
                refusal = request;
                return -1;
            }
            overridden = true;
        }
    }
    if (count([&](int r) { return loans.text(r, 1) == location && loans.text(r, 2) == circType; })
        >= wholeNumber(rule(RuleLimtLendQty)))
        return commitRefuse(refusal, QStringLiteral("circulation type limit"));
    if (!ownArrival) {
        QueryResult shelf;
        if (DbSelect(QStringLiteral(" SELECT prop_no FROM item   WHERE call_no = ") + SqlStr(callNo)
                         + QStringLiteral("    AND book_stat_code = '41'    AND book_lend_flag = '0'"),
                     shelf)
            < 0)
            return readFailed(refusal, true);
        // An available copy is part of this count, so equality refuses: with 2 to keep, two copies
        // stay, and three let one go.
        if (shelf.recordCount() <= wholeNumber(rule(RuleKeepBookQty)))
            return commitRefuse(refusal, QStringLiteral("shelf copies kept"));
    }
    // The requester's prices against his own ceiling; the desk's totals belong to the reader on screen.
    if (requester.priceLimited) {
        QueryResult held;
        if (readerid::ReadLoans(requester.certId, held) != 0)
            return readFailed(refusal, true);
        // Adds this copy's price to the prices of what he already has. Reaching the ceiling is
        // allowed: with a ceiling of 100 and 80 on loan, a copy at 20 passes and one at 21 is
        // refused.
        const Money total = readerid::JudgeLoans(held, basCodeFunc::gvarCircRule, today, now, {}).priceTotal
            + Money::leading(cp(CpPrice));
        if (total > requester.maxMoney)
            return commitRefuse(refusal, QStringLiteral("price limit"));
    }

    // One reading of the clock gives the lend time, the due date and the keep-end day.
    now = GetServerDate();
    if (now.isEmpty()) {
        DbRollback();
        refusal = QStringLiteral("db");
        return -1;
    }
    // Replaces the date set at the start of the run, so a run that passes midnight writes its
    // dates from the same reading as the lend time.
    today = now.left(10);
    lendTime = now;
    dueDate = LendDueDate(ruleRow, location, now);
    // Days the copy is kept for collection. A negative number counts as 0 for the end date, and
    // the result is then fitted to the location's closing days and opening times.
    const int keepDays = wholeNumber(rule(RuleReleKeepDays));
    const QDate day = QDate::fromString(today, Qt::ISODate);
    keepEndDate = basLTFunc::strCalcRetDate(day.addDays(std::max(keepDays, 0)).toString(Qt::ISODate),
                                            basLTFunc::GetLocaCloseDays(location),
                                            basLTFunc::GetLocaOpenTimes(location));
    const QString signature = basLTMore::LendSignature(lendTime, propNo);
    // The same procedure as an ordinary lend, but with the second of the three flags set to 1;
    // LendBookNewCall() sends 0 there.
    const QString call = QStringLiteral("LT_lendbook_new ") + cert + u',' + SqlStr(propNo) + u',' + SqlStr(dueDate)
        + u',' + SqlStr(rule(RuleNo)) + u',' + SqlStr(cp(CpAttachment)) + u',' + SqlStr(desk.worker)
        + QStringLiteral(",'0','1','0',") + SqlStr(desk.location) + u',' + SqlStr(lendTime) + u',' + SqlStr(signature);
    if (LIB_DB_CallProc(call) < 0)
        return writeFailed(refusal);
    // Counts the lend as work under the same code as a lend at the desk. It belongs to the
    // transaction, so a failure here takes the loan back too.
    if (AddWorkQty(QStringLiteral("401"), 0, 1, Money()) < 0)
        return writeFailed(refusal);
    const auto req = [&](int c) { return requests.text(requestRow, c); };
    // The chain stops at the first failure, and one rollback then undoes everything including the
    // loan. In order: arrival row, copy marked 3, the reader's open requests for the title closed,
    // and the queue moved up. If number 2 of four is served, 3 becomes 2 and 4 becomes 3 at this
    // location.
    if (LIB_DB_Execute(FetchedCopyInsert(requester.certId, propNo, callNo, lendTime, today, keepEndDate, keepDays,
                                         req(ReqLocation), desk.location, desk.worker, req(ReqDate), req(ReqKeyNo),
                                         req(ReqSendAddr)))
            < 0
        || LIB_DB_Execute(QStringLiteral(" UPDATE item SET book_lend_flag='3' WHERE prop_no=") + SqlStr(propNo)) < 0
        || LIB_DB_Execute(QStringLiteral(" UPDATE relegate_lst SET relegate_flag = '1'  WHERE cert_id=") + cert
                          + QStringLiteral(" AND call_no=") + SqlStr(callNo)
                          + QStringLiteral(" AND relegate_flag = '0' "))
            < 0
        || LIB_DB_Execute(QStringLiteral(" UPDATE relegate_lst  SET relegate_no=relegate_no-1  WHERE call_no=")
                          + SqlStr(callNo) + QStringLiteral(" AND location=") + SqlStr(location)
                          + QStringLiteral(" AND relegate_no>") + QString::number(wholeNumber(req(ReqNo))))
            < 0)
        return writeFailed(refusal);
    if (DbCommitTrans() != 0) {
        ShowDbError();
        refusal = QStringLiteral("db");
        return -1;
    }
    // Set only after the commit succeeded, so it never points to a request whose loan was not
    // stored.
    servedRow = requestRow;
    return 0;
}
}
