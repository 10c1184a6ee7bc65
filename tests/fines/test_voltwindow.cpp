// The violation list on the real desk, offscreen, wired as the program wires it: opened by the reader
// loading inside the reader transaction, a violation added through the form, then everything settled.
#include "modalscript.h"
#include "wireddesk.h"

#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "fines/frmVoltEdit.h"
#include "fines/frmVoltFine.h"
#include "platform/modal.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class VoltWindow : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations;
        m_rights = QStringList{"4000", "4001", "4002", "4003", "4004", "4043", "4044", "4045", "4046", "4048", "4050"};
        WiredDesk::SetUp();
    }
    void beforeShow() override
    {
        basZE1Main::gintDealVolt = 1;
        basZE1Main::gintPayMode = 0;
    }
    void TearDown() override
    {
        frmVoltEdit::unload();
        frmVoltFine::unload();
        upcalls::Reset();
        DeskTest::TearDown();
    }
};

TEST_F(VoltWindow, ReaderLoadingOpensTheListWhereAViolationIsAddedAndAllIsSettled)
{
    QStringList typesShown;
    bool inTransactionWhenShown = true;
    QString lockWhileShown;
    // the list: 新增, then 结算 in cash
    platform::seam::queueDialog([&](QDialog *d) {
        auto *list = static_cast<frmVoltFine *>(d);
        inTransactionWhenShown = basLibCommon::gblnInTrans;
        lockWhileShown = testsupport::runOn(otherDesk(), QStringLiteral("select 1 from reader where cert_id='D0013' for update nowait"));
        ASSERT_EQ(list->spdVolt->maxRows(), 1);
        list->cmdAdd->click();
        for (int r = 1; r <= list->spdVolt->maxRows(); ++r)
            typesShown << list->spdVolt->text(frmVoltFine::ColType, r) + u'|' + list->spdVolt->text(frmVoltFine::ColAmount, r);
        EXPECT_EQ(list->txtTotalFine->text(), QStringLiteral("32.50"));
        platform::seam::queueBoxAnswer(1);  // WLT284
        list->cmdHandOver->click();
    });
    // the form: a type, an amount typed, 确认
    platform::seam::queueDialog([](QDialog *d) {
        auto *form = static_cast<frmVoltEdit *>(d);
        form->cboVoltType->setCurrentIndex(form->cboVoltType->findText(QStringLiteral("违反阅览规则")));
        QLineEdit *amount = form->findChild<QLineEdit *>(QStringLiteral("txtRedrVolt5"));
        amount->clear();
        QTest::keyClicks(amount, QStringLiteral("12.5x"));
        EXPECT_EQ(amount->text(), QStringLiteral("12.5"));
        form->cmdOK->click();
    });
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    QTest::keyClicks(w->txtRedrBarCode, QStringLiteral("R0000013"));
    QTest::keyClick(w->txtRedrBarCode, Qt::Key_Return);
    QApplication::processEvents();

    EXPECT_EQ(platform::seam::shownDialogs().size(), 2) << boxes();
    EXPECT_TRUE(inTransactionWhenShown == false) << "the list's load ended the reader transaction";
    EXPECT_TRUE(lockWhileShown.isEmpty()) << qPrintable(lockWhileShown);
    typesShown.sort();
    EXPECT_EQ(typesShown, (QStringList{QStringLiteral("损坏书刊|20.00"), QStringLiteral("违反阅览规则|12.50")}));
    EXPECT_FALSE(frmVoltFine::exists());
    EXPECT_EQ(scalar("select string_agg(volt_code || ':' || real_fine_amt || ':' || volt_deal_flag, ',' order by volt_code) "
                     "from reader_volt_lst where cert_id='D0013'"),
              QStringLiteral("01:20.00:0,04:12.50:0"));
    EXPECT_EQ(scalar("select payment_item || ':' || payment_type || ':' || payment_money from deposit_account_lst "
                     "where cert_id='D0013'"),
              QStringLiteral("2:0:32.50"));
    EXPECT_EQ(scalar("select volt_flag from reader where cert_id='D0013'"), QStringLiteral("0"));
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}
