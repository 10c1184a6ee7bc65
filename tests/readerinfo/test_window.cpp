// The reader window: the seeded reader, the list of readers found, the card, the universal-card link,
// the tab dispatch with its date ranges, the backup switch, the lookup box, printing and closing.
#include "imecommit.h"
#include "membernames.h"
#include "platformqueue.h"
#include "keyentry.h"
#include "press.h"
#include "readerinfofixture.h"
#include "shownchoice.h"
#include "triplog.h"

#include "desk/upcalls.h"
#include "platform/sound.h"
#include "readerid/cardmailbox.h"
#include "readerid/seams.h"
#include "readerinfo/frmRedrSearch.h"
#include "controls/spreadsheet.h"
#include "readerinfo/readercaptions.h"
#include "readerinfo/seams.h"
#include "runtime/CSharedString.h"
#include "runtime/MessageCom.h"

#include "runtime/basLibCommon.h"
#include "runtime/printtable.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QTableView>
#include <QToolBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <libpq-fe.h>
#include <unistd.h>

using namespace readerinfo;
using testsupport::ReaderInfoTest;

using ReaderWindow = ReaderInfoTest;

namespace {
// Readers Z000001..Z000300 with valid cards ZC000001..: enough that a list fill lets events run.
QStringList threeHundredReaders()
{
    // Both statements number their rows from the same series, so g = 7 gives reader Z000007
    // holding card ZC000007. The two ranges must stay equal, and the Z prefix apart from the
    // seeded D readers, because callers look up "Z" and expect exactly 300 rows.
    return {QStringLiteral("insert into reader (cert_id, name, redr_type_code, lend_grd) "
                           "select 'Z' || lpad(g::text, 6, '0'), '赵' || g, '01', '2' from generate_series(1, 300) g"),
            QStringLiteral("insert into reader_cert (redr_cert_id, cert_id, cert_flag) "
                           "select 'ZC' || lpad(g::text, 6, '0'), 'Z' || lpad(g::text, 6, '0'), '1' "
                           "from generate_series(1, 300) g")};
}

// A loader that writes the reader it was called for into as many rows as asked.
TabLoader rowsOf(int n, QStringList *calls = nullptr)
{
    // The row count is copied into the loader but the list of calls is held by pointer, so a
    // test's QStringList must live as long as the loader can still be called.
    return [n, calls](frmRedrInfo *w) {
        if (calls)
            *calls << w->m_strCertId;
        // Row 0 holds the captions, so n readers need n + 1 rows; with n = 0 the loop writes
        // nothing and only the captions remain.
        w->vsInfo->setRows(n + 1);
        for (int r = 1; r <= n; ++r)
            w->vsInfo->setText(r, 1, w->m_strCertId);
        return 0;
    };
}
}

TEST_F(ReaderWindow, OpensOnTheSeededReaderWithItsCurrentCardAndLoans)
{
    QStringList loads;
    // The loader has to be in place before the window opens, because opening on a reader already
    // loads the LendInfo tab.
    Seams().Loaders.insert(QStringLiteral("LendInfo"), rowsOf(2, &loads));
    frmRedrInfo *w = open(QStringLiteral("D0005"));  // a lost card and a newer valid one
    EXPECT_EQ(w->windowTitle(), QStringLiteral("读者信息查询"));
    ASSERT_EQ(w->vsRedrInfo()->rows(), 2);
    // The id card number is read only for its length: both the list and the card must show one
    // asterisk per character and never the number itself.
    const QString idCard = scalar(QStringLiteral("select id_card from reader where cert_id = 'D0005'"));
    EXPECT_EQ(w->vsRedrInfo()->text(1, 1), QStringLiteral("R9000005"));
    EXPECT_EQ(w->vsRedrInfo()->text(1, 2), QStringLiteral("D0005"));
    EXPECT_EQ(w->vsRedrInfo()->text(1, 4), QString(idCard.size(), QLatin1Char('*')));
    EXPECT_TRUE(w->vsRedrInfo()->colHidden(11));
    EXPECT_EQ(w->vsRedr->text(1, 2), QStringLiteral("R9000005"));
    EXPECT_EQ(w->vsRedr->text(3, 2), QStringLiteral("D0005"));
    EXPECT_EQ(w->vsRedr->text(5, 2), QString(idCard.size(), QLatin1Char('*')));
    EXPECT_EQ(w->vsRedr->text(3, 8), scalar(QStringLiteral("select dep_name from department where dep_id = "
                                                           "(select r_dep_id from reader where cert_id = 'D0005')")));
    EXPECT_EQ(w->selectedKey(), QStringLiteral("LendInfo"));
    EXPECT_EQ(loads, QStringList{QStringLiteral("D0005")});
    // Cell (0, 0) carries the count of data rows, here the 2 written by the loader. With no rows
    // it is left blank rather than showing 0, as the empty window below checks.
    EXPECT_EQ(w->vsInfo->text(0, 0), QStringLiteral("2"));
    // The kinds carry the demo installation's captions of the fields they search.
    QStringList kinds;
    for (int i = 0; i < w->cboQuery->count(); ++i)
        kinds << w->cboQuery->itemText(i);
    EXPECT_EQ(kinds, (QStringList{"借书证号", "证件号", "身份证号", "姓名", "其他编号"}));
    EXPECT_EQ(w->cboQuery->currentIndex(), 0);

    // No reader: captions only, and printing does nothing.
    w = open();
    EXPECT_EQ(w->vsRedrInfo()->rows(), 1);
    EXPECT_EQ(w->vsInfo->rows(), 1);
    EXPECT_EQ(w->vsInfo->text(0, 0), QString());
    // Still the one call made for D0005: a window without a reader selects no data to load, so no
    // loader runs.
    EXPECT_EQ(loads.size(), 1);
    w->PrintInfo();
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
}

