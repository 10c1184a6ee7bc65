// Codes turned into names: through the code-table caches, and the code sets fixed in the program.
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/textutil.h"

#include <QHash>
#include <QMetaType>
#include <QPair>
#include <exception>
#include <utility>

namespace basCodeFunc {

namespace {
// Decides which of the two maps in KeyIndex a row's key goes into; keys of other types are indexed
// by their text.
bool isNumberKey(const QVariant &key)
{
    return key.typeId() == QMetaType::Double || key.typeId() == QMetaType::Int || key.typeId() == QMetaType::LongLong;
}

// The first row of each key of a cache's column. A list fills its place names and kinds from these
// caches value by value, and a scan per value cost more than the rest of a long list's fill.
struct KeyIndex {
    QueryResult kept;  // shares the cells: while kept, their address stands for these contents only
    QHash<QString, int> texts;
    QHash<double, int> numbers;
};

// Keeps one index for each pair of cache object and key column, and builds it again when the
// cache's cells are no longer those it was built from, as after a reload. The caches are told
// apart by address, so they should be long-lived objects. The reference returned is good only
// until the next call, which may add an entry and move the others.
const KeyIndex &keyIndex(const QueryResult &cache, int keyColumn)
{
    static QHash<QPair<const QueryResult *, int>, KeyIndex> indexes;
    KeyIndex &index = indexes[qMakePair(&cache, keyColumn)];
    if (index.kept.sameCells(cache))
        return index;
    index = KeyIndex{cache, {}, {}};
    const int last = cache.recordCount() + 1;
    for (int row = 2; row <= last; ++row) {
        const QVariant key = cache.at(row, keyColumn);
        // the first row of a key wins; + 0.0 makes -0 and 0 one key, as they compare equal
        if (isNumberKey(key)) {
            const double number = key.toDouble() + 0.0;
            if (!index.numbers.contains(number))
                index.numbers.insert(number, row);
        } else if (!index.texts.contains(key.toString())) {
            index.texts.insert(key.toString(), row);
        }
    }
    return index;
}

// Array row of the first record whose key column equals code; -1 when none does.
int findRow(const QueryResult &cache, int keyColumn, const QString &code)
{
    const KeyIndex &index = keyIndex(cache, keyColumn);
    // A text key has to match exactly, including case and blanks.
    int row = index.texts.value(code, -1);
    // Numeric keys are compared by value, so the codes "7", "07" and " 7 " all find the number 7.
    if (!index.numbers.isEmpty()) {
        bool isNumber = false;
        const double wanted = code.trimmed().toDouble(&isNumber);
        const int numbered = isNumber ? index.numbers.value(wanted + 0.0, -1) : -1;
        // With a hit in both maps the upper row wins, as in a scan from the top: text in row 5 and
        // number in row 3 give row 3.
        if (numbered >= 0 && (row < 0 || numbered < row))
            row = numbered;
    }
    return row;
}
}

// An unknown code is returned as it is, so a list shows the bare code rather than a blank.
QString LookupCode(const QueryResult &cache, int keyColumn, const QString &code, int resultColumn)
{
    const int row = findRow(cache, keyColumn, code);
    return row < 0 ? code : cache.text(row, resultColumn);
}

// These lookups rely on each cache holding the code in column 0 and the name in column 1.
QString GetLocationName(const QString &code) { return LookupCode(gvarLocation, 0, code, 1); }
QString GetDeptName(const QString &code) { return LookupCode(gvarDept, 0, code, 1); }
QString GetDocTypeName(const QString &code) { return LookupCode(gvarDocType, 0, code, 1); }
QString GetRedrTypeName(const QString &code) { return LookupCode(gvarReaderType, 0, code, 1); }
QString GetWorkerName(const QString &code) { return LookupCode(gvarWorker, 0, code, 1); }
QString GetLendGrdRemark(const QString &code) { return LookupCode(gvarLendGrd, 0, code, 1); }
QString GetVoltName(const QString &code) { return LookupCode(gvarViolate, 0, code, 1); }
QString GetCarrierName(const QString &code) { return LookupCode(gvarCarrier, 0, code, 1); }
QString GetGetModeName(const QString &code) { return LookupCode(gvarGetMode, 0, code, 1); }
QString GetCircTypeName(const QString &code) { return LookupCode(gvarCircType, 0, code, 1); }
QString GetClsName(const QString &code) { return LookupCode(gvarClassifica, 0, code, 1); }

// Only the code is put in upper case, so the cache's keys must be in upper case to match. Calling
// findRow directly lets an unknown code come back as it was passed in, which LookupCode would
// return in upper case.
QString GetLangName(const QString &code)
{
    const int row = findRow(gvarLanguage, 0, code.toUpper());
    return row < 0 ? code : gvarLanguage.text(row, 1);
}

QString GetCountryName(const QString &code)
{
    const int row = findRow(gvarCountry, 0, code.toUpper());
    return row < 0 ? code : gvarCountry.text(row, 1);
}

namespace {
// The leading number of a text: blanks anywhere are skipped, then an optional sign, digits and one
// decimal point; 0 when the text does not begin with a number.
double leadingNumber(const QString &text)
{
    QString s;
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            s += c;
    int i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    bool point = false;
    // A second decimal point ends the number: "12.3.4" gives 12.3, and "TP312" gives 0 because it
    // starts with a letter.
    while (i < s.size() && ((s[i] >= u'0' && s[i] <= u'9') || (s[i] == u'.' && !point))) {
        point = point || s[i] == u'.';
        ++i;
    }
    return s.left(i).toDouble();
}

// Thrown by strictNumber and caught in GetCircTypeByClass, which turns the UTF-8 text into the
// reported error.
struct RangeBoundError : std::exception {
    const char *what() const noexcept override { return "类型不匹配"; }
};

// The upper bound of a range entry must be a number as it stands.
double strictNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        throw RangeBoundError();
    return v;
}
}

