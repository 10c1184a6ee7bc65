/*
 * Computes a loan's signature from its lend time and property number, and checks a stored one by
 * computing it again. VerifyLendSignature first brings the lend time to a single text layout,
 * because LendSignature hashes the text exactly as given.
 */
#include "lending/signature.h"

#include "runtime/basLibCommon.h"
#include "runtime/clsMD5Chi.h"

#include <QDateTime>

namespace basLTMore {

namespace {
// Never shown, stored or logged: it is what keeps a hand-made loan row from passing the check.
QString integrityConstant() { return QStringLiteral("ZV56LTSIGN"); }

// A bare date gets the start of its day, so 2024-03-01 becomes 2024-03-0100:00:00; milliseconds
// are dropped. Text that fits none of the layouts goes back trimmed but otherwise unchanged.
QString lendTimeText(const QVariant &lendDate)
{
    QDateTime when;
    if (lendDate.typeId() == QMetaType::QDateTime)
        when = lendDate.toDateTime();
    else if (lendDate.typeId() == QMetaType::QDate)
        when = lendDate.toDate().startOfDay();
    else {
        const QString text = lendDate.toString().trimmed();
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
    return md5.Md5_String_Calc(strLendTime + integrityConstant() + strPropNo).mid(5, 20);
}

int VerifyLendSignature(const QString &strPropNo, const QVariant &varLendDate, const QString &strSignature)
{
    // An empty signature and a mismatch give the same answer, 1 or -1 by system parameter 1.
    const int failed = basLibCommon::GetSysPara(1).toString().contains(QStringLiteral("枫城大学")) ? 1 : -1;
    if (strSignature.isEmpty())
        return failed;
    return LendSignature(lendTimeText(varLendDate), strPropNo) == strSignature ? 0 : failed;
}
}
