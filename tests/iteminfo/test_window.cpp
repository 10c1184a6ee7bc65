// The item window: opening on a record, the quick search into the title list, the tabs' dispatch,
// the date refresh, the backup switch and closing.
#include "imecommit.h"
#include "iteminfofixture.h"
#include "membernames.h"
#include "press.h"
#include "shownchoice.h"

#include "iteminfo/infocaptions.h"
#include "iteminfo/seams.h"
#include "platform/settingsstore.h"
#include "platform/sound.h"
#include "runtime/db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QClipboard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QRadioButton>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <libpq-fe.h>

using namespace iteminfo;
using testsupport::ItemInfoTest;

using ItemWindow = ItemInfoTest;

TEST_F(ItemWindow, OpensOnNoRecordOrOnAnUnknownOne)
{
    frmBookInfo *b = open();
    EXPECT_EQ(b->vsBookInfo->rows(), 1);
    EXPECT_EQ(b->tbsBookInfo->count(), 17);
    EXPECT_EQ(b->tbsBookInfo->currentIndex(), 0);
    EXPECT_EQ(b->vsInfo->rows(), 1);
    EXPECT_EQ(b->vsInfo->cols(), 15);  // the caption row of "基本信息"
    EXPECT_EQ(b->vsInfo->text(0, 1), QStringLiteral("索书号"));
    EXPECT_EQ(b->vsInfo->text(0, 0), QString());
    EXPECT_EQ(b->vsBook->text(1, 2), QString());
    EXPECT_EQ(b->vsBook->text(1, 1), QStringLiteral("题    名"));

    int loads = 0;
    Seams().Loaders.insert(QStringLiteral("BaseInfo"), [&loads](frmBookInfo *w) {
        ++loads;
        w->vsInfo->setRows(2);
        w->vsInfo->setText(1, 1, w->m_strMarcNo);
        return 0;
    });
    b = open(QStringLiteral("X-NOT-THERE"));
    ASSERT_EQ(b->vsBookInfo->rows(), 2);
    EXPECT_EQ(b->vsBookInfo->text(1, 0), QStringLiteral("1"));
    EXPECT_EQ(b->vsBookInfo->text(1, 11), QStringLiteral("X-NOT-THERE"));
    EXPECT_TRUE(b->vsBookInfo->colHidden(11));
    for (int c = 1; c <= 10; ++c)
        EXPECT_EQ(b->vsBookInfo->text(1, c), QString()) << c;
    EXPECT_EQ(b->tbsBookInfo->currentIndex(), 0);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(b->vsInfo->text(0, 0), QStringLiteral("1"));  // one data row
    EXPECT_EQ(b->vsInfo->text(1, 1), QStringLiteral("X-NOT-THERE"));
}

TEST_F(ItemWindow, EveryControlGoesByItsMembersName)
{
    frmBookInfo *b = open();
    testsupport::expectMembersNamed(
        b, {{b->tbStandard, "tbStandard"}, {b->cboQuickSearch, "cboQuickSearch"}, {b->txtQuickSearch, "txtQuickSearch"},
            {b->chkOnly, "chkOnly"},       {b->vsBook, "vsBook"},                 {b->vsBookInfo, "vsBookInfo"},
            {b->tbsBookInfo, "tbsBookInfo"}, {b->fraDate, "fraDate"},             {b->cboLend, "cboLend"},
            {b->dtpFrom, "dtpFrom"},       {b->dtpTo, "dtpTo"},                   {b->Label1, "Label1"},
            {b->cmdRefresh, "cmdRefresh"}, {b->cmdBak, "cmdBak"},                 {b->vsInfo, "vsInfo"},
            {b->vsItemInfo, "vsItemInfo"}, {b->txtMarc, "txtMarc"},               {b->optInfo[0], "optInfo"},
            {b->optInfo[1], "optInfo"}});
}

