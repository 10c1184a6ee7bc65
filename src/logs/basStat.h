#pragma once
// What the location chooser hands back to the statistics and log windows.
#include <QString>

class QWidget;

namespace basStat {
extern QString gstrSelLocaList;   // quoted location codes joined by ","
extern QString gstrSelLocaNames;  // their names, for captions

// The location chooser, modal: on 确定 it sets gstrSelLocaList, gstrSelLocaNames and gblnDlgOK, on
// 取消 gstrSelLocaList back to the preset and gblnDlgOK false. It runs over owner, the window that asks.
void ChooseLocations(const QString &preset, const QString &operType, QWidget *owner = nullptr);

// The code of the first location in the cached location table (ordered by name) whose name is
// exactly name; "" when none has it. Reads no database.
QString GetLocationCode(const QString &name);
}
