// A money window's list while the window's handler runs: a code scanned into it is refused whole, with
// one beep, also its keys after the run, and the row chosen stays chosen.
#include "platformqueue.h"

#include "controls/spreadsheet.h"
#include "fines/listbusyguard.h"
#include "platform/sound.h"

#include <QApplication>
#include <QTableView>
#include <gtest/gtest.h>

TEST(ListBusyGuard, ACodeScannedIntoTheListAcrossTheEndOfARunIsRefusedWholeWithOneBeep)
{
    controls::SpreadSheet list;
    list.setMaxCols(1);
    list.setMaxRows(3);
    for (int row = 1; row <= 3; ++row)
        list.setText(1, row, QStringLiteral("%1000%1").arg(row));
    list.setOperationMode(controls::SpreadSheet::ModeRow);
    list.setActiveCell(1, 1);
    bool busy = false;
    new fines::ListBusyGuard(&list, [&] { return busy; });
    list.show();
    QApplication::setActiveWindow(&list);
    list.view()->setFocus();
    QApplication::processEvents();
    const int beeps = platform::beepCount();
    testsupport::PacedKeys scanner(10);
    busy = true;
    scanner.type(testsupport::queuedTarget(list.view()), QStringLiteral("300"));
    QApplication::processEvents();
    QApplication::processEvents();
    busy = false;
    scanner.type(testsupport::queuedTarget(list.view()), QStringLiteral("03\r"));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(platform::beepCount(), beeps + 1) << "one beep for the code";
    EXPECT_EQ(list.activeRow(), 1) << "the row chosen before the code";
}