TEST_F(ItemWindow, ARecordFillsItsTitleRowAndCard)
{
    frmBookInfo *b = open(QStringLiteral("0000000001"));
    ASSERT_EQ(b->vsBookInfo->rows(), 2);
    const QueryResult m = check(QStringLiteral("select m_title, m_author, m_publisher, m_isbn, m_call_no from marc "
                                               "where marc_rec_no = '0000000001'"));
    EXPECT_EQ(b->vsBookInfo->text(1, 1), m.text(2, 0));
    EXPECT_EQ(b->vsBookInfo->text(1, 4), m.text(2, 3));
    EXPECT_EQ(b->vsBookInfo->text(1, 8), QStringLiteral("CN"));
    EXPECT_EQ(b->vsBookInfo->text(1, 10), QStringLiteral("已编"));
    EXPECT_EQ(b->vsBook->text(1, 2), m.text(2, 0));
    EXPECT_EQ(b->vsBook->text(3, 2), m.text(2, 1));
    EXPECT_EQ(b->vsBook->text(5, 2), m.text(2, 2));
    EXPECT_EQ(b->vsBook->text(3, 8), m.text(2, 4));
    EXPECT_EQ(b->vsBook->text(3, 7), QStringLiteral("索 书 号"));

    // Choosing the row shows the holdings tab.
    b->vsBookInfo->select(1, 1);
    b->vsBookInfo_Click();
    EXPECT_EQ(b->selectedKey(), QStringLiteral("CallNoInfo"));
    EXPECT_TRUE(b->vsInfo->isVisibleTo(b));
    b->vsBookInfo->select(0, 1);
    b->tbsBookInfo->setCurrentIndex(3);
    b->vsBookInfo_Click();  // the caption row is no record
    EXPECT_EQ(b->selectedKey(), QStringLiteral("LendHistory"));
}

TEST_F(ItemWindow, BarcodeSearchAppliesTheRulesAndListsTheTitles)
{
    frmBookInfo *b = open();
    basZE1Main::gintBookBar = 1;
    quickSearch(b, QStringLiteral("条码号"), QStringLiteral(" 10000001 "));
    EXPECT_EQ(b->txtQuickSearch->text(1, 1), QStringLiteral("1000000"));
    EXPECT_EQ(boxes(), "");
    EXPECT_EQ(titles(b), records(QStringLiteral("select marc_rec_no from indi_acct where bar_code like '1000000%'")));
    EXPECT_EQ(b->vsBookInfo->row(), 1);
    EXPECT_EQ(b->m_strMarcNo, b->vsBookInfo->text(1, 11));
    EXPECT_EQ(b->selectedKey(), QStringLiteral("CallNoInfo"));

    // Blanks only: nothing at all, not even a message.
    const int rows = b->vsBookInfo->rows();
    quickSearch(b, QStringLiteral("条码号"), QStringLiteral("   "));
    EXPECT_EQ(boxes(), "");
    // Another kind with an empty cell: "IBM001", the list kept.
    quickSearch(b, QStringLiteral("题名"), QString());
    EXPECT_EQ(testsupport::lastBoxText(), basLibCommon::GetMsgText(QStringLiteral("IBM001")));
    EXPECT_EQ(b->vsBookInfo->rows(), rows);
}

TEST_F(ItemWindow, StandardNumbersAndStopWordsFindTheirRecords)
{
    frmBookInfo *b = open();
    quickSearch(b, QStringLiteral("标准号"), QStringLiteral("7-80088-123-X"));
    EXPECT_EQ(titles(b), QSet<QString>{QStringLiteral("0000000001")});
    quickSearch(b, QStringLiteral("标准号"), QStringLiteral("9787301123459"));
    EXPECT_EQ(titles(b), QSet<QString>{QStringLiteral("0000000002")});
    quickSearch(b, QStringLiteral("题名"), QStringLiteral("a history of library science"));
    EXPECT_TRUE(titles(b).contains(QStringLiteral("0000000076")));
    // A quote reaches the server as text; "%" and "_" stay wildcards (what they find: test_badinput.cpp).
    quickSearch(b, QStringLiteral("财产号"), QStringLiteral("P0'0_0001%"));
    EXPECT_EQ(boxes().find("数据库"), std::string::npos) << boxes();
    EXPECT_EQ(b->txtQuickSearch->text(1, 1), QStringLiteral("P0'0_0001%"));
}

