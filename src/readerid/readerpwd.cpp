/*
 * Produces the digest and Base64 forms of a reader password, compares a typed password with the
 * stored one, and judges a new password against the configured level. The comparison hashes the
 * typed text with the same digest function, so hash and letter case agree on both sides. The
 * policy check takes its level from a desk global and shows the refusal itself, while the policy
 * line gets the level as an argument and only returns text.
 */
#include "readerid/readerpwd.h"

#include "desk/deskglobals.h"
#include "desk/deskservices.h"
#include "runtime/basEnc64.h"
#include "runtime/basLibCommon.h"
#include "runtime/clsMD5Chi.h"

namespace readerid {

QString ReaderPasswordDigest(const QString &password)
{
    clsMD5Chi md5;
    return md5.Md5_String_Calc(password).toUpper();
}

bool ReaderPasswordMatches(const QString &stored, const QString &typed)
{
    // Length alone picks the form: a 32-digit digest is compared by hash, an 8-character text as
    // it stands. A password kept as plain text must therefore not exceed 20 characters.
    if (stored.size() > 20)
        return stored == ReaderPasswordDigest(typed);
    return stored == typed;
}

QString ReaderPasswordBase64(const QString &password)
{
    QString text = basEnc64::Base64Encode(password);
    // Whoever decodes this text must first turn code 29 back into "=".
    return text.replace(u'=', QChar(29));
}

QString PasswordPolicyLine(const QString &level)
{
    if (level == QLatin1String("1"))
        return QStringLiteral("* 必须只包含数字");
    if (level == QLatin1String("2"))
        return QStringLiteral("* 必须同时且仅包含数字和字母");
    if (level == QLatin1String("3"))
        return QStringLiteral("* 必须同时且仅包含数字、大写字母、小写字母");
    if (level == QLatin1String("4"))
        return QStringLiteral("* 必须同时包含数字、大写字母、小写字母、符号其中三种");
    if (level == QLatin1String("5"))
        return QStringLiteral("* 必须同时包含数字、大写字母、小写字母、符号");
    return {};
}
}

namespace basLTMore {

int CheckReaderPwdPolicy(const QString &password)
{
    try {
        // A password that the filter changes in any way is refused; the filtered text is not used
        // further.
        if (FilterPrintable(password, 0) != password) {
            basLibCommon::ShowMsg(QStringLiteral("E密码包含非法字符!"));
            return -1;
        }
        if (password.size() < 8) {
            basLibCommon::ShowMsg(QStringLiteral("E密码长度不得少于8位!"));
            return -1;
        }
        // A character outside the four ranges, such as a blank (32), sets no flag.
        bool digit = false, lower = false, upper = false, symbol = false;
        for (const QChar ch : password) {
            const ushort c = ch.unicode();
            if (c >= '0' && c <= '9')
                digit = true;
            else if (c >= 'a' && c <= 'z')
                lower = true;
            else if (c >= 'A' && c <= 'Z')
                upper = true;
            else if (c > 32 && c < 127)
                symbol = true;
        }
        // Each flag counts as 0 or 1: "abcd1234" gives 2 and fails level 4, "Abcd1234" gives 3 and
        // passes level 4 but not level 5.
        const int classes = int(digit) + int(lower) + int(upper) + int(symbol);
        const QString &level = basZE1Main::gstrPwdNum;
        // Stays empty for a level other than "1" to "5", so only the filter and length rules apply
        // then.
        QString refusal;
        if (level == QLatin1String("1") && (lower || upper || symbol))
            refusal = QStringLiteral("E密码只能包含数字!");
        else if (level == QLatin1String("2") && (!digit || !(lower || upper)))
            refusal = QStringLiteral("E密码必须包含数字和字母!");
        else if (level == QLatin1String("3") && (!digit || !lower || !upper))
            refusal = QStringLiteral("E密码必须同时包含数字、大写字母、小写字母!");
        else if (level == QLatin1String("4") && classes < 3)
            refusal = QStringLiteral("E密码必须同时包含数字、大写字母、小写字母、符号其中三种!");
        else if (level == QLatin1String("5") && classes < 4)
            refusal = QStringLiteral("E密码必须同时包含数字、大写字母、小写字母、符号!");
        if (!refusal.isEmpty()) {
            basLibCommon::ShowMsg(refusal);
            return -1;
        }
        return 0;
    } catch (...) {
        return -1;
    }
}
}
