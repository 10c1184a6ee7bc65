// The reader window as the desk opens it: its menu command and the right click on the reader photo.
#include "barclick.h"
#include "keyentry.h"
#include "readerinfofixture.h"
#include "triplog.h"
#include "wireddesk.h"

#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "controls/spreadsheet.h"
#include "readerinfo/frmRedrSearch.h"

#include <QAction>
#include <QLabel>
#include <QScopeGuard>
#include <QPushButton>
#include <QTableView>

#include <QTest>
#include <QPointer>
#include <functional>
#include <libpq-fe.h>
#include <utility>

using namespace readerinfo;

namespace {
struct ShowCount : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        count += e->type() == QEvent::Show;
        return false;
    }
};

class ReaderWindowFromDesk : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        WiredDesk::SetUp();
    }
    void beforeWindow() override { ASSERT_EQ(basLTFunc::LoadReaderIni(), 0); }
    void TearDown() override
    {
        if (frmRedrInfo::exists())
            frmRedrInfo::unload();
        DeskTest::TearDown();
    }
};
}

TEST_F(ReaderWindowFromDesk, CommandShowsTheDesksReaderAndANameLookupLeavesTheDeskAlone)
{
    QTest::keyClicks(w->txtRedrBarCode, QStringLiteral("R0000001"));
    QTest::keyClick(w->txtRedrBarCode, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0001")) << boxes();
    upcalls::Get().commands.value(QStringLiteral("mnuInfoSeekReader"))(w);
    ASSERT_TRUE(frmRedrInfo::exists());
    frmRedrInfo *r = frmRedrInfo::instance();
    QApplication::processEvents();
    EXPECT_TRUE(r->isVisible());
    EXPECT_FALSE(r->isModal());
    EXPECT_EQ(r->vsRedr->text(3, 2), QStringLiteral("D0001"));

    const QString name = scalar(QStringLiteral("select name from reader where cert_id = 'D0002'"));
    r->cboQuery->setCurrentIndex(3);
    r->txtQuery->setText(name);  // typed through an input method
    QTest::keyClick(r->txtQuery, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(r->vsRedr->text(3, 2), QStringLiteral("D0002")) << boxes();
    EXPECT_EQ(basZE1Main::gstrSeekCertId, QStringLiteral("D0001"));
    EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0001"));
}

TEST_F(ReaderWindowFromDesk, PhotoRightClickPresetsTheCertIdWithoutLookingItUp)
{
    basZE1Main::gstrSeekCertId = QStringLiteral("D0003");
    w->imgReader_MouseDown(2);
    ASSERT_TRUE(frmRedrInfo::exists());
    frmRedrInfo *r = frmRedrInfo::instance();
    EXPECT_EQ(r->parentWidget(), w);
    EXPECT_EQ(r->cboQuery->currentIndex(), 1);
    EXPECT_EQ(r->txtQuery->text(), QStringLiteral("D0003"));
    EXPECT_EQ(r->vsRedr->text(3, 2), QStringLiteral("D0003"));
    EXPECT_EQ(r->lastQuery(), QString());
}

TEST_F(ReaderWindowFromDesk, SearchButtonWithAnEmptyBoxGoesThroughTheBatchWindow)
{
    const QString seek = basZE1Main::gstrSeekCertId;
    upcalls::Get().commands.value(QStringLiteral("mnuInfoSeekReader"))(w);
    frmRedrInfo *r = frmRedrInfo::instance();
    QApplication::processEvents();
    const QString surname = scalar(QStringLiteral("select left(name, 1) from reader where cert_id = 'D0002'"));
    r->cboQuery->setCurrentIndex(3);
    r->txtQuery->setText(surname);
    QTest::keyClick(r->txtQuery, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_GT(r->vsRedrInfo()->rows(), 2) << boxes();

    const QString name = scalar(QStringLiteral("select name from reader where cert_id = 'D0002'"));
    r->txtQuery->clear();
    platform::seam::queueDialog([name](QDialog *d) {
        auto *s = qobject_cast<frmRedrSearch *>(d);
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->cmdQuery->isEnabled());  // nothing preset
        s->spdRedrQuery->setText(1, 3, name);
        QTest::keyClick(s->spdRedrQuery->view(), Qt::Key_Return);
        for (int row = 1; row <= s->spdQueryResult->maxRows(); ++row)
            if (s->spdQueryResult->text(3, row) == QLatin1String("D0002")) {
                s->spdQueryResult->setRowSelected(row, true);
                s->spdQueryResult_Click(1, row);
            }
        s->cmdOK->click();
    });
    r->tbSearch->click();
    EXPECT_EQ(r->vsRedrInfo()->rows(), 2);
    EXPECT_EQ(r->vsRedr->text(3, 2), QStringLiteral("D0002")) << boxes();
    EXPECT_EQ(basZE1Main::gstrSeekCertId, seek);
    if (frmRedrSearch::exists())
        frmRedrSearch::unload();
}

// Every showing from the desk, also of a window left open with the focus elsewhere, puts the focus in
// the lookup box: the preset cert_id is looked up with Enter, and a scan goes into the box.
TEST_F(ReaderWindowFromDesk, EachShowingFromTheDeskPutsTheFocusInTheLookupBox)
{
    upcalls::Get().commands.value(QStringLiteral("mnuInfoSeekReader"))(w);
    ASSERT_TRUE(frmRedrInfo::exists());
    frmRedrInfo *r = frmRedrInfo::instance();
    QApplication::setActiveWindow(r);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), r->txtQuery);

    r->vsInfo->setFocus();
    basZE1Main::gstrSeekCertId = QStringLiteral("D0003");
    w->imgReader_MouseDown(2);
    QApplication::setActiveWindow(r);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), r->txtQuery);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(r->lastQuery(), QStringLiteral("D0003")) << boxes();
    // the lookup leaves its text selected in the box, ready for the next scan
    EXPECT_EQ(QApplication::focusWidget(), r->txtQuery);
    EXPECT_EQ(r->txtQuery->selectedText(), QStringLiteral("D0003"));
}

