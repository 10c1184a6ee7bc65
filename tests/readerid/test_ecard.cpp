// Campus e-card codes against the stand-in services (tools/ecard_server.py) and the demo readers.
#include "dbfixture.h"
#include "modalscript.h"
#include "readerid_peers.h"

#include "platform/gbk.h"
#include "readerid/ecard.h"
#include "readerid/universalinet.h"
#include "runtime/raisederror.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {
// Turns scanned codes into card numbers with ResolveQrReaderCode, asking a local server that gives
// prepared answers, and checks the result, the message shown and which codes were sent at all. A
// test first calls serve() with its answers, which starts the server and notes its address in
// base; useType() builds the service address from that, so it has to come second. The server logs
// its requests, and requestedCodes() reads that log to tell a code that was left alone from one
// that was asked about in vain.
const QString kAuthCode = QStringLiteral("QRID12345678901234");  // 18 characters, lead "QRID"
const QString kLongCode = QStringLiteral("DEC0123456789ABCDEFGH");  // 21 characters
}

class EcardTest : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base set-up returns only from that function, so it has
        // to be asked about here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::seam::clear();
        // Codes for the type 1 service have to begin with this lead. IdentSettings clears the type
        // and the address but not this value, so it is set here and put back by settings.
        basZE1Main::gstrQrId = QStringLiteral("QRID");
        inet.setRequestTimeout(5000);
    }

    // Starts the services with these answers; QR_ADDR then points at the service of the type.
    void serve(const QJsonObject &auth, const QJsonObject &decode)
    {
        // One file holds the answers of both services, each an object from scanned code to answer.
        // A failed ASSERT in here ends serve() but not the test that called it.
        QFile data(dir.filePath(QStringLiteral("answers.json")));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(QJsonDocument(QJsonObject{{QStringLiteral("auth"), auth}, {QStringLiteral("decode"), decode}}).toJson());
        // Closed before the server starts, so that the whole file is on disk when it is read.
        data.close();
        const QString first = server.start(QStringLiteral("ecard_server.py"),
                                           {QStringLiteral("--data"), data.fileName(), QStringLiteral("--log"), logPath()});
        ASSERT_TRUE(first.startsWith(QStringLiteral("PORT "))) << qPrintable(first);
        // The server reports its port in its first line; from "PORT 12345" mid(5) keeps 12345.
        base = QStringLiteral("http://127.0.0.1:%1").arg(first.mid(5));
    }
    void useType(const char *type)
    {
        basZE1Main::gstrQrType = QString::fromLatin1(type);
        // Type 1 asks the auth service; every other type is pointed at the decoding service, whose
        // address ends in a slash.
        basZE1Main::gstrQrAddr = basZE1Main::gstrQrType == u"1" ? base + QStringLiteral("/auth")
                                                                : base + QStringLiteral("/decode/");
    }
    QString logPath() const { return dir.filePath(QStringLiteral("requests.jsonl")); }
    QStringList requestedCodes() const
    {
        QStringList out;
        QFile f(logPath());
        // Without a log file the list is empty, the same as when nothing was asked. The log has
        // one JSON object to a line, and the empty piece after the last line break is skipped.
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    out << QJsonDocument::fromJson(line).object().value(QStringLiteral("code")).toString();
        return out;
    }
    QString errorLog() const
    {
        // The log file is named after the client's date and written in GBK, so it is decoded
        // before the tests look for text in it.
        QFile f(QDir(home()).filePath(QStringLiteral("LOG/") + basLibCommon::ClientNow().toString(QStringLiteral("yyyy-MM-dd")) +
                                      QStringLiteral("_Log.log")));
        return f.open(QIODevice::ReadOnly) ? platform::fromGbk(f.readAll()) : QString();
    }

    // Members are destroyed in reverse order: the server is stopped before the directory with its
    // log is removed, and the settings are put back last.
    readeridtest::IdentSettings settings;
    QTemporaryDir dir;
    readeridtest::Peer server;
    QString base;
    basLTFunc::InetControl inet;
};

