// The pay-kind choice worked from the keyboard: Space ticks the option that has the focus, the arrow keys
// move the tick, Tab reaches the buttons, Return presses the one with the focus, Escape cancels.
#include "fines/frmSelPay.h"
#include "platform/modal.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct Opening {
    int result = -1;
    bool noneTicked = false;
    bool okEnabled = true;
    QString title;
};

// Opens the shared choice as a caller opens it and types keys into whatever has the focus.
Opening choose(const QList<Qt::Key> &keys)
{
    Opening o;
    platform::seam::clear();
    platform::seam::queueDialog([&](QDialog *d) {
        auto *f = static_cast<frmSelPay *>(d);
        QApplication::setActiveWindow(d);
        o.title = f->windowTitle();
        o.noneTicked = !f->optPay[0]->isChecked() && !f->optPay[1]->isChecked() && !f->optPay[2]->isChecked();
        o.okEnabled = f->cmdOK->isEnabled();
        for (Qt::Key key : keys) {
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, key);
            if (!d->isVisible())
                break;
        }
    });
    o.result = platform::runModal(frmSelPay::instance());
    platform::seam::clear();
    return o;
}

class SelPay : public ::testing::Test
{
protected:
    void SetUp() override { frmSelPay::unload(); }
    void TearDown() override { frmSelPay::unload(); }
};
}

TEST_F(SelPay, TheTickedOptionIsTheAnswerAndACancelAnswersNone)
{
    const struct {
        const char *name;
        QList<Qt::Key> keys;
        int result, sel;
    } cases[] = {
        {"Space ticks 现金", {Qt::Key_Space, Qt::Key_Tab, Qt::Key_Return}, QDialog::Accepted, 0},
        {"Down moves to 刷卡", {Qt::Key_Space, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Return}, QDialog::Accepted, 1},
        {"again to 预付款扣除", {Qt::Key_Space, Qt::Key_Down, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Return},
         QDialog::Accepted, 2},
        {"nothing ticked: Tab passes 确定 to 取消", {Qt::Key_Tab, Qt::Key_Return}, QDialog::Rejected, -1},
        {"ticked, then 取消", {Qt::Key_Space, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return},
         QDialog::Rejected, -1},
        {"ticked, then Escape", {Qt::Key_Space, Qt::Key_Escape}, QDialog::Rejected, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Opening o = choose(c.keys);
        EXPECT_EQ(o.title, QStringLiteral("请选择罚款方式"));
        EXPECT_TRUE(o.noneTicked);
        EXPECT_FALSE(o.okEnabled);
        EXPECT_EQ(o.result, c.result);
        ASSERT_TRUE(frmSelPay::exists());
        EXPECT_EQ(frmSelPay::instance()->m_sel, c.sel);
        EXPECT_FALSE(frmSelPay::instance()->isVisible());
        frmSelPay::unload();
    }
}

// The dialog only hides: opened again, a cancel must not answer the kind chosen the time before.
TEST_F(SelPay, ACancelAfterAnEarlierChoiceAnswersNone)
{
    ASSERT_EQ(choose({Qt::Key_Space, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Return}).result, QDialog::Accepted);
    ASSERT_EQ(frmSelPay::instance()->m_sel, 1);
    for (const QList<Qt::Key> &cancel : {QList<Qt::Key>{Qt::Key_Escape}, QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Return}}) {
        SCOPED_TRACE(cancel.size() == 1 ? "Escape" : "取消");
        EXPECT_EQ(choose(cancel).result, QDialog::Rejected);
        EXPECT_EQ(frmSelPay::instance()->m_sel, -1);
    }
}
