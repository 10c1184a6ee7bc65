// The pick and notice dialogs: what each answers, and how it can be left.
#include "modalscript.h"
#include "controls/spreadsheet.h"
#include "runtime/basLibCommon.h"
#include "runtime/forms.h"
#include "dialogs/frmDataType.h"
#include "dialogs/frmMaxPic.h"
#include "dialogs/frmMsg.h"
#include "dialogs/frmSelBar.h"
#include "dialogs/frmSelRedr.h"
#include "dialogs/gfrmCaller.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace basLibCommon;

namespace {
// Unloaded dialogs are freed through deleteLater, and processEvents alone does not deliver those
// deletions here, so they are sent by name first. The processEvents after them runs whatever the
// deletion itself queued. Tests call this before asking exists().
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
}

TEST(SharedPick, SelBarAnswersOnlyAfterAChoice)
{
    // Cancel is clicked with option 0 already chosen and must still answer -1, so a choice counts
    // only through OK. In the last row no option is clicked, OK is still disabled, and the click
    // on it must change nothing.
    const struct {
        const char *name;
        int option;  // -1: none chosen
        bool ok;
        int gintRet;
    } cases[] = {{"item barcode", 0, true, 0}, {"reader barcode", 1, true, 1}, {"cancel", 0, false, -1},
                 {"OK before a choice", -1, true, 99}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // 99 is no answer the dialog gives, so finding it afterwards proves that nothing was
        // written.
        gintRet = 99;
        bool okEnabledAtOpen = true;
        // The script has to be queued before runModal, which hands it the open dialog. What it
        // sees is kept in a local and checked after the dialog has returned.
        platform::seam::queueDialog([&](QDialog *d) {
            auto *dlg = static_cast<frmSelBar *>(d);
            okEnabledAtOpen = dlg->cmdOK->isEnabled();
            if (c.option >= 0)
                QTest::mouseClick(dlg->optBar[c.option], Qt::LeftButton);
            QTest::mouseClick(c.ok ? dlg->cmdOK : dlg->cmdCancel, Qt::LeftButton);
        });
        platform::runModal(frmSelBar::instance());
        settle();
        EXPECT_FALSE(okEnabledAtOpen);
        EXPECT_EQ(gintRet, c.gintRet);
        // answered dialogs unload themselves
        EXPECT_EQ(frmSelBar::exists(), c.option < 0);
        // Needed for the unanswered case, whose dialog is still loaded and would otherwise carry
        // over into the next test.
        frmSelBar::unload();
    }
}

