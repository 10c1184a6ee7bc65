#pragma once
// Reader passwords: the stored form, the comparison at the desk and the library's password policy.
// A stored text of more than 20 characters is the upper-case MD5 (of the GBK bytes) of the password;
// 20 characters or fewer is the password itself.
#include <QString>

namespace readerid {

// The digest form: 32 upper-case hexadecimal digits.
QString ReaderPasswordDigest(const QString &password);
// True when the typed text opens the stored password (exact, case-sensitive).
bool ReaderPasswordMatches(const QString &stored, const QString &typed);
// The Base64 text kept in reader.code07: every "=" replaced by the character with code 29.
QString ReaderPasswordBase64(const QString &password);
// The line the change dialog shows for a policy level ("1" to "5"); empty for any other level.
QString PasswordPolicyLine(const QString &level);
}

namespace basLTMore {
// 0 when the new password keeps the printable-character, length and level rules (level from
// basZE1Main::gstrPwdNum); -1 after the message naming the broken rule.
int CheckReaderPwdPolicy(const QString &password);
}
