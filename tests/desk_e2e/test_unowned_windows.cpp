// The reservation shelf, the queue statistics and the item window, opened from the desk's menu, are
// windows of their own: not kept above the desk, they can go behind it. Closing the desk still closes
// them. The item and reader windows take the owner of whatever shows them; a dialog run over the desk
// or the item window is owned by it.
#include "barclick.h"
#include "deskreserve.h"
#include "keyentry.h"
#include "modalscript.h"
#include "platformqueue.h"
#include "press.h"
#include "wireddesk.h"

#include "circ/deskconfig.h"
#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/frmCircLogo.h"
#include "desk/frmCircMain.h"
#include "extensions/news/frmNewsManager.h"
#include "extensions/news/newsstore.h"
#include "iteminfo/frmBookInfo.h"
#include "logs/frmLTLog.h"
#include "maintenance/frmDenseStat.h"
#include "platform/gbk.h"
#include "platform/modal.h"
#include "readerinfo/frmRedrInfo.h"
#include "readerinfo/frmRedrSearch.h"
#include "reservations/frmBookSeek.h"
#include "reservations/frmPregBrowse.h"
#include "reservations/frmPregSelect.h"
#include "reservations/pregdesk.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>

using iteminfo::frmBookInfo;
using readerinfo::frmRedrInfo;
using readerinfo::frmRedrSearch;

namespace {
// Fixture for windows that must stand on their own beside the desk; it adds nothing to WiredDesk
// except the lookup tables its tests need.
class UnownedWindows : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp, so that the choice of tables is already in place while the
        // desk is being built.
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        WiredDesk::SetUp();
    }
};
}

// Works in two halves: each menu command must yield a visible window without a parent, then one
// close of the desk must destroy them all. Without a parent, Qt's own parent-child deletion cannot
// remove them, so the second half checks that the desk's closing does it.
TEST_F(UnownedWindows, OpenBesideTheDeskAndCloseWithIt)
{
    // Each finder asks exists() before instance(), so a command that opened nothing gives a null
    // pointer, which the loop reports together with the command's name.
    const struct {
        const char *command;
        std::function<QWidget *()> window;
    } cases[] = {
        {"mnuPregShelf", [] { return frmPregBrowse::exists() ? frmPregBrowse::instance() : nullptr; }},
        {"mnuDenseStat", [] { return frmDenseStat::exists() ? static_cast<QWidget *>(frmDenseStat::instance()) : nullptr; }},
        {"mnuInfoSeekBook", [] { return frmBookInfo::exists() ? static_cast<QWidget *>(frmBookInfo::instance()) : nullptr; }},
    };
    // QPointer turns null when its widget is destroyed, so the checks after the close can ask
    // about deletion without touching a freed object.
    QList<QPointer<QWidget>> opened;
    for (const auto &c : cases) {
        w->cmdBar_ItemClick(QLatin1String(c.command));
        QApplication::processEvents();
        QWidget *f = c.window();
        // An ASSERT rather than an EXPECT, because the lines below dereference the pointer.
        ASSERT_NE(f, nullptr) << c.command;
        EXPECT_TRUE(f->isVisible()) << c.command;
        EXPECT_TRUE(f->isWindow()) << c.command;
        // isWindow() is also true for a dialog owned by the desk; only the missing parent tells an
        // independent window from one kept above the desk.
        EXPECT_EQ(f->parentWidget(), nullptr) << c.command << ": kept above the desk by it";
        opened << f;
    }
    // opened again from the desk, still its own window
    w->cmdBar_ItemClick(QStringLiteral("mnuPregShelf"));
    // A second use of the command meets a window that already exists, a different path from the
    // first opening, and must not give it the desk as parent.
    EXPECT_EQ(frmPregBrowse::instance()->parentWidget(), nullptr);
    // one of them hidden, as a window may be while loaded
    opened.last()->hide();

    // close() runs to its end before it returns, so the answer to a box it may raise has to be
    // queued beforehand.
    platform::seam::queueBoxAnswer(1);
    EXPECT_TRUE(w->close());
    QApplication::processEvents();
    // Objects given to deleteLater() are not destroyed by a plain processEvents() made outside a
    // running event loop. Delivering the DeferredDelete events explicitly lets the pointers below
    // show the final state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < opened.size(); ++i)
        EXPECT_FALSE(opened[i]) << cases[i].command << " outlives the desk";
    // The null pointers prove that the objects are gone; these calls check that the classes' own
    // record of their single instance agrees.
    EXPECT_FALSE(frmPregBrowse::exists());
    EXPECT_FALSE(frmDenseStat::exists());
    EXPECT_FALSE(frmBookInfo::exists());
}

