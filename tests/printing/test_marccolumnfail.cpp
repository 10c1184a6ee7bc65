// A MARC column of a report whose records cannot be read: empty cells, no message, nothing pending.
#include "dbfixture.h"
#include "modalscript.h"
#include "triplog.h"

#include "controls/flexgrid.h"
#include "platform/modal.h"
#include "printing/marccolumn.h"
#include "runtime/basLibCommon.h"

#include <QScopeGuard>

using controls::FlexGrid;
using MarcColumnFail = testsupport::DbTest;

// Drives FillMarcColumn over a grid whose rows from 2 down hold record numbers as row data, while
// marc_data is renamed away so that its reads fail. Each test puts a field specification in row 1
// of the column, runs the fill, then checks the cells, the message boxes and the global error
// state. Boxes and errors are cleared after the rename and just before the fill, so what is found
// afterwards comes from the fill. The table must get its name back before other code reads it.
TEST_F(MarcColumnFail, MarcColumnOverARecordTableGoneStaysEmptyAndSilentAfterOneFailedRead)
{
    const QueryResult demo = check(QStringLiteral("SELECT marc_rec_no FROM marc ORDER BY 1 LIMIT 30"));
    ASSERT_EQ(demo.recordCount(), 30);
    FlexGrid grid;
    // Rows 0 and 1 stand above the data: 30 records give 32 rows, and record i sits in row i + 2.
    grid.setRows(demo.recordCount() + 2);
    grid.setCols(2);
    for (int r = 2; r < grid.rows(); ++r)
        grid.setRowData(r, demo.text(r, 0));
    const auto fill = [&grid] {
        grid.setText(1, 1, QStringLiteral("$001a;001a."));
        printing::FillMarcColumn(&grid, 1);
        QStringList cells;
        for (int r = 2; r < grid.rows(); ++r)
            cells << grid.text(r, 1);
        return cells;
    };
    QStringList numbers;
    for (int r = 2; r < grid.rows(); ++r)
        numbers << demo.text(r, 0);
    // With the table in place field 001 yields the record number itself, so the empty cells
    // expected below can only come from the failed read.
    ASSERT_EQ(fill(), numbers);

    // The flag is global, so it is put back however the test is left.
    auto plain = qScopeGuard([] { basLibCommon::gblnMarc03Short = false; });
    for (const bool shortTexts : {false, true}) {
        SCOPED_TRACE(shortTexts ? "short" : "plain");
        basLibCommon::gblnMarc03Short = shortTexts;
        exec(QStringLiteral("alter table marc_data rename to marc_data_gone"));
        platform::seam::clear();
        basLibCommon::ClearDbError();
        testsupport::TripLog trips;
        const QStringList cells = fill();
        // Stopped here so that the rename back and the second fill are not counted.
        trips.stop();
        EXPECT_EQ(cells, QStringList(numbers.size(), QString()));
        EXPECT_TRUE(platform::seam::shownBoxes().isEmpty()) << qPrintable(testsupport::boxTexts().join(u'|'));
        EXPECT_EQ(basLibCommon::gudtDbError.ErrKind, 0) << "no failure left pending for the next report";
        // read one by one only where the texts are short, and no further read after the first failed
        EXPECT_EQ(trips.of("FROM marc_data WHERE marc_rec_no=").size(), shortTexts ? 1 : 0) << trips.layout();
        // Renamed back inside the loop, since the next pass renames it again. The checks above are
        // EXPECTs, so a failed one still gets here. The fill after it shows that one failure does
        // not stick.
        exec(QStringLiteral("alter table marc_data_gone rename to marc_data"));
        EXPECT_EQ(fill(), numbers);
    }
}

// A failure the caller met before the fill, a statement's or a run-time error, is still pending after
// a column whose records cannot be read, as it was: the column's own failure neither replaces nor
// clears it.
TEST_F(MarcColumnFail, AFailurePendingBeforeTheFillIsStillPendingAfterAFailedColumn)
{
    const QueryResult demo = check(QStringLiteral("SELECT marc_rec_no FROM marc ORDER BY 1 LIMIT 3"));
    ASSERT_EQ(demo.recordCount(), 3);
    FlexGrid grid;
    grid.setRows(demo.recordCount() + 2);
    grid.setCols(2);
    for (int r = 2; r < grid.rows(); ++r)
        grid.setRowData(r, demo.text(r, 0));
    exec(QStringLiteral("alter table marc_data rename to marc_data_gone"));
    // Set up right after the rename, so any way out of the test restores the table.
    auto back = qScopeGuard([this] { exec(QStringLiteral("alter table marc_data_gone rename to marc_data")); });

    using basLibCommon::gErr;
    using basLibCommon::gudtDbError;
    // The first case leaves the run-time error at its defaults. The second has kind 0 and fills
    // both globals, so comparing ErrKind alone would not notice its loss.
    const struct {
        const char *what;
        basLibCommon::DbErrorState error;
        basLibCommon::RuntimeError runtime;
    } cases[] = {
        {"a locked record", {1003, 54, QStringLiteral("ECM012"), QStringLiteral("ORA-00054: resource busy"),
                             QStringLiteral("frmFlexPrtCustom"), QStringLiteral("SELECT 1 FOR UPDATE NOWAIT")}, {}},
        {"a run-time error", {0, 0, {}, QStringLiteral("下标越界"), QStringLiteral("frmFlexPrtCustom"), {}},
         {9, QStringLiteral("下标越界"), QStringLiteral("frmFlexPrtCustom")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        platform::seam::clear();
        basLibCommon::ClearDbError();
        gudtDbError = c.error;
        gErr = c.runtime;
        grid.setText(1, 1, QStringLiteral("$001a;001a."));
        printing::FillMarcColumn(&grid, 1);
        for (int r = 2; r < grid.rows(); ++r)
            EXPECT_EQ(grid.text(r, 1), QString()) << r;
        EXPECT_TRUE(platform::seam::shownBoxes().isEmpty()) << qPrintable(testsupport::boxTexts().join(u'|'));
        EXPECT_EQ(gudtDbError.ErrKind, c.error.ErrKind);
        EXPECT_EQ(gudtDbError.OraErrNo, c.error.OraErrNo);
        EXPECT_EQ(gudtDbError.ErrMsgId, c.error.ErrMsgId);
        EXPECT_EQ(gudtDbError.ErrDesc, c.error.ErrDesc);
        EXPECT_EQ(gudtDbError.ErrSource, c.error.ErrSource);
        EXPECT_EQ(gudtDbError.ErrSql, c.error.ErrSql);
        EXPECT_EQ(gErr.Number, c.runtime.Number);
        EXPECT_EQ(gErr.Description, c.runtime.Description);
    }
    // The planted failure is global and would otherwise outlast this test.
    basLibCommon::ClearDbError();
}
