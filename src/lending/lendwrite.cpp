// The end of the lend: due date and cost limit inside the checking transaction, then the loan in a
// writing transaction of its own, and what follows once the loan is durable.
#include "lending/lendjob.h"

#include "desk/adminauth.h"
#include "desk/frmAdmAuth.h"
#include "desk/lockwait.h"
#include "desk/ltlog.h"
#include "circ/deskconfig.h"
#include "circ/duedate.h"
#include "circ/signature.h"
#include "platform/sound.h"
#include "readerid/universalcard.h"
#include "readerid/universalinet.h"
#include "desk/deskglobals.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"

#include <QDateTime>
#include <cmath>
#include <memory>

namespace lending {

using namespace basLibCommon;

namespace {
enum CircRuleCol { TimeUnit = 2, NormTerm = 3 };
}

QString LendDueDate(int ruleRow, const QString &location, const QString &serverDateTime)
{
    const QueryResult &rules = basCodeFunc::gvarCircRule;
    const QString unit = rules.text(ruleRow + 2, TimeUnit);
    const double term = rules.number(ruleRow + 2, NormTerm);
    if (unit == QLatin1String("D")) {
        // "yyyy-MM-dd" is the ISO form: read and written without a format to interpret
        const QDate day = QDate::fromString(serverDateTime.left(10), Qt::ISODate);
        if (!day.isValid())
            return QString();
        const QString due = day.addDays(qint64(std::llround(term))).toString(Qt::ISODate);
        basLTFunc::gvarLocaCloseDays = basLTFunc::GetLocaCloseDays(location);
        basLTFunc::gvarLocaOpenTimes = basLTFunc::GetLocaOpenTimes(location);
        return basLTFunc::strCalcRetDate(due, basLTFunc::gvarLocaCloseDays, basLTFunc::gvarLocaOpenTimes);
    }
    // Date and time come from one reading of the clock, so a lend at midnight cannot mix two days.
    const QDateTime at = basLTFunc::ServerStamp(serverDateTime);
    if (!at.isValid())
        return QString();
    return at.addSecs(std::llround(term * 3600)).toString(QStringLiteral("yyyy-MM-ddHH:mm:ss"));
}

QString LendBookNewCall(const QString &certId, const QString &propNo, const QString &dueDate, const QString &ruleNo,
                        const QString &attachment, const QString &worker, bool pregLend, const QString &deskLocation,
                        const QString &lendTime, const QString &signature, const QString &creditCode)
{
    return QStringLiteral("LT_lendbook_new ") + SqlStr(certId) + u',' + SqlStr(propNo) + u',' + SqlStr(dueDate) + u','
        + SqlStr(ruleNo) + u',' + SqlStr(attachment) + u',' + SqlStr(worker)
        + (pregLend ? QStringLiteral(",'1','0','0' ") : QStringLiteral(",'0','0','0' ")) + QStringLiteral(" ,")
        + SqlStr(deskLocation) + QStringLiteral(" ,") + SqlStr(lendTime) + QStringLiteral(" ,") + SqlStr(signature)
        + QStringLiteral(" ,") + SqlStr(creditCode);
}

QStringList GeneralLendFields(const LendJob &job, const QString &libCode)
{
    return {job.item.propNo, job.reader.certId, libCode, job.locationName, job.item.marcRecNo, job.title,
            job.author, job.publisher, job.pubYear, job.desk.worker + u'-' + libCode, job.lendTime, job.dueDate,
            QString(), QStringLiteral("0"), job.item.callNo};
}

int LendJob::prepareLoan()
{
    const QString now = GetSysInfo(0).toString();
    if (now.isEmpty()) {
        endChecks(QString());
        refusal = QStringLiteral("db");
        return -1;
    }
    dueDate = LendDueDate(ruleRow, item.location, now);
    if (dueDate.isEmpty())
        return endChecks(QStringLiteral("E馆藏地闭馆日设置有误，无法计算应还日期!"));

    if (desk.moneyShown && item.priceValue() + desk.curMoney > desk.maxMoney) {
        const QString request = QStringLiteral("ELT182") + desk.maxMoney.shortText();
        if (!basLTMore::CheckAdmAuth(request))
            return endChecks(request);
    }

    // Without a box in between, the loan is written within a second of the clock reading the lock
    // brought: that reading is the lend time too, and the commit of the checks goes with the write.
    if (m_lockAnsweredMs >= 0 && AnswerClockMs() - m_lockAnsweredMs < 1000) {
        readTitleData();
        lendTime = now;
        if (DbCommitTransWithNext() < 0) {
            ShowDbError();
            refusal = QStringLiteral("db");
            return -1;
        }
        return 0;
    }
    // the record and the lend time the loan is written with go with the commit
    PrefetchSelects(basBMFunc::MarcRecordReads(item.marcRecNo) + QStringList{ServerDateRead()});
    if (DbCommitTrans() < 0) {
        ShowDbError();
        refusal = QStringLiteral("db");
        return -1;
    }
    return 0;
}

// The hand-over loan the fetched copy is on: its lend time keys the change into the reader's own loan.
static QString handOverLoanTime(const QString &certId, const QString &propNo)
{
    QueryResult loan;
    if (DbSelect(QStringLiteral(" SELECT lend_date FROM lend_lst WHERE prop_no = ") + SqlStr(propNo)
                     + QStringLiteral(" AND cert_id = ") + SqlStr(certId),
                 loan)
        < 0 || loan.recordCount() < 1)
        return QString();
    QString t = loan.text(2, 0);
    return t.remove(u' ');
}

void LendJob::readTitleData()
{
    const basBMFunc::MarcRecord record = basBMFunc::ReadMarcRecord(item.marcRecNo);
    title = basBMFunc::GetMarcTitle(record, 0);
    author = basBMFunc::GetMarcTitle(record, 1);
    publisher = basBMFunc::GetMarcTitle(record, 3);
    pubYear = basBMFunc::GetMarcTitle(record, 8);
    isbn = basBMFunc::GetMarcTitle(record, 2);
    locationName = basCodeFunc::GetLocationName(item.location);
}

int LendJob::writeLoan()
{
    if (lendTime.isEmpty()) {  // the checks ended with their own commit
        readTitleData();
        lendTime = GetSysInfo(0).toString();
        if (lendTime.isEmpty()) {
            refusal = QStringLiteral("db");
            return -1;
        }
    }
    signature = basLTMore::LendSignature(lendTime, item.propNo);

    const auto failed = [this] {
        DbRollback();
        ShowDbError();
        refusal = QStringLiteral("db");
        return -1;
    };

    DbBeginTrans();
    creditCode = credit();

    QString tags;
    if (blnPregLend)
        tags += QStringLiteral("预约借出 ");
    if (blnReleLend)
        tags += QStringLiteral("委托借出 ");
    if (frmAdmAuth::exists() && frmAdmAuth::instance()->m_blnAdmAuth)
        tags += QStringLiteral("越权借出 ");
    if (blnCreditLend)
        tags += QStringLiteral("积分借阅 ");
    gstrLogType = QStringLiteral("41001");
    gstrLogMarcRecNo = item.marcRecNo;
    gstrLogPropNo = item.propNo;
    gstrLogCertId = reader.certId;
    gstrLogData1 = locationName;
    gstrLogData2 = dueDate;
    gstrLogData3 = tags;
    const OperLogRow logRow{gstrLogType,   gstrLogMarcRecNo, gstrLogPropNo, gstrLogCertId,
                            gstrLogData1, gstrLogData2,     gstrLogData3};

    // A loan is never stored without its log row and workload count: the three go to the server
    // together, and the first failure stops the rest. Unless the universal card's server must hear of
    // the loan first, the commit goes with them, and the credit points shown with the loan after it.
    // A write the server gave up to break a deadlock with another desk stored nothing: it runs again
    // once that desk has let go of the copy.
    const bool commitWithWrite = !desk.universalCard;
    const auto write = [&](int *failedAt) {
        const QStringList calls{gstrSql};
        return basLTMore::WriteWaitingOutDeadlocks(item.propNo, [&] {
            PrefetchSelects({basLTMore::ReaderCreditNumSql(reader.certId)});
            return CallsThenLogAndWork(calls, logRow, QStringLiteral("401"), failedAt, commitWithWrite);
        });
    };
    if (!blnReleLend) {
        gstrSql = LendBookNewCall(reader.certId, item.propNo, dueDate, ruleNo, attachment, desk.worker, blnPregLend,
                                  desk.location, lendTime, signature, creditCode);
        int failedAt = -1;
        if (write(&failedAt) < 0) {
            // Another desk lent the copy between our checks and this write.
            if (failedAt == 0 && gudtDbError.OraErrNo == 1
                && gudtDbError.ErrDesc.toUpper().contains(QLatin1String("PK_LEND_LST"))) {
                DbRollback();
                ClearDbError();
                QueryResult holder;
                DbSelect(QStringLiteral(" SELECT cert_id FROM lend_lst WHERE prop_no = ") + SqlStr(item.propNo), holder);
                refusal = holder.text(2, 0) == reader.certId ? QStringLiteral("ELT112") : QStringLiteral("ELT113");
                ShowMsg(refusal);
                return -1;
            }
            return failed();
        }
    } else {
        // The hand-over loan is read from the loans themselves: without it there is nothing to turn
        // into the reader's loan.
        handOverLendTime = handOverLoanTime(reader.certId, item.propNo);
        if (handOverLendTime.isEmpty()) {
            if (gudtDbError.ErrKind != 0)
                return failed();
            DbRollback();
            refusal = QStringLiteral("E没有找到该书的委托借出记录，不能借出!");
            ShowMsg(refusal);
            return -1;
        }
        gstrSql = QStringLiteral("LT_lendbook_rele ") + SqlStr(reader.certId) + u',' + SqlStr(item.propNo) + u','
            + SqlStr(dueDate) + u',' + SqlStr(ruleNo) + u',' + SqlStr(attachment) + u',' + SqlStr(desk.worker) + u','
            + SqlStr(desk.location) + u',' + SqlStr(lendTime) + u',' + SqlStr(handOverLendTime) + u','
            + SqlStr(signature) + u',' + SqlStr(creditCode);
        if (write(nullptr) < 0)
            return failed();
    }

    QString uploadRefused;  // shown once the loan is committed
    if (desk.universalCard) {
        std::unique_ptr<basLTFunc::InetControl> own;
        basLTFunc::InetControl *inet = desk.inet;
        if (!inet) {
            own = std::make_unique<basLTFunc::InetControl>();
            inet = own.get();
        }
        const QString message = basLTFunc::GeneralMsg(GeneralLendFields(*this, basZE1Main::gstrGeneralLibCode));
        if (basLTFunc::SendGeneralLendRet(basLTFunc::UpErrorLend, message, lendTime, *inet, uploadRefused) < 0) {
            refusal = QStringLiteral("ELT177");
            return -1;
        }
    }

    const int committed = DbCommitTrans();  // nothing left open when the commit went with the write
    if (!uploadRefused.isEmpty())
        ShowMsg(uploadRefused);
    if (committed < 0) {
        ShowDbError();
        refusal = QStringLiteral("db");
        return -1;
    }
    // The loan value grows only with a loan that was stored.
    if (desk.moneyShown) {
        desk.curMoney += item.priceValue();
        moneyRaised = true;
    }
    return 0;
}

void LendJob::afterCommit()
{
    basLTMore::LTLendLogFields line;
    line.lendTime = lendTime;
    line.certId = reader.certId;
    line.propNo = item.propNo;
    line.dueDate = dueDate;
    line.ruleNo = ruleNo;
    line.attachment = attachment;
    line.location = desk.location;
    line.worker = desk.worker;
    basLTMore::LIB_WriteLTLog(basLTMore::LTLogLendLine(line));

    const basLTFunc::OtherLocaSound &sound = basLTFunc::gstrOtherLocaSound[basLTFunc::SoundLendDone];
    if (sound.flag == QLatin1String("1"))
        platform::playSoundAsync(LocalPath(GetSysInfo(14).toString() + QStringLiteral("sound\\") + sound.file));

    if (blnPlaceholderLoca) {
        DbBeginTrans();
        gstrSql = QStringLiteral("LT_ModiLoca ") + SqlStr(item.propNo) + u',' + SqlStr(desk.location);
        if (LIB_DB_CallProc(gstrSql) < 0) {
            // The loan stands; the copy keeps its placeholder until it is placed by hand.
            DbRollback();
            ClearDbError();
        } else if (DbCommitTrans() < 0) {
            // The copy was thought placed; staff must know it was not.
            ShowDbError();
        }
    }
}
}
