#include "reservations/pregplace.h"

#include "circ/circcheck.h"
#include "circ/circrule.h"
#include "desk/adminauth.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/lockwait.h"
#include "desk/vbval.h"
#include "readerid/readerrecord.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"

using namespace basLibCommon;

namespace reservations {

namespace {
// Columns of the caches read here.
constexpr int kTypeCode = 0, kTypeAttr1 = 9;                                     // gvarReaderType
constexpr int kRulePergYsno = 6, kRuleKeepDays = 12, kRuleNoticeNo = 29, kRuleKeepBookQty = 30;  // gvarCircRule

const QString kAllowed = QStringLiteral("允许预约");
const QString kNoReader = QStringLiteral("E请先读入读者!");

int wholeNumber(const QVariant &v)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? int(d) : 0;
}

int readerTypeAttr1(const QString &type)
{
    const QueryResult &types = basCodeFunc::gvarReaderType;
    for (int row = 2; row < types.recordCount() + 2; ++row)
        if (types.text(row, kTypeCode) == type)
            return wholeNumber(types.at(row, kTypeAttr1));
    return 0;
}

QString ruleText(int ruleRow, int col) { return basCodeFunc::gvarCircRule.text(ruleRow + 2, col); }
}

PregReader PregReader::fromCert(const QueryResult &cert)
{
    using namespace readerid;
    PregReader r;
    if (cert.recordCount() < 1)
        return r;
    r.certId = cert.text(kRecordRow, ColCertId);
    r.redrType = cert.text(kRecordRow, ColRedrType);
    r.lendGrd = cert.text(kRecordRow, ColLendGrd);
    r.depId = cert.text(kRecordRow, ColDepId);
    r.maxPregDays = wholeNumber(cert.at(kRecordRow, ColMaxPregDays));
    r.maxPregQty = wholeNumber(cert.at(kRecordRow, ColMaxPregQty));
    return r;
}

PregDesk PregDesk::fromGlobals()
{
    PregDesk d;
    d.worker = gstrWkrNo;
    d.selMode = basZE1Main::gintPregSelMode;
    d.queuePara = wholeNumber(GetSysPara(8));
    d.creditOn = basLTMore::CreditPointsOn();
    return d;
}

PregJob::PregJob(const PregReader &r, const QString &callNumber, const QString &loca, bool checkMode,
                 const PregDesk &d)
    : reader(r), desk(d), callNo(callNumber), location(loca), check(checkMode)
{
}

int PregJob::run()
{
    if (checkTitle() < 0 || checkReader() < 0 || askKeepDays() < 0 || store() < 0)
        return -1;
    return 0;
}

// A refusal: the verdict in check mode, a box when placing. Inside the transaction nothing has been
// written yet, so it is committed.
int PregJob::refuse(const QString &request, bool inTrans)
{
    if (inTrans)
        DbCommitTrans();
    refusal = request;
    if (check) {
        strCheck = GetMsgText(request);
        if (strCheck == request)  // a literal led by its type letter
            strCheck = request.mid(1);
    } else
        ShowMsg(request);
    return -1;
}

int PregJob::refuseOrOverride(const QString &request, bool inTrans)
{
    if (basLTMore::CheckAdmAuth(request))
        return 0;
    return refuse(request, inTrans);
}

// A failed statement. The transaction ends before the box, so no row stays locked while it waits.
int PregJob::failed(bool rollback)
{
    if (rollback)
        RollbackAndReport();
    else
        ShowDbError();
    refusal = QStringLiteral("db");
    return -1;
}

// Another desk holding the reader's rows is noticed at once; the operator waits for it, then repeats.
int PregJob::lockedQuery(const QString &sql, QueryResult &rows)
{
    gstrSql = sql;
    if (DbSelect(sql, rows) == 0)
        return 0;
    const long oraNo = gudtDbError.OraErrNo;
    DbCommitTrans();
    ShowDbError();
    if (oraNo == 54)
        basLTMore::WaitForLock(sql);
    refusal = QStringLiteral("locked");
    return -1;
}

