// The item barcode rules as the desk's boxes apply them to a scan: the lend, return and single boxes
// find the same copy for one scanned code, whatever book_config.ini holds.
#include "../lending/cfgfolder.h"
#include "deskfixture.h"
#include "keyentry.h"
#include "modalscript.h"
#include "platformqueue.h"

#include "circ/barcoderules.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "lending/seams.h"
#include "platform/inputwait.h"
#include "platform/sound.h"
#include "returning/seams.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

namespace {
class ItemRulesInEveryBox : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setRights({"4000", "4001", "4002", "4003", "4004", "4034"});
        openWindow();
        w->AttachReaderBox();
        w->AttachItemBoxes();
        lending::Seams().LendFromItemBox = [this](frmCircMain *f) {
            lent << f->txtLendBookBarCode->text();
            return 0;
        };
        returning::Seams().ReturnFromItemBox = [this](frmCircMain *f) {
            returned << f->txtRetBookBarCode->text();
            return 0;
        };
        w->resize(1024, 768);
        w->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        basLTMore::glngBarUse = 0;
        basLTMore::gintBarLength = 0;
        basLTMore::gintBarZjhu = 0;
        DeskTest::TearDown();
    }
    // book_config.ini as the site wrote it, read as the login reads it.
    void bookConfig(const QStringList &lines)
    {
        m_cfg.write(QStringLiteral("LT/book_config.ini"), QStringList{QStringLiteral("[BOOK-CONFIG]")} + lines);
        basLTMore::InitItemBarcodeRules();
    }
    // The copy each box hands on for one scan: lend mode's box, return mode's box, then the single box.
    QStringList scanIntoEachBox(const QString &code)
    {
        QStringList found;
        lent.clear();
        returned.clear();
        w->pSetLendMode();
        w->txtLendBookBarCode->setEnabled(true);
        testsupport::scan(w->txtLendBookBarCode, code);
        found << lent.value(0, QStringLiteral("(nothing lent)"));
        w->pSetRetMode();
        w->txtRetBookBarCode->setEnabled(true);
        testsupport::scan(w->txtRetBookBarCode, code);
        found << returned.value(0, QStringLiteral("(nothing returned)"));
        returned.clear();
        w->pSetSimLendMode();
        w->txtSimBarCode->setEnabled(true);
        testsupport::scan(w->txtSimBarCode, code);
        found << returned.value(0, QStringLiteral("(nothing returned)"));
        return found;
    }

    lendingtest::CfgFolder m_cfg;
    QStringList lent, returned;
};
}

// 10000795 is on loan: the single box returns it, the other two hand it to their transaction.
TEST_F(ItemRulesInEveryBox, OneScanFindsOneCopyInEveryBox)
{
    const QString copy = QStringLiteral("10000795");
    const struct {
        const char *name;
        QStringList config;
        const char *scanned;
    } cases[] = {
        {"range prefix, then the cut of its result",
         {"BAR_USE=1", "BAR_MIN=1", "BAR_MAX=9999", "BAR_PREFIX=1000", "BAR_ZJHU=1", "BAR_ZJHU_FROM=1",
          "BAR_ZJHU_LEN=8"},
         "0795"},
        {"length rule, then the cut of its result",
         {"BAR_LENGTH=1", "BAR_LENGTH_RULE=11:XX:9:0:*", "BAR_ZJHU=1", "BAR_ZJHU_FROM=2", "BAR_ZJHU_LEN=8",
          "BAR_USE=0"},
         "XXA10000795"},
        {"range prefix, then the length rule of its result",
         {"BAR_USE=1", "BAR_MIN=1", "BAR_MAX=9999", "BAR_PREFIX=9910", "BAR_LENGTH=1",
          "BAR_LENGTH_RULE=10:99:8:0:*", "BAR_ZJHU=0", "BAR_ZJHU_FROM=0", "BAR_ZJHU_LEN=0"},
         "000795"},
        {"blanks around values, an empty minimum, letters after the maximum, a length switch of letters",
         {"BAR_USE= 1 ", "BAR_MIN=", "BAR_MAX=9999x", "BAR_PREFIX= 1000 ", "BAR_SUFFIX=", "BAR_LENGTH=abc",
          "BAR_LENGTH_RULE=4:X:1:0:*", "BAR_ZJHU=1", "BAR_ZJHU_FROM=1", "BAR_ZJHU_LEN=8"},
         "0795"},
    };
    for (const auto &c : cases) {
        platform::seam::clear();
        bookConfig(c.config);
        EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << c.name << ": " << boxes();
        EXPECT_EQ(scanIntoEachBox(QString::fromLatin1(c.scanned)), QStringList({copy, copy, copy})) << c.name;
    }
}

// A code cut in two by a tick of the desk's own that kept it waiting: its head held and refused, its
// tail scanned after. Under the range rule the tail alone ("0003" of "20000003") would name another
// copy; no box hands on anything, the box stays empty, one beep.
TEST_F(ItemRulesInEveryBox, ACodeCutByAWaitHandsOnNoCopy)
{
    bookConfig({"BAR_USE=1", "BAR_MIN=1", "BAR_MAX=9999", "BAR_PREFIX=1000", "BAR_ZJHU=0", "BAR_ZJHU_FROM=0",
                "BAR_ZJHU_LEN=0"});
    const struct {
        const char *name;
        void (frmCircMain::*mode)();
        QLineEdit *frmCircMain::*box;
    } boxes[] = {
        {"lend", &frmCircMain::pSetLendMode, &frmCircMain::txtLendBookBarCode},
        {"return", &frmCircMain::pSetRetMode, &frmCircMain::txtRetBookBarCode},
        {"single", &frmCircMain::pSetSimLendMode, &frmCircMain::txtSimBarCode},
    };
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.name);
        lent.clear();
        returned.clear();
        (w->*b.mode)();
        QLineEdit *box = w->*b.box;
        box->setEnabled(true);
        box->clear();
        box->setFocus();
        QApplication::processEvents();
        const int beeps = platform::beepCount();
        const testsupport::QueuedTarget onBox = testsupport::queuedTarget(box);
        testsupport::PacedKeys scanner(10);
        bool ticked = false;
        QTimer::singleShot(0, w, [&] {
            const platform::HeldInputWatch tick;
            scanner.type(onBox, QStringLiteral("2000"));
            QThread::msleep(150);  // the tick's statement
            ticked = true;
        });
        QTest::qWaitFor([&] { return ticked; }, 5000);
        ASSERT_TRUE(ticked);
        QApplication::processEvents();
        scanner.type(onBox, QStringLiteral("0003\r"));
        QTest::qWait(300);
        EXPECT_EQ(lent, QStringList());
        EXPECT_EQ(returned, QStringList());
        EXPECT_EQ(box->text(), QString());
        EXPECT_EQ(platform::beepCount(), beeps + 1);
    }
}
