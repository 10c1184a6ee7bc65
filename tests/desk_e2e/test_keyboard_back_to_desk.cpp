// "III" and a standard number that several handheld loans share bring the item window up on the number,
// for the worker to look at; the return goes on at the desk. The desk takes the keyboard back, so the
// next copy scanned goes into the return box and is returned, however soon or slowly it comes. A window
// the worker turns to himself keeps the keyboard.
#include "activation.h"
#include "barclick.h"
#include "controls/flexgrid.h"
#include "modalscript.h"
#include "platformqueue.h"
#include "wireddesk.h"

#include "circ/deskconfig.h"
#include "controls/commandbar.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "dialogs/frmPush.h"
#include "iteminfo/frmBookInfo.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <functional>

using testsupport::activate;
using iteminfo::frmBookInfo;

namespace {
class KeyboardBackToDesk : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        m_itemBoxes = true;
        WiredDesk::SetUp();
    }
    void beforeWindow() override
    {
        ASSERT_EQ(basLTFunc::LoadBookIni(), 0);
        ASSERT_EQ(basLTFunc::LoadReaderIni(), 0);
        basZE1Main::gintBookBar = 0;
    }
    void TearDown() override
    {
        if (frmBookInfo::exists())
            frmBookInfo::unload();
        DeskTest::TearDown();
    }
    bool onLoan(const QString &prop) { return scalar("select count(*) from lend_lst where prop_no = '" + prop + "'") == "1"; }
};

QWidget *itemWindow() { return frmBookInfo::exists() ? frmBookInfo::instance() : nullptr; }

// Whatever the window system still has to say (activations asked for) said.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QTest::qWait(20);
}

// A code as the keyboard gives it, to the window that has the keyboard when the program takes the keys:
// a scanner's keys 10 ms apart.
void scan(const QString &code)
{
    testsupport::PacedKeys scanner(10);
    scanner.type(testsupport::QueuedTarget{}, code + QStringLiteral("\r"));
}

// Typed by hand: a key at a time, each after the last was taken.
void typeByHand(const QString &code)
{
    testsupport::PacedKeys hand(120);
    for (const QChar c : code + QStringLiteral("\r")) {
        hand.type(testsupport::QueuedTarget{}, QString(c));
        QTest::qWait(120);
    }
}

// Runs step as the first window of the program shows (before the window system says more about it).
class OnFirstShow : public QObject
{
public:
    explicit OnFirstShow(std::function<void()> step) : m_step(std::move(step)) { qApp->installEventFilter(this); }
    ~OnFirstShow() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (m_step && e->type() == QEvent::Show && qobject_cast<frmBookInfo *>(watched)) {
            auto step = std::move(m_step);
            m_step = nullptr;
            step();
        }
        return false;
    }

private:
    std::function<void()> m_step;
};

enum class Next { Scanned, ScannedAtOnce, TypedByHand, AfterTheWorkerClicksTheItemWindow };
}

