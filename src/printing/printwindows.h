#pragma once
// The slip window and the report preview as the windows above printing open them (the desk below it
// reaches them through desk/upcalls.h).
#include "desk/upcalls.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace printing {

// The slip window shown modally for the table (row 1 one slip whose last column names its kind).
void ShowSlip(const upcalls::PrintTable &table, const QString &reportName);
// The report preview of the print table the caller has filled, with its seven caption texts.
void ShowReport(const QString &reportName, int simplePrint, const QStringList &captions);

// Tests stand in for the windows here; an empty member shows the window.
struct PrintWindows {
    std::function<void(const upcalls::PrintTable &table, const QString &reportName)> ShowSlip;
    std::function<void(const QString &reportName, int simplePrint, const QStringList &captions)> ShowReport;
};
PrintWindows &PrintWindowSeams();
}
