// The two compact-shelving request windows on the demo library: finding copies by quick search, fetch
// request, period, scan and barcode file, sorting returned copies by state, and their requests.
#include "deskfixture.h"
#include "modalscript.h"
#include "platformqueue.h"
#include "press.h"

#include "circ/deskconfig.h"
#include "desk/frmCircMain.h"
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "maintenance/frmDenseBack.h"
#include "maintenance/frmDenseLst.h"
#include "maintenance/frmDenseOpen.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "platform/settingsstore.h"
#include "printing/frmFlexPrint.h"
#include "runtime/basCodeFunc.h"
#include "runtime/db.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/marcidxpara.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <libpq-fe.h>

using controls::SpreadSheet;
using testsupport::boxTexts;

namespace {
// A box's text as shown: a message code's text, or a literal text without its type letter.
QString msg(const char *request)
{
    const QString r = QString::fromUtf8(request), text = basLibCommon::GetMsgText(r);
    return text == r ? r.mid(1) : text;
}

// A code and its Return as a scanner types them: each key into whatever has the focus at that moment.
void scanKeys(QWidget *window, const QString &code)
{
    auto focused = [window] { return QApplication::focusWidget() ? QApplication::focusWidget() : window; };
    for (const QChar c : code)
        QTest::keyClick(focused(), c.toLatin1());
    QTest::keyClick(focused(), Qt::Key_Return);
}

QString focusName()
{
    QWidget *f = QApplication::focusWidget();
    if (!f)
        return QStringLiteral("(none)");
    QString name = f->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(f->metaObject()->className()) + u'/' + (f->parentWidget() ? f->parentWidget()->objectName() + u'/' + QString::fromLatin1(f->parentWidget()->metaObject()->className()): QString());
    return name;
}

QStringList column(const SpreadSheet *s, int col)
{
    QStringList out;
    for (int r = 1; r <= s->maxRows(); ++r)
        if (!s->rowHidden(r))
            out << s->text(col, r);
    return out;
}

// A code scanned into control, its first half while run() lets events in, the rest with its Return
// after the run ends: the beeps it gave. busy() is the window's busy mark, asked as the head comes.
int scanAcrossTheEndOf(const std::function<void()> &run, QWidget *control, const QString &code,
                       const std::function<bool()> &busy)
{
    testsupport::PacedKeys scanner(10);
    const int cut = code.size() / 2;
    int before = -1;
    bool during = false;
    QTimer::singleShot(0, control, [&] {
        during = busy();
        before = platform::beepCount();
        scanner.type(testsupport::queuedTarget(control), code.left(cut));
        QApplication::processEvents();
    });
    run();
    EXPECT_TRUE(during) << "the head came during the run";
    scanner.type(testsupport::queuedTarget(control), code.mid(cut) + QStringLiteral("\r"));
    QApplication::processEvents();
    QApplication::processEvents();
    return platform::beepCount() - before;
}

// A code scanned at rest, its keys as a scanner types them.
void scanAtRest(QWidget *control, const QString &code)
{
    testsupport::PacedKeys scanner(10);
    scanner.type(testsupport::queuedTarget(control), code + QStringLiteral("\r"));
    QApplication::processEvents();
    QApplication::processEvents();
}

class DenseWindows : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | OperLocations | MarcIdxPara;
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(basLTFunc::LoadBookIni(), 0);
        exec("delete from job_queue");
        platform::seam::clear();
    }
    void TearDown() override
    {
        frmDenseLst::unload();
        frmDenseOpen::unload();
        frmDenseBack::unload();
        if (printing::frmFlexPrint::exists())
            printing::frmFlexPrint::unload();
        DeskTest::TearDown();
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = home() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static void chooseFile(const QString &path)
    {
        platform::seam::queueDialog([path](QDialog *d) {
            static_cast<QFileDialog *>(d)->selectFile(path);
            d->done(QDialog::Accepted);
        });
    }
    // The desk window shown beside the request window, for the operator to go to and come back from.
    void showDesk()
    {
        openWindow();
        w->show();
    }
    // The window system's activations as well as the application's, and nothing of them left pending.
    static void activate(QWidget *window)
    {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
    }
    void backFromTheDesk(QWidget *window)
    {
        activate(w);
        activate(window);
    }
    QString recordOf(const QString &barcode)
    {
        return scalar("select marc_rec_no from indi_acct where bar_code = '" + barcode + "'");
    }
    QString queue(const QString &where = "true")
    {
        return scalar("select string_agg(concat_ws('/', barcode, addr, i_type, status), ',' order by barcode, id) "
                      "from job_queue where " + where);
    }
};

// ---- the open-shelf window ----------------------------------------------------------------------

class DenseOpen : public DenseWindows
{
protected:
    frmDenseOpen *open()
    {
        f = frmDenseOpen::instance();
        EXPECT_EQ(f->initForm(), 0);
        f->show();
        QApplication::processEvents();
        return f;
    }
    void choose(const QString &code)
    {
        for (int i = 0; i < basBMFunc::gintIndexFieldCount; ++i)
            if (basBMFunc::gudtIndexField[i].Code == code)
                f->cboQuickSearch->setCurrentIndex(i);
    }
    QStringList search(const QString &code, const QString &term)
    {
        choose(code);
        f->setQuickText(term);
        f->txtQuickSearch_KeyPress(13);
        return column(f->spdBook, frmDenseOpen::BookRecNo);
    }
    frmDenseOpen *f = nullptr;
};

