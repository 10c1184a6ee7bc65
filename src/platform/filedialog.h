#pragma once
#include <QString>

class QWidget;

namespace platform {
// The open-file dialog: the chosen file and its folder must exist. filter is the Windows form, pairs
// of a description and a pattern each ended by a NUL ("Programs(*.exe)\0*.exe\0"; patterns separated by
// ";"); the dialog shows each description as given. Answers the chosen file's full path, "" when cancelled. Runs through runModal, so tests script it.
// *filterIndex, when given, receives the index (from 0) of the filter left selected, its place in
// filter; -1 when none is.
QString showOpenFileDialog(QWidget *owner, const QString &title, const QString &filter, const QString &initialFolder,
                           int *filterIndex = nullptr);
// The Qt filter text of a Windows filter: "Programs(*.exe) (*.exe);;..."; "*.*" becomes "*".
QString qtFileFilter(const QString &windowsFilter);
// Sets the process's current folder; false when the folder cannot be entered.
bool setCurrentFolder(const QString &path);
}
