// Talking to the universal-card server stand-in: the two queries, the card check at reader loading,
// and the loan, return and fine senders with their queue.
#include "dbfixture.h"
#include "desksettings.h"
#include "modalscript.h"
#include "unicardserver.h"

#include "desk/deskglobals.h"
#include "readerid/universalcard.h"
#include "readerid/universalcheck.h"
#include "runtime/raisederror.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QJsonObject>

using namespace basLTFunc;
using namespace basLibCommon;
using testsupport::fields;
using testsupport::UnicardServer;

namespace {
const QString US = QString(QChar(31));
// Closes a message. In the request address it appears as %1D and US as %1F.
const QString GS = QString(QChar(29));

// 27 card fields with the cancellation date, reader state and card state at 19, 21 and 25.
QString cardFields(const QString &cancelDate, const QString &readerState, const QString &cardState)
{
    // Unset strings join as empty fields, so each position holds: 27 fields give 26 separators,
    // and field 25 stays at 25 even when 19 is empty.
    QStringList f(27);
    f[0] = "G0001";
    f[2] = QStringLiteral("张三");
    f[19] = cancelDate;
    f[21] = readerState;
    f[25] = cardState;
    return f.join(US);
}

// Sets up the globals the functions read and a client shared by the calls of a test. Its state
// carries over from call to call, so a test that marks it as busy must unmark it before it sends
// again.
class UniversalExchange : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::seam::clear();
        testsupport::resetDeskSettings();
        // Makes cards whose library part is LIB01 this library's own; the classification test
        // depends on it.
        basZE1Main::gstrGeneralLibCode = "LIB01";
        // Readers of type 5 count as universal-card readers, whether the type is written "5" or
        // "05".
        basZE1Main::gintGeneralRedrType = 5;
        // Milliseconds, short enough for the time-out test to end well within its bound of two
        // seconds.
        inet.setRequestTimeout(400);
    }
    void TearDown() override
    {
        // An empty address means that the service is off, so no later test sends to a server that
        // has gone.
        basZE1Main::gstrGeneralUrl.clear();
        DbTest::TearDown();
    }
    // Directs the following requests to this server, which has to live as long as they are made. A
    // second call switches to another server within the same test.
    void use(const UnicardServer &server)
    {
        ASSERT_TRUE(server.running());
        basZE1Main::gstrGeneralUrl = server.baseUrl();
    }
    InetControl inet;
};
}

TEST_F(UniversalExchange, CertificateQuerySendsKindAndKeyAndAnswersTheCardFields)
{
    const QString card = cardFields("", "1", "1");
    UnicardServer server("accept", {{"/general/certsearch.php",
                                     QJsonObject{{"READER_CERT" + US + QStringLiteral("R中1"),
                                                  "1" + US + "ok" + US + card + GS}}}});
    use(server);

    // Just the card fields come back; status, text and the closing GS are cut off.
    EXPECT_EQ(QueryGeneralCert(QStringLiteral("R中1"), "READER_CERT", inet), card);
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).page, "/general/certsearch.php");
    EXPECT_EQ(sent.at(0).message, "READER_CERT" + US + QStringLiteral("R中1") + GS);
    // the GBK bytes travel percent-encoded (an escaped "_" may go as itself: the same address)
    EXPECT_TRUE(sent.at(0).query.endsWith("%1FR%D6%D0" "1%1D")) << sent.at(0).query.toStdString();
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());

    // status -1: the failure text is shown and nothing is answered
    EXPECT_EQ(QueryGeneralCert("NOPE", "CERT_ID", inet), "");
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("获取通用证信息失败!\n无此通用证")}));
}

