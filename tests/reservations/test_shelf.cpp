// The reservation and commission shelf: the four list queries on the demo's shelf rows, and the window
// as the desk's command opens it.
#include "modalscript.h"
#include "wireddesk.h"

#include "controls/flexgrid.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "platform/modal.h"
#include "printing/printwindows.h"
#include "printing/seams.h"
#include "reservations/frmPregBrowse.h"
#include "reservations/shelfqueries.h"
#include "runtime/basCodeFunc.h"
#include "runtime/db.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QMessageBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDateEdit>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>

using namespace reservations;
using controls::FlexGrid;

namespace {
class Shelf : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        DeskTest::SetUp();
    }
    void TearDown() override
    {
        if (frmPregBrowse::exists())
            frmPregBrowse::unload();
        upcalls::Reset();
        DeskTest::TearDown();
    }
    QDate at(int offset) const { return m_today.addDays(offset); }
};

// The rows of the two shelf titles a query lists, each as reader or copy, logistics and state texts,
// sorted (the lists have no order of their own).
QStringList listed(const ShelfFilter &f, QList<QStringList> *all = nullptr)
{
    QueryResult rows;
    EXPECT_EQ(basLibCommon::DbSelect(ShelfSql(f), rows), 0) << qPrintable(basLibCommon::gudtDbError.ErrDesc);
    std::optional<basBMFunc::MarcBriefCopy> briefs;
    if (f.kind != ShelfPreg && f.kind != ShelfRele) {
        basBMFunc::GetBriefMarcInfo(ShelfBriefSubquery(f), 0);
        briefs.emplace();
    }
    TitleFields titles;
    QStringList out;
    for (int r = 2; r < rows.recordCount() + 2; ++r) {
        const QStringList cells = ShelfCells(f.kind, rows, r, titles, briefs ? &*briefs : nullptr);
        // only the shelf's own two titles: other demo titles have requests of their own
        if (cells[0] != QLatin1String("I247.5/Z9002") && cells[0] != QLatin1String("I247.5/Z9003"))
            continue;
        if (all)
            all->append(cells);
        if (f.kind == ShelfPreg || f.kind == ShelfRele)
            out << cells[8] + u':' + cells[14];
        else
            out << cells[6] + u':' + cells[16] + u':' + cells[20];
    }
    std::sort(out.begin(), out.end());
    return out;
}
}