TEST_F(KeyboardBackToDesk, TheNextCopyScannedAfterAStandardNumberIsReturned)
{
    // "III" and the ISBN of the title of P0000005 and P0000006, of P0000026, of P0000024 (lent at the desk)
    const QString isbnOfTwo = QStringLiteral("III9787360837781");
    const QString isbnOfOne = QStringLiteral("III9787878310127");
    const QString isbnOfNone = QStringLiteral("III9787059640234");
    const struct {
        const char *name;
        QString first;  // the code scanned first
        const char *handheld;  // the loans made on a handheld device
        Next next;
        const char *nextProp, *nextBar;  // the copy on loan that comes next
        bool itemWindowUp;
        const char *returnedFirst;  // the loan the first code returned, "" for none
        bool locationAlert = false;  // the first copy's location has its alert
    } cases[] = {
        {"two handheld loans, the next copy scanned", isbnOfTwo, "'P0000005','P0000006'", Next::Scanned, "P0000024",
         "10000024", true, ""},
        {"two handheld loans, the next copy scanned as the item window opens", isbnOfTwo, "'P0000005','P0000006'",
         Next::ScannedAtOnce, "P0000028", "10000028", true, ""},
        {"two handheld loans, the next copy typed by hand", isbnOfTwo, "'P0000005','P0000006'", Next::TypedByHand,
         "P0000030", "10000030", true, ""},
        {"one handheld loan", isbnOfOne, "'P0000026'", Next::Scanned, "P0000032", "10000032", false, "P0000026"},
        {"no handheld loan", isbnOfNone, "''", Next::Scanned, "P0000034", "10000034", false, ""},
        {"two handheld loans, the worker clicks the item window before the next copy", isbnOfTwo,
         "'P0000005','P0000006'", Next::AfterTheWorkerClicksTheItemWindow, "P0000038", "10000038", true, ""},
        // the location's alert is shown without waiting too
        {"a copy of a location with its alert", QStringLiteral("10000060"), "''", Next::Scanned, "P0000045",
         "10000045", false, "P0000060", true},
    };
    // the alert of the first copy's location, as the login reads it from the sounds set up
    int alertRow = -1;
    for (int r = 2; r < basCodeFunc::gvarOperLoca.recordCount() + 2; ++r)
        if (basCodeFunc::gvarOperLoca.text(r, 0) == QLatin1String("02") && alertRow < 0)
            alertRow = r;
    ASSERT_GT(alertRow, 0);
    const auto noAlert = qScopeGuard([alertRow] {
        basCodeFunc::gvarOperLoca.set(alertRow, 8, QString());
        if (frmPush::exists())
            frmPush::unload();
    });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (frmBookInfo::exists())
            frmBookInfo::unload();
        exec("update lend_lst set pda_flag = '0'");
        exec(QStringLiteral("update lend_lst set pda_flag = '1' where prop_no in (%1)").arg(QLatin1String(c.handheld)));
        basCodeFunc::gvarOperLoca.set(alertRow, 8, c.locationAlert ? QStringLiteral("ding.wav") : QString());
        activate(w);
        ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Ret")));
        settle();
        ASSERT_EQ(QApplication::activeWindow(), w);
        ASSERT_EQ(QApplication::focusWidget(), w->txtRetBookBarCode);
        platform::seam::clear();
        ASSERT_TRUE(onLoan(QLatin1String(c.nextProp)));

        {
            OnFirstShow atOnce([&c] {
                if (c.next == Next::ScannedAtOnce)
                    scan(QLatin1String(c.nextBar));
            });
            scan(c.first);
            settle();
        }
        if (c.itemWindowUp) {
            ASSERT_NE(itemWindow(), nullptr) << boxes();
            EXPECT_TRUE(itemWindow()->isVisible());
            EXPECT_EQ(frmBookInfo::instance()->cboQuickSearch->currentText(), QStringLiteral("标准号"));
            EXPECT_TRUE(onLoan(QStringLiteral("P0000005")) && onLoan(QStringLiteral("P0000006")));
        } else {
            EXPECT_TRUE(!itemWindow() || !itemWindow()->isVisible());
        }
        if (*c.returnedFirst)
            EXPECT_FALSE(onLoan(QLatin1String(c.returnedFirst))) << boxes();
        if (c.locationAlert)
            EXPECT_TRUE(frmPush::exists() && frmPush::instance()->isVisible()) << "the alert on screen";
        if (c.next != Next::ScannedAtOnce) {
            EXPECT_EQ(QApplication::activeWindow(), w) << "the desk has the keyboard again";
            EXPECT_EQ(QApplication::focusWidget(), w->txtRetBookBarCode);
        }

        switch (c.next) {
        case Next::Scanned:
            scan(QLatin1String(c.nextBar));
            break;
        case Next::ScannedAtOnce:
            break;
        case Next::TypedByHand:
            typeByHand(QLatin1String(c.nextBar));
            break;
        case Next::AfterTheWorkerClicksTheItemWindow:
            activate(itemWindow());
            scan(QLatin1String(c.nextBar));
            break;
        }
        settle();

        if (c.next == Next::AfterTheWorkerClicksTheItemWindow) {
            EXPECT_TRUE(onLoan(QLatin1String(c.nextProp))) << "the code went to the item window";
            EXPECT_EQ(QApplication::activeWindow(), itemWindow());
            EXPECT_TRUE(QApplication::focusWidget() && itemWindow()->isAncestorOf(QApplication::focusWidget()));
            // the editor the desk opened on the search cell while the window was not yet shown takes the code
            EXPECT_EQ(frmBookInfo::instance()->txtQuickSearch->text(1, 1), QLatin1String(c.nextBar));
            EXPECT_NE(boxes().find("没有找到符合条件的记录!"), std::string::npos) << "searched under 标准号: " << boxes();
            continue;
        }
        EXPECT_FALSE(onLoan(QLatin1String(c.nextProp))) << "returned; " << boxes();
        EXPECT_EQ(QApplication::activeWindow(), w);
        EXPECT_EQ(QApplication::focusWidget(), w->txtRetBookBarCode);
        EXPECT_EQ(w->txtRetBookBarCode->text(), QString());
        if (c.itemWindowUp)
            EXPECT_TRUE(itemWindow() && itemWindow()->isVisible()) << "still on screen to be looked at";
    }
}

