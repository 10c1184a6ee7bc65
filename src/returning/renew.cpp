/*
 * Builds the query for the loan being renewed and condenses a reader's loan rows into three
 * warning flags. Both depend on column positions fixed by enums in the headers.
 */
#include "returning/renew.h"

#include "circ/signature.h"
#include "returning/renewdisplay.h"
#include "returning/renewreader.h"
#include "runtime/basLibCommon.h"

using namespace basLibCommon;

namespace renewal {

QString LoanOnScreenQuery(const QString &propNo)
{
    // The five repeated sex columns only hold positions 13 to 17; dropping one would shift
    // cert_flag off OsCertFlag (18) and everything after it.
    return LoanReaderColumns()
        + QStringLiteral("        reader.sex, reader.sex, reader.sex, reader.sex, reader.sex, "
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
                         "        lend_lst.lend_flag")
        + LoanReaderSource(propNo);
}

// Query rows start at 2; with no loans every flag stays false. Dates compare as text, so a due
// date equal to today is not overdue. Only the row of propNo has its signature checked.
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
