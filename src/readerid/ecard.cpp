/*
 * Asks a web service which reader a scanned code stands for, then finds that reader's card in
 * reader_cert. ResolveQrReaderCode chooses the service by QR type; both services send their
 * request through fetch and look the reader up through currentCardWhere. That lookup leaves its
 * rows in the global gvarResult, and the callers read the row count there right afterwards, so no
 * other query may come between.
 */
#include "readerid/ecard.h"

#include "desk/deskglobals.h"
#include "platform/gbk.h"
#include "readerid/universalinet.h"
#include "readerid/readerkeys.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QStringList>

using namespace basLibCommon;
using basZE1Main::gstrQrAddr;
using basZE1Main::gstrQrId;
using basZE1Main::gstrQrType;

namespace {

// A request still running on the control is left alone: *busy is set and the answer is empty, so
// the flag has to be tested before the text.
QString fetch(const QString &url, basLTFunc::InetControl &inet, bool *busy)
{
    *busy = inet.StillExecuting();
    if (*busy)
        return {};
    return inet.OpenURL(url);
}

void refuse(const QString &text, const QString &url)
{
    ShowMsg(QStringLiteral("E") + text);
    LIB_WriteLogFile(QString(), text + url, 0);
}

// The current card of a reader by a condition on reader_cert; "" after a reported failure (*failed).
QString currentCardWhere(const QString &where, bool *failed)
{
    // The first row is the one taken, so the order clause decides which of several cards counts as
    // current.
    gstrSql = QStringLiteral(" select redr_cert_id from reader_cert ") + where + QStringLiteral(" order by ") +
              readerid::CurrentCardOrder(QString()) + u' ';
    gintRet = DbSelect(gstrSql, gvarResult);
    *failed = gintRet != 0;
    if (*failed) {
        ShowDbError();
        return {};
    }
    return gvarResult.recordCount() > 0 ? gvarResult.text(2, 0) : QString();
}
}

namespace readerid {
QString UrlEncodedCode(const QString &code) { return QString::fromLatin1(platform::toGbk(code).toPercentEncoding()); }
}

namespace basLTMore {

QString QrAuthCodeToCard(const QString &code, basLTFunc::InetControl &inet)
{
    const QString url = gstrQrAddr + QStringLiteral("?auth_code=") + readerid::UrlEncodedCode(code);
    bool busy = false;
    QString status, cardNumber;
    const QString answer = fetch(url, inet, &busy);
    if (busy) {
        status = QStringLiteral("-1");
    } else {
        // The answer is taken apart by position, not as JSON: {"code":"0","card_number":"ab12"}
        // becomes code:0,card_number:ab12, which gives status "0" and number "ab12". The code has
        // to come first and the number second.
        QString text = answer.trimmed();
        text = text.remove(u'"').trimmed();
        text = text.remove(u'{').trimmed();
        text = text.remove(u'}');
        const QStringList parts = text.split(u',');
        // An empty answer splits into one empty part, so it raises here too.
        if (parts.size() < 2)
            RaiseError(9, ProgramName(), QStringLiteral("下标越界"));
        status = QString(parts.at(0)).remove(QStringLiteral("code:")).trimmed();
        cardNumber = QString(parts.at(1)).remove(QStringLiteral("card_number:")).trimmed();
    }
    if (status != u"0") {
        QString text;
        if (status == u"-1")
            text = QStringLiteral("网络忙");
        else if (status == u"10001")
            text = QStringLiteral("卡券未通过审核或已注销");
        else if (status == u"10002")
            text = QStringLiteral("服务异常，请联系微校处理");
        else if (status == u"10003")
            text = QStringLiteral("code校验不通过");
        else
            text = QStringLiteral("未知错误：") + status;
        refuse(text, url);
        return {};
    }
    bool failed = false;
    const QString card = currentCardWhere(QStringLiteral(" where cert_id = ") + SqlStr(cardNumber.toUpper()), &failed);
    if (failed)
        return {};
    // No row leaves card empty, so after this box the caller gets "".
    if (gvarResult.recordCount() == 0)
        ShowMsg(QStringLiteral("E未找到对应读者信息"));
    return card;
}

QString QrDecodeToCard(const QString &code, basLTFunc::InetControl &inet)
{
    const QString url = gstrQrAddr + readerid::UrlEncodedCode(code);
    bool busy = false;
    QString answer = fetch(url, inet, &busy);
    // A busy control is turned into the service's own "-1", so both take the same refusal below.
    answer = busy ? QStringLiteral("-1") : answer.trimmed();
    if (answer == u"-1") {
        refuse(QStringLiteral("解码失败"), url);
        return {};
    }
    const QString value = answer.toUpper();
    // A card barcode may name an old card (lost, cancelled): the reader's current card is meant.
    bool failed = false;
    const QString card = currentCardWhere(QStringLiteral(" where cert_id = ") + SqlStr(value) +
                                              QStringLiteral(" or cert_id in (select cert_id from reader_cert where redr_cert_id = ") +
                                              SqlStr(value) + u')',
                                          &failed);
    if (failed)
        return {};
    // The row count tells an unknown reader from a found one; gvarResult still holds the rows of
    // the lookup above.
    return gvarResult.recordCount() > 0 ? card : value;
}

bool ReaderRecordExists(int kind, const QString &value)
{
    if (kind != 1)
        return false;
    const QString sql = QStringLiteral(" SELECT redr_cert_id ") + QStringLiteral("   FROM reader_cert") +
                        QStringLiteral("  WHERE reader_cert.redr_cert_id=") + SqlStr(value);
    QueryResult rows;
    if (DbSelect(sql, rows) != 0) {
        ShowDbError();
        return true;
    }
    return rows.recordCount() > 0;
}

QString ResolveQrReaderCode(const QString &code, basLTFunc::InetControl &inet)
{
    if (gstrQrType == u"1") {
        // Four leading characters are compared with the whole of gstrQrId, so a lead of another
        // length matches no code.
        if (!gstrQrAddr.isEmpty() && code.size() == 18 && code.left(4) == gstrQrId)
            return QrAuthCodeToCard(code, inet);
        return code;
    }
    if ((gstrQrType == u"3" || gstrQrType == u"4") && !gstrQrAddr.isEmpty()) {
        QString result = code;
        auto decode = [&] {
            const QString answer = QrDecodeToCard(code, inet);
            // An answer of more than 20 characters is not taken as a barcode; the scanned code
            // stays.
            result = answer.size() > 20 ? code : answer;
        };
        // A code of 25 characters is decoded under both types. One of 12 passes unchanged under
        // "3"; under "4" it is decoded when no card has that barcode.
        if (code.size() > 20)
            decode();
        else if (gstrQrType == u"4" && !ReaderRecordExists(1, code.toUpper()))
            decode();
        // A failed decoding gives "", and the scanned code is then used as it is.
        return result.isEmpty() ? code : result;
    }
    return code;
}
}
