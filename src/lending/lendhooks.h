#pragma once
// What the lend needs of subsystems built after it. Each registers its entry at start-up; an empty
// entry does nothing visible (no slip is printed).
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace lending {

struct LendHooks {
    // Printing: the slip form shown modally for a print table indexed [row][column] (row 0 and
    // column 0 empty, row 1 one slip whose last column names its kind) under the report name.
    std::function<void(const QVector<QStringList> &prtData, const QString &reportName)> ShowSlip;
};

LendHooks &Hooks();
}
