#pragma once
// The reader-barcode read rule: turns what a card delivers into the card barcode, either by cutting
// segments (start, length) out of the code or from a "="-separated text.
#include <QList>
#include <QString>

namespace basLTFunc {

struct BarReadSegment {
    QString start;   // 1 = the code's first character; converted when the rule is applied
    QString length;
};

extern bool gblnBarReadRuleType;  // true: segments by position; false: the separator form
extern int gintBarReadRuleUsed;   // 1: the callers apply the rule
extern QList<BarReadSegment> gvarBarReadRule;

// Loads the settings ("LT", "BarReadRule": Type, Used) and the segments of CFG/LT/BarReadRule.ini
// (one "start,length" a line). A file that cannot be read leaves the segments as they were.
void LoadBarReadRule();

// The card barcode for a scanned code; callers call it only when gintBarReadRuleUsed is 1. A segment
// that is not a whole number, or that starts before position 1, raises a run-time error for the
// caller to report.
QString ApplyBarReadRule(const QString &varCode);
}
