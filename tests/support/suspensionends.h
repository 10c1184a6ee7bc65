#pragma once
// End dates a suspension row may be written with: those that name no day, and the one that ends it.
#include <QString>

#include <vector>

namespace testsupport {

struct SuspensionEnd {
    const char *name;
    QString end;  // a null string stores NULL
    bool ended;
};

// NULL and two dates that are no day, one later than today as text and one earlier, then the day given,
// which ends the suspension in the check under test.
inline std::vector<SuspensionEnd> endDatesAnd(const char *name, const QString &day)
{
    return {
        {"NULL", QString(), false},
        {"no such day", QStringLiteral("2026-13-45"), false},
        {"no such day, earlier as text", QStringLiteral("2000-02-30"), false},
        {name, day, true},
    };
}

// The end date as the row stores it and reads back: NULL or the text.
inline QString storedEnd(const QString &end) { return end.isNull() ? QStringLiteral("NULL") : end; }
inline QString endLiteral(const QString &end) { return end.isNull() ? QStringLiteral("NULL") : u'\'' + end + u'\''; }
}
