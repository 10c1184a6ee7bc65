/*
 * Builds the SQL for a reader's violation records and works out their one-character state codes.
 * The list query's result is indexed through VoltField by EndDueSuspensions and PayableTotal,
 * which both walk its record rows. PlainAmount and ChangePayTime normalise typed text for the two
 * call builders, which return text and leave running it to the caller. Dates are compared as
 * strings throughout, which works because "yyyy-MM-dd" sorts in calendar order.
 */
#include "fines/voltrecords.h"

#include "readerid/readerviolations.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

using namespace basLibCommon;

namespace fines {

namespace {
// Records of a QueryResult start at row 2, so a result with three records has rows 2, 3 and 4.
constexpr int kRow = 2;

// A quoted literal that stays '' when empty (SqlStr makes NULL of it).
QString quoted(const QString &text)
{
    QString s = text;
    // Inner quotes are doubled before the outer ones are added, otherwise the delimiters would be
    // doubled too.
    s.replace(u'\'', QLatin1String("''"));
    return u'\'' + s + u'\'';
}

QString orNull(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("null") : SqlStr(text);
}

// The program's own text of the amount box's value: "0.00", bare.
QString amountArg(const QString &text)
{
    Money amount;
    PlainAmount(text, amount);
    return amount.text();
}

QString pointsArg(const VoltForm &f)
{
    // A deduction travels as a negative number: 5 points become -5. Without credit the argument is
    // null, whatever points holds.
    return f.credit ? SqlStr(QString::number(-f.points)) : QStringLiteral("null");
}
}

QString VoltListSql(const QString &certId)
{
    // The column order must stay that of VoltField. The join returns a row per violation, so a
    // reader without violations gives an empty result and this query locks nothing of his.
    return QStringLiteral(
               " SELECT a.cert_id,a.punish_date,a.volt_code,a.prop_no,a.location_f,a.real_fine_amt,a.fine_date,a.bill_no,"
               "a.froz_end_date,a.volt_deal_flag,a.resp_wkr,a.remark,a.real_fine_credit,b.obligate,b.name "
               " FROM reader_volt_lst a, reader b WHERE a.cert_id = b.cert_id AND a.cert_id = ")
        + SqlStr(certId)
        + QStringLiteral(" ORDER BY a.volt_deal_flag DESC,a.punish_date desc FOR UPDATE OF a, b nowait");
}

int LockVoltReader(const QString &card, const QString &certId, QueryResult &locked, QString &lockSql)
{
    if (!card.isEmpty()) {
        lockSql = QStringLiteral(" SELECT reader_cert.redr_cert_id, reader.cert_id, reader.obligate FROM reader_cert, reader "
                                 " WHERE reader_cert.redr_cert_id = ")
            + SqlStr(card) + QStringLiteral(" AND reader_cert.cert_id = reader.cert_id  FOR UPDATE nowait");
        // Both gstrSql and lockSql are set before the query runs, so after -1 they hold the
        // statement that failed.
        gstrSql = lockSql;
        if (DbSelect(lockSql, locked) < 0)
            return -1;
        // A card that now belongs to another reader also returns a record, so the cert_id has to
        // match before the lock counts.
        if (locked.recordCount() > 0 && locked.text(kRow, 1) == certId)
            return 0;
    }
    // cert_id is selected twice to keep the three column positions of the card query; here the
    // first column holds the cert_id in place of a card.
    lockSql = QStringLiteral(" SELECT cert_id, cert_id, obligate FROM reader WHERE cert_id = ") + SqlStr(certId)
        + QStringLiteral(" FOR UPDATE nowait");
    gstrSql = lockSql;
    if (DbSelect(lockSql, locked) < 0)
        return -1;
    return locked.recordCount() > 0 ? 0 : 1;
}

int EndDueSuspensions(QueryResult &list, const QString &today)
{
    for (int r = kRow; r < list.recordCount() + kRow; ++r) {
        const QString flag = list.text(r, VDealFlag);
        const QString end = list.text(r, VFrozEnd);
        // Only a last day after today keeps the suspension running. With today "2024-03-05", an
        // end of "2024-03-05" is ended now and "2024-03-06" is left.
        if (!readerid::ReadableEndDate(end) || end > today)
            continue;
        QString next, logged;
        if (flag == QLatin1String("1") || flag == QLatin1String("6")) {
            next = QStringLiteral("0");
            logged = QStringLiteral("已处理");
        } else if (flag == QLatin1String("3")) {
            // State 3 also has an unpaid amount, so it drops to 2 and the row still counts in
            // PayableTotal.
            next = logged = QStringLiteral("2");
        } else {
            continue;
        }
        // The list is changed before the calls, so after -1 the failing row already shows its new
        // state in the list.
        list.set(r, VDealFlag, next);
        if (readerid::SetVoltState(list.text(r, VCertId), list.text(r, VPunishDate), next, true) != 0
            || readerid::LogVoltState(list.text(r, VPropNo), list.text(r, VCertId), list.text(r, VCode), logged) != 0)
            return -1;
    }
    return 0;
}

Money PayableTotal(const QueryResult &list)
{
    Money total;
    for (int r = kRow; r < list.recordCount() + kRow; ++r) {
        const QString flag = list.text(r, VDealFlag);
        if (flag == QLatin1String("2") || flag == QLatin1String("3"))
            total += Money::of(list.at(r, VFineAmt));
    }
    return total;
}

QString VoltState(const VoltStateInput &in)
{
    // The same boundary as in EndDueSuspensions: an end date equal to today is no suspension any
    // more.
    const bool suspension = !in.endDate.isEmpty() && in.endDate > in.today;
    const bool owes = in.amountCounts && in.amount > Money();
    // An unpaid or just paid amount is decided before the violation code. 5.00 not paid now with a
    // future end date gives 3, even for code 98; paid now it gives 1. A zero or negative amount
    // owes nothing.
    if (owes)
        return suspension ? (in.payNow ? QStringLiteral("1") : QStringLiteral("3"))
                          : (in.payNow ? QStringLiteral("0") : QStringLiteral("2"));
    if (!suspension)
        return QStringLiteral("0");
    if (in.stopTickedEnabled && in.voltCode == QLatin1String("98"))
        return QStringLiteral("7");
    if (in.stopTickedEnabled && in.voltCode == QLatin1String("99"))
        return QStringLiteral("6");
    return QStringLiteral("1");
}

QString VoltSummary(const QString &payPart, const QString &endDate, const QString &pointsText, bool points)
{
    QStringList parts;
    if (!payPart.isEmpty())
        parts << payPart;
    if (!endDate.trimmed().isEmpty())
        parts << QStringLiteral("停借：") + endDate;
    // Text that is no whole number converts to 0 and so drops the points part.
    if (points && pointsText.toLongLong() > 0)
        parts << QStringLiteral("扣分：") + pointsText;
    return parts.join(QStringLiteral("，"));
}

bool PlainAmount(const QString &text, Money &amount)
{
    // The pattern is anchored at both ends and checked before parsing. It accepts "12." as well as
    // ".5", and refuses "." and "12.345".
    static const QRegularExpression plain(QStringLiteral("^-?(\\d+(\\.\\d{0,2})?|\\.\\d{1,2})$"));
    amount = Money();
    if (!plain.match(text).hasMatch())
        return false;
    bool ok = false;
    amount = Money::parse(text, &ok);
    return ok;
}

bool ReadDate(const QString &text, QString &iso)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}$"));
    if (!shape.match(text).hasMatch())
        return false;
    // The shape alone lets impossible days through: "2023-2-29" matches the pattern and is refused
    // here. iso is written only on success.
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
    if (!d.isValid())
        return false;
    iso = d.toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}

