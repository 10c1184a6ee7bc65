#include "fines/finecalc.h"

#include "returning/overdue.h"

#include <QDate>
#include <QRegularExpression>

namespace fines {

namespace {
QString lastDigitZero(QString text)
{
    if (!text.isEmpty())
        text[text.size() - 1] = u'0';
    return text;
}
}

QString ProposedPayText(int roundingMode, qint64 payableFen, const QString &currentText)
{
    switch (roundingMode) {
    case 0:
    case 1: return lastDigitZero(returning::FenText(payableFen));
    case 2: return lastDigitZero(returning::FenText(payableFen + 5));
    default: return currentText;
    }
}

qint64 PointsValueFen(qint64 points, qint64 rate)
{
    const qint64 r = rate < 0 ? -rate : rate;
    if (r == 0)
        return 0;
    // points / rate jiao = points * 10 / rate fen
    const qint64 num = points * 10;
    const qint64 sign = num < 0 ? -1 : 1;
    return sign * ((sign * num * 2 + r) / (2 * r));
}

PointsTick TickPoints(const QString &boxText, bool ticked, qint64 available, qint64 payInFen, qint64 rate)
{
    PointsTick t;
    bool ok = false;
    qint64 points = boxText.trimmed().toLongLong(&ok);
    if (!ok)
        points = 0;
    if (points < 0)
        points = -points;
    t.pointsText = QString::number(points);
    t.payFen = payInFen;
    if (!ticked)
        return t;
    if (points > available) {
        points = available;
        t.pointsText = QString::number(points);
    }
    t.valueFen = PointsValueFen(points, rate);
    t.payFen = payInFen - t.valueFen;
    if (t.payFen < 0) {
        t.tooMany = true;
        t.pointsText = QStringLiteral("0");
        t.valueFen = 0;
        t.payFen = payInFen;
    }
    return t;
}

RecomputedFine RecomputeFine(const QString &dueDate, const QString &returnDate, int closedDays, const RecomputeRule &rule)
{
    RecomputedFine f;
    const QDate due = QDate::fromString(dueDate.left(10), QStringLiteral("yyyy-MM-dd"));
    const QDate ret = QDate::fromString(returnDate.left(10), QStringLiteral("yyyy-MM-dd"));
    const qint64 late = due.isValid() && ret.isValid() ? due.daysTo(ret) : 0;
    if (closedDays > 0)
        f.remark = QStringLiteral("已扣减闭馆日%1天；").arg(closedDays);
    const qint64 d = late - closedDays;
    if (d - rule.grace > 0) {
        const qint64 beyond = d - rule.firstDays;
        if (beyond > 0) {
            f.fen = rule.firstDays * rule.firstPriceFen + beyond * rule.otherPriceFen;
            f.remark += QStringLiteral("%1首期天 * %2+%3附加天 * %4")
                            .arg(rule.firstDays)
                            .arg(returning::FenText(rule.firstPriceFen))
                            .arg(beyond)
                            .arg(returning::FenText(rule.otherPriceFen));
        } else {
            f.fen = d * rule.firstPriceFen;
            f.remark += QStringLiteral("%1首期天 * %2").arg(d).arg(returning::FenText(rule.firstPriceFen));
        }
    }
    return f;
}

bool ShownFines::add(const QString &propNo, const QString &retDate, const QString &lendDate)
{
    const QString key = propNo + QChar(31) + retDate + QChar(31) + lendDate;
    if (m_keys.contains(key))
        return false;
    m_keys.insert(key);
    return true;
}

bool ParsePayText(const QString &text, qint64 &fen)
{
    static const QRegularExpression plain(QStringLiteral("^\\s*([0-9]{1,9})(?:\\.([0-9]{0,2}))?\\s*$"));
    const QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch())
        return false;
    const QString frac = (m.captured(2) + QStringLiteral("00")).left(2);
    fen = m.captured(1).toLongLong() * 100 + frac.toLongLong();
    return true;
}
}
