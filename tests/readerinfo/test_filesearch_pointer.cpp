// The pointer while the batch search sends a reader file's values to the server: busy during the call,
// the normal one after, also when the server refuses the call.
#include "readerinfofixture.h"

#include "readerinfo/frmRedrSearch.h"
#include "runtime/db.h"
#include "dialogs/frmDataType.h"

#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace readerinfo;

namespace {
// The statement observer and the search window are shared by the whole program, so what a case
// sets on them has to be taken back here.
class ReaderFilePointer : public testsupport::ReaderInfoTest
{
protected:
    // The observer goes first because it writes into a list local to the test body, which is gone
    // by now; a statement sent by the window's unload or the base teardown must not reach it.
    void TearDown() override
    {
        basLibCommon::SetStatementObserver({});
        if (frmRedrSearch::exists())
            frmRedrSearch::unload();
        ReaderInfoTest::TearDown();
    }
};

// The pointer shown now, as the worker meets it: the busy one, or none set over the normal one.
QString pointer()
{
    // Qt keeps override cursors on a stack and returns null when it is empty, so null stands for
    // the normal pointer here.
    const QCursor *c = QGuiApplication::overrideCursor();
    if (!c)
        return QStringLiteral("normal");
    return c->shape() == Qt::WaitCursor ? QStringLiteral("busy") : QStringLiteral("other %1").arg(int(c->shape()));
}
}

TEST_F(ReaderFilePointer, BusyDuringTheServersCallAndNormalAfterEvenWhenItFails)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keys.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("R0000001\r\nR0000002\r\n");
    file.close();

    // The refusing case comes last: its procedure replaces the real one and stays for the rest of
    // the loop.
    const struct {
        const char *name;
        bool refused;
    } cases[] = {{"the call runs", false}, {"the server refuses the call", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused)
            exec("create or replace procedure lt_common.getreaderdata(strsql text, arraysize integer, condition text[]) "
                 "language plpgsql as $$ begin raise exception 'reader file refused'; end $$");
        frmRedrSearch *s = frmRedrSearch::instance();
        s->idxCbo = 0;
        s->txtCbo.clear();
        platform::seam::queueDialog([](QDialog *d) { d->reject(); });
        s->Open();
        s->optSel[5]->setChecked(true);
        // Drops what is left of the earlier queue, so the next two handlers meet the dialogs of
        // cmdFile_Click in order: the data type first, the file second.
        platform::seam::clear();
        platform::seam::queueDialog([](QDialog *d) {
            auto *f = qobject_cast<frmDataType *>(d);
            ASSERT_NE(f, nullptr);
            f->optSelect[0]->setChecked(true);
            f->cmdOK_Click();
        });
        platform::seam::queueDialog([path](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            ASSERT_NE(fd, nullptr);
            fd->selectFile(path);
            d->accept();
        });
        // Filled while the call is being sent, since the pointer is back to normal once
        // cmdFile_Click returns.
        QStringList during;
        basLibCommon::SetStatementObserver([&during](const QString &sql) {
            if (sql.contains(QLatin1String("getreaderdata"), Qt::CaseInsensitive))
                during << pointer();
        });
        s->cmdFile_Click();
        basLibCommon::SetStatementObserver({});
        // One entry also proves that both numbers of the file travelled in a single call.
        EXPECT_EQ(during, QStringList{QStringLiteral("busy")});
        EXPECT_EQ(pointer(), QStringLiteral("normal"));
        EXPECT_EQ(testsupport::boxTexts().size(), c.refused ? 1 : 0) << testsupport::boxTexts().join(u'|').toStdString();
        frmRedrSearch::unload();
    }
}
