// A reserved copy's way through the desk as staff see it: returned, put on the reservation shelf,
// announced when its reader comes, lent to him. The real window offscreen, wired as the program wires
// it, driven only through its boxes with the keys a scanner sends.
#include "keyentry.h"
#include "modalscript.h"
#include "wireddesk.h"

#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "platform/modal.h"
#include "reservations/frmPregArri.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using testsupport::scan;

namespace {
class ReservedCopyAtTheDesk : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_timeOfDay = QStringLiteral("10:30:00");
        m_caches = CodeTables | CreditTypes | Campus | OperLocations;
        WiredDesk::SetUp();
    }
    void beforeShow() override { basZE1Main::gintShowDetl = 1; }

};
}

TEST_F(ReservedCopyAtTheDesk, ReturnedThenAnnouncedThenLentToItsReader)
{
    const QString prop = scalar("select prop_no from item where bar_code='10000005'");
    QStringList seen;
    platform::seam::queueDialog([&](QDialog *d) {
        seen << d->objectName() + u':' + d->findChild<QLabel *>(QStringLiteral("lblCert"))->text();
        d->accept();
    });
    w->tbToolBar_ButtonClick(QStringLiteral("Ret"));
    scan(w->txtRetBookBarCode, QStringLiteral("10000005"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("frmMsgBox:D0029")}) << boxes();

    platform::seam::queueDialog([&](QDialog *d) {
        auto *f = qobject_cast<frmPregArri *>(d);
        seen << d->objectName() + u':' + (f ? f->vsPregArri->text(1, 4) : QString());
        d->accept();
    });
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R0000029"));
    EXPECT_EQ(seen.value(1), QStringLiteral("frmPregArri:10000005")) << boxes();

    scan(w->txtLendBookBarCode, QStringLiteral("10000005"));
    EXPECT_EQ(scalar("select cert_id from lend_lst where prop_no='" + prop + "'"), QStringLiteral("D0029")) << boxes();
    EXPECT_EQ(scalar("select pregarri_deal_flag from preg_arri_lst where prop_no='" + prop + "'"), QStringLiteral("1"));
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no='" + prop + "'"), QStringLiteral("1"));
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}