TEST_F(ReaderWindow, EveryControlGoesByItsMembersName)
{
    frmRedrInfo *w = open();
    // Each pair holds a control and the member name it must answer to. Elements of a control array
    // share the array's name, which is why optSel[0] and optSel[5] are both expected as optSel
    // further down.
    testsupport::expectMembersNamed(
        w, {{w->tbStandard, "tbStandard"}, {w->cboQuery, "cboQuery"}, {w->txtQuery, "txtQuery"},
            {w->vsRedr, "vsRedr"},         {w->imgRedr, "imgRedr"},   {w->vsRedrInfo(), "vsRedrInfo"},
            {w->tbsRedrInfo, "tbsRedrInfo"}, {w->fraDate, "fraDate"}, {w->cboLend, "cboLend"},
            {w->dtpFrom, "dtpFrom"},       {w->dtpTo, "dtpTo"},       {w->cmdRefresh, "cmdRefresh"},
            {w->cmdBak, "cmdBak"},         {w->vsInfo, "vsInfo"}});
    // the batch search it opens
    frmRedrSearch *s = frmRedrSearch::instance();
    testsupport::expectMembersNamed(
        s, {{s->optSel[0], "optSel"},  {s->optSel[5], "optSel"},       {s->optOut[0], "optOut"},
            {s->optOut[1], "optOut"},  {s->optFrontMatch, "optFrontMatch"}, {s->optAllMatch, "optAllMatch"},
            {s->txtFrom, "txtFrom"},   {s->txtTo, "txtTo"},            {s->txtFromDate, "txtFromDate"},
            {s->txtToDate, "txtToDate"}, {s->spdRedrQuery, "spdRedrQuery"}, {s->spdQueryResult, "spdQueryResult"}});
    // The batch search is a single shared instance, so it is unloaded here and does not stay open
    // after the test.
    frmRedrSearch::unload();
}

TEST_F(ReaderWindow, SeveralFoundFillTheListAndAClickShowsAnotherWithoutChangingIt)
{
    QStringList loads;
    Seams().Loaders.insert(QStringLiteral("LendInfo"), rowsOf(1, &loads));
    frmRedrInfo *w = open();
    // The surname comes from the data instead of being written out, so the test follows the seed.
    // The expected list is read in cert_id order, which is also the order the window has to list
    // its readers in.
    const QString surname = scalar(QStringLiteral("select left(name, 1) from reader where cert_id = 'D0001'"));
    const QStringList expected =
        column(QStringLiteral("select cert_id from reader where substr(name, 1, 1) = '%1' order by cert_id").arg(surname));
    // Row 3 is clicked later and stands for expected[2], since row 0 is the caption; fewer than
    // three readers would make that index invalid.
    ASSERT_GE(expected.size(), 3);
    lookup(w, 3, surname);
    EXPECT_EQ(listed(w), expected);
    EXPECT_EQ(w->vsRedr->text(3, 2), expected[0]);
    EXPECT_EQ(loads.last(), expected[0]);
    EXPECT_EQ(w->selectedKey(), QStringLiteral("LendInfo"));

    // Moving to the first tab beforehand makes the return to LendInfo visible: choosing a reader
    // must bring that tab to the front and load it for the new reader.
    w->tbsRedrInfo->setCurrentIndex(0);
    w->vsRedrInfo()->select(3, 1);
    w->vsRedrInfo_Click();
    EXPECT_EQ(w->vsRedr->text(3, 2), expected[2]);
    EXPECT_EQ(w->vsRedr->text(1, 5), scalar(QStringLiteral("select name from reader where cert_id = '%1'").arg(expected[2])));
    EXPECT_EQ(listed(w), expected);
    EXPECT_EQ(w->selectedKey(), QStringLiteral("LendInfo"));
    EXPECT_EQ(loads.last(), expected[2]);
    // Choosing a row in the list must leave no reader id behind in this global.
    EXPECT_EQ(basZE1Main::gstrSeekCertId, QString());
}

// A click on the list's caption chooses no reader: the one shown stays, and so does the tab in front.
TEST_F(ReaderWindow, AClickOnTheListsCaptionShowsNoReader)
{
    QStringList loads;
    Seams().Loaders.insert(QStringLiteral("LendInfo"), rowsOf(1, &loads));
    frmRedrInfo *w = open();
    // The window must be shown, because the clicks below are real mouse events aimed at cell
    // rectangles that exist only once the view is laid out.
    w->show();
    const QString surname = scalar(QStringLiteral("select left(name, 1) from reader where cert_id = 'D0001'"));
    lookup(w, 3, surname);
    const QStringList found = listed(w);
    ASSERT_GE(found.size(), 3);
    controls::FlexGrid *list = w->vsRedrInfo();
    // The caption is row 0 of the view's own model, so the same helper can click a reader (row 3)
    // and the caption (row 0) and the two cases differ in nothing but the row.
    const auto click = [list](int row) {
        QTableView *v = list->view();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(row, 2)).center());
    };
    click(3);
    ASSERT_EQ(w->vsRedr->text(3, 2), found[2]);
    // Leaving LendInfo first means that a click wrongly taken as a choice would show twice: the
    // tab would jump back to LendInfo and the loader would be called once more.
    w->tbsRedrInfo->setCurrentIndex(0);
    const QString tab = w->selectedKey();
    ASSERT_NE(tab, QStringLiteral("LendInfo"));
    const qsizetype loaded = loads.size();

    click(0);
    EXPECT_EQ(w->vsRedr->text(3, 2), found[2]);
    EXPECT_EQ(w->selectedKey(), tab);
    EXPECT_EQ(loads.size(), loaded) << loads.join(u',').toStdString();
    EXPECT_EQ(listed(w), found);
}

TEST_F(ReaderWindow, LookupBoxTrimsUpperCasesAndSelects)
{
    frmRedrInfo *w = open();
    // Kind 1 is the second entry of the kind list and searches by cert_id. The blanks go and the
    // letters are raised, so " d0001 " is searched as D0001, and the box then shows that text
    // fully selected, ready to be overtyped.
    lookup(w, 1, QStringLiteral(" d0001 "));
    EXPECT_EQ(listed(w), QStringList{QStringLiteral("D0001")});
    EXPECT_EQ(w->txtQuery->text(), QStringLiteral("D0001"));
    EXPECT_EQ(w->txtQuery->selectedText(), QStringLiteral("D0001"));
    EXPECT_EQ(w->lastQuery(), QStringLiteral("D0001"));

    // Nothing found: the list stays; a blank box does nothing.
    lookup(w, 1, QStringLiteral("NOBODY"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("没有找到该读者!")});
    EXPECT_EQ(listed(w), QStringList{QStringLiteral("D0001")});
    lookup(w, 1, QStringLiteral("   "));
    // Boxes accumulate in the log, so a count still at 1 means the blank lookup added no message
    // to the earlier not-found one.
    EXPECT_EQ(testsupport::boxTexts().size(), 1);

    // Choosing a kind empties the box.
    w->txtQuery->setText(QStringLiteral("X"));
    w->cboQuery->setCurrentIndex(2);
    EXPECT_EQ(w->txtQuery->text(), QString());
    EXPECT_EQ(w->lastQuery(), QString());

    // The barcode kind after the read rule: its result is what is searched.
    basLTFunc::gintBarReadRuleUsed = 1;
    basLTFunc::gblnBarReadRuleType = true;
    basLTFunc::gvarBarReadRule = {basLTFunc::BarReadSegment{QStringLiteral("1"), QStringLiteral("8")}};
    lookup(w, 0, QStringLiteral("r0000002xyz"));
    EXPECT_EQ(listed(w), QStringList{QStringLiteral("D0002")});
}