TEST_F(Shelf, EachKindListsItsRowsByDateStateAndLocation)
{
    const struct {
        const char *name;
        int kind, from, to;
        bool finished;
        const char *location;
        QStringList expected;
    } cases[] = {
        {"one day: the row at 23:59:59 too; no reader row, not listed", ShelfPreg, -1, -1, false, "",
         {"D0042:申请中", "D0043:申请中"}},
        {"start after end: nothing", ShelfPreg, -1, -2, true, "", {}},
        {"a location's finished rows", ShelfPreg, -10, 0, true, "02", {"D0042:取消"}},
        {"a location's open rows", ShelfPreg, -10, 0, false, "01",
         {"D0001:申请中", "D0001:申请中", "D0042:申请中", "D0043:申请中"}},
        {"fetch requests in the reservation texts, 4 as 4", ShelfRele, -2, -1, true, "",
         {"D0042:4", "D0042:取消", "D0042:申请中", "D0043:已到书", "D0043:直接外借取消", "D0043:自助取消"}},
        {"open fetch requests of one day", ShelfRele, -1, -1, false, "", {"D0042:申请中"}},
        {"waiting arrivals, past their keep end too; no holdings row, not listed", ShelfPregArri, -3, -1, false, "",
         {"P9200001:已到馆:待借", "P9200002:运送中:待借", "P9200003:物流运送中:待借"}},
        {"every arrival: a batch decides whatever take_flag", ShelfPregArri, -3, -1, true, "",
         {"P9200001:已到馆:待借", "P9200002:运送中:待借", "P9200003:物流运送中:待借", "P9200005:已到馆:已借出",
          "P9200006:物流已到馆:已取消"}},
        {"priority arrivals only", ShelfPriorityArri, -3, -1, true, "",
         {"P9200003:物流运送中:待借", "P9200006:物流已到馆:已取消"}},
        {"arrivals of one day", ShelfPregArri, -1, -1, false, "", {"P9200001:已到馆:待借"}},
        {"fetched copies still waiting: states 1 and 2", ShelfReleArri, -2, -1, false, "",
         {"P9200007:划到到馆:划到", "P9200008:交接到馆:交接"}},
        {"fetched copies charged at a location, every state", ShelfReleArri, -2, -1, true, "01",
         {"P9200004:已到馆:异馆直接还回", "P9200007:已到馆:借出", "P9200007:已到馆:还书划到", "P9200007:划到到馆:划到"}},
        {"the other states' texts", ShelfReleArri, -2, -1, true, "02",
         {"P9200004:已到馆:回库", "P9200004:已到馆:还回", "P9200008:交接到馆:交接", "P9200008:已到馆:超期删除"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShelfFilter f;
        f.kind = c.kind;
        f.from = at(c.from);
        f.to = at(c.to);
        f.finishedToo = c.finished;
        f.location = QLatin1String(c.location);
        QStringList expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed(f), expected);
    }
}

// The columns of one row of each layout: titles from the record or the brief cache, names for codes.
TEST_F(Shelf, RowsCarryTitlesNamesAndTheRecordNumber)
{
    ShelfFilter f;
    f.kind = ShelfPreg;
    f.from = f.to = at(-5);
    QList<QStringList> rows;
    listed(f, &rows);
    ASSERT_EQ(rows.size(), 1);
    const QStringList &p = rows[0];
    ASSERT_EQ(p.size(), 16);
    EXPECT_EQ(p.mid(0, 6), QStringList({"I247.5/Z9003", "委托书架展示", "韩青编", "东湖出版社", "978-7-5000-9003-7", "2019"}));
    EXPECT_EQ(p[6], basCodeFunc::GetDocTypeName(QStringLiteral("01")));
    EXPECT_EQ(p[7], basCodeFunc::GetLocationName(QStringLiteral("01")));
    EXPECT_EQ(p.mid(8, 3), QStringList({"D0001", scalar("select name from reader where cert_id='D0001'"), day(0)}));
    EXPECT_EQ(p[11], basCodeFunc::GetLocationName(QStringLiteral("L11")));
    EXPECT_EQ(p[12], QStringLiteral("东区宿舍3号楼"));
    EXPECT_EQ(p[15], QStringLiteral("0000900003"));

    f.kind = ShelfPregArri;
    f.from = f.to = at(-2);
    rows.clear();
    listed(f, &rows);
    ASSERT_EQ(rows.size(), 2);
    const QStringList &a = rows[0][6] == QLatin1String("P9200002") ? rows[0] : rows[1];
    ASSERT_EQ(a.size(), 22);
    EXPECT_EQ(a.mid(0, 8), QStringList({"I247.5/Z9002", "预约书架展示", "沈默著", "澄枢出版社", "978-7-5000-9002-0",
                                        "2021", "P9200002", "99200002"}));
    EXPECT_EQ(a.mid(9, 6), QStringList({"D0042", "严冬", day(-2) + "10:00:00", day(-1), "0001",
                                        basCodeFunc::GetLocationName(QStringLiteral("L11"))}));
    EXPECT_EQ(a[17], QStringLiteral("13900000042"));
    EXPECT_EQ(a[21], QStringLiteral("0000900002"));

    // a record missing from the brief cache gives empty title fields
    exec("alter table call_no_lst drop constraint fk_call_no_lst_ref_marc");
    exec("delete from marc_data where marc_rec_no='0000900002'");
    exec("delete from marc where marc_rec_no='0000900002'");
    rows.clear();
    listed(f, &rows);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0].mid(1, 5), QStringList({"", "", "", "", ""}));
}