QString ChangePayTime(const QString &text)
{
    const QString t = text.trimmed();
    QString iso;
    // A stamp with a time part fails ReadDate's anchored pattern and falls through unchanged,
    // while "2024-3-5" becomes "2024-03-05".
    if (ReadDate(t, iso))
        return iso;
    return t;
}

QString NewVoltCall(const VoltForm &f)
{
    // The arguments are positional, so their order must not change. The payment time is passed
    // only when payNow is set, even if the form holds one.
    const QStringList args{SqlStr(f.certId),
                           SqlStr(f.punishDate),
                           orNull(f.voltCode),
                           orNull(f.propNo),
                           orNull(f.location),
                           f.amountText.isEmpty() ? QStringLiteral("null") : amountArg(f.amountText),
                           f.payNow ? orNull(f.payTime) : QStringLiteral("null"),
                           orNull(f.billNo),
                           orNull(f.endDate),
                           SqlStr(f.state),
                           SqlStr(f.worker),
                           orNull(f.remark),
                           pointsArg(f)};
    return QStringLiteral("LT_reader_volt_lst ") + args.join(u',');
}

QString ChangeVoltCall(const VoltForm &f)
{
    // The same thirteen positions as in NewVoltCall, but other spellings for empty values: 'NULL'
    // in quotes is an ordinary string to the server, not the keyword. The payment time is passed
    // whatever payNow says.
    const QStringList args{SqlStr(f.certId),
                           SqlStr(f.punishDate),
                           orNull(f.voltCode),
                           f.propNo.isEmpty() ? QStringLiteral("'NULL'") : SqlStr(f.propNo),
                           orNull(f.location),
                           f.amountText.isEmpty() ? QStringLiteral("'0'") : amountArg(f.amountText),
                           quoted(ChangePayTime(f.payTime)),
                           quoted(f.billNo),
                           f.endDate.isEmpty() ? QStringLiteral("'NULL'") : SqlStr(f.endDate),
                           SqlStr(f.state),
                           SqlStr(f.worker),
                           quoted(f.remark),
                           pointsArg(f)};
    return QStringLiteral("LT_UPD_reader_volt_lst ") + args.join(u',');
}
}
