/*
 * Reads the item barcode rules from an ini file into the globals below and applies them to scanned
 * codes. InitItemBarcodeRules fills the globals in two stages: LoadBookConfig converts the keys
 * one after another, then ParseBarLengthRule splits the length rule's text into entries.
 * ApplyItemBarcodeRules works from those globals at each scan. Failed conversions travel as a
 * local exception which the two reading functions catch, while a cut or check character that
 * cannot be applied raises a run-time error to the caller.
 */
#include "circ/barcoderules.h"

#include "platform/privateprofile.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace basLTMore {

long glngBarUse = 0;
double gcurBarMax = 0;
double gcurBarMin = 0;
QString gstrBarPrefix;
QString gstrBarSuffix;
int gintBarLength = 0;
QString gstrBarLengthRule;
int gintBarZjhu = 0;
int gintBarZjhuFrom = 0;
int gintBarZjhuLen = 0;
QList<BarLengthRule> gudtBarLengthRule;
bool gblnBarLengthRuleRead = false;

namespace {

const QString kTypeMismatch = QStringLiteral("类型不匹配");
const QString kOverflow = QStringLiteral("溢出");
const QString kInvalidCall = QStringLiteral("无效的过程调用或参数");
const QString kSubscriptOutOfRange = QStringLiteral("下标越界");
const QString kBookConfigError = QStringLiteral("初始化文件[book_config.ini]出错，请与系统管理员联系，恢复正常的文件。");

// Never leaves this file: LoadBookConfig catches it and logs its own fixed text,
// ParseBarLengthRule shows the description to the worker.
struct ConversionError {
    QString description;
};

// Rounds half to even, as the conversions to whole numbers do.
double roundEven(double v) { return std::nearbyint(v); }

long long toWhole(double v, long long lo, long long hi)
{
    // The range is tested after rounding and before the cast, which is undefined for a value that
    // does not fit. With a limit of 32767, 32767.4 passes as 32767 and 32767.5 rounds to 32768 and
    // overflows.
    const double r = roundEven(v);
    if (!std::isfinite(r) || r < double(lo) || r > double(hi))
        throw ConversionError{kOverflow};
    return static_cast<long long>(r);
}

// A text that must be a number as a whole (CInt of a text): absent, empty or not a number fails.
int strictInt16(const QString &text)
{
    bool ok = false;
    // The whole text must convert, so "12abc" fails here where LeadingNumber would give 12.
    // Fractions pass and are rounded: "2.5" gives 2.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        throw ConversionError{kTypeMismatch};
    return int(toWhole(v, -32768, 32767));
}

QString bookConfigFile()
{
    return basLibCommon::LocalPath(basLibCommon::GetSysInfo(14).toString() + QStringLiteral("LT\\book_config.ini"));
}

QString readKey(const QString &file, const QString &key)
{
    QString value;
    // The empty default makes a missing key look like an empty value. LeadingNumber turns both
    // into 0, strictInt16 refuses both, and hasKey tells them apart.
    platform::getPrivateProfileString(QStringLiteral("BOOK-CONFIG"), key, QString(), &value, 256, file);
    return value;
}

bool hasKey(const QString &file, const QString &key)
{
    // no value can hold a line break, so this default is never a stored value
    const QString absent = QStringLiteral("\n");
    QString value;
    platform::getPrivateProfileString(QStringLiteral("BOOK-CONFIG"), key, absent, &value, 256, file);
    return value != absent;
}

void raiseInvalidCall() { basLibCommon::RaiseError(5, QStringLiteral("basLTMore"), kInvalidCall); }
}

