#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
// Starts the program with its argument vector (no shell, no command line to split) and blocks until
// it ends. Answers 0 when it started and ended, -1 when it could not be started, with the reason in
// *errorText when given.
int runAndWait(const QString &program, const QStringList &arguments, QString *errorText = nullptr);

// Starts the program with its argument vector, in a session of its own, and does not wait for it. False
// when it could not be started, with the reason in *errorText when given. Every program the desk leaves
// running starts here; one that has ended is waited for at the next start.
bool startDetached(const QString &program, const QStringList &arguments, QString *errorText = nullptr);

// Opens a file or an address with the desktop's associated program; false when nothing could open it.
bool openWithDesktop(const QString &fileOrAddress);

namespace seam {
struct StartedProgram {
    QString program;
    QStringList arguments;
};
// Tests: startDetached records the program and its arguments instead of starting it, and answers
// whether the program file exists and may be run (the start would fail otherwise).
void setRecordStarts(bool on);
const QList<StartedProgram> &startedPrograms();
// While starts are recorded, what openWithDesktop was given (and nothing is opened).
const QStringList &openedTargets();
// While starts are recorded: openWithDesktop finds nothing to open with and answers false.
void setNoDesktopOpener(bool none);
void clearStartedPrograms();  // both lists
}
}
