#include "printing/marccolumn.h"

#include "controls/flexgrid.h"
#include "platform/busycursor.h"
#include "printing/printpage.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcfield.h"

#include <QHash>
#include <QSet>

namespace printing {

using controls::FlexGrid;

QString MarcPairText(const QString &cn, const QString &us)
{
    return cn + QLatin1Char(';') + us + QLatin1Char('.');
}

MarcRefPair SplitMarcContent(const QString &content)
{
    const QString s = content.trimmed();
    MarcRefPair p;
    const qsizetype dollar = s.indexOf(QLatin1Char('$'));
    if (dollar >= 0) {
        const qsizetype semi = s.indexOf(QLatin1Char(';'), dollar + 1);
        p.cn = semi < 0 ? s.mid(dollar + 1) : s.mid(dollar + 1, semi - dollar - 1);
    }
    const qsizetype semi = s.indexOf(QLatin1Char(';'));
    if (semi >= 0) {
        const qsizetype dot = s.indexOf(QLatin1Char('.'), semi + 1);
        p.us = dot < 0 ? s.mid(semi + 1) : s.mid(semi + 1, dot - semi - 1);
    }
    return p;
}

namespace {
// The library hands a directory entry that points outside the record text to the error reporter,
// which also takes the hourglass away in the middle of a long column; a report cell is only left
// empty, so such a record is not searched for that tag at all.
bool entriesInRange(const basBMFunc::MarcRecord &rec, const QString &tag)
{
    const int n = qMin<int>(rec.DirCount, int(rec.Dir.size()));
    for (int i = 0; i < n; ++i) {
        const basBMFunc::MarcDirEntry &e = rec.Dir.at(i);
        if (e.Tag == tag && (e.Length < 1 || e.Start < 0 || e.Start + e.Length - 1 > rec.Text.size()))
            return false;
    }
    return true;
}
}

namespace {
// The reference the record's type reads by; empty when it is no reference.
QString refFor(const basBMFunc::MarcRecord &rec, const MarcRefPair &refs)
{
    const QString ref = basBMFunc::TrimBlanks(basBMFunc::GetMarcFormat(rec) == 0 ? refs.cn : refs.us);
    return ref.size() == 4 ? ref : QString();
}

bool anyReference(const MarcRefPair &refs)
{
    return basBMFunc::TrimBlanks(refs.cn).size() == 4 || basBMFunc::TrimBlanks(refs.us).size() == 4;
}

QString valueIn(const basBMFunc::MarcRecord &rec, const MarcRefPair &refs)
{
    basBMFunc::ResetFieldCursor();
    const QString ref = refFor(rec, refs);
    if (ref.isEmpty() || !entriesInRange(rec, ref.left(3)))
        return {};
    return basBMFunc::TrimBlanks(basBMFunc::GetDataFieldSubfield(rec, ref));
}
}

QString MarcValueOfRow(const QString &recNo, const MarcRefPair &refs)
{
    if (recNo.trimmed().isEmpty() || !anyReference(refs))
        return {};
    return valueIn(basBMFunc::ReadMarcRecord(recNo), refs);
}

QStringList MarcValuesOfRows(const QStringList &recNos, const MarcRefPair &refs)
{
    QStringList values;
    values.reserve(recNos.size());
    if (!anyReference(refs)) {
        for (qsizetype i = 0; i < recNos.size(); ++i)
            values << QString();
        return values;
    }
    QStringList wanted;
    QSet<QString> seen;
    for (const QString &no : recNos)
        if (!no.trimmed().isEmpty() && !seen.contains(no)) {
            seen.insert(no);
            wanted << no;
        }
    // a failure the caller met before the column is still the caller's to report
    const basLibCommon::DbErrorState pending = basLibCommon::gudtDbError;
    bool failed = false;
    const QHash<QString, basBMFunc::MarcRecord> records = basBMFunc::ReadMarcRecords(wanted, &failed);
    QHash<QString, QString> valueOf;
    for (const QString &no : std::as_const(wanted)) {
        // what the batch leaves out (texts stored short, no header row) is read alone; after a failed
        // read the others would fail the same way, a round trip each
        const auto found = records.constFind(no);
        if (found != records.cend())
            valueOf.insert(no, valueIn(*found, refs));
        else if (!failed)
            valueOf.insert(no, valueIn(basBMFunc::ReadMarcRecord(no, &failed), refs));
    }
    // the column shows no message: its cells stay empty and its own failure is not left for the next report
    if (failed)
        basLibCommon::gudtDbError = pending;
    for (const QString &no : recNos)
        values << valueOf.value(no);
    return values;
}

void FillMarcColumn(FlexGrid *grd, int col)
{
    platform::BusyCursor wait;
    const QString content = grd->text(1, col);
    const MarcRefPair refs = SplitMarcContent(content);
    grd->setRedraw(FlexGrid::RedrawOff);
    const int rows = grd->rows();
    QStringList keys;
    for (int g = 2; g < rows; ++g)
        keys << grd->rowData(g).toString();
    const QStringList values = MarcValuesOfRows(keys, refs);
    for (int g = 2; g < rows; ++g)
        grd->setText(g, col, values.value(g - 2));
    if (!content.trimmed().startsWith(QLatin1Char('$')))
        grd->setText(1, col, QStringLiteral("$") + content);
    grd->setRedraw(FlexGrid::RedrawBuffered);
    if (grd->cols() > 1)
        grd->autoSize(1, grd->cols() - 1);
}

void PrintPage::subShowMarc(int col) { FillMarcColumn(grdOrder, col); }

}