double LeadingNumber(const QString &text)
{
    // Blanks are removed throughout the text and not just in front, so "1 2 3" reads as 123.
    QString s;
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            s.append(c);
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    const qsizetype digitsFrom = i;
    // isDigit also accepts digits of other scripts; the bound of 128 keeps the scan to 0 to 9.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
        ++i;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
            ++i;
    }
    // A sign or a point without a digit is no number: "-" and "." give 0, while ".5" goes on and
    // gives 0.5.
    if (i == digitsFrom || (i == digitsFrom + 1 && s[digitsFrom] == u'.'))
        return 0;
    // The exponent is taken in only when a digit follows its letter: "12E" stays 12, and "1D3"
    // becomes "1E3", which is 1000.
    qsizetype end = i;
    if (i < s.size() && (s[i] == u'E' || s[i] == u'e' || s[i] == u'D' || s[i] == u'd')) {
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            ++j;
        const qsizetype expFrom = j;
        while (j < s.size() && s[j].isDigit() && s[j].unicode() < 128)
            ++j;
        if (j > expFrom)
            end = j;
    }
    QString number = s.left(end);
    number.replace(u'D', u'E').replace(u'd', u'E');
    return number.toDouble();
}

int LoadBookConfig(bool *written)
{
    const QString file = bookConfigFile();
    if (!QFile::exists(file))
        return 0;
    // Holds the name of the key read last, so that the handler below knows where the reading
    // stopped.
    QString key;
    const auto read = [&file, &key](const char *name) {
        key = QString::fromLatin1(name);
        return readKey(file, key);
    };
    // Globals are assigned as their keys convert. After a failure the keys before it have their
    // new values and those behind it keep the old ones.
    try {
        glngBarUse = long(toWhole(LeadingNumber(read("BAR_USE")), std::numeric_limits<qint32>::min(),
                                  std::numeric_limits<qint32>::max()));
        // fixed-point amounts of four decimals within the range of the 64-bit currency type
        const auto currency = [](double v) {
            if (std::fabs(v) > 922337203685477.0)
                throw ConversionError{kOverflow};
            // Keeps four decimals: 12.34567 becomes 123456.7, rounds to 123457 and ends as
            // 12.3457.
            return roundEven(v * 10000.0) / 10000.0;
        };
        gcurBarMax = currency(LeadingNumber(read("BAR_MAX")));
        gcurBarMin = currency(LeadingNumber(read("BAR_MIN")));
        gstrBarPrefix = read("BAR_PREFIX").trimmed();
        gstrBarSuffix = read("BAR_SUFFIX").trimmed();
        gintBarLength = int(toWhole(LeadingNumber(read("BAR_LENGTH")), -32768, 32767));
        gstrBarLengthRule = read("BAR_LENGTH_RULE").trimmed();
        // The cut is taken as a whole: half of it, beside an earlier start, would fail every scan.
        const int zjhu = strictInt16(read("BAR_ZJHU"));
        const int zjhuFrom = strictInt16(read("BAR_ZJHU_FROM"));
        const int zjhuLen = strictInt16(read("BAR_ZJHU_LEN"));
        gintBarZjhu = zjhu;
        gintBarZjhuFrom = zjhuFrom;
        gintBarZjhuLen = zjhuLen;
    } catch (const ConversionError &) {
        platform::beep();
        basLibCommon::LIB_WriteLogFile(QStringLiteral("系统初始化"), kBookConfigError, 0);
        // With BAR_ZJHU written and BAR_ZJHU_FROM absent, the reading stops at the second key;
        // hasKey finds nothing there, but the search over the cut finds the first, so written
        // becomes true.
        if (written) {
            // A site that never set up the cut has none of its keys; one of them alone is a cut half set.
            const QStringList cut{QStringLiteral("BAR_ZJHU"), QStringLiteral("BAR_ZJHU_FROM"), QStringLiteral("BAR_ZJHU_LEN")};
            *written = hasKey(file, key)
                       || (cut.contains(key) && std::any_of(cut.begin(), cut.end(), [&file](const QString &k) { return hasKey(file, k); }));
        }
        return -1;
    }
    return 0;
}

