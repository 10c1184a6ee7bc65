// Reader lookup keys against the demo library: the prefixes, the key kinds, the reader choice and the
// current card.
#include "dbfixture.h"
#include "modalscript.h"
#include "readerid_peers.h"

#include "controls/spreadsheet.h"
#include "readerid/readerkeys.h"
#include "dialogs/frmSelRedr.h"

using readerid::KeyLookup;

// Runs the lookups on real reader rows, which SetUp and the cases change to get the names,
// certificates and card states they need. Where a key fits several readers, the case first queues
// a handler that reads and answers the choice dialog.
class ReaderKeysTest : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::seam::clear();
        // Names and phone certificates of our own, so the cases do not hang on generated names.
        exec(QStringLiteral("UPDATE reader SET name = 'ALICE' WHERE cert_id = 'D0001'"));
        // Stored in mixed case on purpose: the lookup upper-cases a name key, so ALICE can be
        // found by it and Bob cannot.
        exec(QStringLiteral("UPDATE reader SET name = 'Bob' WHERE cert_id = 'D0002'"));
        // Date and time are stored without a blank between them: ten characters of date,
        // 2099-12-31, then 23:59:59. This certificate is valid, the one below has run out.
        exec(QStringLiteral("UPDATE reader SET phone_cert_code = 'W abc', phone_cert_time = '2099-12-3123:59:59' "
                            "WHERE cert_id = 'D0009'"));
        exec(QStringLiteral("UPDATE reader SET phone_cert_code = 'W old', phone_cert_time = '2020-01-0112:30:00' "
                            "WHERE cert_id = 'D0010'"));
    }
    readeridtest::IdentSettings settings;
};

TEST_F(ReaderKeysTest, PrefixesFindTheReaderInEitherLetterCase)
{
    // The card column holds the reader's card when one is found. With NotFound it holds the rest
    // after the prefix, upper-cased except for e-mail, and with NoPrefix the code as it came. A
    // prefix is a known letter followed by a blank, so CD0001 and X D0001 are both passed through.
    struct Case {
        const char *name, *code;
        KeyLookup::Outcome outcome;
        const char *card;
    } cases[] = {
        {"cert id, upper prefix", "C d0001", KeyLookup::Found, "R0000001"},
        {"cert id, lower prefix", "c D0001", KeyLookup::Found, "R0000001"},
        {"name upper-cased", "n alice", KeyLookup::Found, "R0000001"},
        {"name stored in mixed case is not found", "N Bob", KeyLookup::NotFound, "BOB"},
        {"id card", "i 110101199004040003", KeyLookup::Found, "R0000003"},
        {"e-mail compared as typed", "e reader4@example.edu", KeyLookup::Found, "R0000004"},
        {"e-mail in other case finds nobody", "E READER4@example.edu", KeyLookup::NotFound, "READER4@example.edu"},
        {"mobile", "m 13900000006", KeyLookup::Found, "R0000006"},
        {"other number upper-cased", "k k000002", KeyLookup::Found, "R0000002"},
        {"phone certificate keeps its lead", "w abc", KeyLookup::Found, "R0000009"},
        {"valid card before the lost one", "C D0005", KeyLookup::Found, "R9000005"},
        {"nobody: the rest goes on upper-cased", "c nosuch", KeyLookup::NotFound, "NOSUCH"},
        {"no prefix", "R0000001", KeyLookup::NoPrefix, "R0000001"},
        {"unknown letter is no prefix", "X D0001", KeyLookup::NoPrefix, "X D0001"},
        {"letter without blank is no prefix", "CD0001", KeyLookup::NoPrefix, "CD0001"},
    };
    for (const Case &c : cases) {
        const KeyLookup r = readerid::LookupReaderKey(QString::fromUtf8(c.code));
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.card, QString::fromUtf8(c.card)) << c.name;
    }
    // Finding nobody is silent here; a message is left to whoever uses the outcome.
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
}

