/*
 * Finds fields by tag in a record's directory and cuts subfields out of their text. The stepping
 * lookups share two positions, the directory index and the place inside the current field, so a
 * repeated call goes on where the last one stopped. Each goes through findField, which decodes the
 * entry it stops on, and then searches that text for delimiters. An entry outside the record text
 * throws internally and becomes a reported error and an empty result before it reaches the caller.
 */
#include "runtime/marc/marcfield.h"
#include "platform/gbk.h"
#include "runtime/basLibCommon.h"

namespace basBMFunc {

int gintFieldCursor = 0;
int gintSubfieldPos = 1;

namespace {
const QChar kSubfield(0x1F);

// A directory entry that points outside the record text.
struct FieldOutOfRange {};

// Start and Length count GBK bytes, so the field is cut from the raw text and decoded afterwards.
// Length includes the terminator, which is dropped: Start 42 and Length 15 give bytes 42 to 55.
QString fieldText(const MarcRecord &rec, int i)
{
    const MarcDirEntry &e = rec.Dir.at(i);
    if (e.Length < 1 || e.Start < 0 || e.Start + e.Length - 1 > rec.Text.size())
        throw FieldOutOfRange();
    return platform::fromGbk(rec.Text.mid(e.Start, e.Length - 1));
}

// The lower of the two counts keeps the walk inside the vector and off its spare last element.
int entries(const MarcRecord &rec) { return qMin<int>(rec.DirCount, int(rec.Dir.size())); }

QString findField(const MarcRecord &rec, const QString &tag, bool movePast)
{
    const int n = entries(rec);
    for (int i = qMax(gintFieldCursor, 0); i < n; ++i) {
        // Moved on before the entry is read, so with movePast a damaged entry is skipped by the
        // next call.
        gintFieldCursor = i + 1;
        if (rec.Dir.at(i).Tag == tag) {
            if (!movePast)
                gintFieldCursor = i;
            return fieldText(rec, i);
        }
    }
    // Without a match the cursor rests at or behind the end, and later searches give "" until it
    // is reset.
    gintFieldCursor = qMax(gintFieldCursor, n);
    return {};
}

// The result is the same "" as for a missing field, so callers cannot tell the two apart.
QString reportOutOfRange(const char *source)
{
    basLibCommon::RaiseRuntimeError(5, QStringLiteral("无效的过程调用或参数"), QString::fromLatin1(source));
    basLibCommon::ShowDbError();
    return {};
}

// Tags compare as text: "001" to "009" are control fields without indicators, "010" and up are
// data fields.
bool isDataField(const QString &tag) { return tag > QLatin1String("009"); }
}

void ResetFieldCursor()
{
    gintFieldCursor = 0;
    gintSubfieldPos = 1;
}

QString GetNextField(const MarcRecord &rec, const QString &tag)
{
    try {
        return findField(rec, tag, true);
    } catch (const FieldOutOfRange &) {
        return reportOutOfRange("GetNextField");
    }
}

QString FindFieldAtCursor(const MarcRecord &rec, const QString &tag)
{
    try {
        return findField(rec, tag, false);
    } catch (const FieldOutOfRange &) {
        return reportOutOfRange("FindFieldAtCursor");
    }
}

QString NextSubfieldInField(const QString &field, const QString &code)
{
    if (gintSubfieldPos < 1)
        gintSubfieldPos = 1;
    const QString mark = kSubfield + code;
    const qsizetype at = field.indexOf(mark, gintSubfieldPos - 1);
    if (at < 0)
        return {};
    const qsizetype valueStart = at + mark.size();
    // The position is 1-based. In a text of delimiter, a, AB, delimiter, b, C the search for a has
    // valueStart 2 and next 4 and leaves 3 + 2 = 5, the second delimiter.
    gintSubfieldPos = int(valueStart) + 1;
    const qsizetype next = field.indexOf(kSubfield, valueStart);
    if (next >= 0) {
        gintSubfieldPos += int(next - valueStart);
        return field.mid(valueStart, next - valueStart);
    }
    gintSubfieldPos += 2;
    return field.mid(valueStart);
}

QString GetDataFieldSubfield(const MarcRecord &rec, const QString &fieldCode)
{
    const QString s = TrimBlanks(fieldCode);
    if (s.size() != 4)
        return {};
    const QString tag = s.left(3), code = s.mid(3);
    try {
        // Every pass returns or moves the field cursor on, so the walk ends at the last entry.
        for (;;) {
            const QString field = findField(rec, tag, false);
            if (!isDataField(tag)) {
                gintSubfieldPos = 1;
                ++gintFieldCursor;
                return field;
            }
            const QString subfields = field.mid(2);
            // Empty means that no further field has the tag, or that the one found holds nothing
            // behind its two indicators. Both end the series.
            if (subfields.isEmpty()) {
                ResetFieldCursor();
                return {};
            }
            const QString value = NextSubfieldInField(subfields, code);
            if (!value.isEmpty())
                return value;
            ++gintFieldCursor;
            gintSubfieldPos = 1;
        }
    } catch (const FieldOutOfRange &) {
        return reportOutOfRange("GetDataFieldSubfield");
    }
}

QString GetSubfieldFromText(const QString &field, const QString &code)
{
    const QString mark = kSubfield + code;
    const qsizetype at = field.indexOf(mark);
    if (at < 0)
        return {};
    const qsizetype valueStart = at + mark.size();
    const qsizetype next = field.indexOf(kSubfield, valueStart);
    return field.mid(valueStart, next < 0 ? -1 : next - valueStart);
}

QString GetSubfieldValue(const MarcRecord &rec, const QString &fieldCode)
{
    if (fieldCode.size() != 8)
        return {};
    // "4611200a" gives "461", "200" and "a"; the fourth character is not looked at.
    const QString linking = fieldCode.left(3), embedded = fieldCode.mid(4, 3), code = fieldCode.mid(7, 1);
    const QString start = kSubfield + QStringLiteral("1");
    try {
        for (;;) {
            const QString field = findField(rec, linking, false).mid(2);
            if (field.isEmpty()) {
                ResetFieldCursor();
                return {};
            }
            const qsizetype at = field.indexOf(start + embedded, qMax(gintSubfieldPos, 1) - 1);
            if (at >= 0) {
                // One place past the delimiter just found, so the next call cannot meet the same
                // embedded field again.
                gintSubfieldPos = int(at) + 2;
                // Skips the delimiter, the 1 and the three-character tag; the embedded field's own
                // indicators are dropped further down.
                const qsizetype from = at + 5;
                const qsizetype next = field.indexOf(start, from);
                const QString inner = field.mid(from, next < 0 ? -1 : next - from);
                if (embedded == QLatin1String("001"))
                    return inner;
                const QString value = GetSubfieldFromText(inner.mid(2), code);
                if (!value.isEmpty())
                    return value;
            }
            ++gintFieldCursor;
            gintSubfieldPos = 1;
        }
    } catch (const FieldOutOfRange &) {
        return reportOutOfRange("GetSubfieldValue");
    }
}

QString FieldToPlainText(const QString &field)
{
    if (field.isEmpty())
        return {};
    const QString body = field.mid(2);
    QString out;
    out.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) == kSubfield) {
            out += u' ';
            ++i;  // the code after the delimiter
        } else {
            out += body.at(i);
        }
    }
    return TrimBlanks(out);
}
}
