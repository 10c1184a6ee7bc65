#pragma once
// The universal library card service: the message format of its server, the percent-encoding of a
// message, the two queries and the sending of a loan, return or fine settlement with the queueing of
// what the server did not accept.
//
// A message is GBK text: fields separated by Chr(31), records by Chr(30), ended by Chr(29). Every
// exchange is a GET of gstrGeneralUrl + page + "?strChr=" + the encoded message; the answer is a text
// of the same format whose first two fields are a status and a text.
#include "readerid/universalinet.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace basZE1Main {
// The reader being served: 0 no universal card, 2 a universal card of this library, 3 one of another
// library; gintGeneralRedr is -1 exactly when gintGeneralState is 3. Set by every reader loading and
// every return; the senders report to the server only for gintGeneralRedr -1.
extern int gintGeneralState;
extern int gintGeneralRedr;
}

namespace basLTFunc {

inline constexpr QChar GeneralFieldSep = QChar(31);
inline constexpr QChar GeneralRecordSep = QChar(30);
inline constexpr QChar GeneralMsgEnd = QChar(29);

inline const QString GeneralPageCertSearch = QStringLiteral("/general/certsearch.php");
inline const QString GeneralPageRedrSearch = QStringLiteral("/general/redrsearch.php");
inline const QString GeneralPageLend = QStringLiteral("/general/lend.php");
inline const QString GeneralPageRet = QStringLiteral("/general/ret.php");
inline const QString GeneralPageForceLend = QStringLiteral("/general/force_lend.php");
inline const QString GeneralPageDeal = QStringLiteral("/general/deal.php");

// Kinds of queued transactions (lt_up_error.error_id).
inline const QString UpErrorLend = QStringLiteral("1");
inline const QString UpErrorRet = QStringLiteral("2");
inline const QString UpErrorFine = QStringLiteral("3");

// GBK bytes of the text, digits and ASCII letters kept, the blank as "+", every other byte as "%XX"
// (upper-case hexadecimal).
QString URLEncode(const QString &text);

// The fields joined by Chr(31), followed by Chr(29).
QString GeneralMsg(const QStringList &fields);

// A value as a message carries it: numbers in their shortest form (5, 0.5, never 0.50 or 5.0), dates
// and texts as they are, null as "".
QString GeneralValueText(const QVariant &value);

// The address of a page for a message that is already encoded.
QString GeneralUrl(const QString &page, const QString &encodedMessage);

// An answer taken apart: trimmed of blanks, cut before its first Chr(29), then the first two fields
// taken off at Chr(31) (a field without a following Chr(31) takes the rest, leaving rest empty).
struct GeneralReply {
    QString whole;   // the answer after trimming and cutting
    QString status;  // first field
    QString text;    // second field
    QString rest;    // what follows the second field's Chr(31)
};
GeneralReply ParseGeneralReply(const QString &answer);

// The card fields of a certificate reply (positions 0 on), at most 27; a position the reply does not
// reach is "". Fields beyond position 26 are ignored.
QStringList SplitGeneralCardFields(const QString &cardFields);

// The records of a reader-query reply: count from the leading number of the first field (0 when it
// has none), the second field skipped, then the first count records cut at Chr(30), each cut at
// Chr(31) into exactly fieldsPerRecord fields (missing ones ""). Records beyond count and fields
// beyond fieldsPerRecord are dropped; a count above the records present gives only those present.
QList<QStringList> ParseGeneralRecords(const QString &reply, int fieldsPerRecord);

// Asks /general/certsearch.php for a card: keyKind "READER_CERT" (card barcode) or "CERT_ID". Answers
// the card fields with their separators, or "" when the control is busy, the answer is empty or the
// server answered -1 (then "E获取通用证信息失败!" and its text are shown). A transport failure
// raises a run-time error.
QString QueryGeneralCert(const QString &key, const QString &keyKind, InetControl &inet);

// Asks /general/redrsearch.php for list kind 1 (current loans), 2 (history) or 3 (debts) of a card.
// Answers the whole reply up to its Chr(29), or "" as QueryGeneralCert ("E获取信息失败!" on -1).
QString QueryGeneralReader(const QString &key, int kind, InetControl &inet);

// One transaction sent, steps 1 to 5 of every sender: a busy control counts as status "0" with
// "网络忙"; accepted is status "1"; otherwise text is the server's text for status "0", else "网络故障"
// (an HTTP error status included). No message is shown. A transport failure (no connection, no answer
// within the time-out) raises a run-time error.
struct GeneralSendResult {
    bool accepted = false;
    QString status;
    QString text;
    QString url;  // the full request address
};
GeneralSendResult SendGeneralMsg(const QString &page, const QString &message, InetControl &inet);

// The loan (upErrorKind "1", page /general/lend.php) or return ("2", /general/ret.php) of a universal
// card reader, sent inside the caller's open transaction after its writes and before its commit.
// operDate is the operation's server date-time "yyyy-mm-ddhh:mm:ss". Answers 0 when the caller commits
// and goes on: the server accepted, or it refused and gblnKeepUpError queued the message in
// lt_up_error (in the caller's transaction); then boxAfterCommit holds the "ELT177" box, which the
// caller shows once it has committed (empty when accepted). Answers -1 when the operation ends: the
// transaction has been rolled back here, then "ELT177" shown (not kept), or "ELT177" and the failed
// queue insert's error. "ELT177" is followed directly by the text for a loan, by CR LF and the text for
// a return; two error-log lines hold the text and the address. A transport failure raises a run-time
// error and leaves the transaction to the caller's error handling.
int SendGeneralLendRet(const QString &upErrorKind, const QString &message, const QString &operDate,
                       InetControl &inet, QString &boxAfterCommit);

// One settled fine of a universal-card reader, sent after the fine transaction was committed. Not
// accepted, or a server out of reach (its text "网络故障"): "ELT177", CR LF and the text, then a kind
// "3" row holding the encoded message and the server date-time is inserted and committed at once, so
// the upload window can send it later (a failed insert or commit is reported). Answers true only when
// the server accepted; it raises nothing, as the payment stands whatever the server answers.
bool SendGeneralFine(const QString &message, InetControl &inet);

// Stores one transaction the server did not accept; in the open transaction when there is one.
// 0, or -1 with the database error pending.
int InsertUpError(const QString &kind, const QString &errorString, const QString &errorDate);
}