TEST_F(UniversalExchange, ReaderQueryAnswersTheWholeReplyAndStaysQuietWhenBusy)
{
    // Two readers parted by character 30. Unlike the certificate query, this one hands back status
    // and text as well and drops only the closing GS.
    const QString reply = "2" + US + "ok" + US + fields({"P1", "G1"}) + QChar(30) + fields({"P2", "G1"});
    UnicardServer server("accept", {{"/general/redrsearch.php", QJsonObject{{"1" + US + "G1", reply + GS}}}});
    use(server);

    EXPECT_EQ(QueryGeneralReader("G1", 1, inet), reply);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).message, "1" + US + "G1" + GS);

    // Pretends that a request is still running. Both queries then answer empty without sending or
    // showing anything, so an empty answer alone does not mean that the server refused.
    inet.setStillExecuting(true);
    EXPECT_EQ(QueryGeneralReader("G1", 1, inet), "");
    EXPECT_EQ(QueryGeneralCert("G1", "CERT_ID", inet), "");
    inet.setStillExecuting(false);
    EXPECT_EQ(server.requests().size(), 1);  // nothing sent
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());

    UnicardServer refusing("refuse");
    // From here on requests reach the refusing server, whose text is shown on the line after the
    // fixed one.
    use(refusing);
    EXPECT_EQ(QueryGeneralReader("G1", 3, inet), "");
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("获取信息失败!\n服务暂停"));
}

TEST_F(UniversalExchange, NoAnswerWithinTheTimeOutRaisesAnError)
{
    UnicardServer server("timeout");
    use(server);
    QElapsedTimer clock;
    clock.start();
    // Stays 0 if nothing is raised, so the comparison below fails for a missing error as well as
    // for a wrong one.
    long number = 0;
    try {
        QueryGeneralCert("R1", "READER_CERT", inet);
    } catch (const RaisedError &e) {
        number = e.number();
    }
    EXPECT_EQ(number, InetControl::ErrTimeout);
    // Five times the request time-out: room for a slow machine, yet a wait that ignores the
    // time-out is caught.
    EXPECT_LT(clock.elapsed(), 2000);
    // The error must leave the client free, otherwise the next call would be answered as busy
    // instead of reaching the network.
    EXPECT_FALSE(inet.StillExecuting());

    basZE1Main::gstrGeneralUrl = "http://127.0.0.1:1";  // nobody listens
    // Reset, or the time-out number from the first part would remain if the second call raised
    // nothing.
    number = 0;
    try {
        // A refused connection is raised as an error of its own number, apart from a server that
        // accepts and stays silent.
        SendGeneralMsg(GeneralPageLend, GeneralMsg({"P1"}), inet);
    } catch (const RaisedError &e) {
        number = e.number();
    }
    EXPECT_EQ(number, InetControl::ErrTransport);
}

TEST_F(UniversalExchange, TransactionAnswersTellAcceptedRefusedAndNetworkFault)
{
    const QString msg = GeneralMsg({"P0000001", "G1"});
    {
        // Each server has a block of its own, and use() moves the address on to the next one.
        UnicardServer server("accept");
        use(server);
        const GeneralSendResult s = SendGeneralMsg(GeneralPageLend, msg, inet);
        EXPECT_TRUE(s.accepted);
        // The result keeps the complete address with the separators encoded; the same form turns
        // up in the error log when an upload is refused.
        EXPECT_EQ(s.url, server.baseUrl() + "/general/lend.php?strChr=P0000001%1FG1%1D");
    }
    {
        UnicardServer server("refuse");
        use(server);
        const GeneralSendResult s = SendGeneralMsg(GeneralPageRet, msg, inet);
        EXPECT_FALSE(s.accepted);
        EXPECT_EQ(s.status, "0");
        EXPECT_EQ(s.text, QStringLiteral("中心拒绝"));
    }
    {
        UnicardServer server("garbage");
        use(server);
        // An unreadable reply is an answer that was not accepted, not a raised error, so the
        // caller handles it like a refusal with another text.
        const GeneralSendResult s = SendGeneralMsg(GeneralPageDeal, msg, inet);
        EXPECT_FALSE(s.accepted);
        EXPECT_EQ(s.text, QStringLiteral("网络故障"));
    }
    // A busy client gives status "0" just as a refusal does; only the text tells the two apart.
    inet.setStillExecuting(true);
    const GeneralSendResult busy = SendGeneralMsg(GeneralPageLend, msg, inet);
    EXPECT_FALSE(busy.accepted);
    EXPECT_EQ(busy.status, "0");
    EXPECT_EQ(busy.text, QStringLiteral("网络忙"));
}

