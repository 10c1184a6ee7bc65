#pragma once
// Due dates over a location's closed periods and closed weekdays, and closed days of a date range.
// Dates are texts "yyyy-mm-dd", compared as texts. Everything works on the cached calendars.
#include "runtime/QueryResult.h"

#include <QDateTime>
#include <QString>

namespace basLTFunc {

// The tables of the item's location prepared by the transaction running now.
extern QueryResult gvarLocaCloseDays;
extern QueryResult gvarLocaOpenTimes;

// The rows of one location cut out of a calendar cache, in cache order, with the cache's fields:
// closed periods 0 close_bgn_day, 1 close_end_day, 2 ext_days, 3 location; opening times
// 0 morn_open_time, 1 aftn_open_time, 2 even_open_time, 3 week, 4 location.
QueryResult GetLocaCloseDays(const QueryResult &closeDayCache, const QString &strLoca);
QueryResult GetLocaCloseDays(const QString &strLoca);  // from gvarCloseDay
QueryResult GetLocaOpenTimes(const QueryResult &openTimeCache, const QString &strLoca);
QueryResult GetLocaOpenTimes(const QString &strLoca);  // from gvarOpenTime

// The desk's due-date move: strRetDate moved forward past every closed period it falls in (to the
// day after the period's end plus its ext_days; a negative ext_days counts 0) and past closed
// weekdays (all three opening times "00:00"; a weekday without a row counts as open), until it lies
// on an open day. A date that cannot be read comes back as it stood.
// When the calendar leaves no open day to reach, the error log says so and the date comes back as it
// stood: unmoved when every weekday is closed, where the walk stopped when closed periods chain beyond
// ten years.
QString strCalcRetDate(const QString &strRetDate, const QueryResult &varClose_day, const QueryResult &varOpen_Time);

// A server date-time text "yyyy-mm-ddhh:mm:ss" as the wall clock it shows, in UTC so that hours
// added or counted across a change of daylight saving time match the texts; the lend's due times and
// the return's overdue hours both count on it. A date without its time part reads as midnight.
// Invalid when the text cannot be read.
QDateTime ServerStamp(const QString &text);

// Closed days between strFirst and strLast, both included, of the periods that begin inside the range;
// a day inside several periods counts once; ext_days play no part. 0 when a date cannot be read.
int CountClosedDays(const QString &strFirst, const QString &strLast, const QueryResult &varClose_day);
}
