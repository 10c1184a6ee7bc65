#pragma once
// Showing a record without its MARC text: display fields by kind, the brief-record cache of list
// windows, and the captioned simple view.
#include "runtime/marc/MarcRecord.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace basBMFunc {

struct MarcBrief {
    QString MarcRecNo, DocTypeCode, MarcUseFlag, MarcType, LangCode, CountryCode, CallNo, Title, Author,
        Publisher, PubYear, ISBN;
};
// Elements 0 to the row count of the last successful load; the last one is spare and empty.
extern QVector<MarcBrief> gudtMarcBrief;

struct MarcInfoLine {
    QString Caption;
    QString Value;
};
// The simple view of the last record given to BuildMarcInfoList; element 0 is empty.
extern QVector<MarcInfoLine> gudtMarcInfoList;

// Kind 0 the title, 1 to 13 the display-field groups by position (desk: 1 responsibility, 2 ISBN,
// 3 publisher, 8 year of publication); "" for anything the record or configuration lacks.
QString GetMarcTitle(const MarcRecord &rec, int kind);
// The first non-empty value of a comma-separated list of references ("200", "701a", "4611200a").
QString GetFirstSpecValue(const MarcRecord &rec, const QString &refs);
// As GetFirstSpecValue, a four-character fieldCode giving all its values joined by ", ".
QString GetFirstSpecValueList(const MarcRecord &rec, const QString &refs);
QString JoinSubfieldValues(const MarcRecord &rec, const QString &fieldCode);

// Reloads the cache with the records whose numbers are in list: the text inside "in (...)", either
// record-number literals made with SqlStr or a sub-query whose values went through SqlStr. source 1
// reads the order table asord_marc, anything else marc. A failure is reported and keeps the cache.
void GetBriefMarcInfo(const QString &list, int source);
// The record numbers a caller already holds as GetBriefMarcInfo's list: each non-empty number once,
// through SqlStr. "" when there is none (nothing to load).
QString RecordNumberList(const QStringList &recNos);
// The read GetBriefMarcInfo sends, for sending it ahead (none where the statement is rewritten).
QStringList BriefMarcInfoReads(const QString &list, int source);
// Index of the record in the cache; for a number not in it, the spare empty element.
long FindMarcBrief(const QString &recNo);

// The cache as it stood when made. A fill that lets events run keeps one: a load meanwhile (a search,
// a reader at the desk) replaces gudtMarcBrief, so positions in it would name other records or none.
class MarcBriefCopy
{
public:
    MarcBriefCopy();
    // The record's brief; nullptr for a number the cache did not hold.
    const MarcBrief *find(const QString &recNo) const;
    // As find, an empty brief for a number the cache did not hold.
    const MarcBrief &value(const QString &recNo) const;

private:
    QVector<MarcBrief> m_briefs;
    QHash<QString, qsizetype> m_at;
};

void BuildMarcInfoList(const MarcRecord &rec);
}