// Entries are separated by commas and their five fields by colons. "10:AB:6:1:*" takes a code of
// 10 characters, skips 2, keeps 6 and drops the last: "AB12345678" becomes "12345". Entries read
// before a bad one stay in the list, so a caller has to act on -1.
int ParseBarLengthRule()
{
    gudtBarLengthRule.clear();
    if (gstrBarLengthRule.isEmpty())
        return -1;
    // Marks that the entries were attempted, so it stays true when one of them fails below.
    gblnBarLengthRuleRead = true;
    try {
        for (const QString &entry : gstrBarLengthRule.split(u',')) {
            if (entry.isEmpty())
                continue;
            const QStringList fields = entry.split(u':');
            if (fields.size() != 5)
                return -1;
            BarLengthRule rule;
            rule.length = strictInt16(fields[0]);
            rule.prefix = fields[1];
            rule.keep = strictInt16(fields[2]);
            rule.droplast = strictInt16(fields[3]);
            rule.kind = fields[4];
            gudtBarLengthRule.append(rule);
        }
    } catch (const ConversionError &e) {
        basLibCommon::ShowMsg(QStringLiteral("E") + e.description);
        return -1;
    }
    return 0;
}

void InitItemBarcodeRules()
{
    // The log line alone would leave the desk scanning with rules nobody knows are half read.
    bool written = false;
    if (LoadBookConfig(&written) < 0 && written)
        basLibCommon::ShowMsg(QStringLiteral("E") + kBookConfigError);
    // Runs after a failed load too. BAR_LENGTH and its rule text are read before the cut's keys,
    // so a site without a cut, whose load ends at BAR_ZJHU, still gets its length rule.
    if (gintBarLength == 1 && ParseBarLengthRule() == -1) {
        gintBarLength = 0;
        basLibCommon::ShowMsg(QStringLiteral("E图书条码结构规则参数有错误,请检查!"));
    }
}

QString ApplyBarLengthRule(const QString &strCode, const QString &strKind)
{
    // a rule switched on whose entries were never read must not let codes pass as if it had none
    if (!gblnBarLengthRuleRead) {
        basLibCommon::ShowMsg(QStringLiteral("E") + kSubscriptOutOfRange);
        return strCode;
    }
    const QString kind = strKind.isEmpty() ? QStringLiteral("*") : strKind;
    // Taken by reference because an empty kind is replaced by "*" in the stored entry itself.
    for (BarLengthRule &rule : gudtBarLengthRule) {
        if (rule.kind.isEmpty())
            rule.kind = QStringLiteral("*");
        if (rule.length != strCode.size() || rule.kind != kind)
            continue;
        QString code = strCode;
        if (!rule.prefix.isEmpty()) {
            // A negative count must stop here, since QString::mid would take it as everything up
            // to the end.
            if (rule.keep < 0) {
                basLibCommon::ShowMsg(QStringLiteral("E") + kInvalidCall);
                return strCode;
            }
            code = code.mid(rule.prefix.size(), rule.keep);
        }
        if (rule.droplast == 1) {
            // Reached when the prefix is as long as the code or nothing was kept. The code goes
            // back as it came in, without the cut.
            if (code.isEmpty()) {
                basLibCommon::ShowMsg(QStringLiteral("E") + kInvalidCall);
                return strCode;
            }
            code.chop(1);
        }
        return code;
    }
    return strCode;
}

QString ApplyItemBarcodeRules(const QString &strCode, int intBookBar)
{
    QString code = strCode;
    if (glngBarUse == 1) {
        // Both limits belong to the range, and a code without a leading number counts as 0. With
        // limits 1000 and 1999 and prefix "A", "1500" becomes "A1500", and the length rule then
        // sees five characters.
        const double value = LeadingNumber(code);
        if (value >= gcurBarMin && value <= gcurBarMax)
            code = gstrBarPrefix + code + gstrBarSuffix;
    }
    if (gintBarLength > 0)
        code = ApplyBarLengthRule(code, QString());
    if (gintBarZjhu == 1) {
        if (gintBarZjhuFrom < 1 || gintBarZjhuLen < 0)
            raiseInvalidCall();
        // The start counts from 1: start 3 and length 4 cut "3456" out of "12345678". A shorter
        // code yields fewer characters, possibly none.
        code = code.mid(gintBarZjhuFrom - 1, gintBarZjhuLen);
    }
    if (intBookBar == 1) {
        if (code.isEmpty())
            raiseInvalidCall();
        code.chop(1);
    }
    return code;
}
}
