#pragma once
// Taking money: the pay kinds of the three money dialogs (overdue fines, the violation editor, the
// violation settlement), the notice for a kind that is only recorded, the account mode of a card
// payment, the campus one-card payment and the QR payment through a gateway. One routine per channel;
// what differs between the callers comes in as arguments.
//
// Every payment runs inside the caller's open transaction as its last step before the commit, so a
// payment that fails lets the caller roll all its writes back.
#include "runtime/money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QWidget;

namespace basZE1Main {
// The account mode of the last card payment: 0, 1, 3, 11 or 13.
extern int gintCardAcctMode;
// True once the violation form has committed a save; false when it loads and when it is closed.
extern bool gblnVoltSaved;
}

namespace basLTMore {
// Every UTF-16 code unit from 0x80 on as its two or three UTF-8 bytes "%XX" (upper-case hex), a
// surrogate by itself; ASCII as it is. "" stays "".
QString UrlEncodeUtf8(const QVariant &value);
}

namespace fines {

enum PayKind { PayCash = 0, PayCard = 1, PayPrepay = 2, PayPoints = 3, PayAli = 4, PayTen = 5, PayUnion = 6,
               PayOther = 7 };

// The entries of a pay-kind box: three, or all eight when online payment is open (OPEN_PAY 1).
QStringList PayKindTexts(int openPay);

// The gateway of pay kind 1's QR code (CARD_PAY) or of kinds 4 to 7; "" for none.
QString ChannelAddress(int kind);

// The notice that a kind of 4 to 7 without a gateway is only recorded; true when it was shown.
bool RecordOnlyNotice(int kind);

// The card kind with the one-card interface on (Card 1) while its agent has no address (a new site's
// CardIntf.ini): says so with prefix ("I" where the kind is chosen, "E" where a payment is refused) and
// answers true; false otherwise.
bool NoCardAgentNotice(int kind, QChar prefix = u'I');
// The card kind can be paid by its QR code instead (CARD_PAY set, Card 1): 一卡通二维码 is offered.
bool QrCanPayCard();
// The notice where the card kind is chosen, not yet paid: only where the agent is the card kind's one
// way to pay; where the QR code can pay it, the agent is named when a payment goes to it.
bool NoCardAgentNoticeOnChoice(int kind);
// The choice's notice once the window is first on screen, when its box preselects the card kind: the
// worker learns it before filling the payment in.
void NoCardAgentNoticeWhenShown(QWidget *window, const QComboBox *kinds);

// The account mode for a card payment of amount, from the desk settings; stored in gintCardAcctMode.
int CardAcctMode(Money amount);

// A value of a form body: UTF-8, every byte but A-Z a-z 0-9 - . _ ~ as "%XX" (a typed "&" or "=" stays
// inside its value).
QString FormValueEncode(const QString &value);

// What a QR payment sends.
struct QrPayment {
    QString billNo;
    QString totalAmount;  // the amount text as the caller gives it
    QString authCode;     // the scanned payment code
    QString body;         // the purpose
    QString certId;
    QString userName;
};
QByteArray QrPaymentForm(const QrPayment &p);

// How a gateway's answer is judged: any text but "0" and "ERROR", or exactly "1".
enum class PaidAnswer { NotZeroOrError, ExactlyOne };

// Whether the gateway's answer counts as paid: a 2xx status and a non-empty answer text (UTF-8, or as
// its byte-order mark says; bad bytes replaced, any length) that the rule accepts.
bool GatewayPaid(int status, const QByteArray &body, PaidAnswer rule);

// A payment, with what the caller passes.
struct PaymentCall {
    int kind = PayCash;
    bool qrCard = false;         // chkCard ticked: kind 1 through the gateway of CARD_PAY
    Money acctModeAmount;        // the amount the account mode is computed from
    Money amount;                // the money the card or the gateway takes
    bool noRequestAtZero = false;  // kinds 1 and 4-7 only record when the amount is 0
    QString payTime;             // "yyyy-mm-ddhh:mm:ss", for the card
    QString cardRemark;
    QString cardCertId;          // the card payment's cert_id and card barcode
    QString cardBarcode;
    QrPayment qr;                // billNo, totalAmount, body, userName; certId for kind 1
    QString onlineCertId;        // cert_id for kinds 4 to 7
    PaidAnswer onlineRule = PaidAnswer::NotZeroOrError;
};

enum class PayOutcome { Paid, Recorded, Failed };

// Takes the payment, showing the channel's question and refusals. Failed: the caller keeps its dialog
// open; a refusal has rolled the caller's transaction back before its box, and after a question
// answered no the caller rolls back. A component that is missing or broken, or a gateway that cannot be reached,
// raises a run-time error for the caller's error handler.
PayOutcome TakePayment(const PaymentCall &call);

// Commits the transaction a payment belongs to. A refused commit is reported; when the money was
// already taken, "交款已扣除但<what>未能保存!" with the bill, amount and pay kind also goes to the log
// file (kind logKind) and on screen, as it must be put right by hand. True when committed.
bool CommitPayment(PayOutcome outcome, const QString &what, const QString &logKind, const QString &bill,
                   const QString &amount, const QString &payKind);

// The one-card payment alone: paid, or "ELT181" with the component's text and Failed; Failed with the
// notice when the agent has no address, before anything is sent. The open transaction is rolled back
// before either box.
PayOutcome PayByCard(const PaymentCall &call);
// The QR payment alone, to address: asks for the code, posts the form, judges the answer.
PayOutcome PayByQr(const QString &address, QrPayment form, PaidAnswer rule);
}
