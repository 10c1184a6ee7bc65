/*
 * Answers two late admission questions about a reader: whether a type 4 loss entry stands against
 * his certificate, and what happens once his loans reach the limit. The limit functions touch no
 * database and show nothing; they return a verdict with a message for the caller to show or ask.
 */
#include "readerid/readeradmission.h"

#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"

namespace readerid {

QString PreRegisteredLossSql(const QString &certId)
{
    return QStringLiteral("SELECT cert_id FROM lost_recoup_lst WHERE cert_id=") + basLibCommon::SqlStr(certId)
        + QStringLiteral(" AND RECOUP_TYPE='4'");
}

int ReadPreRegisteredLoss(const QString &certId, bool &found)
{
    found = false;
    QueryResult rows;
    if (basLibCommon::DbSelect(PreRegisteredLossSql(certId), rows) != 0)
        return -1;
    found = rows.recordCount() > 0;
    return 0;
}

bool AtLoanLimit(int loanCount, double maxLendQty) { return loanCount >= maxLendQty; }

LoanLimitCheck LoanLimitAtLimit(bool creditInUse, long actionPoints, long readerPoints)
{
    LoanLimitCheck out;
    out.kind = LoanLimitCheck::Refuse;
    out.message = QStringLiteral("ELT110");
    if (!creditInUse || actionPoints == basLTMore::kCreditNotConfigured)
        return out;
    const QString points = QString::number(readerPoints);
    // The cost is added, so actionPoints is negative for an action that costs points: at -100, a
    // reader with 100 points is asked (sum 0) and one with 99 is refused.
    if (readerPoints + actionPoints >= 0) {
        out.kind = LoanLimitCheck::Ask;
        out.message = QStringLiteral("QLT113突破借阅量限制,增加借阅[当前积分：") + points + u']';
    } else {
        out.message = QStringLiteral("ELT110积分不足[当前积分：") + points + u']';
    }
    return out;
}
}