namespace {
// Fixture for the tests of who owns a window. It opens many windows that are single instances
// reached through static functions, so most of its code puts that shared state back afterwards.
class WindowOwners : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        // These two settings go beyond the first fixture's and, like the caches, must be made
        // before the base SetUp runs.
        m_itemBoxes = true;
        m_rights << QStringLiteral("4035");  // the temporary extension
        WiredDesk::SetUp();
    }
    void beforeWindow() override
    {
        // Both loaders must report 0. A failed ASSERT leaves only this function, so the failure is
        // recorded here while control goes back to the caller.
        ASSERT_EQ(basLTFunc::LoadBookIni(), 0);
        ASSERT_EQ(basLTFunc::LoadReaderIni(), 0);
        basZE1Main::gintBookBar = 0;
    }
    // The windows and globals reset here outlive a single test. Left as they are, a following test
    // in the same process would find an old window with its old owner, or another test's channels
    // and library code. The base TearDown comes last, after the windows have been unloaded.
    void TearDown() override
    {
        if (frmBookInfo::exists())
            frmBookInfo::unload();
        if (frmRedrInfo::exists())
            frmRedrInfo::unload();
        if (frmLTLog::exists())
            frmLTLog::unload();
        if (frmCircLogo::exists())
            frmCircLogo::unload();
        frmNewsManager::unload();
        news::gvarNewsChannels = QueryResult();
        frmBookSeek::unload();
        frmPregSelect::unload();
        basZE1Main::gstrGeneralUrl.clear();
        basZE1Main::gstrGeneralLibCode.clear();
        DeskTest::TearDown();
    }
    // The row clicked, which makes it current, then the right button on it.
    void rightClick(controls::FlexGrid *g, int row)
    {
        testsupport::clickCell(*g, row, 1);
        // An item view takes its mouse events through its viewport, so the click goes there and
        // not to the grid widget itself.
        QTest::mouseClick(g->view()->viewport(), Qt::RightButton, {}, testsupport::cellPoint(*g, row, 1));
        QApplication::processEvents();
    }
};

// Gives null while no item window exists, so callers can tell that an opener failed; the reader's
// counterpart below works the same way.
QWidget *itemWindow() { return frmBookInfo::exists() ? frmBookInfo::instance() : nullptr; }
QWidget *readerWindow() { return frmRedrInfo::exists() ? static_cast<QWidget *>(frmRedrInfo::instance()) : nullptr; }
}