// Without the mouse: Tab to the options, an arrow chooses one and lights 确定, Space on it answers.
TEST(SharedPick, SelBarIsAnsweredByTheArrowKeys)
{
    // Focus starts on option 0 with nothing chosen. Right moves to option 1; Down then Up goes to
    // 1 and back to 0; Left from option 0 wraps round to option 1.
    const struct {
        const char *name;
        std::initializer_list<Qt::Key> arrows;
        int gintRet;
    } cases[] = {{"right: reader barcode", {Qt::Key_Right}, 1},
                 {"down then up: item barcode", {Qt::Key_Down, Qt::Key_Up}, 0},
                 {"left: reader barcode", {Qt::Key_Left}, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        gintRet = 99;
        bool okLit = false;
        platform::seam::queueDialog([&](QDialog *d) {
            auto *dlg = static_cast<frmSelBar *>(d);
            QApplication::setActiveWindow(dlg);
            dlg->optBar[0]->setFocus(Qt::TabFocusReason);
            // Each arrow moves the focus, so the receiver is looked up again for every key instead
            // of being fixed to optBar[0].
            for (Qt::Key key : c.arrows)
                QTest::keyClick(dlg->focusWidget(), key);
            okLit = dlg->cmdOK->isEnabled();
            // The limit of five tabs ends the walk even when the tab order never reaches OK; the
            // assertion below then reports it instead of the loop hanging.
            for (int tabs = 0; tabs < 5 && dlg->focusWidget() != dlg->cmdOK; ++tabs)
                QTest::keyClick(dlg->focusWidget(), Qt::Key_Tab);
            // A failed ASSERT leaves only this lambda, not the test, so the checks after runModal
            // still run.
            ASSERT_EQ(dlg->focusWidget(), dlg->cmdOK);
            QTest::keyClick(dlg->cmdOK, Qt::Key_Space);
        });
        platform::runModal(frmSelBar::instance());
        settle();
        EXPECT_TRUE(okLit);
        EXPECT_EQ(gintRet, c.gintRet);
        frmSelBar::unload();
    }
}

// A message's line break is a line break in the window, as in a message box.
TEST(SharedPick, MsgBreaksTheLineWhereTheMessageDoes)
{
    // One record of two fields: the message code in field 0 and its template in field 1. Records
    // are numbered from 2, so row 2 is the first one.
    gvarMsgCache = QueryResult(1, 2);
    gvarMsgCache.set(2, 0, QStringLiteral("QLT102"));
    gvarMsgCache.set(2, 1, QStringLiteral("该书有附件:%S\\N请检查附件是否齐全,是否继续还书?"));
    frmMsg *dlg = frmMsg::instance();
    // The request is the code followed directly by its argument. QLT102 finds the template, "光盘1张"
    // takes the place of %S, and \N becomes the newline.
    dlg->initForm(QStringLiteral("QLT102光盘1张"), 0);
    EXPECT_EQ(dlg->lblMsg->text(), QStringLiteral("该书有附件:光盘1张\n请检查附件是否齐全,是否继续还书?"));
    dlg->show();
    QApplication::processEvents();
    const int oneLine = dlg->lblMsg->fontMetrics().height();
    EXPECT_GE(dlg->lblMsg->sizeHint().height(), 2 * oneLine) << "two lines drawn";
    // The cache is global. Left filled, it would make a later "QLT102..." request resolve to this
    // template instead of being shown as a literal.
    gvarMsgCache = QueryResult();
    frmMsg::unload();
}

// A literal text keeps every character unless it leads with its box letter; the dialog opens centred
// at the size the text gives it, each time it is shown.
TEST(SharedPick, MsgShowsALiteralWholeAndOpensCentred)
{
    // With no templates loaded, "QLT102光盘1张" is not a known code and falls back to a literal: only
    // its leading Q is dropped. "CD-ROM 1" keeps its C, which is not a box letter.
    gvarMsgCache = QueryResult();
    const struct {
        const char *request, *shown;
    } cases[] = {
        {"附件:光盘1张", "附件:光盘1张"},
        {"CD-ROM 1", "CD-ROM 1"},
        {"QLT102光盘1张", "LT102光盘1张"},
        {"E附件不全", "附件不全"},
    };
    frmMsg *dlg = frmMsg::instance();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request);
        dlg->initForm(QString::fromUtf8(c.request), 0);
        EXPECT_EQ(dlg->lblMsg->text(), QString::fromUtf8(c.shown));
    }
    // One very short and one 400-character text go through the same instance, so a size or
    // position left from the first showing would fail the second.
    for (const QString &text : {QStringLiteral("Q短"), QStringLiteral("Q") + QString(400, QChar(0x957F))}) {
        dlg->initForm(text, 0);
        dlg->show();
        QApplication::processEvents();
        // The frame is measured only after the events of the showing have run, and it includes the
        // title bar and borders, which the centring has to count as well.
        const QRect frame = dlg->frameGeometry(), screen = dlg->screen()->geometry();
        const QPoint at = CenterPosition(screen.width() * 15, screen.height() * 15, frame.width() * 15,
                                         frame.height() * 15, 0, 0) / 15;
        EXPECT_NEAR(frame.left(), at.x(), 2) << frame.width() << " wide";
        EXPECT_NEAR(frame.top(), at.y(), 2) << frame.height() << " high";
        dlg->hide();
    }
    frmMsg::unload();
}

