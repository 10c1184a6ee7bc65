// The reservation lists when the records cannot be read, the shelf's and the reader's own: one report,
// the rows kept.
#include "modalscript.h"
#include "triplog.h"
#include "wireddesk.h"

#include "circ/deskconfig.h"
#include "controls/flexgrid.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "platform/modal.h"
#include "reservations/frmPregBrowse.h"
#include "reservations/shelfqueries.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace reservations;
using controls::FlexGrid;

namespace {
class ShelfTitles : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        m_activate = false;
        WiredDesk::SetUp();
    }
    void beforeWindow() override { ASSERT_EQ(basLTFunc::LoadBookIni(), 0); }
    void TearDown() override
    {
        if (frmPregBrowse::exists())
            frmPregBrowse::unload();
        upcalls::Reset();
        DeskTest::TearDown();
    }
    // The column's texts, sorted: the list has no order of its own.
    static QStringList column(const FlexGrid *g, int col)
    {
        QStringList out;
        for (int r = 1; r < g->rows(); ++r)
            out << g->text(r, col);
        out.sort();
        return out;
    }
};
}

// The record texts gone under a search of the reservations, with the texts stored either way: one
// error box, no read after the failed one, nothing left pending, and every row listed without its title.
TEST_F(ShelfTitles, ARecordTableGoneUnderTheFillIsReportedOnceAndTheRowsStay)
{
    exec(QStringLiteral("INSERT INTO preg_lst (preg_no, call_no, location, cert_id, preg_date, preg_end_date, preg_keep_days,"
                        " preg_notice_no, take_location, preg_flag) SELECT 90, call_no, '01', 'D0001', '%1' || '12:00:00',"
                        " '%2', 7, 2, 'L01', '0' FROM call_no_lst WHERE marc_rec_no BETWEEN '0000000020' AND '0000000039'")
             .arg(day(-1), day(20)));
    w->cmdBar_ItemClick(QStringLiteral("mnuPregShelf"));
    QApplication::processEvents();
    ASSERT_TRUE(frmPregBrowse::exists());
    frmPregBrowse *s = frmPregBrowse::instance();
    s->cboType->setCurrentIndex(ShelfPreg);
    s->dtStar->setDate(m_today.addDays(-1));
    s->dtEnd->setDate(m_today.addDays(-1));
    FlexGrid *g = s->vsPregLst;
    s->cmdSearch->click();
    const int callNoCol = 1, titleCol = 2, authorCol = 3;
    const QStringList listed = column(g, callNoCol);
    ASSERT_GE(listed.size(), 20);
    ASSERT_FALSE(column(g, titleCol).contains(QString()));

    auto plain = qScopeGuard([] { basLibCommon::gblnMarc03Short = false; });
    for (const bool shortTexts : {false, true}) {
        SCOPED_TRACE(shortTexts ? "short" : "plain");
        basLibCommon::gblnMarc03Short = shortTexts;
        exec(QStringLiteral("alter table marc_data rename to marc_data_gone"));
        platform::seam::clear();
        testsupport::TripLog trips;
        s->cmdSearch->click();
        trips.stop();
        EXPECT_EQ(testsupport::boxTexts().size(), 1) << trips.layout();
        EXPECT_EQ(basLibCommon::gudtDbError.ErrKind, 0) << "no failure left pending for the next report";
        // read one by one only where the texts are short, and no further read after the first failed
        EXPECT_EQ(trips.of("FROM marc_data WHERE marc_rec_no=").size(), shortTexts ? 1 : 0) << trips.layout();
        EXPECT_EQ(column(g, callNoCol), listed);
        EXPECT_EQ(column(g, titleCol), QStringList(listed.size(), QString()));
        EXPECT_EQ(column(g, authorCol), QStringList(listed.size(), QString()));

        exec(QStringLiteral("alter table marc_data_gone rename to marc_data"));
        platform::seam::clear();
        s->cmdSearch->click();
        EXPECT_TRUE(testsupport::boxTexts().isEmpty());
        EXPECT_FALSE(column(g, titleCol).contains(QString()));
    }
}

// The record texts gone under the reader's own reservation list, loaded as his card is scanned in
// reservation mode: one error box, no read after the failed one, nothing left pending, and every
// reservation listed without its title, author and publisher.
TEST_F(ShelfTitles, ARecordTableGoneUnderTheReadersListIsReportedOnceAndTheRowsStay)
{
    const auto enterReader = [this] {
        w->txtRedrBarCode->clear();
        QTest::keyClicks(w->txtRedrBarCode, QStringLiteral("R0000001"));
        QTest::keyClick(w->txtRedrBarCode, Qt::Key_Return);
        QApplication::processEvents();
    };
    const auto column = [this](int c) {
        QStringList out;
        for (int r = 1; r < w->vsPreg->rows(); ++r)
            out << w->vsPreg->text(r, c);
        return out;
    };
    w->cmdBar_ItemClick(QStringLiteral("mnuPreg"));
    enterReader();
    const int callNoCol = 1, firstMarcCol = 6, marcCols = 3;
    const QStringList listed = column(callNoCol);
    ASSERT_GE(listed.size(), 3) << qPrintable(testsupport::boxTexts().join(u'|'));
    for (int c = firstMarcCol; c < firstMarcCol + marcCols; ++c)
        ASSERT_FALSE(column(c).contains(QString())) << c;

    auto plain = qScopeGuard([] { basLibCommon::gblnMarc03Short = false; });
    for (const bool shortTexts : {false, true}) {
        SCOPED_TRACE(shortTexts ? "short" : "plain");
        basLibCommon::gblnMarc03Short = shortTexts;
        exec(QStringLiteral("alter table marc_data rename to marc_data_gone"));
        platform::seam::clear();
        testsupport::TripLog trips;
        enterReader();
        trips.stop();
        EXPECT_EQ(testsupport::boxTexts().size(), 1) << qPrintable(testsupport::boxTexts().join(u'|'));
        EXPECT_EQ(basLibCommon::gudtDbError.ErrKind, 0) << "no failure left pending for the next report";
        EXPECT_EQ(trips.of("FROM marc_data WHERE marc_rec_no=").size(), 1) << trips.layout();
        EXPECT_TRUE(w->vsPreg->isVisible());
        EXPECT_EQ(column(callNoCol), listed);
        for (int c = firstMarcCol; c < firstMarcCol + marcCols; ++c)
            EXPECT_EQ(column(c), QStringList(listed.size(), QString())) << c;

        exec(QStringLiteral("alter table marc_data_gone rename to marc_data"));
        platform::seam::clear();
        enterReader();
        EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << qPrintable(testsupport::boxTexts().join(u'|'));
        EXPECT_EQ(column(callNoCol), listed);
        EXPECT_FALSE(column(firstMarcCol).contains(QString()));
    }
}