namespace {
class ShelfWindow : public testsupport::WiredDesk<Shelf>
{
protected:
    void SetUp() override
    {
        m_activate = false;
        WiredDesk::SetUp();
    }

    frmPregBrowse *open()
    {
        w->cmdBar_ItemClick(QStringLiteral("mnuPregShelf"));
        QApplication::processEvents();
        return frmPregBrowse::exists() ? frmPregBrowse::instance() : nullptr;
    }
    static QStringList headers(const FlexGrid *g)
    {
        QStringList out;
        for (int c = 0; c < g->cols(); ++c)
            out << g->text(0, c);
        return out;
    }
    // 3000 arrivals over the past year: a search long enough to be interrupted
    void manyArrivals()
    {
        exec("insert into preg_arri_lst (prop_no, call_no_f, location_f, cert_id, preg_arri_date, keep_end_date,"
             " take_flag, pregarri_deal_flag, resp_wkr)"
             " select i.prop_no, i.call_no, '01', 'D0042', to_char(date '" + day(-364) + "' + (g % 360), 'yyyy-mm-dd')"
             " || to_char(time '00:00' + g * interval '1 second', 'HH24:MI:SS'), '" + day(3) + "', '0', '0', '0001'"
             " from generate_series(1, 3000) g join indi_acct i on i.prop_no = 'P' || to_char(31 + g % 900, 'FM0000000')");
    }
    static int rowWith(const FlexGrid *g, int col, const QString &text)
    {
        for (int r = 1; r < g->rows(); ++r)
            if (g->text(r, col) == text)
                return r;
        return -1;
    }
};
}

// From the desk's command bar: arrivals of three days listed, numbered, with the record number hidden;
// the command again shows the same window.
TEST_F(ShelfWindow, TheCommandOpensTheShelfAndASearchListsArrivals)
{
    frmPregBrowse *s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->dtStar->date(), m_today);
    EXPECT_FALSE(s->cmdOK->isEnabled());
    EXPECT_EQ(s->cboLoca->currentText(), QStringLiteral("所有馆藏地"));
    EXPECT_EQ(s->cboLoca->count(), basCodeFunc::gvarOperLoca.recordCount() + 1);
    EXPECT_EQ(s->cboLoca->itemText(0), basCodeFunc::GetLocationName(basCodeFunc::gvarOperLoca.text(2, 0)));

    s->cboType->setCurrentIndex(ShelfPregArri);
    EXPECT_EQ(s->lblCaption[0]->text(), QStringLiteral("预约到书日期："));
    s->dtStar->setDate(at(-3));
    s->dtEnd->setDate(at(-1));
    platform::seam::clear();
    s->cmdSearch->click();
    FlexGrid *g = s->vsPregLst;
    ASSERT_EQ(g->cols(), 23);
    EXPECT_EQ(headers(g).mid(1, 3), QStringList({"索书号", "题名", "责任者"}));
    EXPECT_EQ(headers(g)[21], QStringLiteral("状态"));
    EXPECT_TRUE(g->colHidden(22));
    EXPECT_EQ(g->text(0, 0), QString::number(g->rows() - 1));
    const int r = rowWith(g, 7, QStringLiteral("P9200003"));
    ASSERT_GT(r, 0) << testsupport::boxTexts().join(u'|').toStdString();
    EXPECT_EQ(g->text(r, 0), QString::number(r));
    EXPECT_EQ(g->text(r, 2), QStringLiteral("预约书架展示"));
    EXPECT_EQ(g->text(r, 17), QStringLiteral("物流运送中"));
    EXPECT_EQ(g->text(r, 22), QStringLiteral("0000900002"));
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
    EXPECT_FALSE(s->searching());
    EXPECT_TRUE(s->cboType->isEnabled());

    EXPECT_EQ(open(), s);
}

