// The window kit: a window shown or run as the desk's own, the busy pointer, and the busy guard of a
// long run that the window may not survive.
#include "platform/modal.h"
#include "dialogs/libWaitMsg.h"
#include "dialogs/windowkit.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

int pointerDepth()
{
    int depth = 0;
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
        ++depth;
    }
    for (int i = 0; i < depth; ++i)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    return depth;
}

class ModalDialog : public QDialog, public basLibCommon::OneInstance<ModalDialog>
{
};

} // namespace

TEST(WindowKit, BusyPointerIsTakenBackOnceAndLeavesAnOuterOneAlone)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));  // somebody else's
    {
        dialogs::BusyCursor busy;
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        busy.release();
        busy.release();  // and again when it goes
    }
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(pointerDepth(), 0);
}

TEST(WindowKit, BusyGuardEndsWithTheRunAndLeavesAClosedWindowAlone)
{
    struct Case {
        const char *name;
        bool closeDuringRun;
    };
    for (const Case &c : {Case{"window stays", false}, Case{"window deleted during the run", true}}) {
        SCOPED_TRACE(c.name);
        auto *window = new QWidget;
        bool busy = false;  // outlives the window, so that a write after its end shows
        int tidied = 0;
        {
            dialogs::BusyGuard guard(window, busy);
            guard.withCursor().withWaitBox(QStringLiteral("正在查询数据，请稍后……")).atEnd([&tidied] { ++tidied; });
            EXPECT_TRUE(busy);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            ASSERT_TRUE(libWaitMsg::exists());
            EXPECT_EQ(libWaitMsg::instance()->lbls->text(), QStringLiteral("正在查询数据，请稍后……"));
            if (c.closeDuringRun)
                delete window;
            EXPECT_EQ(bool(guard), !c.closeDuringRun);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(busy, c.closeDuringRun);  // nothing of a deleted window is written
        EXPECT_EQ(tidied, c.closeDuringRun ? 0 : 1);
        EXPECT_EQ(pointerDepth(), 0);
        EXPECT_FALSE(libWaitMsg::exists());
        if (!c.closeDuringRun)
            delete window;
    }
}

// The wait box stays on top: a box or dialog that opens during the wait (a failure reported from inside
// it) takes the wait box down first, whichever window's run raised it.
TEST(WindowKit, ABoxOrDialogOpenedDuringAWaitTakesTheWaitBoxDownFirst)
{
    QWidget window;
    window.show();
    bool busy = false;
    auto waitBoxUp = [] { return libWaitMsg::exists() && libWaitMsg::instance()->isVisible(); };
    {
        dialogs::BusyGuard guard(&window, busy);
        guard.withWaitBox(QStringLiteral("正在查询数据，请稍后……"));
        ASSERT_TRUE(waitBoxUp());
        platform::MessageBoxRequest box;
        box.text = QStringLiteral("数据库操作失败!");
        platform::messageBox(box);
        EXPECT_FALSE(waitBoxUp()) << "a box";
    }
    {
        dialogs::BusyGuard guard(&window, busy);
        guard.withWaitBox(QStringLiteral("正在查询数据，请稍后……"));
        ASSERT_TRUE(waitBoxUp());
        bool upAtTheDialog = true;
        platform::seam::queueDialog([&](QDialog *) { upAtTheDialog = waitBoxUp(); });
        QDialog dialog(&window);
        platform::runModal(&dialog);
        EXPECT_FALSE(upAtTheDialog) << "a dialog";
    }
    platform::seam::clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(libWaitMsg::exists());
}

TEST(WindowKit, OwnedWindowsAndDialogs)
{
    QWidget desk;
    desk.show();  // an owner not on screen is none
    QWidget other;
    auto *window = new QLabel;
    dialogs::showOwned(window, &desk);
    EXPECT_EQ(window->parentWidget(), &desk);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    // a null owner leaves the window where it is
    dialogs::showOwned(window, nullptr);
    EXPECT_EQ(window->parentWidget(), &desk);
    dialogs::adopt(window, &other, Qt::Window);
    EXPECT_EQ(window->parentWidget(), &other);

    // a dialog is run over the desk and unloaded after, unless it unloaded itself
    for (bool unloadsItself : {false, true}) {
        QWidget *seen = nullptr;
        platform::seam::queueDialog([&seen, unloadsItself](QDialog *d) {
            seen = d->parentWidget();
            d->reject();
            if (unloadsItself) {
                QWidget *w = d;
                basLibCommon::UnloadForm(w);
            }
        });
        dialogs::runOwnedAndUnload<ModalDialog>(&desk);
        EXPECT_EQ(seen, &desk);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(ModalDialog::exists());
    }
    platform::seam::clear();
}

// The owner is the dialog's for the run only: one deleted while the dialog shows closes it as
// cancelled and leaves it to the opener that still holds it; one that stays gets it back after.
TEST(WindowKit, RunOwnedLendsTheOwnerForTheRun)
{
    auto *owner = new QWidget;
    owner->show();
    const QWidget *given = owner;
    auto *dialog = new QDialog;
    const QPointer<QDialog> alive(dialog);
    const QWidget *seen = nullptr;
    platform::seam::queueDialog([&seen, &owner](QDialog *d) {
        seen = d->parentWidget();
        d->setResult(QDialog::Accepted);
        delete owner;
        owner = nullptr;
    });
    EXPECT_EQ(dialogs::runOwned(dialog, owner), QDialog::Rejected);
    EXPECT_EQ(seen, given);
    ASSERT_TRUE(alive) << "deleted with the owner, under its opener";
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->parentWidget(), nullptr);

    QWidget desk;
    desk.show();
    platform::seam::queueDialog([&seen](QDialog *d) { seen = d->parentWidget(); });
    dialogs::runOwned(dialog, &desk);
    EXPECT_EQ(seen, &desk);
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    delete dialog;
    platform::seam::clear();
}
