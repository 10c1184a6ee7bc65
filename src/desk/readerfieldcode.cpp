/*
 * Checks reader field codes against fixed lists of column names and turns them into select-list
 * entries. ReaderFieldColumn trims a code and lets IsReaderFieldCode decide, so a text outside the
 * lists never reaches the SQL.
 */
#include "desk/readerfieldcode.h"

#include <QSet>

namespace readerfields {

namespace {
const QLatin1String kCertPrefix("READER_CERT.");
}

bool IsReaderFieldCode(const QString &code)
{
    // Entries must be in lower case, since codes are lowered before the lookup; a capital here
    // would never match.
    static const QSet<QString> reader = {
        "cert_id", "name", "id_card", "sex", "birthday", "redr_type_code", "lend_grd", "dept", "r_dep_id",
        "education", "occupation", "duty", "position", "address", "postcode", "tele", "mobile", "email",
        "volt_flag", "debt_flag", "total_lend_qty", "year_lend_qty", "redr_flag", "redr_reg_day", "redr_del_day",
        "deposit", "obligate", "password", "credit_num", "credit_total_num", "code01", "code02", "code03", "code04",
        "code05", "code06", "code07", "code08", "phone_cert_code", "phone_cert_time", "rele_send_flag",
        "rele_send_addr", "remark"};
    static const QSet<QString> cert = {"redr_cert_id", "cert_id", "cert_flag", "bgn_date",
                                       "end_date",     "oper_date", "charge",   "resp_wkr"};
    if (code.startsWith(kCertPrefix, Qt::CaseInsensitive))
        return cert.contains(code.mid(kCertPrefix.size()).toLower());
    return reader.contains(code.toLower());
}

// " NAME " gives "reader.NAME" and "reader_cert.cert_flag" stays as it is, while "reader.name"
// gives NULL because that prefix is not part of a code.
QString ReaderFieldColumn(const QString &code)
{
    const QString trimmed = code.trimmed();
    if (!IsReaderFieldCode(trimmed))
        return QStringLiteral("NULL");
    if (trimmed.startsWith(kCertPrefix, Qt::CaseInsensitive))
        return trimmed;
    return QStringLiteral("reader.") + trimmed;
}

QString NormalReaderFieldCode(const QString &code)
{
    return code.trimmed().toUpper();
}
}
