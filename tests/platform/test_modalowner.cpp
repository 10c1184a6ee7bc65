// Every box and dialog runs over an owner: the one its opener gave, else the window in front. Opened
// while no window of the program is active (at the start, on a timer's tick), it goes over the main
// window; a dialog whose owner goes while it shows closes as cancelled and is not deleted under its
// opener; a box raised from inside a dialog goes over that dialog.
#include "platform/modal.h"
#include "platform/modalowner.h"
#include "modalscript.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

namespace {
class ModalOwner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::seam::clear();
        m_reported = std::make_shared<QStringList>();
        m_before = platform::seam::onUnowned([reported = m_reported](const QString &what) { *reported << what; });
    }
    void TearDown() override
    {
        platform::seam::onUnowned(m_before);
        platform::setMainWindow(nullptr);
        platform::seam::clear();
    }
    // The main window on screen, none of the program's windows active.
    std::unique_ptr<QMainWindow> mainWindowInactive()
    {
        auto desk = std::make_unique<QMainWindow>();
        desk->setObjectName(QStringLiteral("desk"));
        desk->show();
        platform::setMainWindow(desk.get());
        QApplication::processEvents();
        QApplication::setActiveWindow(nullptr);
        return desk;
    }
    // The owner and transient parent a dialog has while it runs, recorded by its script.
    struct Seen {
        QPointer<QWidget> parent;
        QWindow *transient = nullptr;
        bool separate = false;
    };
    static void recordNext(Seen &seen, std::function<void(QDialog *)> then = {})
    {
        platform::seam::queueDialog([&seen, then](QDialog *d) {
            seen.parent = d->parentWidget();
            seen.transient = d->windowHandle() ? d->windowHandle()->transientParent() : nullptr;
            seen.separate = d->isWindow();
            if (then)
                then(d);
        });
    }

    std::shared_ptr<QStringList> m_reported;
    std::function<void(const QString &)> m_before;
};
}

TEST_F(ModalOwner, NoWindowActiveGoesOverTheMainWindowForTheRunOnly)
{
    const auto desk = mainWindowInactive();
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    // a timer's tick: nothing of the program is active
    QDialog dialog;
    Seen seen;
    recordNext(seen);
    QTimer tick;
    tick.setSingleShot(true);
    QObject::connect(&tick, &QTimer::timeout, [&dialog] { platform::runModal(&dialog); });
    tick.start(0);
    while (tick.isActive())
        QApplication::processEvents();
    EXPECT_EQ(seen.parent, desk.get());
    EXPECT_EQ(seen.transient, desk->windowHandle());
    EXPECT_TRUE(seen.separate);
    EXPECT_EQ(dialog.parentWidget(), nullptr) << "the desk's only for the run";

    platform::MessageBoxRequest box;
    box.text = QStringLiteral("tick");
    platform::messageBox(box);
    ASSERT_EQ(platform::seam::shownBoxOwners().size(), 1);
    EXPECT_EQ(platform::seam::shownBoxOwners().first(), desk.get());
    EXPECT_TRUE(m_reported->isEmpty()) << m_reported->join(u' ').toStdString();
}

TEST_F(ModalOwner, AtTheStartWithNoWindowOnScreenNothingIsMissing)
{
    QDialog login;
    login.setObjectName(QStringLiteral("login"));
    Seen seen;
    recordNext(seen, [](QDialog *) {
        platform::MessageBoxRequest box;
        box.text = QStringLiteral("wrong password");
        platform::messageBox(box);
    });
    platform::runModal(&login);
    EXPECT_EQ(seen.parent, nullptr);
    // the box the login raises goes over the login
    ASSERT_EQ(platform::seam::shownBoxOwners().size(), 1);
    EXPECT_EQ(platform::seam::shownBoxOwners().first(), &login);
    EXPECT_TRUE(m_reported->isEmpty()) << m_reported->join(u' ').toStdString();
}

TEST_F(ModalOwner, BoxFromInsideAnOwnedDialogGoesOverTheDialog)
{
    const auto desk = mainWindowInactive();
    QDialog owned(desk.get());
    owned.setObjectName(QStringLiteral("owned"));
    QDialog inner;  // opened by the owned dialog's handler without an owner
    Seen innerSeen;
    platform::seam::queueDialog([&inner, &innerSeen](QDialog *) {
        platform::MessageBoxRequest box;
        box.text = QStringLiteral("from the dialog");
        platform::messageBox(box);
        recordNext(innerSeen);
        platform::runModal(&inner);
    });
    platform::runModal(&owned);
    ASSERT_EQ(platform::seam::shownBoxOwners().size(), 1);
    EXPECT_EQ(platform::seam::shownBoxOwners().first(), &owned);
    EXPECT_EQ(innerSeen.parent, &owned);
    EXPECT_EQ(innerSeen.transient, owned.windowHandle());
    EXPECT_EQ(owned.parentWidget(), desk.get()) << "the owner its opener gave is kept";
}

