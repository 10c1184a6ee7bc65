#pragma once
#include <QString>
#include <QStringList>

namespace platform {
// Starts the program with its argument vector (no shell, no command line to split) and blocks until
// it ends. Answers 0 when it started and ended, -1 when it could not be started, with the reason in
// *errorText when given.
int runAndWait(const QString &program, const QStringList &arguments, QString *errorText = nullptr);
}
