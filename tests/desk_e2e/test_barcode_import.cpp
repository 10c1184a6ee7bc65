// The barcode-file import at the desk: the staff's own scans while its lines are fed.
#include "barclick.h"
#include "programfixture.h"

#include "desk/deskglobals.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

namespace {
class BarcodeImport : public ProgramEndToEnd
{
protected:
    // Two copies on loan to one reader, the program started, and a barcode file naming the first.
    void lendTwoAndWriteTheFile()
    {
        const QStringList cards = plainReaderCards(1);
        ASSERT_EQ(cards.size(), 1);
        lendBySql(QStringLiteral("10000101"), certOf(cards[0]), -5, 10, QStringLiteral("0000000001"));
        lendBySql(QStringLiteral("10000004"), certOf(cards[0]), -5, 10, QStringLiteral("0000000001"));
        start();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.path() + QStringLiteral("/codes.txt");
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("10000101\r\n");
    }
    QTemporaryDir m_dir;
    QString m_path;
};

// A copy scanned into the return box while the file is read is refused with a beep, not returned in
// between the file's lines; the file's own lines are returned.
TEST_F(BarcodeImport, ScansWhileTheFileIsReadAreRefused)
{
    lendTwoAndWriteTheFile();
    if (HasFatalFailure())
        return;
    const QString &path = m_path;
    w->pSetRetMode();
    auto onLoan = [this](const char *barcode) {
        return scalar(QStringLiteral("select count(*) from lend_lst l join item i on i.prop_no = l.prop_no "
                                     "where i.bar_code = '%1'").arg(QLatin1String(barcode))).toInt();
    };

    platform::seam::clear();
    platform::seam::queueDialog([&](QDialog *d) {
        static_cast<QFileDialog *>(d)->selectFile(path);
        d->accept();
        // the operator scans another copy as the first line is about to be read
        QTimer::singleShot(0, w, [this] { scan(box("txtRetBookBarCode"), QStringLiteral("10000004")); });
    });
    w->cmdBar_ItemClick(QStringLiteral("mnuLendRetBar"));
    EXPECT_EQ(onLoan("10000101"), 0) << shown();
    EXPECT_EQ(onLoan("10000004"), 1) << shown();
    EXPECT_EQ(testsupport::lastBoxText(), basLibCommon::GetMsgText(QStringLiteral("ICM300")));
}

// 闭馆还书 clicked in the menu while the file is read is refused with a beep and keeps its mark off: the
// next entry into return mode returns copies dated today, not on the closed-library day.
TEST_F(BarcodeImport, ClosedLibraryReturnClickedDuringTheImportChangesNothing)
{
    lendTwoAndWriteTheFile();
    if (HasFatalFailure())
        return;
    const QString &path = m_path;
    ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Ret")));

    platform::seam::clear();
    bool clickedDuringTheImport = false;
    int beepsBefore = 0, beepsAfter = 0;
    platform::seam::queueDialog([&](QDialog *d) {
        static_cast<QFileDialog *>(d)->selectFile(path);
        d->accept();
        QTimer::singleShot(0, w, [&] {
            clickedDuringTheImport = w->m_blnImporting;
            beepsBefore = platform::beepCount();
            testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuCloseRet"));
            beepsAfter = platform::beepCount();
        });
    });
    ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuLendRetBar")));
    ASSERT_TRUE(clickedDuringTheImport);
    EXPECT_EQ(beepsAfter, beepsBefore + 1);
    EXPECT_FALSE(w->cmdBar->item(QStringLiteral("mnuCloseRet"))->checked());

    ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Ret")));
    EXPECT_FALSE(w->fraCloseRet->isVisibleTo(w));
    platform::seam::clear();
    scan(box("txtRetBookBarCode"), QStringLiteral("10000004"));
    EXPECT_EQ(scalar("select left(h.ret_date, 10) from lend_hist h join item i on i.prop_no = h.prop_no_f "
                     "where i.bar_code = '10000004'"),
              day(0))
        << shown();
}
}