TEST_F(ItemWindow, KindChangeShowsTheCopyFilterOnlyForNumbersAndBarcodes)
{
    frmBookInfo *b = open();
    const struct {
        const char *kind;
        bool shown;
        const char *caption;
    } cases[] = {{"财产号", true, "仅显示本财产相关流通信息"},
                 {"题名", false, nullptr},
                 {"条码号", true, "仅显示本条码相关流通信息"},
                 {"索书号", false, nullptr}};
    for (const auto &c : cases) {
        chooseKind(b, QString::fromUtf8(c.kind));
        EXPECT_EQ(!b->chkOnly->isHidden(), c.shown) << c.kind;
        if (c.caption)
            EXPECT_EQ(b->chkOnly->text(), QString::fromUtf8(c.caption));
    }
    // "查询" with an empty cell opens the MARC-number dialog.
    platform::seam::clear();
    b->setQuickText(QString());
    b->tbStandard_ButtonClick(QStringLiteral("Search"));
    EXPECT_TRUE(platform::seam::shownDialogs().contains(QStringLiteral("frmMarcNoSeek")));
}

// Tab or Shift+Tab into the quick-search cell opens its editor on the text, so Return searches it.
TEST_F(ItemWindow, TabIntoTheQuickSearchCellOpensItsEditorAndReturnSearches)
{
    frmBookInfo *b = open();
    b->show();
    b->activateWindow();
    QApplication::processEvents();
    chooseKind(b, QStringLiteral("条码号"));
    b->setQuickText(QStringLiteral("10000001"));
    QApplication::processEvents();
    const auto editorHasFocus = [b] {
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return editor && b->txtQuickSearch->isAncestorOf(editor) && editor->selectedText() == QLatin1String("10000001");
    };

    b->cboQuickSearch->setFocus();
    QTest::keyClick(b->cboQuickSearch, Qt::Key_Tab);
    ASSERT_TRUE(editorHasFocus()) << QApplication::focusWidget()->metaObject()->className();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(boxes(), "");
    EXPECT_EQ(titles(b), records(QStringLiteral("select marc_rec_no from indi_acct where bar_code like '10000001%'")));

    b->chkOnly->setFocus();
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(editorHasFocus());
    // One Tab leaves the cell forward, as in the other one-cell grids.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), b->chkOnly);
    // Shift+Tab out of the cell reaches the kind list before it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_TRUE(editorHasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), b->cboQuickSearch);
}

TEST_F(ItemWindow, SavedKindIsRestoredAndABadPositionSelectsTheFirst)
{
    const struct {
        const char *saved;
        int expected;
    } cases[] = {{"4", 4}, {"-1", 0}, {"9", 0}, {"8", 0}, {"x", 0}};
    for (const auto &c : cases) {
        platform::SaveSetting(QStringLiteral("zovi"), QStringLiteral("Settings"), QStringLiteral("QuickList"),
                              QString::fromLatin1(c.saved));
        frmBookInfo *b = open();
        EXPECT_EQ(b->cboQuickSearch->currentIndex(), c.expected) << c.saved;
    }
    frmBookInfo *b = open();
    b->cboQuickSearch->setCurrentIndex(6);
    b->close();
    QApplication::processEvents();
    EXPECT_EQ(platform::GetSetting(QStringLiteral("zovi"), QStringLiteral("Settings"), QStringLiteral("QuickList")),
              QStringLiteral("6"));
}

