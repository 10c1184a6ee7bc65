// The desk's lists after a reader is loaded: the fill leaves the caption row current, and a click, a double
// click, a right click or Return on a caption row, or below the rows before one was chosen, acts on no loan.
#include "keyentry.h"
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

using testsupport::scan;

using controls::FlexGrid;

namespace {
// Fixture for checks that clicks and keys off the loan rows do nothing. loadReader puts a reader's
// loans on screen with row 0, the caption, current; loanState, panel and otherWindows are then
// read before and after an action, and equal readings mean that it touched neither the database,
// the book panel nor the open windows.
class CaptionRows : public testsupport::WiredDesk<>
{
public:
    using WiredDesk::scalar;  // the cases' lambdas read the database

protected:
    // The three settings are put in place before the base SetUp runs; the right is appended, so
    // those the fixture already holds are kept.
    void SetUp() override
    {
        m_timeOfDay = QStringLiteral("10:30:00");
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        m_rights << QStringLiteral("4035");  // the temporary extension
        WiredDesk::SetUp();
    }

    // The reader's loans, by barcode, from the database.
    QStringList loanBarcodes()
    {
        // Ordered by barcode in the query, because loadReader compares this list with the sorted
        // barcodes on screen.
        return scalar(QStringLiteral("select string_agg(i.bar_code, ',' order by i.bar_code) from lend_lst l "
                                     "join item i using (prop_no) where l.cert_id = '%1'")
                          .arg(m_certId))
            .split(u',');
    }
    // What a renewal or an extension would change.
    QString loanState()
    {
        // One entry per loan in the form prop_no:date/renewals. Without the coalesce a null date
        // would make the whole entry null, and string_agg would silently drop that loan from the
        // comparison.
        return scalar(QStringLiteral("select string_agg(prop_no || ':' || coalesce(norm_ret_date, '') || '/' || "
                                     "renew_times, ',' order by prop_no) from lend_lst where cert_id = '%1'")
                          .arg(m_certId));
    }

    // The reader of the card loaded in the mode of the toolbar button (in return mode by the return of one of
    // his copies): every loan of his a row, the caption row current.
    void loadReader(const char *mode, const char *card)
    {
        // Set first, since the query for the copy to return, loanBarcodes and loanState all select
        // by it.
        m_certId = scalar(QStringLiteral("select cert_id from reader_cert where redr_cert_id = '%1'").arg(QLatin1String(card)));
        basZE1Main::gintReNew = 0;  // renewals by the reader's card
        w->tbToolBar_ButtonClick(QLatin1String(mode));
        if (qstrcmp(mode, "Ret") == 0)  // a copy not overdue
            scan(w->txtRetBookBarCode,
                 scalar(QStringLiteral("select max(i.bar_code) from lend_lst l join item i using (prop_no) "
                                       "where l.cert_id = '%1' and l.norm_ret_date >= '%2'")
                            .arg(m_certId, day(0))));
        else
            scan(w->txtRedrBarCode, QLatin1String(card));
        // Read after the scan: in return mode the copy just returned is no longer a loan and must
        // not be expected in the list.
        const QStringList loans = loanBarcodes();
        ASSERT_FALSE(loans.isEmpty());
        // The caption counts as a row, so three loans give four rows, with the loans in rows 1 to
        // 3.
        ASSERT_EQ(w->vsLend->rows(), 1 + loans.size()) << boxes();
        QStringList shown;
        for (int r = 1; r < w->vsLend->rows(); ++r)
            shown << w->vsLend->text(r, 1);
        shown.sort();
        ASSERT_EQ(shown, loans);
        ASSERT_EQ(w->vsLend->row(), 0) << "the fill leaves the caption row current";
        if (qstrcmp(mode, "Renew") == 0)
            ASSERT_TRUE(w->txtLendBookBarCode->isEnabled()) << "the reader may renew: " << boxes();
        // Forgets the boxes and dialogs recorded during loading, so that a case sees just what
        // follows.
        platform::seam::clear();
    }

