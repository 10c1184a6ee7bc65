#pragma once
// The lists of the reservation and commission shelf, without the window: the query of each kind, the
// grid's headers and the cells of one listed row.
#include "reservations/titlefields.h"
#include "runtime/marc/marcdisplay.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QueryResult;

namespace reservations {

// The kinds of the shelf, in the order of its kind box.
enum ShelfKind { ShelfPreg = 0, ShelfPregArri = 1, ShelfPriorityArri = 2, ShelfRele = 3, ShelfReleArri = 4 };
QString ShelfKindText(int kind);  // "预约" ... "委托到书"

struct ShelfFilter {
    int kind = ShelfPreg;
    QDate from, to;          // whole days
    bool finishedToo = false;  // also finished and cancelled rows
    QString location;         // the location code; "" for every location
};

// The date bounds as the stored texts compare: "yyyy-mm-dd00:00:00" and "yyyy-mm-dd24:00:00".
QString ShelfFrom(const QDate &d);
QString ShelfTo(const QDate &d);

// The list query of the filter's kind. Reservations and fetch requests select the thirteen data
// fields, arrivals and fetched copies seventeen, then the copy's logistics batch and its book_flag
// (empty when the copy is in no batch or the batch has no row for it).
QString ShelfSql(const ShelfFilter &f);
// Arrivals and fetched copies: the record numbers of every row in the date range, for the brief cache.
QString ShelfBriefSubquery(const ShelfFilter &f);

// The headers of grid columns 1 to 15 (reservations, fetch requests) or 1 to 21; the grid has one
// column more, hidden, for the record number.
QStringList ShelfHeaders(int kind);
// The date label before the range.
QString ShelfDateCaption(int kind);

// The state text of a code of the kind; a code without one stays as it is.
QString ShelfStateText(int kind, const QString &code);
// The logistics column: transport is book_flag of the copy's batch (0 not received), or -1 without
// one; flag is take_flag for arrivals and the end flag for fetched copies.
QString ShelfLogisticsText(int kind, int transport, const QString &flag);

// Cells of grid columns 1 to the hidden last one (record number) for result row `row` (2 ...).
// Arrivals and fetched copies take their titles from briefs, the brief records loaded beforehand and
// copied before the rows are written (nullptr for the other kinds); the others read each record once
// per search (titles).
QStringList ShelfCells(int kind, const QueryResult &rows, int row, TitleFields &titles,
                       const basBMFunc::MarcBriefCopy *briefs);
// Reads the titles of a reservation or request list (rows of ShelfSql) into titles together, before
// ShelfCells asks for them row by row; nothing for the arrival kinds, whose titles come with the brief
// records.
void ShelfReadTitles(int kind, const QueryResult &rows, TitleFields &titles);
}
