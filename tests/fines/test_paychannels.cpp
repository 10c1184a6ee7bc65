// The payment channels against the stand-in card agent and payment gateway (tools/onecard_agent.py,
// tools/pay_gateway.py): what each channel sends, how an answer is judged, and what a settlement of
// the fine dialog leaves in the database after each; the pay-kind box; the dialog driven through its
// controls, also while a payment waits for its peer.
#include "deskfixture.h"
#include "modalscript.h"
#include "cardbox.h"
#include "platformqueue.h"
#include "standin.h"
#include "press.h"

#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "fines/cardintf.h"
#include "readerid/readerrecord.h"
#include "readerid/universalcard.h"
#include "fines/frmLendFine.h"
#include "fines/paychannels.h"
#include "platform/privateprofile.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace basLibCommon;
using namespace basZE1Main;
using fines::PayOutcome;
using testsupport::boxTexts;
using testsupport::StandIn;

namespace {
QJsonObject obj(std::initializer_list<std::pair<QString, QJsonValue>> items)
{
    QJsonObject o;
    for (const auto &i : items)
        o.insert(i.first, i.second);
    return o;
}

// Compared with the box as it stands, without going through shown().
const QString kNoAgent = QStringLiteral("一卡通接口未配置地址(CFG\\LT\\CardIntf.ini),无法刷卡扣款!");

// Each test works on reader D0031, with a debt of 4.00 set in SetUp() and the same sum handed to
// the dialog by open().
class PayChannelTest : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | OperLocations;
        DeskTest::SetUp();
        // GoogleTest does not stop a derived SetUp() when the base one skips or fails, so the test
        // for it is made here, before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        setRights({"4051", "4024", "4043"});
        // These are globals that outlive a test, and several tests change them without putting
        // them back; each one starts from the values set here.
        gintPayMode = 0;
        gintOpenPay = 1;
        gintCard = 1;
        gintWindow = gintChgAcct = gintOutPut = 0;
        gstrMaxMoney = QStringLiteral("0.00");
        gintPrtExceed = 0;
        gintGeneralRedr = gintGeneralState = 0;
        // With its address empty an online kind is only recorded and no request goes out. A test
        // that wants a gateway fills in the one address it needs.
        gstrCardPay = gstrAliPay = gstrTenPay = gstrUnionPay = gstrOtherPay = QString();
        gstrCurCertId = gstrSeekCertId = QStringLiteral("D0031");
        gstrSeekRedrCertId = QStringLiteral("R8000031");
        exec(QStringLiteral("UPDATE reader SET debt_flag = 4.00 WHERE cert_id = 'D0031'"));
    }
    void TearDown() override
    {
        // The dialog goes first, then the card component it may use, and only then is any open
        // work in the database rolled back.
        frmLendFine::unload();
        gobjCardIntf.reset();
        gintCard = 0;
        DbRollback();
        DeskTest::TearDown();
    }
    static QString shown(const QString &request)
    {
        // Turns a message request into the text its box shows. If GetMsgText() hands the request
        // back unchanged, it is free text behind one leading letter, which is cut off: "E支付失败"
        // becomes "支付失败". Line ends are brought to a single newline, to compare with the recorded
        // boxes.
        QString text = GetMsgText(request);
        if (text == request)
            text = text.mid(1);
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    static void queueCode(const QString &code)
    {
        // The callback runs later, when the code is asked for, so it holds its own copy of the
        // string. It must be queued before the payment starts.
        platform::seam::queueDialog([code](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("txtInput"))->setText(code);
            d->accept();
        });
    }
    static fines::PaymentCall cardCall(const QString &certId)
    {
        fines::PaymentCall c;
        c.kind = fines::PayCard;
        // Both amounts are 4.00 here, but they do different work: acctModeAmount picks the account
        // mode, which is why the test of the modes changes that one alone.
        c.acctModeAmount = c.amount = Money::fromFen(400);
        c.payTime = QStringLiteral("2026-01-0212:00:00");
        c.cardRemark = QStringLiteral("0001,超期违约金");
        c.cardCertId = certId;
        c.cardBarcode = QStringLiteral("R1");
        return c;
    }
    static fines::PaymentCall qrCall(int kind, const QString &code)
    {
        fines::PaymentCall c;
        c.kind = kind;
        c.amount = Money::fromFen(150);
        // The third and fifth values, the scanned code and the reader's number, are left empty on
        // purpose. The code comes from the input dialog and the number from onlineCertId, and the
        // gateway's log shows both filled in.
        c.qr = {QStringLiteral("A&B=C"), QStringLiteral("1.5"), QString(), QStringLiteral("图书馆超期违约金"), QString(),
                QStringLiteral("韩冬")};
        c.onlineCertId = QStringLiteral("D0031");
        // A queued code waits for the next input dialog, so each call built here should be
        // followed by its payment or by a clear().
        queueCode(code);
        return c;
    }
    frmLendFine *open()
    {
        // Has to match the reader's debt in the database before the form loads its fines.
        gdblCurDebt = Money::fromFen(400);
        bool flag = true;
        frmLendFine *f = frmLendFine::instance();
        f->initShowForm(flag);
        // The flag goes in as true and comes back false when the dialog has opened with something
        // to settle.
        EXPECT_FALSE(flag);
        // Drops whatever boxes the opening recorded, so that a test sees those of the settlement
        // alone.
        platform::seam::clear();
        return f;
    }
    // Fills in the dialog and settles in one go, returning when the payment has been paid, refused
    // or has failed. The answers are used in the order the boxes appear. After a refusal it can be
    // called again on the same dialog, since it sets each input afresh.
    void settle(frmLendFine *f, int kind, std::initializer_list<int> answers, const QString &code = {})
    {
        f->cboFineType->setCurrentIndex(kind);
        // Choosing a pay kind can bring up a box of its own, which must not count. The clear also
        // empties the queue, so the code and the answers can only be queued after it.
        platform::seam::clear();
        if (!code.isEmpty())
            queueCode(code);
        f->txtTrueFineExceed->setText(QStringLiteral("4.00"));
        f->txtBillNo->setText(QStringLiteral("CH1"));
        for (int a : answers)
            platform::seam::queueBoxAnswer(a);
        f->cmdOK_Click();
    }
    // Looks for the bill number that settle() types in; a query without a row gives an empty
    // string.
    bool stored() { return !scalar("SELECT 1 FROM deposit_account_lst WHERE bill_no = 'CH1'").isEmpty(); }
    // "0" is an open fine and "1" a settled one. It reads a single value, so it suits tests in
    // which the reader has one fine; with two of them, rows are counted instead.
    QString fineFlag() { return scalar("SELECT debt_deal_flag FROM exceed_fine_lst WHERE cert_id = 'D0031'"); }
};
}