TEST_F(ReaderWindow, VirtualCardGoesThroughTheMailbox)
{
    // The process id in the mailbox name keeps test processes running at the same time from
    // reading each other's answers.
    readerid::OpenCardMailbox(MessageCom::gobjCardMailbox, QStringLiteral("RedrCardFineRI%1").arg(::getpid()));
    basZE1Main::gstrQrType = QStringLiteral("2");
    basZE1Main::gstrQrAddr = QStringLiteral("newcap");
    basZE1Main::gintCard = 1;
    QString answer;
    int waits = 0;
    // The wait between two polls is replaced by this function, which plays the decoding partner:
    // it counts the polls and, when an answer is set, puts it into the mailbox for the next look.
    // An empty answer leaves the mailbox alone, which is how the timeout is produced.
    readerid::Seams().CardMailboxWait = [&] {
        ++waits;
        if (!answer.isEmpty())
            MessageCom::gobjCardMailbox.setItem(answer);
    };
    frmRedrInfo *w = open();
    // Seventeen characters, the length that sends the text through the mailbox; the last case
    // shows that sixteen do not.
    const QString card17 = QStringLiteral("R000000300000000X");

    // An answer is a five-character code followed by its content. CS801 brings the decoded card,
    // so R0000004 replaces the raw text in the box and is searched; CS804 below brings the reason
    // for a failure, which goes into the message instead.
    answer = QStringLiteral("CS801R0000004");
    lookup(w, 0, card17);
    EXPECT_EQ(listed(w), QStringList{QStringLiteral("D0004")});
    EXPECT_EQ(w->txtQuery->text(), QStringLiteral("R0000004"));

    answer = QStringLiteral("CS804卡已注销");
    // The message log is emptied before each failing lookup so that the comparison sees only that
    // lookup's boxes.
    platform::seam::clear();
    lookup(w, 0, card17);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("虚拟卡解码失败：卡已注销")});
    EXPECT_EQ(listed(w), QStringList{QStringLiteral("D0004")});  // no search

    // Never answered: the raw text is searched (and found by its prefix).
    answer.clear();
    waits = 0;
    platform::seam::clear();
    lookup(w, 0, card17);
    // The lookup gives up after exactly this many polls. It then leaves CS804 in the mailbox
    // itself, as the next check shows, and reports the timeout.
    EXPECT_EQ(waits, readerid::CardMailboxPolls);
    EXPECT_EQ(MessageCom::gobjCardMailbox.item(), QStringLiteral("CS804"));
    EXPECT_EQ(testsupport::boxTexts().value(0), QStringLiteral("虚拟卡解码失败：超时"));

    // Sixteen characters are searched as typed, without the mailbox.
    waits = 0;
    // A seeded card is lengthened to sixteen characters so that the text typed below matches a
    // real card and a find proves the direct search.
    exec(QStringLiteral("update reader_cert set redr_cert_id = 'R000000600000000' where redr_cert_id = 'R0000006'"));
    lookup(w, 0, QStringLiteral("R000000600000000"));
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(listed(w), QStringList{QStringLiteral("D0006")});
}

TEST_F(ReaderWindow, UniversalCardLinkFollowsTypeAndCode02)
{
    basZE1Main::gintGeneralRedrType = 2;
    basZE1Main::gstrGeneralLibCode = QStringLiteral("LIB9");
    // Each row gives the service address, the reader's type and code02, then whether the link is
    // offered and under which number. The holder type is 2 and the library code LIB9, so "77-LIB9"
    // yields 77 while "77-LIB8" yields nothing. A holder gets his own cert_id, but only when
    // code02 has a part after the dash: "77" alone gives no link.
    const struct {
        const char *url, *type, *code02;
        bool linked;
        const char *number;
    } cases[] = {
        {"http://u", "02", "77-OTHER", true, "D0001"},  // a holder of the type: his own cert_id
        {"http://u", "02", "77", false, ""},
        {"http://u", "01", "77-LIB9", true, "77"},     // another type: the number before the code
        {"", "01", "77-LIB9", true, "77"},
        {"http://u", "01", "77-LIB8", false, ""},
        {"", "02", "77-OTHER", false, ""},             // without the service the type is no holder
        {"http://u", "01", "", false, ""},
    };
    for (const auto &c : cases) {
        basZE1Main::gstrGeneralUrl = QString::fromLatin1(c.url);
        // An empty code02 in the table is written as NULL, not as an empty string. The row is
        // changed before the window opens, so the window reads the new values when it shows the
        // reader.
        exec(QStringLiteral("update reader set redr_type_code = '%1', code02 = %2 where cert_id = 'D0001'")
                 .arg(QLatin1String(c.type), *c.code02 ? QStringLiteral("'%1'").arg(QLatin1String(c.code02))
                                                         : QStringLiteral("NULL")));
        frmRedrInfo *w = open(QStringLiteral("D0001"));
        EXPECT_EQ(w->generalLinked(), c.linked) << c.type << " " << c.code02;
        EXPECT_EQ(w->generalCertId(), QString::fromLatin1(c.number)) << c.type << " " << c.code02;
        EXPECT_EQ(w->tbGeneral->isEnabled(), c.linked);
    }
}