// A list of many titles reads their records together, and each row shows its own record's fields.
TEST_F(ShelfWindow, ManyTitlesAreReadTogether)
{
    exec(QStringLiteral("INSERT INTO preg_lst (preg_no, call_no, location, cert_id, preg_date, preg_end_date, preg_keep_days,"
                        " preg_notice_no, take_location, preg_flag) SELECT 90, call_no, '01', 'D0001', '%1' || '12:00:00',"
                        " '%2', 7, 2, 'L01', '0' FROM call_no_lst WHERE marc_rec_no BETWEEN '0000000020' AND '0000000079'")
             .arg(day(-1), day(20)));
    frmPregBrowse *s = open();
    ASSERT_NE(s, nullptr);
    s->cboType->setCurrentIndex(ShelfPreg);
    s->dtStar->setDate(at(-1));
    s->dtEnd->setDate(at(-1));
    const long before = basLibCommon::StatementCount();
    s->cmdSearch->click();
    const long sent = basLibCommon::StatementCount() - before;
    FlexGrid *g = s->vsPregLst;
    ASSERT_GE(g->rows() - 1, 40);
    EXPECT_LT(sent, 10);
    const int recNo = g->cols() - 1;
    for (int r = 1; r < g->rows(); ++r) {
        const basBMFunc::MarcRecord rec = basBMFunc::ReadMarcRecord(g->text(r, recNo));
        EXPECT_EQ(g->text(r, 2), basBMFunc::GetMarcTitle(rec, 0)) << r;
        EXPECT_EQ(g->text(r, 3), basBMFunc::GetMarcTitle(rec, 1)) << r;
    }
}

// Another kind empties the grid, lays out its headers and names its date; a location narrows the list.
TEST_F(ShelfWindow, KindAndLocationChangeTheList)
{
    frmPregBrowse *s = open();
    ASSERT_NE(s, nullptr);
    s->cboType->setCurrentIndex(ShelfReleArri);
    s->dtStar->setDate(at(-2));
    s->dtEnd->setDate(at(-1));
    s->cmdSearch->click();
    EXPECT_GT(s->vsPregLst->rows(), 1);
    EXPECT_EQ(s->lblCaption[0]->text(), QStringLiteral("委托到书日期："));

    s->cboType->setCurrentIndex(ShelfRele);
    FlexGrid *g = s->vsPregLst;
    EXPECT_EQ(g->rows(), 1);
    EXPECT_EQ(g->cols(), 17);
    EXPECT_EQ(headers(g).mid(1), QStringList({"索书号", "题名", "责任者", "出版社", "ISBN", "出版年", "文献类型", "馆藏地",
                                              "证件号", "姓名", "预约截止日期", "取书地", "送书地", "电话", "状态", ""}));
    EXPECT_TRUE(g->colHidden(16));
    EXPECT_FALSE(g->colHidden(15));
    EXPECT_EQ(s->lblCaption[0]->text(), QStringLiteral("读者委托日期："));

    // the location entry stands for that location of the desk's operation
    int entry = -1;
    for (int k = 0; k < basCodeFunc::gvarOperLoca.recordCount(); ++k)
        if (basCodeFunc::gvarOperLoca.text(k + 2, 0) == QLatin1String("02"))
            entry = k;
    ASSERT_GE(entry, 0) << "location 02 is one the desk serves";
    s->cboLoca->setCurrentIndex(entry);
    s->chkOver->setChecked(true);
    s->cboType->setCurrentIndex(ShelfPreg);
    s->dtStar->setDate(at(-3));
    s->dtEnd->setDate(at(-3));
    s->cmdSearch->click();
    ASSERT_EQ(g->rows(), 2);
    EXPECT_EQ(g->text(1, 9), QStringLiteral("D0042"));
    EXPECT_EQ(g->text(1, 15), QStringLiteral("取消"));
    EXPECT_EQ(g->text(1, 0), QString()) << "reservations are not numbered";
}

