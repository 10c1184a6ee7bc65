// 还书上架书刊当前所在地恢复处理 on the demo library: the listing with its range and filters, the restore
// in one transaction, the print and the window closed during a fill.
#include "deskfixture.h"
#include "modalscript.h"
#include "waitlook.h"
#include "press.h"

#include "app/wiring.h"
#include "controls/flexgrid.h"
#include "desk/frmCircMain.h"
#include "controls/spreadsheet.h"
#include "dialogs/libWaitMsg.h"
#include "maintenance/curlocarestore.h"
#include "maintenance/frmCurLoca.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "printing/frmFlexPrint.h"
#include "runtime/basCodeFunc.h"
#include "runtime/db.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QTest>
#include <QTimer>

#include <libpq-fe.h>

using testsupport::boxTexts;

namespace {
// Each test drives the window through its widgets and reads the result back with SQL. open() must
// run before anything that touches f, tenReturns() included, since f stays null until then.
class CurLoca : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        // The selection of caches is assigned ahead of the base SetUp call, so it is already in
        // place while the base runs. The operator locations are needed because the destination
        // combo is later compared with basCodeFunc::gvarOperLoca.
        m_caches = CodeTables | OperLocations;
        DeskTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it
        // has to be tested again here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The login time becomes the From end of the default range. Date and time are joined
        // without a separator, the same form lend_hist.ret_date is compared in, so the time starts
        // at character 10.
        basLibCommon::gstrLoginTime = day(0) + "08:00:00";
    }
    void TearDown() override
    {
        // The windows go before the base TearDown, so neither is left over for the next test. This
        // call is also reached when a test has already closed the window itself.
        frmCurLoca::unload();
        if (printing::frmFlexPrint::exists())
            printing::frmFlexPrint::unload();
        DeskTest::TearDown();
    }
    frmCurLoca *open()
    {
        // The window is a singleton, so a second open() in one test would hand back the same one
        // with its current range and filters.
        f = frmCurLoca::instance();
        f->show();
        // Lets the pending show events run, so that visibility and focus can be checked straight
        // after.
        QApplication::processEvents();
        return f;
    }
    QStringList column(int col) const
    {
        // The sheet counts rows and columns from 1 and takes the column first. With no rows the
        // loop is skipped and the list is empty.
        QStringList out;
        for (int r = 1; r <= f->spdRet->maxRows(); ++r)
            out << f->spdRet->text(col, r);
        return out;
    }
    // Today's returns the demo holds, in return order: prop_no|holding location|returned by.
    QStringList demoReturns(const QString &where = {})
    {
        // Both ends of the range are inclusive and compared as text, which works because the date
        // and time have a fixed width. The extra condition is appended as it stands, so it has to
        // begin with "and". Skipping empty parts turns an empty answer into an empty list instead
        // of a list with one blank entry.
        return scalar("select string_agg(h.prop_no_f, ',' order by h.ret_date) from lend_hist h join item i on "
                      "i.prop_no = h.prop_no_f where h.ret_date >= '" + day(0) + "08:00:00' and h.ret_date <= '"
                      + day(0) + "23:59:59' " + where)
            .split(u',', Qt::SkipEmptyParts);
    }
    static void select(QListWidget *list, const QString &startsWith)
    {
        // Matching by prefix lets a caller name a worker as "0002(", where the bracket keeps a
        // longer number such as 00021 from matching. If no entry matches, nothing is selected and
        // no failure is raised here.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(startsWith))
                list->item(i)->setSelected(true);
    }
    // Gives -1 when the text is not in the box, and setting that index would leave the combo
    // without a choice.
    static int entry(QComboBox *box, const QString &text) { return box->findText(text); }
    // Ten returns between 23:00:00 and 23:00:09 today, their copies standing at the desk.
    void tenReturns()
    {
        // The second comes from the last two digits of the property number less one: P0000201
        // gives 01 - 1 = 0 and 23:00:00, P0000210 gives 10 - 1 = 9 and 23:00:09. A single digit
        // follows the fixed 0, so the scheme ends at ten rows. It also makes the order by return
        // time the order by property number.
        exec("insert into lend_hist (cert_id_f, prop_no_f, lend_date, ret_date, ret_wkr) "
             "select 'D0001', prop_no, '" + day(-3) + "10:00:00', '" + day(0) + "23:00:0' || (substr(prop_no, 7)::int - 1), '0001' "
             "from item where prop_no between 'P0000201' and 'P0000210'");
        exec("update item set cur_loca = 'L01' where prop_no between 'P0000201' and 'P0000210'");
        // The current location is held in two tables. Both start at L01 so that a test can tell
        // whether a run, or its rollback, reached each of them.
        exec("update indi_acct set cur_loca = 'L01' where prop_no between 'P0000201' and 'P0000210'");
        // The date pickers are left alone and keep the default of today. The time range takes in
        // the first and the last of the ten returns.
        f->dtpFromTime->setTime(QTime(23, 0, 0));
        f->dtpToTime->setTime(QTime(23, 0, 9));
    }
    QString curLocas(const QString &from, const QString &to, const QString &table = "item")
    {
        // Ordered by property number, so ten untouched copies read as L01 ten times, joined by
        // commas. string_agg passes over nulls, so a copy without a location would shorten the
        // text and fail the comparison.
        return scalar("select string_agg(cur_loca, ',' order by prop_no) from " + table + " where prop_no between '"
                      + from + "' and '" + to + "'");
    }

    frmCurLoca *f = nullptr;
};
}

