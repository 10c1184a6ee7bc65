// The desk's lists after a reader is loaded: the caption row is current, and a click, double click
// or right click on a caption row, or below the rows before one was chosen, acts on no loan.
#include "modalscript.h"
#include "wireddesk.h"

#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "platform/modal.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <functional>

using controls::FlexGrid;

class CaptionRows : public testsupport::WiredDesk<>
{
public:
    using WiredDesk::scalar;  // the cases' lambdas read the database

protected:
    void SetUp() override
    {
        m_timeOfDay = QStringLiteral("10:30:00");
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        m_rights << QStringLiteral("4035");  // the temporary extension
        WiredDesk::SetUp();
    }

    static void scan(QLineEdit *box, const QString &code)
    {
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
    }

    // Reader R0000002 (one loan, the copy 10000002) loaded in the mode of the toolbar button.
    void loadReader(const char *mode)
    {
        w->tbToolBar_ButtonClick(QLatin1String(mode));
        scan(w->txtRedrBarCode, QStringLiteral("R0000002"));
        ASSERT_EQ(w->vsLend->rows(), 2) << boxes();
        ASSERT_EQ(w->vsLend->text(1, 1), QStringLiteral("10000002"));
        platform::seam::clear();
    }

    static QPoint cellCentre(FlexGrid *g, int r, int c)
    {
        QTableView *v = g->view();
        return v->visualRect(v->model()->index(r, c)).center();
    }
    static QPoint belowTheRows(FlexGrid *g)
    {
        QTableView *v = g->view();
        const QRect last = v->visualRect(v->model()->index(g->rows() - 1, 1));
        EXPECT_LT(last.bottom() + 10, v->viewport()->height());
        return QPoint(last.center().x(), last.bottom() + 10);
    }

    // The windows shown besides the desk.
    QStringList otherWindows() const
    {
        QStringList out;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t != w && t->isVisible() && !t->inherits("QMenu"))
                out << t->objectName();
        return out;
    }
    QString loanState() { return scalar("select norm_ret_date || '/' || renew_times from lend_lst where prop_no = 'P0000002'"); }
};

TEST_F(CaptionRows, NoHandlerActsOnTheCaptionRow)
{
    const struct {
        const char *name, *mode;
        std::function<void(CaptionRows *, frmCircMain *)> act;
    } cases[] = {
        {"loans' caption double clicked in lend mode", "Lend",
         [](CaptionRows *, frmCircMain *w) { QTest::mouseDClick(w->vsLend->view()->viewport(), Qt::LeftButton, {}, cellCentre(w->vsLend, 0, 2)); }},
        {"below the loans double clicked, none chosen", "Lend",
         [](CaptionRows *, frmCircMain *w) { QTest::mouseDClick(w->vsLend->view()->viewport(), Qt::LeftButton, {}, belowTheRows(w->vsLend)); }},
        {"loans' caption double clicked in return mode", "Ret",
         [](CaptionRows *, frmCircMain *w) { QTest::mouseDClick(w->vsLend->view()->viewport(), Qt::LeftButton, {}, cellCentre(w->vsLend, 0, 1)); }},
        {"loans' caption double clicked in renew mode", "Renew",
         [](CaptionRows *, frmCircMain *w) { QTest::mouseDClick(w->vsLend->view()->viewport(), Qt::LeftButton, {}, cellCentre(w->vsLend, 0, 1)); }},
        {"loans' caption double clicked in renew mode after a loan was chosen", "Renew",
         [](CaptionRows *, frmCircMain *w) {
             QTest::mouseClick(w->vsLend->view()->viewport(), Qt::LeftButton, {}, cellCentre(w->vsLend, 1, 2));
             ASSERT_EQ(w->vsLend->row(), 1);
             QTest::mouseDClick(w->vsLend->view()->viewport(), Qt::LeftButton, {}, cellCentre(w->vsLend, 0, 1));
         }},
        {"loans' caption clicked", "Lend",
         [](CaptionRows *, frmCircMain *w) { QTest::mouseClick(w->vsLend->view()->viewport(), Qt::LeftButton, {}, cellCentre(w->vsLend, 0, 1)); }},
        {"loans' caption right clicked", "Lend",
         [](CaptionRows *, frmCircMain *w) { QTest::mouseClick(w->vsLend->view()->viewport(), Qt::RightButton, {}, cellCentre(w->vsLend, 0, 1)); }},
        {"returned list's caption right clicked", "Ret",
         [](CaptionRows *t, frmCircMain *w) {
             // another reader's copy returned at the desk: the returned list has a row, its caption is current
             scan(w->txtRetBookBarCode, t->scalar("select min(i.bar_code) from lend_lst l join item i using (prop_no) "
                                                  "where l.prop_no <> 'P0000002'"));
             platform::seam::clear();
             ASSERT_EQ(w->vsRet->rows(), 2) << boxes();
             QTest::mouseClick(w->vsRet->view()->viewport(), Qt::RightButton, {}, cellCentre(w->vsRet, 0, 1));
         }},
    };
    const QString loan = loanState();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        loadReader(c.mode);
        if (HasFatalFailure())
            return;
        const QString panel = w->vsBook->text(1, 2);
        c.act(this, w);
        QApplication::processEvents();
        EXPECT_TRUE(platform::seam::shownDialogs().isEmpty()) << platform::seam::shownDialogs().join(u',').toStdString();
        EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
        EXPECT_TRUE(otherWindows().isEmpty()) << otherWindows().join(u',').toStdString();
        EXPECT_EQ(w->vsBook->text(1, 2), panel);
        EXPECT_EQ(loanState(), loan);
    }

    // while a double click on the loan itself opens the temporary extension on it
    loadReader("Lend");
    QString shownBarcode;
    platform::seam::queueDialog([&](QDialog *d) {
        if (auto *box = d->findChild<QLineEdit *>(QStringLiteral("txtDelay5")))
            shownBarcode = box->text();
        d->reject();
    });
    QTest::mouseDClick(w->vsLend->view()->viewport(), Qt::LeftButton, {}, cellCentre(w->vsLend, 1, 2));
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmSimDelay")});
    EXPECT_EQ(shownBarcode, QStringLiteral("10000002"));
}