// Nothing found: the header says 0 and the operator is told; printing an empty list does nothing.
TEST_F(ShelfWindow, NothingFoundIsSaidAndNotPrinted)
{
    int reports = 0;
    printing::Seams().ShowReport = [&](const printing::Report &) { ++reports; };
    frmPregBrowse *s = open();
    ASSERT_NE(s, nullptr);
    s->dtStar->setDate(at(0));
    s->dtEnd->setDate(at(-1));
    platform::seam::clear();
    s->cmdSearch->click();
    EXPECT_EQ(s->vsPregLst->text(0, 0), QStringLiteral("0"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("没有找到匹配记录！")});
    platform::seam::clear();
    s->cmdPrt->click();
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
}

// The print table: one row fewer and one column fewer than the grid's last index, the count in (0, 0),
// each row's record number in column 0; the preview named after the kind.
TEST_F(ShelfWindow, PrintingHandsTheListToTheReportPreview)
{
    QString report;
    int simple = -1;
    QStringList captions;
    printing::Seams().ShowReport = [&](const printing::Report &shown) {
        report = shown.name;
        simple = shown.simple ? 1 : 0;
        captions = shown.captions;
    };
    frmPregBrowse *s = open();
    ASSERT_NE(s, nullptr);
    s->cboType->setCurrentIndex(ShelfReleArri);
    s->chkOver->setChecked(true);
    s->dtStar->setDate(at(-2));
    s->dtEnd->setDate(at(-1));
    s->cmdSearch->click();
    FlexGrid *g = s->vsPregLst;
    ASSERT_GT(g->rows(), 1);
    s->cmdPrt->click();

    using basLibCommon::gvarPrtData;
    EXPECT_EQ(report, QStringLiteral("委托到书单"));
    EXPECT_EQ(simple, 0);
    EXPECT_EQ(basLibCommon::glngPrtRows, g->rows() - 1);
    EXPECT_EQ(basLibCommon::glngPrtCols, g->cols() - 2);
    EXPECT_EQ(gvarPrtData.rowBound(), g->rows() - 1);
    EXPECT_EQ(gvarPrtData.colBound(), 21);
    EXPECT_EQ(gvarPrtData.text(0, 0), g->text(0, 0));
    EXPECT_EQ(gvarPrtData.text(0, 21), QStringLiteral("状态"));
    EXPECT_EQ(gvarPrtData.text(1, 0), g->text(1, 22));
    EXPECT_EQ(gvarPrtData.text(1, 7), g->text(1, 7));
    ASSERT_EQ(captions.size(), 7);
    EXPECT_EQ(captions[0], QStringLiteral("所有馆藏地委托到书单"));
    EXPECT_EQ(captions[1], QStringLiteral("起始时间：") + day(-2) + QStringLiteral("00:00:00"));
    EXPECT_EQ(captions[2], QStringLiteral("截止时间：") + day(-1) + QStringLiteral("00:00:00"));
    EXPECT_EQ(captions[3], QStringLiteral("制表日期：") + day(0));
    EXPECT_EQ(captions[5], QStringLiteral("总记录数：") + QString::number(g->rows() - 1));
    EXPECT_EQ(captions[6], QStringLiteral("制表人：0001"));
}

// The preview is a window of its own: back from it, the focus is on 退出 again, so a scanned code
// and its Return cannot open the preview a second time.
TEST_F(ShelfWindow, BackFromThePreviewTheFocusIsOnExit)
{
    const auto activate = [](QWidget *window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
    };
    int previews = 0;
    frmPregBrowse *s = open();
    ASSERT_NE(s, nullptr);
    printing::Seams().ShowReport = [&](const printing::Report &) {
        ++previews;
        QDialog preview(s);
        preview.setWindowModality(Qt::ApplicationModal);
        preview.show();
        activate(&preview);
        preview.hide();
    };
    activate(s);
    s->cboType->setCurrentIndex(ShelfReleArri);
    s->chkOver->setChecked(true);
    s->dtStar->setDate(at(-2));
    s->dtEnd->setDate(at(-1));
    s->cmdSearch->click();
    ASSERT_GT(s->vsPregLst->rows(), 1);
    s->cmdPrt->setFocus();
    s->cmdPrt->click();
    activate(s);
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(s->cmdExit->hasFocus()) << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                                                   : QStringLiteral("(none)"));
}