TEST_F(CurLoca, TheDeskCommandOpensTheWindowModelessWithTheRight)
{
    app::RegisterAll();
    openWindow();
    // With 4000 alone the command is refused and the box names 4095. The same click is then
    // repeated with that right added, so the right is the one thing that differs.
    setRights({"4000"});
    w->cmdBar_ItemClick(QStringLiteral("mnuCurLoca"));
    EXPECT_FALSE(frmCurLoca::exists());
    EXPECT_TRUE(boxTexts().join(u'|').contains("4095")) << boxes();
    setRights({"4000", "4095"});
    w->cmdBar_ItemClick(QStringLiteral("mnuCurLoca"));
    ASSERT_TRUE(frmCurLoca::exists());
    f = frmCurLoca::instance();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    EXPECT_EQ(f->parentWidget(), w);
    // A modal window would have been recorded among the shown dialogs, so the empty list confirms
    // that the command did not block.
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
}

TEST_F(CurLoca, DefaultRangeListsTodaysReturnsWithTitlesAndBothLocations)
{
    open();
    EXPECT_EQ(f->dtpFrom->date().toString("yyyy-MM-dd") + f->dtpFromTime->time().toString("HH:mm:ss"), day(0) + "08:00:00");
    EXPECT_EQ(f->dtpTo->date().toString("yyyy-MM-dd") + f->dtpToTime->time().toString("HH:mm:ss"), day(0) + "23:59:59");
    EXPECT_EQ(f->lblNum->text(), "总计还书: 0 册");
    EXPECT_FALSE(f->cmdCurLoca->isEnabled());
    EXPECT_EQ(f->cboCur_Dst->currentText(), "书刊当前馆藏地");
    EXPECT_EQ(f->cboCur_Dst->count(), basCodeFunc::gvarOperLoca.recordCount() + 1);

    // the pointer and the wait box while the rows are written, both gone after
    QStringList seen;
    // Has to be armed before the click, because the query and the fill run inside click() and the
    // wait box is gone again when it returns.
    testsupport::lookAtTheWaitOnce(f, seen);
    f->cmdSeek->click();
    EXPECT_EQ(seen, QStringList{"1 正在查询数据，请稍后……"});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(libWaitMsg::exists() && libWaitMsg::instance()->isVisible());
    const QStringList returns = demoReturns();
    // Five returns of four copies: the list has one row for each return, not for each copy, so a
    // property number may appear twice.
    ASSERT_EQ(returns.size(), 5);  // one copy returned twice
    EXPECT_EQ(column(frmCurLoca::ColPropNo), returns);
    EXPECT_EQ(f->lblNum->text(), "总计还书: 5 册");
    EXPECT_TRUE(f->cmdCurLoca->isEnabled());
    EXPECT_TRUE(f->cboCur_Dst->isEnabled());
    const QString p = returns[0];
    // The expected cells are read from the tables. The first data row of a QueryResult is row 2,
    // hence t.text(2, n) below.
    const QueryResult t = check("select i.bar_code, m.m_title, m.m_author, m.m_isbn, m.m_publisher, i.call_no, "
                                "i.marc_rec_no from item i join marc m on m.marc_rec_no = i.marc_rec_no where i.prop_no = '" + p + "'");
    QStringList row;
    for (int c = 1; c <= frmCurLoca::ColCount; ++c)
        row << f->spdRet->text(c, 1);
    EXPECT_EQ(row, QStringList({p, t.text(2, 0), t.text(2, 1), t.text(2, 2), t.text(2, 3), t.text(2, 4), t.text(2, 5),
                                "中文图书借阅室", "总馆流通总台", t.text(2, 6)}));
    EXPECT_TRUE(f->spdRet->colHidden(frmCurLoca::ColMarcRecNo));

    // a missing record leaves the title cells empty; From equal to To lists that second
    exec("update item set marc_rec_no = '9999999999' where prop_no = '" + p + "'");
    // The copy may have been returned more than once today, so the earliest time is taken. Setting
    // From and To both to that second must still list it, which shows that both ends count.
    const QString first = scalar("select min(ret_date) from lend_hist where prop_no_f = '" + p + "' and ret_date >= '" + day(0) + "'");
    f->dtpFromTime->setTime(QTime::fromString(first.mid(10), "HH:mm:ss"));
    f->dtpToTime->setTime(f->dtpFromTime->time());
    f->cmdSeek->click();
    EXPECT_EQ(column(frmCurLoca::ColPropNo), QStringList{p});
    EXPECT_EQ(column(frmCurLoca::ColTitle) + column(frmCurLoca::ColAuthor), QStringList({"", ""}));

    // From later than To: the cursor goes back to the start of the range
    platform::seam::clear();
    f->dtpFromTime->setTime(QTime(23, 0, 0));
    f->dtpToTime->setTime(QTime(22, 0, 0));
    f->activateWindow();
    // hasFocus() is true only in the active window, so the window is activated first. The focus is
    // then put on the search button, which makes its later move to the From date the work of the
    // refusal.
    QApplication::setActiveWindow(f);
    f->cmdSeek->setFocus();
    f->cmdSeek->click();
    EXPECT_EQ(boxTexts(), QStringList{"起止时间输入错误!"});
    EXPECT_TRUE(f->dtpFrom->hasFocus());
    // A refused range leaves the previous row in the list. A valid range without returns, tried
    // next, empties it and disables the restore button and the destination box.
    EXPECT_EQ(column(frmCurLoca::ColPropNo), QStringList{p});

    // no returns in the range
    f->dtpFromTime->setTime(QTime(0, 0, 0));
    f->dtpToTime->setTime(QTime(0, 0, 1));
    f->cmdSeek->click();
    EXPECT_EQ(f->spdRet->maxRows(), 0);
    EXPECT_EQ(f->lblNum->text(), "总计还书: 0 册");
    EXPECT_FALSE(f->cmdCurLoca->isEnabled());
    EXPECT_FALSE(f->cboCur_Dst->isEnabled());
}