// Finds the circulation type for a class number from the rows of gvarCircTypeSort with the given
// clsId: column 1 is the type, column 2 a comma-separated list of ranges and prefixes. The first
// range that holds the number returns at once, even after a prefix has matched. Otherwise the
// longest matching prefix wins, and "00" stands for no match.
QString GetCircTypeByClass(const QString &clsId, const QString &classNo)
{
    using namespace basLibCommon;
    // Declared outside the try so that the handler can name the class number in its message.
    QString classText = classNo;
    try {
        // Only the first character of the parameter counts. With "/" as separator, "TP312/45" is
        // looked up as "TP312".
        const QString separator = variantText(GetSysPara(20)).left(1);
        if (!separator.isEmpty()) {
            const int at = classText.indexOf(separator);
            if (at >= 0)
                classText.truncate(at);
        }
        const double classNumber = leadingNumber(classText);
        int bestRow = -1;
        int bestLength = 0;
        for (int row = 2; row <= gvarCircTypeSort.recordCount() + 1; ++row) {
            if (gvarCircTypeSort.text(row, 0) != clsId)
                continue;
            QString list = gvarCircTypeSort.text(row, 2);
            for (;;) {
                // PopToken takes entries off the list one by one. An empty entry ends the row, so
                // anything after it is not tried.
                const QString entry = PopToken(list, QStringLiteral(","));
                if (entry.isEmpty())
                    break;
                const int dash = entry.indexOf(u'-');
                if (dash >= 0) {
                    // For the entry "300-399", 312.5 lies inside, as do both bounds. A missing
                    // lower bound counts as 0, while an upper bound that is no number throws and
                    // ends the whole lookup with "00".
                    const double lower = leadingNumber(entry.left(dash));
                    const double upper = strictNumber(entry.mid(dash + 1));
                    if (lower <= classNumber && classNumber <= upper)
                        return gvarCircTypeSort.text(row, 1);
                } else if (classText.startsWith(entry) && entry.size() > bestLength) {
                    // Only a longer prefix replaces the one found: for "TP312" the entry "TP3"
                    // beats "TP", and of two equally long entries the earlier stays.
                    bestRow = row;
                    bestLength = entry.size();
                }
            }
        }
        return bestRow >= 0 ? gvarCircTypeSort.text(bestRow, 1) : QStringLiteral("00");
    } catch (const std::exception &e) {
        // The error has to be recorded before ShowDbError, which reports it; the second box then
        // adds the class number concerned.
        RaiseRuntimeError(13, QString::fromUtf8(e.what()), QStringLiteral("GetCircTypeByClass"));
        ShowDbError();
        ShowMsg(QStringLiteral("E分类号无法确定流通类型：") + classText);
        return QStringLiteral("00");
    }
}

