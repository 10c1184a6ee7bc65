#include "circ/duedate.h"

#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/textutil.h"

#include <QDate>
#include <QHash>
#include <algorithm>

namespace basLTFunc {

QueryResult gvarLocaCloseDays;
QueryResult gvarLocaOpenTimes;

namespace {

// Ten years of days: far more than any real run of closed days, small enough to answer at once.
constexpr int kMaxSteps = 3660;

QueryResult cutRowsOfLocation(const QueryResult &cache, int locationField, const QString &strLoca)
{
    int count = 0;
    for (int i = 0; i < cache.recordCount(); ++i)
        if (cache.text(i + 2, locationField) == strLoca)
            ++count;
    QueryResult out(count, cache.fieldCount());
    for (int f = 0; f < cache.fieldCount(); ++f) {
        out.set(0, f, cache.at(0, f));
        out.set(1, f, cache.at(1, f));
    }
    int next = 2;
    for (int i = 0; i < cache.recordCount(); ++i) {
        if (cache.text(i + 2, locationField) != strLoca)
            continue;
        for (int f = 0; f < cache.fieldCount(); ++f)
            out.set(next, f, cache.at(i + 2, f));
        ++next;
    }
    return out;
}

// The cuts made of one cache. A scan asks for its location's calendar on every due date; a cut is
// kept while the cache keeps its cells: read again or changed, it has others.
struct LocationCuts {
    QueryResult kept;
    QHash<QString, QueryResult> cuts;
};

QueryResult rowsOfLocation(const QueryResult &cache, int locationField, const QString &strLoca)
{
    static QHash<QPair<const QueryResult *, int>, LocationCuts> all;
    const auto key = qMakePair(&cache, locationField);
    auto it = all.find(key);
    if (it == all.end()) {
        // caches passed from the stack come and go: the set starts over rather than grow
        if (all.size() >= 64)
            all.clear();
        it = all.insert(key, LocationCuts{});
    }
    LocationCuts &c = *it;
    if (!c.kept.sameCells(cache))
        c = LocationCuts{cache, {}};
    const auto hit = c.cuts.constFind(strLoca);
    if (hit != c.cuts.constEnd())
        return *hit;
    if (c.cuts.size() >= 256)
        c.cuts.clear();
    return *c.cuts.insert(strLoca, cutRowsOfLocation(cache, locationField, strLoca));
}

const char *const kWeekNames[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

QString weekName(const QDate &d) { return QString::fromLatin1(kWeekNames[d.dayOfWeek() % 7]); }

// The first row of the weekday decides; a weekday without a row is open.
bool isClosedWeekday(const QueryResult &openTimes, const QString &name)
{
    for (int i = 0; i < openTimes.recordCount(); ++i) {
        const int row = i + 2;
        if (openTimes.text(row, 3) != name)
            continue;
        const QString closed = QStringLiteral("00:00");
        return openTimes.text(row, 0).trimmed() == closed && openTimes.text(row, 1).trimmed() == closed
            && openTimes.text(row, 2).trimmed() == closed;
    }
    return false;
}

bool everyWeekdayClosed(const QueryResult &openTimes)
{
    if (openTimes.recordCount() == 0)
        return false;
    for (const char *name : kWeekNames)
        if (!isClosedWeekday(openTimes, QString::fromLatin1(name)))
            return false;
    return true;
}

QString locationOf(const QueryResult &closeDays, const QueryResult &openTimes)
{
    const QString loca = closeDays.text(2, 3);
    return loca.isEmpty() ? openTimes.text(2, 4) : loca;
}

void logNoOpenDay(const QString &strRetDate, const QueryResult &closeDays, const QueryResult &openTimes,
                  const QString &why)
{
    basLibCommon::LIB_WriteLogFile(QStringLiteral("应还日期"),
                                   QStringLiteral("馆藏地[%1]%2，无法从%3得出开馆日。")
                                       .arg(locationOf(closeDays, openTimes), why, strRetDate),
                                   0);
}
}

QueryResult GetLocaCloseDays(const QueryResult &closeDayCache, const QString &strLoca)
{
    return rowsOfLocation(closeDayCache, 3, strLoca);
}

QueryResult GetLocaCloseDays(const QString &strLoca) { return GetLocaCloseDays(basCodeFunc::gvarCloseDay, strLoca); }

QueryResult GetLocaOpenTimes(const QueryResult &openTimeCache, const QString &strLoca)
{
    return rowsOfLocation(openTimeCache, 4, strLoca);
}

QueryResult GetLocaOpenTimes(const QString &strLoca) { return GetLocaOpenTimes(basCodeFunc::gvarOpenTime, strLoca); }

QString strCalcRetDate(const QString &strRetDate, const QueryResult &varClose_day, const QueryResult &varOpen_Time)
{
    // A calendar that leaves no open day must still let a copy be lent, renewed and checked in: the
    // date stays as it stood when the walk gave up, and the error log says why.
    if (everyWeekdayClosed(varOpen_Time)) {
        logNoOpenDay(strRetDate, varClose_day, varOpen_Time, QStringLiteral("每周七天都闭馆"));
        return strRetDate;
    }
    QString date = strRetDate;
    for (int step = 0; step < kMaxSteps; ++step) {
        // the first period holding the date sends it past the period and its extra days
        int hit = -1;
        for (int i = 0; i < varClose_day.recordCount(); ++i) {
            const int row = i + 2;
            if (date >= varClose_day.text(row, 0) && date <= varClose_day.text(row, 1)) {
                hit = row;
                break;
            }
        }
        if (hit >= 0) {
            const QDate end = basLibCommon::DayOfText(varClose_day.text(hit, 1));
            if (!end.isValid())
                return date;
            const qint64 ext = std::max<qint64>(0, qint64(varClose_day.number(hit, 2)));
            date = basLibCommon::DayText(end.addDays(ext + 1));
            continue;
        }
        if (varOpen_Time.recordCount() == 0)
            return date;
        const QDate day = basLibCommon::DayOfText(date);
        if (!day.isValid())
            return date;
        if (!isClosedWeekday(varOpen_Time, weekName(day)))
            return date;
        date = basLibCommon::DayText(day.addDays(1));
    }
    logNoOpenDay(strRetDate, varClose_day, varOpen_Time, QStringLiteral("的闭馆日连续超过十年"));
    return date;
}

QDateTime ServerStamp(const QString &text)
{
    const QDate d = basLibCommon::DayOfText(text.left(10));
    const QString clock = text.mid(10, 8);
    const QTime t = clock.isEmpty() ? QTime(0, 0) : QTime::fromString(clock, QStringLiteral("HH:mm:ss"));
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t, Qt::UTC);
}

int CountClosedDays(const QString &strFirst, const QString &strLast, const QueryResult &varClose_day)
{
    // periods that begin inside the range, cut at its last day, then merged so a day counts once
    QList<std::pair<QDate, QDate>> spans;
    for (int i = 0; i < varClose_day.recordCount(); ++i) {
        const int row = i + 2;
        const QString bgn = varClose_day.text(row, 0);
        const QString end = varClose_day.text(row, 1);
        if (!(strFirst <= bgn && strLast >= bgn))
            continue;
        const QDate from = basLibCommon::DayOfText(bgn);
        const QDate to = basLibCommon::DayOfText(strLast >= end ? end : strLast);
        if (!from.isValid() || !to.isValid())
            return 0;
        if (to >= from)
            spans.append({from, to});
    }
    std::sort(spans.begin(), spans.end());
    qint64 days = 0;
    QDate coveredTo;
    for (const auto &[from, to] : spans) {
        const QDate start = coveredTo.isValid() && from <= coveredTo ? coveredTo.addDays(1) : from;
        if (to >= start)
            days += start.daysTo(to) + 1;
        if (!coveredTo.isValid() || to > coveredTo)
            coveredTo = to;
    }
    return int(days);
}
}
