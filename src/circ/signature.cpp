/*
 * Computes the signature of a loan and checks a stored one by computing it again.
 * VerifyLendSignature first brings the lend date into the signed layout through lendTimeText, then
 * compares the result of LendSignature with the stored text. Both sides must use the same layout,
 * since one different character in the time changes the digest.
 */
#include "circ/signature.h"

#include "runtime/basLibCommon.h"
#include "runtime/clsMD5Chi.h"

#include <QDateTime>

namespace basLTMore {

namespace {
// Never shown, stored or logged: it is what keeps a hand-made loan row from passing the check.
QString integrityConstant() { return QStringLiteral("ZV56LTSIGN"); }

// "yyyy-MM-ddHH:mm:ss" holding a valid date and time.
bool isSignatureTime(const QString &text)
{
    if (text.size() != 18)
        return false;
    int part[6];
    static constexpr int at[6] = {0, 5, 8, 10, 13, 16}, len[6] = {4, 2, 2, 2, 2, 2};
    for (int p = 0; p < 6; ++p) {
        part[p] = 0;
        for (int i = at[p]; i < at[p] + len[p]; ++i) {
            // Only ASCII digits pass; full-width digits do not count.
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            part[p] = part[p] * 10 + (c - u'0');
        }
    }
    return text[4] == u'-' && text[7] == u'-' && text[12] == u':' && text[15] == u':'
        && QDate::isValid(part[0], part[1], part[2]) && QTime::isValid(part[3], part[4], part[5]);
}

// Gives the wall clock without a blank between date and time: "2024-03-05 09:07:01.250" becomes
// "2024-03-0509:07:01", and a bare date reads as midnight. Text that fits no format is returned
// trimmed but otherwise unchanged.
QString lendTimeText(const QVariant &lendDate)
{
    QDateTime when;
    if (lendDate.typeId() == QMetaType::QDateTime)
        when = lendDate.toDateTime();
    else if (lendDate.typeId() == QMetaType::QDate)
        when = lendDate.toDate().startOfDay();
    else {
        const QString text = lendDate.toString().trimmed();
        if (isSignatureTime(text))
            return text;  // already in the form signed: parsing it by format costs more than the rest
        for (const char *format : {"yyyy-MM-ddHH:mm:ss", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                                   "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd"}) {
            when = QDateTime::fromString(text, QString::fromLatin1(format));
            if (when.isValid())
                break;
        }
        if (!when.isValid())
            return text;
    }
    return when.toString(QStringLiteral("yyyy-MM-ddHH:mm:ss"));
}
}

QString LendSignature(const QString &strLendTime, const QString &strPropNo)
{
    clsMD5Chi md5;
    // Keeps characters 5 to 24 of the digest text, counted from 0. Changing the order of the
    // parts, the constant or this cut would make stored signatures stop matching.
    return md5.Md5_String_Calc(strLendTime + integrityConstant() + strPropNo).mid(5, 20);
}

int VerifyLendSignature(const QString &strPropNo, const QVariant &varLendDate, const QString &strSignature)
{
    const int failed = basLibCommon::GetSysPara(1).toString().contains(QStringLiteral("枫城大学")) ? 1 : -1;
    if (strSignature.isEmpty())
        return failed;
    // The comparison is exact, so letter case counts.
    return LendSignature(lendTimeText(varLendDate), strPropNo) == strSignature ? 0 : failed;
}
}
