// The put-back window's search on the wired desk: the desk keeps working while the lists fill.
#include "modalscript.h"
#include "wireddesk.h"

#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "maintenance/frmDenseBack.h"
#include "circ/deskconfig.h"
#include "runtime/marc/marcdisplay.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

namespace {
class DenseBackAtWork : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        WiredDesk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(basLTFunc::LoadBookIni(), 0);
    }
    void TearDown() override
    {
        frmDenseBack::unload();
        DeskTest::TearDown();
    }
    // the window shown, its search set to today up to 10:00
    frmDenseBack *openOnThisMorning()
    {
        frmDenseBack *b = frmDenseBack::instance();
        b->show();
        QApplication::processEvents();
        b->dtpFrom->setDate(m_today);
        b->dtpTo->setDate(m_today);
        b->dtpToTime->setTime(QTime(10, 0, 0));
        return b;
    }
};
}

TEST_F(DenseBackAtWork, ADeskReturnDuringTheSearchLeavesEveryRowItsOwnTitleAndAuthor)
{
    // sixty shelved copies returned this morning, each of a record of its own where the demo allows
    exec("insert into lend_hist (cert_id_f, prop_no_f, location_f, lend_date, ret_date) select 'D0001', prop_no, '01', '"
         + day(-3) + "08:00:00', '" + day(0) + "09:00:00' from (select i.prop_no from item i join indi_acct a using "
         "(prop_no) where i.book_lend_flag = '0' and i.book_stat_code >= '3C' and a.shelf_no is not null order by "
         "i.prop_no limit 60) c");
    frmDenseBack *b = openOnThisMorning();

    // D0014 brings back one of ten loans: the desk loads the briefs of the nine left
    w->cmdBar_ItemClick(QStringLiteral("mnuRet"));
    bool returned = false;
    QTimer::singleShot(0, w, [this, &returned] {
        w->txtRetBookBarCode->setFocus();
        QTest::keyClicks(w->txtRetBookBarCode, QStringLiteral("10000400"));
        QTest::keyClick(w->txtRetBookBarCode, Qt::Key_Return);
        returned = scalar("select count(*) from lend_lst where prop_no = 'P0000400'") == QLatin1String("0");
    });
    b->cmdSeek_Click();
    ASSERT_TRUE(returned) << boxes();
    ASSERT_GT(b->vsDense->maxRows(), 20);
    // the desk's load came after the list's own
    ASSERT_EQ(basBMFunc::FindMarcBrief(scalar("select marc_rec_no from indi_acct where prop_no = '"
                                              + b->vsDense->text(frmDenseBack::ColPropNo, 1) + "'")),
              basBMFunc::gudtMarcBrief.size() - 1);

    QStringList wrong;
    for (int r = 1; r <= b->vsDense->maxRows(); ++r) {
        const QString prop = b->vsDense->text(frmDenseBack::ColPropNo, r);
        const QString shown = b->vsDense->text(frmDenseBack::ColTitle, r) + u'/' + b->vsDense->text(frmDenseBack::ColAuthor, r);
        const QString stored = scalar("select coalesce(m.m_title, '') || '/' || coalesce(m.m_author, '') from marc m join "
                                      "indi_acct a using (marc_rec_no) where a.prop_no = '" + prop + "'");
        if (shown != stored || stored == QLatin1String("/"))
            wrong << prop + ": " + shown + " for " + stored;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " rows:\n" << qPrintable(wrong.join(u'\n'));
}

// A code scanned while the search fills the lists is refused whole, so it is neither looked up nor left
// in the box: the next scan finds its copy.
TEST_F(DenseBackAtWork, ACodeScannedDuringTheSearchIsRefusedAndTheNextScanFindsItsCopy)
{
    exec("insert into lend_hist (cert_id_f, prop_no_f, location_f, lend_date, ret_date) select 'D0001', prop_no, '01', '"
         + day(-3) + "08:00:00', '" + day(0) + "09:00:00' from (select i.prop_no from item i join indi_acct a using "
         "(prop_no) where i.book_lend_flag = '0' and i.book_stat_code >= '3C' and a.shelf_no is not null order by "
         "i.prop_no limit 20) c");
    const QueryResult shelved = check("select a.bar_code from item i join indi_acct a using (prop_no) where "
                                      "i.book_lend_flag = '0' and a.shelf_no is not null order by a.bar_code limit 3");
    ASSERT_EQ(shelved.recordCount(), 3);
    const QString first = shelved.text(2, 0), during = shelved.text(3, 0), next = shelved.text(4, 0);
    frmDenseBack *b = openOnThisMorning();
    const auto scan = [b](const QString &code) {
        QTest::keyClicks(b->txtBook, code);
        QTest::keyClick(b->txtBook, Qt::Key_Return);
    };
    scan(first);
    ASSERT_EQ(b->vsDense->text(frmDenseBack::ColBarcode, b->vsDense->maxRows()), first) << boxes();

    bool busy = false;
    QString boxDuring;
    QTimer::singleShot(0, b, [&] {
        busy = b->busy();
        scan(during);
        boxDuring = b->txtBook->text();
    });
    b->cmdSeek_Click();
    EXPECT_TRUE(busy);
    EXPECT_EQ(boxDuring, first);
    const int listed = b->vsDense->maxRows();
    ASSERT_GT(listed, 10);

    scan(next);
    EXPECT_EQ(b->txtBook->text(), next);
    ASSERT_EQ(b->vsDense->maxRows(), listed + 1) << boxes();
    EXPECT_EQ(b->vsDense->text(frmDenseBack::ColBarcode, listed + 1), next);
}
