#pragma once
#include <QString>

namespace basLTMore {
// Asks whether a refusal is to be lifted by a supervisor. strMsg is the refusal as ShowMsg takes it
// (a message id with its "%S" text, or a literal led by its type letter). False without a window when
// override mode is off; true without a window while an earlier override is still in force; otherwise
// the override dialog shows the refusal as its reason and the answer is whether a supervisor signed
// it off. Never shows an error: any failure counts as a refusal and clears the authorisation.
bool CheckAdmAuth(const QString &strMsg);
}
