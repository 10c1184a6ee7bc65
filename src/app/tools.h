#pragma once
// Commands of the program that set up an installation instead of opening the desk; they need no
// display and no database.
#include <QStringList>

class QIODevice;

namespace app {

// "--scramble-password": reads a database password (one line of UTF-8, its line end not part of it)
// from in and writes the scrambled form that tarvex.ini's PWD holds to out. Answers the exit status
// (0, or 2 with the reason on err for a password GBK cannot encode), or -1 when the arguments name no
// such command.
int RunTool(const QStringList &arguments, QIODevice &in, QIODevice &out, QIODevice &err);
}
