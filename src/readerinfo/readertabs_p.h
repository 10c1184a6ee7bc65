#pragma once
// What the reader tab loaders share: the window's reader as a literal, one statement into the
// information grid, and the titles of the copies, from the brief-record cache or from the records.
#include "iteminfo/tabrules.h"

#include <QString>
#include <QVector>

namespace readerinfo {

class frmRedrInfo;

// A card state as the card lists show it: "注销", "挂失", "停借", "有效" for any other state.
QString CardStateText(const QString &flag);

namespace tabs {
// The window's own reader as a literal.
QString Cert(const frmRedrInfo *w);

// Where a loader keeps its result besides the grid.
enum class Keep { None, Result };
// Runs the statement into the information grid (tabrules::FillGrid); a statement without rows leaves
// the caption row alone. The number of rows, or -1 after a reported failure.
int Load(frmRedrInfo *w, const QString &sql, const iteminfo::tabrules::Fill &fill, Keep keep);

// The brief records of the record numbers a sub-query selects, in one statement.
void LoadBriefs(const QString &recordSubquery);
// Title and author of a record of the brief cache; empty for a record it lacks.
QString BriefTitle(const QString &recNo);
QString BriefAuthor(const QString &recNo);

// Title and author as the record itself gives them (the configured title and responsibility), for
// the rows of one fill: the rows are noted while the grid fills, and their records read together once
// it is filled. A record that cannot be read leaves both cells empty.
class RecordTitles
{
public:
    // The title of the row's record goes to col, its author to col + 1.
    void note(int row, int col, const QString &recNo) { m_cells.append({row, col, recNo}); }
    void write(controls::FlexGrid *g) const;

private:
    struct Cell {
        int row;
        int col;
        QString recNo;
    };
    QVector<Cell> m_cells;
};
}
}
