/*
 * Gives the print window's tests a known table and a clean start. fillTable writes the shared
 * gvarPrtData, open() passes that table to LoadReport, and the fixture resets the seams and the
 * window's static fields before a test and unloads the window after it. A test therefore fills the
 * table before it calls open().
 */
#pragma once
#include "controls/flexgrid.h"
#include "controls/printcontrol.h"
#include "modalscript.h"
#include "resetseams.h"
#include "platform/modal.h"
#include "printing/frmFlexPrint.h"
#include "printing/printwindows.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

using basLibCommon::gvarPrtData;
using printing::frmFlexPrint;

// A table of `rows` records and `cols` columns: titles "列j", cells "r-j", row keys "k<r>".
inline void fillTable(int rows, int cols)
{
    gvarPrtData.resize(rows, cols);
    for (int j = 1; j <= cols; ++j)
        gvarPrtData.set(0, j, QStringLiteral("列%1").arg(j));
    for (int r = 1; r <= rows; ++r) {
        gvarPrtData.set(r, 0, QStringLiteral("k%1").arg(r));
        for (int j = 1; j <= cols; ++j)
            gvarPrtData.set(r, j, QStringLiteral("%1-%2").arg(r).arg(j));
    }
}

class PrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::seam::clear();
        testsupport::ResetSeams();
        // These fields are static, so a value left by one test would otherwise reach the next.
        frmFlexPrint::m_strApp.clear();
        frmFlexPrint::m_iSimplePrint = 0;
        frmFlexPrint::m_iAddOrder = 0;
    }
    void TearDown() override
    {
        // Asked first because a test may have unloaded the window itself, or not opened one.
        if (frmFlexPrint::exists())
            frmFlexPrint::unload();
        QApplication::processEvents();
        platform::seam::clear();
        testsupport::ResetSeams();
    }
    // Loads the window on the table filled in gvarPrtData, as a caller's report loads it.
    frmFlexPrint *open(const QString &app = QStringLiteral("书刊借阅"), int simple = 1)
    {
        frmFlexPrint *w = printing::LoadReport({.table = gvarPrtData, .name = app, .simple = simple == 1});
        w->lblInfo(0)->setText(QStringLiteral("测试报表"));
        return w;
    }
};