TEST_F(DenseOpen, QuickSearchByEveryKindAndLocation)
{
    exec("insert into marc_idx (marc_rec_no, marc_idx_grp, marc_idx_cont) values ('0000000002', '05', '9787111000016')");
    open();
    const struct {
        const char *code, *term;
        bool allLocations;
        QStringList records;
    } cases[] = {
        {"93", " 10000005 ", true, {"0000000002"}},
        {"92", "p000000", true, {"0000000001", "0000000002", "0000000003"}},
        {"91", "i247.5/z9001 ", true, {"0000900001"}},
        // the thirteen-digit form of a ten-digit number, and the ten-digit form of a hyphenated one
        {"05", "7111000017", true, {"0000000002"}},
        {"05", "7-80088-123-4", true, {"0000000001"}},
        // with a location: only the records holding a copy there
        {"92", "P000000", false, {"0000000003"}},
    };
    for (const auto &c : cases) {
        const int at = f->cboLoca->findText(c.allLocations ? QStringLiteral("所有馆藏地") : QStringLiteral("期刊阅览室"));
        ASSERT_GE(at, 0) << "location list: " << f->cboLoca->count();
        f->cboLoca->setCurrentIndex(at);
        QStringList found = search(c.code, c.term);
        if (QLatin1String(c.code) == QLatin1String("92"))
            found = found.filter(QRegularExpression("^000000000[123]$"));
        found.sort();
        EXPECT_EQ(found.join(u','), c.records.join(u',')) << c.code << " " << c.term;
    }
    // a title found at one location still lists the copies of every location
    ASSERT_GE(f->spdBook->maxRows(), 1);
    f->spdBook_Click(1, 1);
    EXPECT_EQ(column(f->spdItem, frmDenseOpen::ItemPropNo).join(u','),
              scalar("select string_agg(prop_no, ',') from (select a.prop_no from indi_acct a join item b using (prop_no) "
                     "where a.marc_rec_no = '0000000003') c"));
    EXPECT_TRUE(f->spdItem->redraw());
    EXPECT_TRUE(f->spdBook->redraw());
}

TEST_F(DenseOpen, AnEmptyOrUnknownTermShowsNothingFoundAndKeepsTheLists)
{
    open();
    search("92", "P0000001");
    ASSERT_EQ(f->spdBook->maxRows(), 1);
    basLibCommon::gstrSql = "untouched";
    search("01", "   ");
    EXPECT_EQ(basLibCommon::gstrSql, "untouched");  // no query for an empty term
    search("93", "NO-SUCH'CODE");
    EXPECT_EQ(boxTexts(), QStringList({msg("IBM001"), msg("IBM001")}));
    EXPECT_EQ(f->spdBook->maxRows(), 1);
    // a 300-character CJK term is cut to the index's key length and finds nothing
    search("01", QString(300, QChar(0x6D77)));
    EXPECT_EQ(f->spdBook->maxRows(), 1);
    // a click on the header row lists nothing
    f->spdBook_Click(1, 0);
    EXPECT_EQ(f->spdItem->maxRows(), 0);
}

TEST_F(DenseOpen, BriefRecordsLoadedElsewhereDuringTheTitleFillLeaveEveryRowItsOwnTitle)
{
    open();
    // a desk loading a reader's loans meanwhile: more records than the list shows, none of them its own
    bool loaded = false;
    QTimer::singleShot(0, f, [&loaded] {
        basBMFunc::GetBriefMarcInfo(" SELECT marc_rec_no FROM marc WHERE marc_rec_no NOT IN (SELECT marc_rec_no FROM item "
                                    "WHERE prop_no LIKE 'P00000%') ORDER BY 1 LIMIT 300", 0);
        loaded = true;
    });
    const QStringList records = search("92", "P00000");
    ASSERT_TRUE(loaded);
    ASSERT_GT(records.size(), 5);
    QStringList shown, stored;
    for (int r = 1; r <= f->spdBook->maxRows(); ++r) {
        shown << f->spdBook->text(frmDenseOpen::BookTitle, r) + u'/' + f->spdBook->text(frmDenseOpen::BookAuthor, r);
        stored << scalar("select coalesce(m_title, '') || '/' || coalesce(m_author, '') from marc where marc_rec_no = '"
                         + f->spdBook->text(frmDenseOpen::BookRecNo, r) + "'");
    }
    EXPECT_EQ(shown, stored);
    // the load came after the list's own
    EXPECT_EQ(basBMFunc::FindMarcBrief(records[0]), basBMFunc::gudtMarcBrief.size() - 1);
}

TEST_F(DenseOpen, CopiesOfATitleAreRequestableOnlyOnTheShelfWithAShelfNumber)
{
    exec("update indi_acct set shelf_no = null where prop_no = 'P0000004'");
    open();
    search("92", "P0000001");
    f->spdBook_Click(1, 1);
    // P1 shelved, P2 lent, P3 held, P4 shelved without a shelf number
    QStringList cells;
    for (int r = 1; r <= f->spdItem->maxRows(); ++r)
        cells << f->spdItem->text(frmDenseOpen::ItemPropNo, r) + u'/'
                     + (f->spdItem->cellType(frmDenseOpen::ItemRequest, r) == SpreadSheet::TypeButton ? "button" : "grey")
                     + u'/' + f->spdItem->text(frmDenseOpen::ItemState, r);
    cells.sort();
    EXPECT_EQ(cells.join(u','), "P0000001/button/0,P0000002/grey/1,P0000003/grey/1,P0000004/grey/1");

    platform::seam::queueBoxAnswer(1);
    f->cmdOpen_Click();
    EXPECT_EQ(queue(), "10000001/A00-00-001/0/3");
    EXPECT_TRUE(boxTexts().contains(msg("I已提交至开架队列(条数):1"))) << boxes();
}

