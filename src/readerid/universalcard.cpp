/*
 * Exchanges messages with the universal card server and queues transactions it did not accept. A
 * message is built by GeneralMsg, encoded by URLEncode, placed in an address by GeneralUrl and
 * fetched through the InetControl; ParseGeneralReply takes the answer apart. Queries share
 * runQuery, and loans, returns and fines share SendGeneralMsg. The two senders differ in their
 * transactions: SendGeneralLendRet works inside the caller's open one and may roll it back, while
 * SendGeneralFine opens its own for the queue row.
 */
#include "readerid/universalcard.h"

#include "desk/deskglobals.h"
#include "desk/vbval.h"
#include "platform/gbk.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QDate>
#include <QDateTime>
#include <optional>

namespace basZE1Main {
int gintGeneralState = 0;
int gintGeneralRedr = 0;
}

namespace basLTFunc {

using namespace basLibCommon;

QString URLEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    const QByteArray bytes = platform::toGbk(text);
    // Room for the worst case, in which each byte becomes three characters.
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // Where char is signed, GBK bytes above 127 are negative, and the shift below would index
        // outside hex.
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            out += QChar(b);
        } else if (b == ' ') {
            out += u'+';
        } else {
            out += u'%';
            // High half first: the field separator 31 gives 1 and 15, hence "%1F". The message of
            // the fields "1" and "A" becomes "1%1FA%1D".
            out += QChar(hex[b >> 4]);
            out += QChar(hex[b & 15]);
        }
    }
    return out;
}

QString GeneralMsg(const QStringList &fields)
{
    return fields.join(GeneralFieldSep) + GeneralMsgEnd;
}

QString GeneralValueText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Fixed notation avoids an exponent. 0.5 starts as "0.5000000000" and loses its zeros; 5
        // shrinks to "5." and then loses the point. The point also stops the trimming, so 100
        // stays "100".
        QString s = QString::number(value.toDouble(), 'f', 10);
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
        // A tiny negative value such as -0.00000000001 rounds to zero but keeps its sign, which is
        // removed here.
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        // Date and time are joined without a blank, as in "2024-01-0213:05:00", the same form that
        // operDate has.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddhh:mm:ss"));
    default:
        return value.toString();
    }
}

QString GeneralUrl(const QString &page, const QString &encodedMessage)
{
    return basZE1Main::gstrGeneralUrl + page + QStringLiteral("?strChr=") + encodedMessage;
}

GeneralReply ParseGeneralReply(const QString &answer)
{
    GeneralReply r;
    // Only the blank is trimmed: the separators are control characters and must survive.
    qsizetype from = 0, to = answer.size();
    while (from < to && answer.at(from) == u' ')
        ++from;
    while (to > from && answer.at(to - 1) == u' ')
        --to;
    r.whole = answer.mid(from, to - from);
    const qsizetype end = r.whole.indexOf(GeneralMsgEnd);
    if (end >= 0)
        r.whole.truncate(end);
    QString rest = r.whole;
    // Takes one field off the front of rest. Without a separator it takes everything, so later
    // calls give "": an empty answer ends with an empty status, which matches none of "1", "0" and
    // "-1".
    auto take = [&rest]() {
        const qsizetype at = rest.indexOf(GeneralFieldSep);
        QString field;
        if (at < 0) {
            field = rest;
            rest.clear();
        } else {
            field = rest.left(at);
            rest = rest.mid(at + 1);
        }
        return field;
    };
    r.status = take();
    r.text = take();
    r.rest = rest;
    return r;
}

QStringList SplitGeneralCardFields(const QString &cardFields)
{
    QStringList fields = cardFields.split(GeneralFieldSep);
    while (fields.size() < 27)
        fields << QString();
    return fields.mid(0, 27);
}

QList<QStringList> ParseGeneralRecords(const QString &reply, int fieldsPerRecord)
{
    QList<QStringList> out;
    const GeneralReply r = ParseGeneralReply(reply);
    const int count = basLTMore::IntValLeading(r.status);
    // Splitting an empty rest would still give one blank record, so it is caught here.
    if (count <= 0 || r.rest.isEmpty())
        return out;
    const QStringList records = r.rest.split(GeneralRecordSep);
    // The smaller number wins: a count of 2 with three records gives two, a count of 3 with two
    // records also gives two.
    for (int i = 0; i < count && i < records.size(); ++i) {
        QStringList fields = records.at(i).split(GeneralFieldSep);
        while (fields.size() < fieldsPerRecord)
            fields << QString();
        out << fields.mid(0, fieldsPerRecord);
    }
    return out;
}

namespace {
// Steps 1 to 4 of a query; answers the taken-apart reply, or nullopt when nothing came.
std::optional<GeneralReply> runQuery(const QString &page, const QString &message, InetControl &inet,
                                     const QString &failureText)
{
    // A busy control ends the query without a message, so callers see the same empty result as for
    // an empty answer.
    if (inet.StillExecuting())
        return std::nullopt;
    const QString answer = inet.OpenURL(GeneralUrl(page, URLEncode(message)));
    GeneralReply r = ParseGeneralReply(answer);
    // Only "-1" counts as a refusal; any other status, even an empty one, is passed on to the
    // caller.
    if (r.status == QLatin1String("-1")) {
        ShowMsg(failureText + QStringLiteral("\r\n") + r.text);
        return std::nullopt;
    }
    return r;
}
}

