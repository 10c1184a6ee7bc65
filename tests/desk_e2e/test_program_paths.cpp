// The program as main() starts it, once through the main path of each subsystem the desk leads to:
// an overdue return settled in cash with its receipt printed and the cash book exported; a title
// reserved, served at a return and collected, then looked up in the item and reader windows. Each
// pass is checked by the rows it leaves in the database and the files it writes.
#include "programfixture.h"

#include "../logs/exportfixture.h"
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "pdftext.h"
#include "reservations/frmPregKeepDays.h"

#include <QComboBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

namespace {

// Prints the slip window's slips to the PDF file through its print command, then closes it.
void printSlipsTo(QDialog *d, const QString &pdf, QString *caption)
{
    auto *slips = qobject_cast<printing::frmPrtABF *>(d);
    ASSERT_NE(slips, nullptr) << d->objectName().toStdString();
    *caption = slips->windowTitle();
    testsupport::queuePrintToPdf(pdf);
    slips->menuPrint->trigger();
    d->reject();
}

// The desk's reader panel: the value beside the caption, "" when no cell has the caption.
QString panelValue(const QString &caption)
{
    const controls::SpreadSheet *panel = frmCircMain::instance()->spdInfo;
    for (int r = 1; r <= panel->maxRows(); ++r)
        for (int c = 1; c < panel->maxCols(); ++c)
            if (panel->text(c, r) == caption)
                return panel->text(c + 1, r);
    return QString();
}

}

TEST_F(ProgramEndToEnd, overdueReturnSettledInCashItsReceiptPrintedAndTheCashBookExported)
{
    const QStringList cards = plainReaderCards(1);
    ASSERT_EQ(cards.size(), 1);
    const QString cert = certOf(cards[0]);
    // ten days overdue under the rule of 0.10 a day
    lendBySql(QStringLiteral("10000101"), cert, -40, -10, QStringLiteral("0000000001"));
    deskSetting("RetFine", QStringLiteral("1"));  // the fine dialog follows a return that leaves a debt
    start();
    if (HasFatalFailure())
        return;

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    QString fineCaption, proposed, slipCaption;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *fine = qobject_cast<frmLendFine *>(d);
        ASSERT_NE(fine, nullptr) << d->objectName().toStdString();
        fineCaption = fine->windowTitle();
        proposed = fine->txtTrueFineExceed->text();
        fine->cboFineType->setCurrentIndex(fine->cboFineType->findText(QStringLiteral("现金")));
        fine->txtBillNo->setText(QStringLiteral("E2E001"));
        platform::seam::queueDialog([&](QDialog *s) { printSlipsTo(s, pdf, &slipCaption); });
        platform::seam::queueBoxAnswer(1);  // yes, settle the one fine selected
        fine->cmdOK->click();
    });
    QTest::keyClick(w, Qt::Key_F2);
    ASSERT_EQ(w->m_intStatus, 1);
    scan(box("txtRetBookBarCode"), QStringLiteral("10000101"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("已选择1条记录,即将进行交款操作,是否继续?")});
    EXPECT_EQ(platform::seam::shownDialogs(),
              QStringList({QStringLiteral("frmLendFine"), QStringLiteral("frmPrtABF"), QStringLiteral("dlgPrint")}));

    EXPECT_TRUE(fineCaption.endsWith(QStringLiteral("：") + cert + QStringLiteral(")"))) << fineCaption.toStdString()
                                                                                      << shown();
    EXPECT_EQ(proposed, QStringLiteral("1.00"));
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no = 'P0000101'"), "0");
    EXPECT_EQ(scalar("select fine_amt || ',' || real_fine_amt || ',' || debt_deal_flag || ',' || bill_no "
                     "from exceed_fine_lst where cert_id = '" + cert + "' and prop_no = 'P0000101'"),
              "1.00,1.00,1,E2E001")
        << shown();
    EXPECT_EQ(scalar("select string_agg(payment_item || ',' || payment_type || ',' || payment_money || ',' || "
                     "bill_no || ',' || resp_wkr, '|') from deposit_account_lst where cert_id = '" + cert + "'"),
              "5,0,1.00,E2E001,0001");
    EXPECT_EQ(scalar("select debt_flag from reader where cert_id = '" + cert + "'"), "0.00");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    EXPECT_EQ(panelValue(QStringLiteral("欠款：")), QStringLiteral("0.00元")) << "the desk shows the debt paid";

    // the receipt, as printed
    EXPECT_FALSE(slipCaption.isEmpty()) << "the receipt went to the slip window";
    const QString receipt = testsupport::pdfPages(pdf).join(QString());
    for (const QString &expected : {QStringLiteral("超期违约金收据"), QStringLiteral("证件号：") + cert,
                                    QStringLiteral("财产号：P0000101"), QStringLiteral("实交款额：1.00"),
                                    QStringLiteral("票据号：E2E001"), QStringLiteral("经手人：0001")})
        EXPECT_TRUE(receipt.contains(expected)) << expected.toStdString() << "\n" << receipt.toStdString();

    // the cash book lists the payment under the reader, and its list goes to a workbook
    platform::seam::clear();
    w->cmdBar_ItemClick(QStringLiteral("mnuMoney"));
    ASSERT_TRUE(cashbook::frmMoneyAccount::exists());
    cashbook::frmMoneyAccount *book = cashbook::frmMoneyAccount::instance();
    book->optSel[2]->click();
    book->cboCert->setCurrentIndex(0);
    book->txtRedrCert->setText(cert);
    book->cmdSeek->click();
    const controls::SpreadSheet *list = book->spdAccountLst;
    ASSERT_GE(list->maxRows(), 1) << shown();
    EXPECT_EQ(list->text(1, 1), cert);
    EXPECT_EQ(list->text(8, 1), QStringLiteral("E2E001"));
    EXPECT_EQ(list->text(5, 1), QStringLiteral("1.00"));

    const QString xlsx = dir.filePath(QStringLiteral("cash.xlsx"));
    exporttest::pickFile(xlsx, 4);
    book->cmdLstSave->click();
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("数据已成功保存!")});
    const QVector<QStringList> sheet = exporttest::readWorkbook(xlsx);
    ASSERT_FALSE(sheet.isEmpty()) << "no workbook at " << xlsx.toStdString();
    EXPECT_EQ(sheet.first().value(0), cert);
    EXPECT_EQ(sheet.first().value(7), QStringLiteral("E2E001"));
    EXPECT_EQ(sheet.first().value(4), QStringLiteral("1.00"));
}