TEST_F(DenseOpen, BarcodeFileRowsAreRequestedWhateverTheirStateAndBadFilesLoadNothing)
{
    open();
    search("92", "P0000001");
    // a lent copy, an unknown code, a duplicate, then a blank line that ends the reading
    chooseFile(writeFile("codes.txt", "\xEF\xBB\xBF" "10000002\r\n nosuch \r\n10000001\r\n10000002\r\n\r\n10000004\r\n"));
    f->cmdFile_Click();
    EXPECT_EQ(f->spdBook->maxRows(), 0);
    EXPECT_EQ(column(f->spdItem, frmDenseOpen::ItemBarcode).join(u','), "10000002,10000001,10000002");
    EXPECT_EQ(column(f->spdItem, frmDenseOpen::ItemState).join(u','), "0,0,0");
    EXPECT_TRUE(boxTexts().contains(msg("ICM300"))) << boxes();
    platform::seam::queueBoxAnswer(1);
    f->cmdOpen_Click();
    EXPECT_EQ(queue(), "10000001/A00-00-001/0/3,10000002/A00-00-002/0/3,10000002/A00-00-002/0/3");

    const struct {
        const char *name;
        QByteArray bytes;
        bool exists;
    } bad[] = {{"blank.txt", "\r\n10000001\r\n", true}, {"binary.txt", QByteArray("\x00\x01\xff\xfe\x10", 5), true},
               {"missing.txt", {}, false}};
    for (const auto &b : bad) {
        platform::seam::clear();
        const QString path = b.exists ? writeFile(b.name, b.bytes) : home() + "/missing.txt";
        chooseFile(path);
        f->cmdFile_Click();
        EXPECT_EQ(f->spdItem->maxRows(), 0) << b.name;
        EXPECT_EQ(boxTexts(), b.exists ? QStringList{msg("ICM300")} : QStringList()) << b.name;
    }
}

TEST_F(DenseOpen, FailedSearchesAndCopyListsAreReportedAndTheListsKept)
{
    open();
    search("92", "P0000001");
    ASSERT_EQ(f->spdBook->maxRows(), 1);
    f->spdBook_Click(1, 1);
    const QStringList copies = column(f->spdItem, frmDenseOpen::ItemPropNo);
    ASSERT_FALSE(copies.isEmpty());
    // the search's statement refused
    exec("alter table indi_acct rename to indi_acct_gone");
    platform::seam::clear();
    search("92", "P0000002");
    EXPECT_EQ(boxTexts().size(), 1) << boxes();
    EXPECT_NE(boxTexts().value(0), msg("IBM001"));
    EXPECT_EQ(column(f->spdBook, frmDenseOpen::BookRecNo), QStringList{"0000000001"});
    // the copy list's statement refused
    platform::seam::clear();
    f->spdBook_Click(1, 1);
    EXPECT_EQ(boxTexts().size(), 1) << boxes();
    exec("alter table indi_acct_gone rename to indi_acct");
    f->spdBook_Click(1, 1);
    EXPECT_EQ(column(f->spdItem, frmDenseOpen::ItemPropNo), copies);
}

TEST_F(DenseOpen, ALostConnectionMidBatchKeepsTheCommittedRequestsAndLeavesTheRestWaiting)
{
    open();
    chooseFile(writeFile("codes.txt", "10000001\r\n10000002\r\n10000004\r\n10000005\r\n"));
    f->cmdFile_Click();
    ASSERT_EQ(column(f->spdItem, frmDenseOpen::ItemState).join(u','), "0,0,0,0");
    // the connection is cut once the first request is in
    QTimer::singleShot(0, f, [this] {
        QTimer::singleShot(0, f, [this] {
            exec(QString("select pg_terminate_backend(%1)").arg(PQbackendPID(basLibCommon::RawConnection())));
        });
    });
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);  // submit
    platform::seam::queueBoxAnswer(1);  // reconnect
    platform::seam::queueBoxAnswer(1);  // connected again
    platform::seam::queueBoxAnswer(2);  // do not go on
    f->cmdOpen_Click();
    EXPECT_EQ(boxTexts().count("网络非正常中断，重新连接数据库？"), 1) << boxes();
    EXPECT_EQ(queue(), "10000001/A00-00-001/0/3");
    EXPECT_EQ(column(f->spdItem, frmDenseOpen::ItemState).join(u','), "1,0,0,0");
    // the window goes on working
    platform::seam::clear();
    search("92", "P0000001");
    EXPECT_EQ(f->spdBook->maxRows(), 1) << boxes();
}

TEST_F(DenseOpen, ATenThousandLineFileLoadsEveryLine)
{
    open();
    QByteArray lines;
    for (int i = 0; i < 10000; ++i)
        lines += QByteArray::number(10000001 + i % 7) + "\r\n";
    chooseFile(writeFile("many.txt", lines));
    QElapsedTimer clock;
    clock.start();
    f->cmdFile_Click();
    EXPECT_EQ(f->spdItem->maxRows(), 10000);
    EXPECT_EQ(f->spdItem->text(frmDenseOpen::ItemBarcode, 9999), "10000003");  // line 9999 in the file's order
    EXPECT_TRUE(f->spdItem->redraw());
    EXPECT_LT(clock.elapsed(), 20000);
}

TEST_F(DenseOpen, SingleRequestFetchRequestsAndSettings)
{
    platform::SaveSetting("zovi", "Settings", "DenseLoca", "99");
    platform::SaveSetting("zovi", "Settings", "QuickList", "abc");
    open();
    EXPECT_EQ(f->cboLoca->currentText(), "所有馆藏地");
    EXPECT_EQ(f->cboQuickSearch->currentIndex(), 0);

    search("92", "P0000001");
    f->spdBook_Click(1, 1);
    f->spdItem_ButtonClicked(frmDenseOpen::ItemRequest, 1);
    EXPECT_EQ(queue(), f->spdItem->text(frmDenseOpen::ItemBarcode, 1) + "/A00-00-001/0/3");
    EXPECT_EQ(f->spdItem->text(frmDenseOpen::ItemState, 1), "1");
    EXPECT_EQ(f->spdItem->cellType(frmDenseOpen::ItemRequest, 1), SpreadSheet::TypeStaticRaised);

    f->cmdRele_Click();
    EXPECT_EQ(f->spdBook->maxRows(), scalar("select count(*) from relegate_lst a join call_no_lst b using (call_no) "
                                            "where a.relegate_flag = '0'").toInt());

    // the browser opens on open-shelf requests
    int shownType = -2;
    platform::seam::queueDialog([&shownType](QDialog *d) {
        shownType = d->findChild<QComboBox *>("cboType")->currentIndex();
        d->reject();
    });
    f->cmdShow_Click();
    EXPECT_EQ(shownType, 0);

    f->cboLoca->setCurrentIndex(0);
    f->cboQuickSearch->setCurrentIndex(5);
    f->cmdExit_Click();
    QApplication::processEvents();
    EXPECT_FALSE(frmDenseOpen::exists());
    EXPECT_FALSE(frmDenseLst::exists());
    EXPECT_EQ(platform::GetSetting("zovi", "Settings", "DenseLoca", ""), "0");
    EXPECT_EQ(platform::GetSetting("zovi", "Settings", "QuickList", ""), "5");
}

