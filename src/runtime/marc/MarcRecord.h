#pragma once
// One bibliographic record as the desk reads it: the coded header values of table marc and the
// ISO 2709 text of marc_data split into leader, directory and data part.
#include "runtime/textutil.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace basBMFunc {

// A text of fixed length n: a value assigned to it is cut or padded with blanks to n characters;
// a field never assigned holds n NUL characters.
QString FixedText(const QString &value, int n);
inline QString UnassignedText(int n) { return QString(n, QChar(0)); }
// MARC texts keep their control characters: only blanks are trimmed.
using basLibCommon::TrimBlanks;

struct MarcDirEntry {
    QString Tag = UnassignedText(3);
    long Start = 0;   // GBK byte offset of the field from the start of Text
    long Length = 0;  // GBK bytes of the field, its field terminator included
};

struct MarcRecord {
    int State = 0;
    QString MarcRecNo;
    QString MarcType = UnassignedText(1);
    QString DocTypeCode = UnassignedText(2);
    QString LangCode = UnassignedText(3);
    QString CountryCode = UnassignedText(2);
    QString MarcUseFlag = UnassignedText(1);
    QString CataOper = UnassignedText(4);
    QString CataDate = UnassignedText(10);
    QString Leader = UnassignedText(24);  // positions 1 to 5 hold the length as rebuilt on reading
    int DirCount = 0;
    // 0 to DirCount, the last element spare and empty; no element at all in the empty record.
    QVector<MarcDirEntry> Dir;
    // The data part from the base address on, terminators included, as GBK bytes in both storage
    // modes, so that Start and Length index it directly.
    QByteArray Text;
    int Reserved = 0;
    QString CreateOper = UnassignedText(4);
    QString CreateDate = UnassignedText(10);
    QString OpacFlag = UnassignedText(1);
    QString CatalogLevel = UnassignedText(1);
    QString Spare;
    int SpareNumber = 0;
};

// The shared current record: callers keep the record they read here; nothing clears it.
extern MarcRecord gudtMarcRec;

// Reads record number recNo from marc and marc_data. The empty record when the header query fails
// or the record has no text; the empty record with only MarcRecNo set when the text cannot be split
// (a base address that gives a negative or too large directory, a failed text query). A failed query
// sets *failed when given and leaves its error pending for the caller to report.
MarcRecord ReadMarcRecord(const QString &recNo, bool *failed = nullptr);
// Several records at once, by number: two statements for each thousand numbers. A number whose record
// has no header row or no text is left out, as is every number when the texts are stored in the short
// form: read those with ReadMarcRecord. A failed query ends the reading with the records read so far,
// sets *failed when given and leaves its error pending.
QHash<QString, MarcRecord> ReadMarcRecords(const QStringList &recNos, bool *failed = nullptr);
// The reads ReadMarcRecord sends, for sending them ahead (basLibCommon::PrefetchSelects) with an earlier
// round trip; empty when the record is read another way.
QStringList MarcRecordReads(const QString &recNo);

// Splits the record text (GBK bytes, carriage returns and line feeds already blanked, the record
// terminator present) into leader, directory and data part. Answers false, leaving rec's leader,
// directory and text untouched, when the base address gives a negative directory count or a count
// beyond 32767. Never reads outside the given bytes.
bool ParseIso2709(const QByteArray &text, MarcRecord &rec);

// "C" 0 CNMARC, "U" 1 USMARC, "c" 2 CNMARC authority, "u" 3 USMARC authority, anything else 0.
int GetMarcFormat(const MarcRecord &rec);

// The characters of text that cover its GBK bytes start (1-based) to start + length - 1; a negative
// length means to the end. A double-byte character cut at either end counts whole.
QString MidBytes(const QString &text, long start, int length);

// Connect-time probes. Both throw std::exception when their query fails, which fails the connect.
// True when the declared size of marc_data.marc03 is above 2000: MARC text is then read through
// hexadecimal dumps.
bool IsMarc03Short();
// True when table marc has more than 10 columns.
bool ProbeMarcTable();
// Installs the two probes above into the connect, with the regional-loans probe given (an empty
// function keeps the runtime's own).
void RegisterConnectProbes(std::function<int()> hasLendLstAll = {});
}
