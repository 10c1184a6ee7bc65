#include "../support/press.h"
#include "controls/spreadsheet.h"
#include "dialogs/frmSelRedr.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The caller's fill: three readers, their barcodes in column 3; then the dialog shown.
frmSelRedr *filledAndShown(int rows = 3)
{
    frmSelRedr *dlg = frmSelRedr::instance();
    dlg->spdRedr->setMaxRows(0);
    dlg->spdRedr->setMaxRows(rows);
    for (int r = 1; r <= rows; ++r) {
        dlg->spdRedr->setText(3, r, QStringLiteral("BAR%1").arg(r));
        dlg->spdRedr->setText(4, r, QStringLiteral("读者%1").arg(r));
    }
    dlg->show();
    QApplication::processEvents();
    return dlg;
}
}

// What OK takes is the hit the list shows chosen: the first hit right after the fill (current too, so
// the arrow keys start from it), then the one a click or Space on the current row chooses.
TEST(SelRedrFirstHit, OkTakesTheHitShownChosen)
{
    const struct {
        const char *name;
        std::function<void(controls::SpreadSheet &)> steps;
        const char *taken;
    } cases[] = {
        {"OK at once", [](controls::SpreadSheet &) {}, "BAR1"},
        {"a click on the third", [](controls::SpreadSheet &s) { testsupport::clickCell(s, 4, 3); }, "BAR3"},
        // the arrows move the current row, Space chooses it
        {"down arrow, space", [](controls::SpreadSheet &s) {
             testsupport::keyOnList(s.view(), Qt::Key_Down);
             testsupport::keyOnList(s.view(), Qt::Key_Space);
         }, "BAR2"},
        {"click on the third, up arrow, space",
         [](controls::SpreadSheet &s) {
             testsupport::clickCell(s, 4, 3);
             testsupport::keyOnList(s.view(), Qt::Key_Up);
             testsupport::keyOnList(s.view(), Qt::Key_Space);
         },
         "BAR2"},
        {"down arrow alone leaves the chosen hit", [](controls::SpreadSheet &s) { testsupport::keyOnList(s.view(), Qt::Key_Down); }, "BAR1"},
    };
    for (int fill = 0; fill < 2; ++fill)
        for (const auto &c : cases) {
            frmSelRedr *dlg = filledAndShown();
            EXPECT_TRUE(dlg->spdRedr->rowSelected(1)) << c.name << ": the first hit is shown chosen";
            c.steps(*dlg->spdRedr);
            int chosen = 0;
            for (int r = 1; r <= 3; ++r)
                chosen += dlg->spdRedr->rowSelected(r) ? 1 : 0;
            EXPECT_EQ(chosen, 1) << c.name;
            QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
            EXPECT_TRUE(dlg->blnSelRedr) << c.name;
            EXPECT_EQ(dlg->strSelRedrBar, QString::fromUtf8(c.taken)) << c.name;
            EXPECT_FALSE(dlg->isVisible()) << c.name;
            if (fill == 1)  // the caller unloads it after each choice; the first round keeps it for a refill
                frmSelRedr::unload();
            else
                dlg->blnSelRedr = false;
        }
    frmSelRedr::unload();
}
