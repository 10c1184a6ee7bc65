// The record itself and what the library holds of it: call numbers, copies and their loan rates,
// copies still in acceptance, the tagged MARC text and the named fields.
#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "iteminfo/frmBookInfo.h"
#include "iteminfo/tabloaders.h"
#include "iteminfo/tabrules.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/marcfield.h"

#include <QHash>

#include <utility>

using controls::FlexGrid;
using namespace iteminfo::tabrules;

namespace iteminfo {

namespace {
QString recordLiteral(const frmBookInfo *w) { return basLibCommon::SqlStr(w->m_strMarcNo); }

// Runs one SELECT for a loader and leaves the statement and its return code in the shared gstrSql
// and gintRet. A failure has already been shown to the user when false comes back, so the loaders
// just return -1.
bool runSelect(const QString &sql, QueryResult &out)
{
    using namespace basLibCommon;
    gstrSql = sql;
    gintRet = DbSelect(gstrSql, out);
    if (gintRet < 0) {
        ShowDbError();
        return false;
    }
    return true;
}

QString yearVolume(const QString &year, const QString &volume) { return year + QLatin1Char('-') + volume; }

void alignLeft(FlexGrid *g)
{
    // Row 0 and column 0 are headings. Without at least one row and column beyond them the range
    // from cell 1, 1 would be empty, so nothing is set.
    if (g->rows() > 1 && g->cols() > 1)
        g->setCell(FlexGrid::CellAlignment, 1, 1, g->rows() - 1, g->cols() - 1, int(FlexGrid::LeftCenter));
}
}

// Adds one row to vsInfo for each call number of the record. The SELECT gives one line per copy,
// sorted by call number, so equal numbers stand together and can be counted in a single pass:
// lines A, A, B give a row A with 2 copies and a row B with 1. A call number without copies does
// not appear, because of the join. Returns the number of copies, not of rows, or 0 for none and -1
// after a failed statement.
int ShowPageBaseInfo(frmBookInfo *w)
{
    QueryResult res;
    if (!runSelect(QStringLiteral("SELECT call_no_lst.call_no, call_no_lst.circ_type_code, call_no_lst.lend_grd, "
                               "call_no_lst.cls_id, call_no_lst.year_circ_times, call_no_lst.total_circ_times, "
                               "call_no_lst.year_read_times, call_no_lst.total_read_times, call_no_lst.year_preg_times, "
                               "call_no_lst.total_preg_times, item.book_stat_code, item.book_lend_flag "
                               "FROM call_no_lst, item WHERE call_no_lst.marc_rec_no = ")
                    + recordLiteral(w) + QStringLiteral(" AND item.call_no = call_no_lst.call_no ORDER BY call_no_lst.call_no"),
                res))
        return -1;
    const int count = res.recordCount();
    if (count == 0)
        return 0;
    FlexGrid *g = w->vsInfo;
    g->setRedraw(FlexGrid::RedrawOff);
    qint64 copies = 0, onShelf = 0, lendable = 0, onLoan = 0;
    for (int r = 2; r < count + 2; ++r) {
        const QString state = res.text(r, 10);
        ++copies;
        onShelf += basCodeFunc::IsShelfStatCode(state) ? 1 : 0;
        lendable += state == QLatin1String("41") ? 1 : 0;
        onLoan += res.text(r, 11) == QLatin1String("1") ? 1 : 0;
        // The group goes on while the next line has the same call number. The bound on r + 1 comes
        // first, so the last line ends its group without reading beyond the result.
        if (r + 1 < count + 2 && res.text(r + 1, 0) == res.text(r, 0))
            continue;
        const int row = g->rows();
        g->setRows(row + 1);
        g->setText(row, 1, res.text(r, 0));
        g->setText(row, 2, basCodeFunc::GetCircTypeName(res.text(r, 1)));
        g->setText(row, 3, basCodeFunc::GetLendGrdRemark(res.text(r, 2)));
        g->setText(row, 4, basCodeFunc::GetClsName(res.text(r, 3)));
        g->setText(row, 5, QString::number(copies));
        g->setText(row, 6, QString::number(onShelf));
        g->setText(row, 7, QString::number(lendable));
        g->setText(row, 8, QString::number(onLoan));
        // Fields 4 to 9 go to columns 9 to 14, after the four counts. They belong to the call
        // number, not to the copy, so they are taken from the last line of the group and not added
        // up.
        for (int f = 4; f <= 9; ++f)
            g->setText(row, f + 5, res.text(r, f));
        // The next group must start from zero, or it would include the copies already written.
        copies = onShelf = lendable = onLoan = 0;
    }
    g->setRedraw(FlexGrid::RedrawBuffered);
    return count;
}

// Fills two grids from the same copies: vsItemInfo with a row per copy and vsInfo with a row per
// call number and location. Holdings come from indi_acct and loan figures from item, matched by
// prop_no. Both statements run before either grid is touched, so a failure leaves the grids as
// they were. Returns the number of copies.
int ShowPageCallNoInfo(frmBookInfo *w)
{
    QueryResult hold;
    QueryResult circ;
    const QString lit = recordLiteral(w);
    // Fields 8 and 14 to 17 repeat other columns and are not read. They hold places, so that
    // fields 9 to 13 and 18 to 20 have the same numbers as their grid columns. Adding or removing
    // a field here shifts the ones after it.
    if (!runSelect(QStringLiteral("SELECT indi_acct.call_no, indi_acct.prop_no, indi_acct.bar_code, indi_acct.dis_location, "
                               "indi_acct.cur_loca, indi_acct.year, indi_acct.vol_peri, indi_acct.book_stat_code, "
                               "indi_acct.book_stat_code, indi_acct.price, indi_acct.carrier_code, indi_acct.attachment, "
                               "indi_acct.SHELF_NO, indi_acct.in_date, indi_acct.price, indi_acct.price, "
                               "indi_acct.in_date, indi_acct.in_date, indi_acct.rec_flag_upt_date, indi_acct.resp_wkr, "
                               "indi_acct.remark FROM indi_acct WHERE indi_acct.marc_rec_no = ")
                    + lit + QStringLiteral(" ORDER BY indi_acct.call_no, indi_acct.dis_location"),
                hold))
        return -1;
    if (!runSelect(QStringLiteral("SELECT item.prop_no, item.location, item.book_lend_flag, item.year_circ_times, "
                               "item.total_circ_times, item.fst_use_date, item.last_use_date FROM item "
                               "WHERE item.marc_rec_no = ")
                    + lit,
                circ))
        return -1;
    const int count = hold.recordCount();
    if (count == 0)
        return 0;
    // The copy's circulation data by copy number; a copy without an item row has none.
    QHash<QString, int> itemRow;
    // If a copy number occurs twice, the later line replaces the earlier one.
    for (int r = 2; r < circ.recordCount() + 2; ++r)
        itemRow.insert(circ.text(r, 0), r);

    const bool highlight = w->copyFilterOn();
    const QString kind = w->currentKindCode();
    const QString search = w->copyFilterText();
    // The grid column that is compared with the search text: 2 holds the copy's prop_no and 3 its
    // bar code. 0 stands for a search by another kind, which highlights nothing.
    const int searchCol = kind == QLatin1String("92") ? 2 : kind == QLatin1String("93") ? 3 : 0;

    FlexGrid *items = w->vsItemInfo;
    items->setRedraw(FlexGrid::RedrawOff);
    items->setRows(count + 1);
    struct Circ {
        QString lendFlag;
        qint64 year = 0, total = 0;
    };
    // Keeps the loan figures of each copy for the second pass, which adds them up by group without
    // looking the copies up again.
    QVector<Circ> circOf(count);
    // Three counts run side by side: the first copy is n = 0, result row 2 and grid row 1.
    for (int n = 0; n < count; ++n) {
        const int r = n + 2;
        const int row = n + 1;
        const int ir = itemRow.value(hold.text(r, 1), -1);
        Circ &c = circOf[n];
        QString first, last;
        if (ir >= 0) {
            c.lendFlag = circ.text(ir, 2);
            c.year = qint64(circ.number(ir, 3));
            c.total = qint64(circ.number(ir, 4));
            first = circ.text(ir, 5);
            last = circ.text(ir, 6);
        }
        items->setText(row, 1, hold.text(r, 0));
        items->setText(row, 2, hold.text(r, 1));
        items->setText(row, 3, hold.text(r, 2));
        items->setText(row, 4, basCodeFunc::GetLocationName(hold.text(r, 3)));
        items->setText(row, 5, basCodeFunc::GetLocationName(hold.text(r, 4)));
        items->setText(row, 6, yearVolume(hold.text(r, 5), hold.text(r, 6)));
        items->setText(row, 7, basCodeFunc::GetBookStatName(hold.text(r, 7)));
        // A copy without an item row shows an empty loan state, while its two loan counts below
        // appear as 0 from the defaults of Circ.
        items->setText(row, 8, ir >= 0 ? basCodeFunc::GetLendStatName(c.lendFlag) : QString());
        items->setText(row, 9, hold.text(r, 9));
        items->setText(row, 10, basCodeFunc::GetCarrierName(hold.text(r, 10)));
        for (int f : {11, 12, 13})
            items->setText(row, f, hold.text(r, f));
        items->setText(row, 14, QString::number(c.year));
        items->setText(row, 15, QString::number(c.total));
        items->setText(row, 16, first);
        items->setText(row, 17, last);
        for (int f : {18, 19, 20})
            items->setText(row, f, hold.text(r, f));
        // The comparison is with the whole cell text, so a part of a number does not mark a row.
        if (highlight && searchCol > 0 && items->text(row, searchCol) == search)
            PaintText(items, row, 1, kBlue);
    }
    items->setText(0, 0, QString::number(count));
    alignLeft(items);
    items->setRedraw(FlexGrid::RedrawBuffered);

    FlexGrid *g = w->vsInfo;
    g->setRedraw(FlexGrid::RedrawOff);
    qint64 copies = 0, onShelf = 0, lendable = 0, onLoan = 0, yearLoans = 0, totalLoans = 0;
    for (int n = 0; n < count; ++n) {
        const int r = n + 2;
        const QString state = hold.text(r, 7);
        ++copies;
        onShelf += basCodeFunc::IsShelfStatCode(state) ? 1 : 0;
        lendable += state == QLatin1String("41") ? 1 : 0;
        onLoan += circOf[n].lendFlag == QLatin1String("1") ? 1 : 0;
        yearLoans += circOf[n].year;
        totalLoans += circOf[n].total;
        // A group ends when either the call number or the location changes, which matches the two
        // sort keys of the statement. Copies A/1, A/1, A/2 give two rows, with 2 copies and 1. If
        // the ORDER BY changed, the same pair could turn up in several rows.
        if (n + 1 < count && hold.text(r + 1, 0) == hold.text(r, 0) && hold.text(r + 1, 3) == hold.text(r, 3))
            continue;
        const int row = g->rows();
        g->setRows(row + 1);
        g->setText(row, 1, hold.text(r, 0));
        g->setText(row, 2, basCodeFunc::GetLocationName(hold.text(r, 3)));
        g->setText(row, 3, QString::number(copies));
        g->setText(row, 4, QString::number(onShelf));
        g->setText(row, 5, QString::number(lendable));
        g->setText(row, 6, QString::number(onLoan));
        g->setText(row, 7, QString::number(yearLoans));
        g->setText(row, 8, QString::number(totalLoans));
        // Both rates are given the copies on the shelf, not all copies of the group, as their
        // second figure.
        g->setText(row, 9, LoanRate(yearLoans, onShelf));
        g->setText(row, 10, LoanRate(totalLoans, onShelf));
        copies = onShelf = lendable = onLoan = yearLoans = totalLoans = 0;
    }
    g->setRedraw(FlexGrid::RedrawBuffered);
    return count;
}

int ShowPageArriInfo(frmBookInfo *w)
{
    using basLibCommon::SqlStr;
    QString states;
    // The first code opens a bracket after AND and the others follow with OR; the bracket is
    // closed where the statement is put together below. Without it the OR parts would escape the
    // marc_rec_no condition and bring in copies of other records.
    for (const char *s : {"11", "12", "13", "14", "17"})
        states += (states.isEmpty() ? QStringLiteral("    AND (item.book_stat_code = ") : QStringLiteral("    OR item.book_stat_code = "))
                  + SqlStr(QString::fromLatin1(s));
    Fill fill;
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        const QString values[] = {res.text(rec, 0),
                                  res.text(rec, 1),
                                  res.text(rec, 2),
                                  basCodeFunc::GetLocationName(res.text(rec, 3)),
                                  yearVolume(res.text(rec, 4), res.text(rec, 5)),
                                  basCodeFunc::GetBookStatName(res.text(rec, 6)),
                                  QString(),
                                  res.text(rec, 8),
                                  basCodeFunc::GetCarrierName(res.text(rec, 9)),
                                  QString(),
                                  res.text(rec, 10),
                                  res.text(rec, 11),
                                  res.text(rec, 12),
                                  res.text(rec, 13)};
        // values[0] belongs to column 1. The empty entries keep columns 7 and 10 blank, so from
        // column 11 on the field number is one lower than the column. The second bound keeps a
        // narrower grid from being written past its last column.
        for (int c = 1; c <= 14 && c < g->cols(); ++c)
            g->setText(row, c, values[c - 1]);
    };
    return FillGrid(w->vsInfo,
                    QStringLiteral("SELECT item.call_no, item.prop_no, item.bar_code, item.location, item.year, "
                                   "item.vol_peri, item.book_stat_code, item.book_lend_flag, item.price, "
                                   "item.carrier_code, item.attachment, item.in_date, item.rec_flag_upt_date, "
                                   "item.resp_wkr FROM item WHERE item.marc_rec_no = ")
                        + recordLiteral(w) + states + QStringLiteral(") ORDER BY item.call_no, item.location"),
                    fill);
}

