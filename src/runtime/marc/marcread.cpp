// Reading a bibliographic record: header values from marc, ISO 2709 text from marc_data.
#include "runtime/marc/MarcRecord.h"
#include "platform/gbk.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/dumpselect.h"

#include <cmath>
#include <functional>
#include <libpq-fe.h>
#include <stdexcept>

namespace basBMFunc {

MarcRecord gudtMarcRec;

namespace {
const QChar kRecordEnd(0x1D);

// Reads up to the first byte that is no digit: "00042" gives 42, an empty text 0. The callers pass
// at most five bytes, so the sum cannot overflow.
long leadingDigits(const QByteArray &bytes)
{
    long n = 0;
    for (const char c : bytes) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Directory texts are ASCII in every sound record; only a damaged one needs the code page.
QString asciiOrGbk(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return platform::fromGbk(bytes);
    return QString::fromLatin1(bytes);
}

// Counts characters as the database's length() does. A surrogate pair is one character but two
// QChars, so size() would come out too high and the padding too short.
int codePoints(const QString &s)
{
    int n = 0;
    for (const QChar c : s)
        if (!c.isLowSurrogate())
            ++n;
    return n;
}

// True for an empty text too, so a record without text rows is treated like a blank one.
bool onlyBlanks(const QString &s)
{
    for (const QChar c : s)
        if (c != u' ')
            return false;
    return true;
}

// The three text pieces of a marc_data row and their stored lengths.
const QString kTextColumns = QStringLiteral("marc01,marc02,marc03,length(marc01),length(marc02),length(marc03)");
// The header values a record is assembled from.
const QString kHeadColumns = QStringLiteral("marc_type, doc_type_code, lang_code, country_code, marc_use_flag,"
                                            " cata_oper, cata_date ,create_oper,create_date,opac_flag,catalog_level ");

QString plainTextSql(const QString &recNo)
{
    return QStringLiteral("SELECT ") + kTextColumns + QStringLiteral(" FROM marc_data WHERE marc_rec_no=")
        + basLibCommon::SqlStr(recNo) + QStringLiteral(" ORDER BY data_serial");
}

// Appends the pieces of row r of a text read whose kTextColumns start at column first. The query
// service drops trailing blanks of text values; a piece may end in a blank that the directory counts,
// so each piece is padded back to its stored length.
void appendPieces(QString &text, const QueryResult &rows, int r, int first)
{
    for (int c = first; c < first + 3; ++c) {
        const QString piece = rows.text(r, c);
        const int stored = int(rows.number(r, c + 3));
        text += piece;
        // A stored length of 5 with "abc" received adds two blanks. Without them every later field
        // would lie before the offset its directory entry gives.
        if (stored > codePoints(piece))
            text += QString(stored - codePoints(piece), u' ');
    }
}

// The record text in plain mode.
bool readPlainText(const QString &recNo, QString &text)
{
    QueryResult rows;
    if (basLibCommon::LIB_DB_Select(plainTextSql(recNo), rows) < 0)
        return false;
    for (int r = 2; r < rows.recordCount() + 2; ++r)
        appendPieces(text, rows, r, 0);
    return true;
}

// Reads each column in four slices, characters 1 to 500, 501 to 1000, 1001 to 1500 and the rest,
// which makes twelve result columns a row. They are selected in text order, so appending them from
// left to right rebuilds the text.
bool readDumpedText(const QString &recNo, QString &text)
{
    QString sql = QStringLiteral("SELECT ");
    for (const char *col : {"marc01", "marc02", "marc03"}) {
        const QString c = QString::fromLatin1(col);
        if (c != QLatin1String("marc01"))
            sql += u',';
        sql += QStringLiteral("dump(substr(%1,1,500),16),dump(substr(%1,501,500),16),"
                              "dump(substr(%1,1001,500),16),dump(substr(%1,1501),16)")
                   .arg(c);
    }
    sql += QStringLiteral(" FROM marc_data WHERE marc_rec_no=") + basLibCommon::SqlStr(recNo)
        + QStringLiteral(" ORDER BY data_serial");
    QueryResult rows;
    if (basLibCommon::DbSelectDump(sql, rows) < 0)
        return false;
    for (int r = 2; r < rows.recordCount() + 2; ++r)
        for (int c = 0; c < 12; ++c)
            text += rows.text(r, c);
    return true;
}
}

// Counts UTF-16 units, so a Chinese character fills one place, not the two bytes it takes in GBK.
QString FixedText(const QString &value, int n)
{
    if (value.size() >= n)
        return value.left(n);
    return value + QString(n - value.size(), u' ');
}

// Splits the text at the base address, which stands in leader positions 12 to 16. The record is
// written only after the checks, so a false result leaves it as it was; header values such as
// MarcRecNo are not touched in either case.
bool ParseIso2709(const QByteArray &text, MarcRecord &rec)
{
    // QByteArray::mid answers what lies inside the array, so a short or broken text is read safely.
    const long base = leadingDigits(text.mid(12, 5));
    // Halves go to the even count, as the original arithmetic rounds.
    const double count = std::rint((base - 25) / 12.0);
    // The base address covers 24 leader bytes, 12 for each directory entry and one terminator: 61
    // gives 3 entries. Without digits there, base is 0 and the count -2, which is refused.
    if (count < 0 || base > 32767 || count > 32767)
        return false;
    const int dirCount = int(count);
    // Field starts count from the base address, so cutting here lets a Start index rec.Text
    // directly.
    const QByteArray data = text.mid(base);
    const QByteArray directory = text.mid(24, 12 * qsizetype(dirCount));

    QString leader = FixedText(platform::fromGbk(text.left(24)), 24);
    // The 25 are the leader and the directory terminator: 100 data bytes and 3 entries give 100 +
    // 36 + 25 = 161, written as "00161".
    const long length = long(data.size()) + long(directory.size()) + 25;
    leader.replace(0, 5, QStringLiteral("%1").arg(length, 5, 10, QLatin1Char('0')).left(5));

    QVector<MarcDirEntry> dir(dirCount + 1);
    for (int i = 0; i < dirCount; ++i) {
        // "200001500042" is tag 200, length 15 and start 42. Where the directory text is cut
        // short, the entry gets a blank tag and length 0.
        const QByteArray entry = directory.mid(12 * qsizetype(i), 12);
        dir[i].Tag = FixedText(asciiOrGbk(entry.left(3)), 3);
        dir[i].Length = leadingDigits(entry.mid(3, 4));
        dir[i].Start = leadingDigits(entry.mid(7, 5));
    }
    rec.Leader = leader;
    rec.DirCount = dirCount;
    rec.Dir = std::move(dir);
    rec.Text = data;
    return true;
}

namespace {
QString headSql(const QString &recNo)
{
    return QStringLiteral(" SELECT ") + kHeadColumns + QStringLiteral(" FROM marc WHERE marc_rec_no=")
        + basLibCommon::SqlStr(recNo);
}
}

// Built by the same functions as the reads in ReadMarcRecord, so what is sent ahead is exactly
// what is asked for later. With gblnMarc03Short the text is read by another statement, so nothing
// is offered.
QStringList MarcRecordReads(const QString &recNo)
{
    if (basLibCommon::gblnMarc03Short)
        return {};
    return {headSql(recNo), plainTextSql(recNo)};
}

namespace {
// The record from its header values (the eleven columns of headSql) and its text.
MarcRecord assemble(const QString &recNo, const std::function<QString(int)> &head, QString text)
{
    // This result lacks even the record number, unlike the one for a failed parse below.
    if (onlyBlanks(text))
        return MarcRecord();
    if (!text.endsWith(kRecordEnd))
        text += kRecordEnd;
    // Line breaks are replaced one for one; removing them would shift every directory offset
    // behind them.
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');

    MarcRecord rec;
    rec.State = 0;
    rec.MarcRecNo = recNo;
    rec.MarcType = FixedText(head(0), 1);
    rec.DocTypeCode = FixedText(head(1), 2);
    rec.LangCode = FixedText(head(2), 3);
    rec.CountryCode = FixedText(head(3), 2);
    rec.MarcUseFlag = FixedText(head(4), 1);
    rec.CataOper = FixedText(head(5), 4);
    rec.CataDate = FixedText(head(6), 10);
    rec.CreateOper = FixedText(head(7), 4);
    rec.CreateDate = FixedText(head(8), 10);
    rec.OpacFlag = FixedText(head(9), 1);
    rec.CatalogLevel = FixedText(head(10), 1);
    // Directory lengths and starts are in GBK bytes, so the text is converted before it is split.
    // On failure the header values are dropped and just the number is kept.
    if (!ParseIso2709(platform::toGbk(text), rec)) {
        MarcRecord failed;
        failed.MarcRecNo = recNo;
        return failed;
    }
    return rec;
}
}

// The failed flag is set when a query fails and is never cleared here, so the caller has to start
// it at false. A blank text or one that cannot be split does not set it.
MarcRecord ReadMarcRecord(const QString &recNo, bool *failed)
{
    using namespace basLibCommon;
    QueryResult head;
    const QString sql = headSql(recNo);
    PrefetchSelects(MarcRecordReads(recNo));  // the head and the text in one round trip
    if (DbSelect(sql, head) < 0) {
        if (failed)
            *failed = true;
        return MarcRecord();
    }

    QString text;
    if (!(gblnMarc03Short ? readDumpedText(recNo, text) : readPlainText(recNo, text))) {
        if (failed)
            *failed = true;
        MarcRecord unread;
        unread.MarcRecNo = recNo;
        return unread;
    }
    return assemble(recNo, [&head](int c) { return head.text(2, c); }, text);
}

QHash<QString, MarcRecord> ReadMarcRecords(const QStringList &recNos, bool *failed)
{
    using namespace basLibCommon;
    QHash<QString, MarcRecord> records;
    // The dumped text has no batch read, so the result is empty and failed stays untouched.
    if (gblnMarc03Short)
        return records;
    constexpr qsizetype kPerRead = 1000;
    // 2500 numbers go out as batches of 1000, 1000 and 500.
    for (qsizetype from = 0; from < recNos.size(); from += kPerRead) {
        QStringList quoted;
        for (const QString &no : recNos.mid(from, kPerRead))
            quoted << SqlStr(no);
        const QString in = QStringLiteral(" IN (") + quoted.join(u',') + u')';
        // The blank at the end of kHeadColumns is what separates it from FROM. The record number
        // comes first and moves the header values to columns 1 to 11, hence the c + 1 below.
        const QString heads = QStringLiteral(" SELECT marc_rec_no, ") + kHeadColumns
            + QStringLiteral("FROM marc WHERE marc_rec_no") + in;
        const QString texts = QStringLiteral("SELECT marc_rec_no,") + kTextColumns
            + QStringLiteral(" FROM marc_data WHERE marc_rec_no") + in + QStringLiteral(" ORDER BY marc_rec_no, data_serial");
        PrefetchSelects({heads, texts});
        QueryResult head, text;
        if (DbSelect(heads, head) < 0 || LIB_DB_Select(texts, text) < 0) {
            // The records of the batches before this one are still returned.
            if (failed)
                *failed = true;
            return records;
        }
        // each record's pieces in order
        QHash<QString, QString> textOf;
        for (int r = 2; r < text.recordCount() + 2; ++r)
            appendPieces(textOf[text.text(r, 0)], text, r, 1);
        for (int r = 2; r < head.recordCount() + 2; ++r) {
            const QString no = head.text(r, 0);
            // A number with a header but no text row is left out, while one whose text is all
            // blanks is entered as an empty record.
            const auto t = textOf.constFind(no);
            if (t == textOf.cend())
                continue;
            records.insert(no, assemble(no, [&head, r](int c) { return head.text(r, c + 1); }, *t));
        }
    }
    return records;
}

// Case matters: "U" is format 1 and "u" is 3, while "C" falls to 0 with everything else. The
// result is always 0 to 3, the range of the per-format group lists.
int GetMarcFormat(const MarcRecord &rec)
{
    if (rec.MarcType == QLatin1String("U"))
        return 1;
    if (rec.MarcType == QLatin1String("c"))
        return 2;
    if (rec.MarcType == QLatin1String("u"))
        return 3;
    return 0;
}

// Start is a 1-based byte position in the GBK form, and a negative length means the rest. The
// bytes serve to count characters; the result is cut from text itself. With a Chinese character
// followed by "ab", start 3 and length 1 skip two bytes, which is one character, and give "a".
QString MidBytes(const QString &text, long start, int length)
{
    if (text.isEmpty())
        return {};
    const QByteArray bytes = platform::toGbk(text);
    const qsizetype from = qBound<qsizetype>(0, qsizetype(start) - 1, bytes.size());
    const qsizetype first = platform::fromGbk(bytes.left(from)).size();
    if (length < 0)
        return text.mid(first);
    return text.mid(first, platform::fromGbk(bytes.mid(from, qMax(length, 0))).size());
}

bool IsMarc03Short()
{
    PGconn *conn = basLibCommon::RawConnection();
    if (!conn)
        throw std::runtime_error("ORA-03114: not connected to ORACLE");
    // Only the column description is used, so an empty table answers too.
    PGresult *r = PQexec(conn, "select marc03 from marc_data limit 1");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        // Copied before PQclear, which frees the message along with the result.
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(message);
    }
    // The declared width of a varchar column; a column without one reports no size.
    const int mod = PQnfields(r) > 0 ? PQfmod(r, 0) : -1;
    PQclear(r);
    // PostgreSQL reports a varchar's declared width plus 4: varchar(4000) comes as 4004 and gives
    // true; a column without a width comes as -1, becomes 0 and gives false.
    const int size = mod >= 4 ? mod - 4 : 0;
    return size > 2000;
}

// Tells whether marc has more than ten columns; a failed read throws with the database's error
// text.
bool ProbeMarcTable()
{
    QueryResult rows;
    if (basLibCommon::LIB_DB_Select(QStringLiteral("select * from marc limit 1"), rows) < 0)
        throw std::runtime_error(basLibCommon::gudtDbError.ErrDesc.toStdString());
    return rows.fieldCount() > 10;
}

void RegisterConnectProbes(std::function<int()> hasLendLstAll)
{
    // The table probe is passed on as a number, -1 for true and 0 for false.
    basLibCommon::SetConnectProbes([] { return IsMarc03Short(); }, [] { return ProbeMarcTable() ? -1 : 0; },
                                   std::move(hasLendLstAll));
}
}