TEST_F(ItemWindow, AnEmptyKindFileLeavesNoKindAndSearchesFindNothing)
{
    QFile ini(home() + QStringLiteral("/CFG/BM/BaseParam/BM_MarcIDX.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.close();
    ASSERT_EQ(basLTFunc::LoadBookIni(), 0);
    frmBookInfo *b = open();
    EXPECT_EQ(b->cboQuickSearch->count(), 0);
    b->setQuickText(QStringLiteral("10000001"));
    b->txtQuickSearch_KeyPress(13);
    EXPECT_EQ(testsupport::lastBoxText(), basLibCommon::GetMsgText(QStringLiteral("IBM001")));
    EXPECT_EQ(b->vsBookInfo->rows(), 1);
}

TEST_F(ItemWindow, DateRefreshHidesRowsOutsideTheRange)
{
    Seams().Loaders.insert(QStringLiteral("LendHistory"), [](frmBookInfo *w) {
        const char *dates[][2] = {{"2026-01-10 10:00:00", "2026-02-01 10:00:00"},
                                  {"2025-06-30 09:00:00", "2026-01-05 10:00:00"},
                                  {"", "2026-01-20 10:00:00"},
                                  {"2026-03-01 10:00:00", ""}};
        for (const auto &d : dates) {
            const int r = w->vsInfo->rows();
            w->vsInfo->setRows(r + 1);
            w->vsInfo->setText(r, 9, QString::fromLatin1(d[0]));
            w->vsInfo->setText(r, 10, QString::fromLatin1(d[1]));
        }
        return 0;
    });
    int backups = 0;
    Seams().Loaders.insert(QStringLiteral("LendHistoryBak"), [&backups](frmBookInfo *) { return ++backups; });
    frmBookInfo *b = open(QStringLiteral("0000000001"));
    b->tbsBookInfo->setCurrentIndex(3);
    ASSERT_EQ(b->vsInfo->rows(), 5);
    EXPECT_TRUE(b->fraDate->isVisibleTo(b));
    EXPECT_EQ(b->vsInfo->text(0, 0), QStringLiteral("4"));

    b->dtpFrom->setDate(QDate(2026, 1, 1));
    b->dtpTo->setDate(QDate(2026, 1, 31));
    b->cmdRefresh_Click();
    EXPECT_EQ((QVector<bool>{b->vsInfo->rowHidden(1), b->vsInfo->rowHidden(2), b->vsInfo->rowHidden(3),
                             b->vsInfo->rowHidden(4)}),
              (QVector<bool>{false, true, true, true}));
    EXPECT_EQ(b->vsInfo->text(0, 0), QStringLiteral("1"));
    b->cboLend->setCurrentIndex(1);  // by return date
    b->cmdRefresh_Click();
    EXPECT_EQ((QVector<bool>{b->vsInfo->rowHidden(1), b->vsInfo->rowHidden(2), b->vsInfo->rowHidden(3),
                             b->vsInfo->rowHidden(4)}),
              (QVector<bool>{true, false, false, true}));
    EXPECT_EQ(b->vsInfo->text(0, 0), QStringLiteral("2"));

    // The backup history is appended once per record until the next dispatch.
    b->vsInfo_KeyUp(45);
    b->vsInfo_KeyUp(45);
    b->BakSwitch();
    EXPECT_EQ(backups, 1);
    b->tbsBookInfo_Click();
    b->tbsBookInfo_KeyUp(45);
    EXPECT_EQ(backups, 2);
    b->tbsBookInfo->setCurrentIndex(2);
    b->tbsBookInfo_KeyUp(45);  // the key acts on the loan history tab only
    EXPECT_EQ(backups, 2);
}

TEST_F(ItemWindow, InsertAfterAMouseClickOnTheHistoryTabAddsTheBackupRowsOnce)
{
    int backups = 0;
    Seams().Loaders.insert(QStringLiteral("LendHistoryBak"), [&backups](frmBookInfo *) { return ++backups; });
    frmBookInfo *b = open(QStringLiteral("0000000001"));
    b->show();
    QApplication::setActiveWindow(b);
    QApplication::processEvents();
    QTest::mouseClick(b->tbsBookInfo, Qt::LeftButton, {}, b->tbsBookInfo->tabRect(3).center());
    ASSERT_EQ(b->selectedKey(), QStringLiteral("LendHistory"));
    ASSERT_EQ(QApplication::focusWidget(), b->tbsBookInfo);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    EXPECT_EQ(backups, 1);
}

// A tab's loader runs under the hourglass, and the pointer comes back after it.
TEST_F(ItemWindow, TabLoadsShowTheHourglass)
{
    QStringList seen;
    Seams().Loaders.insert(QStringLiteral("LendInfo"), [&seen](frmBookInfo *) {
        const QCursor *c = QApplication::overrideCursor();
        seen << (c && c->shape() == Qt::WaitCursor ? QStringLiteral("hourglass") : QStringLiteral("none"));
        return 0;
    });
    frmBookInfo *b = open(QStringLiteral("0000000001"));
    b->selectTab(3);
    EXPECT_EQ(seen, QStringList{QStringLiteral("hourglass")});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Staff walk the title list with the arrow keys: each record comes onto the holdings tab in turn.
TEST_F(ItemWindow, ArrowKeysInTheTitleListShowEachRecord)
{
    frmBookInfo *b = open();
    QueryResult list(3, 1);
    for (int i = 0; i < 3; ++i)
        list.set(i + 2, 0, QStringLiteral("000000000%1").arg(i + 1));
    basBMFunc::gvarMarcNoList = list;
    b->vsBookInfo->setRows(1);
    b->frmBookInfoSet();
    b->show();
    QApplication::setActiveWindow(b);
    QApplication::processEvents();
    ASSERT_EQ(b->m_strMarcNo, QStringLiteral("0000000001"));
    b->selectTab(4);
    b->vsBookInfo->setFocus();
    QWidget *view = QApplication::focusWidget();
    ASSERT_TRUE(view && b->vsBookInfo->isAncestorOf(view));
    const struct {
        Qt::Key key;
        const char *record;
    } steps[] = {{Qt::Key_Down, "0000000002"}, {Qt::Key_Down, "0000000003"}, {Qt::Key_Up, "0000000002"}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.record);
        QTest::keyClick(view, s.key);
        EXPECT_EQ(b->m_strMarcNo, QLatin1String(s.record));
        EXPECT_EQ(b->selectedKey(), QStringLiteral("CallNoInfo"));
    }
}

namespace {
// Every cell of a grid, row after row: what it shows and what 打印 prints of it.
QStringList gridTexts(const controls::FlexGrid *g)
{
    QStringList out;
    for (int r = 0; r < g->rows(); ++r)
        for (int c = 0; c < g->cols(); ++c)
            out << g->text(r, c);
    return out;
}
}

// What is typed into the title list (a row number, a letter, a character of a title, a scan, an input
// method's word) moves no highlight: the row shown chosen stays the record the card, the tabs and 打印
// show, and the arrow keys still go on from it.
TEST_F(ItemWindow, TypingIntoTheTitleListLeavesTheRecordShownChosen)
{
    frmBookInfo *b = open();
    b->show();
    QApplication::setActiveWindow(b);
    QApplication::processEvents();
    quickSearch(b, QStringLiteral("索书号"), QStringLiteral("U4/"));
    controls::FlexGrid *g = b->vsBookInfo;
    ASSERT_GE(g->rows(), 11);
    QTableView *view = g->view();
    const QString first = g->text(1, 11);
    // a title of another row that begins with another character than the first row's
    int other = 2;
    while (other < g->rows() && g->text(other, 1).left(1) == g->text(1, 1).left(1))
        ++other;
    ASSERT_LT(other, g->rows());
    const QString otherTitle = g->text(other, 1);
    const struct {
        const char *how;
        int col;  // the cell of the first row clicked before typing
        QString keys;
        bool enter;
        QString imeWord;
    } cases[] = {
        {"a row number", 0, QStringLiteral("3"), false, {}},
        {"a letter in the call numbers", 9, QStringLiteral("u"), false, {}},
        {"a title's character", 1, otherTitle.left(1), false, {}},
        {"a barcode scanned", 0, QStringLiteral("10000002"), true, {}},
        {"an input method's word", 1, {}, false, otherTitle.left(2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        testsupport::clickCell(*g, 1, c.col);
        ASSERT_EQ(b->m_strMarcNo, first);
        const QStringList card = gridTexts(b->vsBook), shown = gridTexts(b->vsInfo);
        const QString tab = b->selectedKey();
        testsupport::typeIntoList(view, c.keys, c.enter, c.imeWord);
        EXPECT_EQ(g->row(), 1);
        EXPECT_EQ(testsupport::shownChosenRowsBesideFocus(*g), QList<int>{1});
        EXPECT_EQ(b->m_strMarcNo, first);
        EXPECT_EQ(gridTexts(b->vsBook), card);
        EXPECT_EQ(b->selectedKey(), tab);
        EXPECT_EQ(gridTexts(b->vsInfo), shown);
    }
    // the keys that move the row go on from the record shown
    testsupport::keyOnList(view, Qt::Key_Down);
    EXPECT_EQ(b->m_strMarcNo, g->text(2, 11));
    EXPECT_EQ(testsupport::shownChosenRowsBesideFocus(*g), QList<int>{2});
}

// A tab row too long for the window scrolls with arrows of its own; Tab and Shift+Tab pass them by.
TEST_F(ItemWindow, TabFromTheTabStripGoesToTheDateRowUnderIt)
{
    frmBookInfo *b = open(QStringLiteral("0000000001"));
    b->resize(500, b->height());
    b->show();
    QApplication::setActiveWindow(b);
    QApplication::processEvents();
    b->selectTab(4);
    ASSERT_EQ(b->selectedKey(), QStringLiteral("LendHistory"));
    b->tbsBookInfo->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), b->cboLend);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), b->tbsBookInfo);
}