TEST_F(CurLoca, LocationAndWorkerFiltersWithTheirPanels)
{
    open();
    // the location panel: opening it disables the query; OK needs a choice
    f->chkLocation->click();
    EXPECT_TRUE(f->picLocation->isVisible());
    EXPECT_FALSE(f->cmdSeek->isEnabled());
    // Neither box can open its panel over the other. The refused box has to end unticked as well,
    // or it would claim a filter that nobody chose.
    f->chkWkrno->click();  // refused while the other panel is open
    EXPECT_FALSE(f->chkWkrno->isChecked());
    EXPECT_FALSE(f->picWorker->isVisible());
    f->cmdOKL->click();
    EXPECT_EQ(boxTexts(), QStringList{"尚未选择馆藏地!"});
    EXPECT_TRUE(f->picLocation->isVisible());
    select(f->lstLocation, "外文图书借阅室");
    f->cmdOKL->click();
    EXPECT_FALSE(f->picLocation->isVisible());
    EXPECT_TRUE(f->cmdSeek->isEnabled());
    EXPECT_TRUE(f->chkLocation->isChecked());
    f->cmdSeek->click();
    // The expected rows come from the same SQL as the unfiltered list with one more condition, so
    // order and duplicates are compared too.
    EXPECT_EQ(column(frmCurLoca::ColPropNo), demoReturns("and i.location = '02'"));
    EXPECT_EQ(f->spdRet->maxRows(), 2);

    // the worker panel on top of it: only 0002's returns of 02
    platform::seam::clear();
    f->chkWkrno->click();
    EXPECT_TRUE(f->picWorker->isVisible());
    f->cmdOkW->click();
    EXPECT_EQ(boxTexts(), QStringList{"尚未选择工作人员!"});
    EXPECT_EQ(f->lstWorker->item(0)->text(), "0001(王明)");
    select(f->lstWorker, "0002(");
    f->cmdOkW->click();
    f->cmdSeek->click();
    EXPECT_EQ(column(frmCurLoca::ColPropNo), demoReturns("and i.location = '02' and h.ret_wkr = '0002'"));
    // The two filters combine with "and": two returns of location 02, of which one was taken by
    // worker 0002.
    EXPECT_EQ(f->spdRet->maxRows(), 1);

    // cancelling the location panel drops that filter; the worker choice stays
    f->chkLocation->click();
    // Clicking a ticked box simply unticks it. The next click ticks it and opens the panel again,
    // and Cancel there has to untick it and enable the search once more.
    EXPECT_FALSE(f->chkLocation->isChecked());
    f->chkLocation->click();
    f->cmdCancelL->click();
    EXPECT_FALSE(f->chkLocation->isChecked());
    EXPECT_TRUE(f->cmdSeek->isEnabled());
    f->cmdSeek->click();
    EXPECT_EQ(column(frmCurLoca::ColPropNo), demoReturns("and h.ret_wkr = '0002'"));
}

