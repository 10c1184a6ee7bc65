#pragma once
// The staff login check, the workstation name, the command-line words and the password policy.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace basLibCommon {

// The main window as the login hands it over (a generic window).
extern QPointer<QWidget> gobjMainForm;

// 0 when the worker may log in on this workstation with the password as typed; -1 after the reason
// has been shown. Sets the login globals (gstrWkrNo and gstrComputer at once, the rest on success).
// The caller passes the worker number trimmed and upper-cased.
int CheckLogin(const QString &workerNo, const QString &password);

QString GetLocalComputerName();
// The client machine's name of a terminal session, full-width characters turned half-width.
QString GetClientName();
// Words of the command line at indexes 1 .. n (index 0 empty), at most maxWords of them.
QStringList GetCommandWords(int maxWords = 10);
// The command line the words come from; by default the program's arguments joined by blanks.
void SetCommandLine(const QString &commandLine);

// The password policy of system parameter 73 (none when empty or "00000").
bool CheckPwdPolicy(const QString &password);
QString GetPwdPolicyText();
// Stores a new password (plain, or its digest under parameter 74) after the policy and the
// confirmation are checked; true when stored. Every outcome has been shown to the operator.
bool ChangePassword(const QString &workerNo, const QString &newPassword, const QString &confirm);
// The stored form the login compares with a typed password under parameter 74: the MD5 digest of
// the password, upper-cased first when there is no policy.
QString LoginDigest(const QString &typed);
}