TEST_F(DenseOpen, PrintsTheCopyListAsASimpleList)
{
    open();
    search("92", "P0000001");
    f->spdBook_Click(1, 1);
    QStringList texts;
    int simple = -1;
    platform::seam::queueDialog([&texts, &simple](QDialog *) {
        simple = printing::frmFlexPrint::m_iSimplePrint;
        for (int i = 0; i < 7; ++i)
            texts << printing::frmFlexPrint::instance()->lblInfo(i)->text();
    });
    f->cmdPrt_Click();
    EXPECT_EQ(simple, 1);
    using namespace basLibCommon;
    EXPECT_EQ(glngPrtRows, f->spdItem->maxRows());
    EXPECT_EQ(glngPrtCols, 9);
    EXPECT_EQ(gvarPrtData.text(0, 7), "题名");
    EXPECT_EQ(gvarPrtData.text(1, frmDenseOpen::ItemPropNo), f->spdItem->text(frmDenseOpen::ItemPropNo, 1));
    ASSERT_EQ(texts.size(), 7);
    EXPECT_EQ(texts[0], "密集库开架清单");
    EXPECT_EQ(texts[5], QString("总记录数：%1").arg(f->spdItem->maxRows()));
    EXPECT_EQ(texts[6], "制表人：0001");
}

// Staff click a button, work at the desk and come back: the next scan goes into the search cell, not to
// the button clicked last (委托查询 would list the fetch requests again, 提交开架队列 submit once more).
TEST_F(DenseOpen, AfterTheDeskTheNextScanGoesIntoTheSearchCellNotToTheButtonClickedLast)
{
    showDesk();
    open();
    choose("93");
    activate(f);
    for (const char *name : {"cmdRele", "cmdOpen"}) {
        SCOPED_TRACE(name);
        scanKeys(f, "10000004");
        ASSERT_EQ(column(f->spdBook, frmDenseOpen::BookRecNo), QStringList{recordOf("10000004")}) << boxes();
        f->spdBook_Click(1, 1);
        ASSERT_GT(f->spdItem->maxRows(), 0);
        auto *button = f->findChild<QPushButton *>(name);
        if (button == f->cmdOpen)
            platform::seam::queueBoxAnswer(1);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), button) << qPrintable(focusName());
        const QString queued = queue();
        platform::seam::clear();

        backFromTheDesk(f);
        scanKeys(f, "10000001");
        EXPECT_EQ(f->txtQuickSearch->text(1, 1), "10000001");
        EXPECT_EQ(column(f->spdBook, frmDenseOpen::BookRecNo), QStringList{recordOf("10000001")});
        EXPECT_EQ(queue(), queued);
        EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
    }
    EXPECT_NE(queue(), "");
}

// The search cell holds its code selected after every search, found or not, so the next scan replaces it
// instead of being typed behind it.
TEST_F(DenseOpen, TheNextScanReplacesTheCodeSearched)
{
    open();
    choose("93");
    activate(f);
    const struct {
        const char *code;
        bool found;
    } scans[] = {{"10000004", true}, {"10000001", true}, {"99999999", false}, {"10000004", true}};
    for (const auto &c : scans) {
        SCOPED_TRACE(c.code);
        platform::seam::clear();
        scanKeys(f, QString::fromLatin1(c.code));
        EXPECT_EQ(f->txtQuickSearch->text(1, 1), QString::fromLatin1(c.code));
        if (c.found)
            EXPECT_EQ(column(f->spdBook, frmDenseOpen::BookRecNo), QStringList{recordOf(QString::fromLatin1(c.code))});
        EXPECT_EQ(boxTexts().size(), c.found ? 0 : 1) << boxes();
    }
}

// An activation while the title list fills only moves the focus: the fill ends as it would have.
TEST_F(DenseOpen, AnActivationDuringTheTitleFillOnlyPutsTheFocusIntoTheSearchCell)
{
    showDesk();
    open();
    activate(f);
    const QStringList titles = search("92", "P00000");
    ASSERT_GT(titles.size(), 5);
    f->spdBook->setMaxRows(0);
    f->cmdPrt->setFocus();
    bool busy = false;
    QString focused;
    QTimer::singleShot(0, f, [&] {
        busy = f->busy();
        backFromTheDesk(f);
        focused = focusName();
        if (f->txtQuickSearch->isAncestorOf(QApplication::focusWidget()))
            focused = f->txtQuickSearch->objectName();
    });
    platform::seam::clear();
    f->txtQuickSearch_KeyPress(13);
    EXPECT_TRUE(busy);
    EXPECT_EQ(focused, "txtQuickSearch");
    EXPECT_EQ(column(f->spdBook, frmDenseOpen::BookRecNo), titles);
    EXPECT_EQ(f->txtQuickSearch->text(1, 1), "P00000");
    EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
    EXPECT_EQ(queue(), "");
}