QString QueryGeneralCert(const QString &key, const QString &keyKind, InetControl &inet)
{
    const auto r = runQuery(GeneralPageCertSearch, GeneralMsg({keyKind, key}), inet,
                            QStringLiteral("E获取通用证信息失败!"));
    return r ? r->rest : QString();
}

QString QueryGeneralReader(const QString &key, int kind, InetControl &inet)
{
    const auto r = runQuery(GeneralPageRedrSearch, GeneralMsg({QString::number(kind), key}), inet,
                            QStringLiteral("E获取信息失败!"));
    // The whole reply is returned, status included, because ParseGeneralRecords reads the record
    // count from that first field.
    return r ? r->whole : QString();
}

GeneralSendResult SendGeneralMsg(const QString &page, const QString &message, InetControl &inet)
{
    GeneralSendResult s;
    // Set before the busy test, so SendGeneralLendRet can log the address even when nothing was
    // sent.
    s.url = GeneralUrl(page, URLEncode(message));
    if (inet.StillExecuting()) {
        s.status = QStringLiteral("0");
        s.text = QStringLiteral("网络忙");
        return s;
    }
    QString answer;
    try {
        // When an HTTP error status is raised, answer stays empty; the empty status then leads to
        // "网络故障" below. Other errors go on to the caller.
        answer = inet.OpenURL(s.url);
    } catch (const RaisedError &e) {
        // an error page is an answer, one that is no message: a network fault, as an unreadable one is
        if (e.number() != InetControl::ErrHttpStatus)
            throw;
    }
    const GeneralReply r = ParseGeneralReply(answer);
    s.status = r.status;
    s.accepted = r.status == QLatin1String("1");
    if (!s.accepted)
        s.text = r.status == QLatin1String("0") ? r.text : QStringLiteral("网络故障");
    return s;
}

int InsertUpError(const QString &kind, const QString &errorString, const QString &errorDate)
{
    gstrSql = QStringLiteral(" INSERT INTO lt_up_error ( error_id,error_string,error_date ) VALUES ( ") + SqlStr(kind)
        + u',' + SqlStr(errorString) + u',' + SqlStr(errorDate) + u')';
    return LIB_DB_Execute(gstrSql) < 0 ? -1 : 0;
}

int SendGeneralLendRet(const QString &upErrorKind, const QString &message, const QString &operDate,
                       InetControl &inet, QString &boxAfterCommit)
{
    boxAfterCommit.clear();
    const GeneralSendResult s = SendGeneralMsg(upErrorKind == UpErrorLend ? GeneralPageLend : GeneralPageRet,
                                               message, inet);
    if (s.accepted)
        return 0;
    const QString box = upErrorKind == UpErrorLend ? QStringLiteral("ELT177") + s.text
                                                   : QStringLiteral("ELT177\r\n") + s.text;
    // The text and the address are logged before the branch, so both the kept and the rolled-back
    // case leave a trace.
    LIB_WriteLogFile(QString(), s.text, 0);
    LIB_WriteLogFile(QString(), s.url, 0);
    // the box waits for its OK: the loan or the return holds the reader and the copy until it has ended
    if (!basZE1Main::gblnKeepUpError) {
        DbRollback();
        ShowMsg(box);
        return -1;
    }
    if (InsertUpError(upErrorKind, message, operDate) < 0) {
        // The rollback must not lose the failed insert's error, since ShowDbError shows it only
        // after the box.
        RollbackKeepingError();
        ShowMsg(box);
        ShowDbError();
        return -1;
    }
    boxAfterCommit = box;
    return 0;
}

bool SendGeneralFine(const QString &message, InetControl &inet)
{
    GeneralSendResult s;
    // Declared outside the try: after a raised error accepted still has its default false, so the
    // fine takes the same queueing path as a refusal.
    try {
        s = SendGeneralMsg(GeneralPageDeal, message, inet);
    } catch (const basLibCommon::RaisedError &) {
        // a server that cannot be reached keeps the fine for the upload window, as a refusal does; the
        // payment is committed already
        s.text = QStringLiteral("网络故障");
    }
    if (s.accepted)
        return true;
    ShowMsg(QStringLiteral("ELT177\r\n") + s.text);
    const QString now = GetServerDate();
    // The fine's own transaction has ended by now, so the queue row needs a new one, committed
    // here.
    DbBeginTrans();
    // Kind "3" rows store the encoded message, whereas SendGeneralLendRet stores the plain one, so
    // code reading lt_up_error has to go by error_id before encoding.
    if (InsertUpError(UpErrorFine, URLEncode(message), now) < 0) {
        EndCheckOnlyAndReport();
        return false;
    }
    if (DbCommitTrans() < 0)
        ShowDbError();
    return false;
}
}
