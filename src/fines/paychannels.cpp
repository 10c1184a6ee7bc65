#include "fines/paychannels.h"

#include "controls/inputhelpers.h"
#include "desk/deskglobals.h"
#include "fines/cardintf.h"
#include "fines/fineservices.h"
#include "platform/inputbox.h"
#include "platform/inputwait.h"
#include "platform/waitsonpurpose.h"
#include "readerid/universalinet.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QLineEdit>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

namespace basZE1Main {
int gintCardAcctMode = 0;
bool gblnVoltSaved = false;
}

using namespace basLibCommon;
using namespace basZE1Main;

namespace basLTMore {

QString UrlEncodeUtf8(const QVariant &value)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return text;
    QString out;
    out.reserve(text.size() * 3);
    auto hex = [&out](unsigned byte) {
        out += u'%';
        out += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    };
    for (const QChar ch : text) {
        const unsigned c = ch.unicode();
        if (c < 0x80) {
            out += ch;
        } else if (c < 0x800) {
            hex(0xC0 + c / 64);
            hex(0x80 + c % 64);
        } else {
            hex(0xE0 + c / 4096);
            hex(0x80 + (c / 64) % 64);
            hex(0x80 + c % 64);
        }
    }
    return out;
}
}

namespace fines {

namespace {
const char *const kKinds[] = {"现金", "刷卡", "预付款扣除", "积分抵扣", "支付宝", "微信", "银联", "其他支付"};
}

QStringList PayKindTexts(int openPay)
{
    QStringList out;
    for (int k = 0; k < (openPay == 1 ? 8 : 3); ++k)
        out << QString::fromUtf8(kKinds[k]);
    return out;
}

QString ChannelAddress(int kind)
{
    switch (kind) {
    case PayCard:
        return gstrCardPay;
    case PayAli:
        return gstrAliPay;
    case PayTen:
        return gstrTenPay;
    case PayUnion:
        return gstrUnionPay;
    case PayOther:
        return gstrOtherPay;
    default:
        return {};
    }
}

bool RecordOnlyNotice(int kind)
{
    if (kind < PayAli || kind > PayOther || !ChannelAddress(kind).isEmpty())
        return false;
    static const char *const notices[] = {"I支付宝支付尚未对接,仅作对账记录!", "I微信支付尚未对接,仅作对账记录!",
                                          "I银联支付尚未对接,仅作对账记录!", "I本支付方式尚未对接,仅作对账记录!"};
    ShowMsg(QString::fromUtf8(notices[kind - PayAli]));
    return true;
}

bool NoCardAgentNotice(int kind, QChar prefix)
{
    if (kind != PayCard || gintCard != 1 || !gobjCardIntf || gobjCardIntf->hasAddress())
        return false;
    ShowMsg(prefix + QStringLiteral("一卡通接口未配置地址(CFG\\LT\\CardIntf.ini),无法刷卡扣款!"));
    return true;
}

bool QrCanPayCard()
{
    return !gstrCardPay.isEmpty() && gintCard == 1;
}

bool NoCardAgentNoticeOnChoice(int kind)
{
    return !QrCanPayCard() && NoCardAgentNotice(kind);
}

namespace {
class FirstShowNotice : public QObject
{
public:
    FirstShowNotice(QWidget *window, const QComboBox *kinds) : QObject(window), m_kinds(kinds)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            // after the show, so that the box stands over the window on screen
            QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(static_cast<QWidget *>(watched))] {
                if (window && window->isVisible() && m_kinds)
                    NoCardAgentNoticeOnChoice(m_kinds->currentIndex());
                deleteLater();
            });
        }
        return false;
    }

private:
    QPointer<const QComboBox> m_kinds;
};
}

void NoCardAgentNoticeWhenShown(QWidget *window, const QComboBox *kinds)
{
    new FirstShowNotice(window, kinds);
}

int CardAcctMode(Money amount)
{
    const Money limit = Money::leading(gstrMaxMoney);
    int mode;
    if (gintWindow != 1)
        mode = 0;
    else if (gintChgAcct == 1 && gintOutPut == 1)
        mode = limit > amount ? 3 : 13;
    else if (gintChgAcct == 1)
        mode = 3;
    else if (gintOutPut == 1)
        mode = limit > amount ? 1 : 11;
    else
        mode = 1;
    gintCardAcctMode = mode;
    return mode;
}

