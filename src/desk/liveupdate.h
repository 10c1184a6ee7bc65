#pragma once
#include <QString>

class QWidget;

namespace mCommonPlus3 {
// Starts the upgrade program of the setting UpdateExcute with the worker's identity and the desk's
// version ("editions=" + module code + ":major.minor.rrrr") and waits until it ends. A missing
// program may be replaced by one the operator picks; nothing else is ever shown.
void RunLiveUpdate(const QString &moduleCode, QWidget *owner);
// The version part of the upgrade command: "editions=ze1:5.6.0012".
QString EditionsArgument(const QString &moduleCode, int major, int minor, int revision);
}