TEST_F(PayChannelTest, OneCardPayments)
{
    // The script is keyed by the reader's number. A number it does not list, such as the first
    // case's, is simply paid, while the listed ones are refused, answered with nonsense, delayed,
    // or cut off by a closed connection or half a line.
    StandIn agent(QStringLiteral("onecard_agent.py"),
                  obj({{QStringLiteral("REFUSE"), obj({{QStringLiteral("code"), 3}, {QStringLiteral("text"), QStringLiteral("卡余额不足")}})},
                       {QStringLiteral("EMPTY"), QString()},
                       {QStringLiteral("NAN"), QStringLiteral("abc\tx")},
                       {QStringLiteral("SLOW"), obj({{QStringLiteral("delay"), 1}})},
                       {QStringLiteral("CLOSE"), obj({{QStringLiteral("close"), true}})},
                       {QStringLiteral("HALF"), obj({{QStringLiteral("partial"), QStringLiteral("1")}})}}));
    ASSERT_GT(agent.port(), 0);
    gobjCardIntf = std::make_unique<fines::CardIntf>(agent.address());
    const struct {
        const char *cert;
        int outcome;  // 0 paid, 1 failed, 2 raised
        const char *box;
    } cases[] = {
        {"OK\tA", 0, ""}, {"REFUSE", 1, "ELT181卡余额不足"}, {"EMPTY", 1, "ELT181一卡通接口应答无法识别"},
        {"NAN", 1, "ELT181一卡通接口应答无法识别"}, {"SLOW", 0, ""}, {"CLOSE", 2, ""}, {"HALF", 2, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cert);
        platform::seam::clear();
        // Starts as "raised", because an exception skips the assignment in the try block and
        // leaves this value standing.
        int outcome = 2;
        try {
            outcome = fines::TakePayment(cardCall(QString::fromLatin1(c.cert))) == PayOutcome::Paid ? 0 : 1;
        } catch (const RaisedError &) {
        }
        EXPECT_EQ(outcome, c.outcome);
        // An empty expectation means no box at all. That holds for the raised cases as well:
        // TakePayment() leaves their report to its caller, and in the dialog a box does appear.
        EXPECT_EQ(boxTexts().join(u'|'), *c.box ? shown(QString::fromUtf8(c.box)) : QString());
    }
    // a tab inside a field does not break the line
    const QJsonObject first = agent.log().value(0);
    // The number was sent as "OK", a tab and "A"; the tab arrives as a blank.
    EXPECT_EQ(first.value(QStringLiteral("cert_id")).toString(), QStringLiteral("OK A"));
    QStringList sent;
    for (const char *k : {"barcode", "amount", "mode", "time", "remark"})
        sent << first.value(QLatin1String(k)).toString();
    // Mode is 0 because gintWindow is 0 from SetUp(); the amount goes out with two decimals.
    EXPECT_EQ(sent.join(u'|'), QStringLiteral("R1|4.00|0|2026-01-0212:00:00|0001,超期违约金"));

    // no agent, no component: the component fails as an object
    gobjCardIntf = std::make_unique<fines::CardIntf>(QStringLiteral("127.0.0.1:1"));
    EXPECT_THROW(fines::TakePayment(cardCall(QStringLiteral("X"))), RaisedError);
    // no address (a new site's ini file): refused with the notice, nothing sent
    for (const QString &address : {QString(), QStringLiteral("127.0.0.1"), QStringLiteral(":4567")}) {
        SCOPED_TRACE(address.toStdString());
        platform::seam::clear();
        // The three addresses are an empty one, a host without a port and a port without a host.
        // None is enough to connect to, so the answer is a plain refusal and not an exception.
        gobjCardIntf = std::make_unique<fines::CardIntf>(address);
        EXPECT_EQ(fines::TakePayment(cardCall(QStringLiteral("X"))), PayOutcome::Failed);
        EXPECT_EQ(boxTexts(), QStringList{kNoAgent});
    }
    gobjCardIntf.reset();
    // gintCard is still 1 here, so the component is expected and its absence raises an error. With
    // gintCard at 0 the cashier is asked instead, as a later test shows.
    EXPECT_THROW(fines::TakePayment(cardCall(QStringLiteral("X"))), RaisedError);
}

TEST_F(PayChannelTest, TheComponentFindsItsAgentInItsIniFile)
{
    const QString file = LocalPath(GetSysInfo(14).toString() + QStringLiteral("LT\\CardIntf.ini"));
    // A file left from an earlier run would give an address, and the first check needs none.
    QFile::remove(file);
    EXPECT_EQ(fines::CardIntfAddress(), QString());
    // The folder may not exist yet, and the file is written straight into it.
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_TRUE(platform::writePrivateProfileString(QStringLiteral("CardIntf"), QStringLiteral("Address"),
                                                    QStringLiteral("127.0.0.1:4567"), file));
    EXPECT_EQ(fines::CardIntfAddress(), QStringLiteral("127.0.0.1:4567"));
    // Removed again so that the address does not reach other tests, which count on setting their
    // own.
    QFile::remove(file);
}