TEST_F(EcardTest, AuthCodeAnswersBecomeCardsOrTheirMessages)
{
    const char *answers[][2] = {
        {"A0", R"({"code":"0","card_number":"d0005"})"},
        {"A1", R"({"code":"10001","card_number":""})"},
        {"A2", R"({"code":"10002","card_number":""})"},
        {"A3", R"( { "code":"10003", "card_number":"" } )"},
        {"A4", R"({"code":"77","card_number":""})"},
        {"A5", R"({"code":"0","card_number":"NOBODY"})"},
    };
    QJsonObject auth;
    // The key is completed to the 18 characters of an auth code: 15 of lead and zeros, then A0 to
    // A5, then X.
    for (const auto &a : answers)
        auth.insert(QStringLiteral("QRID00000000000") + QString::fromLatin1(a[0]) + u'X', QString::fromUtf8(a[1]));
    serve(auth, {});
    useType("1");
    struct Case {
        const char *name, *key, *card, *box;
    } cases[] = {
        {"success, cert id upper-cased, current card", "A0", "R9000005", nullptr},
        {"refused card", "A1", "", "卡券未通过审核或已注销"},
        {"service error", "A2", "", "服务异常，请联系微校处理"},
        {"code check with blanks around", "A3", "", "code校验不通过"},
        {"unknown status", "A4", "", "未知错误：77"},
        {"no such reader", "A5", "", "未找到对应读者信息"},
    };
    for (const Case &c : cases) {
        // Boxes of the case before are dropped, as the list is compared whole: a case without a
        // box expects none at all.
        platform::seam::clear();
        const QString code = QStringLiteral("QRID00000000000") + QString::fromLatin1(c.key) + u'X';
        EXPECT_EQ(basLTMore::ResolveQrReaderCode(code, inet), QString::fromUtf8(c.card)) << c.name;
        EXPECT_EQ(testsupport::boxTexts(), c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList()) << c.name;
    }
    // Each refusal of the service is logged with the address asked.
    EXPECT_TRUE(errorLog().contains(QStringLiteral("未知错误：77") + base + QStringLiteral("/auth?auth_code=QRID00000000000A4X")))
        << qPrintable(errorLog());
}

TEST_F(EcardTest, AuthCodeOnlyForItsOwnCodes)
{
    serve({}, {});
    useType("1");
    // One character too short (17), one too long (19), and the right length with another lead.
    // Each comes back unchanged.
    for (const QString &code : {QStringLiteral("QRID1234567890123"), QStringLiteral("QRID123456789012345"),
                                QStringLiteral("XXXX12345678901234")})
        EXPECT_EQ(basLTMore::ResolveQrReaderCode(code, inet), code);
    // Without an address even a proper auth code is left as scanned.
    basZE1Main::gstrQrAddr.clear();
    EXPECT_EQ(basLTMore::ResolveQrReaderCode(kAuthCode, inet), kAuthCode);
    // The empty log shows that the codes were kept back, not sent and then returned after a
    // failure.
    EXPECT_TRUE(requestedCodes().isEmpty());
}

TEST_F(EcardTest, BusyControlCountsAsNetworkBusyWithoutARequest)
{
    serve({}, {});
    useType("1");
    inet.setStillExecuting(true);
    // The two types answer a busy control differently: type 1 gives an empty result, while type 3
    // below hands back the code as scanned.
    EXPECT_EQ(basLTMore::ResolveQrReaderCode(kAuthCode, inet), QString());
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("网络忙")});
    useType("3");
    EXPECT_EQ(basLTMore::ResolveQrReaderCode(kLongCode, inet), kLongCode);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("解码失败"));
    inet.setStillExecuting(false);
    EXPECT_TRUE(requestedCodes().isEmpty());
}

TEST_F(EcardTest, UnreadableAuthAnswerAndTimeOutReachTheCaller)
{
    // The first answer is not JSON at all. The second has no card number either, but it is held
    // back for 3 seconds, so the time-out decides.
    QJsonObject auth{{kAuthCode, QStringLiteral("<html>busy</html>")},
                     {QStringLiteral("QRID99999999999999"),
                      QJsonObject{{QStringLiteral("body"), QStringLiteral("{\"code\":\"0\"}")}, {QStringLiteral("delay"), 3}}}};
    serve(auth, {});
    useType("1");
    try {
        basLTMore::ResolveQrReaderCode(kAuthCode, inet);
        ADD_FAILURE() << "an answer without a card number was read";
    } catch (const basLibCommon::RaisedError &e) {
        EXPECT_EQ(e.number(), 9);
    }
    // Far below the delay of 3 seconds; with the 5 seconds from SetUp the answer would arrive in
    // time.
    inet.setRequestTimeout(300);
    EXPECT_THROW(basLTMore::ResolveQrReaderCode(QStringLiteral("QRID99999999999999"), inet), basLibCommon::RaisedError);
    // The control must be free again after a time-out, or the next scan would be turned away as
    // busy.
    EXPECT_FALSE(inet.StillExecuting());
}