    // The caption is row 0 of the view's own model, so the same lookup serves captions and loans.
    // visualRect answers in viewport coordinates, which is why the clicks are sent to the viewport
    // and not to the grid.
    static QPoint cellCentre(FlexGrid *g, int r, int c)
    {
        QTableView *v = g->view();
        return v->visualRect(v->model()->index(r, c)).center();
    }
    // A point 10 pixels under the last row. If that row ends at y = 100 the click lands at 110, so
    // the viewport must be taller than 110; otherwise the point would lie outside the list and the
    // case would prove nothing.
    static QPoint belowTheRows(FlexGrid *g)
    {
        QTableView *v = g->view();
        const QRect last = v->visualRect(v->model()->index(g->rows() - 1, 1));
        EXPECT_LT(last.bottom() + 10, v->viewport()->height()) << "the list has room below its rows";
        return QPoint(last.center().x(), last.bottom() + 10);
    }
    // Chooses the first loan by a real click, so the current row moves from 0 to 1 as it does for
    // the operator.
    static void chooseLoan(frmCircMain *w)
    {
        QTest::mouseClick(w->vsLend->view()->viewport(), Qt::LeftButton, {}, cellCentre(w->vsLend, 1, 2));
        ASSERT_EQ(w->vsLend->row(), 1);
    }

    static QStringList panel(frmCircMain *w)
    {
        QStringList out;
        for (int r = 1; r < w->vsBook->rows(); ++r)
            out << w->vsBook->text(r, 2);
        return out;
    }
    // The windows shown besides the desk.
    QStringList otherWindows() const
    {
        // Popup menus are left out, so a menu brought up by a right click does not count as a new
        // window.
        QStringList out;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t != w && t->isVisible() && !t->inherits("QMenu"))
                out << t->objectName();
        return out;
    }

    QString m_certId;
};

using Act = std::function<void(CaptionRows *, frmCircMain *)>;

// Sent to the viewport, where an item view receives its mouse events.
void doubleClick(FlexGrid *g, QPoint at) { QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, at); }

