/*
 * Reads a reader's violations, ends the suspensions whose time is over and sums up what remains.
 * Each change of state goes through one stored procedure call and is followed by a log entry. The
 * step for states 1 to 3 works on locked rows and stops at the first failure, while the one for
 * state 6 reads without a lock and tolerates a lost log entry. The text builders turn debt, fines
 * and limit into the message parts, and the stored count is written by a separate call.
 */
#include "readerid/readerviolations.h"

#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

#include <QDate>

namespace readerid {

using basLibCommon::SqlStr;

namespace {
// The column order must match VoltCol. The text ends at "cert_id=" so that callers append the
// quoted id and their own conditions.
const QString kVoltColumns = QStringLiteral(
    "SELECT cert_id,punish_date,volt_code,prop_no,location_f,real_fine_amt,fine_date,bill_no,froz_end_date,"
    "volt_deal_flag,resp_wkr,remark FROM reader_volt_lst WHERE cert_id=");

int setVoltFlag(const QString &certId, const QString &punishDate, const QString &flag)
{
    return SetVoltState(certId, punishDate, flag, false);
}

int logClosing(const QString &curCertId, const QString &voltCode, const QString &newState)
{
    return LogVoltState(QString(), curCertId, voltCode, newState);
}
}

bool ReadableEndDate(const QString &endDate)
{
    // The length test turns away a date with a time behind it, the calendar test a day such as
    // 2024-02-30.
    return endDate.size() == 10 && QDate::fromString(endDate, QStringLiteral("yyyy-MM-dd")).isValid();
}

int SetVoltState(const QString &certId, const QString &punishDate, const QString &flag, bool thirteenArgs)
{
    // The id and the date pick the violation, seven NULLs follow, and the flag is argument 10. Two
    // trailing NULLs make twelve arguments, three make thirteen.
    return basLibCommon::LIB_DB_CallProc(QStringLiteral("LT_UPD_reader_volt_lst ") + SqlStr(certId) + u','
                                         + SqlStr(punishDate)
                                         + QStringLiteral(",NULL,NULL,NULL,NULL,NULL,NULL,NULL,")
                                         + SqlStr(flag)
                                         + (thirteenArgs ? QStringLiteral(",NULL,NULL,NULL") : QStringLiteral(",NULL,NULL")));
}

int LogVoltState(const QString &propNo, const QString &certId, const QString &voltCode, const QString &state)
{
    return basLibCommon::WriteOperLog(QStringLiteral("42010"), QString(), propNo, certId,
                                      basCodeFunc::GetVoltName(voltCode), state, QStringLiteral("0"));
}

QString OverdueText(Money debt)
{
    return debt > Money() ? QStringLiteral("超期:") + debt.text() : QString();
}

QString ViolationFineText(Money fineTotal)
{
    // Unlike the overdue text, which needs a debt above 0, this one also appears for a negative
    // total.
    return fineTotal != Money() ? QStringLiteral("违章欠款:") + fineTotal.text() : QString();
}

QString DebtLimitArgument(Money maxDebt, const QString &overdueText, const QString &fineText, bool plusOnlyWithFine)
{
    QString arg = QStringLiteral("\r\n") + maxDebt.text() + QStringLiteral(" < ");
    if (overdueText.isEmpty())
        return arg + fineText;
    arg += overdueText;
    // With an overdue text and no fine text, plusOnlyWithFine drops the "+"; without it the
    // argument ends in "+".
    if (!plusOnlyWithFine || !fineText.isEmpty())
        arg += u'+' + fineText;
    return arg;
}

ViolationStep CloseEndedSuspensions(const QString &certId, const QString &today, const QString &curCertId)
{
    ViolationStep step;
    // The order by punish_date is also the order of the rows in shown.
    step.sql = kVoltColumns + SqlStr(certId)
        + QStringLiteral(" AND volt_deal_flag>'0' AND volt_deal_flag<'4' ORDER BY punish_date FOR UPDATE nowait");
    // A lock held by another session ends up here too, because nowait makes the query fail.
    if (basLibCommon::DbSelect(step.sql, step.rows) != 0) {
        step.outcome = ViolationStep::QueryFailed;
        return step;
    }
    QueryResult &rows = step.rows;
    for (int r = 2; r < rows.recordCount() + 2; ++r) {
        const QString flag = rows.text(r, VoltDealFlag);
        const QString end = rows.text(r, VoltFrozEnd);
        // A suspension ending today is already over here, whereas a reservation stop ending today
        // still runs.
        const bool ended = ReadableEndDate(end) && end <= today;
        if (flag == QLatin1String("1") && ended) {
            // The row in memory changes before the database call, so after CallFailed the rows may
            // show a state that was not stored. shown is still empty then.
            rows.set(r, VoltDealFlag, QStringLiteral("0"));
            // The log entry is attempted only when the state change answered 0.
            if (setVoltFlag(rows.text(r, VoltCertId), rows.text(r, VoltPunishDate), QStringLiteral("0")) != 0
                || logClosing(curCertId, rows.text(r, VoltCode), QStringLiteral("已处理")) != 0) {
                step.outcome = ViolationStep::CallFailed;
                return step;
            }
        } else if (flag == QLatin1String("3")) {
            // State 3 carries both a suspension and a fine. Ending the suspension leaves state 2,
            // and the fine is added below whether or not it ended.
            if (ended) {
                rows.set(r, VoltDealFlag, QStringLiteral("2"));
                if (setVoltFlag(rows.text(r, VoltCertId), rows.text(r, VoltPunishDate), QStringLiteral("2")) != 0
                    || logClosing(curCertId, rows.text(r, VoltCode), QStringLiteral("2")) != 0) {
                    step.outcome = ViolationStep::CallFailed;
                    return step;
                }
            }
            step.fineTotal += Money::of(rows.at(r, VoltFineAmt));
        } else if (flag == QLatin1String("2")) {
            step.fineTotal += Money::of(rows.at(r, VoltFineAmt));
        }
    }
    // Runs on the changed flags. Take an ended state 1, an ended state 3 with fine 5.00 and a
    // state 2 with fine 2.00 in rows 2 to 4: shown holds 3 and 4, the total is 7.00 and suspended
    // stays false.
    for (int r = 2; r < rows.recordCount() + 2; ++r) {
        const QString flag = rows.text(r, VoltDealFlag);
        if (flag == QLatin1String("0"))
            continue;
        step.shown << r;
        if (flag == QLatin1String("1") || flag == QLatin1String("3"))
            step.suspended = true;
    }
    return step;
}

QString ReaderNewCall(const QString &certId, int count, const QString &obligate)
{
    QString sql = QStringLiteral("LT_UPD_reader_new ") + SqlStr(certId);
    // The id is argument 1, so the loop supplies 2 to 33. A count of 0 is sent as a number; only a
    // negative one becomes NULL. obligate goes in unquoted and must be valid number text.
    for (int pos = 2; pos <= 33; ++pos) {
        if (pos == 18 && count >= 0)
            sql += QStringLiteral(",%1").arg(count);
        else if (pos == 30 && !obligate.isEmpty())
            sql += u',' + obligate;
        else
            sql += QStringLiteral(",NULL");
    }
    return sql;
}

int StoreVoltCount(const QString &certId, int count)
{
    return basLibCommon::LIB_DB_CallProc(ReaderNewCall(certId, count, QString()));
}

int CloseEndedReservationStops(const QString &certId, const QString &today, const QString &curCertId, bool &stopped)
{
    // Cleared before the read, so after -1 the value says nothing reliable about the stops.
    stopped = false;
    QueryResult rows;
    if (basLibCommon::DbSelect(kVoltColumns + SqlStr(certId) + QStringLiteral(" AND volt_deal_flag='6'"), rows) != 0)
        return -1;
    for (int r = 2; r < rows.recordCount() + 2; ++r) {
        const QString end = rows.text(r, VoltFrozEnd);
        // A stop ending today, or one with an unreadable date, takes the else branch and counts as
        // running.
        if (ReadableEndDate(end) && end < today) {
            if (setVoltFlag(rows.text(r, VoltCertId), rows.text(r, VoltPunishDate), QStringLiteral("0")) != 0)
                return -1;
            // The stop is already ended for good; a lost log line must not bring it back.
            logClosing(curCertId, rows.text(r, VoltCode), QStringLiteral("已处理"));
        } else {
            stopped = true;
        }
    }
    return 0;
}
}