TEST_F(EcardTest, DecodingServiceAnswers)
{
    // One character over the limit of 20 for an answer, so the scanned code is expected back
    // instead.
    const QString tooLong = QStringLiteral("X").repeated(21);
    QJsonObject decode{{kLongCode, QStringLiteral("d0005")},
                       {QStringLiteral("DEC0123456789ABCDEFG1"), QStringLiteral(" R0000002 ")},
                       {QStringLiteral("DEC0123456789ABCDEFG2"), QStringLiteral("-1")},
                       {QStringLiteral("DEC0123456789ABCDEFG3"), QStringLiteral("unknown7")},
                       {QStringLiteral("DEC0123456789ABCDEFG4"), tooLong},
                       {QStringLiteral("DEC0123456789ABCDEFG5"), QStringLiteral("r0000005")},
                       {QStringLiteral("DEC0123456789ABCDEFG6"), QStringLiteral("R7000005")},
                       {QStringLiteral("DEC0123456789ABCDEFG7"), QStringLiteral("R0000006")},
                       {QStringLiteral("SHORT"), QStringLiteral("D0001")}};
    // D0005 also holds an older cancelled card beside his lost R0000005 and his valid R9000005.
    exec(QStringLiteral("insert into reader_cert (redr_cert_id, cert_id, cert_flag, oper_date) "
                        "values ('R7000005', 'D0005', '0', '2001-01-01 08:00:00')"));
    serve({}, decode);
    useType("3");
    struct Case {
        const char *name, *code, *result, *box;
    } cases[] = {
        {"cert id gives the current card", "DEC0123456789ABCDEFGH", "R9000005", nullptr},
        {"card barcode, trimmed", "DEC0123456789ABCDEFG1", "R0000002", nullptr},
        {"lost card gives the current card", "DEC0123456789ABCDEFG5", "R9000005", nullptr},
        {"cancelled card gives the current card", "DEC0123456789ABCDEFG6", "R9000005", nullptr},
        {"only card, cancelled: that card", "DEC0123456789ABCDEFG7", "R0000006", nullptr},
        {"decoding failed: code as scanned", "DEC0123456789ABCDEFG2", "DEC0123456789ABCDEFG2", "解码失败"},
        {"no card matches: the answer upper-cased", "DEC0123456789ABCDEFG3", "UNKNOWN7", nullptr},
        {"answer over 20 characters: code as scanned", "DEC0123456789ABCDEFG4", "DEC0123456789ABCDEFG4", nullptr},
        {"20 characters are not sent", "DEC0123456789ABCDEFG", "DEC0123456789ABCDEFG", nullptr},
        {"short code under type 3 is not sent", "SHORT", "SHORT", nullptr},
    };
    for (const Case &c : cases) {
        platform::seam::clear();
        // D0005 has three cards here, and his cert id, his lost card and his cancelled card all
        // lead to the valid R9000005. R0000006 comes back although cancelled, because its reader
        // has no other card.
        EXPECT_EQ(basLTMore::ResolveQrReaderCode(QString::fromLatin1(c.code), inet), QString::fromLatin1(c.result)) << c.name;
        EXPECT_EQ(testsupport::boxTexts(), c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList()) << c.name;
    }
    // The result alone would not show this: a code comes back as scanned both when it is not sent
    // and when decoding fails.
    EXPECT_FALSE(requestedCodes().contains(QStringLiteral("DEC0123456789ABCDEFG")));
    EXPECT_FALSE(requestedCodes().contains(QStringLiteral("SHORT")));

    // Type 4 also sends a code as short as SHORT, which type 3 kept back. Yet r0000003 still comes
    // back unsent, in the letter case it was scanned in.
    useType("4");
    EXPECT_EQ(basLTMore::ResolveQrReaderCode(QStringLiteral("r0000003"), inet), QStringLiteral("r0000003"));
    EXPECT_FALSE(requestedCodes().contains(QStringLiteral("r0000003")));
    EXPECT_EQ(basLTMore::ResolveQrReaderCode(QStringLiteral("SHORT"), inet), QStringLiteral("R0000001"));
    EXPECT_TRUE(requestedCodes().contains(QStringLiteral("SHORT")));
}

TEST_F(EcardTest, ScannedCodeIsPercentEncodedInTheAddress)
{
    // Left unencoded, & would start another parameter, # would cut off the rest, and + and %41
    // could be read as a blank and the letter A. At 26 characters the code is long enough to be
    // sent under type 3.
    const QString odd = QStringLiteral("A&auth_code=1 2#3?x/y+z%41");
    serve({}, QJsonObject{{odd, QStringLiteral("D0001")}});
    useType("3");
    EXPECT_EQ(basLTMore::ResolveQrReaderCode(odd, inet), QStringLiteral("R0000001"));
    // The server has to decode exactly the scanned text, and only one request may have been made.
    EXPECT_EQ(requestedCodes(), QStringList{odd});
}

TEST_F(EcardTest, OtherTypesLeaveTheCodeAlone)
{
    for (const char *type : {"0", "2", ""}) {
        basZE1Main::gstrQrType = QString::fromLatin1(type);
        // An address is set on purpose, since an empty one leaves a code alone for that reason
        // already; here the type has to decide.
        basZE1Main::gstrQrAddr = QStringLiteral("http://127.0.0.1:9/");
        EXPECT_EQ(basLTMore::ResolveQrReaderCode(kLongCode, inet), kLongCode) << type;
    }
}