// The handlers are called directly with no modal loop, so the test can look at the dialog between
// steps. The caller reads the answer from blnSelRedr and strSelRedrBar after the dialog has hidden
// itself.
TEST(SharedPick, SelRedrTakesTheLastSelectedRowAndNeedsOne)
{
    frmSelRedr *dlg = frmSelRedr::instance();
    dlg->show();
    dlg->cmdOK_Click();  // no hit, nothing selected: nothing answered, the dialog stays
    EXPECT_FALSE(dlg->blnSelRedr);
    EXPECT_TRUE(dlg->isVisible());
    dlg->hide();

    // Column 3 holds the barcode that becomes the answer. Rows 1 and 3 are selected below, and
    // BAR3 is expected because the later row wins.
    dlg->spdRedr->setMaxRows(3);
    for (int r = 1; r <= 3; ++r)
        dlg->spdRedr->setText(3, r, QStringLiteral("BAR%1").arg(r));
    dlg->show();
    dlg->spdRedr->setRowSelected(1, true);
    dlg->spdRedr->setRowSelected(3, true);
    dlg->cmdOK_Click();
    EXPECT_TRUE(dlg->blnSelRedr);
    EXPECT_EQ(dlg->strSelRedrBar, QStringLiteral("BAR3"));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(frmSelRedr::exists());  // only hidden: the caller unloads it

    // blnSelRedr was left true by the OK above, so false after Cancel shows that the old answer
    // does not survive.
    dlg->show();
    dlg->cmdCancel_Click();
    EXPECT_FALSE(dlg->blnSelRedr);
    frmSelRedr::unload();
}

TEST(SharedPick, DataTypeWritesItsAnswerIntoTheCaller)
{
    // The answer is a pair: r_blnOpen says whether to go on, r_strInput carries the separator. " ,
    // " is trimmed to ","; three blanks trim to nothing, which counts as no separator and gives
    // false with an empty text, just as Cancel does.
    const struct {
        const char *name;
        bool separatorMode;
        const char *typed;
        bool cancel;
        bool open;
        const char *input;
    } cases[] = {
        {"one value per line", false, "", false, true, ""},
        {"separator trimmed", true, " , ", false, true, ","},
        {"blank separator ends like cancel", true, "   ", false, false, ""},
        {"cancel", true, ";", true, false, ""},
    };
    QWidget caller;
    // The dialog answers through this global pointer by setting properties on the widget, so it
    // must be set before the dialog is answered.
    gfrmCaller = &caller;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both properties start with values the case does not expect, so an answer that was never
        // written cannot pass.
        caller.setProperty("r_blnOpen", !c.open);
        caller.setProperty("r_strInput", QStringLiteral("stale"));
        bool boxEnabledAtOpen = true;
        platform::seam::queueDialog([&](QDialog *d) {
            auto *dlg = static_cast<frmDataType *>(d);
            boxEnabledAtOpen = dlg->txtInput->isEnabled();
            // The input box is disabled until option 1 is chosen, so the option is clicked before
            // the text is set.
            if (c.separatorMode) {
                QTest::mouseClick(dlg->optSelect[1], Qt::LeftButton);
                dlg->txtInput->setText(QString::fromUtf8(c.typed));
            }
            (c.cancel ? dlg->cmdCancel_Click() : dlg->cmdOK_Click());
        });
        platform::runModal(frmDataType::instance());
        settle();
        EXPECT_FALSE(boxEnabledAtOpen);
        EXPECT_EQ(caller.property("r_blnOpen").toBool(), c.open);
        EXPECT_EQ(caller.property("r_strInput").toString(), QString::fromUtf8(c.input));
        EXPECT_FALSE(frmDataType::exists());
    }
    // The caller is a local of this test; the global pointer must not outlive it.
    gfrmCaller = nullptr;
}