TEST_F(CurLoca, NoCirculationWorkerSaysSoAtLoad)
{
    // Changed before open(), because the window fills its worker list while it loads. No worker
    // then qualifies, so the list is empty and the message comes without any click.
    exec("update lib_worker set code1 = '2'");
    open();
    EXPECT_EQ(boxTexts(), QStringList{basLibCommon::GetMsgText("ITJ008")});
    EXPECT_EQ(f->lstWorker->count(), 0);
}

TEST_F(CurLoca, RestoreToTheHoldingLocationOrToAChosenOneLogsEveryRow)
{
    open();
    f->cmdSeek->click();
    const QStringList returns = demoReturns();
    ASSERT_EQ(returns.size(), 5);
    // Answers are queued before the click, since the question is asked inside it. Here 1 confirms
    // the restore and 2 cancels it.
    platform::seam::queueBoxAnswer(1);
    f->cmdCurLoca->click();
    EXPECT_EQ(boxTexts().last(), basLibCommon::GetMsgText("ITJ003")) << boxes();
    // The two tables name the holding location differently: item has location and indi_acct has
    // dis_location. The count takes rows where either current location still differs, so 0 means
    // both were restored.
    EXPECT_EQ(scalar("select count(*) from item i join indi_acct a on a.prop_no = i.prop_no where i.prop_no in ('"
                     + returns.join("','") + "') and (i.cur_loca <> i.location or a.cur_loca <> a.dis_location)"), "0");
    // a copy returned twice is restored and logged twice
    EXPECT_STREQ(qPrintable(scalar("select string_agg(prop_no || '/' || data1 || '>' || data2, ',' order by rowid) from log_detl "
                     "where log_type = '41006'")),
              qPrintable(scalar("select string_agg(h.prop_no_f || '/' || case when i.location = '01' then '总馆流通总台>中文图书借阅室' "
                     "else '东校区流通台>外文图书借阅室' end, ',' order by h.ret_date) from lend_hist h join item i on "
                     "i.prop_no = h.prop_no_f where h.ret_date between '" + day(0) + "08:00:00' and '" + day(0) + "23:59:59'")));
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    // the grid is not queried again
    EXPECT_EQ(f->spdRet->text(frmCurLoca::ColCurLoca, 1), "总馆流通总台");

    // to a chosen location: its code for every row; Cancel on the question changes nothing
    f->cboCur_Dst->setCurrentIndex(entry(f->cboCur_Dst, "期刊阅览室"));
    platform::seam::queueBoxAnswer(2);
    f->cmdCurLoca->click();
    // The count is still the five entries of the first run, so the cancelled question wrote
    // nothing.
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41006'"), "5");
    platform::seam::queueBoxAnswer(1);
    f->cmdCurLoca->click();
    // The distinct codes collapse to the single value 03, which shows that every listed copy got
    // the chosen location and none its holding one.
    EXPECT_EQ(scalar("select string_agg(distinct cur_loca, ',') from item where prop_no in ('" + returns.join("','") + "')"),
              "03");
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41006' and data2 = '期刊阅览室'"), "5");
}

