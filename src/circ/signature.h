#pragma once
// The loan signature stored in lend_lst.lend_flag: 20 upper-case hexadecimal digits over the lend
// time, the program's integrity constant and prop_no.
#include <QString>
#include <QVariant>

namespace basLTMore {

// Signature of a loan lent at strLendTime ("yyyy-mm-ddhh:mm:ss", exactly as passed to the lend
// procedure) of copy strPropNo.
QString LendSignature(const QString &strLendTime, const QString &strPropNo);

// 0 when strSignature is the signature of the loan (lend date as a date-time value or any date
// text, formatted "yyyy-mm-ddhh:mm:ss" first); -1 when it differs or is empty; 1 instead of -1 when
// the library's name (system parameter 1) contains "枫城大学". Only a negative result is a failure.
int VerifyLendSignature(const QString &strPropNo, const QVariant &varLendDate, const QString &strSignature);
}
