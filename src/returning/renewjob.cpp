#include "returning/renewjob.h"

#include "circ/circcheck.h"
#include "circ/portrait.h"
#include "circ/signature.h"
#include "desk/adminauth.h"
#include "desk/deskalerts.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/lockwait.h"
#include "platform/modal.h"
#include "readerid/frmChkPwd.h"
#include "readerid/readerrecord.h"
#include "returning/renew.h"
#include "returning/renewdisplay.h"
#include "returning/renewreader.h"
#include "returning/renewwrite.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/forms.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"

#include <utility>

using namespace basLibCommon;

namespace renewal {

namespace {
bool overrideGiven()
{
    return frmAdmAuth::exists() && frmAdmAuth::instance()->m_blnAdmAuth;
}

RenewLoan loanOf(const QueryResult &row, int lendDate, int normRetDate, int renewDate, int renewTimes, int asbackDate,
                 int asbackTimes, int ruleNo, int attachment)
{
    RenewLoan loan;
    loan.certId = row.text(2, 0);
    loan.redrTypeCode = row.text(2, 1);
    loan.lendDate = row.text(2, lendDate);
    loan.normRetDate = row.text(2, normRetDate);
    loan.renewDate = row.text(2, renewDate);
    loan.renewTimes = static_cast<int>(row.number(2, renewTimes));
    loan.asbackDate = row.text(2, asbackDate);
    loan.asbackTimes = static_cast<int>(row.number(2, asbackTimes));
    loan.ruleNo = row.text(2, ruleNo);
    loan.attachment = row.text(2, attachment);
    return loan;
}

// The violations a renewal still meets: every row whose deal flag is not "0".
int openViolations(const QueryResult &volts)
{
    int open = 0;
    for (int r = 2; r < volts.recordCount() + 2; ++r)
        if (volts.text(r, VDealFlag) != QLatin1String("0"))
            ++open;
    return open;
}
}

RenewDesk RenewDesk::fromGlobals()
{
    using namespace basZE1Main;
    RenewDesk d;
    d.worker = gstrWkrNo;
    d.location = GetSysInfo(3).toString();
    d.readerOnScreen = gstrCurCertId;
    d.passwordAccepted = gstrPwdCertId;
    d.lastHandled = gstrSeekCertId;
    d.lendFine = gintLendFine;
    d.redrPwdCheck = gintRedrPwdCheck;
    d.regionalLoans = gintHasLendLstAll == -1;
    return d;
}

RenewJob::RenewJob(Kind k, const QString &code, const RenewDesk &d)
    : passwordDialog([](const QString &password) {
          frmChkPwd *pwd = frmChkPwd::instance();
          pwd->strPwd = password;
          platform::runModal(pwd);
          const bool pass = pwd->blnPass;
          UnloadForm(pwd);
          return pass;
      }),
      kind(k), barcode(code), desk(d)
{
}

int RenewJob::refuse(const QString &request)
{
    DbRollback();
    ShowMsg(request);
    refusal = request;
    return -1;
}

// A check a supervisor did not lift (the box has been shown by Overridden).
int RenewJob::overrideRefused()
{
    DbRollback();
    if (refusal.isEmpty())
        refusal = QStringLiteral("refused");
    return -1;
}

int RenewJob::failed(bool rollbackFirst)
{
    if (rollbackFirst) {
        DbRollback();
        ShowDbError();
    } else {
        ShowDbError();
        DbRollback();
    }
    refusal = QStringLiteral("db");
    return -1;
}

// A locking query failed: the transaction ends, the error is shown, and a row held by another desk
// is waited for.
int RenewJob::lockFailed(const QString &sql)
{
    DbCommitTrans();
    ShowDbError();
    if (gudtDbError.OraErrNo == 54)
        basLTMore::WaitForLock(sql);
    refusal = QStringLiteral("db");
    return -1;
}

// The portrait's read went with the statement before; it is shown before any box and before anything
// written could drop its answer.
void RenewJob::showPortrait()
{
    if (!std::exchange(m_portraitDue, false))
        return;
    const DbErrorState pending = gudtDbError;  // a failure just met is still the one to report
    screen.portrait(certId);
    gudtDbError = pending;
}

int RenewJob::checkItem()
{
    // the server date and the copy are read in one round trip
    PrefetchSelects({ServerDateRead(), RenewItemQuery(barcode)});
    today = GetSysInfo(1).toString();

    if (desk.worker == QLatin1String("ROOT"))
        return refuse(QStringLiteral("E正在使用ROOT用户进行流通处理，建议更换其它用户。"));
    const int found = ReadRenewItem(barcode, item);
    if (found < 0)
        return failed(false);
    if (found == 0)
        return refuse(QStringLiteral("ELT130"));
    itemRead = true;
    basLTMore::PromptLocation(item.location);

    const bool otherCampus =
        GetSysPara(7).toBool() && basLTMore::GetLocationProperty(item.location) != desk.locationProperty;
    const QString allowed = basLTFunc::CheckCircLoca(item.location, desk.location, basLTFunc::LocaLend);
    if (!allowed.isEmpty() && !otherCampus) {
        QStringList names;
        for (const QString &piece : allowed.split(u','))
            names << basCodeFunc::GetLocationName(piece);
        const QString request = QStringLiteral("ELT111") + names.join(u',') + QStringLiteral("\r\n（馆藏地：")
            + basCodeFunc::GetLocationName(item.location) + QStringLiteral("）");
        if (!Overridden(request)) {
            refusal = request;
            return overrideRefused();
        }
    }

    if (item.bookLendFlag != QLatin1String("1"))
        return refuse(kind == ByBarcode ? QStringLiteral("E该书在出借时遗漏处理,不需续借,流通状态:")
                                              + basCodeFunc::GetLendStatName(item.bookLendFlag)
                                        : QStringLiteral("ELT140"));
    if (item.bookStatCode != QLatin1String("41"))
        return refuse(QStringLiteral("ELT141") + basCodeFunc::GetBookStatName(item.bookStatCode));
    return 0;
}

int RenewJob::lockLoan()
{
    DbBeginTrans();
    if (kind == OnScreen) {
        // one transaction holds the loan from here to the write; every refusal rolls it back
        const QString lockSql = LoanOnScreenQuery(item.propNo);
        if (DbSelect(lockSql, row) < 0)
            return lockFailed(lockSql);
        if (row.recordCount() < 1) {
            DbRollback();
            ShowMsg(QStringLiteral("ELT101"));
            refusal = QStringLiteral("ELT101");
            return -1;
        }
        loan = loanOf(row, OsLendDate, OsNormRetDate, OsRenewDate, OsRenewTimes, OsAsbackDate, OsAsbackTimes, OsRuleNo,
                      OsAttachment);
        certId = loan.certId;
        // the reader on screen may only renew his own loans
        if (loan.certId != desk.readerOnScreen) {
            DbRollback();
            refusal = QStringLiteral("E该借阅记录不属于当前读者!");
            ShowMsg(refusal);
            return -1;
        }
        return 0;
    }

    // the loan, its reader and his cards stay locked through the card and violation checks
    const QString lockSql = LoanReaderQuery(item.propNo, desk.fields);
    if (DbSelect(lockSql, row) < 0)
        return lockFailed(lockSql);
    if (row.recordCount() < 1) {
        DbCommitTrans();
        ShowMsg(QStringLiteral("ELT101"));
        refusal = QStringLiteral("ELT101");
        return -1;
    }
    ApplyRenewReaderType(row, basCodeFunc::gvarReaderType);
    certId = row.text(2, LrCertId);
    loan = loanOf(row, LrLendDate, LrNormRetDate, LrRenewDate, LrRenewTimes, LrAsbackDate, LrAsbackTimes, LrRuleNo,
                  LrAttachment);
    if (screen.readerFound)
        screen.readerFound(*this);
    // the portrait's read goes with the next statement or the commit
    if (screen.portraitShown && screen.portrait) {
        PrefetchSelects({basLTFunc::ReaderPortraitRead(certId, 0)});
        m_portraitDue = true;
    }
    // the loan's reader is now the desk's
    basZE1Main::gstrCurCertId = certId;
    basZE1Main::gstrSeekRedrCertId = row.text(2, LrCardBarcode);
    // his accepted password spares him the prompt only while no other reader was handled since
    sameReader = certId == desk.passwordAccepted && certId == desk.lastHandled;
    basZE1Main::gstrSeekCertId = certId;
    return 0;
}

int RenewJob::checkReader()
{
    if (kind == OnScreen)
        return 0;
    const QString card = CardRefusal(row, today);
    if (!card.isEmpty()) {
        showPortrait();
        DbCommitTrans();
        ShowMsg(card);
        refusal = card;
        return -1;
    }

    // the checks after the reader's commit read the loss registered in advance, the reservations, the
    // copy flag and the reader's loans: they go with the commit
    m_afterCommit = QStringList{PreRegisteredLossQuery(certId), ReservationsWaitingQuery(item, today),
                                CopyFlagQuery(item.propNo, certId, row.text(2, LrLendDate)), ReaderLoansQuery(certId)};
    if (row.number(2, LrVoltFlag) > 0) {
        const QString voltSql = OpenViolationsQuery(certId);
        QueryResult volts;
        const bool voltsRead = DbSelect(voltSql, volts) >= 0;
        showPortrait();  // before the violations' writes and boxes
        if (!voltsRead)
            return lockFailed(voltSql);
        if (EndExpiredSuspensions(volts, today, certId) < 0)
            return failed(true);
        const int open = openViolations(volts);
        if (screen.violations)
            screen.violations(volts);
        row.set(2, LrVoltFlag, open);
        if (StoreVoltCount(certId, open) < 0)
            return failed(true);
        // the ended suspensions stay stored even when the renewal is refused later
        PrefetchSelects(m_afterCommit);
        if (DbCommitTrans() < 0) {
            ShowDbError();
            refusal = QStringLiteral("db");
            return -1;
        }
        if (open > 0 && !basLTMore::CheckAdmAuth(QStringLiteral("ELT106"))) {
            if (screen.violationsRefused)
                screen.violationsRefused();
            return refuse(QStringLiteral("ELT106"));
        }
    } else {
        PrefetchSelects(m_afterCommit);
        const int committed = DbCommitTrans();
        showPortrait();
        if (committed < 0) {
            ShowDbError();
            refusal = QStringLiteral("db");
            return -1;
        }
    }

    const Money debt = Money::of(row.at(2, LrDebtFlag));
    if (!(debt < Money::fromFen(10))) {
        basZE1Main::gdblCurDebt = debt;
        basZE1Main::gstrCurCertId = certId;
        if (desk.lendFine == 1 && screen.lendFine) {
            screen.lendFine();
            basLibCommon::DoEvents();
        }
        if (screen.debt)
            screen.debt(basZE1Main::gdblCurDebt);
        const QString request = QStringLiteral("ELT107") + row.text(2, LrMaxDebtAmt);
        if (basZE1Main::gdblCurDebt > Money::of(row.at(2, LrMaxDebtAmt)) && !Overridden(request)) {
            refusal = request;
            return overrideRefused();
        }
    }
    PrefetchSelects(m_afterCommit);  // again, for what a dialog above let grow old
    const int loss = HasPreRegisteredLoss(certId);
    if (loss < 0)
        return failed(true);
    if (loss > 0 && !Overridden(QStringLiteral("ELT184"))) {
        refusal = QStringLiteral("ELT184");
        return overrideRefused();
    }
    return 0;
}

int RenewJob::checkRules()
{
    if (kind == ByBarcode) {
        // the renewal's checks run without a lock
        const QString grade = QStringLiteral("ELT144") + item.lendGrd;
        if (basLTFunc::GradeBelow(row.text(2, LrLendGrd), item.lendGrd) && !Overridden(grade)) {
            refusal = grade;
            return overrideRefused();
        }
        if (CheckRenewRules(item, loan, RuleReader{certId, loan.redrTypeCode, row.text(2, LrDepId)}, today, rules) < 0)
            return overrideRefused();
        if (DbSelect(ReaderLoansQuery(certId), loans) < 0)
            return failed(false);
        loansMarcQuery = ReaderLoansMarcQuery(certId);
        if (screen.loansCounted)
            screen.loansCounted(*this);
        const LoanListFacts facts = JudgeReaderLoans(loans, item.propNo, today);
        for (const auto &[met, request] : {std::pair{facts.overdue, "ELT151"}, std::pair{facts.abnormal, "ELT152"},
                                           std::pair{facts.badSignature, "ELT183"}})
            if (met && !Overridden(QString::fromLatin1(request))) {
                refusal = QString::fromLatin1(request);
                return overrideRefused();
            }
    } else {
        // the loan is locked here: a refusal is shown once it is rolled back
        const RenewRefusalsAfterRollback held;
        if (CheckRenewRules(item, loan, RuleReader{desk.readerOnScreen, loan.redrTypeCode, desk.readerDept}, today,
                            rules)
            < 0)
            return overrideRefused();
        if (basLTMore::VerifyLendSignature(item.propNo, loan.lendDate, row.text(2, OsLendFlag)) < 0
            && !Overridden(QStringLiteral("ELT183"))) {
            refusal = QStringLiteral("ELT183");
            return overrideRefused();
        }
    }

    newDue = NewDueDate(basCodeFunc::gvarCircRule, rules, loan, today);
    return 0;
}

int RenewJob::askPassword()
{
    if (kind != ByBarcode || desk.redrPwdCheck == 0 || sameReader)
        return 0;
    // a prompt closed or failed leaves nobody confirmed, so the next scan asks again
    const bool accepted = passwordDialog(row.text(2, LrPassword));
    basZE1Main::gstrPwdCertId = accepted ? certId : QString();
    if (!accepted) {
        refusal = QStringLiteral("cancel");
        return -1;
    }
    return 0;
}

int RenewJob::writeRenewal()
{
    // the display's reads go with the commit: the titles of the listed loans, or the renewed title
    const RenewWrite write =
        kind == ByBarcode
            ? RenewWrite{item.propNo, item.marcRecNo, item.location, certId, certId, newDue, overrideGiven(),
                         loans.recordCount() > 0 ? basBMFunc::BriefMarcInfoReads(loansMarcQuery, 0) : QStringList()}
            : RenewWrite{item.propNo, item.marcRecNo, item.location, certId, desk.readerOnScreen, newDue,
                         overrideGiven(), basBMFunc::MarcRecordReads(item.marcRecNo)};
    if (WriteRenewal(write) < 0) {
        refusal = QStringLiteral("db");
        return -1;
    }
    stored = true;
    return 0;
}

int RenewJob::run()
{
    if (checkItem() < 0 || lockLoan() < 0 || checkReader() < 0 || checkRules() < 0 || askPassword() < 0
        || writeRenewal() < 0)
        return -1;
    return 0;
}
}