// The stored portrait is one the window shows where portraits are on, so the stock picture shown
// where they are off is the setting's doing.
TEST_F(ReaderWindow, PictureIsTheStockOneUnlessPortraitsAreOn)
{
    exec(testsupport::portraitInsert(QStringLiteral("D0001")));
    basZE1Main::gintRedrPic = 0;
    frmRedrInfo *w = open(QStringLiteral("D0001"));
    EXPECT_EQ(w->imgRedr->pixmap().toImage(), w->imgDefault.toImage());
    // The window is unloaded before the setting changes, so the second part starts with a new
    // window that meets portraits switched on from the beginning.
    frmRedrInfo::unload();

    basZE1Main::gintRedrPic = 1;
    w = open(QStringLiteral("D0001"));
    const QImage shown = w->imgRedr->pixmap().toImage();
    EXPECT_NE(shown, w->imgDefault.toImage());
    // Differing from the stock picture is not enough, as a blank picture would differ too; the red
    // corner pixel shows that the stored portrait itself was drawn.
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red));
    // The setting is a global that outlives the window, so it goes back to off.
    basZE1Main::gintRedrPic = 0;
}

TEST_F(ReaderWindow, TabsCarryTheirColumnsAndDateRanges)
{
    frmRedrInfo *w = open(QStringLiteral("D0001"));
    // The rows stand in tab order, so a row's position is also its tab index: LendInfo is 5,
    // LendHistoryInfo 6 and Credit 17. Other tests in this suite use those indices as bare
    // numbers, so moving a tab means changing them as well.
    const struct {
        const char *key;
        int cols;
    } counts[] = {{"BaseAuth", 10}, {"PartInfo", 39},     {"Rule", 36},         {"CertLost", 6},
                  {"CertInfo", 9},  {"LendInfo", 15},     {"LendHistoryInfo", 24}, {"VoltInfo", 15},
                  {"ExceedInfo", 22}, {"PregInfo", 11},   {"PregArriInfo", 15}, {"LostInfo", 16},
                  {"ReleInfo", 11}, {"ReleArriInfo", 18}, {"Deposit", 8},       {"Limit", 10},
                  {"Class", 9},     {"Credit", 6},        {"Suggest", 6},       {"ReadStat", 5}};
    ASSERT_EQ(w->tbsRedrInfo->count(), 20);
    for (int i = 0; i < 20; ++i) {
        w->tbsRedrInfo->setCurrentIndex(i);
        EXPECT_EQ(w->selectedKey(), QString::fromLatin1(counts[i].key));
        // The grid has one column more than the tab has captions: column 0 is the row header, so
        // BaseAuth with 10 gives 11.
        EXPECT_EQ(w->vsInfo->cols(), counts[i].cols + 1) << counts[i].key;
        EXPECT_EQ(w->vsInfo->colWidth(0), 600);
        EXPECT_EQ(w->vsInfo->colWidth(1), 1800);
    }
    EXPECT_EQ(ReaderInfoCaptions(QStringLiteral("VoltInfo")).mid(0, 5),
              (QStringList{"索书号", "财产号", "条码号", "题名", "责任者"}));
    EXPECT_EQ(ReaderInfoCaptions(QStringLiteral("PregInfo")).mid(0, 4), (QStringList{"索书号", "题名", "责任者", "馆藏地"}));

    // Today is taken from the program's own GetSysInfo and not from the local clock, so the date
    // comparisons hold even where the two disagree.
    const QDate today = QDate::fromString(basLibCommon::GetSysInfo(1).toString(), QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(today.isValid());
    w->tbsRedrInfo->setCurrentIndex(6);
    EXPECT_FALSE(w->fraDate->isHidden());
    EXPECT_FALSE(w->cmdBak->isHidden());
    EXPECT_EQ(w->dtpTo->date(), today);
    EXPECT_EQ(w->dtpFrom->date(), today.addDays(-1826));
    EXPECT_EQ(w->cboLend->count(), 2);
    // The date is changed by hand so that the next tab has something to overwrite: going to Credit
    // must set its own default of 730 days back and not carry over the 3 days chosen here.
    w->dtpFrom->setDate(today.addDays(-3));
    w->tbsRedrInfo->setCurrentIndex(17);
    EXPECT_EQ(w->dtpFrom->date(), today.addDays(-730));
    EXPECT_TRUE(w->cmdBak->isHidden());
    EXPECT_EQ(w->cboLend->itemText(0), QStringLiteral("时间范围"));
    w->tbsRedrInfo->setCurrentIndex(0);
    EXPECT_TRUE(w->fraDate->isHidden());
}

TEST_F(ReaderWindow, BackupHistoryOncePerReaderAndRefreshRewritesTheCount)
{
    int bak = 0;
    int history = 2;
    // The comma expression counts the call and then returns 0 to the window, whatever the count
    // has reached.
    Seams().Loaders.insert(QStringLiteral("LendHistoryBak"), [&bak](frmRedrInfo *) { return ++bak, 0; });
    // The loader holds the variable by reference and builds rowsOf anew on each call, so setting
    // history to 0 later changes what the refresh loads.
    Seams().Loaders.insert(QStringLiteral("LendHistoryInfo"), [&history](frmRedrInfo *w) { return rowsOf(history)(w); });
    frmRedrInfo *w = open(QStringLiteral("D0001"));
    w->tbsRedrInfo->setCurrentIndex(6);
    EXPECT_EQ(w->vsInfo->text(0, 0), QStringLiteral("2"));
    // The key and the button lead to the same action. The key adds the backup rows and the button
    // pressed after it finds them already added, so the count stays at 1.
    w->vsInfo_KeyUp(45);
    w->cmdBak->click();
    EXPECT_EQ(bak, 1);
    w->tbsRedrInfo->setCurrentIndex(0);
    w->vsInfo_KeyUp(45);  // not the history tab
    // Selecting the history tab again loads it afresh without the backup rows, which allows them
    // to be added once more. The second count comes from here and not from the key pressed on the
    // first tab.
    w->tbsRedrInfo->setCurrentIndex(6);
    w->vsInfo_KeyUp(45);
    EXPECT_EQ(bak, 2);

    // The refresh replaces the earlier two rows: only the caption row is left and the count cell
    // is cleared, so no stale 2 remains above an empty grid.
    history = 0;
    w->cmdRefresh->click();
    EXPECT_EQ(w->vsInfo->rows(), 1);
    EXPECT_EQ(w->vsInfo->text(0, 0), QString());
}

// A tab's loader and the refresh run under the hourglass, and the pointer comes back after them.
TEST_F(ReaderWindow, TabLoadsAndTheRefreshShowTheHourglass)
{
    QStringList seen;
    const auto record = [&seen](frmRedrInfo *w) {
        // The cursor is looked at from inside the loader, the one moment the hourglass matters. A
        // missing or different override cursor is recorded as text, so a failure shows which load
        // ran without it.
        const QCursor *c = QApplication::overrideCursor();
        seen << (c && c->shape() == Qt::WaitCursor ? w->selectedKey() : QStringLiteral("no hourglass"));
        return 0;
    };
    Seams().Loaders.insert(QStringLiteral("LendInfo"), record);
    Seams().Loaders.insert(QStringLiteral("Credit"), record);
    frmRedrInfo *w = open(QStringLiteral("D0001"));
    // selectTab counts from 1, so 18 is Credit, whose tab index is 17. Together with the click
    // handler it must give a single load; the second Credit in the expected list belongs to the
    // refresh.
    w->selectTab(18);
    w->tbsRedrInfo_Click();
    w->cmdRefresh->click();
    EXPECT_EQ(seen, QStringList({QStringLiteral("LendInfo"), QStringLiteral("Credit"), QStringLiteral("Credit")}));
    // Qt keeps override cursors on a stack, so a null here means each hourglass set by the loads
    // was also taken off.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ReaderWindow, PrintsTheGridUnderTheReaderTitle)
{
    Seams().Loaders.insert(QStringLiteral("LendInfo"), rowsOf(2));
    frmRedrInfo *w = open(QStringLiteral("D0001"));
    ASSERT_EQ(w->vsInfo->rows(), 3);
    // The answer and the dialog handler are queued before the click because both are used up
    // inside the call, which returns only when printing has ended.
    platform::seam::queueBoxAnswer(1);
    QString app, title;
    platform::seam::queueDialog([&](QDialog *d) {
        // The title and program name are read while the dialog is open. Another kind of dialog
        // would leave both strings empty and fail the checks, and the reject that follows in
        // either case lets the call return.
        if (auto *p = qobject_cast<printing::frmFlexPrint *>(d)) {
            app = printing::frmFlexPrint::m_strApp;
            title = p->lblInfo(0)->text();
        }
        d->reject();
    });
    w->tbStandard_ButtonClick(QStringLiteral("Print"));
    EXPECT_EQ(platform::seam::shownBoxes().size(), 1);
    EXPECT_EQ(app, QStringLiteral("读者信息"));
    EXPECT_EQ(title, QStringLiteral("书刊借阅清单"));
    // Only data rows are counted: the grid has 3 rows including its caption, so 2 are to be
    // printed.
    EXPECT_EQ(basLibCommon::glngPrtRows, 2);
}

TEST_F(ReaderWindow, ClosingDuringALongFillStopsItAndEnterIsRefusedMeanwhile)
{
    exec(QStringLiteral("insert into reader (cert_id, name, redr_type_code, lend_grd) "
                        "select 'Z' || lpad(g::text, 6, '0'), '赵' || g, '01', '2' from generate_series(1, 3000) g"));
    exec(QStringLiteral("insert into reader_cert (redr_cert_id, cert_id, cert_flag) "
                        "select 'ZC' || lpad(g::text, 6, '0'), 'Z' || lpad(g::text, 6, '0'), '1' "
                        "from generate_series(1, 3000) g"));
    frmRedrInfo *w = open();
    // The window deletes itself after closing, so w must not be used from then on; the QPointer
    // turns null at the deletion and can still be asked.
    QPointer<frmRedrInfo> alive(w);
    bool refused = false;
    // A zero timer set before the lookup fires the first time the fill lets events run, which puts
    // the second lookup and the close in the middle of the fill.
    QTimer::singleShot(0, w, [&] {
        w->txtQuery->setText(QStringLiteral("Z"));
        w->txtQuery_KeyPress(13);  // a second lookup while the list fills
        // This records that the window was still filling after the second lookup was tried, so the
        // attempt neither ended the fill nor came too late to meet it.
        refused = w->busy();
        w->close();
    });
    lookup(w, 1, QStringLiteral("Z"));
    EXPECT_TRUE(refused);
    QApplication::processEvents();
    // Qt does not carry out a deferred delete in a plain processEvents call at this level, so
    // these events are sent explicitly; without this line the window would still exist at the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(frmRedrInfo::exists());
}

TEST_F(ReaderWindow, CommandsThatWouldRebuildTheListDuringItsFillBeepAndEveryReaderIsListed)
{
    for (const QString &sql : threeHundredReaders())
        exec(sql);
    // the batch search chooses a reader, as a double click in its list does
    Seams().Batch.Show = [](frmRedrInfo *, int, const QString &, QString &certId, QString &barcode) {
        // The chosen reader goes back through the two reference parameters, and true says that a
        // choice was made. If a command got through during the fill, D0001 would show up in the
        // list checked at the end.
        certId = QStringLiteral("D0001");
        barcode = QStringLiteral("R0000001");
        return true;
    };
    frmRedrInfo *w = open();
    // each fired from a timer at the fill's next pause, as a click or a desk command arrives
    const std::function<void()> steps[] = {
        [] { upcalls::Get().commands.value(QStringLiteral("mnuInfoSeekReader"))(nullptr); },
        [] { upcalls::Call(upcalls::Get().readerinfo.ShowRedrInfo, nullptr); },
        [w] {
            w->txtQuery->clear();
            w->tbSearch->click();
        },
    };
    QStringList fired;
    // Each step arms the timer for the next one, so the three commands arrive at separate pauses
    // of the fill. The index is captured by value because the call that set the timer has returned
    // by the time it fires, while the rest refers to locals of the test that outlive the lookup.
    std::function<void(int)> at = [&](int i) {
        QTimer::singleShot(0, w, [&, i] {
            // The state is noted before the step runs, so a fill that ended early shows up as
            // "idle" and does not pass for a refusal.
            fired << QStringLiteral("%1:%2").arg(i).arg(w->busy() ? QStringLiteral("busy") : QStringLiteral("idle"));
            steps[i]();
            if (i + 1 < 3)
                at(i + 1);
        });
    };
    at(0);
    platform::resetSoundLog();
    lookup(w, 1, QStringLiteral("Z"));
    EXPECT_EQ(fired, QStringList({"0:busy", "1:busy", "2:busy"}));
    EXPECT_EQ(platform::beepCount(), 3);
    EXPECT_FALSE(w->busy());
    QStringList expected;
    // The number is padded to six digits with zeros as lpad does in the insert, so 1 becomes
    // Z000001 and 300 becomes Z000300.
    for (int i = 1; i <= 300; ++i)
        expected << QStringLiteral("Z%1").arg(i, 6, 10, QLatin1Char('0'));
    EXPECT_EQ(listed(w), expected);
}

// The lookup kind clicked, keyed or wheeled while the list fills: each press beeps, and the kind and the
// text the list was looked up by stay, so the list ends whole under the lookup that started it.
TEST_F(ReaderWindow, AKindChosenWhileTheListFillsIsRefusedAndTheLookupBoxKeepsItsText)
{
    for (const QString &sql : threeHundredReaders())
        exec(sql);
    frmRedrInfo *w = open();
    w->show();
    // Keys reach a control only in an active window, so the window is activated and the pending
    // events are handled before the fill begins.
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    QStringList seen;
    QTimer::singleShot(0, w, [&] {
        seen << (w->busy() ? QStringLiteral("busy") : QStringLiteral("idle"));
        QComboBox *kinds = w->cboQuery;
        QTest::mouseClick(kinds, Qt::LeftButton);
        kinds->setFocus();
        QTest::keyClick(kinds, Qt::Key_Down);
        QTest::keyClick(kinds, Qt::Key_Home);
        // One notch downwards, which on an idle combo box would move to the next kind. The event
        // is built by hand and sent straight to the control.
        QWheelEvent wheel(QPointF(5, 5), kinds->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(kinds, &wheel);
        // The values are taken during the pause, because a change undone by the end of the fill
        // would escape the checks made after the lookup.
        seen << QString::number(kinds->currentIndex()) << w->txtQuery->text() << QString::number(platform::beepCount());
    });
    platform::resetSoundLog();
    lookup(w, 1, QStringLiteral("Z"));
    // The mouse press and the two keys account for the three beeps; the wheel is refused without
    // one, and the kind stays at 1.
    EXPECT_EQ(seen, (QStringList{"busy", "1", "Z", "3"}));
    EXPECT_EQ(w->cboQuery->currentIndex(), 1);
    EXPECT_EQ(w->txtQuery->text(), QStringLiteral("Z"));
    EXPECT_EQ(listed(w).size(), 300);
    EXPECT_FALSE(w->busy());
}

TEST_F(ReaderWindow, InsertAfterAMouseClickOnTheHistoryTabAddsTheBackupRowsOnce)
{
    int bak = 0;
    Seams().Loaders.insert(QStringLiteral("LendHistoryBak"), [&bak](frmRedrInfo *) { return ++bak, 0; });
    Seams().Loaders.insert(QStringLiteral("LendHistoryInfo"), rowsOf(2));
    frmRedrInfo *w = open(QStringLiteral("D0001"));
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    QTest::mouseClick(w->tbsRedrInfo, Qt::LeftButton, {}, w->tbsRedrInfo->tabRect(6).center());
    ASSERT_EQ(w->selectedKey(), QStringLiteral("LendHistoryInfo"));
    // After the mouse click the focus is on the tab bar and not on the grid, so Insert has to work
    // from there as well; sending it to the focused widget tests just that path.
    ASSERT_EQ(QApplication::focusWidget(), w->tbsRedrInfo);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    EXPECT_EQ(bak, 1);
}

TEST_F(ReaderWindow, CampusCodeThatCannotBeResolvedIsNotSearched)
{
    frmRedrInfo *w = open(QStringLiteral("D0001"));
    basZE1Main::gstrQrType = QStringLiteral("1");
    // The text looked up begins with this identifier, which marks it as a campus code to be
    // resolved through the address below.
    basZE1Main::gstrQrId = QStringLiteral("QRID");
    basZE1Main::gstrQrAddr = QStringLiteral("http://127.0.0.1:9/auth");  // nobody listens
    platform::seam::clear();
    lookup(w, 0, QStringLiteral("QRID12345678901234"));
    EXPECT_EQ(listed(w), QStringList{QStringLiteral("D0001")});
    EXPECT_FALSE(testsupport::boxTexts().isEmpty());
    // A failed resolution must give some message, but not the not-found one: that would mean the
    // raw code had been searched as if it were a card.
    for (const QString &box : testsupport::boxTexts())
        EXPECT_FALSE(box.startsWith(QStringLiteral("没有找到"))) << qPrintable(box);
    EXPECT_EQ(w->txtQuery->text(), QStringLiteral("QRID12345678901234"));
}

TEST_F(ReaderWindow, ALostConnectionDuringASearchIsReportedOnceAndTheWindowStaysUsable)
{
    frmRedrInfo *w = open();
    lookup(w, 1, QStringLiteral("D0001"));
    // The backend ended is the one that serves the program's own connection, so the next lookup
    // meets a broken connection in the middle of its work.
    exec(QStringLiteral("select pg_terminate_backend(%1)").arg(PQbackendPID(basLibCommon::RawConnection())));
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);  // reconnect
    lookup(w, 1, QStringLiteral("D0002"));
    // The question, then the reconnection's own word; no not-found message besides.
    EXPECT_EQ(testsupport::boxTexts(),
              (QStringList{QStringLiteral("网络非正常中断，重新连接数据库？"), QStringLiteral("数据库连接成功！")}));
    // Reconnecting does not repeat the interrupted search. The list keeps D0001 from before, and
    // D0002 appears only when it is looked up again.
    EXPECT_EQ(listed(w), QStringList{QStringLiteral("D0001")});
    lookup(w, 1, QStringLiteral("D0002"));
    EXPECT_EQ(listed(w), QStringList{QStringLiteral("D0002")});
}

// Staff click another reader's row, or another tab, while a long list is still filling: each click
// beeps and the reader, his row and the tab shown stay until the fill shows the first reader found.
TEST_F(ReaderWindow, ARowOrTabClickedWhileTheListFillsBeepsAndShowsNoOtherReader)
{
    // Six hundred readers, because the list is filled by statements of 500: the second statement
    // leaves a pause with rows already on screen, which a list of 300 would not give.
    exec(QStringLiteral("insert into reader (cert_id, name, redr_type_code, lend_grd) "
                        "select 'Z' || lpad(g::text, 6, '0'), '赵' || g, '01', '2' from generate_series(1, 600) g"));
    exec(QStringLiteral("insert into reader_cert (redr_cert_id, cert_id, cert_flag) "
                        "select 'ZC' || lpad(g::text, 6, '0'), 'Z' || lpad(g::text, 6, '0'), '1' "
                        "from generate_series(1, 600) g"));
    QStringList loaded;
    for (const char *key : {"LendInfo", "BaseAuth"})
        Seams().Loaders.insert(QLatin1String(key), [&loaded, key](frmRedrInfo *w) {
            loaded << QStringLiteral("%1:%2").arg(QLatin1String(key), w->m_strCertId);
            return 0;
        });
    frmRedrInfo *w = open(QStringLiteral("D0001"));
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    // Opening on D0001 has already loaded a tab; that entry is dropped so that only loads caused
    // by the lookup or the clicks are counted.
    loaded.clear();
    QStringList seen;
    // at the fill's first pause with rows on screen (between its statements of 500 readers): a click on
    // the second row, then on the first tab
    std::function<void()> atPause = [&] {
        QTimer::singleShot(0, w, [&] {
            controls::FlexGrid *list = w->vsRedrInfo();
            // Fewer than 3 rows means a caption and at most one reader, so there is no second row
            // to click and the timer is set again. Testing busy first ends the retries once the
            // fill is over, and "idle" is then recorded.
            if (w->busy() && list->view()->model()->rowCount() < 3) {
                atPause();
                return;
            }
            seen << (w->busy() ? QStringLiteral("busy") : QStringLiteral("idle"));
            testsupport::clickCell(*list, 2, 2);
            // Being selected and being the current row are both checked, since either one would
            // make the refused reader look chosen.
            seen << w->m_strCertId << QString::number(list->isRowSelected(2) || list->row() == 2)
                 << QString::number(platform::beepCount());
            QTest::mouseClick(w->tbsRedrInfo, Qt::LeftButton, {}, w->tbsRedrInfo->tabRect(0).center());
            seen << w->selectedKey() << QString::number(platform::beepCount());
        });
    };
    atPause();
    platform::resetSoundLog();
    lookup(w, 1, QStringLiteral("Z"));
    // In order: the fill was running, the card still showed D0001, row 2 was not chosen and one
    // beep had sounded; then the tab was still LendInfo and the second click had brought the beeps
    // to 2.
    EXPECT_EQ(seen, (QStringList{"busy", "D0001", "0", "1", "LendInfo", "2"}));
    // A single load for the first reader found: neither the clicked row Z000002 nor the BaseAuth
    // tab may have been loaded at any time.
    EXPECT_EQ(loaded, QStringList{QStringLiteral("LendInfo:Z000001")});
    EXPECT_EQ(w->m_strCertId, QStringLiteral("Z000001"));
    EXPECT_EQ(w->selectedKey(), QStringLiteral("LendInfo"));
}

// The reader list walked by keys: each key that moves its current row shows the reader it lands on, as
// a click on the row does.
TEST_F(ReaderWindow, KeysThatMoveTheListsRowShowTheReaderTheyReach)
{
    frmRedrInfo *w = open();
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    lookup(w, 1, QStringLiteral("D000"));
    const QStringList readers = listed(w);
    ASSERT_GE(readers.size(), 3);
    ASSERT_EQ(w->m_strCertId, readers.first());
    QTableView *view = w->vsRedrInfo()->view();
    // The order matters, as each key must have somewhere to move. With three readers that fit on
    // one page, Ctrl+End goes to row 3, Page Up to 1, Down to 2 and Page Down to 3.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } steps[] = {{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_PageUp, Qt::NoModifier},
                 {Qt::Key_Down, Qt::NoModifier}, {Qt::Key_PageDown, Qt::NoModifier}};
    int before = 1;
    for (const auto &s : steps) {
        SCOPED_TRACE(s.key);
        testsupport::keyOnList(view, s.key, s.mods);
        const int row = w->vsRedrInfo()->row();
        ASSERT_NE(row, before);
        // Row 0 is the caption, and Page Up must not come to rest on it. The check also protects
        // the index row - 1 below.
        ASSERT_GE(row, 1);
        EXPECT_EQ(w->m_strCertId, readers[row - 1]);
        before = row;
    }
}

// What is typed into the reader list (a card scanned, a character of a name, an input method's word)
// moves no highlight: the row shown chosen stays the reader on the card and the tabs.
TEST_F(ReaderWindow, TypingIntoTheReaderListLeavesTheReaderShownChosen)
{
    frmRedrInfo *w = open();
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    lookup(w, 1, QStringLiteral("D000"));
    const QStringList readers = listed(w);
    ASSERT_GE(readers.size(), 3);
    controls::FlexGrid *g = w->vsRedrInfo();
    QTableView *view = g->view();
    // a name of another row that begins with another character than the first row's
    int other = 2;
    // Typing a character makes a Qt item view jump to the next row that starts with it. A row
    // starting like row 1 would prove nothing, so the first one that differs is taken, and the
    // assertion below covers the case that none does.
    while (other < g->rows() && g->text(other, 3).left(1) == g->text(1, 3).left(1))
        ++other;
    ASSERT_LT(other, g->rows());
    const QString otherName = g->text(other, 3);
    const struct {
        const char *how;
        int col;  // the cell of the first row clicked before typing
        QString keys;
        bool enter;
        QString imeWord;
    } cases[] = {
        {"a card scanned", 2, readers[2], true, {}},
        {"a name's character", 3, otherName.left(1), false, {}},
        {"an input method's word", 3, {}, false, otherName},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts again from row 1. The clicked column matters because a view's keyboard
        // search works in the column of the current cell: 2 for the card, 3 for the name.
        testsupport::clickCell(*g, 1, c.col);
        ASSERT_EQ(w->m_strCertId, readers.first());
        const QString tab = w->selectedKey();
        testsupport::typeIntoList(view, c.keys, c.enter, c.imeWord);
        EXPECT_EQ(g->row(), 1);
        // The current row alone does not tell what staff see, so the rows drawn as chosen are
        // compared too; exactly one may be highlighted.
        EXPECT_EQ(testsupport::shownChosenRowsBesideFocus(*g), QList<int>{1});
        EXPECT_EQ(w->m_strCertId, readers.first());
        EXPECT_EQ(w->selectedKey(), tab);
    }
    // The typed text is ignored but the arrow keys are not: Down still moves on and shows the
    // second reader.
    testsupport::keyOnList(view, Qt::Key_Down);
    EXPECT_EQ(w->m_strCertId, readers[1]);
    EXPECT_EQ(testsupport::shownChosenRowsBesideFocus(*g), QList<int>{2});
}

namespace {
// A card scanned into the lookup box while the list of a lookup still fills: refused with a beep, the
// box keeps the text the list was looked up for, and the next scan at rest looks its reader up.
TEST_F(ReaderWindow, ACardScannedWhileTheListFillsIsRefusedAndLeavesTheLookedUpText)
{
    for (const QString &sql : threeHundredReaders())
        exec(sql);
    frmRedrInfo *w = open();
    // scan only types into the box, so the kind has to be chosen first, and before any text is
    // entered, because choosing a kind empties the box.
    w->cboQuery->setCurrentIndex(1);
    bool busy = false;
    // The start value of -1 fails the check below if the timer never fires, so a scan that was not
    // made cannot pass for a refusal.
    int beeps = -1;
    QTimer::singleShot(0, w, [&] {
        busy = w->busy();
        const int before = platform::beepCount();
        testsupport::scan(w->txtQuery, QStringLiteral("D0001"));
        beeps = platform::beepCount() - before;
    });
    testsupport::scan(w->txtQuery, QStringLiteral("Z"));
    EXPECT_TRUE(busy);
    EXPECT_GE(beeps, 1);
    EXPECT_EQ(w->txtQuery->text(), QStringLiteral("Z"));
    EXPECT_EQ(listed(w).size(), 300);

    testsupport::scan(w->txtQuery, QStringLiteral("D0001"));
    EXPECT_EQ(listed(w), QStringList{QStringLiteral("D0001")});
}

// A card scanned while the list of a lookup fills, its head during the fill and its tail with its Return
// after it, into the lookup box or the kind list: refused whole with one beep, nothing looked up, the
// box and the kind as they were; the next card scanned at rest is looked up whole.
TEST_F(ReaderWindow, ACardScannedAcrossTheEndOfTheListsFillIsRefusedWhole)
{
    for (const QString &sql : threeHundredReaders())
        exec(sql);
    const struct {
        const char *name;
        // A plain function pointer picks the control out of the window of each round. The lambdas
        // name QWidget * as their result because the two members have different types and would
        // not convert to this pointer type otherwise.
        QWidget *(*control)(frmRedrInfo *);
    } controls[] = {
        {"the lookup box", [](frmRedrInfo *w) -> QWidget * { return w->txtQuery; }},
        {"the kind list", [](frmRedrInfo *w) -> QWidget * { return w->cboQuery; }},
    };
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        frmRedrInfo *w = open();
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        QWidget *control = c.control(w);
        testsupport::PacedKeys scanner(10);
        bool busy = false;
        QString text;
        int kind = -1, beeps = -1;
        QTimer::singleShot(0, w, [&] {
            busy = w->busy();
            control->setFocus();
            // The box, the kind and the beep count are noted before the card's first key, and the
            // state after the fill is compared with them.
            text = w->txtQuery->text();
            kind = w->cboQuery->currentIndex();
            beeps = platform::beepCount();
            scanner.type(testsupport::queuedTarget(control), QStringLiteral("D00"));
            // The queued keys must be delivered here, inside the pause; left in the queue, the
            // head of the card could arrive only after the fill.
            QApplication::processEvents();
        });
        lookup(w, 1, QStringLiteral("Z"));
        ASSERT_TRUE(busy);
        EXPECT_FALSE(w->busy());
        // The window is idle by now, so its busy state no longer explains a refusal: the tail must
        // be recognised as the rest of a card whose head was refused. Otherwise "02" and the
        // Return would start a lookup of their own.
        scanner.type(testsupport::queuedTarget(control), QStringLiteral("02\r"));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(listed(w).size(), 300) << "nothing looked up";
        EXPECT_EQ(w->m_strCertId, QStringLiteral("Z000001"));
        EXPECT_EQ(w->txtQuery->text(), text);
        EXPECT_EQ(w->cboQuery->currentIndex(), kind);
        EXPECT_EQ(platform::beepCount(), beeps + 1) << "one beep for the card";

        w->txtQuery->setFocus();
        w->txtQuery->clear();
        // The second card gets a key source of its own and must count as a new scan: it is looked
        // up whole and adds no beep to the one already heard.
        testsupport::PacedKeys next(10);
        next.type(testsupport::queuedTarget(w->txtQuery), QStringLiteral("D0001\r"));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(listed(w), QStringList{QStringLiteral("D0001")});
        EXPECT_EQ(platform::beepCount(), beeps + 1);
        // The window is unloaded so that the round for the kind list starts with a new one.
        readerinfo::frmRedrInfo::unload();
    }
}

// A name the input method commits into the lookup box while the list still fills is refused as a
// typed key is, with a beep; at rest the same name goes in.
TEST_F(ReaderWindow, InputMethodTextWhileTheListFillsIsRefusedAsKeysAre)
{
    for (const QString &sql : threeHundredReaders())
        exec(sql);
    frmRedrInfo *w = open();
    w->cboQuery->setCurrentIndex(1);
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    bool busy = false;
    int beeps = -1;
    QString during;
    QTimer::singleShot(0, w, [&] {
        busy = w->busy();
        w->txtQuery->setFocus();
        // A failed assertion inside the lambda leaves only the lambda, not the test. The beep
        // count then keeps its -1, and the check after the scan fails as well.
        ASSERT_EQ(QGuiApplication::focusObject(), w->txtQuery);
        const int before = platform::beepCount();
        // The input method first offers two stages of unfinished text and then commits the name,
        // so the composing and the commit both fall within the fill.
        testsupport::imeCommit(QStringLiteral("赵七"), {QStringLiteral("zhao"), QStringLiteral("zhaoqi")});
        beeps = platform::beepCount() - before;
        during = w->txtQuery->text();
    });
    testsupport::scan(w->txtQuery, QStringLiteral("Z"));
    EXPECT_TRUE(busy);
    EXPECT_GE(beeps, 1);
    EXPECT_EQ(during, QStringLiteral("Z"));
    EXPECT_EQ(listed(w).size(), 300);

    // The same name goes into the emptied box with no fill running, which shows that the refusal
    // came from the fill and not from the text or the input method.
    w->txtQuery->clear();
    w->txtQuery->setFocus();
    testsupport::imeCommit(QStringLiteral("赵七"), {QStringLiteral("zhaoqi")});
    EXPECT_EQ(w->txtQuery->text(), QStringLiteral("赵七"));
}
}
