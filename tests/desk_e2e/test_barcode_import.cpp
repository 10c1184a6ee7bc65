// The barcode-file import at the desk: the staff's own scans while its lines are fed.
#include "programfixture.h"

#include "desk/deskglobals.h"
#include "runtime/basLibCommon.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

namespace {
class BarcodeImport : public ProgramEndToEnd
{
};

// A copy scanned into the return box while the file is read is refused with a beep, not returned in
// between the file's lines; the file's own lines are returned.
TEST_F(BarcodeImport, ScansWhileTheFileIsReadAreRefused)
{
    const QStringList cards = plainReaderCards(1);
    ASSERT_EQ(cards.size(), 1);
    lendBySql(QStringLiteral("10000101"), certOf(cards[0]), -5, 10, QStringLiteral("0000000001"));
    lendBySql(QStringLiteral("10000004"), certOf(cards[0]), -5, 10, QStringLiteral("0000000001"));
    start();
    if (HasFatalFailure())
        return;
    w->pSetRetMode();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/codes.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("10000101\r\n");
    f.close();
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
}
