#pragma once
// Small checks the circulation transactions make at fixed points: whether this desk serves a copy's
// location, the end of the new-book circulation type, whether a receipt number is taken, and whether a
// reader's lending grade is below a title's.
#include "runtime/QueryResult.h"

#include <QString>
#include <QVariant>

namespace basLTFunc {

// Check types of CheckCircLoca: the served-location list consulted.
enum CircLocaType { LocaLend = 0, LocaReturn = 1, LocaFine = 2 };

// "" when the row of strItemLoca in operLoca (0 location, 4 lend_location, 5 ret_location,
// 6 fine_location) lists varDeskLoca for the type (the fine dialog reads the desk's own row, which
// lists the locations whose fines that desk settles, and seeks the fine's location); otherwise the reason: the list itself, "未设置" for an
// empty list, or a text saying the location is not a circulation location. Any other type: "".
QString CheckCircLoca(const QueryResult &operLoca, const QString &strItemLoca, const QVariant &varDeskLoca,
                      int intType);
QString CheckCircLoca(const QString &strItemLoca, const QVariant &varDeskLoca, int intType);  // on gvarOperLoca

// Number of cash-book rows holding the receipt number (0: free); -1 after a reported failed query.
int IsBillNoUsed(const QString &strBillNo);

// Whether a reader of lending grade readerGrade is below a title of grade titleGrade. Grades are lend_grd
// codes held in text columns and compare as the database delivers them: as texts, "10" below "9".
// Every lend path asks here, so a copy one path refuses is never handed over by another.
bool GradeBelow(const QString &readerGrade, const QString &titleGrade);
}

namespace basLTMore {

// The new-book type "99" of the title strCallNo ends when its copy's in_date plus the days of system
// parameter 35 lies before the server date: the type the class rules give replaces it and the open
// transaction is committed with it. Answers the title's type afterwards ("99" while the period runs
// and after any failure; a failed update is reported and rolled back).
QString UpdateNewBookCircType(const QString &strLoca, const QString &strCallNo, const QString &strInDate);
}