// A code scanned while the title list fills, its head during the fill and its tail with its Return after
// it, into the search cell or the kind list: refused whole with one beep, nothing searched, the cell and
// the kind as they were; the next code scanned at rest is searched whole.
TEST_F(DenseOpen, ACodeScannedAcrossTheEndOfTheTitleFillIsRefusedWhole)
{
    open();
    activate(f);
    const QStringList titles = search("92", "P00000");
    ASSERT_GT(titles.size(), 5);
    const auto openCell = [this]() -> QWidget * {
        f->txtQuickSearch_Click();
        for (QLineEdit *e : f->txtQuickSearch->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    };
    for (const bool intoCell : {true, false}) {
        SCOPED_TRACE(intoCell ? "the search cell" : "the kind list");
        choose("92");
        const int kind = f->cboQuickSearch->currentIndex();
        f->setQuickText("P00000");
        QWidget *cell = openCell();
        ASSERT_NE(cell, nullptr) << "the cell's editor is open";
        QWidget *control = intoCell ? cell : f->cboQuickSearch;
        control->setFocus();
        QApplication::processEvents();
        platform::seam::clear();
        const int beeps = scanAcrossTheEndOf([this] { f->txtQuickSearch_KeyPress(13); }, control,
                                             "P0000004", [this] { return f->busy(); });
        EXPECT_EQ(beeps, 1) << "one beep for the code";
        EXPECT_EQ(column(f->spdBook, frmDenseOpen::BookRecNo), titles) << "nothing searched";
        EXPECT_EQ(f->txtQuickSearch->text(1, 1), "P00000");
        EXPECT_EQ(f->cboQuickSearch->currentIndex(), kind);
        EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
    }
    f->setQuickText(QString());
    QWidget *cell = openCell();
    ASSERT_NE(cell, nullptr);
    cell->setFocus();
    scanAtRest(cell, "P0000004");
    EXPECT_EQ(column(f->spdBook, frmDenseOpen::BookRecNo), QStringList{recordOf("10000004")}) << boxes();
}

// 密集库查询管理 chosen at the desk while 提交开架队列 runs brings the window forward as it stands: the
// lists stay and every copy is requested.
TEST_F(DenseOpen, TheDeskCommandDuringABatchLeavesTheListsAndTheBatchAlone)
{
    showDesk();
    open();
    chooseFile(writeFile("codes.txt", "10000001\r\n10000002\r\n10000004\r\n10000005\r\n"));
    QTest::mouseClick(f->cmdFile, Qt::LeftButton);
    ASSERT_EQ(column(f->spdItem, frmDenseOpen::ItemState).join(u','), "0,0,0,0");
    platform::seam::clear();
    bool busy = false;
    int rowsAfter = -1;
    QTimer::singleShot(0, f, [&] {
        busy = f->busy();
        frmDenseOpen::ShowModeless(w);  // the desk command's own step
        rowsAfter = f->spdItem->maxRows();
    });
    platform::seam::queueBoxAnswer(1);
    QTest::mouseClick(f->cmdOpen, Qt::LeftButton);
    EXPECT_TRUE(busy);
    EXPECT_EQ(rowsAfter, 4);
    EXPECT_EQ(column(f->spdItem, frmDenseOpen::ItemState).join(u','), "1,1,1,1");
    EXPECT_EQ(scalar("select count(*) from job_queue"), "4") << boxes();
    EXPECT_TRUE(f->isVisible());
}

// The search cell reached by Tab opens its editor, so a code typed there and its Return search.
TEST_F(DenseOpen, TabIntoTheSearchCellOpensItsEditorAndReturnSearches)
{
    open();
    activate(f);
    choose("92");
    f->setQuickText(QStringLiteral("P0000001"));
    f->cboQuickSearch->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->cboQuickSearch, Qt::Key_Tab);
    ASSERT_TRUE(f->txtQuickSearch->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == f->txtQuickSearch)
        << qPrintable(focusName());
    EXPECT_TRUE(f->txtQuickSearch->isEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(column(f->spdBook, frmDenseOpen::BookRecNo), QStringList{recordOf("10000001")}) << boxes();
    // a code typed over the selected text after Shift+Tab and Tab again
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    scanKeys(f, "P0000002");
    EXPECT_EQ(column(f->spdBook, frmDenseOpen::BookRecNo), QStringList{recordOf("10000002")}) << boxes();
}

// The lists worked by the mouse: a title clicked lists its copies, a copy's 提交 pressed queues it and
// greys its cell, and a grey cell pressed queues nothing.
TEST_F(DenseOpen, ATitleClickedListsItsCopiesAndAPressedRequestCellQueuesThatCopy)
{
    open();
    QApplication::setActiveWindow(f);
    search("92", "P0000001");
    ASSERT_EQ(f->spdBook->maxRows(), 1);
    testsupport::clickCell(*f->spdBook, frmDenseOpen::BookTitle, 1);
    int button = 0;
    for (int r = 1; r <= f->spdItem->maxRows() && !button; ++r)
        if (f->spdItem->cellType(frmDenseOpen::ItemRequest, r) == SpreadSheet::TypeButton)
            button = r;
    ASSERT_GT(button, 0) << "a copy on the shelf with a shelf number";
    const QString barcode = f->spdItem->text(frmDenseOpen::ItemBarcode, button);
    testsupport::clickCell(*f->spdItem, frmDenseOpen::ItemRequest, button);
    EXPECT_EQ(scalar("select string_agg(barcode, ',') from job_queue"), barcode) << boxes();
    EXPECT_EQ(f->spdItem->cellType(frmDenseOpen::ItemRequest, button), SpreadSheet::TypeStaticRaised);
    testsupport::clickCell(*f->spdItem, frmDenseOpen::ItemRequest, button);
    EXPECT_EQ(scalar("select count(*) from job_queue"), "1");
}

// ---- the put-back window ------------------------------------------------------------------------

class DenseBack : public DenseWindows
{
protected:
    // Returns on a day of their own (2031-05-05): P1 shelved twice, P7 at 3C, P10 at 3C, P12 (3B),
    // P3 held, a fetched copy, a copy lent again since.
    void returns()
    {
        exec("update item set book_stat_code = '3B', book_lend_flag = '0' where prop_no = 'P0000012'");
        exec("update item set book_stat_code = '3C', book_lend_flag = '0' where prop_no = 'P0000007'");
        exec("update item set book_stat_code = '41', book_lend_flag = '3' where prop_no = 'P0000009'");
        const char *const rows[][3] = {{"P0000001", "01", "09:00:00"}, {"P0000001", "01", "11:00:00"},
                                       {"P0000007", "01", "09:10:00"}, {"P0000010", "01", "09:20:00"},
                                       {"P0000012", "01", "09:30:00"}, {"P0000003", "01", "09:40:00"},
                                       {"P0000009", "01", "09:50:00"}, {"P0000002", "01", "09:55:00"},
                                       {"P0000008", "03", "10:00:00"}};
        for (const auto &r : rows)
            exec(QString("insert into lend_hist (cert_id_f, prop_no_f, location_f, lend_date, ret_date) values "
                         "('D0001', '%1', '%2', '2031-05-0108:00:00', '2031-05-05%3')")
                     .arg(r[0], r[1], r[2]));
    }
    frmDenseBack *open()
    {
        b = frmDenseBack::instance();
        b->show();
        QApplication::processEvents();
        b->dtpFrom->setDate(QDate(2031, 5, 5));
        b->dtpTo->setDate(QDate(2031, 5, 5));
        b->dtpToTime->setTime(QTime(23, 59, 59));
        return b;
    }
    void scan(const QString &code)
    {
        b->txtBook->setText(code);
        b->txtBook_Enter();
    }
    frmDenseBack *b = nullptr;
};

TEST_F(DenseBack, ReturnsGoToTheListOfTheirState)
{
    returns();
    open();
    EXPECT_EQ(b->cboLoca->currentText(), "所有馆藏地");
    b->cmdSeek_Click();
    auto sorted = [](SpreadSheet *s) {
        QStringList l = column(s, frmDenseBack::ColPropNo);
        l.sort();
        return l.join(u',');
    };
    // twice returned listed once; 3B and a copy lent again in none
    EXPECT_EQ(sorted(b->vsDense), "P0000001,P0000007,P0000008,P0000010");
    EXPECT_EQ(sorted(b->vsError1), "P0000003");
    EXPECT_EQ(sorted(b->vsError2), "P0000009");
    EXPECT_EQ(b->lblNum->text(), "记录数：4");
    EXPECT_EQ(b->vsDense->text(frmDenseBack::ColTitle, 1), scalar("select m_title from marc where marc_rec_no = (select marc_rec_no from indi_acct where prop_no = '" + b->vsDense->text(frmDenseBack::ColPropNo, 1) + "')"));

    // a location limits to the loans' location
    const int periodicals = b->cboLoca->findText("期刊阅览室");
    ASSERT_GE(periodicals, 0) << "the worker's locations list the periodicals room";
    b->cboLoca->setCurrentIndex(periodicals);
    b->cmdSeek_Click();
    EXPECT_EQ(sorted(b->vsDense), "P0000008");

    // the batch requests the put-back list only
    b->cboLoca->setCurrentIndex(b->cboLoca->count() - 1);
    b->cmdSeek_Click();
    b->cmdBack_Click();
    EXPECT_EQ(queue("i_type = '1'"), "10000001/A00-00-001/1/3,10000007/A00-00-007/1/3,10000008/A00-00-008/1/3,"
                                     "10000010/A00-00-010/1/3");
    EXPECT_TRUE(boxTexts().contains(msg("I已提交至回库队列(条数):4"))) << boxes();
    EXPECT_EQ(scalar("select count(distinct op_time) from job_queue"), "1");
}

TEST_F(DenseBack, ScannedAndFiledBarcodes)
{
    exec("update indi_acct set shelf_no = '' where prop_no = 'P0000004'");
    exec("delete from item where prop_no = 'P0000013'");
    open();
    scan(" 10000003 ");  // held: the reservation list, the put-back count shown
    EXPECT_EQ(b->txtBook->text(), "10000003");
    EXPECT_EQ(column(b->vsError1, frmDenseBack::ColBarcode).join(u','), "10000003");
    EXPECT_EQ(b->stbDense->currentIndex(), 0);
    EXPECT_EQ(b->lblNum->text(), "记录数：0");
    scan("10000004");  // no shelf number: grey, skipped by the batch
    scan("10000013");  // no item row: put-back list
    scan("10000002");  // lent: nowhere
    scan("nosuch");
    EXPECT_EQ(b->txtBook->selectedText(), "NOSUCH");
    EXPECT_EQ(column(b->vsDense, frmDenseBack::ColBarcode).join(u','), "10000004,10000013");
    EXPECT_EQ(b->vsDense->cellType(frmDenseBack::ColRequest, 1), SpreadSheet::TypeStaticRaised);
    EXPECT_EQ(b->vsDense->cellType(frmDenseBack::ColRequest, 2), SpreadSheet::TypeButton);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxes();

    b->vsDense_ButtonClicked(frmDenseBack::ColRequest, 2);
    EXPECT_EQ(queue(), "10000013/" + scalar("select shelf_no from indi_acct where prop_no = 'P0000013'") + "/1/3");
    EXPECT_EQ(b->vsDense->text(frmDenseBack::ColState, 2), "1");

    // a file adds to the lists, a barcode twice listed twice
    chooseFile(writeFile("back.txt", "10000001\n10000001\n10000003\n"));
    b->cmdFile_Click();
    EXPECT_EQ(column(b->vsDense, frmDenseBack::ColBarcode).join(u','), "10000004,10000013,10000001,10000001");
    EXPECT_EQ(column(b->vsError1, frmDenseBack::ColBarcode).join(u','), "10000003,10000003");
    EXPECT_TRUE(boxTexts().contains(msg("ICM300"))) << boxes();

    // emptying the tab shown leaves the other lists
    b->stbDense->setCurrentIndex(1);
    EXPECT_FALSE(b->cmdBack->isEnabled());
    b->cmdClear_Click();
    EXPECT_EQ(b->vsError1->maxRows(), 0);
    EXPECT_EQ(b->vsDense->maxRows(), 4);
    EXPECT_EQ(b->lblNum->text(), "记录数：0");
}

TEST_F(DenseBack, FailedSearchesAreReportedAndTheListsKept)
{
    returns();
    open();
    b->cmdSeek_Click();
    const QStringList shelved = column(b->vsDense, frmDenseBack::ColBarcode);
    ASSERT_FALSE(shelved.isEmpty());
    exec("alter table lend_hist rename to lend_hist_gone");
    platform::seam::clear();
    b->cmdSeek_Click();
    EXPECT_EQ(boxTexts().size(), 1) << boxes();
    EXPECT_EQ(column(b->vsDense, frmDenseBack::ColBarcode), shelved);
    exec("alter table lend_hist_gone rename to lend_hist");
    // a scanned barcode whose lookup fails
    exec("alter table indi_acct rename to indi_acct_gone");
    platform::seam::clear();
    scan("10000001");
    EXPECT_EQ(boxTexts().size(), 1) << boxes();
    EXPECT_EQ(column(b->vsDense, frmDenseBack::ColBarcode), shelved);
    exec("alter table indi_acct_gone rename to indi_acct");
}

// A site without compact shelving has no device file: the window opens without a box. A file that is
// there and cannot be read is told, and the window opens all the same.
TEST_F(DenseBack, AMissingDeviceFileGivesNoBoxAnUnreadableOneIsReported)
{
    open();
    EXPECT_TRUE(boxTexts().isEmpty()) << boxes();  // the demo installation has one
    frmDenseBack::unload();
    platform::seam::clear();
    ASSERT_TRUE(QFile::remove(home() + "/shelfno.ini"));
    open();
    EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
    EXPECT_TRUE(b->isVisible());
    frmDenseBack::unload();
    ASSERT_TRUE(QDir(home()).mkdir("shelfno.ini"));
    open();
    EXPECT_EQ(boxTexts(), QStringList{msg("E密集书库配置文件不存在!")});
    EXPECT_TRUE(b->isVisible());
}

TEST_F(DenseBack, ClosingDuringASearchAsksAndStopsItSafely)
{
    // many returns, so that the fill runs long enough for the close to come in the middle
    exec("insert into lend_hist (cert_id_f, prop_no_f, location_f, lend_date, ret_date) select 'D0001', i.prop_no, "
         "'01', '2031-05-0108:00:00', '2031-05-0512:00:00' from item i where i.book_lend_flag = '0' and "
         "i.book_stat_code >= '3C'");
    const int expected = scalar("select count(*) from item i join indi_acct a using (prop_no) where "
                                "i.book_lend_flag = '0' and i.book_stat_code >= '3C'").toInt();
    ASSERT_GT(expected, 20);
    for (const int answer : {2, 1}) {
        open();
        platform::seam::clear();
        QPointer<frmDenseBack> window(b);
        bool asked = false;
        QTimer::singleShot(0, [&] {
            if (!window)
                return;
            asked = window->searching();
            platform::seam::queueBoxAnswer(answer);
            window->cmdExit_Click();
        });
        b->cmdSeek_Click();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(asked);
        EXPECT_EQ(boxTexts(), QStringList{msg("Q是否中止检索关闭该窗体？")});
        if (answer == 2) {
            ASSERT_TRUE(window);
            EXPECT_EQ(b->vsDense->maxRows(), expected);  // the search went on
            EXPECT_FALSE(b->searching());
            frmDenseBack::unload();
        } else {
            EXPECT_FALSE(window);
            EXPECT_FALSE(frmDenseBack::exists());
        }
    }
}

TEST_F(DenseBack, PrintsTheListShownWithItsPeriod)
{
    returns();
    open();
    b->cmdSeek_Click();
    b->stbDense->setCurrentIndex(1);
    QStringList texts;
    int simple = -1;
    platform::seam::queueDialog([&texts, &simple](QDialog *) {
        simple = printing::frmFlexPrint::m_iSimplePrint;
        for (int i = 0; i < 7; ++i)
            texts << printing::frmFlexPrint::instance()->lblInfo(i)->text();
    });
    b->cmdPrt_Click();
    EXPECT_EQ(simple, 1);  // column 0 holds no record numbers
    EXPECT_EQ(basLibCommon::glngPrtCols, 8);
    EXPECT_EQ(basLibCommon::gvarPrtData.text(1, frmDenseBack::ColPropNo), "P0000003");
    ASSERT_EQ(texts.size(), 7);
    EXPECT_EQ(texts[0], "预约到书单");
    EXPECT_EQ(texts[1], "起始时间：2031-05-0500:00:00");
    EXPECT_EQ(texts[2], "截止时间：2031-05-0523:59:59");
    EXPECT_EQ(texts[5], "总记录数：1");
}

// Staff click a button, work at the desk and come back: the next scan goes into the barcode box and
// replaces the code left there, not to the button clicked last (清空列表 would empty the list, 检索
// drop the scanned rows, 提交回库队列 submit without a question), nor, with nothing focused, into the
// first box of the window.
TEST_F(DenseBack, AfterTheDeskTheNextScanGoesIntoTheBarcodeBoxNotToTheButtonClickedLast)
{
    returns();
    showDesk();
    open();
    activate(b);
    scanKeys(b, "10000001");
    ASSERT_EQ(column(b->vsDense, frmDenseBack::ColBarcode), QStringList{"10000001"}) << boxes();
    const struct {
        const char *button;  // clicked before going to the desk; nullptr: the focus cleared
        const char *code;
    } steps[] = {{"cmdClear", "10000004"}, {"cmdSeek", "10000004"}, {"cmdBack", "10000001"}, {nullptr, "10000004"}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.button ? step.button : "nothing focused");
        if (step.button) {
            auto *button = b->findChild<QPushButton *>(step.button);
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), button) << qPrintable(focusName());
        } else {
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            QApplication::focusWidget()->clearFocus();
            ASSERT_EQ(QApplication::focusWidget(), nullptr);
        }
        const QStringList listed = column(b->vsDense, frmDenseBack::ColBarcode);
        const QString queued = queue();
        const QDate from = b->dtpFrom->date();
        platform::seam::clear();

        backFromTheDesk(b);
        scanKeys(b, step.code);
        EXPECT_EQ(b->txtBook->text(), step.code);
        EXPECT_EQ(column(b->vsDense, frmDenseBack::ColBarcode), listed + QStringList{step.code});
        EXPECT_EQ(queue(), queued);
        EXPECT_EQ(b->dtpFrom->date(), from);
        EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
    }
    EXPECT_NE(queue(), "");
}

