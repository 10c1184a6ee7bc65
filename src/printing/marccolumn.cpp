#include "printing/marccolumn.h"

#include "controls/flexgrid.h"
#include "platform/busycursor.h"
#include "printing/printpage.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcfield.h"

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

QString MarcValueOfRow(const QString &recNo, const MarcRefPair &refs)
{
    if (recNo.trimmed().isEmpty())
        return {};
    const basBMFunc::MarcRecord rec = basBMFunc::ReadMarcRecord(recNo);
    const int format = basBMFunc::GetMarcFormat(rec);
    basBMFunc::ResetFieldCursor();
    const QString ref = basBMFunc::TrimBlanks(format == 0 ? refs.cn : refs.us);
    if (ref.size() != 4 || !entriesInRange(rec, ref.left(3)))
        return {};
    return basBMFunc::TrimBlanks(basBMFunc::GetDataFieldSubfield(rec, ref));
}

void FillMarcColumn(FlexGrid *grd, int col)
{
    platform::BusyCursor wait;
    const QString content = grd->text(1, col);
    const MarcRefPair refs = SplitMarcContent(content);
    grd->setRedraw(FlexGrid::RedrawOff);
    const int rows = grd->rows();
    for (int g = 2; g < rows; ++g)
        grd->setText(g, col, MarcValueOfRow(grd->rowData(g).toString(), refs));
    if (!content.trimmed().startsWith(QLatin1Char('$')))
        grd->setText(1, col, QStringLiteral("$") + content);
    grd->setRedraw(FlexGrid::RedrawBuffered);
    if (grd->cols() > 1)
        grd->autoSize(1, grd->cols() - 1);
}

void PrintPage::subShowMarc(int col) { FillMarcColumn(grdOrder, col); }

}
