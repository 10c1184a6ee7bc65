#pragma once
// Report columns filled from the MARC record of each row. Such a column's hidden content row (row 1)
// reads "$", the CNMARC subfield reference, ";", the USMARC subfield reference, "." ("$200a;245a.");
// a reference is a 3-character tag and a 1-character subfield code, a tag up to "009" naming a whole
// control field.
#include <QString>
#include <QStringList>

namespace controls {
class FlexGrid;
}

namespace printing {

struct MarcRefPair {
    QString cn, us;
};

// The pair text as stored: cn ";" us ".", each as typed.
QString MarcPairText(const QString &cn, const QString &us);
// The two references of a report column's content row: CNMARC between the first "$" and the next ";",
// USMARC between that ";" and the next ".". A missing ";" or "." gives the rest of the text.
MarcRefPair SplitMarcContent(const QString &content);
// The value a row shows for a pair: the record's first non-empty occurrence of the subfield (a control
// field whole), by the reference of its marc type (CNMARC for "C" and unknown types, USMARC otherwise),
// trimmed. Empty for an empty record number, an unreadable or damaged record, or nothing found.
QString MarcValueOfRow(const QString &recNo, const MarcRefPair &refs);
// The values of a pair for many rows' record numbers, in their order: the records read a thousand at
// a time, what that leaves out read alone. Nothing is read when neither reference is one. A failed
// read ends the reading without a message or a pending error; the rows it left out show nothing.
QStringList MarcValuesOfRows(const QStringList &recNos, const MarcRefPair &refs);
// Fills column col of a report grid from its content row and the records of its rows, and marks the
// content row with a leading "$" when it has none.
void FillMarcColumn(controls::FlexGrid *grd, int col);

}
