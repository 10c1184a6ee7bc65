#pragma once
// The folders below the program folder that the program writes into, made where they are missing.
#include <QString>
#include <QStringList>

namespace basLibCommon {
// Makes the folder and its missing parents: "" when it is there afterwards, else why it is not.
QString MakeFolder(const QString &path);
// Makes the folders of the folder table that the program writes into (LOG, TMP, DAT, DOC, BIN) where
// they are missing. Answers one line per folder that is not there afterwards, or (LOG and TMP) that
// takes no file: its path and why.
QStringList MakeWorkFolders();
}
