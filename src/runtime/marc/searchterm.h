#pragma once
// What the catalogue searches do to a typed term before they look it up in marc_idx: stop words,
// the cut to the longest term, standard-number forms, and the literals of the dump storage mode.
#include <QString>
#include <QVariant>

namespace basBMFunc {

struct SpecialChar {
    QString Replacement;
    QString Chars;
};
// Entries 1 to 14 (element 0 unused); nothing fills them, so ReplaceSpecialChars changes nothing.
extern SpecialChar gudtSpecialChar[15];
extern bool gblnSpecialReplaced;

// True for the search kinds of a copy's own numbers (91 call number, 92 property number, 93 barcode):
// read off its label, often by a scanner, and kept as they are rather than as words.
inline bool IsCopyNumberKind(const QString &code) { return code.startsWith(u'9'); }
// True when the CNMARC search group with this code removes stop words.
bool IsStopwordGroup(const QVariant &groupCode);
// Drops the characters of lists 2 and 3, the words of list 0 and the phrases of list 1.
QString RemoveStopwords(const QString &term);
QString ReplaceSpecialChars(const QString &term);
// How many leading UTF-16 units of term to keep so that it fits in limit GBK bytes without a broken
// character (a surrogate pair stays whole) or trailing blanks; the length of term plus one when all of
// it fits below the limit.
int CutTermByBytes(const QString &term, int limit);
// The term cut to the longest index term (gintMaxKeyLen bytes), as every catalogue search cuts it.
QString CutToKeyLength(const QString &term);

// An ISBN-13 (978/979) as the hyphenated ISBN-10 with its check character, an ISSN in EAN form (977)
// as "nnnn-nnn"; anything else unchanged.
QString ConvertISBN(const QString &number);
// The other written form of a standard number without its check character, used as a prefix when
// looking it up; "" for a length it does not know.
QString FormatISBN13(const QString &number);

// "\" and four upper-case hexadecimal digits per UTF-16 unit; half of a surrogate pair without its
// other half is written as "?".
QString ToHexEscapes(const QString &text);
// An SQL literal of the text: unistr('\xxxx...') in the dump storage mode, SqlStr otherwise.
QString ToUnistrLiteral(const QString &text);
// The text spelt by one answer of dump(...,16): "Typ=1 Len=n: b1,b2,...", bytes in pairs, high byte
// first. "" and "NULL" give "".
QString ParseHexList(const QString &dump);
// Every UTF-8 byte of the text as "%XX".
QString PercentEncodeWide(const QString &text);
}
