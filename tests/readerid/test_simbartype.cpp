// The single box's classification of a scanned code against the demo library.
#include "dbfixture.h"
#include "modalscript.h"
#include "readerid_peers.h"

#include "readerid/seams.h"
#include "readerid/simbartype.h"
#include "readerid/universalinet.h"
#include "runtime/CSharedString.h"
#include "runtime/MessageCom.h"
#include "dialogs/frmSelBar.h"

#include <QRadioButton>
#include <unistd.h>

using namespace readerid;

// Feeds scanned codes to ClassifySimBarCode and checks both its answer (lend, return, reader, none
// or stopped) and the code it leaves in box. The demo library supplies the items and cards, and
// some tests first change a row to reach a special case. Rules, the wait for the card mailbox and
// the operator's choice are replaced through hooks or queued dialog answers, which must be in
// place before classify() is called.
class SimBarTypeTest : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::seam::clear();
    }
    int classify(const QString &code)
    {
        // Preset before each call, so that a path which returns without assigning the box can be
        // recognised.
        box = QStringLiteral("(untouched)");
        return ClassifySimBarCode(code, box, inet);
    }

    readeridtest::IdentSettings settings;
    basLTFunc::InetControl inet;
    QString box;
};

TEST_F(SimBarTypeTest, ItemsCardsAndKeysAreTold)
{
    // The flag alone turns this loaned copy into a lend; 10000002, also on loan, is told as a
    // return.
    exec(QStringLiteral("UPDATE item SET book_lend_flag = '3' WHERE bar_code = '10000005'"));  // on loan to D0027
    // The expected box is the code after translation: "C D0005" loses its prefix and becomes that
    // reader's card R9000005, while "C NOBODY" loses the prefix and, with no card found, stays
    // "NOBODY".
    struct Case {
        const char *name, *code;
        int result;
        const char *box;
    } cases[] = {
        {"copy on the shelf", "10000001", SimBarLend, "10000001"},
        {"copy on loan", "10000002", SimBarReturn, "10000002"},
        {"copy on loan but fetched is lent, not returned", "10000005", SimBarLend, "10000005"},
        {"card barcode", "R0000001", SimBarReader, "R0000001"},
        {"cert id through its prefix gives the current card", "C D0005", SimBarReader, "R9000005"},
        {"nothing: the code stays for the message", "NOSUCH", SimBarNone, "NOSUCH"},
        {"key that finds nobody leaves the rest", "C NOBODY", SimBarNone, "NOBODY"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(classify(QString::fromLatin1(c.code)), c.result) << c.name;
        EXPECT_EQ(box, QString::fromLatin1(c.box)) << c.name;
    }
    // Unknown codes show no box either; reporting them is left to the caller.
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
}

TEST_F(SimBarTypeTest, ItemRulesServeTheItemTestAndTheReaderPathStartsFromTheScannedCode)
{
    // Puts "1000" before four-character codes, so "0001" is looked up as item 10000001. "Q999"
    // becomes "1000Q999", which is no item, and comes back as "Q999": the rewritten code is not
    // carried over to the reader search.
    readerid::Seams().ApplySingleBoxItemRules = [](const QString &c) {
        return c.size() == 4 ? QStringLiteral("1000") + c : c;
    };
    EXPECT_EQ(classify(QStringLiteral("0001")), SimBarLend);
    EXPECT_EQ(box, QStringLiteral("10000001"));
    EXPECT_EQ(classify(QStringLiteral("Q999")), SimBarNone);
    EXPECT_EQ(box, QStringLiteral("Q999"));
}

TEST_F(SimBarTypeTest, ReadRuleAppliesToEveryCardCandidate)
{
    QStringList seen;
    basLTFunc::gintBarReadRuleUsed = 1;
    readerid::Seams().ApplyBarReadRule = [&](const QString &c) {
        seen << c;
        // Keeps the last eight characters: "XYR0000002" becomes "R0000002", while "R9000005" is
        // already eight long and stays.
        return c.right(8);
    };
    EXPECT_EQ(classify(QStringLiteral("XYR0000002")), SimBarReader);
    EXPECT_EQ(box, QStringLiteral("R0000002"));
    EXPECT_EQ(classify(QStringLiteral("C D0005")), SimBarReader);
    EXPECT_EQ(box, QStringLiteral("R9000005"));
    // The rule saw the plain scan in the first call, but in the second the card found for D0005
    // and not the typed key "C D0005".
    EXPECT_EQ(seen, (QStringList{QStringLiteral("XYR0000002"), QStringLiteral("R9000005")}));
}

TEST_F(SimBarTypeTest, CodeThatIsBothItemAndCardAsksTheOperator)
{
    // Gives a card the bar code of an item on the shelf, so that both searches succeed.
    exec(QStringLiteral("INSERT INTO reader_cert (redr_cert_id, cert_id, cert_flag, oper_date) "
                        "VALUES ('10000001', 'D0001', '1', '2026-01-0109:00:00')"));
    // Builds a dialog script: 0 picks the item, 1 the card, a negative number cancels. The inner
    // lambda copies option because it runs after answer() has returned. The cast is unchecked, so
    // the script fits frmSelBar only.
    auto answer = [](int option) {
        return [option](QDialog *d) {
            auto *dlg = static_cast<frmSelBar *>(d);
            if (option < 0) {
                dlg->cmdCancel_Click();
                return;
            }
            dlg->optBar[option]->click();
            dlg->cmdOK_Click();
        };
    };
    platform::seam::queueDialog(answer(1));
    EXPECT_EQ(classify(QStringLiteral("10000001")), SimBarReader);
    EXPECT_EQ(box, QStringLiteral("10000001"));
    platform::seam::queueDialog(answer(0));
    EXPECT_EQ(classify(QStringLiteral("10000001")), SimBarLend);
    platform::seam::queueDialog(answer(-1));
    EXPECT_EQ(classify(QStringLiteral("10000001")), SimBarStopped);
    // Cancelling empties the box, unlike a failed query, which leaves it as it was.
    EXPECT_TRUE(box.isEmpty());
    EXPECT_EQ(platform::seam::shownDialogs().size(), 3);
}

TEST_F(SimBarTypeTest, VirtualCardAnswersDecideTheCode)
{
    // The process id in the mailbox name keeps test runs at the same time from reading each
    // other's answers.
    readerid::OpenCardMailbox(MessageCom::gobjCardMailbox, QStringLiteral("RedrCardFineS%1").arg(::getpid()));
    basZE1Main::gstrQrType = QStringLiteral("2");
    basZE1Main::gstrQrAddr = QStringLiteral("NEWCAP");
    basZE1Main::gintCard = 1;
    const QString virtualCard = QStringLiteral("VIRTUALCARD000000001");
    QString answer;
    // Takes the place of waiting for the other side: the reply is put into the mailbox at once.
    // answer is captured by reference, so each new assignment below serves the next scan.
    Seams().CardMailboxWait = [&] { MessageCom::gobjCardMailbox.setItem(answer); };

    // With CS801 the rest of the reply is the card code to search for; with CS804 below it is the
    // reason, which goes into the message and stops the scan.
    answer = QStringLiteral("CS801R0000001");
    EXPECT_EQ(classify(virtualCard), SimBarReader);
    EXPECT_EQ(box, QStringLiteral("R0000001"));

    answer = QStringLiteral("CS804卡已注销");
    EXPECT_EQ(classify(virtualCard), SimBarStopped);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("虚拟卡解码失败：卡已注销"));

    // Neither a card nor a reason: the scanned code itself is searched for, found nowhere and
    // handed back unchanged.
    answer = QStringLiteral("CS000");
    EXPECT_EQ(classify(virtualCard), SimBarNone);
    EXPECT_EQ(box, virtualCard);
}

TEST_F(SimBarTypeTest, FailedItemQueryIsReportedAndStops)
{
    // Makes the first search fail. A database error must not pass for "not an item", or the search
    // would go on to the cards.
    exec(QStringLiteral("ALTER TABLE item RENAME TO item_gone"));
    EXPECT_EQ(classify(QStringLiteral("10000001")), SimBarStopped);
    EXPECT_EQ(box, QStringLiteral("(untouched)"));
    EXPECT_FALSE(platform::seam::shownBoxes().isEmpty());
}