// Opens with a double click that must work, so that the silence expected of the later cases cannot
// come from a double click that never reaches the list. Each case then loads its reader, prepares,
// records the state, acts and compares.
TEST_F(CaptionRows, NoHandlerActsOnTheCaptionRowNorWithNoLoanChosen)
{
    // A double click on a loan opens the temporary extension on it.
    loadReader("Lend", "R0000002");
    if (HasFatalFailure())
        return;
    QString shownBarcode;
    // Queued before the double click, because the dialog is modal: the script reads its barcode
    // and rejects it so that the click can return. If the box is not found, shownBarcode stays
    // empty and the comparison below fails.
    platform::seam::queueDialog([&](QDialog *d) {
        if (auto *box = d->findChild<QLineEdit *>(QStringLiteral("txtDelay5")))
            shownBarcode = box->text();
        d->reject();
    });
    // The second loan is used, so a dialog opened on the first one would show another barcode. The
    // reader therefore needs at least two loans.
    doubleClick(w->vsLend, cellCentre(w->vsLend, 2, 2));
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmSimDelay")});
    EXPECT_EQ(shownBarcode, w->vsLend->text(2, 1));
    platform::seam::clear();

    const Act none = [](CaptionRows *, frmCircMain *) {};
    const Act choose = [](CaptionRows *, frmCircMain *w) { chooseLoan(w); };
    // prepare runs before the state is recorded and act after it, so a loan chosen in prepare is
    // part of the starting state.
    const struct {
        const char *name, *mode, *card;
        Act prepare, act;
    } cases[] = {
        {"loans' caption double clicked in lend mode", "Lend", "R0000002", none,
         [](CaptionRows *, frmCircMain *w) { doubleClick(w->vsLend, cellCentre(w->vsLend, 0, 2)); }},
        {"below the loans double clicked, none chosen", "Lend", "R0000002", none,
         [](CaptionRows *, frmCircMain *w) { doubleClick(w->vsLend, belowTheRows(w->vsLend)); }},
        {"loans' caption double clicked in return mode", "Ret", "R0000002", none,
         [](CaptionRows *, frmCircMain *w) { doubleClick(w->vsLend, cellCentre(w->vsLend, 0, 1)); }},
        {"loans' caption double clicked in renew mode", "Renew", "R0000001", none,
         [](CaptionRows *, frmCircMain *w) { doubleClick(w->vsLend, cellCentre(w->vsLend, 0, 1)); }},
        {"loans' caption double clicked in renew mode after a loan was chosen", "Renew", "R0000001", choose,
         [](CaptionRows *, frmCircMain *w) { doubleClick(w->vsLend, cellCentre(w->vsLend, 0, 1)); }},
        {"loans' caption double clicked in lend mode after a loan was chosen", "Lend", "R0000002", choose,
         [](CaptionRows *, frmCircMain *w) { doubleClick(w->vsLend, cellCentre(w->vsLend, 0, 1)); }},
        {"Return on the loans, none chosen", "Lend", "R0000002", none,
         [](CaptionRows *, frmCircMain *w) {
             // The key goes to the view, which takes the keyboard focus, unlike the clicks, which
             // go to its viewport.
             w->vsLend->view()->setFocus();
             QTest::keyClick(w->vsLend->view(), Qt::Key_Return);
         }},
        {"loans' caption clicked", "Lend", "R0000002", none,
         [](CaptionRows *, frmCircMain *w) {
             QTest::mouseClick(w->vsLend->view()->viewport(), Qt::LeftButton, {}, cellCentre(w->vsLend, 0, 1));
         }},
        {"loans' caption right clicked", "Lend", "R0000002", none,
         [](CaptionRows *, frmCircMain *w) {
             QTest::mouseClick(w->vsLend->view()->viewport(), Qt::RightButton, {}, cellCentre(w->vsLend, 0, 1));
         }},
        {"loans' caption right clicked after a loan was chosen", "Lend", "R0000002", choose,
         [](CaptionRows *, frmCircMain *w) {
             QTest::mouseClick(w->vsLend->view()->viewport(), Qt::RightButton, {}, cellCentre(w->vsLend, 0, 1));
         }},
        {"returned list's caption right clicked", "Ret", "R0000002",
         [](CaptionRows *, frmCircMain *w) {
             // the copy returned is the list's row, its caption is current
             ASSERT_EQ(w->vsRet->rows(), 2) << boxes();
             ASSERT_EQ(w->vsRet->row(), 0);
         },
         [](CaptionRows *, frmCircMain *w) {
             QTest::mouseClick(w->vsRet->view()->viewport(), Qt::RightButton, {}, cellCentre(w->vsRet, 0, 1));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, and each in return mode really returns a copy. R0000002
        // thus has one loan fewer after every such case and must still have one left after the
        // last.
        loadReader(c.mode, c.card);
        if (HasFatalFailure())
            return;
        c.prepare(this, w);
        // A failed ASSERT leaves just the function or lambda it stands in, so the failure has to
        // be checked here to stop the test.
        if (HasFatalFailure())
            return;
        platform::seam::clear();
        const QStringList before = panel(w), windows = otherWindows();
        const QString loans = loanState();
        c.act(this, w);
        // Lets posted events run before the checks, so that a window or box opened with a delay is
        // caught too.
        QApplication::processEvents();
        EXPECT_TRUE(platform::seam::shownDialogs().isEmpty()) << platform::seam::shownDialogs().join(u',').toStdString();
        EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
        EXPECT_EQ(otherWindows(), windows) << otherWindows().join(u',').toStdString();
        EXPECT_EQ(panel(w), before);
        EXPECT_EQ(loanState(), loans);
        // A window opened by a failing case is closed here, so that it does not stand in the next
        // one's starting state.
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t != w && t->isVisible() && !t->inherits("QMenu"))
                t->close();
    }
}
}
