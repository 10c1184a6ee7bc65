// The lend's checks of the copy and its holds. No row is locked and nothing of the lend is written
// here, so every refusal rolls back (there is nothing to keep) and the override dialogs wait
// without holding any row.
#include "lending/lendjob.h"

#include "circ/barcoderules.h"
#include "circ/circcheck.h"
#include "desk/adminauth.h"
#include "desk/deskalerts.h"
#include "desk/lockwait.h"
#include "desk/vbval.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/textutil.h"

#include <QDate>

namespace lending {

using namespace basLibCommon;

namespace {
// This copy among the copies held for the reader (rows of prop_no and call number): 0 when it is one
// of them, else the row of another copy of its title held for him, else -1.
int heldForReader(const QueryResult &held, const QString &propNo, const QString &callNo)
{
    for (int row = 2; row < held.recordCount() + 2; ++row)
        if (held.text(row, 0) == propNo)
            return 0;
    for (int row = 2; row < held.recordCount() + 2; ++row)
        if (held.text(row, 1) == callNo)
            return row;
    return -1;
}
}

// The reservation refusals name the copy that did arrive for the reader (nothing when none did).
int LendJob::refuseWithInfo(const QString &request, const QString &arrivedCopy)
{
    DbRollback();
    ShowMsg(request);
    ShowMsg(QStringLiteral("I读者实际预约到馆复本为：") + arrivedCopy);
    refusal = request;
    return -1;
}

int LendJob::failedQuery()
{
    RollbackAndReport();
    refusal = QStringLiteral("db");
    return -1;
}

QString LendJob::itemSql() const
{
    return QStringLiteral(" SELECT item.prop_no, item.marc_rec_no, item.location, item.call_no, item.bar_code, "
                          "item.book_stat_code, item.book_lend_flag, item.attachment, call_no_lst.lend_grd, "
                          "call_no_lst.circ_type_code, item.price, item.in_date, indi_acct.shelf_no "
                          " FROM item, call_no_lst, indi_acct "
                          " WHERE item.call_no = call_no_lst.call_no AND item.prop_no = indi_acct.prop_no "
                          "   AND item.bar_code = ")
        + SqlStr(barcode);
}

int LendJob::readItem()
{
    // The holds the checks ask about go with the copy's read: one round trip.
    QStringList ahead{itemSql(), heldForReaderSql()};
    if (GetSysPara(7).toBool())
        ahead << fetchRequestsSql();
    PrefetchSelects(ahead);
    QueryResult r;
    const QString sql = itemSql();
    if (DbSelect(sql, r) < 0)
        return failedQuery();
    if (r.recordCount() < 1)
        return refuseUnlocked(QStringLiteral("ELT130"));
    constexpr int row = 2;
    item.propNo = r.text(row, 0);
    item.marcRecNo = r.text(row, 1);
    item.location = r.text(row, 2);
    item.callNo = r.text(row, 3);
    item.barCode = r.text(row, 4);
    item.bookStatCode = r.text(row, 5);
    item.bookLendFlag = r.text(row, 6);
    item.attachment = r.text(row, 7);
    item.lendGrd = r.text(row, 8);
    item.circTypeCode = r.text(row, 9);
    item.price = r.text(row, 10);
    item.inDate = r.text(row, 11);
    item.shelfNo = r.text(row, 12);
    itemRead = true;
    return 0;
}

int LendJob::checkItem()
{
    if (desk.worker == QLatin1String("ROOT"))
        return refuseUnlocked(QStringLiteral("E正在使用ROOT用户进行流通处理，建议更换其它用户。"));
    if (readItem() < 0)
        return -1;

    if (basLTMore::SysParaNumber(35) > 0 && item.circTypeCode == QLatin1String("99"))
        item.circTypeCode = basLTMore::UpdateNewBookCircType(item.location, item.callNo, item.inDate);

    basLTMore::PromptLocation(item.location);

    // A copy without a location yet ("99999") is lent under the desk's own, so it is never another
    // campus's copy.
    if (GetSysPara(7).toBool() && item.location != QLatin1String("99999")
        && basLTMore::GetLocationProperty(item.location) != desk.locationProperty) {
        blnOtherCampus = true;
        blnRight4027 = CheckModuleRight(QStringLiteral("4027"), 0, false);
    }

    if (item.location == QLatin1String("99999")) {
        item.location = desk.location;
        blnPlaceholderLoca = true;
    }

    const QString served = basLTFunc::CheckCircLoca(item.location, desk.location, basLTFunc::LocaLend);
    if (!served.isEmpty() && !blnPlaceholderLoca) {
        QStringList names;
        for (const QString &piece : served.split(u','))
            names << basCodeFunc::GetLocationName(piece);
        strLocaNames = names.join(u',');
        if (!blnOtherCampus) {
            const QString request = QStringLiteral("ELT111") + strLocaNames + QStringLiteral("\r\n（书刊馆藏地：")
                + basCodeFunc::GetLocationName(item.location) + QStringLiteral("）");
            if (!basLTMore::CheckAdmAuth(request))
                return refuseUnlocked(request);
        }
    }

    if (item.bookLendFlag == QLatin1String("1")) {
        QueryResult loan;
        if (DbSelect(QStringLiteral(" SELECT cert_id, prop_no FROM lend_lst WHERE prop_no = ") + SqlStr(item.propNo),
                     loan)
            < 0) {
            ShowDbError();
            refusal = QStringLiteral("db");
            return -1;
        }
        // A flag without a loan row is not trusted: the copy is lent.
        if (loan.recordCount() > 0)
            return refuseUnlocked(loan.text(2, 0) == reader.certId ? QStringLiteral("ELT112") : QStringLiteral("ELT113"));
    }
    if (item.bookLendFlag == QLatin1String("4"))
        return refuseUnlocked(QStringLiteral("E书刊流通状态为“馆际借出”,请转交馆际借阅处理"));
    if (item.bookLendFlag == QLatin1String("5"))
        return refuseUnlocked(QStringLiteral("E书刊流通状态为“馆际还回”,请转交馆际借阅处理"));

    if (item.bookStatCode != QLatin1String("41"))
        return refuseUnlocked(QStringLiteral("ELT114") + basCodeFunc::GetBookStatName(item.bookStatCode));

    if (basLTFunc::GradeBelow(reader.lendGrd, item.lendGrd)) {
        const QString request = QStringLiteral("ELT115") + item.lendGrd;
        if (!basLTMore::CheckAdmAuth(request))
            return refuseUnlocked(request);
    }

    const int waitDays = int(basLTMore::SysParaNumber(43));
    if (waitDays > 0) {
        QueryResult last;
        if (DbSelect(QStringLiteral(" SELECT max(ret_date) FROM lend_hist WHERE cert_id_f = ") + SqlStr(reader.certId)
                         + QStringLiteral(" AND call_no = ") + SqlStr(item.callNo)
                         + QStringLiteral(" AND ret_date IS NOT NULL"),
                     last)
            < 0)
            return failedQuery();
        const QString returned = last.text(2, 0);
        const QDate day = basLibCommon::DayOfText(returned.left(10));
        if (day.isValid()) {
            const QString limit = basLibCommon::DayText(day.addDays(waitDays - 1));
            if (limit >= GetSysInfo(1).toString()) {
                // The message names the first day the title may be lent again, the day after the limit.
                const QString request = QStringLiteral("ELT185") + basLibCommon::DayText(day.addDays(waitDays));
                if (!basLTMore::CheckAdmAuth(request))
                    return refuseUnlocked(request);
            }
        }
    }

    // The reservation and fetch-request reads in one round trip.
    QStringList ahead{heldForReaderSql()};
    if (GetSysPara(7).toBool())
        ahead << fetchRequestsSql();
    basLibCommon::PrefetchSelects(ahead);
    if (checkHeldReservation() < 0 || checkFetchedCopy() < 0 || checkFetchRequests() < 0)
        return -1;
    return 0;
}

QString LendJob::heldForReaderSql() const
{
    return QStringLiteral(" SELECT prop_no, call_no_f FROM preg_arri_lst WHERE cert_id = ") + SqlStr(reader.certId)
        + QStringLiteral(" AND pregarri_deal_flag = '0'");
}

// Keyed by the scanned code (unique among copies), so it can go with the copy's own read; a copy still
// without a location ("99999") is asked about at the desk's, where it is lent.
QString LendJob::fetchRequestsSql() const
{
    return QStringLiteral(" SELECT cert_id FROM relegate_lst WHERE relegate_flag = '0' AND (call_no, location) IN ("
                          "SELECT call_no, CASE location WHEN '99999' THEN ")
        + SqlStr(desk.location) + QStringLiteral(" ELSE location END FROM item WHERE bar_code = ") + SqlStr(barcode)
        + u')';
}

// The copy held for an arrived reservation goes only to the reader it arrived for; a reader whose own
// reservation of the title brought in another copy is sent to that copy.
int LendJob::checkHeldReservation()
{
    const bool held = item.bookLendFlag == QLatin1String("2");
    blnPregLend = held;
    QueryResult mine, others;
    if (DbSelect(heldForReaderSql(), mine) < 0)
        return failedQuery();
    if (!held && mine.recordCount() == 0)
        return 0;
    const int mineRow = heldForReader(mine, item.propNo, item.callNo);
    if (mineRow == 0)
        return 0;
    if (mineRow > 0)
        return refuseWithInfo(QStringLiteral("ELT116"), mine.text(mineRow, 0));
    if (DbSelect(QStringLiteral(" SELECT keep_end_date FROM preg_arri_lst WHERE prop_no = ") + SqlStr(item.propNo)
                     + QStringLiteral(" AND pregarri_deal_flag = '0'"),
                 others)
        < 0)
        return failedQuery();
    if (others.recordCount() > 0)
        return refuseWithInfo(QStringLiteral("ELT117"), QString());
    blnPregLend = false;
    return 0;
}

// A copy fetched for a fetch request (flag "3") goes only to the reader it was fetched for.
int LendJob::checkFetchedCopy()
{
    if (item.bookLendFlag != QLatin1String("3"))
        return 0;
    blnReleLend = true;
    QueryResult mine, others;
    if (DbSelect(QStringLiteral(" SELECT prop_no, call_no FROM relegate_arri_lst WHERE cert_id = ")
                     + SqlStr(reader.certId) + QStringLiteral(" AND relegate_end_flag < '3'"),
                 mine)
        < 0)
        return failedQuery();
    const int mineRow = heldForReader(mine, item.propNo, item.callNo);
    if (mineRow == 0)
        return 0;
    if (mineRow > 0)
        return refuseUnlocked(QStringLiteral("E读者委托该书，但不应该拿这个复本。"));
    if (DbSelect(QStringLiteral(" SELECT relegate_keep_end_date FROM relegate_arri_lst WHERE prop_no = ")
                     + SqlStr(item.propNo) + QStringLiteral(" AND relegate_end_flag < '3'"),
                 others)
        < 0)
        return failedQuery();
    if (others.recordCount() > 0)
        return refuseUnlocked(QStringLiteral("ELT175"));
    blnReleLend = false;
    return 0;
}

// Open fetch requests of other readers for the title at this location: asked about when the desk
// wants to be asked.
int LendJob::checkFetchRequests()
{
    if (!GetSysPara(7).toBool())
        return 0;
    QueryResult requests;
    if (DbSelect(fetchRequestsSql(), requests) < 0)
        return failedQuery();
    if (requests.recordCount() == 0 || desk.releTip != 1)
        return 0;
    for (int row = 2; row < requests.recordCount() + 2; ++row)
        if (requests.text(row, 0) == reader.certId)
            return 0;
    if (ShowMsg(QStringLiteral("Q该书被其他读者委托,是否继续借出?")) != 1) {
        DbRollback();
        refusal = QStringLiteral("cancel");
        return -1;
    }
    return 0;
}

// The checking transaction starts with the lock of the reader's loans, so a second desk lending to
// the same reader waits for this one instead of passing the same limits. The loans the limits count,
// the server clock the due date is counted from and the copy's record are read with the lock.
int LendJob::lockReaderLoans()
{
    DbBeginTrans();
    const QString sql = QStringLiteral(" SELECT cert_id FROM lend_lst WHERE cert_id = ") + SqlStr(reader.certId)
        + QStringLiteral(" FOR UPDATE nowait");
    PrefetchSelects(QStringList{loansForLimitsSql(), ServerDateRead()} + basBMFunc::MarcRecordReads(item.marcRecNo));
    QueryResult locked;
    const int got = DbSelect(sql, locked);
    m_lockAnsweredMs = AnswerClockMs();
    if (got < 0) {
        commitAndReport();
        if (gudtDbError.OraErrNo == 54) {
            basLTMore::WaitForLock(sql);
            refusal = QStringLiteral("E该记录已经被锁定!");
        }
        return -1;
    }
    return 0;
}
}
