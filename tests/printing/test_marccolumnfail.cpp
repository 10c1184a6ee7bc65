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

TEST_F(MarcColumnFail, MarcColumnOverARecordTableGoneStaysEmptyAndSilentAfterOneFailedRead)
{
    const QueryResult demo = check(QStringLiteral("SELECT marc_rec_no FROM marc ORDER BY 1 LIMIT 30"));
    ASSERT_EQ(demo.recordCount(), 30);
    FlexGrid grid;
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
    ASSERT_EQ(fill(), numbers);

    auto plain = qScopeGuard([] { basLibCommon::gblnMarc03Short = false; });
    for (const bool shortTexts : {false, true}) {
        SCOPED_TRACE(shortTexts ? "short" : "plain");
        basLibCommon::gblnMarc03Short = shortTexts;
        exec(QStringLiteral("alter table marc_data rename to marc_data_gone"));
        platform::seam::clear();
        basLibCommon::ClearDbError();
        testsupport::TripLog trips;
        const QStringList cells = fill();
        trips.stop();
        EXPECT_EQ(cells, QStringList(numbers.size(), QString()));
        EXPECT_TRUE(platform::seam::shownBoxes().isEmpty()) << qPrintable(testsupport::boxTexts().join(u'|'));
        EXPECT_EQ(basLibCommon::gudtDbError.ErrKind, 0) << "no failure left pending for the next report";
        // read one by one only where the texts are short, and no further read after the first failed
        EXPECT_EQ(trips.of("FROM marc_data WHERE marc_rec_no=").size(), shortTexts ? 1 : 0) << trips.layout();
        exec(QStringLiteral("alter table marc_data_gone rename to marc_data"));
        EXPECT_EQ(fill(), numbers);
    }
}
