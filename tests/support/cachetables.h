/*
 * Builds query results by hand so that code reading cached tables can run on rows a test spells
 * out. Field names go in row 0, the field type in row 1 and data from row 2 on. Wrappers that take
 * row lists fix the column order and pass through one general builder; the circulation rule and
 * opening time builders write their cells directly and leave row 1 unset.
 */
#pragma once
// Small cached tables for tests, in the query-result shape the caches have.
#include "runtime/QueryResult.h"

#include <QStringList>
#include <initializer_list>

namespace testsupport {

inline QueryResult table(const QStringList &fields, std::initializer_list<QStringList> rows)
{
    // The size counts data rows only: three rows give a table whose last written row is 4, after
    // names and types.
    QueryResult t(int(rows.size()), int(fields.size()));
    for (int f = 0; f < fields.size(); ++f) {
        t.set(0, f, fields[f]);
        t.set(1, f, int(QueryResult::Text));
    }
    int r = 2;
    for (const QStringList &row : rows) {
        // Values go in by position, so a row shorter than fields leaves its last cells unset.
        for (int f = 0; f < row.size(); ++f)
            t.set(r, f, row[f]);
        ++r;
    }
    return t;
}

inline QueryResult ruleComp(std::initializer_list<QStringList> rows)
{
    return table({"no", "rule_no", "loca_code_c", "circ_type_code_c", "redr_type_code_c", "r_dep_id"}, rows);
}

inline QueryResult circRule(const QStringList &ruleNos)
{
    // The table is 37 columns wide but only column 0 is named and filled; the first rule number
    // lands in row 2.
    QueryResult t(int(ruleNos.size()), 37);
    t.set(0, 0, QStringLiteral("rule_no"));
    for (int i = 0; i < ruleNos.size(); ++i)
        t.set(i + 2, 0, ruleNos[i]);
    return t;
}

inline QueryResult groupRuleComp(std::initializer_list<QStringList> rows)
{
    return table({"r_group_id", "redr_type_code_r", "max_lend_qty", "circ_type_code_r"}, rows);
}

inline QueryResult operLoca(std::initializer_list<QStringList> rows)
{
    return table({"location", "location_name", "location_property", "short_loca_name", "lend_location",
                  "ret_location", "fine_location", "group_id"},
                 rows);
}

inline QueryResult closeDays(std::initializer_list<QStringList> rows)
{
    return table({"close_bgn_day", "close_end_day", "ext_days", "location"}, rows);
}

// Seven rows SUN..SAT; the weekdays named in closed get "00:00" three times.
inline QueryResult openTimes(const QStringList &closed, const QString &loca = QStringLiteral("01"))
{
    const QStringList week{"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    QueryResult t(7, 5);
    const QStringList fields{"morn_open_time", "aftn_open_time", "even_open_time", "week", "location"};
    for (int f = 0; f < 5; ++f)
        t.set(0, f, fields[f]);
    for (int i = 0; i < 7; ++i) {
        // The match is exact, so closed has to use the upper-case names of week.
        const bool shut = closed.contains(week[i]);
        // The three closed times differ in their blanks, so they equal "00:00" only after
        // trimming.
        t.set(i + 2, 0, shut ? " 00:00" : "08:00");
        t.set(i + 2, 1, shut ? "00:00 " : "14:00");
        t.set(i + 2, 2, shut ? "00:00" : "19:00");
        t.set(i + 2, 3, week[i]);
        t.set(i + 2, 4, loca);
    }
    return t;
}
}
