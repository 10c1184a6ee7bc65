#include "returning/renew.h"

#include "lending/signature.h"
#include "returning/renewdisplay.h"
#include "runtime/basLibCommon.h"

using namespace basLibCommon;

namespace renewal {

QString LoanOnScreenQuery(const QString &propNo)
{
    return QStringLiteral(" SELECT reader.cert_id, "
                          "        reader.redr_type_code, "
                          "        reader.lend_grd, "
                          "        reader.id_card, "
                          "        reader.name, "
                          "        reader.dept, "
                          "        reader.sex, "
                          "        reader.volt_flag, "
                          "        reader.debt_flag, "
                          "        reader.total_lend_qty, "
                          "        reader.year_lend_qty, "
                          "        reader.redr_flag, "
                          "        reader.redr_del_day, "
                          "        reader.sex, reader.sex, reader.sex, reader.sex, reader.sex, "
                          "        reader_cert.cert_flag, "
                          "        reader_cert.bgn_date, "
                          "        reader_cert.end_date,"
                          "        lend_lst.lend_date, "
                          "        lend_lst.norm_ret_date, "
                          "        lend_lst.renew_date, "
                          "        lend_lst.renew_times, "
                          "        lend_lst.asback_date, "
                          "        lend_lst.asback_times, "
                          "        lend_lst.rule_no_f,"
                          "        lend_lst.attachment,"
                          "        lend_lst.lend_flag"
                          "   FROM reader_cert, reader, lend_lst"
                          "  WHERE lend_lst.prop_no = ")
        + SqlStr(propNo)
        + QStringLiteral("    AND reader.cert_id = lend_lst.cert_id "
                         "    AND reader_cert.cert_id = reader.cert_id"
                         "    AND reader_cert.cert_flag <> '0'"
                         "  ORDER BY CASE WHEN reader_cert.cert_flag = '1' THEN 0 ELSE 1 END,"
                         "           reader_cert.cert_flag desc, reader_cert.oper_date desc"
                         " FOR UPDATE nowait");
}

LoanListFacts JudgeReaderLoans(const QueryResult &loans, const QString &propNo, const QString &today)
{
    LoanListFacts f;
    for (int r = 2; r < loans.recordCount() + 2; ++r) {
        if (loans.text(r, LlNormRetDate) < today)
            f.overdue = true;
        if (loans.text(r, LlBookStat) != QLatin1String("41"))
            f.abnormal = true;
        if (loans.text(r, LlPropNo) == propNo
            && basLTMore::VerifyLendSignature(propNo, loans.text(r, LlLendDate), loans.text(r, LlLendFlag)) < 0)
            f.badSignature = true;
    }
    return f;
}
}
