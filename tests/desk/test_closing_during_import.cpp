// The desk's close box while a barcode file is fed into the lend box: the close waits for no line and
// logs nobody out in between; the file is lent whole, and the logout comes when the worker closes at rest.
#include "barclick.h"
#include "keyentry.h"
#include "modalscript.h"
#include "wireddesk.h"

#include "desk/deskglobals.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

using testsupport::scan;

namespace {
class ClosingDuringImport : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_timeOfDay = QStringLiteral("10:30:00");
        m_caches = CodeTables | CreditTypes | Campus | OperLocations;
        WiredDesk::SetUp();
    }
    void TearDown() override
    {
        if (!frmCircMain::exists())
            w = nullptr;  // closed by the test
        WiredDesk::TearDown();
    }
    // What the log holds of the copies and of the logout since its row `after`, in the order written.
    QStringList logOrder(const QStringList &copies, const QString &after)
    {
        const QueryResult r = check(QStringLiteral(
            "select case when l.log_type = '60043' then 'logout' else i.bar_code end from log_detl l "
            "left join item i on i.prop_no = l.prop_no where l.rowid > %2 and (l.log_type = '60043' or "
            "i.bar_code in ('%1')) order by l.rowid").arg(copies.join(QStringLiteral("','")), after));
        QStringList out;
        for (int row = 2; row < r.recordCount() + 2; ++row)
            out << r.text(row, 0);
        return out;
    }
};
}

// The worker clicks the close box (or presses Alt+F4) while the file's lines are lent: a beep, no
// question, and every line is lent to the reader; closing afterwards asks and logs out after the loans.
TEST_F(ClosingDuringImport, TheCloseBoxDuringTheImportIsRefusedAndTheLogoutFollowsTheLoans)
{
    const QStringList copies{QStringLiteral("10000101"), QStringLiteral("10000102"), QStringLiteral("10000106")};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("codes.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(copies.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    }
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R0000113"));
    ASSERT_TRUE(w->txtLendBookBarCode->isEnabled()) << boxes();

    const QString logged = scalar("select max(rowid) from log_detl");
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);  // a question to leave, should one come, is answered 是
    bool closedDuringTheImport = false;
    int beeps = -1;
    const QPointer<frmCircMain> desk(w);
    platform::seam::queueDialog([&](QDialog *d) {
        static_cast<QFileDialog *>(d)->selectFile(path);
        d->accept();
        // after the first line, the close box
        QTimer::singleShot(0, w, [&] {
            QTimer::singleShot(0, w, [&] {
                closedDuringTheImport = desk && desk->m_blnImporting;
                const int before = platform::beepCount();
                QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(desk->windowHandle());
                beeps = platform::beepCount() - before;
            });
        });
    });
    ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuLendRetBar")));
    ASSERT_TRUE(desk) << boxes();
    ASSERT_TRUE(closedDuringTheImport);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(desk->isVisible());
    EXPECT_EQ(testsupport::boxTexts(), QStringList{basLibCommon::GetMsgText(QStringLiteral("ICM300"))}) << boxes();
    EXPECT_EQ(scalar("select count(*) from lend_lst l join item i on i.prop_no = l.prop_no join reader_cert c "
                     "on c.cert_id = l.cert_id where c.redr_cert_id = 'R0000113' and i.bar_code in ('"
                     + copies.join(QStringLiteral("','")) + "')"),
              QStringLiteral("3"));

    // at rest, the close box asks and logs out after the loans
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(desk->windowHandle());
    QApplication::processEvents();
    EXPECT_EQ(testsupport::boxTexts(),
              QStringList{basLibCommon::GetMsgText(QStringLiteral("QCM500")).replace(u'\r', u'\n')});
    EXPECT_FALSE(desk && desk->isVisible());
    EXPECT_EQ(logOrder(copies, logged), copies + QStringList{QStringLiteral("logout")});
}