namespace {
using Pair = std::pair<const char *, const char *>;

// Compares codes exactly, with regard to case. unknownUnchanged chooses between handing an unknown
// code back and answering an empty text.
QString codeToName(const QString &code, std::initializer_list<Pair> table, bool unknownUnchanged)
{
    for (const auto &[c, n] : table)
        if (code == QLatin1String(c))
            return QString::fromUtf8(n);
    return unknownUnchanged ? code : QString();
}

// Serves both directions, GetBookStatName and GetBookStatCode. Names therefore have to stay
// unique, since the search by name stops at the first match.
const std::initializer_list<Pair> kBookStat = {
    {"11", "正常验收"}, {"12", "赠送验收"}, {"13", "交换验收"}, {"14", "自采验收"}, {"15", "送编验收"},
    {"16", "在编"},     {"17", "典藏处理"}, {"33", "书刊修补"}, {"34", "破损报废"}, {"35", "剔旧报废"},
    {"36", "赠送出"},   {"37", "交换出"},   {"38", "丢失"},     {"39", "遗失赔偿"}, {"3A", "下架装订"},
    {"3B", "声明丢失"}, {"3C", "停借"},     {"41", "可借"},     {"42", "非可借"},   {"43", "阅览"},
    {"44", "业务用书"}, {"45", "保留本"},   {"46", "分馆藏书"},
};
}

// Unlike the other fixed code sets here, an unknown loan status is shown as its code.
QString GetLendStatName(const QString &code)
{
    return codeToName(code,
                      {{"0", "在馆"}, {"1", "借出"}, {"2", "预约回馆"}, {"3", "委托借出"}, {"4", "馆际借出"},
                       {"5", "馆际还回"}},
                      true);
}

QString GetBookStatName(const QString &code) { return codeToName(code, kBookStat, false); }

// The name must match the table text in full; an unknown name gives an empty code.
QString GetBookStatCode(const QString &name)
{
    for (const auto &[c, n] : kBookStat)
        if (name == QString::fromUtf8(n))
            return QString::fromLatin1(c);
    return {};
}

// The codes are a subset of kBookStat, kept as a separate list, so a new status has to be
// considered here too.
bool IsShelfStatCode(const QString &code)
{
    static const char *const shelf[] = {"33", "41", "42", "3C", "43", "44", "45", "46"};
    for (const char *c : shelf)
        if (code == QLatin1String(c))
            return true;
    return false;
}

QString GetVoltDealName(const QString &code)
{
    return codeToName(code,
                      {{"0", "已处理"}, {"1", "停借"}, {"2", "交款"}, {"3", "交款并停借"}, {"4", "预约到书过期"},
                       {"5", "委托到书过期"}, {"6", "停止预约"}, {"7", "停止委托"}},
                      false);
}

QString GetMaintTypeName(const QString &code)
{
    return codeToName(code,
                      {{"01", "书刊修补"}, {"02", "书刊回验"}, {"03", "书刊剔旧"}, {"04", "书刊赠送"}, {"05", "书刊交换"}},
                      false);
}

// Case carries meaning: "C" is CN, while "c" is the CN authority format. "N" and "C" share one
// name, so the name cannot be turned back into a code.
QString GetMarcFmtName(const QString &recordType)
{
    return codeToName(recordType, {{"C", "CN"}, {"N", "CN"}, {"U", "US"}, {"c", "CN规范"}, {"u", "US规范"}}, false);
}

QString GetCataStatName(const QString &code)
{
    return codeToName(code, {{"0", "待订"}, {"1", "订购"}, {"2", "待编"}, {"3", "已编"}, {"4", "审校"}}, false);
}
}