// Returns how many characters the first piece of a long text takes, or -1 if the text needs no
// break. Characters above code 255 count as 2 and others as 1. The width is tested before the
// current character is added, and that character still goes into the piece: 1500 narrow characters
// break after 1001, 600 wide ones after 501, while exactly 1000 narrow ones stay whole.
int FindWrapPos(const QString &text)
{
    const int len = int(text.size());
    int w = 0;
    for (int p = 1; p <= len; ++p) {
        if (w + 1 > 1000) {
            // The piece ends after a whole character, never between the halves of a pair.
            if (text.at(p - 1).isHighSurrogate() && p < len)
                ++p;
            return p >= len ? len : p;
        }
        if (p == len)
            return -1;
        const QChar ch = text.at(p - 1);
        // The high half of a surrogate pair already counts 2, so the low half adds nothing and the
        // pair is as wide as one wide character.
        w += ch.isLowSurrogate() ? 0 : ch.unicode() > 255 ? 2 : 1;
    }
    return -1;
}

// Writes the record as text, one line for each directory entry that has a tag, with long fields
// continued on indented lines. The fields are fetched in directory order.
QString MarcText(const basBMFunc::MarcRecord &rec, QChar delimiter)
{
    using namespace basBMFunc;
    static const QString kCrLf = QStringLiteral("\r\n");
    static const QString kIndent(7, QLatin1Char(' '));
    QString out;
    // The field cursor is kept outside this function, so a position left by an earlier reader
    // would otherwise carry over into this record.
    ResetFieldCursor();
    // Stops at the smaller of the two counts, so a DirCount larger than the list does not lead
    // past its end.
    for (int i = 0; i < rec.DirCount && i < rec.Dir.size(); ++i) {
        const QString tag = rec.Dir[i].Tag;
        // The test for an empty tag comes first, which makes tag.at(0) valid in the second test.
        if (tag.trimmed().isEmpty() || tag.at(0).isNull())
            continue;
        const QString content = GetNextField(rec, tag);
        QString prefix;
        QString text;
        // Tags up to 009 are MARC control fields, which have no indicators. Their tag is padded
        // with four blanks; the others show the tag, a blank, two indicators and a blank. Both
        // prefixes are 7 wide for a three-character tag, the same as kIndent, so continued lines
        // fall under the text.
        if (tag <= QLatin1String("009")) {
            prefix = tag + QStringLiteral("    ");
            text = content;
        } else {
            prefix = tag + QLatin1Char(' ') + content.left(2) + QLatin1Char(' ');
            text = content.mid(2);
        }
        QString line = prefix;
        // Each turn writes one full piece and cuts it off. A break position is at least 1, so the
        // text gets shorter every time and the loop ends.
        for (int at = FindWrapPos(text); at != -1; at = FindWrapPos(text)) {
            out += line + text.left(at) + kCrLf;
            text = text.mid(at);
            line = kIndent;
        }
        out += line + text + kCrLf;
    }
    // Character 31 is the MARC subfield delimiter and has no visible form of its own. One pass at
    // the end replaces it in all the lines.
    out.replace(QChar(31), delimiter);
    return out;
}