TEST_F(ItemWindow, ClosingDuringALongFillStopsIt)
{
    frmBookInfo *b = open();
    QueryResult list(5000, 1);
    for (int i = 0; i < 5000; ++i)
        list.set(i + 2, 0, QStringLiteral("R%1").arg(i));
    basBMFunc::gvarMarcNoList = list;
    int seen = 0;
    QTimer::singleShot(0, b, [b, &seen] {
        seen = b->vsBookInfo->rows();
        b->close();
    });
    QPointer<frmBookInfo> watch(b);
    b->vsBookInfo->setRows(1);
    b->frmBookInfoSet();
    EXPECT_GT(seen, 0);
    if (watch)
        EXPECT_LT(watch->vsBookInfo->rows(), 5001);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_FALSE(frmBookInfo::exists());
    // A second Enter while a fill runs is ignored with a beep.
    frmBookInfo *again = open();
    basBMFunc::gvarMarcNoList = list;
    int beeps = -1;
    QTimer::singleShot(0, again, [again, &beeps] {
        const int before = platform::beepCount();
        again->txtQuickSearch_KeyPress(13);
        beeps = platform::beepCount() - before;
        again->close();
    });
    again->frmBookInfoSet();
    EXPECT_EQ(beeps, 1);
}

TEST_F(ItemWindow, ALostConnectionDuringASearchIsReportedAndTheWindowStaysUsable)
{
    frmBookInfo *b = open();
    quickSearch(b, QStringLiteral("索书号"), QStringLiteral("U4/"));
    const QSet<QString> before = titles(b);
    ASSERT_FALSE(before.isEmpty());
    exec(QStringLiteral("select pg_terminate_backend(%1)").arg(PQbackendPID(basLibCommon::RawConnection())));
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);  // reconnect
    quickSearch(b, QStringLiteral("索书号"), QStringLiteral("R2/"));
    const QStringList texts = testsupport::boxTexts();
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts.first(), QStringLiteral("网络非正常中断，重新连接数据库？"));
    EXPECT_EQ(texts.last(), basLibCommon::GetMsgText(QStringLiteral("IBM001")));
    EXPECT_EQ(titles(b), before);
    quickSearch(b, QStringLiteral("索书号"), QStringLiteral("R2/"));
    EXPECT_EQ(titles(b), records(QStringLiteral("select marc_rec_no from call_no_lst where call_no like 'R2/%'")));
}

