/*
 * Turns MARC records into display texts and keeps two shared results, the brief rows in
 * gudtMarcBrief and the captioned lines in gudtMarcInfoList. GetMarcTitle and the
 * GetFirstSpecValue pair read the fields named by configured lists. GetBriefMarcInfo replaces the
 * brief rows with those of one query, and FindMarcBrief and MarcBriefCopy look them up by record
 * number. Field walks move the shared positions gintFieldCursor and gintSubfieldPos, so a new walk
 * needs ResetFieldCursor first and two walks must not be interleaved.
 */
#include "runtime/marc/marcdisplay.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/dumpselect.h"
#include "runtime/marc/marcfield.h"
#include "runtime/marc/marcidxpara.h"

#include <QSet>

namespace basBMFunc {

// The last element is a spare, empty one, so the number of filled rows is the size less one.
QVector<MarcBrief> gudtMarcBrief(1);
// Element 0 stays empty here; BuildMarcInfoList appends its lines from index 1 on.
QVector<MarcInfoLine> gudtMarcInfoList(1);

namespace {
const QChar kSubfield(0x1F);

// The configured title fields without the spare last element.
QVector<QString> titleFields(const QVector<QString> &all)
{
    return all.isEmpty() ? all : all.first(all.size() - 1);
}

// The separator is written before the value of the given subfield, not after it.
QString cnTitleSeparator(QChar code)
{
    switch (code.unicode()) {
    case u'a': return QStringLiteral(" ");
    case u'e': return QStringLiteral(":");
    case u'i': return QStringLiteral(",");
    default: return QStringLiteral(".");
    }
}

// Builds the title from field 200 in the record's own subfield order, then adds the other
// configured fields. With 200a and 200e configured, subfields a "X" and e "Y" give " X:Y", and
// cutting the first character leaves "X:Y".
QString cnTitle(const MarcRecord &rec)
{
    const QVector<QString> entries = titleFields(gstrTitleFieldCN);
    QString result;
    ResetFieldCursor();
    const QString field = GetNextField(rec, QStringLiteral("200"));
    // The walk keeps its place in the shared subfield position, as every subfield scan does.
    for (;;) {
        // gintSubfieldPos counts from 1 and indexOf from 0; qMax lets a position of 0 start at the
        // beginning too.
        const qsizetype at = field.indexOf(kSubfield, qMax(gintSubfieldPos, 1) - 1);
        if (at < 0)
            break;
        const QString code = field.mid(at + 1, 1);
        const qsizetype next = field.indexOf(kSubfield, at + 1);
        const QString value = field.mid(at + 2, next < 0 ? -1 : next - at - 2);
        if (!code.isEmpty() && entries.contains(QStringLiteral("200") + code))
            result += cnTitleSeparator(code.at(0)) + value;
        // Moves to the next subfield mark, or past the end of the field so that the next search
        // finds nothing and the loop ends.
        gintSubfieldPos = next < 0 ? int(field.size()) + 1 : int(next) + 1;
    }
    for (const QString &entry : entries) {
        if (entry.left(3) == QLatin1String("200"))
            continue;
        // Each entry is searched from the start of the record; without the reset it would go on
        // from where the previous entry's walk stopped.
        ResetFieldCursor();
        for (QString v = GetDataFieldSubfield(rec, entry); !v.isEmpty(); v = GetDataFieldSubfield(rec, entry))
            result += u'.' + v;
    }
    return result.mid(1);
}

QString usTitle(const MarcRecord &rec)
{
    QString result;
    for (const QString &entry : titleFields(gstrTitleFieldUS)) {
        ResetFieldCursor();
        for (QString v = GetDataFieldSubfield(rec, entry); !v.isEmpty(); v = GetDataFieldSubfield(rec, entry))
            result += u' ' + v;
    }
    return result.mid(1);
}

// Reads digits up to the first other character; text that starts with none gives 0.
long leadingNumber(const QString &text)
{
    long n = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// Tries the comma-separated field codes from left to right and returns the first value that is not
// empty, so later codes are fallbacks. A list used up or blank gives an empty text.
QString firstRefValue(const MarcRecord &rec, const QString &refs, bool allValues)
{
    QString rest = refs;
    for (;;) {
        if (TrimBlanks(rest).isEmpty())
            return {};
        ResetFieldCursor();
        const qsizetype comma = rest.indexOf(u',');
        const QString fieldCode = TrimBlanks(comma < 0 ? rest : rest.left(comma));
        rest = comma < 0 ? QString() : rest.mid(comma + 1);
        QString value;
        // The length of the code chooses the reading: three characters mean the whole field as
        // plain text, eight characters with a tag from 401 to 499 in a CNMARC record go to
        // GetSubfieldValue, and other codes are read as a subfield.
        if (fieldCode.size() == 3) {
            value = FieldToPlainText(GetNextField(rec, fieldCode));
        } else if (fieldCode.size() == 8 && GetMarcFormat(rec) == 0 && leadingNumber(fieldCode.left(3)) >= 401
                   && leadingNumber(fieldCode.left(3)) <= 499) {
            value = GetSubfieldValue(rec, fieldCode);
        } else {
            value = allValues ? JoinSubfieldValues(rec, fieldCode) : GetDataFieldSubfield(rec, fieldCode);
        }
        if (!value.isEmpty())
            return value;
    }
}

QString displayGroup(const MarcRecord &rec, int position, bool allValues)
{
    const QVector<MarcIdxGroup> &groups = gudtDispField[GetMarcFormat(rec)];
    // A configuration with fewer groups gives an empty text instead of an index out of range.
    if (position >= groups.size())
        return {};
    return firstRefValue(rec, groups[position].MarcField, allValues);
}
}

// For bibliographic records kind 0 composes the title from the title fields; authority formats
// take display group 1 instead. The other kinds map to display groups by the numbers below, and
// kinds 2 and 4 join repeated values. Kind 9 and unknown kinds give an empty text.
QString GetMarcTitle(const MarcRecord &rec, int kind)
{
    const int format = GetMarcFormat(rec);
    switch (kind) {
    case 0:
        if (format == 0)
            return cnTitle(rec);
        if (format == 1)
            return usTitle(rec);
        return displayGroup(rec, 1, false);
    case 1: return displayGroup(rec, 2, false);
    case 2: return displayGroup(rec, 4, true);
    case 3: return displayGroup(rec, 8, false);
    case 4: return displayGroup(rec, 7, true);
    case 5: return displayGroup(rec, 3, false);
    case 6: return displayGroup(rec, 9, false);
    case 7: return displayGroup(rec, 6, false);
    case 8: return displayGroup(rec, 10, false);
    case 10: return displayGroup(rec, 1, false);
    case 11: return displayGroup(rec, 2, false);
    case 12: return displayGroup(rec, 3, false);
    case 13: return displayGroup(rec, 4, false);
    default: return {};
    }
}

QString GetFirstSpecValue(const MarcRecord &rec, const QString &refs)
{
    return firstRefValue(rec, refs, false);
}

QString GetFirstSpecValueList(const MarcRecord &rec, const QString &refs)
{
    return firstRefValue(rec, refs, true);
}

// Collects from the current field position on, so the caller resets the cursor first, as
// firstRefValue does. The first empty value ends the collection.
QString JoinSubfieldValues(const MarcRecord &rec, const QString &fieldCode)
{
    QStringList values;
    for (QString v = GetDataFieldSubfield(rec, fieldCode); !v.isEmpty(); v = GetDataFieldSubfield(rec, fieldCode))
        values.append(v);
    return values.join(QStringLiteral(", "));
}

namespace {
// GetBriefMarcInfo reads the columns by number, so their order here must match it. The list is
// placed in the statement as it stands and must hold at least one SQL literal; RecordNumberList
// builds such a list.
QString briefMarcSql(const QString &list, int source)
{
    if (source == 1)
        return QStringLiteral("SELECT /*+ INDEX(asord_marc) */  ASORD_MARC_REC_NO,DOC_TYPE_CODE,MARC_TYPE,LANG_CODE,"
                              "COUNTRY_CODE,M_CALL_NO,M_TITLE,M_AUTHOR,M_PUBLISHER,M_PUB_YEAR,M_ISBN FROM ")
            + QStringLiteral("asord_marc WHERE asord_marc_rec_no in (") + list + u')';
    return QStringLiteral("SELECT /*+ INDEX(marc) */  MARC_REC_NO,DOC_TYPE_CODE,MARC_TYPE,LANG_CODE,COUNTRY_CODE,"
                          "M_CALL_NO,M_TITLE,M_AUTHOR,M_PUBLISHER,M_PUB_YEAR,M_ISBN,MARC_USE_FLAG FROM ")
        + QStringLiteral("marc WHERE marc_rec_no in (") + list + u')';
}
}

QStringList BriefMarcInfoReads(const QString &list, int source)
{
    // a short-record library rewrites the statement when it is sent
    if (basLibCommon::gblnMarc03Short)
        return {};
    return {briefMarcSql(list, source)};
}

// Replaces the cache after a successful query; on failure the error is shown and the earlier rows
// stay.
void GetBriefMarcInfo(const QString &list, int source)
{
    using namespace basLibCommon;
    gstrSql = briefMarcSql(list, source);
    QueryResult rows;
    if (DbSelectMarcDump(gstrSql, rows) < 0) {
        ShowDbError();
        return;
    }
    // One element more than the rows, for the spare at the end.
    QVector<MarcBrief> cache(rows.recordCount() + 1);
    for (int r = 0; r < rows.recordCount(); ++r) {
        MarcBrief &b = cache[r];
        const int row = r + 2;
        b.MarcRecNo = rows.text(row, 0);
        b.DocTypeCode = rows.text(row, 1);
        b.MarcType = rows.text(row, 2);
        b.LangCode = rows.text(row, 3);
        b.CountryCode = rows.text(row, 4);
        b.CallNo = rows.text(row, 5);
        b.Title = rows.text(row, 6);
        b.Author = rows.text(row, 7);
        b.Publisher = rows.text(row, 8);
        b.PubYear = rows.text(row, 9);
        b.ISBN = rows.text(row, 10);
        // The asord_marc statement selects 11 columns and has no use flag.
        if (source != 1)
            b.MarcUseFlag = rows.text(row, 11);
    }
    gudtMarcBrief = std::move(cache);
}

// Keeps the order of first appearance and drops empty and repeated numbers: "12", "", "12", "7"
// gives the literals of 12 and 7. The answer is empty when no number remains.
QString RecordNumberList(const QStringList &recNos)
{
    QStringList literals;
    QSet<QString> seen;
    for (const QString &n : recNos) {
        if (n.isEmpty() || seen.contains(n))
            continue;
        seen.insert(n);
        literals << basLibCommon::SqlStr(n);
    }
    return literals.join(u',');
}

// A number not found gives the index of the spare element, so reading there yields an empty brief:
// with 3 rows filled the answer is 3. qMax avoids -1 when the vector has no element.
long FindMarcBrief(const QString &recNo)
{
    const long filled = long(gudtMarcBrief.size()) - 1;
    for (long i = 0; i < filled; ++i)
        if (gudtMarcBrief[i].MarcRecNo == recNo)
            return i;
    return qMax(filled, 0L);
}

MarcBriefCopy::MarcBriefCopy() : m_briefs(gudtMarcBrief)
{
    // the first of equal numbers, as FindMarcBrief finds it
    for (qsizetype i = m_briefs.size() - 2; i >= 0; --i)
        m_at.insert(m_briefs[i].MarcRecNo, i);
}

const MarcBrief *MarcBriefCopy::find(const QString &recNo) const
{
    const auto at = m_at.constFind(recNo);
    return at == m_at.cend() ? nullptr : &m_briefs[*at];
}

// Answers an empty brief for an unknown number, so the caller need not test for null as with
// find().
const MarcBrief &MarcBriefCopy::value(const QString &recNo) const
{
    static const MarcBrief none{};
    const MarcBrief *b = find(recNo);
    return b ? *b : none;
}

void BuildMarcInfoList(const MarcRecord &rec)
{
    // The old lines are dropped before the type is checked, so a record that is neither "C" nor
    // "U" ends with an empty list.
    gudtMarcInfoList = QVector<MarcInfoLine>(1);
    int section;
    if (rec.MarcType == QLatin1String("C"))
        section = 0;
    else if (rec.MarcType == QLatin1String("U"))
        section = 1;
    else
        return;
    for (int i = 0; i < gintMarcInfoCount[section]; ++i) {
        const MarcInfoItem &item = gudtMarcInfo[section][i];
        const QString tag = item.FieldCode.left(3);
        QString codes = item.FieldCode.mid(3);
        // After the tag come the subfield codes and separators; the last character of the setting
        // is not part of them.
        codes.chop(1);
        // With "{" each code has its own separator, the character just before it. Without it, the
        // last character of codes separates all values.
        const bool perCode = codes.contains(u'{');
        ResetFieldCursor();
        for (;;) {
            const int from = gintFieldCursor;
            // The first two characters are the field's indicators, not text to show.
            const QString occurrence = GetNextField(rec, tag).mid(2);
            if (occurrence.isEmpty()) {
                // an empty occurrence reads as empty as the end does: go on past it
                const int at = gintFieldCursor - 1;
                // The cursor stands one past the field just read. Requiring at >= from shows that
                // it moved, so an empty field is skipped without the loop repeating for ever.
                if (at >= from && at < rec.Dir.size() && rec.Dir.at(at).Tag == tag)
                    continue;
                break;
            }
            QString line;
            bool first = true;
            for (const QString &piece : occurrence.split(kSubfield)) {
                if (piece.isEmpty())
                    continue;
                const qsizetype at = codes.indexOf(piece.at(0));
                if (at < 0)
                    continue;
                QString value = TrimBlanks(piece.mid(1));
                // A code at the head of a "{" list has no separator before it.
                QString separator = perCode ? (at > 0 ? QString(codes.at(at - 1)) : QString()) : codes.right(1);
                // Brackets enclose the value instead of preceding it: codes "a(b{" with a "X" and
                // b "Y" give "X(Y)", while "ab," gives "X,Y".
                if (separator == QLatin1String("(")) {
                    separator.clear();
                    value = u'(' + value + u')';
                } else if (separator == QLatin1String("[")) {
                    separator.clear();
                    value = u'[' + value + u']';
                }
                // The first value shown gets no separator, whichever code it has, but keeps its
                // brackets.
                line += first ? value : separator + value;
                first = false;
            }
            line = TrimBlanks(line);
            if (!line.isEmpty())
                gudtMarcInfoList.append(MarcInfoLine{item.Caption, line});
        }
    }
}
}