// A window manager that gives a window the keyboard as it shows, whether the window asks for it or not.
class KeyboardToTheAlert : public QObject
{
public:
    KeyboardToTheAlert() { qApp->installEventFilter(this); }
    ~KeyboardToTheAlert() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<frmPush *>(watched))
            activate(static_cast<QWidget *>(watched));
        return false;
    }
};

// The lend of a copy whose location has its alert: the notice shows without waiting, and the desk takes
// the keyboard back as after a return, so the next copy scanned goes into the lend box and is lent.
TEST_F(KeyboardBackToDesk, TheNextCopyScannedAfterALendsLocationAlertIsLent)
{
    const KeyboardToTheAlert windowManager;
    int alertRow = -1;
    for (int r = 2; r < basCodeFunc::gvarOperLoca.recordCount() + 2; ++r)
        if (basCodeFunc::gvarOperLoca.text(r, 0) == QLatin1String("02") && alertRow < 0)
            alertRow = r;
    ASSERT_GT(alertRow, 0);
    basCodeFunc::gvarOperLoca.set(alertRow, 8, QStringLiteral("ding.wav"));
    const auto noAlert = qScopeGuard([alertRow] {
        basCodeFunc::gvarOperLoca.set(alertRow, 8, QString());
        if (frmPush::exists())
            frmPush::unload();
    });
    // a title with copies enough on the shelf at 02 that one may go out
    ASSERT_EQ(scalar("select location from item where bar_code = '10000079'"), QStringLiteral("02"));
    ASSERT_NE(scalar("select location from item where bar_code = '10000001'"), QStringLiteral("02"));

    activate(w);
    ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Lend")));
    settle();
    scan(QStringLiteral("R0000001"));
    settle();
    ASSERT_EQ(QApplication::focusWidget(), w->txtLendBookBarCode) << boxes();
    platform::seam::clear();

    // a notice the reader's card brought up is closed, so the alert is a window that shows anew
    if (frmPush::exists())
        frmPush::instance()->hide();
    scan(QStringLiteral("10000079"));
    settle();
    ASSERT_TRUE(onLoan(QStringLiteral("P0000079"))) << boxes();
    EXPECT_TRUE(frmPush::exists() && frmPush::instance()->isVisible()) << "the alert on screen";
    EXPECT_EQ(QApplication::activeWindow(), w) << "the desk has the keyboard again";
    EXPECT_EQ(QApplication::focusWidget(), w->txtLendBookBarCode);

    scan(QStringLiteral("10000001"));
    settle();
    EXPECT_TRUE(onLoan(QStringLiteral("P0000001"))) << "lent; " << boxes();
    EXPECT_EQ(QApplication::focusWidget(), w->txtLendBookBarCode);
}