TEST_F(UniversalExchange, CardStatesMapToTheRefusals)
{
    // Results: 0 admits, -2 refuses by the reader or card state, -1 means that no card data came.
    // K1 has reader state 0 and card state 2, and the reader's message is shown. K5 passes with an
    // empty reader state and card state 9, so only the recognised states refuse. K6 is too short
    // to hold the states and passes too.
    const struct {
        const char *key;
        QString reply;
        int result;
        QString box;  // "" none
    } cases[] = {
        {"K1", "1" + US + "ok" + US + cardFields("2023-01-02", "0", "2"), -2,
         QStringLiteral("该读者已注销!注销日期:2023-01-02")},  // reader state wins over the card's
        {"K2", "1" + US + "ok" + US + cardFields("2023-01-02", "1", "0"), -2, QStringLiteral("该读者证已注销!2023-01-02")},
        {"K3", "1" + US + "ok" + US + cardFields("", "1", "2"), -2, QStringLiteral("该读者证已挂失!挂失日期:")},
        {"K4", "1" + US + "ok" + US + cardFields("", "1", "1"), 0, ""},
        {"K5", "1" + US + "ok" + US + cardFields("", "", "9"), 0, ""},
        {"K6", "1" + US + "ok" + US + fields({"G1", "LIB02", "x"}) + GS, 0, ""},  // stops before 21
        {"K7", "1" + US + "ok" + GS, -1, ""},                                       // no card fields
        {"K8", "-1" + US + QStringLiteral("证件不存在") + GS, -1, QStringLiteral("获取通用证信息失败!\n证件不存在")},
        {"K9", "", -1, ""},
    };
    // All replies go into one script, keyed by the message each case will send, so a single server
    // serves the whole table.
    QJsonObject certs;
    for (const auto &c : cases)
        certs.insert("READER_CERT" + US + c.key, c.reply);
    UnicardServer server("accept", {{"/general/certsearch.php", certs}});
    use(server);
    for (const auto &c : cases) {
        // Boxes add up over calls; without this each case would also see those of the cases before
        // it.
        platform::seam::clear();
        EXPECT_EQ(intCheckGeneralCert(c.key, "CERT1", inet), c.result) << c.key;
        // An empty expectation means no box at all. K7 and K9 give -1 silently, while K8, with a
        // status of -1, shows the server's text.
        EXPECT_EQ(testsupport::boxTexts(), c.box.isEmpty() ? QStringList() : QStringList{c.box}) << c.key;
    }
}

TEST_F(UniversalExchange, ReadersOfTheUniversalTypeAreClassifiedByTheirLibrary)
{
    // The library is what follows the first "-" in code02 and is compared with LIB01. "G1-LIB02"
    // is another library's card: state 3, redr -1. "G1-LIB01" is this library's own: state 2,
    // refused. "G1-LIB01-X" yields "LIB01-X", which is not LIB01, and so counts as another
    // library's.
    const struct {
        const char *url, *type, *code02;
        int state, redr, result;
    } cases[] = {
        {"http://h", "05", "G1-LIB02", 3, -1, 0},
        {"http://h", "5", "G1-LIB02", 3, -1, 0},
        {"http://h", "05", "G1-LIB01", 2, 0, -1},     // this library's own card: ELT172
        {"http://h", "05", "G1LIB01", 0, 0, 0},       // no "-"
        {"http://h", "04", "G1-LIB02", 0, 0, 0},      // another type
        {"", "05", "G1-LIB02", 0, 0, 0},              // service off
        {"http://h", "05", "G1-LIB01-X", 3, -1, 0},   // all after the first "-" counts
    };
    for (const auto &c : cases) {
        platform::seam::clear();
        basZE1Main::gstrGeneralUrl = c.url;
        // No case expects 7, so a call that leaves the state unset is noticed.
        basZE1Main::gintGeneralState = 7;
        DbBeginTrans();
        EXPECT_EQ(GeneralReaderAtLoading(c.type, c.code02), c.result) << c.type << c.code02;
        EXPECT_EQ(basZE1Main::gintGeneralState, c.state) << c.type << c.code02;
        EXPECT_EQ(basZE1Main::gintGeneralRedr, c.redr) << c.type << c.code02;
        if (c.state == 2) {
            EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("本馆发放的通用借书证读者不能在此借阅!")}));
            EXPECT_FALSE(gblnInTrans);  // committed before the message
        } else {
            EXPECT_TRUE(testsupport::boxTexts().isEmpty());
        }
        // Ends the transaction that the admitted cases leave open, before the next case begins its
        // own.
        DbRollback();
    }
}

