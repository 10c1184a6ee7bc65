// Writing a return: its own transaction after the loan was released, then the desk log line, the
// sounds and the reader's remaining loans.
#include "returning/returnjob.h"
#include "returning/handover.h"

#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "desk/lockwait.h"
#include "desk/ltlog.h"
#include "circ/deskconfig.h"
#include "platform/sound.h"
#include "readerid/universalcard.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/MarcRecord.h"

#include <QDateEdit>

namespace returning {

using namespace basLibCommon;
using namespace basZE1Main;

namespace {

// The error LT_retbook_new raises for a loan that is no longer there.
constexpr long kLoanGone = 20101;

// A failed statement of the writing transaction: nothing of the return stays.
int fail()
{
    DbRollback();
    ShowDbError();
    return -1;
}

bool overrideGiven() { return frmAdmAuth::exists() && frmAdmAuth::instance()->m_blnAdmAuth; }

QString fetchedCopyLentSql(const ReturnJob &job)
{
    return QStringLiteral(" SELECT cert_id,relegate_arri_date  FROM relegate_arri_lst  WHERE cert_id=") + SqlStr(job.certId())
        + QStringLiteral(" AND prop_no=") + SqlStr(job.propNo()) + QStringLiteral(" AND relegate_end_flag=")
        + SqlStr(QStringLiteral("3"));
}

// Step 8: a copy fetched for this reader and lent to him is marked returned.
int markFetchedCopy(ReturnJob &job, const ReturnDesk &desk)
{
    QueryResult lent;
    if (DbSelect(fetchedCopyLentSql(job), lent) < 0)
        return -1;
    job.lentRowCount = lent.recordCount();
    if (job.lentRowCount != 1)
        return 0;
    job.fetchedArriDate = lent.text(2, 1);
    return LIB_DB_Execute(QStringLiteral(" UPDATE relegate_arri_lst SET relegate_end_flag=") + SqlStr(QStringLiteral("4"))
                          + QStringLiteral(", relegate_ret_date=") + SqlStr(job.serverNow.left(10))
                          + QStringLiteral(", relegate_ret_location=") + SqlStr(desk.location)
                          + QStringLiteral(" WHERE cert_id=") + SqlStr(job.certId()) + QStringLiteral(" AND prop_no=")
                          + SqlStr(job.propNo()) + QStringLiteral(" AND relegate_end_flag=")
                          + SqlStr(QStringLiteral("3")));
}

QString remainingSql(const ReturnJob &job)
{
    return QStringLiteral(" SELECT a.prop_no,b.price,b.bar_code,b.call_no,         b.marc_rec_no,a.lend_date,"
                          "a.norm_ret_date,         a.rule_no_f,a.attachment,a.renew_times, "
                          "        b.book_stat_code,b.location,b.book_lend_flag  FROM lend_lst a,item b "
                          " WHERE a.cert_id = ")
        + SqlStr(job.certId()) + QStringLiteral(" AND a.prop_no = b.prop_no  ORDER BY a.norm_ret_date,a.lend_date ");
}

// Step 16: the reader's loans after the return, for the labels and the loan grid.
int reloadRemaining(ReturnJob &job, const ReturnScreen &screen)
{
    const QString cert = SqlStr(job.certId());
    job.remainingMarcQuery = QStringLiteral(" SELECT b.marc_rec_no  FROM lend_lst a,item b  WHERE a.cert_id = ") + cert
        + QStringLiteral(" AND a.prop_no = b.prop_no ");
    if (DbSelect(remainingSql(job), job.remaining) < 0) {
        ShowDbError();
        DbRollback();
        return -1;
    }
    const int n = job.remaining.recordCount();
    job.remainingPrice = Money();
    for (int r = kRow; r < n + kRow; ++r)
        job.remainingPrice += Money::of(job.remaining.at(r, 1));
    if (screen.remainingRead)
        screen.remainingRead(job);
    return 0;
}
}

ReturnDesk ReturnDesk::fromDesk(frmCircMain *w)
{
    ReturnDesk d;
    d.location = gstrCurLoca;
    d.worker = gstrWkrNo;
    d.locationProperty = variantText(w->m_varLocaProperty);
    d.closedLibraryReturn = w->m_blnCloseRet;
    if (w->dtpCloseRet)
        d.closedReturnDay = w->dtpCloseRet->date().toString(QStringLiteral("yyyy-MM-dd"));
    d.chkRet = gintChkRet;
    d.suspend = gintExceedVolt == 1;
    d.deductClosedDays = gintDeductCloseDay == 1;
    auto *inet = w->findChild<basLTFunc::InetControl *>(QStringLiteral("inetGeneral"), Qt::FindDirectChildrenOnly);
    if (!inet) {
        inet = new basLTFunc::InetControl(w);
        inet->setObjectName(QStringLiteral("inetGeneral"));
    }
    d.inet = inet;
    d.fields = w->m_udtRedrField;
    d.lastReturnCertId = w->m_strLastRetCertId;
    d.loanGridEmpty = w->vsLend->rows() == 1;
    return d;
}

QString RetBookCall(const ReturnJob &job, const ReturnDesk &desk)
{
    const OverdueResult &o = job.overdue;
    return QStringLiteral("LT_retbook_new ") + SqlStr(job.propNo()) + u',' + SqlStr(job.certId()) + u','
        + SqlStr(o.dueDate) + u',' + QString::number(o.overdue) + u',' + basLTMore::LTLogFineText(o.fineFen) + u','
        + SqlStr(o.timeUnit) + u',' + SqlStr(o.remark) + u',' + SqlStr(desk.worker) + u',' + SqlStr(job.retDateTime)
        + u',' + SqlStr(desk.location);
}

QString ExceedVoltCall(const ReturnJob &job, const ReturnDesk &desk)
{
    return QStringLiteral("LT_exceed_volt ") + SqlStr(job.certId()) + u',' + SqlStr(job.propNo()) + u','
        + SqlStr(job.retDateTime) + u',' + QString::number(job.overdue.suspensionDays) + u',' + SqlStr(desk.worker);
}

QString GeneralRetMessage(const ReturnJob &job, const QString &libCode, const QString &worker)
{
    return basLTFunc::GeneralMsg({job.propNo(), job.certId(), libCode, worker + u'-' + libCode,
                                  basLTMore::LTLogFineText(job.overdue.fineFen), QString::number(job.overdue.overdue)});
}

QString ReturnLogLine(const ReturnJob &job, const ReturnDesk &desk)
{
    basLTMore::LTRetLogFields f;
    f.retTime = job.retDateTime;
    f.certId = job.certId();
    f.propNo = job.propNo();
    f.overdue = job.overdue.overdue;
    f.fineFen = job.overdue.computedFineFen;
    f.overdueSuspension = desk.suspend;
    f.attachment = job.loanCol(LoanAttachment);
    f.location = desk.location;
    f.worker = desk.worker;
    return basLTMore::LTLogRetLine(f);
}

QString ReturnSoundFile(int overdue)
{
    using namespace basLTFunc;
    const bool returnOn = gstrOtherLocaSound[SoundReturnDone].flag == QLatin1String("1");
    const bool overdueOn = gstrOtherLocaSound[SoundReturnOverdue].flag == QLatin1String("1");
    if (overdue > 0 && overdueOn)
        return gstrOtherLocaSound[SoundReturnOverdue].file;
    return returnOn ? gstrOtherLocaSound[SoundReturnDone].file : QString();
}

namespace {
// A failed write whose error is still pending: the caller waits out a deadlock or reports it.
constexpr int kFailedPending = -2;

int writeReturnOnce(ReturnJob &job, const ReturnDesk &desk)
{
    DbBeginTrans();
    PrefetchSelects({ServerDateRead()});  // the return's time is read with the first statement
    if (LIB_DB_Execute(QStringLiteral(" delete from lost_recoup_lst  where cert_id = ") + SqlStr(job.certId())
                       + QStringLiteral(" and prop_no = ") + SqlStr(job.propNo())
                       + QStringLiteral(" and recoup_type = '4' "))
        < 0) {
        ShowDbError();
        DbRollback();
        return -1;
    }

    job.serverNow = GetSysInfo(0).toString();
    job.retDateTime = desk.closedLibraryReturn ? job.overdue.returnDay + QStringLiteral("00:00:00") : job.serverNow;
    // the closed-library return's picked day must lie between the lend day and today
    if (job.loanCol(LoanLendDate).left(10) > job.retDateTime.left(10)
        || job.serverNow.left(10) < job.retDateTime.left(10)) {
        ShowMsg(QStringLiteral("E还书日期错误，请检查!"));
        DbRollback();
        return -1;
    }

    // No return is stored without its log row and workload: the return, the suspension, the log row and
    // the workload go to the server together, and the first failure stops the rest.
    QStringList calls{RetBookCall(job, desk)};
    if (desk.suspend && job.overdue.suspensionDays > 0)
        calls << ExceedVoltCall(job, desk);
    const QString when = desk.closedLibraryReturn ? QStringLiteral("闭馆还书：") + job.retDateTime : job.retDateTime;
    const QString remark = job.overdue.remark + (overrideGiven() ? QStringLiteral("越权归还") : QString());
    const OperLogRow logRow{QStringLiteral("41002"), job.loanCol(LoanMarcRecNo), job.propNo(), job.certId(),
                            basCodeFunc::GetLocationName(job.loanCol(LoanLocation)), when, remark};
    int failedAt = -1;
    PrefetchSelects({fetchedCopyLentSql(job)});  // rides after the calls
    if (CallsThenLogAndWork(calls, logRow, QStringLiteral("402"), &failedAt) < 0) {
        // another desk returned the copy after this desk released the loan
        if (failedAt == 0 && gudtDbError.OraErrNo == kLoanGone) {
            DbRollback();
            ClearDbError();
            ShowMsg(QStringLiteral("E该书的借阅记录已不存在,可能已在其他工作站归还!"));
            return -1;
        }
        return kFailedPending;
    }
    if (markFetchedCopy(job, desk) < 0)
        return kFailedPending;

    // a failed upload is queued under the time it failed, also for a return dated on a closed day, and
    // told once the return is committed
    QString uploadRefused;
    if (gintGeneralRedr == -1 && desk.inet
        && basLTFunc::SendGeneralLendRet(basLTFunc::UpErrorRet,
                                         GeneralRetMessage(job, gstrGeneralLibCode, desk.worker), job.serverNow,
                                         *desk.inet, uploadRefused)
            != 0)
        return -1;

    // What the desk shows after the return goes with the commit: the reader's remaining loans, the
    // returned copy's record and the reader's credit points, and the day a new list of loans is coloured
    // by. The readers waiting for the copy go too, so a return that finds none pays no trip for them; a
    // hand-over that writes, or whose window stays open, drops the day sent ahead and it is read again.
    QStringList after = QStringList{remainingSql(job)} + basBMFunc::MarcRecordReads(job.loanCol(LoanMarcRecNo))
        + QStringList{basLTMore::ReaderCreditNumSql(job.certId())};
    if (HandOversRun(job))
        after << ReservationQuery(job) << FetchRequestQuery(job);
    if (job.loansListedAfresh)
        after << ServerDateRead();
    PrefetchSelects(after);
    const int committed = DbCommitTrans();
    if (!uploadRefused.isEmpty())
        ShowMsg(uploadRefused);
    if (committed != 0) {
        ShowDbError();
        return -1;
    }
    job.committed = true;
    return 0;
}
}

int WriteReturn(ReturnJob &job, const ReturnDesk &desk)
{
    // a return given up for a deadlock runs again once the other desk has let go of the copy
    const int rc = basLTMore::WriteWaitingOutDeadlocks(job.propNo(), [&] { return writeReturnOnce(job, desk); });
    return rc == kFailedPending ? fail() : rc;
}

void AfterReturnCommit(ReturnJob &job, const ReturnDesk &desk, const ReturnScreen &screen)
{
    basLTMore::LIB_WriteLTLog(ReturnLogLine(job, desk));
    const QString wave = ReturnSoundFile(job.overdue.overdue);
    if (!wave.isEmpty())
        platform::playSoundAsync(LocalPath(GetSysInfo(14).toString() + QStringLiteral("sound\\") + wave));
    if (screen.debt)
        screen.debt(Money::of(job.loan.at(kRow, LoanDebtFlag)) + job.overdue.fineFen);
    job.reloaded = reloadRemaining(job, screen) == 0;
}
}