// Back from its own "nothing found" box the focus is where the search was started, so the next Return
// searches again instead of closing the window; back from the desk it is on 退出.
TEST_F(ShelfWindow, BackFromItsOwnBoxReturnSearchesAgain)
{
    const auto activate = [](QWidget *window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
    };
    frmPregBrowse *s = open();
    ASSERT_NE(s, nullptr);
    activate(s);
    s->dtStar->setDate(at(0));
    s->dtEnd->setDate(at(-1));
    // the box shown as staff see it, taken by the window system, and closed with its button
    const testsupport::RealBoxes realBoxes;
    QString said;
    // the fill lets events run before the box comes up
    const testsupport::WhenABoxShows closer(
        [&](QMessageBox *box) {
            said = box->text();
            activate(box);
            box->buttons().first()->click();
        },
        10);
    s->cmdSearch->setFocus();
    QTest::keyClick(s->cmdSearch, Qt::Key_Return);
    activate(s);
    EXPECT_EQ(said, QStringLiteral("没有找到匹配记录！"));
    EXPECT_TRUE(s->cmdSearch->hasFocus()) << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                                                     : QStringLiteral("(none)"));
    activate(w);
    activate(s);
    EXPECT_TRUE(s->cmdExit->hasFocus());
}

// A year of arrivals, thousands of rows: the window answers while it fills, a second search is
// ignored, the kind box is locked; 退出 answered Cancel lets the search finish, answered OK closes
// the window and ends the fill.
TEST_F(ShelfWindow, TheWindowStaysUsableWhileItFillsAndCanBeClosed)
{
    manyArrivals();
    frmPregBrowse *s = open();
    ASSERT_NE(s, nullptr);
    s->cboType->setCurrentIndex(ShelfPregArri);
    s->dtStar->setDate(at(-365));
    s->dtEnd->setDate(at(0));

    bool kindLocked = false, stillSearching = false;
    QTimer::singleShot(0, s, [&] {
        kindLocked = !s->cboType->isEnabled() && !s->cboLoca->isEnabled();
        s->cmdSearch->click();  // ignored
        stillSearching = s->searching();
        platform::seam::queueBoxAnswer(2);
        s->cmdExit->click();
    });
    platform::seam::clear();
    s->cmdSearch->click();
    EXPECT_TRUE(kindLocked);
    EXPECT_TRUE(stillSearching);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("是否中止检索关闭该窗体？")});
    EXPECT_EQ(platform::seam::shownBoxes().value(0).title, QStringLiteral("提示"));
    ASSERT_TRUE(frmPregBrowse::exists());
    ShelfFilter f;
    f.kind = ShelfPregArri;
    f.from = at(-365);
    f.to = at(0);
    QueryResult all;
    ASSERT_EQ(basLibCommon::DbSelect(ShelfSql(f), all), 0);
    EXPECT_GT(all.recordCount(), 3000);
    EXPECT_EQ(s->vsPregLst->rows(), all.recordCount() + 1) << "Cancel lets the search finish";
    EXPECT_EQ(s->vsPregLst->text(0, 0), QString::number(s->vsPregLst->rows() - 1));

    int rowsWhenClosed = -1;
    QTimer::singleShot(0, s, [&] {
        rowsWhenClosed = s->vsPregLst->rows();
        platform::seam::queueBoxAnswer(1);
        s->cmdExit->click();
    });
    s->cmdSearch->click();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmPregBrowse::exists()) << "OK closes the window";
    EXPECT_GE(rowsWhenClosed, 1);
}