TEST_F(UniversalExchange, AdmissionWithoutCardDataFollowsTheKeepSetting)
{
    // Only LOST is known to the server, with card state 2; UNKNOWN gets the failure reply and so
    // has no card data.
    UnicardServer server("accept", {{"/general/certsearch.php",
                                     QJsonObject{{"READER_CERT" + US + "LOST", "1" + US + "ok" + US + cardFields("", "1", "2")}}}});
    use(server);
    // These two values are what the classification sets for a card of another library; here they
    // are set by hand, as that step is not run.
    basZE1Main::gintGeneralRedr = -1;
    basZE1Main::gintGeneralState = 3;

    const QString failure = QStringLiteral("获取通用证信息失败!\n无此通用证");
    DbBeginTrans();
    // Two boxes appear in order: the query's own failure, then the refusal to admit. The
    // transaction is ended as well.
    EXPECT_EQ(GeneralAdmissionAtLoading("UNKNOWN", "C1", inet), -1);
    EXPECT_EQ(testsupport::boxTexts(), QStringList({failure, QStringLiteral("无法取得通用借书证读者信息!")}));
    EXPECT_FALSE(gblnInTrans);

    platform::seam::clear();
    basZE1Main::gblnKeepUpError = true;
    DbBeginTrans();
    // With the keep setting the same failure admits the reader: the query's box remains, the
    // second is left out and the caller's transaction stays open.
    EXPECT_EQ(GeneralAdmissionAtLoading("UNKNOWN", "C1", inet), 0);
    EXPECT_EQ(testsupport::boxTexts(), QStringList({failure}));  // admitted, no ELT174
    EXPECT_TRUE(gblnInTrans);
    DbRollback();

    // a refusal is never lifted by the keep setting, and ELT174 does not follow it
    platform::seam::clear();
    DbBeginTrans();
    // The keep setting is still on here. It covers missing data only, so the reported loss of the
    // card refuses, and the check's -2 reaches the caller as -1.
    EXPECT_EQ(GeneralAdmissionAtLoading("LOST", "C1", inet), -1);
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("该读者证已挂失!挂失日期:")}));
    EXPECT_FALSE(gblnInTrans);

    // not a universal-card reader of another library: no question asked
    basZE1Main::gintGeneralRedr = 0;
    // The key is the lost card on purpose: had it been asked about, the result would be -1 and the
    // number of requests would grow.
    const int before = server.requests().size();
    EXPECT_EQ(GeneralAdmissionAtLoading("LOST", "C1", inet), 0);
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(UniversalExchange, RefusedLoanIsUndoneOrQueuedWithItsOwnKey)
{
    UnicardServer server("refuse");
    use(server);
    const QString msg = GeneralMsg({"P0000001", "D0001", "LIB01"});
    // Date and time run together without a space, the form in which the queue stores them.
    const QString when = "2024-05-0110:00:00";

    // not kept: the caller's writes are rolled back
    QString later;
    DbBeginTrans();
    // Plays the part of the caller's lending writes. The mark in code06 shows afterwards whether
    // they were rolled back or kept.
    ASSERT_EQ(LIB_DB_Execute("update reader set code06 = 'TOUCHED' where cert_id = 'D0001'"), 0);
    // Result -1 means that the work is already undone and the box already shown, so later is empty
    // and there is nothing left for the caller to commit.
    EXPECT_EQ(SendGeneralLendRet(UpErrorLend, msg, when, inet, later), -1);
    EXPECT_TRUE(later.isEmpty());
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("通用借书证中心未接受此次处理!中心拒绝")}));
    EXPECT_EQ(scalar("select count(*) from reader where code06 = 'TOUCHED'"), "0");
    EXPECT_EQ(scalar("select count(*) from lt_up_error"), "0");

    // kept: two refused loans of the same second are two rows, each with its key
    basZE1Main::gblnKeepUpError = true;
    // Message and time are the same in both rounds, so nothing but the row key can tell the two
    // queued rows apart.
    for (int i = 0; i < 2; ++i) {
        DbBeginTrans();
        ASSERT_EQ(LIB_DB_Execute("update reader set code06 = 'TOUCHED' where cert_id = 'D0001'"), 0);
        // Result 0 in spite of the refusal: the message is queued inside the caller's transaction
        // and its text comes back in later, so a rollback by the caller would also take back the
        // queue row.
        EXPECT_EQ(SendGeneralLendRet(UpErrorLend, msg, when, inet, later), 0);
        EXPECT_TRUE(gblnInTrans);  // the caller commits, then shows the box
        EXPECT_EQ(MsgBoxText(later), QStringLiteral("通用借书证中心未接受此次处理!中心拒绝"));
        ASSERT_EQ(DbCommitTrans(), 0);
    }
    EXPECT_EQ(scalar("select count(*) from reader where code06 = 'TOUCHED'"), "1");
    const QueryResult rows = check("select error_id, error_string, error_date, rowid from lt_up_error order by rowid");
    ASSERT_EQ(rows.recordCount(), 2);
    // The first record is at row 2 of the result and the second at row 3. error_id tells the kind:
    // "1" loan, "2" return, "3" fine.
    EXPECT_EQ(rows.text(2, 0), "1");
    EXPECT_EQ(rows.text(2, 1), msg);  // unencoded, separators kept
    EXPECT_EQ(rows.text(2, 2), when);
    EXPECT_NE(rows.text(2, 3), rows.text(3, 3));

    // a return shows the text on a line of its own
    platform::seam::clear();
    DbBeginTrans();
    EXPECT_EQ(SendGeneralLendRet(UpErrorRet, msg, when, inet, later), 0);
    ASSERT_EQ(DbCommitTrans(), 0);
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
    EXPECT_EQ(MsgBoxText(later), QStringLiteral("通用借书证中心未接受此次处理!\n中心拒绝"));
    EXPECT_EQ(scalar("select count(*) from lt_up_error where error_id = '2'"), "1");
    const auto sent = server.requests();
    // One loan that was not kept, two that were, and one return: each was sent once, with no
    // second attempt after a refusal.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent.at(0).page, "/general/lend.php");
    EXPECT_EQ(sent.at(3).page, "/general/ret.php");
}