// An activation while the search fills the lists only moves the focus: the fill ends as it would have,
// and a scan that comes meanwhile is refused.
TEST_F(DenseBack, AnActivationDuringTheSearchOnlyPutsTheFocusIntoTheBarcodeBox)
{
    returns();
    showDesk();
    open();
    activate(b);
    b->cmdSeek_Click();
    const QStringList found = column(b->vsDense, frmDenseBack::ColBarcode);
    ASSERT_FALSE(found.isEmpty());
    bool busy = false;
    QString focused;
    QTimer::singleShot(0, b, [&] {
        busy = b->busy();
        backFromTheDesk(b);
        focused = focusName();
        scanKeys(b, "10000004");
    });
    platform::seam::clear();
    QTest::mouseClick(b->cmdSeek, Qt::LeftButton);
    EXPECT_TRUE(busy);
    EXPECT_EQ(focused, "txtBook");
    EXPECT_EQ(column(b->vsDense, frmDenseBack::ColBarcode), found);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
    EXPECT_EQ(queue(), "");
}
}

// A code scanned while the search fills the lists, its head during the fill and its tail with its Return
// after it: refused whole with one beep, no copy added to any list, the box as it was; the next code
// scanned at rest is added whole.
TEST_F(DenseBack, ACodeScannedAcrossTheEndOfTheSearchIsRefusedWhole)
{
    returns();
    open();
    activate(b);
    b->txtBook->setText("10000003");
    b->txtBook->selectAll();
    b->txtBook->setFocus();
    QApplication::processEvents();
    const int beeps = scanAcrossTheEndOf([this] { b->cmdSeek_Click(); }, b->txtBook, "10000004",
                                         [this] { return b->busy(); });
    EXPECT_EQ(beeps, 1) << "one beep for the code";
    const QStringList listed = column(b->vsDense, frmDenseBack::ColBarcode);
    EXPECT_EQ(listed.size(), 4);
    for (SpreadSheet *s : {b->vsDense, b->vsError1, b->vsError2})
        EXPECT_FALSE(column(s, frmDenseBack::ColBarcode).contains("10000004"));
    EXPECT_EQ(b->txtBook->text(), "10000003");
    EXPECT_EQ(b->txtBook->selectedText(), "10000003");
    EXPECT_TRUE(boxTexts().isEmpty()) << boxes();

    b->txtBook->clear();
    scanAtRest(b->txtBook, "10000004");
    EXPECT_EQ(column(b->vsDense, frmDenseBack::ColBarcode), listed + QStringList{"10000004"});
}

