#pragma once
// Item barcode rules: a scanned item code becomes the stored barcode through, in this order,
// (1) a numeric range that gets a prefix and suffix, (2) the length rule, (3) a fixed cut,
// (4) dropping the check character. Rules 1 to 3 come from CFG/LT/book_config.ini.
#include <QList>
#include <QString>

namespace basLTMore {

struct BarLengthRule {
    int length = 0;   // the code length the entry applies to
    QString prefix;   // only its length counts: that many leading characters are skipped
    int keep = 0;     // characters kept after the skipped ones (only with a prefix)
    int droplast = 0; // 1: the last character of the result is dropped
    QString kind;     // "*" (or empty) is the kind every caller asks for
};

extern long glngBarUse;
extern double gcurBarMax;  // fixed-point, four decimals
extern double gcurBarMin;
extern QString gstrBarPrefix;
extern QString gstrBarSuffix;
extern int gintBarLength;
extern QString gstrBarLengthRule;
extern int gintBarZjhu;
extern int gintBarZjhuFrom;
extern int gintBarZjhuLen;
extern QList<BarLengthRule> gudtBarLengthRule;
// Whether the length rule's entries were ever read (ParseBarLengthRule ran past its empty text):
// BAR_LENGTH above 0 but other than 1 turns rule 2 on without reading them.
extern bool gblnBarLengthRuleRead;

// Reads book_config.ini into the globals above. A missing file changes nothing (0). A value that
// does not convert ends the reading at that key: beep, error-log line, -1; written (when given) then
// says whether the site wrote that key (or another key of the cut): a missing cut is no error to show.
int LoadBookConfig(bool *written = nullptr);
// Parses gstrBarLengthRule into gudtBarLengthRule: 0 when every entry parsed, -1 otherwise (a field
// that is no number is shown as an error box first).
int ParseBarLengthRule();
// The login's step: LoadBookConfig, then the length rule parsed when BAR_LENGTH is 1; a rule that
// does not parse turns rule 2 off until the next login and tells the worker.
void InitItemBarcodeRules();
// Rule 2: the first entry for the code's length and kind (empty kind = "*") cuts the code. Entries
// never read give an error box ("下标越界") at each call and the code unchanged.
QString ApplyBarLengthRule(const QString &strCode, const QString &strKind);

// The four rules in their order, each on the result of the one before; every item box (the lend,
// return and single boxes) uses them, so that one scan finds one copy in each. intBookBar is the desk's
// BookBar setting (1 = drop the check character). Raises run-time error 5 for a cut starting before
// position 1 or a check character dropped from an empty code, which the caller reports as an
// unexpected error.
QString ApplyItemBarcodeRules(const QString &strCode, int intBookBar);

// The old runtime's Val: the number at the start of the text, blanks ignored; 0 when there is none.
double LeadingNumber(const QString &text);
}