// Staff scan a copy, click 查询 to search it again, and scan the next copy: the click leaves the focus
// in the cell, and the next scan replaces the code searched.
TEST_F(ItemWindow, AClickOnSearchThenAScanSearchesTheCodeScanned)
{
    frmBookInfo *b = open();
    b->show();
    QApplication::setActiveWindow(b);
    QApplication::processEvents();
    chooseKind(b, QStringLiteral("条码号"));
    QApplication::processEvents();
    QWidget *cell = QApplication::focusWidget();
    ASSERT_TRUE(cell && b->txtQuickSearch->isAncestorOf(cell));
    QTest::keyClicks(cell, QStringLiteral("10000090"));
    QTest::keyClick(cell, Qt::Key_Return);
    QApplication::processEvents();
    const QSet<QString> first = records(QStringLiteral("select marc_rec_no from item where bar_code like '10000090%'"));
    ASSERT_EQ(titles(b), first);

    testsupport::clickThenScan(b->tbSearch, QStringLiteral("10000304"));
    EXPECT_EQ(boxes(), "");
    EXPECT_EQ(b->txtQuickSearch->text(1, 1), QStringLiteral("10000304"));
    const QSet<QString> next = records(QStringLiteral("select marc_rec_no from item where bar_code like '10000304%'"));
    ASSERT_NE(next, first);
    EXPECT_EQ(titles(b), next);
    // and once more by the same click: the cell's code is searched again, the scan after it replaces it
    testsupport::clickThenScan(b->tbSearch, QStringLiteral("10000090"));
    EXPECT_EQ(titles(b), first);
}