// Each opener in turn, so that every row finds the one window of its class with the other owner: the
// menu shows it as a window of its own, the desk's grids, return box and photo keep it above the desk.
TEST_F(WindowOwners, EachOpenerGivesTheOneWindowItsOwner)
{
    // A title may have several matching index entries; min() reduces them to one value, so the
    // scan further down has a single definite number to use.
    const QString isbnOf = QStringLiteral("select min(marc_idx_cont) from marc_idx where marc_idx_grp='05' "
                                          "and marc_data_code in ('010a','020a') and marc_rec_no = "
                                          "(select marc_rec_no from item where bar_code='10000005')");
    const QString isbn = scalar(isbnOf);
    // With an empty number the return box would be sent the bare prefix III, and that row would
    // test something else.
    ASSERT_FALSE(isbn.isEmpty());
    // two copies of the title lent by hand-held terminal: the standard number finds both
    exec("update lend_lst set pda_flag='1' where prop_no in ('P0000005','P0000006')");
    // Order matters: lend mode first, then the reader's card, then the item. The resulting loan is
    // needed twice, by the loan list row and by the row that returns the same item.
    ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Lend")));
    testsupport::scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
    testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000001"));
    // Starts at -1 and the search begins at row 1, past the heading row, so a loan that is not in
    // the list fails the check below instead of sending the right click to the wrong row.
    int lent = -1;
    for (int r = 1; r < w->vsLend->rows(); ++r)
        if (w->vsLend->text(r, 1) == QLatin1String("10000001"))
            lent = r;
    ASSERT_GT(lent, 0) << boxes();

    // The order of the rows is part of the test. The item window is expected unowned, owned,
    // unowned, owned, and the reader window owned, then unowned, so nearly every row must change
    // an existing window's owner. Moving or removing a row can leave an opener that finds the
    // right owner already there.
    const struct {
        const char *opener;
        std::function<void()> open;
        std::function<QWidget *()> window;
        bool deskOwned;
    } rows[] = {
        {"书刊信息查询", [this] { ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuInfoSeekBook"))); },
         itemWindow, false},
        {"loan list, right button", [this, lent] { rightClick(w->vsLend, lent); }, itemWindow, true},
        {"returned list, right button",
         [this] {
             // Returns the item lent before the table, so this row depends on that loan. A failed
             // ASSERT in here leaves only the lambda; the loop still goes on to its checks of the
             // window.
             ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Ret")));
             testsupport::scan(w->txtRetBookBarCode, QStringLiteral("10000001"));
             ASSERT_EQ(w->vsRet->text(1, 1), QStringLiteral("10000001")) << boxes();
             rightClick(w->vsRet, 1);
         },
         itemWindow, false},
        {"return box, a standard number of two loans",
         [this, isbn] { testsupport::scan(w->txtRetBookBarCode, QStringLiteral("III") + isbn); }, itemWindow, true},
        {"reader photo, right click",
         [this] {
             QTest::mouseClick(w->imgReader, Qt::RightButton, {}, w->imgReader->rect().center());
             QApplication::processEvents();
         },
         readerWindow, true},
        {"读者信息查询", [this] { ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuInfoSeekReader"))); },
         readerWindow, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.opener);
        // Cleared for each row, so that answers or records left by one opener do not reach the
        // next.
        platform::seam::clear();
        r.open();
        QWidget *f = r.window();
        ASSERT_NE(f, nullptr) << boxes();
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(f->isWindow());
        // Staff must be able to go on working at the desk while the window is open, whichever
        // owner it has.
        EXPECT_FALSE(f->isModal());
        EXPECT_EQ(f->parentWidget(), r.deskOwned ? w : nullptr);
        // A widget has no QWindow until its native window has been created, and the next lines
        // dereference it.
        ASSERT_NE(f->windowHandle(), nullptr);
        // The widget's parent and the native window's transient parent are separate records. Since
        // the window is reused with another owner, the test checks that both followed the change.
        EXPECT_EQ(f->windowHandle()->transientParent(), r.deskOwned ? w->windowHandle() : nullptr)
            << "kept above the desk by the window system";
        // X11 tells the window manager a window's owner (WM_TRANSIENT_FOR) only for a window of a
        // dialog's type; one of its own is a plain window that may go behind the desk
        EXPECT_EQ(f->windowHandle()->type(), r.deskOwned ? Qt::Dialog : Qt::Window);
        // testFlags() is true only if all the given bits are set, so a window lacking just the
        // maximise button would fail.
        EXPECT_TRUE(f->windowFlags().testFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint))
            << "minimised, maximised and closed as any window";
    }
    // The last row to use the item window scanned a standard number at the return box, so the
    // quick search must be left on that kind of search.
    EXPECT_EQ(frmBookInfo::instance()->cboQuickSearch->currentText(), QStringLiteral("标准号"));

    // the desk's closing closes both, whichever owner they had last
    QPointer<QWidget> item(itemWindow()), reader(readerWindow());
    // Queued after the loop, because each row's clear() would have dropped an earlier answer.
    platform::seam::queueBoxAnswer(1);
    EXPECT_TRUE(w->close());
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(item);
    EXPECT_FALSE(reader);
}

// Each dialog the desk runs over itself, and each one another window's handler opens over that window:
// owned by it, so the window system keeps it above it after a click there, and with the desk's icon
// where it takes it. The owner is the window served, never whichever window happens to be active.
TEST_F(WindowOwners, ModalDialogsAreOwnedByTheWindowTheyServe)
{
    // What is known of a dialog at the moment it shows. Dialogs and some owners are gone when the
    // checks run, so the pointers kept here may only be compared, never dereferenced.
    struct Shown {
        QString name;
        QWidget *parent;
        QWindow *transient;
        QWidget *owner;  // the window it serves, as it shows
        QWindow *ownerWindow;
        // Copies of one QIcon share their cache key, so equal keys mean that the dialog carries
        // the desk's very icon and not merely a similar one.
        qint64 icon;
        bool separate;
    };
    // Filled by the queued handlers through a reference, hence declared before the lambda that
    // captures it.
    QList<Shown> shown;
    using Answer = std::function<void(QDialog *)>;
    using Owner = std::function<QWidget *()>;
    // each dialog noted as it shows, then answered (closed when nothing answers it)
    auto recordNextDialogs = [&shown](const Answer &answer, const Owner &owner) {
        platform::seam::clear();
        shown.clear();
        // One opener may run several dialogs, one after another or nested, before the wanted one
        // appears; six handlers leave room for that.
        for (int i = 0; i < 6; ++i)
            platform::seam::queueDialog([&shown, answer, owner](QDialog *d) {
                // Asked while the dialog is up, because the opener itself may create the owner and
                // unload it again before returning, as the first row does with frmCircLogo.
                QWidget *served = owner();
                // Qt::Dialog includes the Qt::Window bit, so the flags are compared with the whole
                // value. A plain window has bit 1 only, and 1 & 3 gives 1, not 3; a mere non-zero
                // test would accept it.
                shown.append({d->objectName(), d->parentWidget(),
                              d->windowHandle() ? d->windowHandle()->transientParent() : nullptr, served,
                              served ? served->windowHandle() : nullptr, d->windowIcon().cacheKey(),
                              d->isWindow() && (d->windowFlags() & Qt::Dialog) == Qt::Dialog});
                if (answer)
                    answer(d);
            });
    };
    // A null icon has cache key 0. Without a real picture on the desk, a dialog with no icon would
    // pass as having taken the desk's.
    QPixmap deskPicture(16, 16);
    deskPicture.fill(Qt::darkCyan);
    w->setWindowIcon(QIcon(deskPicture));
    setSysPara(QStringLiteral("25"), QStringLiteral("http://127.0.0.1:1/"));
    exec("insert into lt_up_error (error_id, error_string, error_date) values ('1', 'x', '2024-05-0110:00:00')");
    // an item barcode that is also a card's
    exec("insert into reader_cert (redr_cert_id, cert_id, cert_flag, oper_date) values ('10000004', 'D0001', '1', "
         "'2026-01-0109:00:00')");
    // two readers of one name, for the reader box's choice
    exec("update reader set name = 'TWIN' where cert_id in ('D0002', 'D0003')");
    // a loan of D0001 that may be renewed
    exec(QStringLiteral("update lend_lst set norm_ret_date='%1' where prop_no='P0000795'").arg(day(5)));
    // Used by the renewal row, which turns the password check on for this reader.
    exec("update reader set password='4321' where cert_id='D0001'");

    const auto lendTo = [this](const char *card) {
        ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Lend")));
        testsupport::scan(w->txtRedrBarCode, QString::fromLatin1(card));
    };
    // a plain reader without loans or reservations
    const QString reserver = scalar("select min(redr_cert_id) from reader_cert c join reader r on r.cert_id = c.cert_id "
                                    "where r.cert_id like 'S%' and c.cert_flag = '1' and r.redr_type_code = '01' "
                                    "and r.cert_id not in (select cert_id from lend_lst)");
    const auto reserveBy = [this, reserver](const QString &callNo) { testsupport::reserveAtDesk(w, reserver, callNo); };
    // Given as an answer: it completes the choice of a copy, so that the keep-days dialog opens on
    // top of it.
    const auto chooseLocation02 = [](QDialog *d) { testsupport::placeAtLocation(d, QStringLiteral("02")); };
    const auto readerWindowOn = [this, lendTo](const char *card) {
        lendTo(card);
        QTest::mouseClick(w->imgReader, Qt::RightButton, {}, w->imgReader->rect().center());
        QApplication::processEvents();
    };

    // All rows work on the same desk and database, so their order counts: a later row may need a
    // loan made by an earlier one. Rows that leave out the last member get an empty Answer.
    const struct {
        const char *opener, *dialog;
        std::function<void()> open;
        Owner owner;
        bool deskIcon;
        Answer answer;
    } rows[] = {
        {"the first login's question, the desk not yet shown", "frmUpLend",
         [this] {
             // With the desk hidden and frmCircLogo shown and active, the question must belong to
             // frmCircLogo. The next row runs the same pInitialize() with the desk showing and
             // expects the desk.
             w->hide();
             frmCircLogo *logo = frmCircLogo::instance();
             logo->show();
             QApplication::setActiveWindow(logo);
             platform::seam::queueBoxAnswer(1);
             w->pInitialize();
             frmCircLogo::unload();
             w->show();
         },
         [] { return frmCircLogo::exists() ? static_cast<QWidget *>(frmCircLogo::instance()) : nullptr; }, true},
        {"the login's question", "frmUpLend",
         [this] {
             platform::seam::queueBoxAnswer(1);
             w->pInitialize();
         },
         [this] { return w; }, true},
        {"通用证流通上载", "frmUpLend",
         [this] {
             // The handler is called directly below, which would not show that staff could choose
             // the item, so its enabled state is checked first.
             ASSERT_TRUE(w->cmdBar->item(QStringLiteral("mnuUpLend"))->isEnabled());
             w->cmdBar_ItemClick(QStringLiteral("mnuUpLend"));
         },
         [this] { return w; }, true},
        {"loan list, double click", "frmSimDelay",
         [this] {
             ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Lend")));
             testsupport::scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
             testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000001"));
             // The heading is row 0, so a list with one loan has two rows and the click goes to
             // row 1. With the heading alone, the row computed below would be 0.
             ASSERT_GT(w->vsLend->rows(), 1) << boxes();
             const int row = w->vsLend->rows() - 1;
             testsupport::clickCell(*w->vsLend, row, 1);
             QTest::mouseDClick(w->vsLend->view()->viewport(), Qt::LeftButton, {}, testsupport::cellPoint(*w->vsLend, row, 1));
             QApplication::processEvents();
         },
         [this] { return w; }, false},
        {"reader loading, arrived reservations with no window active", "frmPregArri",
         [this] {
             ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Lend")));
             // as just after a dialog of the same loading closed
             QApplication::setActiveWindow(nullptr);
             testsupport::scan(w->txtRedrBarCode, QStringLiteral("R0000016"));
         },
         [this] { return w; }, false},
        {"single box, a code both item and card", "frmSelBar",
         [this] {
             w->pSetSimLendMode();
             // The code is an item's barcode and, through the row inserted above, also a card
             // number, so the box cannot decide by itself.
             testsupport::scan(w->txtSimBarCode, QStringLiteral("10000004"));
         },
         [this] { return w; }, false},
        {"item window, search button", "frmMarcNoSeek",
         [this] {
             ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuInfoSeekBook")));
             frmBookInfo::instance()->cmdBookSeek_Click();
         },
         [] { return itemWindow(); }, false},
        {"the timed re-login, the item window in front", "frmCircLogo",
         [this] {
             ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuInfoSeekBook")));
             ASSERT_EQ(itemWindow()->parentWidget(), nullptr) << "a window of its own";
             // The item window is made the active one on purpose: an owner taken from the active
             // window would be wrong here, as the re-login serves the desk.
             QApplication::setActiveWindow(itemWindow());
             basZE1Main::gdblReLoginHours = 1;
             // The counter is put just short of the limit and the timer's handler called once by
             // hand, so the re-login falls due at once without waiting.
             basZE1Main::glngReLoginTicks = 59;
             w->tmrReLogin_Timer();
             // Switched off again and the timer stopped, so that no re-login dialog turns up
             // during the rows that follow.
             basZE1Main::gdblReLoginHours = 0;
             w->tmrReLogin->stop();
             frmCircLogo::unload();
         },
         [this] { return w; }, false},
        {"越权处理, a title above the reader's grade", "frmAdmAuth",
         [this, lendTo] {
             lendTo("R0000023");
             // On only around this one scan; left on, it could bring the same dialog into later
             // rows that lend.
             adm->m_blnCheckAdmAuth = true;
             testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000021"));
             adm->m_blnCheckAdmAuth = false;
         },
         [this] { return w; }, false},
        {"the lend's attachment", "frmAttachment",
         [this, lendTo] {
             lendTo("R0000001");
             // This loan is also what the next row returns, so the two rows must stay together in
             // this order.
             testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000020"));
         },
         [this] { return w; }, false},
        {"the return's attachment question", "frmMsg",
         [this] {
             ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Ret")));
             testsupport::scan(w->txtRetBookBarCode, QStringLiteral("10000020"));
         },
         [this] { return w; }, false},
        {"the renewal's password", "frmChkPwd",
         [this] {
             // D0001 by his own card again
             exec("delete from reader_cert where redr_cert_id = '10000004'");
             // The password check is put back to 0 after the scan, so that the later rows lend
             // without being asked for one.
             basZE1Main::gintRedrPwdCheck = 1;
             basZE1Main::gintReNew = 1;
             basZE1Main::gstrPwdCertId.clear();
             w->pSetCircMode(2);
             testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000795"));
             basZE1Main::gintRedrPwdCheck = 0;
         },
         [this] { return w; }, false},
        {"读者选择, a name of two readers", "frmSelRedr",
         [this] {
             w->pSetCircMode(0);
             testsupport::scan(w->txtRedrBarCode, QStringLiteral("N TWIN"));
         },
         [this] { return w; }, false},
        {"读者信息项设定", "frmSetInfoShow", [this] { w->cmdBar_ItemClick(QStringLiteral("mnuOptionInfo")); },
         [this] { return w; }, false},
        {"系统设置", "frmOption", [this] { w->cmdBar_ItemClick(QStringLiteral("mnuOption")); }, [this] { return w; }, false},
        {"读者条码读取规则", "frmBarReadRule", [this] { w->cmdBar_ItemClick(QStringLiteral("mnuBarReadRule")); },
         [this] { return w; }, false},
        {"读者流通规则", "frmRuleView", [this] { w->cmdBar_ItemClick(QStringLiteral("mnuRedrRule")); },
         [this] { return w; }, false},
        {"图书检索, a call number of two titles", "frmBookSeek",
         [reserveBy] { reserveBy(QStringLiteral("I247.5/Z9005")); }, [this] { return w; }, false},
        {"预约书刊选择, after 图书检索", "frmPregSelect", [reserveBy] { reserveBy(QStringLiteral("I247.5/Z9005")); },
         [this] { return w; }, false,
         [](QDialog *d) {
             // The answer runs for each dialog of this row. The cast lets it act on frmBookSeek
             // only, whose OK leads on to frmPregSelect; the latter is just recorded.
             if (auto *seek = qobject_cast<frmBookSeek *>(d))
                 seek->cmdOK_Click();
         }},
        {"the keep-days dialog, over the choice", "frmPregKeepDays",
         [reserveBy] { reserveBy(QStringLiteral("I247.5/Z9004")); },
         [] { return frmPregSelect::exists() ? frmPregSelect::instance() : nullptr; }, false, chooseLocation02},
        {"the lending slip", "frmPrtABF",
         [this, lendTo] {
             basZE1Main::gintPrtLend = 1;
             lendTo("R0000001");
             testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000101"));
             basZE1Main::gintPrtLend = 0;
         },
         [this] { return w; }, false},
        {"the loan list's preview", "frmFlexPrint",
         [this, lendTo] {
             lendTo("R0000001");
             w->cmdBar_ItemClick(QStringLiteral("mnuPrintLst1"));
         },
         [this] { return w; }, false},
        {"the fine dialog", "frmLendFine",
         [this, lendTo] {
             lendTo("R0000011");
             w->cmdBar_ItemClick(QStringLiteral("mnuRetFineDeal"));
         },
         [this] { return w; }, false},
        {"the violation list", "frmVoltFine",
         [this, lendTo] {
             lendTo("R0000013");
             w->cmdBar_ItemClick(QStringLiteral("mnuRetVoltDeal"));
         },
         [this] { return w; }, false},
        {"通用证信息, over the reader window", "frmGeneralInfo",
         [readerWindowOn] {
             basZE1Main::gstrGeneralLibCode = QStringLiteral("ZV002");
             readerWindowOn("R8000046");
             ASSERT_NE(readerWindow(), nullptr) << boxes();
             frmRedrInfo::instance()->tbStandard_ButtonClick(QStringLiteral("General"));
         },
         [] { return readerWindow(); }, false},
        {"选择馆藏地, over the lending log", "frmMultiSelectLoca",
         [this] {
             w->cmdBar_ItemClick(QStringLiteral("mnuInfoLTlog"));
             ASSERT_TRUE(frmLTLog::exists());
             QComboBox *loca = frmLTLog::instance()->cobLoca;
             loca->setCurrentIndex(loca->count() - 1);
             // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by
             // the user, so the signal is sent by hand. With five entries both calls use index 4,
             // the last.
             emit loca->activated(loca->count() - 1);
         },
         [] { return frmLTLog::exists() ? frmLTLog::instance() : nullptr; }, false},
        {"the import's kind, over the reader search", "frmDataType",
         [this] {
             w->cmdBar_ItemClick(QStringLiteral("mnuInfoSeekReader"));
             ASSERT_NE(readerWindow(), nullptr);
             frmRedrInfo::instance()->cmdRedrQuery_Click();
         },
         [] { return frmRedrSearch::exists() ? frmRedrSearch::instance() : nullptr; }, false,
         [](QDialog *d) {
             // Run inside the search dialog while it is still open, so the import's dialog nests
             // over it. For the search dialog's own record the owner is the dialog itself, but
             // only the record named frmDataType is checked.
             if (auto *search = qobject_cast<frmRedrSearch *>(d))
                 search->cmdFile_Click();
         }},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.opener);
        // The dialogs run inside open(), which does not return until they close, so the handlers
        // must be queued first.
        recordNextDialogs(r.answer, r.owner);
        // each opener starts on the desk, as staff come back to it after a dialog
        QApplication::setActiveWindow(w);
        r.open();
        // Looked up by name and not by position, since other dialogs may come first, as
        // frmBookSeek does before frmPregSelect.
        const auto it = std::find_if(shown.begin(), shown.end(), [&](const Shown &s) { return s.name == r.dialog; });
        ASSERT_NE(it, shown.end()) << r.dialog << " not shown; " << platform::seam::shownDialogs().join(u' ').toStdString()
                                   << boxes();
        // If both the owner and the dialog's parent were null, the comparison below would pass
        // without proving anything.
        ASSERT_NE(it->owner, nullptr);
        EXPECT_EQ(it->parent, it->owner);
        EXPECT_EQ(it->transient, it->ownerWindow) << "kept above its owner by the window system";
        EXPECT_TRUE(it->separate) << "a window of its own, not put into its owner";
        if (r.deskIcon)
            EXPECT_EQ(it->icon, w->windowIcon().cacheKey());
    }
}