// Both windows' barcode-file dialogs offer the text files only.
TEST_F(DenseBack, BothBarcodeFileDialogsOfferTextFiles)
{
    open();
    auto filters = [](QAbstractButton *button) {
        QStringList seen;
        platform::seam::queueDialog([&seen](QDialog *d) {
            seen = static_cast<QFileDialog *>(d)->nameFilters();
            d->reject();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        return seen;
    };
    const QStringList expected{QStringLiteral("图书条码文件*.txt (*.txt)")};
    EXPECT_EQ(filters(b->cmdFile), expected);
    frmDenseOpen *o = frmDenseOpen::instance();
    o->initForm();
    o->show();
    EXPECT_EQ(filters(o->cmdFile), expected);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
}

// A barcode file whose lookup fails: the reading ends with a box that says from which code on nothing
// was added, and the barcode box shows that code, not the file's last.
TEST_F(DenseBack, AFailedLookupInABarcodeFileEndsTheReadingWithAMessage)
{
    open();
    scan("10000001");
    ASSERT_EQ(column(b->vsDense, frmDenseBack::ColBarcode), QStringList{"10000001"});
    exec("alter table indi_acct rename to indi_acct_gone");
    platform::seam::clear();
    chooseFile(writeFile("back.txt", "10000007\n10000008\n10000010\n"));
    QTest::mouseClick(b->cmdFile, Qt::LeftButton);
    exec("alter table indi_acct_gone rename to indi_acct");
    ASSERT_EQ(boxTexts().size(), 2) << boxes();
    EXPECT_EQ(boxTexts().at(1), QStringLiteral("条码文件未读完：自条码10000007起均未加入列表!"));
    EXPECT_FALSE(boxTexts().contains(msg("ICM300")));
    EXPECT_EQ(b->txtBook->text(), "10000007");
    EXPECT_EQ(column(b->vsDense, frmDenseBack::ColBarcode), QStringList{"10000001"});
    EXPECT_FALSE(b->busy());
}

// The put-back list worked by the scanner and the mouse: the codes scanned into the box, a copy's 提交
// pressed queues it, and 提交回库队列 pressed queues the rest.
TEST_F(DenseBack, ScannedCopiesAndPressedRequestCellsAreQueued)
{
    open();
    activate(b);
    b->txtBook->setFocus();
    scanKeys(b, "10000001");
    scanKeys(b, "10000007");
    ASSERT_EQ(column(b->vsDense, frmDenseBack::ColBarcode), (QStringList{"10000001", "10000007"})) << boxes();
    testsupport::clickCell(*b->vsDense, frmDenseBack::ColRequest, 2);
    EXPECT_EQ(scalar("select string_agg(barcode, ',') from job_queue"), "10000007") << boxes();
    EXPECT_EQ(b->vsDense->text(frmDenseBack::ColState, 2), "1");
    QTest::mouseClick(b->cmdBack, Qt::LeftButton);
    EXPECT_EQ(scalar("select string_agg(barcode, ',' order by barcode) from job_queue"), "10000001,10000007") << boxes();
}