TEST_F(ProgramEndToEnd, titleReservedServedAtAReturnCollectedThenLookedUp)
{
    const QStringList cards = plainReaderCards(2);
    ASSERT_EQ(cards.size(), 2);
    const QString holder = certOf(cards[0]), reserver = certOf(cards[1]);
    // the one copy of I247.5/Z9004 at the location 02 is out, so the title may be reserved there
    lendBySql(QStringLiteral("93000003"), holder, -5, 10, QStringLiteral("0000000004"));
    start();
    if (HasFatalFailure())
        return;

    // Reservation mode: the reader's card, then the call number typed into the search cell; the
    // location chosen in the copy and location choice, the days to keep it in its own dialog.
    QTest::keyClick(w, Qt::Key_F4);
    ASSERT_EQ(w->m_intStatus, 3);
    scan(box("txtRedrBarCode"), cards[1]);
    ASSERT_EQ(basZE1Main::gstrCurCertId, reserver) << shown();
    QString verdict;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *choice = qobject_cast<frmPregSelect *>(d);
        ASSERT_NE(choice, nullptr) << d->objectName().toStdString();
        int row = 0;
        for (int r = 1; r <= choice->spdPregSelect->maxRows(); ++r)
            if (choice->spdPregSelect->text(7, r) == QLatin1String("02"))
                row = r;
        ASSERT_GT(row, 0);
        choice->spdPregSelect->setRowSelected(row, true);
        choice->spdPregSelect_Click(1, row);
        verdict = choice->spdPregSelect->text(8, row);
        platform::seam::queueBoxAnswer(1);  // yes, reserve it
        choice->cmdOK->click();
    });
    platform::seam::queueDialog([](QDialog *d) {
        auto *keep = qobject_cast<frmPregKeepDays *>(d);
        ASSERT_NE(keep, nullptr) << d->objectName().toStdString();
        keep->txtPregKeepDays->setText(QStringLiteral("3"));
        keep->cmdOK->click();
    });
    const int kind = w->lblCallNo->findText(QStringLiteral("索书号"));
    ASSERT_GE(kind, 0);
    w->lblCallNo->setCurrentIndex(kind);
    emit w->lblCallNo->activated(kind);  // picking the kind puts the cell into editing
    QLineEdit *cell = nullptr;
    for (QLineEdit *e : w->txtPregBookCallNo->findChildren<QLineEdit *>())
        if (e->isVisible())
            cell = e;
    ASSERT_NE(cell, nullptr);
    QTest::keyClicks(cell, QStringLiteral("I247.5/Z9004"));
    QTest::keyClick(cell, Qt::Key_Return);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("是否确定预约?")});
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList({QStringLiteral("frmPregSelect"), QStringLiteral("frmPregKeepDays")}));
    EXPECT_EQ(verdict, QStringLiteral("允许预约")) << shown();
    EXPECT_EQ(scalar("select location || ',' || preg_end_date || ',' || preg_flag from preg_lst "
                     "where call_no = 'I247.5/Z9004' and cert_id = '" + reserver + "'"),
              QStringLiteral("02,") + day(3) + QStringLiteral(",0"))
        << shown();

    // Return: the copy is held for the reservation; the desk says for whom.
    platform::seam::clear();
    QString held;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *cert = d->findChild<QLabel *>(QStringLiteral("lblCert"));
        held = d->objectName() + u':' + (cert ? cert->text() : QString());
        d->accept();
    });
    QTest::keyClick(w, Qt::Key_F2);
    ASSERT_EQ(w->m_intStatus, 1);
    scan(box("txtRetBookBarCode"), QStringLiteral("93000003"));
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(held, QStringLiteral("frmMsgBox:") + reserver) << shown();
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no = 'P9300003'"), "0");
    // held for as many days as the reservation keeps a copy
    const int keepDays = scalar("select preg_keep_days from preg_lst where call_no = 'I247.5/Z9004' and cert_id = '"
                                + reserver + "'").toInt();
    EXPECT_GT(keepDays, 0);
    EXPECT_EQ(scalar("select cert_id || ',' || keep_end_date || ',' || pregarri_deal_flag from preg_arri_lst "
                     "where prop_no = 'P9300003'"),
              reserver + u',' + day(keepDays) + QStringLiteral(",0"));
    EXPECT_EQ(scalar("select preg_flag from preg_lst where call_no = 'I247.5/Z9004' and cert_id = '" + reserver + "'"),
              "1")
        << "the reservation is served";
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = 'P9300003'"), "2");

    // Collection: the reader's card announces the arrival; the copy is lent to him.
    platform::seam::clear();
    QString announced;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *arrivals = qobject_cast<frmPregArri *>(d);
        announced = d->objectName() + u':' + (arrivals ? arrivals->vsPregArri->text(1, 4) : QString());
        d->accept();
    });
    QTest::keyClick(w, Qt::Key_F1);
    ASSERT_EQ(w->m_intStatus, 0);
    scan(box("txtRedrBarCode"), cards[1]);
    EXPECT_EQ(announced, QStringLiteral("frmPregArri:93000003")) << shown();
    scan(box("txtLendBookBarCode"), QStringLiteral("93000003"));
    EXPECT_EQ(shown(), "");
    // lent under the rule of the location 02, for its term
    const int term = scalar("select norm_term from circ_rule where rule_no = '0000000004'").toInt();
    ASSERT_GT(term, 0);
    EXPECT_EQ(scalar("select cert_id || ',' || norm_ret_date || ',' || rule_no_f from lend_lst where prop_no = 'P9300003'"),
              reserver + u',' + day(term) + QStringLiteral(",0000000004"))
        << shown();
    EXPECT_EQ(scalar("select pregarri_deal_flag from preg_arri_lst where prop_no = 'P9300003'"), "1");
    EXPECT_EQ(scalar("select preg_flag || ',' || code1 from lend_hist where prop_no_f = 'P9300003' and cert_id_f = '"
                     + reserver + "' and ret_date is null"),
              "1,L01")
        << "the history marks the loan as a reserved copy's";
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = 'P9300003'"), "1");

    // The item window from the menu shows the scanned copy's record, the reader window the reader.
    w->cmdBar_ItemClick(QStringLiteral("mnuInfoSeekBook"));
    ASSERT_TRUE(iteminfo::frmBookInfo::exists());
    iteminfo::frmBookInfo *item = iteminfo::frmBookInfo::instance();
    QApplication::processEvents();
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->m_strMarcNo, QStringLiteral("0000900004"));
    EXPECT_EQ(item->vsBook->text(1, 2), QStringLiteral("预约地点演示"));

    w->cmdBar_ItemClick(QStringLiteral("mnuInfoSeekReader"));
    ASSERT_TRUE(readerinfo::frmRedrInfo::exists());
    readerinfo::frmRedrInfo *reader = readerinfo::frmRedrInfo::instance();
    QApplication::processEvents();
    EXPECT_TRUE(reader->isVisible());
    EXPECT_EQ(reader->vsRedr->text(3, 2), reserver);
    // its loans tab, in front, lists the copy just collected with its due date
    int loan = 0;
    for (int r = 1; r < reader->vsInfo->rows(); ++r)
        if (reader->vsInfo->text(r, 3) == QLatin1String("93000003"))
            loan = r;
    ASSERT_GT(loan, 0) << reader->selectedKey().toStdString();
    EXPECT_EQ(reader->vsInfo->text(loan, 7), day(term));
    EXPECT_EQ(reader->vsInfo->text(loan, 12), QStringLiteral("外文图书借阅室"));

    // the item window's holdings tab counts the copy at 02 as on loan
    for (int i = 0; i < item->tbsBookInfo->count(); ++i)
        if (item->tbsBookInfo->tabData(i).toString() == QLatin1String("CallNoInfo"))
            item->tbsBookInfo->setCurrentIndex(i);
    ASSERT_EQ(item->selectedKey(), QStringLiteral("CallNoInfo"));
    QStringList atForeignRoom;
    for (int r = 1; r < item->vsInfo->rows(); ++r)
        if (item->vsInfo->text(r, 2) == QStringLiteral("外文图书借阅室"))
            atForeignRoom << item->vsInfo->text(r, 3) + u'/' + item->vsInfo->text(r, 6);
    EXPECT_EQ(atForeignRoom, QStringList{QStringLiteral("1/1")}) << "copies / on loan";
    EXPECT_EQ(shown(), "");
}