TEST_F(CurLoca, AFailureOnTheFifthOfTenRowsRollsTheWholeRunBack)
{
    open();
    tenReturns();
    f->cmdSeek->click();
    ASSERT_EQ(f->spdRet->maxRows(), 10);
    // The run takes its property numbers from the grid, so overwriting this cell makes the fifth
    // row name a copy that is not in the table. Four good rows stand before it and five after.
    f->spdRet->setText(frmCurLoca::ColPropNo, 5, "P7777777");  // a copy that is gone by now
    platform::seam::queueBoxAnswer(1);
    f->cmdCurLoca->click();
    EXPECT_FALSE(boxTexts().contains(basLibCommon::GetMsgText("ITJ003"))) << boxes();
    EXPECT_EQ(boxTexts().last(), "数据库操作失败!") << boxes();
    // Both tables and the log are checked, because a partial rollback could leave the first four
    // rows changed in just one of them.
    EXPECT_EQ(curLocas("P0000201", "P0000210"), QStringList(10, "L01").join(u','));
    EXPECT_EQ(curLocas("P0000201", "P0000210", "indi_acct"), QStringList(10, "L01").join(u','));
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41006'"), "0");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

TEST_F(CurLoca, ACopyAnotherDeskIsReturningFailsTheRunWholeAndItCanRunAgain)
{
    open();
    tenReturns();
    f->cmdSeek->click();
    ASSERT_EQ(f->spdRet->maxRows(), 10);
    ASSERT_EQ(testsupport::runOn(otherDesk(), "begin"), "");
    // The update stays uncommitted, so the other connection holds the row lock on P0000207 until
    // its commit below.
    ASSERT_EQ(testsupport::runOn(otherDesk(), "update item set book_lend_flag = '0' where prop_no = 'P0000207'"), "");
    platform::seam::queueBoxAnswer(1);
    QElapsedTimer t;
    t.start();
    f->cmdCurLoca->click();
    // The run has to give up on the locked row instead of waiting for the other desk, which
    // commits only after this click has returned. Without such a limit the test would hang here.
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(boxTexts().last(), "该记录已经被锁定!") << boxes();
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    ASSERT_EQ(testsupport::runOn(otherDesk(), "commit"), "");
    EXPECT_EQ(curLocas("P0000201", "P0000210"), QStringList(10, "L01").join(u','));
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41006'"), "0");

    // The same list is used without a new search: the failed run must leave the window and the
    // connection ready for another try.
    platform::seam::queueBoxAnswer(1);
    f->cmdCurLoca->click();
    EXPECT_EQ(curLocas("P0000201", "P0000210"),
              scalar("select string_agg(location, ',' order by prop_no) from item where prop_no between 'P0000201' and 'P0000210'"));
    // Exactly ten entries: the failed run left none behind, and the second logged each copy once.
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41006'"), "10");
}

TEST_F(CurLoca, ARunTakesTheSameFewTransactionIdsWhateverItsLength)
{
    // Each statement of a transaction runs under a savepoint of its own, so the statements a run sends
    // count its subtransactions. (Transaction ids are counted across the whole cluster, which other
    // test programs share, so they cannot be compared here.)
    auto statementsSent = [](int rows) {
        QVector<maintenance::RestoreRow> restore;
        // The number is padded to two digits, so 1 gives P0000201 and 10 gives P0000210. The
        // fourth text ends up in the log as data2 and the last one as the new cur_loca.
        for (int i = 1; i <= rows; ++i)
            restore.append({QStringLiteral("P00002%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("0000000001"),
                            QStringLiteral("旧"), QStringLiteral("新"), QStringLiteral("L11")});
        const long before = basLibCommon::StatementCount();
        EXPECT_EQ(maintenance::RestoreCurLoca(restore), 0) << boxes();
        return basLibCommon::StatementCount() - before;
    };
    // The one-row run comes first, so P0000201 is restored twice. The log check further down looks
    // at P0000202 and P0000203, which the ten-row run alone has touched.
    const long one = statementsSent(1), ten = statementsSent(10);
    EXPECT_LE(one, 4);
    // Equal counts mean the rows travel together in the same statements. One statement for each
    // row would put the ten-row run nine or more above the one-row run.
    EXPECT_EQ(ten, one) << "one run of ten rows sent " << ten << " statements, of one row " << one;
    EXPECT_EQ(curLocas("P0000201", "P0000210"), QStringList(10, "L11").join(u','));
    EXPECT_STREQ(qPrintable(scalar("select string_agg(prop_no || '>' || data2, ',' order by rowid) from log_detl "
                                   "where log_type = '41006' and prop_no between 'P0000202' and 'P0000203'")),
                 "P0000202>新,P0000203>新");
}

TEST_F(CurLoca, PrintHandsTheGridAndThePageTextsToThePreview)
{
    open();
    f->cmdSeek->click();
    ASSERT_EQ(f->spdRet->maxRows(), 5);
    QStringList lines;
    QString app;
    int simple = -1;
    // The script runs while the preview is open inside the print click. It copies the labels and
    // static settings out first and then rejects the dialog, which ends the modal call.
    platform::seam::queueDialog([&](QDialog *d) {
        auto *p = qobject_cast<printing::frmFlexPrint *>(d);
        ASSERT_TRUE(p);
        for (int i = 0; i < 7; ++i)
            lines << p->lblInfo(i)->text();
        app = printing::frmFlexPrint::m_strApp;
        simple = printing::frmFlexPrint::m_iSimplePrint;
        d->reject();
    });
    f->cmdPrint->click();
    EXPECT_EQ(lines, QStringList({basLibCommon::GetSysPara(1).toString() + "还书上架恢复清单", "", "",
                                  "制表日期：" + day(0), "制表人：0001", "", "总计还书: 5 册"}));
    EXPECT_EQ(app, "还书上架恢复清单");
    EXPECT_EQ(simple, 1);
    using basLibCommon::gvarPrtData;
    // Row 0 holds the column titles and column 0 the running numbers, so the data runs from 1 to 5
    // and from 1 to 10. The tenth title is blank because that column is the hidden record number.
    EXPECT_EQ(gvarPrtData.rowBound(), 5);
    EXPECT_EQ(gvarPrtData.colBound(), 10);
    QStringList titles, keys;
    for (int c = 1; c <= 10; ++c)
        titles << gvarPrtData.text(0, c);
    for (int r = 1; r <= 5; ++r)
        keys << gvarPrtData.text(r, 0);
    EXPECT_EQ(titles, QStringList({"财产号", "条码号", "题名", "责任者", "ISBN", "出版社", "索书号", "馆藏地", "当前所在地", ""}));
    EXPECT_EQ(keys, QStringList({"1", "2", "3", "4", "5"}));
    // The print table takes the row first and the sheet the column first: (3, 1) and (1, 3) are
    // the same cell.
    EXPECT_EQ(gvarPrtData.text(3, 1), f->spdRet->text(1, 3));
}

// A listing the server refuses says so and leaves the rows and their count as they were, on the
// window and on the printed page.
TEST_F(CurLoca, AFailedListingKeepsTheRowsAndTheirCount)
{
    open();
    f->cmdSeek->click();
    ASSERT_EQ(f->spdRet->maxRows(), 5);
    const QStringList rows = column(frmCurLoca::ColPropNo);
    // With the table renamed, the server refuses the query. The name is put back right after the
    // click, before anything is checked, so that later statements find the table again.
    exec("alter table lend_hist rename to lend_hist_gone");
    platform::seam::clear();
    f->cmdSeek->click();
    exec("alter table lend_hist_gone rename to lend_hist");
    EXPECT_EQ(boxTexts(), QStringList{"数据库操作失败!"});
    EXPECT_EQ(column(frmCurLoca::ColPropNo), rows);
    EXPECT_EQ(f->lblNum->text(), "总计还书: 5 册");
    EXPECT_TRUE(f->cmdSeek->isEnabled());

    QString countLine;
    platform::seam::queueDialog([&](QDialog *d) {
        // The dialog is rejected whatever its type, because an open modal dialog would keep the
        // print click from returning.
        if (auto *p = qobject_cast<printing::frmFlexPrint *>(d))
            countLine = p->lblInfo(6)->text();
        d->reject();
    });
    f->cmdPrint->click();
    EXPECT_EQ(countLine, "总计还书: 5 册");
}

// A listing that fails takes its wait box down before the box that says so: the wait box stays on top
// and would stand over the error box or the question whether to reconnect. The returns' own query,
// and the brief records of their titles read after it.
TEST_F(CurLoca, AFailedListingTakesItsWaitBoxDownBeforeItsBox)
{
    open();
    // The helper gets two callbacks, one to run SQL and one to start the listing. That lets it
    // bring about the failure and watch the boxes itself.
    testsupport::expectAFailedQueryTakesItsWaitBoxDownFirst([this](const QString &sql) { exec(sql); },
                                                           [this] { f->cmdSeek->click(); });
    // the window works again after the reconnect
    f->cmdSeek->click();
    EXPECT_EQ(f->spdRet->maxRows(), 5);

    // The extra pair names the marc table and the text of the statement to fail, which moves the
    // failure from the returns' query to the reading of the titles.
    testsupport::expectAFailedQueryTakesItsWaitBoxDownFirst([this](const QString &sql) { exec(sql); },
                                                           [this] { f->cmdSeek->click(); },
                                                           {QStringLiteral("marc"), QStringLiteral("marc WHERE marc_rec_no in (")});
    f->cmdSeek->click();
    EXPECT_EQ(f->spdRet->maxRows(), 5);
}

TEST_F(CurLoca, ClosingTheWindowStopsTheFillAtOnce)
{
    open();
    QPointer<frmCurLoca> window(f);
    // A zero timer fires the first time the fill lets events in, so the close arrives in the
    // middle of the click. With the window as its context, the timer is dropped if the window goes
    // first.
    QTimer::singleShot(0, f, [window] {
        if (window)
            window->close();
    });
    f->cmdSeek->click();
    // the close came before the first row was written, and nothing after it touched the grid
    if (window) {
        EXPECT_EQ(window->spdRet->text(1, 1), "");
        EXPECT_EQ(window->lblNum->text(), "总计还书: 0 册");
    }
    QApplication::processEvents();
    // Deferred deletes are not carried out by processEvents() outside an event loop, so they are
    // sent by hand. Without this the pointer could still be set although the window is closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(frmCurLoca::exists());
    // The window has been deleted, so the fixture must not keep its address.
    f = nullptr;
}

TEST_F(CurLoca, BriefRecordsLoadedElsewhereDuringTheFillLeaveEveryRowItsOwnTitle)
{
    open();
    tenReturns();
    // a desk loading a reader's loans meanwhile: more records than the list shows, none of them its own
    bool loaded = false;
    QTimer::singleShot(0, f, [&loaded] {
        // Brief records are kept in one shared store, so this load of up to 100 others replaces or
        // pushes aside what the fill is using. A fill that trusted earlier positions in the store
        // would show titles of other books.
        basBMFunc::GetBriefMarcInfo(" SELECT marc_rec_no FROM marc WHERE marc_rec_no NOT IN (SELECT marc_rec_no FROM item "
                                    "WHERE prop_no BETWEEN 'P0000201' AND 'P0000210') ORDER BY 1 LIMIT 100", 0);
        loaded = true;
    });
    f->cmdSeek->click();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(f->spdRet->maxRows(), 10);
    QStringList shown, stored;
    for (int r = 1; r <= 10; ++r) {
        // Each row is checked against its own hidden record number, so a title that slipped to a
        // neighbouring row would show up as well.
        const QString recNo = f->spdRet->text(frmCurLoca::ColMarcRecNo, r);
        shown << f->spdRet->text(frmCurLoca::ColTitle, r) + u'/' + f->spdRet->text(frmCurLoca::ColAuthor, r);
        stored << scalar("select coalesce(m_title, '') || '/' || coalesce(m_author, '') from marc where marc_rec_no = '" + recNo + "'");
    }
    EXPECT_EQ(shown, stored);
    // the load came after the list's own
    EXPECT_EQ(basBMFunc::FindMarcBrief(f->spdRet->text(frmCurLoca::ColMarcRecNo, 1)), basBMFunc::gudtMarcBrief.size() - 1);
}

// A filter box ticked while the list fills would open its panel over an enabled 查询: refused with a beep.
TEST_F(CurLoca, FilterBoxesTickedWhileTheListFillsAreRefused)
{
    open();
    QApplication::setActiveWindow(f);
    int beeps = -1;
    bool busy = false;
    QTimer::singleShot(0, f, [&] {
        // The state is read inside the timer because it is over once the click returns. The
        // starting value of -1 for the beeps makes the test fail if the timer did not run at all.
        busy = f->busy();
        const int before = platform::beepCount();
        // Eight pixels from the left lies on the tick mark itself. The second box is tried with
        // the space bar, so the refusal is tested for the mouse and for the keyboard.
        QTest::mouseClick(f->chkLocation, Qt::LeftButton, {}, QPoint(8, f->chkLocation->height() / 2));
        f->chkWkrno->setFocus();
        QTest::keyClick(f->chkWkrno, Qt::Key_Space);
        beeps = platform::beepCount() - before;
    });
    QTest::mouseClick(f->cmdSeek, Qt::LeftButton);
    EXPECT_TRUE(busy);
    EXPECT_EQ(beeps, 2);
    EXPECT_FALSE(f->chkLocation->isChecked() || f->chkWkrno->isChecked());
    EXPECT_TRUE(f->picLocation->isHidden() && f->picWorker->isHidden());
    EXPECT_TRUE(f->cmdSeek->isEnabled());
    // the boxes act again once the list is in
    testsupport::clickBox(f->chkLocation);
    EXPECT_FALSE(f->picLocation->isHidden());
    EXPECT_FALSE(f->cmdSeek->isEnabled());
}
