/*
 * Works out the amounts of a fine payment from plain values, with no window or database. Points
 * are turned into money first, then taken off the amount to pay, and what remains is spread over
 * the fines with the last one taking the remainder. Amounts are held in whole fen, so rounding
 * happens only at the named steps. Text that cannot be read is reported through a flag or a false
 * result.
 */
#include "fines/finecalc.h"

#include "runtime/textutil.h"

#include <QDate>
#include <QRegularExpression>

namespace fines {

namespace {
QString lastDigitZero(QString text)
{
    // Overwrites the last character, so a text with two decimals is cut to 0.1 yuan: "12.37"
    // becomes "12.30".
    if (!text.isEmpty())
        text[text.size() - 1] = u'0';
    return text;
}
}

QString ProposedPayText(double roundingMode, Money payable, const QString &currentText)
{
    if (roundingMode == 0 || roundingMode == 1)
        return lastDigitZero(payable.text());
    // Adding 5 fen before the cut rounds half up: 12.35 becomes 12.40, while 12.34 becomes 12.39
    // and is cut to 12.30.
    if (roundingMode == 2)
        return lastDigitZero((payable + Money::fromFen(5)).text());
    return currentText;
}

// 25 points at a rate of -10 give 250 * 1 / 10 = 25 fen.
Money PointsValue(qint64 points, qint64 rate)
{
    // points / rate jiao = points * 10 / rate fen
    return Money::fromFen(points * 10).scaledBy(Money::fromFen(1), Money::fromFen(rate < 0 ? -rate : rate));
}

PointsTick TickPoints(const QString &boxText, bool ticked, qint64 available, Money payIn, qint64 rate)
{
    PointsTick t;
    bool ok = false;
    qint64 points = boxText.trimmed().toLongLong(&ok);
    if (!ok)
        points = 0;
    // A typed minus sign is dropped, so points can never raise the amount to pay.
    if (points < 0)
        points = -points;
    t.pointsText = QString::number(points);
    t.pay = payIn;
    if (!ticked)
        return t;
    if (points > available) {
        points = available;
        t.pointsText = QString::number(points);
        t.beyondHeld = true;
    }
    t.value = PointsValue(points, rate);
    t.pay = payIn - t.value;
    // With 1.00 to pay, 200 points at 10 per 0.1 yuan are worth 2.00 and would leave -1.00. The
    // points go back to 0 and the full 1.00 stays due; beyondHeld keeps its value, so both flags
    // can be set.
    if (t.pay < Money()) {
        t.tooMany = true;
        t.pointsText = QStringLiteral("0");
        t.value = Money();
        t.pay = payIn;
    }
    return t;
}

QString PointsBeyondHeld(const QString &held)
{
    return QStringLiteral("E抵扣积分超过读者当前积分(") + held + QStringLiteral("),请重新输入");
}

RecomputedFine RecomputeFine(const QString &dueDate, const QString &returnDate, int closedDays, const RecomputeRule &rule,
                             const QDate &today)
{
    RecomputedFine f;
    const QDate due = basLibCommon::DayOfText(dueDate.left(10));
    const QDate ret = basLibCommon::DayOfText(returnDate.left(10));
    if (!due.isValid() || !ret.isValid() || (today.isValid() && ret > today)) {
        f.datesRead = false;
        return f;
    }
    const qint64 late = due.daysTo(ret);
    if (closedDays > 0)
        f.remark = QStringLiteral("已扣减闭馆日%1天；").arg(closedDays);
    const qint64 d = late - closedDays;
    // Twelve days late with 2 closed, grace 3 and 5 first days: d is 10, which is over the grace,
    // and 5 days lie beyond the first period. At 0.10 and 0.20 the fine is 0.50 + 1.00 = 1.50.
    if (d - rule.grace > 0) {
        const qint64 beyond = d - rule.firstDays;
        if (beyond > 0) {
            f.fine = rule.firstPrice.times(rule.firstDays) + rule.otherPrice.times(beyond);
            f.remark += QStringLiteral("%1首期天 * %2+%3附加天 * %4")
                            .arg(rule.firstDays)
                            .arg(rule.firstPrice.text())
                            .arg(beyond)
                            .arg(rule.otherPrice.text());
        } else {
            f.fine = rule.firstPrice.times(d);
            f.remark += QStringLiteral("%1首期天 * %2").arg(d).arg(rule.firstPrice.text());
        }
    }
    return f;
}

bool ShownFines::add(const QString &propNo, const QString &retDate, const QString &lendDate)
{
    // The separator keeps the parts apart, so "1" + "23" and "12" + "3" make different keys.
    const QString key = propNo + QChar(31) + retDate + QChar(31) + lendDate;
    if (m_keys.contains(key))
        return false;
    m_keys.insert(key);
    return true;
}

bool ParsePayText(const QString &text, Money &amount)
{
    // ".5" is half a yuan; "" and "." are no amount
    static const QRegularExpression plain(QStringLiteral("^\\s*([0-9]{0,9})(?:\\.([0-9]{0,2}))?\\s*$"));
    const QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return false;
    // Padding makes the decimals two digits: ".5" gives "50", that is 50 fen.
    const QString frac = (m.captured(2) + QStringLiteral("00")).left(2);
    amount = Money::fromFen(m.captured(1).toLongLong() * 100 + frac.toLongLong());
    return true;
}

// Fines of 3.00 and 7.00 with 2.00 non-cash, 8.00 cash and 25 points: the first pays 3.00 * 8 / 10
// = 2.40 and takes 7.5 points, rounded to 8; the last takes 5.60 and 17.
QVector<FineShare> SpreadPayment(const QVector<Money> &fines, Money payable, Money nonCash, Money cash, qint64 points)
{
    QVector<FineShare> out(fines.size());
    Money cashLeft = cash;
    qint64 pointsLeft = points;
    for (qsizetype i = 0; i < fines.size(); ++i) {
        if (i + 1 == fines.size()) {
            out[i] = {cashLeft, pointsLeft};
            break;
        }
        const Money fine = fines[i];
        Money paid = fine.scaledBy(payable - nonCash, payable);  // fine less its share, rounded once
        if (paid < Money())
            paid = Money();
        cashLeft -= paid;
        qint64 p = 0;
        if (payable.fen() != 0) {
            // points * fine / payable, a half going to the even number
            const qint64 num = points * fine.fen();
            const qint64 den = payable.fen();
            qint64 q = num / den;
            qint64 r = num % den;
            // C++ division cuts towards zero; this turns the quotient into the floor, so the half
            // test below also works for negative numerators.
            if (r < 0) {
                r += den;
                --q;
            }
            if (2 * r > den || (2 * r == den && (q % 2 != 0)))
                ++q;
            p = q;
        }
        pointsLeft -= p;
        out[i] = {paid, p};
    }
    return out;
}

QString BillNumber(const QString &typed, const QString &certId, const QString &cardBarcode, const QString &worker,
                   const QString &stamp)
{
    const QString bill = typed.trimmed().toUpper();
    // the reader's codes as stored may hold lower case ("...x" of a cert_id): the bill is upper-cased
    if (!bill.isEmpty() && bill.compare(certId, Qt::CaseInsensitive) != 0
        && bill.compare(cardBarcode, Qt::CaseInsensitive) != 0)
        return bill;
    QString digits = stamp;
    digits.remove(u'-').remove(u':').remove(u' ');
    return worker + digits;
}
}