// The MARC tab shows the whole record: its one text row is as high as the grid wherever the layout
// puts it, at its first showing and after a resize, a field wider than the tab wraps, and a record
// taller than the tab scrolls to its last line.
TEST_F(ItemWindow, TheMarcTabShowsTheWholeRecordThroughEveryResize)
{
    frmBookInfo *b = open(QStringLiteral("0000900001"));
    b->resize(900, 700);
    b->show();
    QApplication::setActiveWindow(b);
    QApplication::processEvents();
    const int marcTab = 13 - 1;
    ASSERT_EQ(b->tbsBookInfo->tabData(marcTab).toString(), QStringLiteral("MarcInfo"));
    QTest::mouseClick(b->tbsBookInfo, Qt::LeftButton, {}, b->tbsBookInfo->tabRect(marcTab).center());
    QApplication::processEvents();
    ASSERT_TRUE(b->txtMarc->isVisible());
    const QString text = b->txtMarc->text(1, 1);
    ASSERT_TRUE(text.contains(QStringLiteral("\r\n701 ")));
    QTableView *view = b->txtMarc->view();
    const auto wholeRecordReached = [&] {
        const int rowPx = controls::twipsToPx(b->txtMarc->rowHeight(1));
        const QFontMetrics metrics(b->txtMarc->shownFont(1, 1));
        const int needed = metrics.boundingRect(QRect(0, 0, view->viewport()->width(), 1 << 24), Qt::TextWordWrap, text).height();
        SCOPED_TRACE(testing::Message() << rowPx << " px row, " << needed << " px text, grid " << b->txtMarc->height()
                                        << " px, scroll range " << view->verticalScrollBar()->maximum());
        EXPECT_GE(rowPx, b->txtMarc->height() - 2) << "the row is shorter than the grid";
        EXPECT_GE(rowPx, needed) << "the row cuts the record";
        EXPECT_GE(view->verticalScrollBar()->maximum() + view->viewport()->height(), rowPx - 2)
            << "the scroll bar does not reach the record's end";
    };
    EXPECT_GT(b->txtMarc->height(), 200);
    wholeRecordReached();
    b->resize(1000, 900);
    QApplication::processEvents();
    wholeRecordReached();
}

