/*
 * Works out how late a returned copy is, the fine with a remark showing the sum, and the
 * suspension days that may replace it. ComputeOverdue picks the day or hour rule; either fills one
 * shared result and calls charge only once the deadline has passed. An unreadable date ends the
 * computation before any fine is set.
 */
#include "returning/overdue.h"

#include "circ/duedate.h"
#include "runtime/textutil.h"

#include <QDateTime>
#include <cmath>

namespace returning {

namespace {

// No space between day and time: hourRule compares this text directly with serverNow, which has
// the same form.
const QString kStamp = QStringLiteral("yyyy-MM-ddHH:mm:ss");

QDate dayOf(const QString &text) { return basLibCommon::DayOfText(QStringView(text).left(10)); }

QDateTime stampOf(const QString &text) { return basLTFunc::ServerStamp(text); }

QDateTime wholeHour(const QDateTime &dt) { return QDateTime(dt.date(), QTime(dt.time().hour(), 0), Qt::UTC); }

// The fine of n units: the first period at its rate, the rest at the additional rate; the remark
// names the units in the word of the rule ("天" or "小时").
void charge(int units, const FineRule &rule, const QString &word, OverdueResult &r)
{
    // With a first period of 7, 10 units are charged as 7 at the first rate and 3 at the other; 7
    // or fewer all take the first rate. The remark is appended to, so dayRule's note on closed
    // days stays in front.
    const int extra = units - rule.firstPeriod;
    if (extra > 0) {
        r.computedFineFen = rule.firstRateFen.times(rule.firstPeriod) + rule.otherRateFen.times(extra);
        r.remark += QString::number(rule.firstPeriod) + QStringLiteral("首期") + word + QStringLiteral(" * ")
            + rule.firstRateFen.text() + u'+' + QString::number(extra) + QStringLiteral("附加") + word
            + QStringLiteral(" * ") + rule.otherRateFen.text();
    } else {
        r.computedFineFen = rule.firstRateFen.times(units);
        r.remark += QString::number(units) + QStringLiteral("首期") + word + QStringLiteral(" * ")
            + rule.firstRateFen.text();
    }
}

bool dayRule(const OverdueInput &in, OverdueResult &r)
{
    r.dueDate = basLTFunc::strCalcRetDate(in.storedDue.left(10), in.closeDays, in.openTimes).left(10);
    const QDate due = dayOf(r.dueDate);
    r.returnDay = in.closedLibraryReturn ? in.closedReturnDay.left(10) : in.serverNow.left(10);
    const QDate ret = dayOf(r.returnDay);
    if (!due.isValid() || !ret.isValid()) {
        r.error = QStringLiteral("日期格式错误: ") + (due.isValid() ? r.returnDay : r.dueDate);
        return false;
    }
    const QString deadline = basLibCommon::DayText(due.addDays(in.rule.grace));
    // Text order is date order in this form. Due on the 1st with grace 3, a return on the 4th
    // stops here with overdue 0 and no time unit.
    if (deadline >= r.returnDay)
        return true;

    r.overdue = int(due.daysTo(ret));
    if (in.deductClosedDays) {
        r.closedDays = basLTFunc::CountClosedDays(r.dueDate, r.returnDay, in.closeDays);
        if (r.closedDays > 0)
            r.remark = QStringLiteral("已扣减闭馆日") + QString::number(r.closedDays) + QStringLiteral("天；");
    }
    r.timeUnit = QStringLiteral("D");
    // Same loan returned on the 5th: overdue is 4 and all 4 days are charged. One closed day makes
    // net 3, within the grace, so there is no fine, yet overdue and the unit stay set.
    const int net = r.overdue - r.closedDays;
    if (net - in.rule.grace <= 0)
        return true;
    charge(net, in.rule, QStringLiteral("天"), r);
    return true;
}

bool hourRule(const OverdueInput &in, OverdueResult &r)
{
    const QDateTime due = stampOf(in.storedDue);
    const QDateTime now = stampOf(in.serverNow);
    if (!due.isValid() || !now.isValid()) {
        r.error = QStringLiteral("日期格式错误: ") + (due.isValid() ? in.serverNow : in.storedDue);
        return false;
    }
    const QDateTime deadline = due.addSecs(qint64(in.rule.grace) * 3600);
    r.dueDate = deadline.toString(kStamp);
    if (r.dueDate >= in.serverNow)
        return true;
    // Counts clock hours begun since the deadline: 10:50 to 11:05 gives 1, 10:05 to 10:50 gives 0.
    // The grace is already inside the deadline, so unlike in dayRule it is never charged.
    r.overdue = int(wholeHour(deadline).secsTo(wholeHour(now)) / 3600);
    r.timeUnit = QStringLiteral("H");
    charge(r.overdue, in.rule, QStringLiteral("小时"), r);
    return true;
}
}

FineRule FineRuleOf(const QueryResult &circRule, int row)
{
    FineRule f;
    f.timeUnit = circRule.text(row, 2);
    f.grace = int(circRule.number(row, 20));
    f.firstPeriod = int(circRule.number(row, 21));
    f.firstRateFen = Money::of(circRule.at(row, 22));
    f.otherRateFen = Money::of(circRule.at(row, 23));
    return f;
}

int SuspensionDaysOf(Money fine)
{
    const qint64 fen = fine.fen();
    if (fen <= 0)
        return 0;
    // 249 fen give 2 days, 250 give 3.
    return int(fen / 100 + (fen % 100 >= 50 ? 1 : 0));
}

OverdueResult ComputeOverdue(const OverdueInput &in)
{
    OverdueResult r;
    r.ok = in.rule.timeUnit == QLatin1String("D") ? dayRule(in, r) : hourRule(in, r);
    if (!r.ok)
        return r;
    if (r.computedFineFen < Money())
        r.computedFineFen = Money();
    // computedFineFen keeps the amount even when suspension sets fineFen to zero below.
    r.fineFen = r.computedFineFen;
    r.suspensionDays = SuspensionDaysOf(r.computedFineFen);
    if (in.suspend) {
        r.fineFen = Money();
        r.remark = QStringLiteral("停借：") + r.remark;
    } else {
        r.suspensionDays = 0;
    }
    return r;
}

QString OverdueQuestion(int overdue, Money fine)
{
    return QStringLiteral("W本书已超期") + QString::number(overdue) + QStringLiteral("天,需超期违约金") + fine.text()
        + QStringLiteral("元") + QStringLiteral("\r\n") + QStringLiteral("是否继续还书?");
}
}
