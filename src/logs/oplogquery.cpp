/*
 * Holds the tables of business areas and interface codes and turns an OpLogFilter into the search
 * and count statements. The caption list and both name lookups read kAreas, but AreaPosition
 * repeats its order in code, so the two must change together. Both statements start from
 * periodAndType, which brings the FROM and WHERE, so that the later conditions can each begin with
 * AND.
 */
#include "logs/oplogquery.h"

#include "runtime/db.h"

using basLibCommon::SqlStr;

namespace logs {

namespace {
// caption and area digit, in list order after "[不限]"
const struct {
    const char *caption;
    const char *digit;
} kAreas[] = {{"采访", "1"}, {"编目", "2"}, {"典藏", "3"}, {"流通", "4"}, {"期刊", "5"}, {"统计", "7"}, {"系统", "6"}};
}

// The list is built at the first call and the same one is returned afterwards. Entry n + 1 belongs
// to kAreas[n], as [不限] takes position 0.
const QStringList &AreaCaptions()
{
    static const QStringList captions = [] {
        QStringList l{QStringLiteral("[不限]")};
        for (const auto &a : kAreas)
            l << QString::fromUtf8(a.caption);
        return l;
    }();
    return captions;
}

// Just the first character counts, so "4%" gives 4. Digits up to 5 are their own position, 6 and 7
// change places to follow kAreas, and 8, 9 or a non-digit give 0.
int AreaPosition(const QString &head)
{
    const QString h = head.trimmed();
    if (h.isEmpty())
        return 0;
    const int v = h.at(0).isDigit() ? h.at(0).digitValue() : 0;
    if (v == 6)
        return 7;
    if (v == 7)
        return 6;
    return v >= 0 && v <= 7 ? v : 0;
}

// The "0" for no area is not an empty text: put into OpLogFilter::area as it is, it would restrict
// to types starting with 0 instead of lifting the limit.
QString AreaCodeOfName(const QString &caption)
{
    for (const auto &a : kAreas)
        if (caption == QString::fromUtf8(a.caption))
            return QString::fromLatin1(a.digit);
    return QStringLiteral("0");
}

QString AreaNameOfCode(const QString &logType)
{
    const QString first = logType.left(1);
    for (const auto &a : kAreas)
        if (first == QLatin1String(a.digit))
            return QString::fromUtf8(a.caption);
    return {};
}

const QList<PseudoWorker> &PseudoWorkers()
{
    static const QList<PseudoWorker> list{
        {"ACS ", "自助借还接口"}, {"API ", "标准接口"}, {"APP ", "应用服务"}, {"IVR ", "语音自助"},
        {"MAPP", "移动APP"},     {"MAPI", "移动接口"}, {"MWEI", "微信服务"}, {"MWEB", "移动OPAC"},
        {"OPAC", "OPAC"},        {"SELF", "自助服务"}, {"SMS ", "短信服务"},
    };
    return list;
}

// EntryCode undoes this: "ACS" becomes "ACS" and five blanks before the name, and the cut at the
// first blank gives "ACS" back. A code with a blank inside would come back shortened.
QString WorkerEntry(const QString &code, const QString &name)
{
    return code.trimmed().leftJustified(4, u' ') + QStringLiteral("    ") + name;
}

// An entry without a blank is taken whole. One that starts with a blank gives an empty code, which
// the filter reads as no restriction.
QString EntryCode(const QString &entry)
{
    const int blank = entry.indexOf(u' ');
    return (blank < 0 ? entry : entry.left(blank)).trimmed();
}

namespace {
// LOG_TYPE is joined by an inner condition, so a log row whose type is not in that table appears
// neither in the search nor in the count.
QString periodAndType(const OpLogFilter &f)
{
    return QStringLiteral("  FROM  LOG_DETL a , LOG_TYPE b  WHERE a.LOG_DATE >= ") + SqlStr(f.from)
        + QStringLiteral("  AND   a.LOG_DATE <= ") + SqlStr(f.to) + QStringLiteral("  AND   a.LOG_TYPE = b.LOG_TYPE ");
}

QString workerAndComputer(const OpLogFilter &f)
{
    QString s;
    if (!f.worker.isEmpty())
        s += QStringLiteral(" AND a.WKR_NO = ") + SqlStr(f.worker);
    if (!f.computer.isEmpty())
        s += QStringLiteral(" AND a.COMPUTER = ") + SqlStr(f.computer);
    return s;
}
}

// Area and type are both applied here, so a type from another area finds nothing; LogStatSql lets
// the type replace the area instead.
QString LogSearchSql(const OpLogFilter &f)
{
    // a log row without its time must still show its date
    QString s = QStringLiteral(" SELECT concat(a.LOG_DATE, ' ', a.LOG_TIME),b.LOG_NAME,a.LOG_TYPE,a.WKR_NO,a.COMPUTER,"
                               "        a.LOCATION_NAME,a.MARC_REC_NO,a.PROP_NO,a.CERT_ID, "
                               "        a.DATA1,a.DATA2,a.DATA3 ")
        + periodAndType(f);
    if (!f.area.isEmpty())
        s += QStringLiteral(" AND SUBSTR(a.LOG_TYPE,1,1) = ") + SqlStr(f.area);
    if (!f.logType.isEmpty())
        s += QStringLiteral(" AND b.LOG_TYPE = ") + SqlStr(f.logType);
    s += workerAndComputer(f);
    const QString marc = f.marcRecNo.trimmed();
    // A number of another length is left out without notice, so a half-typed one widens the search
    // rather than emptying it.
    if (marc.size() == 10)
        s += QStringLiteral(" AND a.MARC_REC_NO = ") + SqlStr(marc);
    if (!f.propNo.trimmed().isEmpty())
        s += QStringLiteral(" AND a.PROP_NO = ") + SqlStr(f.propNo.trimmed());
    if (!f.certId.trimmed().isEmpty())
        s += QStringLiteral(" AND a.CERT_ID = ") + SqlStr(f.certId.trimmed());
    // arg() fills in the column number before the value is appended, so a % sign typed by the user
    // is not taken for a placeholder.
    for (int n = 1; n <= 3; ++n)
        if (!f.data[n - 1].trimmed().isEmpty())
            s += QStringLiteral(" AND a.DATA%1 = ").arg(n) + SqlStr(f.data[n - 1].trimmed());
    return s + QStringLiteral(" ORDER BY a.LOG_DATE,a.LOG_TIME ");
}

// Gives one row per type and worker. The record, copy, card and data fields of the filter are not
// looked at.
QString LogStatSql(const OpLogFilter &f)
{
    QString s = QStringLiteral(" SELECT a.LOG_TYPE,b.LOG_NAME,a.WKR_NO,COUNT(*)") + periodAndType(f);
    // a chosen type replaces the area
    if (!f.logType.isEmpty())
        s += QStringLiteral(" AND b.LOG_TYPE = ") + SqlStr(f.logType);
    else if (!f.area.isEmpty())
        s += QStringLiteral(" AND SUBSTR(a.LOG_TYPE,1,1) = ") + SqlStr(f.area);
    s += workerAndComputer(f);
    return s + QStringLiteral(" GROUP BY a.LOG_TYPE,b.LOG_NAME,a.WKR_NO  ORDER BY a.LOG_TYPE,a.WKR_NO");
}
}