// An expired certificate gives Stopped and not NotFound, so the code is not passed on as a
// possible card. The message puts the missing blank back: 2020-01-0112:30:00 is shown as
// 2020-01-01 12:30:00.
TEST_F(ReaderKeysTest, ExpiredPhoneCertificateStopsWithItsEnd)
{
    const KeyLookup r = readerid::LookupReaderKey(QStringLiteral("W old"));
    EXPECT_EQ(r.outcome, KeyLookup::Stopped);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("读者手机认证已过期!有效期至:2020-01-01 12:30:00"));
}

// Found does not promise a card: a reader row without one still counts as found, so a caller has
// to test card for empty as well.
TEST_F(ReaderKeysTest, ReaderWithoutCardGivesAnEmptyCard)
{
    exec(QStringLiteral("INSERT INTO reader (cert_id, name, redr_type_code) VALUES ('NOCARD1', 'NOCARD', '01')"));
    const KeyLookup r = readerid::LookupReaderKey(QStringLiteral("N nocard"));
    EXPECT_EQ(r.outcome, KeyLookup::Found);
    EXPECT_TRUE(r.card.isEmpty());
}

// Two readers of one name; D0005 has a lost and a newer valid card and is listed once, with the valid one.
TEST_F(ReaderKeysTest, SeveralReadersAreListedOnceWithTheirCurrentCardAndTheChoiceIsTaken)
{
    exec(QStringLiteral("UPDATE reader SET name = 'TWIN' WHERE cert_id IN ('D0005', 'D0010')"));
    QStringList rows;
    // Reads the rows inside the handler, while the dialog is open. Rows and columns of the sheet
    // are counted from 1.
    platform::seam::queueDialog([&](QDialog *d) {
        auto *dlg = static_cast<frmSelRedr *>(d);
        for (int row = 1; row <= dlg->spdRedr->maxRows(); ++row) {
            QStringList cells;
            for (int col = 1; col <= 7; ++col)
                cells << dlg->spdRedr->text(col, row);
            rows << cells.join(u'|');
        }
        // Takes the second row, so that R0000010 in the result can come only from the choice and
        // not from a default on the first row.
        dlg->spdRedr->setRowSelected(2, true);
        dlg->cmdOK_Click();
    });
    const KeyLookup r = readerid::LookupReaderKey(QStringLiteral("n twin"));
    // Has to be an ASSERT, as the next lines index both rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("有效|D0005|R9000005|TWIN|"))) << qPrintable(rows[0]);
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("有效|D0010|R0000010|TWIN|"))) << qPrintable(rows[1]);
    EXPECT_EQ(r.outcome, KeyLookup::Chosen);
    EXPECT_EQ(r.card, QStringLiteral("R0000010"));

    // The same key again, now cancelled: the outcome differs from Chosen, and no card of the list
    // may slip through.
    platform::seam::queueDialog([](QDialog *d) { static_cast<frmSelRedr *>(d)->cmdCancel_Click(); });
    const KeyLookup cancelled = readerid::LookupReaderKey(QStringLiteral("n twin"));
    EXPECT_EQ(cancelled.outcome, KeyLookup::Cancelled);
    EXPECT_TRUE(cancelled.card.isEmpty());
}

// Readers whose card is not valid are listed too, with the state in column 1. The texts are
// compared in row order, so the order of the list is part of the test.
TEST_F(ReaderKeysTest, CardStateTextsOfTheChoiceList)
{
    exec(QStringLiteral("UPDATE reader SET name = 'SAME' WHERE cert_id IN ('D0006', 'D0007')"));
    QStringList states;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *dlg = static_cast<frmSelRedr *>(d);
        for (int row = 1; row <= dlg->spdRedr->maxRows(); ++row)
            states << dlg->spdRedr->text(1, row);
        dlg->cmdCancel_Click();
    });
    readerid::LookupReaderKey(QStringLiteral("N SAME"));
    EXPECT_EQ(states, (QStringList{QStringLiteral("已注销"), QStringLiteral("停借")}));
}