// A news check that ends while staff work at the desk says how it ended in the news window: no box
// comes over the desk, and the card scanned as the check ends is looked up.
TEST_F(WindowOwners, NewsCheckEndedWhileTheDeskIsActiveLeavesTheNextScanToTheDesk)
{
    // Starts from an empty folder, so the channel written below is the only one that the check can
    // ask.
    QDir(news::InfoCenterFolder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(news::NewsFolder()));
    {
        // one channel, on a port nothing listens on
        QFile f(news::InfoCenterFolder() + QStringLiteral("setting.ini"));
        // The file lives in its own block, so it is closed and its content written out before the
        // news window is opened.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(platform::toGbk(QStringLiteral("[NewsChannel]\r\nCheckCycle=30\r\nTimeout=0\r\nLastNewsTime=2025-03-01 "
                                               "10:00\r\n[Channels]\r\nlib=http://127.0.0.1:9/news/\r\n")));
    }
    const QString certId = scalar("select cert_id from reader_cert where redr_cert_id = 'R0000001'");
    ASSERT_FALSE(certId.isEmpty());
    w->cmdBar_ItemClick(QStringLiteral("mnuToolNews"));
    frmNewsManager *centre = frmNewsManager::existing();
    ASSERT_NE(centre, nullptr);
    ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Lend")));
    // Taken before the check starts, so the scan can later be sent to the same place whatever
    // window is then in front.
    const testsupport::QueuedTarget readerBox = testsupport::queuedTarget(w->txtRedrBarCode);
    // Emptied so that a reader left from before cannot be mistaken for the result of this scan.
    basZE1Main::gstrCurCertId.clear();

    // From here a box would really come up, and a real box is what could take the card's keys from
    // the desk.
    const testsupport::RealBoxes real;
    platform::seam::clear();
    bool asked = false, scanned = false;
    // The flag stays true once state 1 has been seen. Without it, the time before the check
    // begins, when no progress shows either, would look like its end.
    QObject::connect(centre->m_CheckNews, &news::cHttpDownload::StateChanged, centre,
                     [&asked](const QString &, int state, qint64, qint64) { asked = asked || state == 1; });
    // the card comes once the check has ended; a box still up a while after is closed
    QTimer scanAtTheEnd, closeBoxes;
    closeBoxes.setSingleShot(true);
    QObject::connect(&closeBoxes, &QTimer::timeout, [] {
        // Closing one box can uncover another beneath it, so the loop goes on until no modal
        // dialog is left.
        while (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            box->done(QDialog::Rejected);
    });
    QObject::connect(&scanAtTheEnd, &QTimer::timeout, [&] {
        if (!asked || centre->progressVisible())
            return;
        // Stopped before the scan is sent, so that the card goes out once and not again every 10
        // ms.
        scanAtTheEnd.stop();
        testsupport::queuedScan(readerBox, QStringLiteral("R0000001"));
        scanned = true;
        // Three seconds is long enough for a wrongly shown box to swallow the scan, yet ends well
        // inside the wait of eight seconds below.
        closeBoxes.start(3000);
    });
    // Polling begins before the check does, so that even a check that fails at once is noticed.
    scanAtTheEnd.start(10);
    centre->tbStandard_ButtonClick(QStringLiteral("Check"));
    // staff back at the desk while the check runs
    QApplication::setActiveWindow(w);
    w->txtRedrBarCode->setFocus();
    (void)QTest::qWaitFor([&] { return scanned && basZE1Main::gstrCurCertId == certId; }, 8000);

    // Separates a check that never ended, where no card was sent, from a card that was sent and
    // lost.
    ASSERT_TRUE(scanned);
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
    EXPECT_EQ(basZE1Main::gstrCurCertId, certId) << "the card scanned as the check ended";
    // The failure still has to be reported, in the news window's own label, with the channel name
    // lib from the settings written above.
    EXPECT_EQ(centre->lblResult->text(), QStringLiteral("消息频道 lib 没有应答！"));
    // The end of the check must not bring the news window to the front either, as the next card
    // would then miss the desk.
    EXPECT_EQ(QApplication::activeWindow(), w);
}