TEST_F(ModalOwner, OwnerGoneWhileTheDialogShowsClosesItAsCancelledAndLeavesItToItsOpener)
{
    auto *opener = new QMainWindow;
    opener->show();
    platform::setMainWindow(opener);
    QDialog dialog;  // the opener's own, on its stack
    bool visibleAfter = true;
    platform::seam::queueDialog([&](QDialog *d) {
        d->setResult(QDialog::Accepted);
        EXPECT_EQ(d->parentWidget(), opener);
        delete opener;
        visibleAfter = d->isVisible();
    });
    EXPECT_EQ(platform::runModal(&dialog), QDialog::Rejected);
    EXPECT_FALSE(visibleAfter);
    EXPECT_EQ(dialog.parentWidget(), nullptr);

    // the same with a real dialog's loop
    const testsupport::RealBoxes real;
    auto *second = new QMainWindow;
    second->show();
    platform::setMainWindow(second);
    QApplication::setActiveWindow(nullptr);
    QDialog shown;
    QTimer::singleShot(0, second, [second] { delete second; });
    // should a loop not end, the test ends it rather than hang
    QTimer guard;
    guard.setSingleShot(true);
    bool guarded = false;
    QObject::connect(&guard, &QTimer::timeout, [&guarded] {
        guarded = true;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(top); d && d->isVisible())
                d->done(QDialog::Accepted);
    });
    guard.start(5000);
    EXPECT_EQ(platform::runModal(&shown), QDialog::Rejected);
    EXPECT_FALSE(guarded);
    EXPECT_FALSE(shown.isVisible());

    // and a real box: closed as by its close button
    auto *third = new QMainWindow;
    third->show();
    platform::setMainWindow(third);
    QTimer::singleShot(0, third, [third] { delete third; });
    guard.start(5000);
    platform::MessageBoxRequest question;
    question.text = QStringLiteral("go on?");
    question.okCancel = true;
    EXPECT_EQ(platform::messageBox(question), 2);
    EXPECT_FALSE(guarded);
}

// An owner not on screen (a window not yet shown, hidden, minimised) is none: the box or dialog goes
// over the window in front, and a dialog's own owner is given back after the run.
TEST_F(ModalOwner, AnOwnerNotOnScreenIsNone)
{
    const auto desk = mainWindowInactive();
    QWidget hidden;
    hidden.setObjectName(QStringLiteral("hidden"));
    QWidget minimised;
    minimised.showMinimized();
    QApplication::setActiveWindow(nullptr);
    const struct {
        const char *name;
        QWidget *owner;
    } owners[] = {{"hidden", &hidden}, {"minimised", &minimised}};
    for (const auto &o : owners) {
        SCOPED_TRACE(o.name);
        platform::seam::clear();
        // its own owner
        QDialog child(o.owner);
        Seen seen;
        recordNext(seen);
        platform::runModal(&child);
        EXPECT_EQ(seen.parent, desk.get());
        EXPECT_EQ(seen.transient, desk->windowHandle());
        EXPECT_EQ(child.parentWidget(), o.owner) << "its own owner given back";
        // one given by its opener
        QDialog plain;
        recordNext(seen);
        platform::runModalOver(&plain, o.owner);
        EXPECT_EQ(seen.parent, desk.get());
        EXPECT_EQ(plain.parentWidget(), nullptr);
        // a box
        platform::MessageBoxRequest box;
        box.text = QStringLiteral("over whom?");
        platform::messageBoxOver(o.owner, box);
        ASSERT_EQ(platform::seam::shownBoxOwners().size(), 1);
        EXPECT_EQ(platform::seam::shownBoxOwners().first(), desk.get());
    }
    EXPECT_TRUE(m_reported->isEmpty()) << m_reported->join(u' ').toStdString();

    // with none in front the hidden owner is no owner either: reported as one without
    platform::setMainWindow(nullptr);
    QWidget two;
    two.show();
    QApplication::setActiveWindow(nullptr);
    QDialog child(&hidden);
    child.setObjectName(QStringLiteral("child"));
    platform::runModal(&child);
    EXPECT_EQ(*m_reported, QStringList{QStringLiteral("child")});
    EXPECT_EQ(child.parentWidget(), &hidden);
}

TEST_F(ModalOwner, RunningWithoutAnOwnerBesideOtherWindowsIsReported)
{
    // two windows on screen, neither active nor the main window: none is the one in front
    QWidget one, two;
    one.show();
    two.show();
    QApplication::processEvents();
    QApplication::setActiveWindow(nullptr);
    QDialog stray;
    stray.setObjectName(QStringLiteral("stray"));
    platform::runModal(&stray);
    platform::MessageBoxRequest box;
    box.title = QStringLiteral("t");
    box.text = QStringLiteral("alone");
    platform::messageBox(box);
    EXPECT_EQ(*m_reported, (QStringList{QStringLiteral("stray"), QStringLiteral("box t: alone")}));

    // with the main window on screen, both go over it
    m_reported->clear();
    QMainWindow desk;
    desk.show();
    platform::setMainWindow(&desk);
    QApplication::setActiveWindow(nullptr);
    platform::runModal(&stray);
    platform::messageBox(box);
    EXPECT_TRUE(m_reported->isEmpty()) << m_reported->join(u' ').toStdString();
}
