// The loan of a universal-card reader goes to the card server inside the writing transaction.
#include "lendfixture.h"

#include "unicardserver.h"

// The server's answer decides the loan: a refusal rolls it back unless failed uploads are kept, in
// which case the loan is stored and a row is queued. Without a universal card the server is not
// asked.
TEST_F(LendTest, universalCardLoanIsUploadedBeforeItsCommit)
{
    setSysPara("4", "1");
    basZE1Main::gstrGeneralLibCode = "LIB01";
    addCopy("10000001", "10009001");
    struct Case {
        const char *name, *mode;
        // -1 marks the reader as a universal-card holder, 0 as not.
        int generalRedr;
        bool keep;
        // Each case lends a different copy, as loans stored by earlier cases remain.
        const char *barcode;
        int result;
        int requests;     // requests the server saw
        bool loanStored;
        bool queued;      // a row waits in lt_up_error
    } cases[] = {
        {"accepted", "accept", -1, false, "10000001", 0, 1, true, false},
        {"refused, not kept", "refuse", -1, false, "10000004", -1, 1, false, false},
        {"refused, kept for later", "refuse", -1, true, "10000023", 0, 1, true, true},
        {"no universal card", "refuse", 0, false, "10009001", 0, 0, true, false},
    };
    for (const Case &c : cases) {
        // A new server for each case, so its request count starts from zero.
        testsupport::UnicardServer server(QString::fromLatin1(c.mode));
        ASSERT_TRUE(server.running());
        basZE1Main::gstrGeneralUrl = server.baseUrl();
        basZE1Main::gintGeneralRedr = c.generalRedr;
        basZE1Main::gblnKeepUpError = c.keep;
        platform::seam::clear();

        lending::LendJob j = job("S000032", c.barcode);
        EXPECT_EQ(lend(j), c.result) << c.name;
        const QList<testsupport::UnicardRequest> sent = server.requests();
        // Stops the test on a wrong count, before sent[0] is read below.
        ASSERT_EQ(sent.size(), c.requests) << c.name;
        EXPECT_EQ(loansOf(j.item.propNo), c.loanStored ? 1 : 0) << c.name;
        EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41001' and prop_no = "
                         + basLibCommon::SqlStr(j.item.propNo)),
                  c.loanStored ? "1" : "0")
            << c.name;
        // A queued upload is found by the loan's time and by text that begins with the copy's
        // number.
        EXPECT_EQ(scalar("select count(*) from lt_up_error where error_id = '1' and error_date = "
                         + basLibCommon::SqlStr(j.lendTime) + " and error_string like "
                         + basLibCommon::SqlStr(j.item.propNo + "%")),
                  c.queued ? "1" : "0")
            << c.name;
        EXPECT_FALSE(basLibCommon::gblnInTrans) << c.name;
        if (c.requests == 0)
            continue;
        EXPECT_EQ(sent[0].page, "/general/lend.php") << c.name;
        // Fields are separated by character 31; the message's last character is dropped first,
        // which leaves 15 fields.
        const QStringList f = sent[0].message.chopped(1).split(QChar(31));
        ASSERT_EQ(f.size(), 15) << c.name;
        EXPECT_EQ(f[0], j.item.propNo);
        EXPECT_EQ(f[1], "S000032");
        EXPECT_EQ(f[2], "LIB01");
        EXPECT_EQ(f[3], j.locationName);
        EXPECT_EQ(f[5], j.title);
        // Worker number and library code, joined by a hyphen.
        EXPECT_EQ(f[9], "0001-LIB01");
        EXPECT_EQ(f[10], j.lendTime);
        EXPECT_EQ(f[11], j.dueDate);
        // Field 12 is empty and field 13 is 0.
        EXPECT_EQ(f[12] + "|" + f[13], "|0");
        EXPECT_EQ(f[14], j.item.callNo);
        // The operator sees the refusal even when the loan is kept.
        if (QByteArray(c.mode) == "refuse")
            EXPECT_TRUE(testsupport::boxTexts().value(0).startsWith(shown("ELT177"))) << c.name;
    }
    // These globals outlive the test, so later lends would otherwise still try the card server.
    basZE1Main::gstrGeneralUrl.clear();
    basZE1Main::gintGeneralRedr = 0;
    basZE1Main::gblnKeepUpError = false;
}
