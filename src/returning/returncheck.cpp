// The checks of a return up to the overdue computation, and the end of the checking transaction.
#include "returning/returnjob.h"

#include "desk/adminauth.h"
#include "desk/deskalerts.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/vbval.h"
#include "desk/lockwait.h"
#include "desk/readerfieldcode.h"
#include "circ/circcheck.h"
#include "circ/duedate.h"
#include "circ/portrait.h"
#include "circ/signature.h"
#include "platform/modal.h"
#include "platform/waitsonpurpose.h"
#include "readerid/universalcard.h"
#include "readerid/universalcheck.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "dialogs/frmMsg.h"
#include "runtime/raisederror.h"
#include "runtime/textutil.h"

#include <QDate>
#include <cmath>

namespace returning {

using namespace basLibCommon;
using namespace basZE1Main;

namespace {

// The reader type's row in the cache; the spare empty row when the type is not there.
int readerTypeRow(const QString &type)
{
    // With three types cached, rows 2 to 4 hold them and an unknown type gives row 5.
    const QueryResult &types = basCodeFunc::gvarReaderType;
    for (int r = 2; r < types.recordCount() + 2; ++r)
        if (types.text(r, 0) == type)
            return r;
    return types.recordCount() + 2;
}

int ruleRowOf(const QString &ruleNo)
{
    // The answer is a cell row, ready for text(), unlike renewal::LoanRuleRow, which counts from
    // 0. An unknown rule number falls back to row 2, the first rule.
    const QueryResult &rules = basCodeFunc::gvarCircRule;
    for (int r = 2; r < rules.recordCount() + 2; ++r)
        if (rules.text(r, 0) == ruleNo)
            return r;
    return 2;
}

// Steps 5 and 6: the desk's circulation department and the copy's campus. No transaction is open.
int checkLocation(ReturnJob &job, const ReturnDesk &desk)
{
    const QString loca = job.itemCol(ItemLocation);
    // An empty answer lets the return go on. Otherwise it is a comma-separated list of location
    // codes, which the loop turns into names for the message: "A,B" is taken as "A" and then "B".
    QString list = basLTFunc::CheckCircLoca(loca, gstrCurLoca, basLTFunc::LocaReturn);
    if (!list.isEmpty()) {
        QStringList names;
        while (!list.isEmpty()) {
            const int comma = list.indexOf(u',');
            const QString piece = comma < 0 ? list : list.left(comma);
            list = comma < 0 ? QString() : list.mid(comma + 1);
            names << basCodeFunc::GetLocationName(piece);
        }
        const QString locaName = basCodeFunc::GetLocationName(loca);
        const QString reason = QStringLiteral("ELT131") + names.join(u',') + QStringLiteral("\r\n")
            + QStringLiteral("本书馆藏地：") + QStringLiteral("（馆藏地：") + locaName + QStringLiteral("）");
        // The supervisor sees a longer text than the refusal box, with one more label before the
        // copy's location. If he lifts the refusal, the campus check below still runs.
        if (!basLTMore::CheckAdmAuth(reason)) {
            ShowMsg(QStringLiteral("ELT131") + names.join(u',') + QStringLiteral("\r\n") + QStringLiteral("（馆藏地：")
                    + locaName + QStringLiteral("）"));
            return -1;
        }
    }
    // copyLocaProperty is filled only when system parameter 7 is on. otherLibrary is set before
    // the right is checked, so it is true in the job even when the return is then refused.
    if (GetSysPara(7).toBool()) {
        job.copyLocaProperty = basLTMore::GetLocationProperty(loca);
        if (job.copyLocaProperty != desk.locationProperty) {
            job.otherLibrary = true;
            if (!CheckModuleRight(QStringLiteral("4028"), 0, true))
                return -1;
        }
    }
    return 0;
}

// Step 7: the loan, the copy, the reader and his cards locked in one statement.
int lockLoan(ReturnJob &job, const ReturnDesk &desk)
{
    // On success the transaction stays open and holds the row locks through the remaining checks.
    // Each refusal below has to end it before its box, or other desks would wait on the rows while
    // the box stands.
    DbBeginTrans();
    const QString sql = ReturnLoanQuery(job.barcode, desk.fields);
    if (DbSelect(sql, job.loan) < 0) {
        DbCommitTrans();
        ShowDbError();
        // 54 is Oracle's error number for a row that another session holds under NOWAIT. The
        // answer is -1 even after the wait, so the return has to be started again.
        if (gudtDbError.OraErrNo == 54)
            basLTMore::WaitForLock(sql);
        return -1;
    }
    if (job.loan.recordCount() == 0) {
        DbCommitTrans();
        // The two states come from the copy row read before the lock, as the loan query gave no
        // row to take them from.
        ShowMsg(NoLoanMessage(job.itemCol(ItemStatCode), job.itemCol(ItemLendFlag)));
        return -1;
    }
    // No supervisor is asked for this lend flag, so the refusal is final.
    if (job.loanCol(LoanLendFlag) == QLatin1String("3")) {
        DbCommitTrans();
        ShowMsg(QStringLiteral("ELT178"));
        return -1;
    }
    return 0;
}

// Step 10: the returning reader's type, the union-circulation refusal and the money ceiling.
int takeReader(ReturnJob &job, const ReturnDesk &desk, const ReturnScreen &screen)
{
    const int typeRow = readerTypeRow(job.loanCol(LoanRedrType));
    const QueryResult &types = basCodeFunc::gvarReaderType;
    // The type's value is written into the loan row before loanLocked is called, so that the
    // screen finds it there with the reader's other columns.
    job.loan.set(kRow, LoanMaxLendQty, types.at(typeRow, 3));
    if (screen.loanLocked)
        screen.loanLocked(job);
    // The loan list is built again when the reader differs from that of the last return, or when
    // the grid is empty.
    job.loansListedAfresh = desk.lastReturnCertId != job.certId() || desk.loanGridEmpty;
    // loanLocked has already run at this point, so the screen may show this reader's loan although
    // the return is refused.
    if (types.text(typeRow, 12).trimmed() == QLatin1String("1")) {
        DbCommitTrans();
        ShowMsg(QStringLiteral("E读者属于<区域流通读者>,请使用区域流通模块处理!"));
        return -1;
    }
    const double ratio = types.number(typeRow, 8);
    // A ratio of 0 or less means no ceiling, and maxMoney is then left as it was. moneyCeiling is
    // called in both cases, so it has to look at moneyShown first. A deposit of 100 with ratio 1.5
    // gives a ceiling of 150.
    job.moneyShown = ratio > 0;
    if (job.moneyShown)
        job.maxMoney = Money::of(job.loan.at(kRow, LoanDeposit)).scaledBy(ratio);
    if (screen.moneyCeiling)
        screen.moneyCeiling(job);
    return 0;
}

// Steps 11 and 12: the reader on the panel and in the desk's globals, and his universal card.
void showReader(const ReturnJob &job, const ReturnScreen &screen, bool portraitDue)
{
    if (screen.readerShown)
        screen.readerShown(job);
    // portraitDue already includes the test that this callback is set, so it is called without
    // another one.
    if (portraitDue)
        screen.portrait(job.certId());
    // The globals change after the callbacks have run, so a callback that needs the returning
    // reader must take him from the job and not from gstrCurCertId.
    gstrCurCertId = job.certId();
    gstrSeekCertId = job.certId();
    gstrSeekRedrCertId = job.loanCol(LoanCardBarcode);
    basLTFunc::ClassifyGeneralReader(job.loanCol(LoanRedrType), job.loanCol(LoanCode02));
}

bool badSignature(const ReturnJob &job)
{
    // CheckReturn calls this once, before the reads are sent ahead, and passes the answer on to
    // lastChecks, because it also decides which reads can go early.
    return basLTMore::VerifyLendSignature(job.propNo(), job.loanCol(LoanLendDate), job.loanCol(LoanSignature)) < 0;
}

// What the overdue count and the end of the checks read: the server clock and the loan's history flags.
// Nobody writes the history row while this return holds the loan's lock.
QStringList overdueReads(const ReturnJob &job) { return {ServerDateRead(), LoanFlagsQuery(job)}; }

// Steps 13 to 16: attachment question, minimum loan time, loan signature (badSignature's answer).
int lastChecks(ReturnJob &job, bool signatureBad)
{
    const QString attachment = job.loanCol(LoanAttachment);
    if (!attachment.isEmpty()) {
        frmMsg *msg = frmMsg::instance();
        msg->initForm(QStringLiteral("QLT102") + attachment, 0);
        {
            // The inner braces end the marked wait as soon as the box closes. The loan's rows stay
            // locked while the question stands.
            const platform::WaitingOnPurpose asking(platform::waits::AttachmentQuestionAtReturn);
            platform::runModal(msg);
        }
        // Answer 2 gives up the return; any other answer goes on.
        if (msg->intMsg == 2) {
            DbRollback();
            return -1;
        }
    }

    // ComputeReturnOverdue and EndChecking both read this row, so they may run only after these
    // checks have passed.
    job.ruleRow = ruleRowOf(job.loanCol(LoanRuleNo));
    const int minDays = int(basLTMore::SysParaNumber(23));
    // The minimum time holds for day rules only, and a system parameter 23 of 0 or less turns it
    // off.
    if (basCodeFunc::gvarCircRule.text(job.ruleRow, 2) == QLatin1String("D") && minDays > 0
        && WithinMinimumLoanTime(job.loanCol(LoanLendDate).left(10), minDays, GetSysInfo(1).toString())) {
        const QString msg = QStringLiteral("ELT171") + QString::number(minDays);
        if (!basLTMore::CheckAdmAuth(msg)) {
            DbCommitTrans();
            // The authorisation flag is cleared on refusal, but only on a form that already
            // exists.
            if (frmAdmAuth::exists())
                frmAdmAuth::instance()->m_blnAdmAuth = false;
            ShowMsg(msg);
            return -1;
        }
    }

    // A bad signature does not stop the return by itself: a supervisor can lift it, and the checks
    // then end as passed.
    if (signatureBad && !basLTMore::CheckAdmAuth(QStringLiteral("ELT183"))) {
        DbCommitTrans();
        ShowMsg(QStringLiteral("ELT183"));
        return -1;
    }
    return 0;
}
}

QString ReturnItemQuery(const QString &barcode)
{
    // Read without a lock, before the transaction opens. The joins are inner ones, so a copy that
    // lacks its catalogue, title or holdings row gives no row and is refused with "ELT130" like an
    // unknown barcode.
    return QStringLiteral(" SELECT item.location,"
                          "        marc.marc_use_flag,"
                          "        item.call_no,"
                          "        call_no_lst.circ_type_code,"
                          "        item.in_date,"
                          "        item.book_lend_flag, "
                          "        item.price, "
                          "        indi_acct.shelf_no, "
                          "        item.book_stat_code "
                          "   FROM item,marc,call_no_lst,indi_acct"
                          "  WHERE item.bar_code = ")
        + SqlStr(barcode)
        + QStringLiteral("    AND item.marc_rec_no = marc.marc_rec_no"
                         "    AND item.call_no = call_no_lst.call_no"
                         "    AND item.prop_no = indi_acct.prop_no");
}

QString ReturnLoanQuery(const QString &barcode, const QVector<RedrInfoField> &fields)
{
    // The column order is the contract with the Loan constants used by loanCol, so a new fixed
    // column in the middle would shift the ones after it. The join gives one row for each card of
    // the reader, which is why the order of the cards matters.
    QString sql = QStringLiteral(
        " SELECT lend_lst.norm_ret_date,  lend_lst.rule_no_f,  item.prop_no,  item.marc_rec_no,  item.location, "
        " item.call_no,  item.bar_code,  item.book_stat_code,  item.book_lend_flag,  lend_lst.attachment, "
        " reader.cert_id,  reader.redr_type_code,  reader.lend_grd,  reader.id_card,  reader.name,  reader.dept, "
        " reader.sex,  reader.volt_flag,  reader.debt_flag,  reader.total_lend_qty,  reader.year_lend_qty, "
        " reader.redr_flag,  reader.code02,  reader.sex,  reader.sex,  reader_cert.cert_flag, "
        " reader_cert.bgn_date,  reader_cert.end_date, item.price,  reader_cert.redr_cert_id, "
        " lend_lst.lend_date,  reader.deposit,  lend_lst.renew_times,  lend_lst.lend_flag,  reader.credit_num,");
    // Element 0 of the fields is skipped. Each added column brings its own comma, and the chop
    // below removes the last one; with no extra fields it removes the comma after credit_num.
    for (int i = 1; i < fields.size(); ++i) {
        // a site-edited code reaches the statement only when it names a reader or card column
        sql += readerfields::ReaderFieldColumn(fields[i].Code);
        sql += u',';
    }
    sql.chop(1);
    // The valid card ranks first, before a stopped or lost one; the lock clause follows the order.
    // The rows are locked in the order of the tables: the reader's before his loan and the copy, as
    // the renewal's read and the reader's loading take them.
    sql += QStringLiteral("   FROM reader_cert, reader, lend_lst, item"
                          "  WHERE item.bar_code = ")
        + SqlStr(barcode)
        + QStringLiteral("    AND item.prop_no = lend_lst.prop_no"
                         "    AND lend_lst.cert_id = reader.cert_id"
                         "    AND reader_cert.cert_id = reader.cert_id"
                         " ORDER BY (reader_cert.cert_flag = '1') DESC, reader_cert.cert_flag DESC,"
                         " reader_cert.oper_date DESC "
                         " FOR UPDATE nowait");
    return sql;
}

QString NoLoanMessage(const QString &bookStatCode, const QString &lendFlag)
{
    return QStringLiteral("E该书刊状态为: ") + basCodeFunc::GetBookStatName(bookStatCode) + QStringLiteral(" , 流通状态为: ")
        + basCodeFunc::GetLendStatName(lendFlag) + QStringLiteral("\r\n") + QStringLiteral("无对应借阅记录,不需还书!");
}

// The lend day counts as the first day: lent on 2024-03-10 with 3 days, a return on the 12th is
// still within the time and one on the 13th is not. A lend day that cannot be read gives false, so
// it does not hold up the return.
bool WithinMinimumLoanTime(const QString &lendDay, int minDays, const QString &today)
{
    const QDate lent = basLibCommon::DayOfText(lendDay);
    if (!lent.isValid() || minDays <= 0)
        return false;
    return basLibCommon::DayText(lent.addDays(minDays - 1)) >= today;
}

// Runs the checks in a fixed order, each relying on what the earlier ones put into the job. After
// 0 the transaction is still open with the loan locked, and ComputeReturnOverdue and EndChecking
// work inside it. After -1 the transaction opened here has been ended and the reason shown.
int CheckReturn(ReturnJob &job, const ReturnDesk &desk, const ReturnScreen &screen)
{
    if (gstrWkrNo == QLatin1String("ROOT")) {
        ShowMsg(QStringLiteral("E正在使用ROOT用户进行流通处理，建议更换其它用户。"));
        return -1;
    }
    if (DbSelect(ReturnItemQuery(job.barcode), job.item) < 0) {
        ShowDbError();
        return -1;
    }
    if (job.item.recordCount() == 0) {
        ShowMsg(QStringLiteral("ELT130"));
        return -1;
    }
    basLTMore::PromptLocation(job.itemCol(ItemLocation));
    // The order matters: the location is judged before anything is locked, and takeReader reads
    // the loan row that lockLoan fetched. The first failure skips the rest.
    if (checkLocation(job, desk) != 0 || lockLoan(job, desk) != 0 || takeReader(job, desk, screen) != 0)
        return -1;
    // The portrait, the server clock of the overdue count and the loan's history flags are read in one
    // round trip, unless a question comes before the count (the attachment question, a failed loan
    // signature): then the clock and flags wait for it.
    const bool signatureBad = badSignature(job);
    // A clock read before a question would be out of date by the time it is answered, and the
    // overdue count would miss the time the box stood open.
    const bool boxAhead = !job.loanCol(LoanAttachment).isEmpty() || signatureBad;
    QStringList ahead;
    const bool portraitDue = screen.portraitShown && screen.portrait;
    if (portraitDue)
        ahead << basLTFunc::ReaderPortraitRead(job.certId(), 0);
    if (!boxAhead)
        ahead << overdueReads(job);
    PrefetchSelects(ahead);
    // The reader is put on the screen before lastChecks, so the staff can see whose loan the
    // questions are about.
    showReader(job, screen, portraitDue);
    if (lastChecks(job, signatureBad) != 0)
        return -1;
    // The questions have been answered by now, so the clock read here is current for the overdue
    // count.
    if (boxAhead)
        PrefetchSelects(overdueReads(job));
    return 0;
}

// Fills job.overdue from the rule, the stored due date and the server clock. It answers -1 only
// when the staff decline at the overdue question, and the transaction has then been ended.
int ComputeReturnOverdue(ReturnJob &job, const ReturnDesk &desk)
{
    OverdueInput in;
    in.rule = FineRuleOf(basCodeFunc::gvarCircRule, job.ruleRow);
    in.storedDue = job.loanCol(LoanDue);
    in.serverNow = GetSysInfo(0).toString();
    in.closedLibraryReturn = desk.closedLibraryReturn;
    in.closedReturnDay = desk.closedReturnDay;
    in.deductClosedDays = desk.deductClosedDays;
    in.suspend = desk.suspend;
    if (in.rule.timeUnit == QLatin1String("D")) {
        // The calendar is that of the copy's location, not the desk's. It is also left in the
        // globals shared with the due date functions.
        basLTFunc::gvarLocaCloseDays = basLTFunc::GetLocaCloseDays(job.itemCol(ItemLocation));
        basLTFunc::gvarLocaOpenTimes = basLTFunc::GetLocaOpenTimes(job.itemCol(ItemLocation));
        in.closeDays = basLTFunc::gvarLocaCloseDays;
        in.openTimes = basLTFunc::gvarLocaOpenTimes;
    }
    job.overdue = ComputeOverdue(in);
    if (!job.overdue.ok) {
        RaiseError(13, QStringLiteral("frmCircMain.intRetBook"), job.overdue.error);
    }
    // The question comes only with a fine above zero and chkRet at 1. An overdue return without a
    // fine goes on unasked, and its result is still kept in the job.
    if (job.overdue.computedFineFen > Money() && desk.chkRet == 1) {
        const platform::WaitingOnPurpose asking(platform::waits::OverdueQuestionAtReturn);
        if (ShowMsg(OverdueQuestion(job.overdue.overdue, job.overdue.computedFineFen)) == 2) {
            DbCommitTrans();
            return -1;
        }
    }
    return 0;
}

QString LoanFlagsQuery(const ReturnJob &job)
{
    // Both the read sent ahead and the one in EndChecking are built here, from loan columns that
    // the checks leave unchanged, so the two texts are the same.
    return QStringLiteral(" select copy_flag,pda_flag from lend_hist  where prop_no_f = ") + SqlStr(job.propNo())
        + QStringLiteral(" and   cert_id_f = ") + SqlStr(job.certId()) + QStringLiteral(" and   lend_date like ")
        + SqlStr(job.loanCol(LoanLendDate));
}

int EndChecking(ReturnJob &job)
{
    QueryResult flags;
    if (DbSelect(LoanFlagsQuery(job), flags) < 0) {
        RollbackAndReport();
        return -1;
    }
    // Either sign is enough: the flag of the history row, or a rule number that starts with
    // "COPY", such as "COPY01".
    job.copyLoan = flags.text(kRow, 0) == QLatin1String("1")
        || basCodeFunc::gvarCircRule.text(job.ruleRow, 0).left(4) == QLatin1String("COPY");
    job.pdaFlag = flags.text(kRow, 1);
    // the checks' commit goes with the write's first statement
    if (DbCommitTransWithNext() != 0) {
        ShowDbError();
        return -1;
    }
    // The caller should go straight on to the write, since the commit of the checks travels with
    // its first statement.
    return 0;
}
}