TEST_F(PayChannelTest, AccountModesAsTheAgentSeesThem)
{
    StandIn agent(QStringLiteral("onecard_agent.py"), {});
    ASSERT_GT(agent.port(), 0);
    gobjCardIntf = std::make_unique<fines::CardIntf>(agent.address());
    const struct {
        int window, chg, out;
        qint64 fen;
    } cases[] = {{0, 1, 1, 4999}, {1, 1, 1, 4999}, {1, 1, 1, 5000}, {1, 0, 1, 4999}, {1, 0, 1, 5000}, {1, 1, 0, 5000}, {1, 0, 0, 5000}};
    // The limit for the cases below: 49.99 stays under it and 50.00 reaches it.
    gstrMaxMoney = QStringLiteral("50.00");
    for (const auto &c : cases) {
        gintWindow = c.window;
        gintChgAcct = c.chg;
        gintOutPut = c.out;
        fines::PaymentCall call = cardCall(QStringLiteral("D0031"));
        // Only this amount varies; the amount to be paid stays at 4.00, so a changed mode can come
        // from nothing else in the call.
        call.acctModeAmount = Money::fromFen(c.fen);
        EXPECT_EQ(fines::TakePayment(call), PayOutcome::Paid);
    }
    QStringList modes;
    for (const QJsonObject &o : agent.log())
        modes << o.value(QStringLiteral("mode")).toString();
    // One mode per payment, in order. Window 0 gives 0; otherwise gintChgAcct chooses 3 or 1, and
    // 10 is added when the amount reaches the limit while gintOutPut is 1. So 49.99 gives 3 and
    // 50.00 gives 13, but the last two cases, with gintOutPut 0, stay at 3 and 1 in spite of their
    // 50.00.
    EXPECT_EQ(modes.join(u','), QStringLiteral("0,3,13,1,11,3,1"));
}

TEST_F(PayChannelTest, CardWithoutTheComponentAsks)
{
    // Without the component no money can be taken, so answer 1 gives Recorded and not Paid, while
    // answer 2 gives Failed. The queue is not cleared between the two payments, hence two equal
    // boxes in the list at the end.
    gintCard = 0;
    platform::seam::queueBoxAnswer(1);
    EXPECT_EQ(fines::TakePayment(cardCall(QStringLiteral("D0031"))), PayOutcome::Recorded);
    platform::seam::queueBoxAnswer(2);
    EXPECT_EQ(fines::TakePayment(cardCall(QStringLiteral("D0031"))), PayOutcome::Failed);
    EXPECT_EQ(boxTexts(), QStringList(2, shown(QStringLiteral("Q未启用一卡通接口,是否确定以刷卡方式结算?"))));
}