// By keys alone: the arrow that chooses "分隔符" leaves the cursor in the separator box, and Alt+O answers.
TEST(SharedPick, DataTypeSeparatorByKeys)
{
    QWidget caller;
    gfrmCaller = &caller;
    frmDataType *dlg = frmDataType::instance();
    dlg->show();
    QApplication::setActiveWindow(dlg);
    dlg->optSelect[0]->setFocus();
    QTest::keyClick(dlg->optSelect[0], Qt::Key_Down);
    // Lets any focus change queued by the option's handler happen before the focus is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->optSelect[1]->isChecked());
    ASSERT_EQ(QApplication::focusWidget(), dlg->txtInput);
    QTest::keyClicks(dlg->txtInput, QStringLiteral(" ; "));
    // The shortcut is sent to the box that has the focus, so it must reach OK from there without
    // typing an "o" into the separator.
    QTest::keyClick(dlg->txtInput, Qt::Key_O, Qt::AltModifier);
    // The dialog goes away through the event loop, hence the wait. From here on dlg may point to a
    // deleted object, and the answer is read from the caller alone.
    QTRY_VERIFY(!frmDataType::exists());
    EXPECT_TRUE(caller.property("r_blnOpen").toBool());
    EXPECT_EQ(caller.property("r_strInput").toString(), QStringLiteral(";"));
    gfrmCaller = nullptr;
}

TEST(SharedPick, MsgShowsLiteralsAndIgnoresEnter)
{
    frmMsg *dlg = frmMsg::instance();
    EXPECT_EQ(dlg->initForm(QStringLiteral("I这是一条提示"), 0), 0);
    EXPECT_EQ(dlg->lblMsg->text(), QStringLiteral("这是一条提示"));
    EXPECT_FALSE(dlg->showsErrorPicture());
    EXPECT_EQ(dlg->initForm(QStringLiteral("E附件不全"), 0), 0);
    EXPECT_EQ(dlg->lblMsg->text(), QStringLiteral("附件不全"));
    EXPECT_TRUE(dlg->showsErrorPicture());

    dlg->show();
    QCoreApplication::processEvents();
    // a scanner's Enter right after the dialog opens answers nothing
    QTest::keyClick(dlg->txtMsg, Qt::Key_Return);
    // Return and the keypad's Enter are different keys, so both are tried. When no child has the
    // focus, the dialog itself receives the key.
    QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_Enter);
    EXPECT_EQ(dlg->intMsg, 0);
    EXPECT_TRUE(dlg->isVisible());

    QTest::mouseClick(dlg->OKButton, Qt::LeftButton);
    EXPECT_EQ(dlg->intMsg, 1);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(frmMsg::exists());  // stays loaded between uses

    dlg->show();
    // Unlike OK, which only hides the window, closing unloads it, so the deletion has to be
    // settled before exists() is asked.
    dlg->close();  // the close box counts as Cancel and unloads
    settle();
    EXPECT_FALSE(frmMsg::exists());
}

// The timer already runs once the instance is made, before it is shown. Its handler is called
// directly, so the test does not wait the 8 seconds.
TEST(SharedPick, MaxPicClosesByClickOrAfterEightSeconds)
{
    frmMaxPic *pic = frmMaxPic::instance();
    EXPECT_TRUE(pic->Timer1->isActive());
    EXPECT_EQ(pic->Timer1->interval(), 8000);
    EXPECT_EQ(pic->imgReader->toolTip(), QStringLiteral("点击关闭"));
    pic->show();
    pic->Timer1_Timer();
    settle();
    EXPECT_FALSE(frmMaxPic::exists());

    // The first instance has been deleted, so the old pointer is replaced by a fresh one before
    // the click is tried.
    pic = frmMaxPic::instance();
    pic->show();
    QTest::mouseClick(pic->imgReader, Qt::LeftButton);
    settle();
    EXPECT_FALSE(frmMaxPic::exists());
}