int PregJob::checkTitle()
{
    if (desk.worker == QLatin1String("ROOT")) {
        ShowMsg(QStringLiteral("E正在使用ROOT用户进行流通处理，建议更换其它用户。"));
        refusal = QStringLiteral("ROOT");
        return -1;
    }
    // Nothing is read or written for a desk without a reader.
    if (reader.certId.isEmpty())
        return refuse(kNoReader, false);

    gstrSql = QStringLiteral("SELECT call_no_lst.lend_grd, call_no_lst.circ_type_code, item.book_lend_flag, "
                             "item.location, call_no_lst.marc_rec_no FROM item, call_no_lst "
                             "WHERE call_no_lst.call_no = item.call_no AND item.call_no = ")
        + SqlStr(callNo) + QStringLiteral(" AND item.book_stat_code = '41' AND item.location = ") + SqlStr(location);
    QueryResult items;
    if (DbSelect(gstrSql, items) < 0)
        return failed(true);
    copies = items.recordCount();
    if (copies == 0)
        return refuse(QStringLiteral("ELT160"), false);
    for (int row = 2; row < copies + 2; ++row)
        if (items.text(row, 2) == QLatin1String("0"))
            ++onShelf;
    lendGrd = items.text(2, 0);
    circType = items.text(2, 1);
    marcRecNo = items.text(2, 4);

    ruleRow = basLTFunc::FindCircRule(location, circType, reader.redrType, reader.depId);
    if (ruleRow < 0)
        return refuse(QStringLiteral("ELT161"), false);
    if (ruleText(ruleRow, kRulePergYsno) != QLatin1String("1"))
        return refuse(QStringLiteral("ELT162"), false);

    // More on the shelf than the rule keeps back: borrow one instead. A type with attribute 1 set may
    // still reserve while any copy is out.
    if (onShelf > wholeNumber(ruleText(ruleRow, kRuleKeepBookQty))) {
        if (readerTypeAttr1(reader.redrType) == 1) {
            if (onShelf == copies) {
                if (check)
                    return refuse(QStringLiteral("ELT163"), false);
                if (refuseOrOverride(QStringLiteral("ELT163"), false) < 0)
                    return -1;
            }
        } else if (refuseOrOverride(QStringLiteral("ELT163"), false) < 0) {
            return -1;
        }
    }

    if (basLTFunc::GradeBelow(reader.lendGrd, lendGrd))
        return refuse(QStringLiteral("ELT164") + lendGrd, false);

    const long limit = desk.queuePara < 0 ? -desk.queuePara : long(copies) * desk.queuePara;
    today = variantText(GetSysInfo(1));
    if (today.isEmpty()) {
        refusal = QStringLiteral("db");
        return -1;
    }
    gstrSql = QStringLiteral("SELECT count(*) FROM preg_lst WHERE call_no = ") + SqlStr(callNo)
        + QStringLiteral(" AND preg_end_date >= ") + SqlStr(today) + QStringLiteral(" AND preg_flag = '0' AND location = ")
        + SqlStr(location);
    QueryResult queue;
    if (DbSelect(gstrSql, queue) < 0)
        return failed(true);
    if (queue.number(2, 0) >= double(limit)
        && refuseOrOverride(QStringLiteral("ELT168") + QString::number(limit), false) < 0)
        return -1;
    return 0;
}

int PregJob::checkReader()
{
    DbBeginTrans();
    const QString cert = SqlStr(reader.certId);
    const QString call = SqlStr(callNo);
    QueryResult rows;
    if (lockedQuery(QStringLiteral("SELECT item.call_no FROM item, lend_lst WHERE lend_lst.cert_id = ") + cert
                        + QStringLiteral(" AND item.prop_no = lend_lst.prop_no AND item.call_no = ") + call
                        + QStringLiteral(" FOR UPDATE nowait"),
                    rows)
        < 0)
        return -1;
    if (rows.recordCount() > 0)
        return refuse(QStringLiteral("ELT165"), true);
    if (lockedQuery(QStringLiteral("SELECT call_no_f FROM preg_arri_lst WHERE cert_id = ") + cert
                        + QStringLiteral(" AND call_no_f = ") + call
                        + QStringLiteral(" AND pregarri_deal_flag = '0' FOR UPDATE nowait"),
                    rows)
        < 0)
        return -1;
    if (rows.recordCount() > 0)
        return refuse(QStringLiteral("ELT166"), true);

    if (checkReservations(false) < 0)
        return -1;

    gstrSql = QStringLiteral("SELECT * FROM relegate_lst WHERE call_no = ") + call
        + QStringLiteral(" AND relegate_end_date >= ") + SqlStr(today)
        + QStringLiteral(" AND relegate_flag = '0' AND cert_id = ") + cert;
    if (DbSelect(gstrSql, rows) < 0)
        return failed(true);
    if (rows.recordCount() > 0)
        return refuse(QStringLiteral("ELT186"), true);

    if (check) {
        DbCommitTrans();
        strCheck = kAllowed;
        refusal = QStringLiteral("check");
        return -1;
    }
    return 0;
}

QStringList PregJob::reservationReads() const
{
    const QString open = QStringLiteral(" FROM preg_lst WHERE cert_id = ") + SqlStr(reader.certId)
        + QStringLiteral(" AND preg_flag = '0'");
    QStringList reads{QStringLiteral("SELECT call_no, location") + open};
    // Reserving one title at several locations counts once where that is allowed.
    if (desk.selMode == 1)
        reads << QStringLiteral("SELECT distinct call_no") + open;
    return reads;
}

QString PregReaderLockSql(const QString &certId)
{
    return QStringLiteral("SELECT LT_preg_reader_lock(") + SqlStr(certId) + QStringLiteral(", 'nowait')");
}

// An authorisation still in force lifts the limit without asking anyone.
static bool overrideInForce()
{
    return frmAdmAuth::exists() && frmAdmAuth::instance()->m_blnCheckAdmAuth && frmAdmAuth::instance()->m_blnAdmAuth;
}