// A kind of -1 means not configured. The kinds are tried in order and the first that finds a
// reader is returned. If none does, the result depends on the third: "nobody" under 0, 1, -1 falls
// back to the primary 0, but under 0, 1, 5 gives -1. Cards and certificate numbers match in either
// letter case, while a name must match as typed, so Bob gives 2 and BOB gives -1.
TEST_F(ReaderKeysTest, KindTestTriesTheConfiguredKindsInOrder)
{
    struct Case {
        const char *name;
        int k1, k2, k3;
        const char *code;
        int expected;
    } cases[] = {
        {"primary finds", 0, 1, -1, "r0000001", 0},
        {"second finds the cert id", 0, 1, -1, "d0001", 1},
        {"no second kind: primary", 0, -1, -1, "nobody", 0},
        {"second finds nothing, no third: primary", 0, 1, -1, "nobody", 0},
        {"third finds the mobile", 0, 1, 5, "13900000006", 5},
        {"nobody under three kinds", 0, 1, 5, "nobody", -1},
        {"name compared as typed", 0, 2, -1, "Bob", 2},
        {"name in other case not found", 0, 2, 5, "BOB", -1},
    };
    for (const Case &c : cases) {
        // GetReaderKeyKind takes the kinds from these globals, so all three are set anew for each
        // row and nothing carries over from the row before.
        basZE1Main::gintRedrChkBar = c.k1;
        basZE1Main::gintRedrChkBar2 = c.k2;
        basZE1Main::gintRedrChkBar3 = c.k3;
        EXPECT_EQ(basLTMore::GetReaderKeyKind(QString::fromUtf8(c.code)), c.expected) << c.name;
    }
}

// Kind 2 puts "N " before the whole code without looking for a lead already typed, so "C alice" is
// searched as the name C ALICE and finds nobody.
TEST_F(ReaderKeysTest, ConfiguredKindPutsItsPrefixBeforeTheCode)
{
    basZE1Main::gintRedrChkBar = 2;
    EXPECT_EQ(readerid::ApplyReaderKeyKind(QStringLiteral("C alice")), QStringLiteral("N C alice"));
    // The typed lead becomes part of the name looked up.
    const KeyLookup r = readerid::LookupReaderKey(readerid::ApplyReaderKeyKind(QStringLiteral("C alice")));
    EXPECT_EQ(r.outcome, KeyLookup::NotFound);
    EXPECT_EQ(r.card, QStringLiteral("C ALICE"));

    // With card number first and certificate number second, d0002 is found by the second kind and
    // gets "C ". R0000002 is found as a card, and kind 0 adds no prefix.
    basZE1Main::gintRedrChkBar = 0;
    basZE1Main::gintRedrChkBar2 = 1;
    EXPECT_EQ(readerid::ApplyReaderKeyKind(QStringLiteral("d0002")), QStringLiteral("C d0002"));
    EXPECT_EQ(readerid::ApplyReaderKeyKind(QStringLiteral("R0000002")), QStringLiteral("R0000002"));
}

// The second argument picks the value: 0 the card, 1 the identity card number, 2 the name. D0005
// also has a lost card, yet the valid R9000005 is returned; an unknown certificate number gives an
// empty string.
TEST_F(ReaderKeysTest, CardInfoOfACertificateNumber)
{
    EXPECT_EQ(basLTMore::GetReaderCardInfo(QStringLiteral("D0005"), 0), QStringLiteral("R9000005"));
    EXPECT_EQ(basLTMore::GetReaderCardInfo(QStringLiteral("D0003"), 1), QStringLiteral("110101199004040003"));
    EXPECT_EQ(basLTMore::GetReaderCardInfo(QStringLiteral("D0001"), 2), QStringLiteral("ALICE"));
    EXPECT_EQ(basLTMore::GetReaderCardInfo(QStringLiteral("NOBODY"), 0), QString());
}

TEST_F(ReaderKeysTest, FailedListQueryIsReportedAndStops)
{
    exec(QStringLiteral("UPDATE reader SET name = 'TWIN' WHERE cert_id IN ('D0005', 'D0010')"));
    // Makes the query for the choice list fail although two readers share the name. The outcome
    // must be Stopped with a message, and no dialog may open on a list that could not be read.
    exec(QStringLiteral("ALTER TABLE reader_type RENAME TO reader_type_gone"));
    const KeyLookup r = readerid::LookupReaderKey(QStringLiteral("N TWIN"));
    EXPECT_EQ(r.outcome, KeyLookup::Stopped);
    EXPECT_FALSE(platform::seam::shownBoxes().isEmpty());
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
}