// Puts the whole text into the single cell 1, 1. Returns 0 only when the grid lacks that cell; a
// record without fields still counts as 1, with an empty text.
int ShowPageMarcInfo(frmBookInfo *w)
{
    FlexGrid *t = w->txtMarc;
    if (t->rows() < 2 || t->cols() < 2)
        return 0;
    t->setText(1, 1, QString());
    const basBMFunc::MarcRecord rec = basBMFunc::ReadMarcRecord(w->m_strMarcNo);
    t->setText(1, 1, MarcText(rec, QChar(basZE1Main::gintBmSubIdRep)));
    t->setCell(FlexGrid::CellFontSize, 1, 1, 1, 1, 12);
    return 1;
}

int ShowPageSimple(frmBookInfo *w)
{
    using namespace basBMFunc;
    BuildMarcInfoList(ReadMarcRecord(w->m_strMarcNo));
    // Entry 0 of the list is left out. If nothing else remains, one blank pair stands in, so the
    // tab gets at least one row and the result is at least 1.
    QVector<MarcInfoLine> pairs = gudtMarcInfoList.mid(1);
    if (pairs.isEmpty())
        pairs.append(MarcInfoLine{});
    FlexGrid *g = w->vsInfo;
    g->setRedraw(FlexGrid::RedrawOff);
    g->setColWidth(1, 2500);
    // Column 2 takes the width that is left, in twips. A grid of 9000 with a first column of 300
    // gives 9000 - 300 - 2500 - 150 = 6050; in a very narrow grid qMax stops the width at 0.
    g->setColWidth(2, qMax(0, controls::pxToTwips(g->width()) - g->colWidth(0) - g->colWidth(1) - 150));
    g->setFontSize(12);
    for (const MarcInfoLine &pair : pairs) {
        const int row = g->rows();
        g->setRows(row + 1);
        g->setText(row, 1, pair.Caption + QStringLiteral("：  "));
        g->setText(row, 2, pair.Value);
    }
    g->autoSize(1, g->cols() - 1);
    g->setRedraw(FlexGrid::RedrawBuffered);
    return int(pairs.size());
}