int PregJob::checkReservations(bool underLock)
{
    const QStringList reads = reservationReads();
    QueryResult rows;
    gstrSql = reads.first();
    if (DbSelect(gstrSql, rows) < 0) {
        DbCommitTrans();
        return failed(false);
    }
    for (int row = 2; row < rows.recordCount() + 2; ++row)
        if (rows.text(row, 0) == callNo && (desk.selMode == 0 || rows.text(row, 1) == location))
            return refuse(QStringLiteral("ELT167"), true);
    if (reads.size() > 1) {
        gstrSql = reads.last();
        if (DbSelect(gstrSql, rows) < 0) {
            DbCommitTrans();
            return failed(false);
        }
    }
    if (rows.recordCount() < reader.maxPregQty)
        return 0;
    const QString request = QStringLiteral("ELT168") + QString::number(reader.maxPregQty);
    if (!underLock)
        return refuseOrOverride(request, true);
    if (limitLifted || overrideInForce())
        return 0;
    return askWithoutLock(request);
}

// The supervisor is not asked under the lock: another desk placing for the reader would wait for his
// answer. The transaction has written nothing; it ends, and when he signs the limit off, the lock is
// taken and the reservations read again.
int PregJob::askWithoutLock(const QString &request)
{
    DbCommitTrans();
    if (!basLTMore::CheckAdmAuth(request))
        return refuse(request, false);
    limitLifted = true;
    return 1;
}

int PregJob::askKeepDays()
{
    gstrSql = QStringLiteral("SELECT rele_send_flag, rele_send_addr FROM reader WHERE cert_id = ") + SqlStr(reader.certId);
    if (DbSelect(gstrSql, gvarResult) < 0)
        return failed(true);
    keepDays = KeepDaysAsk{};
    keepDays.location = location;
    keepDays.today = today;
    keepDays.maxDays = reader.maxPregDays;
    keepDays.canSend = gvarResult.text(2, 0) == QLatin1String("1");
    if (keepDays.canSend)
        keepDays.address = gvarResult.text(2, 1);
    AskKeepDays(keepDays);
    if (!keepDays.ok) {
        DbRollback();
        refusal = QStringLiteral("cancel");
        return -1;
    }
    return 0;
}

int PregJob::store()
{
    // Another desk may have placed for this reader while the dialog was open: under the lock of his
    // reservations they are read again, and of two desks the later one to store is refused. The lock is
    // only the placings': a lend, a load or a payment for him at another desk goes on meanwhile. The
    // reads go in one round trip with the lock.
    for (;;) {
        DbBeginTrans();
        PrefetchSelects(reservationReads());
        QueryResult locked;
        if (lockedQuery(PregReaderLockSql(reader.certId), locked) < 0)
            return -1;
        const int found = checkReservations(true);
        if (found < 0)
            return -1;
        if (found == 0)
            break;
    }

    const QString keep = QString::number(wholeNumber(ruleText(ruleRow, kRuleKeepDays)));
    callText = PregBookCall(callNo, reader.certId, location, keepDays.endDate, keep, ruleText(ruleRow, kRuleNoticeNo),
                            desk.worker, keepDays.takeLocation, keepDays.sendAddress,
                            desk.creditOn ? QStringLiteral("100003") : QString());
    gstrSql = callText;
    if (LIB_DB_CallProc(callText) < 0)
        return failed(true);
    // The reservation is stored with its workload and log row or not at all.
    if (AddWorkQty(QStringLiteral("404"), 0, 1, Money()) < 0)
        return failed(true);
    gstrLogType = QStringLiteral("41004");
    gstrLogMarcRecNo = marcRecNo;
    gstrLogPropNo.clear();
    gstrLogCertId = reader.certId;
    gstrLogData1 = basCodeFunc::GetLocationName(location);
    gstrLogData2 = callNo;
    // An authorisation stays in force until the desk resets it, so later reservations carry it too.
    const bool overridden = frmAdmAuth::exists() && frmAdmAuth::instance()->m_blnAdmAuth;
    gstrLogData3 = overridden ? QStringLiteral("越权预约") : QString();
    if (WriteOperLog(gstrLogType, gstrLogMarcRecNo, gstrLogPropNo, gstrLogCertId, gstrLogData1, gstrLogData2,
                     gstrLogData3)
        < 0)
        return failed(true);
    if (DbCommitTrans() < 0)
        return failed(false);
    return 0;
}

QString PregBookCall(const QString &callNo, const QString &certId, const QString &location, const QString &endDate,
                     const QString &keepDays, const QString &noticeNo, const QString &worker,
                     const QString &takeLocation, const QString &sendAddress, const QString &creditCode)
{
    const QStringList args{SqlStr(callNo),       SqlStr(certId),  SqlStr(location),     SqlStr(endDate),
                           keepDays,             SqlStr(noticeNo), SqlStr(worker),     SqlStr(takeLocation),
                           QStringLiteral("''"), SqlStr(sendAddress), SqlStr(creditCode)};
    return QStringLiteral(" LT_pregbook ") + args.join(u',');
}
}