TEST_F(UniversalExchange, RefusedUploadAddsToTheDaysErrorLog)
{
    UnicardServer server("refuse");
    use(server);
    QTemporaryDir logs;
    // The log directory is a global setting, saved here and put back at the end so that later
    // tests do not write into the deleted temporary directory.
    const QString savedLog = gstrPath[4];
    // The file name is appended directly, so the path has to end with a slash.
    gstrPath[4] = logs.path() + u'/';
    // Written first to prove that the refusals are added to an existing log and do not replace it.
    ASSERT_EQ(LIB_WriteLogFile(QString(), QStringLiteral("earlier line"), 0), 0);

    // With the keep setting off each refusal returns -1 and is not queued, but it still leaves two
    // log lines: first the server's text, then the address sent.
    for (const QString &kind : {UpErrorLend, UpErrorRet}) {
        DbBeginTrans();
        QString later;
        EXPECT_EQ(SendGeneralLendRet(kind, GeneralMsg({"P1"}), "2024-05-0110:00:00", inet, later), -1);
    }
    // The log file is named after the client's date, not after the server's clock.
    QFile f(gstrPath[4] + ClientNow().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_Log.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The log is GBK text with CRLF line ends; skipping empty parts drops the piece after the last
    // line end.
    const QStringList lines = QString(QStringDecoder("GBK").decode(f.readAll())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One earlier line plus two for each of the two refusals: texts at 1 and 3, addresses at 2 and
    // 4.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(";earlier line")));
    for (int i : {1, 3})
        EXPECT_TRUE(lines.at(i).endsWith(QStringLiteral(";中心拒绝"))) << lines.at(i).toStdString();
    EXPECT_TRUE(lines.at(2).contains(QStringLiteral(";") + server.baseUrl() + QStringLiteral("/general/lend.php?")));
    EXPECT_TRUE(lines.at(4).contains(QStringLiteral(";") + server.baseUrl() + QStringLiteral("/general/ret.php?")));
    gstrPath[4] = savedLog;
}

TEST_F(UniversalExchange, AcceptedLoanLeavesNothingQueuedAndARefusedFineIsAlwaysQueuedEncoded)
{
    // Queueing is switched on, so the empty queue below is due to the server's acceptance and not
    // to the setting.
    basZE1Main::gblnKeepUpError = true;
    {
        UnicardServer server("accept");
        use(server);
        DbBeginTrans();
        QString later;
        EXPECT_EQ(SendGeneralLendRet(UpErrorLend, GeneralMsg({"P1"}), "2024-05-0110:00:00", inet, later), 0);
        EXPECT_TRUE(later.isEmpty());
        DbCommitTrans();
        // Called after the loan has been committed: the fine sender needs no open transaction from
        // its caller.
        EXPECT_TRUE(SendGeneralFine(GeneralMsg({"P1", "D0001", "LIB01", "0001-LIB01", "0.5"}), inet));
        EXPECT_EQ(scalar("select count(*) from lt_up_error"), "0");
        EXPECT_TRUE(testsupport::boxTexts().isEmpty());
    }
    basZE1Main::gblnKeepUpError = false;  // fines are queued whatever the setting
    // Accepts in general but refuses messages that hold P2, answering with the text "拒绝:P2".
    UnicardServer server("accept", {}, {"--refuse", "P2"});
    use(server);
    // The fine sender takes no time from its caller; the queue row gets the server's, here
    // 2024-05-0112:00:00.
    setServerNow("2024-05-01 12:00:00");
    const QString fine = GeneralMsg({"P2", "D0001", "LIB01", QStringLiteral("0001-LIB01"), "0.5"});
    EXPECT_FALSE(SendGeneralFine(fine, inet));
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("通用借书证中心未接受此次处理!\n拒绝:P2")}));
    EXPECT_FALSE(gblnInTrans);
    const QueryResult rows = check("select error_id, error_string, error_date from lt_up_error");
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.text(2, 0), "3");
    // Fines are stored percent-encoded, whereas loans and returns keep the raw separators, so
    // whoever reads the queue must go by error_id before sending a row on.
    EXPECT_EQ(rows.text(2, 1), URLEncode(fine));
    EXPECT_EQ(rows.text(2, 2), "2024-05-0112:00:00");

    // a server nobody answers at: the fine is queued as a refused one is, and nothing is thrown at the
    // caller, whose next messages then go out (or are queued) in turn
    basZE1Main::gstrGeneralUrl = "http://127.0.0.1:1";
    platform::seam::clear();
    const QString unsent = GeneralMsg({"P3", "D0001", "LIB01", QStringLiteral("0001-LIB01"), "0.5"});
    // Starts as true, so the check for false passes only if the call returned and reported the
    // failure.
    bool sent = true;
    // SendGeneralMsg raises a transport error at this same address; the fine sender turns it into
    // false and the network-fault text.
    EXPECT_NO_THROW(sent = SendGeneralFine(unsent, inet));
    EXPECT_FALSE(sent);
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("通用借书证中心未接受此次处理!\n网络故障")}));
    // Searches by the stored text too, because the refused P2 fine is already in the queue with
    // the same error_id.
    EXPECT_EQ(scalar("select count(*) from lt_up_error where error_id = '3' and error_string = " + SqlStr(URLEncode(unsent))),
              "1");
}
