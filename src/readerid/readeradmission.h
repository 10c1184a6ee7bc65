#pragma once
// The last checks of the reader loading that need more than the record: losses registered in
// advance, and the loan limit with credit points as a way past it.
#include <QString>

namespace readerid {

// True in `found` when the reader has a loss registered in advance (lost_recoup_lst, type 4).
// 0, or -1 with the error pending.
int ReadPreRegisteredLoss(const QString &certId, bool &found);
QString PreRegisteredLossSql(const QString &certId);

// The loan limit, once no supervisor lifted it. Refuse: show `message`. Ask: ask `message` (a
// question) and refuse with "ELT110" on Cancel.
struct LoanLimitCheck {
    enum Kind { Pass, Refuse, Ask } kind = Pass;
    QString message;
};
// True when the reader holds as many loans as his type allows, or more (an unknown type allows none).
bool AtLoanLimit(int loanCount, double maxLendQty);
// What happens at the limit: with credit points in use (system parameter 50 "1") and the action
// "900001" active, a reader whose points cover its cost is asked; otherwise he is refused.
// actionPoints is kCreditNotConfigured when the action is not active.
LoanLimitCheck LoanLimitAtLimit(bool creditInUse, long actionPoints, long readerPoints);
}
