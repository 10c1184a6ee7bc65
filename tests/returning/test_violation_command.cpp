// The reader the violation command acts on after a return.
#include "test_return_fixture.h"

#include "desk/upcalls.h"

using namespace basZE1Main;

namespace {
struct SeenByDialog {
    QString reader, card;
};
}

class ViolationCommand : public ReturnTest
{
protected:
    void SetUp() override
    {
        ReturnTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setRights({"4001", "4002"});
        upcalls::Get().fines.ShowVoltFine = [this](frmCircMain *, upcalls::FineFrom, const QString &) {
            seen.append({gstrCurCertId, gstrSeekRedrCertId});
        };
        upcalls::Get().fines.ShowLendFine = [this](frmCircMain *, upcalls::FineFrom) {
            fineSeen.append({gstrCurCertId, gstrSeekRedrCertId});
        };
    }
    void TearDown() override
    {
        upcalls::Get().fines.ShowVoltFine = {};
        upcalls::Get().fines.ShowLendFine = {};
        ReturnTest::TearDown();
    }
    QList<SeenByDialog> seen, fineSeen;
};

TEST_F(ViolationCommand, ViolationDialogGetsOneReaderAndHisCard)
{
    // return D0002's copy, read D0001, lend mode: nobody on screen, so the return's reader and his card
    ASSERT_EQ(scan(QStringLiteral("10000311")), 0) << boxes();
    w->m_intStatus = 0;
    w->txtRedrBarCode->setEnabled(true);
    w->txtRedrBarCode->setText(QStringLiteral("R0000001"));
    ASSERT_EQ(w->intReadRedr(), 0) << boxes();
    w->pSetLendMode();
    ASSERT_TRUE(gstrCurCertId.isEmpty());
    w->pShowLendFine();
    w->pShowVoltFine();

    // a return whose reader has a lost and a valid card, nothing read since: that reader, his valid card
    gstrSeekRedrCertId.clear();
    w->m_strRetCertId = QStringLiteral("D0005");
    w->pSetLendMode();
    w->pShowVoltFine();

    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].reader, QStringLiteral("D0002"));
    EXPECT_EQ(seen[0].card, QStringLiteral("R0000002"));
    ASSERT_EQ(fineSeen.size(), 1);
    EXPECT_EQ(fineSeen[0].reader + fineSeen[0].card, seen[0].reader + seen[0].card) << "both commands pick him";
    EXPECT_EQ(seen[1].reader, QStringLiteral("D0005"));
    EXPECT_EQ(seen[1].card, QStringLiteral("R9000005")) << "the valid card, not the lost one";

    // nobody at all: the dialog does not open
    gstrSeekRedrCertId.clear();
    w->m_strRetCertId.clear();
    w->pSetLendMode();
    w->pShowVoltFine();
    EXPECT_EQ(seen.size(), 2);
}