QString FormValueEncode(const QString &value)
{
    QString out;
    for (const char b : value.toUtf8()) {
        const auto c = static_cast<unsigned char>(b);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~')
            out += QChar(c);
        else
            out += QStringLiteral("%%1").arg(unsigned(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QByteArray QrPaymentForm(const QrPayment &p)
{
    const QString form = QStringLiteral("outTradeNo=") + FormValueEncode(p.billNo) + QStringLiteral("&totalAmount=")
        + FormValueEncode(p.totalAmount) + QStringLiteral("&authCode=") + FormValueEncode(p.authCode)
        + QStringLiteral("&body=") + FormValueEncode(p.body) + QStringLiteral("&cert_id=") + FormValueEncode(p.certId)
        + QStringLiteral("&username=") + FormValueEncode(p.userName);
    return form.toLatin1();
}

namespace {
// An answer without a byte-order mark: NUL bytes are no text of UTF-8 or GBK, but the high bytes of
// UTF-16 code units; where they stand tells the byte order ("0" is 30 00 or 00 30).
QStringConverter::Encoding UnmarkedEncoding(const QByteArray &body)
{
    qsizetype even = 0, odd = 0;
    for (qsizetype i = 0; i < body.size(); ++i)
        if (body[i] == '\0')
            ++(i % 2 ? odd : even);
    if (even == 0 && odd == 0)
        return QStringConverter::Utf8;
    return odd >= even ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
}

// The answer as text. Every byte that makes no character is replaced, not dropped: a bad byte is
// still an answer, and a decoder that keeps one back for more input leaves a lone last byte unread.
QString AnswerText(const QByteArray &body)
{
    constexpr auto once = QStringConverter::Flag::Stateless;
    if (const auto marked = QStringConverter::encodingForData(body))
        return QStringDecoder(*marked, once).decode(body);
    const QStringConverter::Encoding unmarked = UnmarkedEncoding(body);
    const qsizetype oddByte = unmarked == QStringConverter::Utf8 ? 0 : body.size() % 2;
    QString text = QStringDecoder(unmarked, once).decode(QByteArrayView(body).first(body.size() - oddByte));
    if (oddByte)
        text += QChar(QChar::ReplacementCharacter);
    return text;
}
}

bool GatewayPaid(int status, const QByteArray &body, PaidAnswer rule)
{
    if (status < 200 || status > 299)
        return false;
    // The money may be taken whatever the answer's bytes: read as text by its byte-order mark, else as
    // UTF-16 when it holds NUL bytes, else as UTF-8, every byte that makes no character replaced, so only
    // the gateway's own words decide.
    const QString text = AnswerText(body).trimmed();
    if (text.isEmpty())
        return false;
    if (rule == PaidAnswer::ExactlyOne)
        return text == u"1";
    return text != u"0" && text != u"ERROR";
}

namespace {
// A payment not made ends the caller's transaction before its box: the reader and his fines stay
// locked for as long as the box waits for its OK.
PayOutcome refused(const QString &request)
{
    DbRollback();
    ShowMsg(request);
    return PayOutcome::Failed;
}
}

PayOutcome PayByQr(const QString &address, QrPayment form, PaidAnswer rule)
{
    // the payment code is scanned off the payer's phone: no input method may compose it
    {
        const platform::WaitingOnPurpose scanning(platform::waits::PaymentCode);
        form.authCode = platform::inputBox(QStringLiteral("请扫描支付二维码"), [](QLineEdit *box) {
                            basLibCommon::DeclareBox(box, basLibCommon::BoxTakes::Code);
                        }).trimmed();
    }
    if (form.authCode.isEmpty())
        return refused(QStringLiteral("E支付失败"));
    basLTFunc::InetControl inet;
    const basLTFunc::InetControl::PostAnswer answer = inet.PostForm(address, QrPaymentForm(form));
    if (!GatewayPaid(answer.status, answer.body, rule))
        return refused(QStringLiteral("E支付失败"));
    return PayOutcome::Paid;
}

PayOutcome PayByCard(const PaymentCall &call)
{
    const int mode = CardAcctMode(call.acctModeAmount);
    if (!gobjCardIntf)
        RaiseError(35764, QStringLiteral("CardIntf"), QStringLiteral("一卡通接口对象未创建"));
    if (gintCard == 1 && !gobjCardIntf->hasAddress()) {
        // the payment's form told it before the reader was locked
        DbRollback();
        NoCardAgentNotice(PayCard, u'E');
        return PayOutcome::Failed;
    }
    qint16 result = -1;
    {
        // the agent's socket blocks the desk until the reader has paid or given up at the agent
        const platform::InputWait held;
        gobjCardIntf->Pay(call.cardCertId, call.cardBarcode, call.amount.toDouble(), qint16(mode), call.payTime,
                          call.cardRemark, result);
    }
    if (result == 0)
        return PayOutcome::Paid;
    return refused(QStringLiteral("ELT181") + gobjCardIntf->LastErrorText());
}

PayOutcome TakePayment(const PaymentCall &call)
{
    if (call.kind == PayCard) {
        if (gintCard != 1) {
            const platform::WaitingOnPurpose asking(platform::waits::CardKindWithoutComponent);
            if (ShowMsg(QStringLiteral("Q未启用一卡通接口,是否确定以刷卡方式结算?")) != 1)
                return PayOutcome::Failed;
            return PayOutcome::Recorded;
        }
        if (call.noRequestAtZero && call.amount <= Money())
            return PayOutcome::Recorded;
        if (!call.qrCard)
            return PayByCard(call);
        if (gstrCardPay.isEmpty())
            return PayOutcome::Recorded;
        QrPayment form = call.qr;
        form.certId = call.cardCertId;
        return PayByQr(gstrCardPay, form, PaidAnswer::NotZeroOrError);
    }
    if (call.kind >= PayAli && call.kind <= PayOther) {
        const QString address = ChannelAddress(call.kind);
        if (address.isEmpty() || (call.noRequestAtZero && call.amount <= Money()))
            return PayOutcome::Recorded;
        QrPayment form = call.qr;
        form.certId = call.onlineCertId;
        return PayByQr(address, form, call.onlineRule);
    }
    return PayOutcome::Recorded;
}

bool CommitPayment(PayOutcome outcome, const QString &what, const QString &logKind, const QString &bill,
                   const QString &amount, const QString &payKind)
{
    if (CommitOrReport())
        return true;
    if (outcome == PayOutcome::Paid) {
        const QString note = QStringLiteral("交款已扣除但") + what + QStringLiteral("未能保存! 票据号:") + bill
            + QStringLiteral(" 金额:") + amount + QStringLiteral(" 交款方式:") + payKind;
        LIB_WriteLogFile(logKind, note, 0);
        ShowMsg(QStringLiteral("E") + note);
    }
    return false;
}
}