// The connection gone when staff open the reader window from the desk (the menu, or a right click on
// the photo): the failed reader statement asks once whether to reconnect; the window goes without
// loading the loans tab (which would ask again) and does not come up after the desk's show.
TEST_F(ReaderWindowFromDesk, AFailedReaderStatementAsksOnceAndTheWindowStaysAway)
{
    const QString question = QStringLiteral("网络非正常中断，重新连接数据库？");
    const std::pair<const char *, std::function<void()>> openings[] = {
        {"the menu", [this] { upcalls::Get().commands.value(QStringLiteral("mnuInfoSeekReader"))(w); }},
        {"the photo", [this] { w->imgReader_MouseDown(2); }},
    };
    for (const auto &[how, openIt] : openings) {
        SCOPED_TRACE(how);
        basZE1Main::gstrSeekCertId = QStringLiteral("D0001");
        exec(QStringLiteral("select pg_terminate_backend(%1)").arg(PQbackendPID(basLibCommon::RawConnection())));
        platform::seam::clear();
        platform::seam::queueBoxAnswer(2);  // no reconnection: every later statement would fail too
        platform::seam::queueBoxAnswer(2);
        QPointer<frmRedrInfo> r = frmRedrInfo::instance();
        ShowCount shown;
        r->installEventFilter(&shown);
        openIt();
        EXPECT_EQ(testsupport::boxTexts(), QStringList{question});
        EXPECT_EQ(shown.count, 0) << "the window came up";
        EXPECT_FALSE(r && r->isVisible());
        EXPECT_FALSE(frmRedrInfo::exists());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(r.isNull());
        ASSERT_GE(basLibCommon::LIB_DB_Connect(), 0);
    }
}

// 信息查询 → 读者 after the desk let its reader go: the card is empty, and with it the photo and the
// universal card of the reader shown before, whether the window stayed open or was closed meanwhile.
TEST_F(ReaderWindowFromDesk, WithNoReaderAtTheDeskTheWindowShowsNoOnesPhotoOrUniversalCard)
{
    const int pic = basZE1Main::gintRedrPic;
    const QString libCode = basZE1Main::gstrGeneralLibCode;
    const auto restore = qScopeGuard([&] {
        basZE1Main::gintRedrPic = pic;
        basZE1Main::gstrGeneralLibCode = libCode;
    });
    exec(testsupport::portraitInsert(QStringLiteral("D0001")));
    exec("update reader set code02 = '77-LIB9' where cert_id = 'D0001'");
    basZE1Main::gintRedrPic = 1;
    basZE1Main::gstrGeneralLibCode = QStringLiteral("LIB9");

    for (const bool closedBetween : {false, true}) {
        SCOPED_TRACE(closedBetween ? "the window closed meanwhile" : "the window left open");
        QApplication::setActiveWindow(w);
        testsupport::scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
        ASSERT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0001")) << boxes();
        ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuInfoSeekReader")));
        ASSERT_TRUE(frmRedrInfo::exists());
        frmRedrInfo *r = frmRedrInfo::instance();
        ASSERT_EQ(r->vsRedr->text(3, 2), QStringLiteral("D0001"));
        ASSERT_NE(r->imgRedr->pixmap().toImage(), r->imgDefault.toImage()) << "his photo is shown";
        ASSERT_TRUE(r->tbGeneral->isEnabled());
        if (closedBetween) {
            r->close();
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }

        // the desk's lend screen, emptied
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Lend")));
        ASSERT_TRUE(basZE1Main::gstrCurCertId.isEmpty());
        ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuInfoSeekReader")));
        ASSERT_TRUE(frmRedrInfo::exists());
        r = frmRedrInfo::instance();
        EXPECT_EQ(r->vsRedr->text(3, 2), QString());
        EXPECT_EQ(r->imgRedr->pixmap().toImage(), r->imgDefault.toImage()) << "the stock picture";
        EXPECT_FALSE(r->tbGeneral->isEnabled());
        platform::seam::clear();
        r->tbGeneral->click();
        EXPECT_TRUE(platform::seam::shownDialogs().isEmpty()) << "a universal card was opened";
        frmRedrInfo::unload();
    }
}