// A click on the MARC record opens it read-only over the cell, its lines as the cell shows them: a
// field is selected by the keys and copied; nothing typed changes it, and Escape gives the cell back.
TEST_F(ItemWindow, AClickOnTheMarcRecordOpensItLineByLineToCopyAField)
{
    frmBookInfo *b = open(QStringLiteral("0000900001"));
    b->resize(900, 700);
    b->show();
    QApplication::setActiveWindow(b);
    QApplication::processEvents();
    const int marcTab = 13 - 1;
    QTest::mouseClick(b->tbsBookInfo, Qt::LeftButton, {}, b->tbsBookInfo->tabRect(marcTab).center());
    QApplication::processEvents();
    const QString record = b->txtMarc->text(1, 1);
    const QStringList lines = record.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 5);
    QWidget *cell = b->txtMarc->view()->viewport();
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(40, 10));
    QApplication::processEvents();
    auto *editor = b->findChild<QTextEdit *>(QStringLiteral("txtMarcEdit"));
    ASSERT_TRUE(editor && editor->isVisible()) << "no record editor opened by the click";
    for (const QLineEdit *line : b->txtMarc->findChildren<QLineEdit *>())
        EXPECT_FALSE(line->isVisible()) << "a one-line editor over the record";
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_EQ(editor->geometry(), b->txtMarc->rect());
    EXPECT_EQ(editor->font().family(), b->txtMarc->shownFont(1, 1).family());
    EXPECT_EQ(editor->font().pointSizeF(), b->txtMarc->shownFont(1, 1).pointSizeF());
    EXPECT_EQ(editor->toPlainText().split(u'\n', Qt::SkipEmptyParts), lines) << "one line a field";
    EXPECT_EQ(QApplication::focusWidget(), editor);
    // the second field, chosen with a click and the keys, and copied
    const QTextBlock second = editor->document()->findBlockByNumber(1);
    QTextCursor at(second);
    const QPoint onIt = editor->cursorRect(at).center() + QPoint(20, 0);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, onIt);
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier);
    QApplication::clipboard()->clear();
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), lines.at(1));
    QTest::keyClicks(editor, QStringLiteral("x1"));
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(editor->toPlainText().split(u'\n', Qt::SkipEmptyParts), lines);
    EXPECT_EQ(b->txtMarc->text(1, 1), record);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(b->txtMarc->text(1, 1), record);
    // opened again, then another tab: it goes with the record's tab
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(40, 10));
    ASSERT_TRUE(editor->isVisible());
    QTest::mouseClick(b->tbsBookInfo, Qt::LeftButton, {}, b->tbsBookInfo->tabRect(0).center());
    QApplication::processEvents();
    EXPECT_FALSE(editor->isVisibleTo(b));
}

// A click on the tab already in front loads it again (the record may have changed meanwhile); while a
// fill of the window runs it beeps and loads nothing.
TEST_F(ItemWindow, AClickOnTheTabInFrontLoadsItAgain)
{
    int loads = 0;
    Seams().Loaders.insert(QStringLiteral("MarcInfo"), [&loads](frmBookInfo *) { return ++loads; });
    frmBookInfo *b = open(QStringLiteral("0000000001"));
    b->show();
    QApplication::setActiveWindow(b);
    QApplication::processEvents();
    // the strip may scroll to show the tab chosen: its place is taken at each click
    QTest::mouseClick(b->tbsBookInfo, Qt::LeftButton, {}, b->tbsBookInfo->tabRect(13 - 1).center());
    ASSERT_EQ(b->selectedKey(), QStringLiteral("MarcInfo"));
    EXPECT_EQ(loads, 1);
    QTest::mouseClick(b->tbsBookInfo, Qt::LeftButton, {}, b->tbsBookInfo->tabRect(13 - 1).center());
    EXPECT_EQ(loads, 2);
}