TEST_F(PayChannelTest, QrPayments)
{
    // Answers are keyed by the scanned code. The ones given in hex reach the program as raw bytes,
    // so that decoding is tested together with the judgement.
    StandIn gateway(QStringLiteral("pay_gateway.py"),
                    obj({{QStringLiteral("c0"), QStringLiteral("0")},
                         {QStringLiteral("cE"), QStringLiteral("ERROR")},
                         {QStringLiteral("cEmpty"), QString()},
                         {QStringLiteral("c500"), obj({{QStringLiteral("status"), 500}, {QStringLiteral("body"), QStringLiteral("OK")}})},
                         {QStringLiteral("cBig"), obj({{QStringLiteral("size"), 10 * 1024 * 1024}})},
                         {QStringLiteral("cBytes"), obj({{QStringLiteral("hex"), QStringLiteral("ff fe 4f 4b")}})},
                         {QStringLiteral("cGbk"), obj({{QStringLiteral("hex"), QStringLiteral("d6 a7 b8 b6 b3 c9 b9 a6")}})},
                         {QStringLiteral("cWide0"), obj({{QStringLiteral("hex"), QStringLiteral("ff fe 30 00")}})},
                         // UTF-16 without a byte-order mark, in both byte orders
                         {QStringLiteral("cLe0"), obj({{QStringLiteral("hex"), QStringLiteral("30 00 0d 00 0a 00")}})},
                         {QStringLiteral("cBe0"), obj({{QStringLiteral("hex"), QStringLiteral("00 30")}})},
                         {QStringLiteral("cLeE"), obj({{QStringLiteral("hex"), QStringLiteral("45 00 52 00 52 00 4f 00 52 00")}})},
                         {QStringLiteral("cBe1"), obj({{QStringLiteral("hex"), QStringLiteral("00 31")}})},
                         {QStringLiteral("cLe10"), obj({{QStringLiteral("hex"), QStringLiteral("31 00 30 00")}})},
                         // bytes that make no character are replaced, not dropped: a lone NUL, a last odd
                         // byte of UTF-16, a UTF-8 character cut short
                         {QStringLiteral("cNul"), obj({{QStringLiteral("hex"), QStringLiteral("00")}})},
                         {QStringLiteral("cLe1Odd"), obj({{QStringLiteral("hex"), QStringLiteral("31 00 0a")}})},
                         {QStringLiteral("cCut"), obj({{QStringLiteral("hex"), QStringLiteral("e4 b8")}})},
                         {QStringLiteral("c1"), QStringLiteral("1")},
                         {QStringLiteral("cDrop"), obj({{QStringLiteral("drop"), true}})}}));
    ASSERT_GT(gateway.port(), 0);
    // An address for this kind is what sends the payment to the gateway instead of only recording
    // it.
    gstrAliPay = gateway.url();
    const QString failed = shown(QStringLiteral("E支付失败"));
    // The rule is applied to the decoded text. "cLe10" decodes to "10": neither zero nor an error,
    // so it is paid under NotZeroOrError, yet it fails ExactlyOne. "cNul" leaves one replaced
    // character, so it is not empty and splits the same way. "c500" fails although its body says
    // OK, because the status counts first.
    const struct {
        const char *code;
        fines::PaidAnswer rule;
        int outcome;  // 0 paid, 1 failed, 2 raised
    } cases[] = {
        {"OK", fines::PaidAnswer::NotZeroOrError, 0}, {" ", fines::PaidAnswer::NotZeroOrError, 1},
        {"c0", fines::PaidAnswer::NotZeroOrError, 1}, {"cE", fines::PaidAnswer::NotZeroOrError, 1},
        {"cEmpty", fines::PaidAnswer::NotZeroOrError, 1}, {"c500", fines::PaidAnswer::NotZeroOrError, 1},
        {"cBig", fines::PaidAnswer::NotZeroOrError, 0}, {"cBytes", fines::PaidAnswer::NotZeroOrError, 0},
        {"cGbk", fines::PaidAnswer::NotZeroOrError, 0}, {"cWide0", fines::PaidAnswer::NotZeroOrError, 1},
        {"cLe0", fines::PaidAnswer::NotZeroOrError, 1}, {"cBe0", fines::PaidAnswer::NotZeroOrError, 1},
        {"cLeE", fines::PaidAnswer::NotZeroOrError, 1}, {"cBe1", fines::PaidAnswer::ExactlyOne, 0},
        {"cLe10", fines::PaidAnswer::ExactlyOne, 1}, {"cLe10", fines::PaidAnswer::NotZeroOrError, 0},
        {"OK", fines::PaidAnswer::ExactlyOne, 1}, {"c1", fines::PaidAnswer::ExactlyOne, 0},
        {"cNul", fines::PaidAnswer::NotZeroOrError, 0}, {"cNul", fines::PaidAnswer::ExactlyOne, 1},
        {"cLe1Odd", fines::PaidAnswer::ExactlyOne, 1}, {"cLe1Odd", fines::PaidAnswer::NotZeroOrError, 0},
        {"cCut", fines::PaidAnswer::NotZeroOrError, 0},
        {"cDrop", fines::PaidAnswer::NotZeroOrError, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        platform::seam::clear();
        // qrCall() also queues the code, so it must come after the clear() above or the code would
        // be lost.
        fines::PaymentCall call = qrCall(fines::PayAli, QString::fromLatin1(c.code));
        call.onlineRule = c.rule;
        int outcome = 2;
        try {
            outcome = fines::TakePayment(call) == PayOutcome::Paid ? 0 : 1;
        } catch (const RaisedError &) {
        }
        EXPECT_EQ(outcome, c.outcome);
        // Only a refusal shows the failure box. A dropped connection raises and shows none at this
        // level.
        EXPECT_EQ(boxTexts(), c.outcome == 1 ? QStringList{failed} : QStringList());
    }
    const QList<QJsonObject> log = gateway.log();
    // A lower bound and not an exact count; it makes sure there is a first entry before log[0] is
    // read.
    ASSERT_GE(log.size(), 10);
    for (const QJsonObject &o : log)
        EXPECT_FALSE(o.value(QStringLiteral("authCode")).toString().trimmed().isEmpty());  // the empty code sent nothing
    const QJsonObject &first = log[0];
    // The "&" and "=" in the bill number would split the form if the values were not encoded one
    // by one.
    EXPECT_EQ(first.value(QStringLiteral("outTradeNo")).toString(), QStringLiteral("A&B=C"));
    EXPECT_EQ(first.value(QStringLiteral("username")).toString(), QStringLiteral("韩冬"));
    EXPECT_EQ(first.value(QStringLiteral("cert_id")).toString(), QStringLiteral("D0031"));
    EXPECT_EQ(first.value(QStringLiteral("totalAmount")).toString(), QStringLiteral("1.5"));
    EXPECT_TRUE(first.value(QStringLiteral("raw")).toString().contains(QStringLiteral("&body=%E5%9B%BE%E4%B9%A6%E9%A6%86")));
    // The expected array has one element, so the header must be sent exactly once.
    EXPECT_EQ(first.value(QStringLiteral("content_type")).toArray(), QJsonArray{QStringLiteral("application/x-www-form-urlencoded")});
}

TEST_F(PayChannelTest, OnlineKindsWithoutAGatewayAreRecorded)
{
    const char *const notices[] = {"I支付宝支付尚未对接,仅作对账记录!", "I微信支付尚未对接,仅作对账记录!",
                                   "I银联支付尚未对接,仅作对账记录!", "I本支付方式尚未对接,仅作对账记录!"};
    // Relies on the four online kinds being consecutive numbers, in the same order as the notices,
    // which are picked by kind - PayAli.
    for (int kind = fines::PayAli; kind <= fines::PayOther; ++kind) {
        SCOPED_TRACE(kind);
        // The round before has settled this same fine, so the fine is reopened, its bill removed
        // and the debt set back to 4.00 before the dialog loads them.
        exec(QStringLiteral("UPDATE exceed_fine_lst SET debt_deal_flag = '0' WHERE cert_id = 'D0031'"));
        exec(QStringLiteral("DELETE FROM deposit_account_lst WHERE cert_id = 'D0031'"));
        exec(QStringLiteral("UPDATE reader SET debt_flag = 4.00 WHERE cert_id = 'D0031'"));
        frmLendFine *f = open();
        // One answer is for the notice that the kind is not connected, the other for the question
        // whether to go on.
        settle(f, kind, {1, 1});
        EXPECT_EQ(boxTexts().value(0), shown(QString::fromUtf8(notices[kind - fines::PayAli])));
        EXPECT_FALSE(frmLendFine::exists()) << boxTexts().join(u'|').toStdString();
        // With no gateway to send it to, the cashier must not be asked for a payment code.
        EXPECT_TRUE(platform::seam::shownDialogs().filter(QStringLiteral("InputBox")).isEmpty());
        EXPECT_EQ(scalar("SELECT payment_type FROM deposit_account_lst WHERE bill_no = 'CH1'"), QString::number(kind));
    }
}

TEST_F(PayChannelTest, SettlementsThroughTheChannels)
{
    // The agent refuses this reader with code 7; any code but zero is expected to end as a refusal
    // with the agent's own text.
    StandIn agent(QStringLiteral("onecard_agent.py"),
                  obj({{QStringLiteral("D0031"), obj({{QStringLiteral("code"), 7}, {QStringLiteral("text"), QStringLiteral("卡余额不足")}})}}));
    StandIn gateway(QStringLiteral("pay_gateway.py"), obj({{QStringLiteral("bad"), QStringLiteral("0")}}));
    ASSERT_GT(agent.port(), 0);
    ASSERT_GT(gateway.port(), 0);
    gstrTenPay = gateway.url();

    // a refused card: the message, nothing stored, the button back, the dialog open
    gobjCardIntf = std::make_unique<fines::CardIntf>(agent.address());
    frmLendFine *f = open();
    settle(f, fines::PayCard, {1});
    EXPECT_EQ(testsupport::lastBoxText(), shown(QStringLiteral("ELT181卡余额不足")));
    EXPECT_FALSE(stored());
    EXPECT_EQ(fineFlag(), "0");
    // exists() comes first because f would point to a destroyed dialog if the refusal had closed
    // it.
    EXPECT_TRUE(frmLendFine::exists() && f->cmdOK->isEnabled());
    EXPECT_FALSE(gblnInTrans);

    // the agent gone: reported, nothing stored, the dialog closed
    gobjCardIntf = std::make_unique<fines::CardIntf>(QStringLiteral("127.0.0.1:1"));
    // Goes on in the dialog the refusal left open, now with an address where nothing listens.
    // Unlike a refusal, a failure to connect closes the dialog, so the next step has to open a new
    // one.
    settle(f, fines::PayCard, {1});
    EXPECT_FALSE(boxTexts().isEmpty());
    EXPECT_FALSE(stored());
    EXPECT_FALSE(frmLendFine::exists());

    // a refused QR payment, then a paid one
    f = open();
    settle(f, fines::PayTen, {1}, QStringLiteral("bad"));
    EXPECT_EQ(testsupport::lastBoxText(), shown(QStringLiteral("E支付失败")));
    EXPECT_FALSE(stored());
    // Made in the same dialog as the refused payment, which shows that a refusal leaves it fit for
    // another try.
    settle(f, fines::PayTen, {1}, QStringLiteral("good"));
    EXPECT_TRUE(stored());
    EXPECT_EQ(fineFlag(), "1");
    // Entry 0 is the refused request and entry 1 the paid one.
    const QJsonObject paid = gateway.log().value(1);
    // The gateway gets the amount as "4", without the decimals that the card agent is sent.
    EXPECT_EQ(paid.value(QStringLiteral("outTradeNo")).toString() + u'|' + paid.value(QStringLiteral("totalAmount")).toString() + u'|'
                  + paid.value(QStringLiteral("body")).toString(),
              QStringLiteral("CH1|4|图书馆超期违约金"));
}

// An agent that is not there fails the card payment within a few seconds, whether its address refuses
// or drops the connection, with its box; one that has taken the payment is waited for as long as it
// takes. Each failure leaves the reader's rows and the money tables as they were, and unlocked.
TEST_F(PayChannelTest, AnAgentThatIsNotThereFailsTheSettlementInSeconds)
{
    // This agent takes the request, holds it for seven seconds and then closes without an answer.
    StandIn agent(QStringLiteral("onecard_agent.py"),
                  obj({{QStringLiteral("D0031"), obj({{QStringLiteral("delay"), 7}, {QStringLiteral("close"), true}})}}));
    StandIn halfLine(QStringLiteral("onecard_agent.py"), obj({{QStringLiteral("D0031"), obj({{QStringLiteral("partial"), QStringLiteral("0")}})}}));
    StandIn dropping(QStringLiteral("onecard_agent.py"), {}, {QStringLiteral("--backlog-full")});
    ASSERT_GT(agent.port(), 0);
    ASSERT_GT(halfLine.port(), 0);
    ASSERT_GT(dropping.port(), 0);
    const auto rows = [this] {
        // Puts the reader's balances, the reader's fines and the number of all bills into one
        // string, so that a single comparison covers them. The fines are ordered by rowid, since
        // string_agg would otherwise be free to join them in a different order each time.
        return scalar("SELECT concat_ws('|', (SELECT concat_ws(',', debt_flag, obligate, credit_num) FROM reader WHERE cert_id = 'D0031'), "
                      "(SELECT string_agg(concat_ws(',', prop_no, debt_deal_flag, fine_amt, bill_no), ';' ORDER BY rowid) "
                      "FROM exceed_fine_lst WHERE cert_id = 'D0031'), (SELECT count(*) FROM deposit_account_lst))");
    };
    // Taken once ahead of all cases, so each round is compared with the same starting state and a
    // change left by an earlier one would show as well.
    const QString before = rows();
    // the box says the program failed; the day's error log names the cause
    const auto errorLog = [] {
        // Joins all the day logs in name order, so that two readings line up and the text added in
        // between can be cut off by length. The files are in GBK.
        QDir dir(LocalPath(gstrPath[4]));
        QString text;
        for (const QString &name : dir.entryList({QStringLiteral("*_Log.log")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QStringDecoder("GBK").decode(file.readAll());
        }
        return text;
    };
    const struct {
        const char *name;
        QString address;
        const char *logged;
        // The limits are in whole seconds, the lower one included and the upper one not. The slow
        // agent's 7 proves that it was waited for; the 8 of the others bounds how long a
        // connection that cannot succeed may hold the desk.
        int minSeconds, maxSeconds;
    } cases[] = {
        {"refuses", QStringLiteral("127.0.0.1:1"), "一卡通接口连接失败", 0, 8},
        {"drops the connection", dropping.address(), "一卡通接口连接失败", 0, 8},
        {"accepts and never answers until it goes", agent.address(), "一卡通接口未应答", 7, 60},
        {"answers half a line", halfLine.address(), "一卡通接口应答不完整", 0, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        gobjCardIntf = std::make_unique<fines::CardIntf>(c.address);
        frmLendFine *f = open();
        // Read after open(), so that only what the settlement itself writes is searched for the
        // cause.
        const qsizetype logged = errorLog().size();
        QElapsedTimer took;
        took.start();
        settle(f, fines::PayCard, {1});
        // Integer division drops the fraction: 7.9 seconds count as 7 and still pass a limit of 8.
        const qint64 seconds = took.elapsed() / 1000;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LT(seconds, c.maxSeconds);
        // The same general box for all four causes; only the log tells them apart.
        EXPECT_EQ(testsupport::lastBoxText(), shown(QStringLiteral("ECM206")));
        const QString cause = errorLog().mid(logged);
        EXPECT_TRUE(cause.contains(QString::fromUtf8(c.logged))) << cause.toStdString();
        EXPECT_FALSE(frmLendFine::exists());
        EXPECT_FALSE(gblnInTrans);
        EXPECT_EQ(rows(), before);
        // A second connection asks for the same rows with nowait, so a lock left by the settlement
        // makes the query fail at once instead of hanging. An empty result means that it got them.
        for (const char *table : {"reader", "exceed_fine_lst"})
            EXPECT_EQ(testsupport::runOn(otherDesk(), QStringLiteral("begin; select 1 from %1 where cert_id = 'D0031' for update nowait")
                                                         .arg(QLatin1String(table))),
                      QString())
                << table;
        // Gives up the locks this check has just taken itself; the next round's settlement would
        // otherwise wait for them.
        testsupport::runOn(otherDesk(), QStringLiteral("rollback"));
        frmLendFine::unload();
        DbRollback();
    }
    // Only the third case connects to this agent, and it did so once: a payment that got no answer
    // is not sent again.
    EXPECT_EQ(agent.log().size(), 1);
}

TEST_F(PayChannelTest, ASecondClickWhileTheGatewayWaitsIsIgnored)
{
    StandIn gateway(QStringLiteral("pay_gateway.py"), obj({{QStringLiteral("slow"), obj({{QStringLiteral("delay"), 3}, {QStringLiteral("body"), QStringLiteral("OK")}})}}));
    ASSERT_GT(gateway.port(), 0);
    gstrAliPay = gateway.url();
    frmLendFine *f = open();
    f->show();
    bool clicked = false;
    bool chosen = false;
    // Fires half a second into the three-second wait, from the event loop the payment keeps
    // running. The timer is bound to f, so it lapses if the dialog is gone.
    QTimer::singleShot(500, f, [&] {
        QTest::mouseClick(f->cmdOK, Qt::LeftButton);
        // nor does a click on the list change the rows the payment took
        testsupport::clickCell(*f->spdFine, 1, 1);
        chosen = f->spdFine->rowSelected(1);
        clicked = true;
    });
    settle(f, fines::PayAli, {1}, QStringLiteral("slow"));
    // Proves that the clicks were really made during the wait; had they not been, the counts below
    // would prove nothing.
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(chosen);
    // Two clicks on the button, one request, and below it one bill.
    EXPECT_EQ(gateway.log().size(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM deposit_account_lst WHERE cert_id = 'D0031'"), "1");
    EXPECT_EQ(fineFlag(), "1");
}

// While a payment waits for its peer (the payment gateway, the one-card agent) the cashier clicks 结算
// again, clicks the first fine and clicks 取消: each is refused with a beep, and once the peer refuses the
// payment the dialog stands as the refusal left it: one request, the same fines chosen, nothing stored.
TEST_F(PayChannelTest, InputMadeWhileAPaymentWaitsDoesNothingAfterIt)
{
    // Both peers take two seconds and then refuse, so the dialog survives the payment and can be
    // examined afterwards.
    StandIn gateway(QStringLiteral("pay_gateway.py"),
                    obj({{QStringLiteral("slow"), obj({{QStringLiteral("delay"), 2}, {QStringLiteral("body"), QStringLiteral("0")}})}}));
    StandIn agent(QStringLiteral("onecard_agent.py"),
                  obj({{QStringLiteral("D0031"), obj({{QStringLiteral("delay"), 2}, {QStringLiteral("code"), 7},
                                                      {QStringLiteral("text"), QStringLiteral("卡余额不足")}})}}));
    ASSERT_GT(gateway.port(), 0);
    ASSERT_GT(agent.port(), 0);
    gstrAliPay = gateway.url();
    gobjCardIntf = std::make_unique<fines::CardIntf>(agent.address());
    const struct {
        const char *name;
        int kind;
        const char *code;  // asked for by the QR kinds
        const StandIn *peer;
        const char *refusal;
    } cases[] = {
        {"payment gateway", fines::PayAli, "slow", &gateway, "E支付失败"},
        {"one-card agent", fines::PayCard, "", &agent, "ELT181卡余额不足"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        frmLendFine *f = open();
        f->show();
        QApplication::setActiveWindow(f);
        QApplication::processEvents();
        // The state before the wait, against which the click on the fine is judged.
        const bool chosen = f->spdFine->rowSelected(1);
        // The targets are worked out now, while the dialog is idle; the callback only posts clicks
        // to them.
        const testsupport::QueuedTarget onSettle = testsupport::queuedTarget(f->cmdOK);
        const testsupport::QueuedTarget onFine =
            testsupport::queuedTarget(f->spdFine->view()->viewport(), testsupport::cellPoint(*f->spdFine, 1, 1));
        const testsupport::QueuedTarget onCancel = testsupport::queuedTarget(f->cmdCancel);
        // Both the start of the clicks and the later check for one single request are measured
        // from this count.
        const qsizetype asked = c.peer->log().size();
        const int beeps = platform::beepCount();
        QStringList boxesOfThePayment;
        {
            // the peer has the request: the dialog waits for its answer
            const StandIn *peer = c.peer;
            // The clicks are held back until the peer's log has grown past the earlier count,
            // which means that the payment has been sent and its answer is still to come. This
            // ties them to the wait itself and not to a guess at the timing.
            const testsupport::WhileBlocked cashier([peer, asked] { return peer->log().size() > asked; }, [=] {
                testsupport::queuedClick(onSettle);
                testsupport::queuedClick(onFine);
                testsupport::queuedClick(onCancel);
            });
            settle(f, c.kind, {1}, QString::fromLatin1(c.code));
            // Kept before the pause below, so that a box brought up later by a leftover click
            // shows as a difference.
            boxesOfThePayment = boxTexts();
            EXPECT_TRUE(cashier.fired());
        }
        // Gives clicks still in the queue time to be delivered; the rule must hold after the wait
        // too, not just during it.
        QTest::qWait(400);
        EXPECT_EQ(boxesOfThePayment.value(boxesOfThePayment.size() - 1), shown(QString::fromUtf8(c.refusal)));
        EXPECT_EQ(boxTexts(), boxesOfThePayment) << "结算 did not act again";
        // An ASSERT, because the lines below use f, which would be gone had the cancel click
        // worked.
        ASSERT_TRUE(frmLendFine::exists()) << "取消 did not act";
        EXPECT_EQ(f->spdFine->rowSelected(1), chosen) << "the click did not choose the fine";
        EXPECT_EQ(c.peer->log().size(), asked + 1);
        // The QR kind asks for its code in one dialog; the card asks for nothing.
        EXPECT_EQ(platform::seam::shownDialogs().size(), *c.code ? 1 : 0);
        EXPECT_FALSE(stored());
        EXPECT_EQ(fineFlag(), "0");
        EXPECT_FALSE(gblnInTrans);
        EXPECT_GT(platform::beepCount(), beeps);
        // A refusal leaves the dialog open, so it is closed by hand for the next peer to start
        // with a new one.
        frmLendFine::unload();
        DbRollback();
    }
}

TEST_F(PayChannelTest, ThePointsTimerKeepsStillWhileASettlementWaits)
{
    StandIn gateway(QStringLiteral("pay_gateway.py"), obj({{QStringLiteral("slow"), obj({{QStringLiteral("delay"), 2}, {QStringLiteral("body"), QStringLiteral("OK")}})}}));
    ASSERT_GT(gateway.port(), 0);
    gstrAliPay = gateway.url();
    frmLendFine *f = open();
    // The points box has to be on offer for this reader, or the steps below would test nothing.
    ASSERT_FALSE(f->chkCredit->isHidden());
    f->chkCredit->click();
    f->txtCredit->setText(QStringLiteral("20"));
    // The timer's handler is called directly, so the test need not wait for a tick.
    f->tmrCredit_Timer();
    ASSERT_EQ(f->lblRemark->text(), QStringLiteral("0.20"));
    // points typed past the amount while the gateway waits: no box over the payment, nothing rewritten
    QString during;
    QTimer::singleShot(500, f, [&] {
        // 20 points came to 0.20, so 500 would be 5.00, more than the fine of 4.00. Outside a
        // payment this is what brings up the box about too many points.
        f->txtCredit->setText(QStringLiteral("500"));
        f->tmrCredit_Timer();
        // Read on the spot, because the settlement closes the dialog afterwards.
        during = f->txtCredit->text();
    });
    settle(f, fines::PayAli, {1}, QStringLiteral("slow"));
    EXPECT_EQ(during, QStringLiteral("500"));
    EXPECT_FALSE(boxTexts().contains(QStringLiteral("超过所需抵扣金额,请重新输入"))) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(fineFlag(), "1");
    // The part paid in points has a bill of its own, with an F after the number. It is 0.20 from
    // the 20 points entered before the payment, not from the 500 typed during it.
    EXPECT_EQ(scalar("SELECT payment_money FROM deposit_account_lst WHERE bill_no = 'CH1F'").toDouble(), 0.2);
}

TEST_F(PayChannelTest, ARecomputeAskedForWhileTheGatewayWaitsIsRefused)
{
    StandIn gateway(QStringLiteral("pay_gateway.py"), obj({{QStringLiteral("slow"), obj({{QStringLiteral("delay"), 2}, {QStringLiteral("body"), QStringLiteral("0")}})}}));
    ASSERT_GT(gateway.port(), 0);
    gstrAliPay = gateway.url();
    frmLendFine *f = open();
    f->show();
    // A double click on a fine asks for it to be computed again. At half a second it falls within
    // the gateway's two-second delay, with the settlement still undecided.
    QTimer::singleShot(500, f, [&] { testsupport::doubleClickCell(*f->spdFine, 1, 1); });
    settle(f, fines::PayAli, {1}, QStringLiteral("slow"));
    // the refused payment undoes everything: the recompute committed nothing of the settlement
    EXPECT_EQ(testsupport::lastBoxText(), shown(QStringLiteral("E支付失败")));
    EXPECT_FALSE(stored());
    EXPECT_EQ(fineFlag(), "0");
}

TEST_F(PayChannelTest, ThePayKindBox)
{
    // With open payment off, only cash, card and prepaid money are offered.
    gintOpenPay = 0;
    frmLendFine *f = open();
    QStringList kinds;
    for (int i = 0; i < f->cboFineType->count(); ++i)
        kinds << f->cboFineType->itemText(i);
    EXPECT_EQ(kinds.join(u','), QStringLiteral("现金,刷卡,预付款扣除"));
    // The second half needs a dialog opened under the new settings, so this one is closed first.
    frmLendFine::unload();
    DbRollback();

    gintOpenPay = 1;
    gintPayMode = 5;
    gstrCardPay = QStringLiteral("http://127.0.0.1:1/pay");
    f = open();
    f->cboFineType->setCurrentIndex(fines::PayPoints);
    EXPECT_EQ(boxTexts(), QStringList{shown(QStringLiteral("I请直接勾选左下角积分抵扣处理!"))});
    // Points are not accepted as a kind: the notice is shown and the box goes back to 5, the kind
    // preset in gintPayMode.
    EXPECT_EQ(f->cboFineType->currentIndex(), 5);
    finetest::expectCardBoxOnlyForTheCardKind(f->cboFineType, f->chkCard);
}

TEST_F(PayChannelTest, TheDialogDrivenThroughItsControls)
{
    StandIn gateway(QStringLiteral("pay_gateway.py"), {});
    ASSERT_GT(gateway.port(), 0);
    gstrUnionPay = gateway.url();
    // Copies the reader's fine as a second one of 2.50, with a lend time nine seconds later so
    // that the two rows differ. The debt is raised to match: 4.00 + 2.50 = 6.50.
    exec(QStringLiteral("INSERT INTO exceed_fine_lst (cert_id, prop_no, lend_date, time_unit, ret_date, norm_ret_date, rule_no_f, "
                        "location_f, real_fine_amt, fine_amt, debt_deal_flag) SELECT cert_id, prop_no, "
                        "replace(lend_date, '09:00:00', '09:00:09'), time_unit, ret_date, norm_ret_date, rule_no_f, location_f, 0, "
                        "2.50, '0' FROM exceed_fine_lst WHERE cert_id = 'D0031'"));
    exec(QStringLiteral("UPDATE reader SET debt_flag = 6.50 WHERE cert_id = 'D0031'"));
    gdblCurDebt = Money::fromFen(650);
    bool flag = true;
    frmLendFine *f = frmLendFine::instance();
    f->initShowForm(flag);
    ASSERT_FALSE(flag);
    f->show();
    platform::seam::clear();
    // only the 4.00 fine
    const int keep = f->spdFine->text(frmLendFine::ColFine, 1) == u"4.00" ? 1 : 2;
    // The rows are 1 and 2, so 3 - keep is the other one: keep 1 gives 2, keep 2 gives 1. The
    // click handler is then called by hand to bring the payable amount in line with the changed
    // choice.
    f->spdFine->setRowSelected(3 - keep, false);
    f->spdFine_Click(1, 3 - keep);
    EXPECT_EQ(f->txtAllowFine->text(), QStringLiteral("4.00"));
    f->txtTrueFineExceed->setText(QStringLiteral("4.00"));
    f->txtBillNo->clear();
    // Typed in small letters and stored in capitals, as the queries for UI1 and UI2 show.
    QTest::keyClicks(f->txtBillNo, QStringLiteral("ui1"));
    f->cboFineType->setCurrentIndex(fines::PayUnion);
    queueCode(QStringLiteral("code-1"));
    platform::seam::queueBoxAnswer(1);
    f->cmdOK->click();
    // Joining the boxes also proves that there was just this one, and it must count one record and
    // not two.
    EXPECT_EQ(boxTexts().join(u'|'), shown(QStringLiteral("W已选择1条记录,即将进行交款操作,是否继续?")));
    EXPECT_EQ(scalar("SELECT payment_type || ',' || payment_money FROM deposit_account_lst WHERE bill_no = 'UI1'"), "6,4.00");
    EXPECT_EQ(scalar("SELECT count(*) FROM exceed_fine_lst WHERE cert_id = 'D0031' AND debt_deal_flag = '0'"), "1");
    // 6.50 less the 4.00 paid; the fine left out stays open with its 2.50.
    EXPECT_EQ(scalar("SELECT debt_flag FROM reader WHERE cert_id = 'D0031'"), "2.50");
    EXPECT_EQ(gateway.log().value(0).value(QStringLiteral("authCode")).toString(), QStringLiteral("code-1"));
    EXPECT_FALSE(frmLendFine::exists());

    // the one left, waived
    gdblCurDebt = Money::fromFen(250);
    // The paid settlement closed the dialog, so a new one is fetched, with the debt first lowered
    // to the 2.50 that is left.
    f = frmLendFine::instance();
    f->initShowForm(flag);
    ASSERT_FALSE(flag);
    f->show();
    platform::seam::clear();
    QTest::keyClicks(f->txtBillNo, QStringLiteral("ui2"));
    platform::seam::queueBoxAnswer(1);
    f->cmdCancelExceed->click();
    // The item and the type are joined without a separator, and the comma stands before the
    // amount. The waived sum is recorded as a bill too.
    EXPECT_EQ(scalar("SELECT payment_item || payment_type || ',' || payment_money FROM deposit_account_lst WHERE bill_no = 'UI2'"),
              "60,2.50");
    EXPECT_EQ(scalar("SELECT debt_flag FROM reader WHERE cert_id = 'D0031'"), "0.00");
}

// The money a channel took stays on record when the settlement's commit is refused: the box and the
// day's log file name the bill, the amount and the pay kind; a payment only recorded needs no note.
TEST_F(PayChannelTest, ACommitRefusedAfterThePaymentIsReportedWithTheMoneyTaken)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    // The log folder is switched to a temporary one, so that the notes counted below come from
    // this test alone; the old path is put back at the end.
    const QString keptPath = gstrPath[4];
    gstrPath[4] = logs.path() + u'/';
    const QString note = QStringLiteral("交款已扣除但违章结算未能保存! 票据号:B0001 金额:3.50 交款方式:一卡通");
    for (const PayOutcome outcome : {PayOutcome::Paid, PayOutcome::Recorded}) {
        const bool paid = outcome == PayOutcome::Paid;
        SCOPED_TRACE(paid ? "paid" : "recorded");
        // The key is checked only at commit. Two equal rows can therefore be inserted without an
        // error, and it is the commit that fails, just as the test needs.
        ASSERT_EQ(LIB_DB_Execute(QStringLiteral("create temp table if not exists t_settle "
                                                "(k integer primary key deferrable initially deferred)")),
                  0);
        DbBeginTrans();
        ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_settle values (1), (1)")), 0);
        platform::seam::clear();
        // The commit is refused in both rounds and the transaction ended; what differs is the
        // note, since with Recorded no channel has taken money.
        EXPECT_FALSE(fines::CommitPayment(outcome, QStringLiteral("违章结算"), QStringLiteral("违章结算"),
                                          QStringLiteral("B0001"), QStringLiteral("3.50"), QStringLiteral("一卡通")));
        EXPECT_FALSE(gblnInTrans);
        EXPECT_EQ(boxTexts().join(u'|').contains(note), paid);
        QDir dir(logs.path());
        const QStringList files = dir.entryList({QStringLiteral("*_Log.log")}, QDir::Files);
        QString logged;
        for (const QString &f : files) {
            QFile file(dir.filePath(f));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            logged += QStringDecoder("GBK").decode(file.readAll());
        }
        // The log is not emptied between the rounds, so the count is 1 after the first and must
        // still be 1 after the second.
        EXPECT_EQ(logged.count(note), 1);  // written by the paid round only
    }
    // The opposite case: with nothing to violate the deferred key, the commit goes through and the
    // result is true.
    DbBeginTrans();
    EXPECT_TRUE(fines::CommitPayment(PayOutcome::Paid, QStringLiteral("违章结算"), QStringLiteral("违章结算"),
                                     QStringLiteral("B0002"), QStringLiteral("1.00"), QStringLiteral("现金")));
    LIB_DB_Execute(QStringLiteral("drop table if exists t_settle"));
    gstrPath[4] = keptPath;
}
