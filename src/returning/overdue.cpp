#include "returning/overdue.h"

#include "lending/duedate.h"

#include <QDateTime>
#include <cmath>

namespace returning {

namespace {

const QString kDay = QStringLiteral("yyyy-MM-dd");
const QString kStamp = QStringLiteral("yyyy-MM-ddHH:mm:ss");

QDate dayOf(const QString &text) { return QDate::fromString(text.left(10), kDay); }

QDateTime stampOf(const QString &text) { return basLTFunc::ServerStamp(text); }

QDateTime wholeHour(const QDateTime &dt) { return QDateTime(dt.date(), QTime(dt.time().hour(), 0), Qt::UTC); }

// The fine of n units: the first period at its rate, the rest at the additional rate; the remark
// names the units in the word of the rule ("天" or "小时").
void charge(int units, const FineRule &rule, const QString &word, OverdueResult &r)
{
    const int extra = units - rule.firstPeriod;
    if (extra > 0) {
        r.computedFineFen = rule.firstRateFen * rule.firstPeriod + rule.otherRateFen * extra;
        r.remark += QString::number(rule.firstPeriod) + QStringLiteral("首期") + word + QStringLiteral(" * ")
            + FenText(rule.firstRateFen) + u'+' + QString::number(extra) + QStringLiteral("附加") + word
            + QStringLiteral(" * ") + FenText(rule.otherRateFen);
    } else {
        r.computedFineFen = rule.firstRateFen * units;
        r.remark += QString::number(units) + QStringLiteral("首期") + word + QStringLiteral(" * ")
            + FenText(rule.firstRateFen);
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
    const QString deadline = due.addDays(in.rule.grace).toString(kDay);
    if (deadline >= r.returnDay)
        return true;

    r.overdue = int(due.daysTo(ret));
    if (in.deductClosedDays) {
        r.closedDays = basLTFunc::CountClosedDays(r.dueDate, r.returnDay, in.closeDays);
        if (r.closedDays > 0)
            r.remark = QStringLiteral("已扣减闭馆日") + QString::number(r.closedDays) + QStringLiteral("天；");
    }
    r.timeUnit = QStringLiteral("D");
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
    r.overdue = int(wholeHour(deadline).secsTo(wholeHour(now)) / 3600);
    r.timeUnit = QStringLiteral("H");
    charge(r.overdue, in.rule, QStringLiteral("小时"), r);
    return true;
}
}

qint64 FenOf(const QVariant &value)
{
    bool ok = false;
    const double v = variantText(value).trimmed().toDouble(&ok);
    return ok ? std::llround(v * 100) : 0;
}

QString FenText(qint64 fen)
{
    const qint64 a = fen < 0 ? -fen : fen;
    return (fen < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + u'.'
        + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

FineRule FineRuleOf(const QueryResult &circRule, int row)
{
    FineRule f;
    f.timeUnit = circRule.text(row, 2);
    f.grace = int(circRule.number(row, 20));
    f.firstPeriod = int(circRule.number(row, 21));
    f.firstRateFen = FenOf(circRule.at(row, 22));
    f.otherRateFen = FenOf(circRule.at(row, 23));
    return f;
}

int SuspensionDaysOf(qint64 fineFen)
{
    if (fineFen <= 0)
        return 0;
    return int(fineFen / 100 + (fineFen % 100 >= 50 ? 1 : 0));
}

OverdueResult ComputeOverdue(const OverdueInput &in)
{
    OverdueResult r;
    r.ok = in.rule.timeUnit == QLatin1String("D") ? dayRule(in, r) : hourRule(in, r);
    if (!r.ok)
        return r;
    if (r.computedFineFen < 0)
        r.computedFineFen = 0;
    r.fineFen = r.computedFineFen;
    r.suspensionDays = SuspensionDaysOf(r.computedFineFen);
    if (in.suspend) {
        r.fineFen = 0;
        r.remark = QStringLiteral("停借：") + r.remark;
    } else {
        r.suspensionDays = 0;
    }
    return r;
}

QString OverdueQuestion(int overdue, qint64 fineFen)
{
    return QStringLiteral("W本书已超期") + QString::number(overdue) + QStringLiteral("天,需超期违约金") + FenText(fineFen)
        + QStringLiteral("元") + QStringLiteral("\r\n") + QStringLiteral("是否继续还书?");
}
}
