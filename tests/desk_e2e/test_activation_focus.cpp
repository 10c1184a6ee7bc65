// Coming back to a window from another one puts the focus where the window's activation puts it, not
// on the control used last: a scanner types its code and Return into whatever has the focus.
#include "deskfixture.h"

#include "app/wiring.h"
#include "cashbook/frmChkBalance.h"
#include "circ/deskconfig.h"
#include "controls/flexgrid.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "dialogs/frmMsg.h"
#include "dialogs/frmNotices.h"
#include "fines/frmLendFine.h"
#include "iteminfo/frmBookInfo.h"
#include "maintenance/frmDenseStat.h"
#include "maintenance/frmSimDeal.h"
#include "readerid/frmChkPwd.h"
#include "reservations/frmPregArri.h"
#include "reservations/frmPregBrowse.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <functional>

namespace {
class ActivationFocus : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | OperLocations | MarcIdxPara;
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        app::RegisterAll();
        ASSERT_EQ(basLTFunc::LoadBookIni(), 0);
    }
};

// Whether the focus is in widget (a cell's open editor counts as its cell).
bool holdsFocus(const QWidget *widget)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

// The window system's activation as well as the application's, and nothing of it left pending.
void activate(QWidget *window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)");
}

TEST_F(ActivationFocus, ComingBackFromTheDeskPutsTheFocusWhereTheWindowsActivationPutsIt)
{
    openWindow();
    w->show();
    const struct {
        const char *name;
        std::function<QWidget *()> make;
        const char *target;  // where each activation puts the focus
        const char *away;    // where the operator left it; nullptr: nowhere
    } cases[] = {
        {"fetched-copy list", [] { return frmFindList::instance(); }, "cmdOK", "spdFindList"},
        // OK is its only control that takes the focus
        {"reservation notice", [] { return frmMsgBox::instance(); }, "cmdOK", nullptr},
        {"message", [] { return frmMsg::instance(); }, "txtMsg", "OKButton"},
        {"supervisor override", [] { return frmAdmAuth::instance(); }, "txtPassword", "cmdCancel"},
        {"reader password", [] { return frmChkPwd::instance(); }, "txtPwd", "cmdCancel"},
        {"overdue fines", [] { return frmLendFine::instance(); }, "txtBillNo", "cmdCancel"},
        {"arrived reservations", [] { return frmPregArri::instance(); }, "cmdOK", "vsPregArri"},
        {"reservation shelf", [] { return frmPregBrowse::instance(); }, "cmdExit", "cboType"},
        {"cash-book reversal", [] { return new cashbook::frmChkBalance; }, "txtBalance0", "cmdCancel"},
        {"single transfer", [] { return frmSimDeal::instance(); }, "txtBar", "cmdCancel"},
        {"compact-store statistics", [] { return frmDenseStat::instance(); }, "DTPicker1_0", "cboType"},
        {"item information",
         [] {
             auto *b = iteminfo::frmBookInfo::instance();
             b->pInitialize();
             return b;
         },
         "txtQuickSearch", "cmdRefresh"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> window = c.make();
        window->show();
        activate(window);
        QWidget *target = window->findChild<QWidget *>(QLatin1String(c.target));
        ASSERT_NE(target, nullptr);
        if (c.away) {
            QWidget *away = window->findChild<QWidget *>(QLatin1String(c.away));
            ASSERT_NE(away, nullptr);
            away->setFocus();
        } else if (QApplication::focusWidget()) {
            QApplication::focusWidget()->clearFocus();
        }
        ASSERT_FALSE(holdsFocus(target)) << qPrintable(focusName());

        activate(w);
        activate(window);
        EXPECT_TRUE(holdsFocus(target)) << qPrintable(focusName());

        window->hide();
        if (window) {
            QWidget *form = window.data();
            basLibCommon::UnloadForm(form);
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
}
