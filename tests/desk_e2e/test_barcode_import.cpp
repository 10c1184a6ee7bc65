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
#include <QWheelEvent>
#include <QDateEdit>
#include <QApplication>
#include <QTest>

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

namespace {
// The closed-library day does not move while the file is read: a wheel turn and keys on it between the
// lines are refused with a beep, and every line is returned on the day it showed when the import began.
TEST_F(BarcodeImport, TheClosedLibraryDayStaysWhileTheFileIsRead)
{
    lendTwoAndWriteTheFile();
    if (HasFatalFailure())
        return;
    {
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("10000004\r\n");
    }
    const QString &path = m_path;
    ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Ret")));
    ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuCloseRet")));
    ASSERT_TRUE(w->dtpCloseRet->isVisibleTo(w));
    const QDate closedDay = w->dtpCloseRet->date();
    ASSERT_EQ(closedDay.toString(QStringLiteral("yyyy-MM-dd")), day(-1));

    platform::seam::clear();
    int beeps = -1;
    bool touchedDuringTheImport = false;
    platform::seam::queueDialog([&](QDialog *d) {
        static_cast<QFileDialog *>(d)->selectFile(path);
        d->accept();
        // after the first line the operator turns the wheel on the date and types into it
        QTimer::singleShot(0, w, [&] {
            QTimer::singleShot(0, w, [&] {
                touchedDuringTheImport = w->m_blnImporting;
                const int before = platform::beepCount();
                QDateEdit *date = w->dtpCloseRet;
                const QPointF at(date->width() / 4.0, date->height() / 2.0);
                QWheelEvent wheel(at, date->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(date, &wheel);
                QTest::keyClick(date, Qt::Key_Up);
                QTest::keyClicks(date, QStringLiteral("20"));
                beeps = platform::beepCount() - before;
            });
        });
    });
    ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuLendRetBar")));
    ASSERT_TRUE(touchedDuringTheImport);
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(w->dtpCloseRet->date(), closedDay);
    EXPECT_EQ(testsupport::lastBoxText(), basLibCommon::GetMsgText(QStringLiteral("ICM300")));
    for (const char *barcode : {"10000101", "10000004"})
        EXPECT_EQ(scalar(QStringLiteral("select left(h.ret_date, 10) from lend_hist h join item i on i.prop_no = h.prop_no_f "
                                        "where i.bar_code = '%1' order by h.lend_date desc limit 1").arg(QLatin1String(barcode))),
                  day(-1))
            << barcode << " " << shown();
}
}
