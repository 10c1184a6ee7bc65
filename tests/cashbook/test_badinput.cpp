// Odd terms in the cash book's bill-number and reader boxes: an empty list and no box, never a failed
// statement; a backslash matches itself (a typed "%" or "_" stays the wildcard of the prefix and the
// anywhere match).
#include "deskfixture.h"

#include "app/wiring.h"
#include "badterms.h"
#include "cashbook/frmMoneyAccount.h"
#include "controls/spreadsheet.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using cashbook::frmMoneyAccount;
using testsupport::BadTerms;
using testsupport::FailureShown;

namespace {
class CashBookBadInput : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        f = frmMoneyAccount::instance();
        f->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (frmMoneyAccount::exists())
            frmMoneyAccount::unload();
        DeskTest::TearDown();
    }
    // kind 1: the bill number; 2: the reader by number (cert 0) or card barcode (cert 1)
    void seek(int kind, int cert, int match, const QString &text)
    {
        f->optSel[kind]->click();
        if (kind == 1) {
            f->txtBillNo->setText(text);
            f->optFront[match]->setChecked(true);
        } else {
            f->cboCert->setCurrentIndex(cert);
            f->txtRedrCert->setText(text);
            f->optRedr[match]->setChecked(true);
        }
        f->cmdSeek->click();
    }
    frmMoneyAccount *f = nullptr;
};
}

TEST_F(CashBookBadInput, BillAndReaderBoxesListNothing)
{
    const struct {
        int kind, cert;
    } boxes[] = {{1, 0}, {2, 0}, {2, 1}};
    for (const auto &b : boxes) {
        for (int match = 0; match < 3; ++match) {
            for (const auto &t : BadTerms()) {
                platform::seam::clear();
                seek(b.kind, b.cert, match, t.text);
                const std::string where = std::string(t.name) + " kind " + std::to_string(b.kind) + "/"
                    + std::to_string(b.cert) + " match " + std::to_string(match);
                EXPECT_FALSE(FailureShown()) << where << ": " << DeskTest::boxes();
                EXPECT_EQ(testsupport::boxTexts(), QStringList()) << where;
                const bool wildcardOnly = t.text == QLatin1String("%") || t.text == QLatin1String("_");
                if (match == 0 || !wildcardOnly)
                    EXPECT_EQ(f->spdAccountLst->maxRows(), 0) << where;
            }
        }
    }
}

TEST_F(CashBookBadInput, BackslashInABillNumberMatchesItself)
{
    const QString bill = scalar("select min(bill_no) from deposit_account_lst");
    ASSERT_FALSE(bill.isEmpty());
    exec(QStringLiteral("update deposit_account_lst set bill_no = 'B\\1' where bill_no = '%1'").arg(bill));
    const int rows = scalar("select count(*) from deposit_account_lst where bill_no = 'B\\1'").toInt();
    for (int match = 0; match < 3; ++match) {
        seek(1, 0, match, match == 0 ? QStringLiteral("B\\1") : QStringLiteral("B\\"));
        // the page's rows and the eleven rows of totals under them
        EXPECT_EQ(f->spdAccountLst->maxRows(), rows + 11) << match;
    }
}
