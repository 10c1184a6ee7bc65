// Arbitrary bytes as a record text: the parser and every walk over the parsed record must stay inside
// the bytes they were given. The same bytes also go through the dump decoder and the select rewriter.
#include "runtime/marc/basBMFunc.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

using namespace basBMFunc;

namespace {
// Fills the global title, display and info tables that the walks read. Each group in gudtDispField
// gets the same twelve references.
void configure()
{
    gstrTitleFieldCN = {"200a", "200e", "225a", "2001", ""};
    gstrTitleFieldUS = {"245a", "245b", ""};
    const QString refs[] = {"200a", "200f,701a", "2", "010a", "9999", "4611200a,4611001x", "210c", "210",
                             "690a", "210d", "461", ""};
    for (auto &formatGroups : gudtDispField) {
        formatGroups.clear();
        for (const QString &s : refs)
            formatGroups.append({QStringLiteral("01"), s, QString(), 0});
    }
    gudtMarcInfo[0][0] = {QStringLiteral("a"), QStringLiteral("200{a:e/f}")};
    gudtMarcInfo[0][1] = {QStringLiteral("b"), QStringLiteral("010{a(d}")};
    gudtMarcInfo[0][2] = {QStringLiteral("c"), QStringLiteral("225a[.")};
    gudtMarcInfo[0][3] = {QStringLiteral("d"), QStringLiteral("0")};
    // Must equal the number of entries set above, here indexes 0 to 3; change both together.
    gintMarcInfoCount[0] = 4;
    gudtMarcInfo[1][0] = {QStringLiteral("e"), QStringLiteral("245{a c}")};
    gintMarcInfoCount[1] = 1;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The comma expression runs configure() on the first call only; later inputs share its tables.
    static const bool configured = (configure(), true);
    (void)configured;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    MarcRecord rec;
    // Bit 0 of the first byte picks the type: '1' (0x31) gives "U", '0' (0x30) or an empty input
    // "C". The byte stays part of the record.
    rec.MarcType = FixedText(size > 0 && (data[0] & 1) ? QStringLiteral("U") : QStringLiteral("C"), 1);
    if (ParseIso2709(bytes, rec)) {
        for (int kind = 0; kind <= 14; ++kind)
            GetMarcTitle(rec, kind);
        BuildMarcInfoList(rec);
        for (int i = 0; i < rec.DirCount && i < 64; ++i) {
            // The cursor is global and outlives each call, so it is reset before every separate
            // lookup.
            ResetFieldCursor();
            FieldToPlainText(GetNextField(rec, rec.Dir[i].Tag));
            ResetFieldCursor();
            const QString subfieldCode = rec.Dir[i].Tag + u'a';
            // Without a reset in between, each call resumes from the cursor; an empty result or 64
            // calls end the loop.
            for (int n = 0; n < 64 && !GetDataFieldSubfield(rec, subfieldCode).isEmpty(); ++n) {
            }
            ResetFieldCursor();
            GetSubfieldValue(rec, rec.Dir[i].Tag + QStringLiteral("1200a"));
        }
        // a cursor left anywhere by a caller must not lead outside the directory
        gintFieldCursor = int(size % 7) - 3;
        // Ranges are -3 to 3 and -2 to 2: size 12 gives 2 and 0.
        gintSubfieldPos = int(size % 5) - 2;
        GetDataFieldSubfield(rec, QStringLiteral("200a"));
        GetSubfieldValue(rec, QStringLiteral("4611001x"));
    }

    // Runs for rejected records too. Latin-1 keeps one character per byte.
    const QString text = QString::fromLatin1(bytes);
    ParseHexList(text);
    basLibCommon::RewriteMarcDumpSelect(QString::fromUtf8(bytes));
    // Arguments span -2 to 10 and -3 to 7, so negative ones occur.
    MidBytes(QString::fromUtf8(bytes), long(size % 13) - 2, int(size % 11) - 3);
    CutTermByBytes(QString::fromUtf8(bytes), int(size % 70));
    ConvertISBN(text.left(13));
    return 0;
}