// Finds the function that fills a tab by its key, which must match exactly, including case. An
// unknown key gives an empty loader, so the caller has to test it before the call.
TabLoader ItemTabLoader(const QString &key)
{
    static const std::pair<const char *, int (*)(frmBookInfo *)> loaders[] = {
        {"BaseInfo", ShowPageBaseInfo},
        {"CallNoInfo", ShowPageCallNoInfo},
        {"ArriInfo", ShowPageArriInfo},
        {"MarcInfo", ShowPageMarcInfo},
        {"Simple", ShowPageSimple},
        {"LendInfo", ShowPageLendInfo},
        {"LendHistory", ShowPageLendHistory},
        {"LendHistoryBak", ShowPageLendHistoryBak},
        {"PregInfo", ShowPagePregInfo},
        {"PregArri", ShowPagePregArri},
        {"ReleInfo", ShowPageReleInfo},
        {"ReleArri", ShowPageReleArri},
        {"Transport", ShowPageTransport},
        {"LostInfo", ShowPageLostInfo},
        {"VoltInfo", ShowPageVoltInfo},
        {"OperateInfo", ShowPageOperateInfo},
        {"AdjustInfo", ShowPageAdjustInfo},
        {"ExceedInfo", ShowPageExceedInfo},
    };
    for (const auto &[name, loader] : loaders)
        if (key == QLatin1String(name))
            return loader;
    return {};
}
}
