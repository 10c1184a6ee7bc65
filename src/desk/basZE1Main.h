#pragma once
// Program start: configuration, connection, caches, version check, hand-over to the login window.
#include <QString>
#include <QStringList>
#include <functional>

namespace basZE1Main {

extern QString gstrCommand;
extern QString gstrRedrFieldCap[40];
extern QString gstrRedrFieldCol[40];
extern QString gstrRedrFieldFlag[40];

// The program's entry after the application object exists. commandLine is everything after the
// program name, joined by blanks. Answers when the program is driven by window events (or ends
// through basLibCommon::EndProgram).
void Main(const QString &commandLine);
int LoadReaderShowIni();
int HasLendLstAllView();
// True when another process of this program already runs (a named lock in the temp folder).
bool PrevInstance();
}