// Escape is 退出: during a search it asks first, Cancel lets the search finish and OK closes; idle it
// closes at once. The close box asks nothing, even during a search.
TEST_F(ShelfWindow, EscapeLeavesAsExitDoes)
{
    manyArrivals();
    auto searching = [this] {
        frmPregBrowse *s = open();
        s->cboType->setCurrentIndex(ShelfPregArri);
        s->dtStar->setDate(at(-365));
        s->dtEnd->setDate(at(0));
        platform::seam::clear();
        return s;
    };
    const QString question = QStringLiteral("是否中止检索关闭该窗体？");
    frmPregBrowse *s = searching();
    QTimer::singleShot(0, s, [&] {
        platform::seam::queueBoxAnswer(2);
        QTest::keyClick(s, Qt::Key_Escape);
    });
    QPointer<frmPregBrowse> window(s);
    s->cmdSearch->click();
    EXPECT_EQ(testsupport::boxTexts(), QStringList{question});
    ASSERT_TRUE(window && window->isVisible()) << "Cancel keeps the window";
    EXPECT_GT(s->vsPregLst->rows(), 3000) << "Cancel lets the search finish";

    QTimer::singleShot(0, s, [&] {
        platform::seam::queueBoxAnswer(1);
        QTest::keyClick(s, Qt::Key_Escape);
    });
    s->cmdSearch->click();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmPregBrowse::exists()) << "OK closes the window";

    s = searching();
    QTest::keyClick(s, Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmPregBrowse::exists()) << "idle, Escape closes";
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());

    s = searching();
    QTimer::singleShot(0, s, [&] { s->close(); });
    s->cmdSearch->click();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmPregBrowse::exists()) << "the close box";
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
}

// The hourglass from the start of a search until its rows are written; a query that fails shows the
// error, leaves only the header row and takes the hourglass back, and the window stays for the next one.
TEST_F(ShelfWindow, TheHourglassLastsWhileTheRowsAreWrittenAndAFailedQueryLeavesTheHeader)
{
    frmPregBrowse *s = open();
    ASSERT_NE(s, nullptr);
    s->cboType->setCurrentIndex(ShelfPregArri);
    s->dtStar->setDate(at(-3));
    s->dtEnd->setDate(at(-1));
    // a look at the pointer at each turn of the events the fill lets run, until it ends
    QList<bool> busy;
    std::function<void()> look = [&] {
        const QCursor *c = QGuiApplication::overrideCursor();
        busy << (c && c->shape() == Qt::WaitCursor);
        if (s->searching())
            QTimer::singleShot(0, s, look);
    };
    QTimer::singleShot(0, s, look);
    platform::seam::clear();
    s->cmdSearch->click();
    ASSERT_GT(s->vsPregLst->rows(), 2);
    EXPECT_GE(busy.size(), 3) << "the pointer looked at before the query and while rows were written";
    EXPECT_FALSE(busy.contains(false));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());

    exec("ALTER TABLE preg_arri_lst RENAME TO preg_arri_lst_gone");
    platform::seam::clear();
    s->cmdSearch->click();
    exec("ALTER TABLE preg_arri_lst_gone RENAME TO preg_arri_lst");
    EXPECT_EQ(s->vsPregLst->rows(), 1);
    const QStringList said = testsupport::boxTexts();
    ASSERT_EQ(said.size(), 1);
    EXPECT_NE(said[0], QStringLiteral("没有找到匹配记录！"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(frmPregBrowse::exists());
    EXPECT_FALSE(s->searching());
    EXPECT_TRUE(s->cboType->isEnabled());
}

TEST_F(ShelfWindow, NeverNarrowerThanItsLeastWidth)
{
    frmPregBrowse *s = open();
    ASSERT_NE(s, nullptr);
    s->resize(100, 400);
    QApplication::processEvents();
    EXPECT_GE(s->width(), frmPregBrowse::kMinWidthTw / 15);
    EXPECT_GE(s->cmdSearch->x(), 0);
    EXPECT_LT(s->cmdExit->x() + s->cmdExit->width(), s->width());
}
