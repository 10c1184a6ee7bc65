#pragma once
// A long list's cells and texts lie all over memory: a copy that waits for each in turn spends most of
// its time waiting. The cells two rows ahead and the texts of the next row are asked for while a row is
// written.
#include "controls/spreadsheet.h"

#include <QString>

namespace basExport {

// Hints only: nothing is read, so what is gone by then costs nothing.
inline void fetchCell(const QString *cell)
{
#if defined(__GNUC__)
    __builtin_prefetch(cell);
#else
    Q_UNUSED(cell);
#endif
}
inline void fetchText(const QString &text)
{
#if defined(__GNUC__)
    __builtin_prefetch(text.constData());
#else
    Q_UNUSED(text);
#endif
}

// While row r of the sheet is written: of its n columns col(0) .. col(n - 1), none past last, the
// cells of row r + 2 and the texts of row r + 1.
template <class Col>
void fetchRowsAhead(const controls::SpreadSheet *spd, int r, int last, int n, Col col)
{
    if (r + 2 <= spd->maxRows()) {
        const controls::SpreadSheet::RowTexts row = spd->rowTexts(r + 2, last);
        for (int i = 0; i < n; ++i)
            fetchCell(&row(col(i)));
    }
    if (r + 1 <= spd->maxRows()) {
        const controls::SpreadSheet::RowTexts row = spd->rowTexts(r + 1, last);
        for (int i = 0; i < n; ++i)
            fetchText(row(col(i)));
    }
}
}
