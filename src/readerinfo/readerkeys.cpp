/*
 * Turns a text file of reader keys into a list of values and has the database look up the readers
 * for them; it also parses dates typed by hand. ReadReaderKeys decodes the file piece by piece and
 * carries an unfinished value over to the next piece. Its list can go to SearchReaderData, which
 * makes one condition per value and passes them all in a single procedure call.
 */
#include "readerinfo/readerkeys.h"

#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/textutil.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

using namespace basLibCommon;

namespace readerinfo {

QStringList ReadReaderKeys(const QString &path, const QString &separator, const std::function<bool()> &keepGoing)
{
    QStringList values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    // A file marked as Unicode (an editor's "UTF-8 with BOM" or "Unicode") is read as marked; any
    // other is in the system's code page.
    QStringDecoder decoder("GBK");
    bool sniffed = false;
    QString pending;
    auto take = [&values](const QString &piece) {
        const QString v = TrimBlanks(piece).toUpper();
        if (!v.isEmpty())
            values << v;
    };
    // Splits off every value that is complete; what is left may still grow.
    auto split = [&](bool atEnd) {
        // CR LF gives an empty piece, which take drops. With separator "," the text "a1,b2\r\nc3"
        // yields A1 and B2, while "c3" waits in pending. A separator cut in two by the buffer's
        // end also waits there and is recognised once its rest arrives.
        int start = 0;
        for (int i = 0; i < pending.size();) {
            const QChar c = pending.at(i);
            int len = 0;
            if (c == u'\r' || c == u'\n')
                len = 1;
            else if (!separator.isEmpty() && QStringView(pending).mid(i).startsWith(separator))
                len = int(separator.size());
            if (len == 0) {
                ++i;
                continue;
            }
            take(pending.mid(start, i - start));
            i += len;
            start = i;
        }
        pending.remove(0, start);
        if (atEnd) {
            take(pending);
            pending.clear();
        }
    };
    char buffer[64 * 1024];
    for (;;) {
        // A stop returns without the text in pending, since that value may be incomplete.
        if (keepGoing && !keepGoing())
            return values;
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n <= 0)
            break;  // the end, or a read error: the values so far
        QByteArrayView bytes(buffer, n);
        if (!sniffed) {
            sniffed = true;
            if (const auto unicode = QStringConverter::encodingForData(bytes))
                decoder = QStringDecoder(*unicode);
        }
        // The decoder keeps its state between calls, so a character split across two reads is
        // still decoded whole.
        pending += decoder.decode(bytes);
        pending.remove(QChar(0));
        split(false);
    }
    split(true);
    return values;
}

int SearchReaderData(const QString &baseSql, const QStringList &values, const QString &key)
{
    if (values.isEmpty())
        return -1;
    QStringList conditions;
    conditions.reserve(values.size());
    // key is inserted as SQL text and must bring its own comparison operator; the value alone goes
    // through SqlStr.
    for (const QString &v : values)
        conditions << QStringLiteral(" AND ( ") + key + SqlStr(v) + QStringLiteral(" ) ");
    if (LIB_DB_ExecuteBound(QStringLiteral("CALL lt_common.getreaderdata($1, $2, $3)"),
                            {baseSql, int(values.size()), conditions})
        < 0) {
        ShowDbError();
        return -1;
    }
    return 0;
}

QDate TypedDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    // QDate rejects impossible days: "2024/3/5" gives 5 March 2024, "2023-2-30" an invalid date.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

}  // namespace readerinfo
