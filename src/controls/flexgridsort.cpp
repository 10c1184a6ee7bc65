// Sorting and the grid's own save and load.

#include "controls/flexgrid_p.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringEncoder>
#include <algorithm>
#include <iterator>

namespace controls {

namespace {

// Sort key of one cell: numbers before texts, numbers by value, texts by their GBK bytes (the
// order the desk's code page gives Chinese texts).
struct SortKey {
    // True once the trimmed text has parsed as a number; the bytes then stay empty and only the
    // value is compared.
    bool number = false;
    double value = 0;
    QByteArray bytes;
};

// Works out how one cell sorts. " 12 " becomes the number 12, while "12a" and "1,234" do not parse
// and sort as texts. With textOnly set the parse is skipped, so "12" is a text too. An empty cell
// gets empty bytes: after the numbers, ahead of the other texts.
SortKey makeKey(const QString& text, bool textOnly)
{
    SortKey k;
    if (!textOnly) {
        const QString t = text.trimmed();
        if (!t.isEmpty())
            k.value = t.toDouble(&k.number);
    }
    if (!k.number) {
        QStringEncoder gbk("GBK");
        // The text goes in untrimmed, so leading blanks count in the order although the number
        // test ignores them.
        k.bytes = gbk.encode(text);
    }
    return k;
}

// Gives -1, 0 or 1, so sort() can turn the order round by changing the sign. That also turns round
// the numbers-before-texts rule: in a descending column the texts come first.
int compareKeys(const SortKey& a, const SortKey& b)
{
    if (a.number != b.number)
        return a.number ? -1 : 1;
    if (a.number)
        return a.value < b.value ? -1 : a.value > b.value ? 1 : 0;
    // Bytes compare as unsigned values, so the two-byte Chinese characters come after plain ASCII.
    return a.bytes < b.bytes ? -1 : b.bytes < a.bytes ? 1 : 0;
}

} // namespace

FlexGrid::SortOrder FlexGrid::colSort(int c) const
{
    checkCol(c);
    return SortOrder(m_cols[c].sort);
}

// Only records the order; no row moves until sort() runs.
void FlexGrid::setColSort(int c, SortOrder s)
{
    checkCol(c);
    m_cols[c].sort = s;
}

// Sorts the rows below the fixed ones by the columns from m_col to m_colSel, the leftmost being
// the first key. Columns marked SortNone are skipped. With m_col 3 and m_colSel 1 the keys are
// columns 1, 2 and 3, as far as they have an order.
void FlexGrid::sort()
{
    // Without a current column there is nothing to sort by, and the signal at the end could not
    // index m_cols; it is not emitted then.
    if (m_col < 0)
        return;
    // The two ends may lie either way round, and a negative m_colSel stands for the current column
    // alone.
    const int c1 = qMin(m_col, m_colSel < 0 ? m_col : m_colSel);
    const int c2 = qMax(m_col, m_colSel < 0 ? m_col : m_colSel);
    QVector<int> keyCols;
    for (int c = c1; c <= c2; ++c)
        if (m_cols[c].sort != SortNone)
            keyCols.push_back(c);
    const int first = m_fixedRows;
    if (!keyCols.isEmpty() && first < rows()) {
        // A row's keys, in the order of keyCols, with the row number it had before the sort. The
        // rows themselves stay put until the whole order is known.
        struct Item {
            QVector<SortKey> keys;
            int index;
        };
        QVector<Item> items;
        // Keys are made once per row, so the comparisons neither parse nor encode text again.
        for (int r = first; r < rows(); ++r) {
            Item it{{}, r};
            // In a TypeText column "10" sorts before "9", by bytes; in other columns 9 comes
            // before 10.
            for (int c : keyCols)
                it.keys.push_back(makeKey(cellAt(r, c).text, m_cols[c].dataType == TypeText));
            items.push_back(std::move(it));
        }
        // Stable, so rows equal in all keys keep their present order: sorting by one column and
        // then by another leaves ties in the second ordered by the first.
        std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
            for (int k = 0; k < keyCols.size(); ++k) {
                int cmp = compareKeys(a.keys[k], b.keys[k]);
                if (m_cols[keyCols[k]].sort == SortDescending)
                    cmp = -cmp;
                // The first key that differs decides; later columns only break ties.
                if (cmp != 0)
                    return cmp < 0;
            }
            // Equal rows must compare as not less, or the ordering would be invalid for the sort.
            return false;
        });
        // The fixed rows keep their places at the top.
        QVector<Row> sorted = m_rows.mid(0, first);
        sorted.reserve(rows());
        // Cells lie row after row in one array, so row r starts at r times the column count. They
        // must be rearranged exactly as the rows are.
        QVector<Cell> cells;
        cells.reserve(m_cells.size());
        const qsizetype n = cols();
        // Cells are moved, not copied: from here until m_cells is replaced the old array holds
        // emptied cells, and nothing may read a cell through it.
        std::move(m_cells.begin(), m_cells.begin() + first * n, std::back_inserter(cells));
        // Read once before the loop, because foundRowMoved() changes it. If the found row went
        // from 5 to 2, a live value would match again when old row 2 came up, and the mark would
        // follow the wrong row.
        const int found = m_view->foundRow();
        for (const Item& it : items) {
            // The size before the push is the row's new number: with one fixed row, the third
            // sorted item lands in row 3. A found cell in the fixed rows stays where it is.
            if (it.index == found && found >= first)
                m_view->foundRowMoved(int(sorted.size()));
            sorted.push_back(m_rows[it.index]);
            const auto from = m_cells.begin() + it.index * n;
            std::move(from, from + n, std::back_inserter(cells));
        }
        m_rows = sorted;
        m_cells = std::move(cells);
        // Called only when rows and cells agree again.
        structureChanged();
    }
    // Also emitted when no column had an order and no row moved. It reports the current column,
    // even if others served as keys.
    emit afterSort(m_col, m_cols[m_col].sort);
}

// Narrows the column selection to c first, since sort() would otherwise take keys from every
// ordered column in the old range. With SortNone no row moves, but afterSort is still emitted.
void FlexGrid::sortByColumn(int c, SortOrder order)
{
    checkCol(c);
    m_col = m_colSel = c;
    m_cols[c].sort = order;
    applySelectionToView();
    sort();
}

// A handler of beforeSort can stop the sort by setting cancel, which is read as soon as the emit
// returns, so the handler must run directly and not queued.
void FlexGrid::headerClicked(int c)
{
    bool cancel = false;
    emit beforeSort(c, cancel);
    if (cancel)
        return;
    // An ascending column turns descending; an unsorted or descending one turns ascending.
    sortByColumn(c, m_cols[c].sort == SortAscending ? SortDescending : SortAscending);
}

// ---- save and load -----------------------------------------------------------------------------

namespace {

// loadGrid() refuses a file with another name here, so changing it shuts out the files already
// saved.
const char* const formatName = "zovi-flexgrid";
// loadGrid() takes this version and lower ones; a missing version reads as 0 and passes. Raise it
// when earlier readers must refuse the new layout.
constexpr int formatVersion = 1;

// JSON keeps fewer types than QVariant: a date, for one, comes back from a load as a string.
QJsonValue variantToJson(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue::Null;
    return QJsonValue::fromVariant(v);
}

} // namespace

// Grid settings and columns are written in both modes, the rows and the columns' data only with
// SaveAll. Each key must match the one fromJson() reads, as a mismatch there falls back silently
// to a default or the current value.
QJsonObject FlexGrid::toJson(SaveWhat what) const
{
    QJsonObject o;
    o[QStringLiteral("format")] = QLatin1String(formatName);
    o[QStringLiteral("version")] = formatVersion;
    // loadGrid() reads this to tell whether the file has rows to load.
    o[QStringLiteral("what")] = what == SaveAll ? QStringLiteral("all") : QStringLiteral("format");
    QJsonObject g;
    g[QStringLiteral("fixedRows")] = m_fixedRows;
    g[QStringLiteral("fixedCols")] = m_fixedCols;
    // Colours travel as 64-bit integers and are read with toInteger(), so a value beyond the range
    // of int is not lost on the way.
    g[QStringLiteral("backColor")] = qint64(m_backColor);
    g[QStringLiteral("backColorFixed")] = qint64(m_backColorFixed);
    g[QStringLiteral("foreColor")] = qint64(m_foreColor);
    g[QStringLiteral("foreColorFixed")] = qint64(m_foreColorFixed);
    g[QStringLiteral("backColorBkg")] = qint64(m_backColorBkg);
    g[QStringLiteral("sheetBorder")] = qint64(m_sheetBorder);
    g[QStringLiteral("gridColor")] = qint64(m_gridColor);
    g[QStringLiteral("gridColorFixed")] = qint64(m_gridColorFixed);
    g[QStringLiteral("gridLines")] = int(m_gridLines);
    g[QStringLiteral("gridLinesFixed")] = int(m_gridLinesFixed);
    g[QStringLiteral("gridLineWidth")] = m_gridLineWidth;
    g[QStringLiteral("textStyle")] = int(m_textStyle);
    g[QStringLiteral("textStyleFixed")] = int(m_textStyleFixed);
    g[QStringLiteral("wordWrap")] = m_wordWrap;
    g[QStringLiteral("mergeCells")] = m_mergeCells;
    g[QStringLiteral("fontName")] = font().family();
    // This is -1 for a font sized in pixels; fromJson() takes only sizes above 0 and then keeps
    // its own.
    g[QStringLiteral("fontSize")] = font().pointSizeF();
    g[QStringLiteral("fontBold")] = font().bold();
    o[QStringLiteral("grid")] = g;

    QJsonArray columns;
    // Column fitting may still be waiting for the layout; it has to be done before the widths are
    // read.
    fitColsNow();
    for (const Column& c : m_cols) {
        QJsonObject jc;
        jc[QStringLiteral("width")] = c.width;
        jc[QStringLiteral("hidden")] = c.hidden;
        jc[QStringLiteral("align")] = c.align;
        jc[QStringLiteral("sort")] = c.sort;
        jc[QStringLiteral("dataType")] = c.dataType;
        jc[QStringLiteral("comboList")] = c.comboList;
        jc[QStringLiteral("merge")] = c.merge;
        if (what == SaveAll)
            jc[QStringLiteral("data")] = c.data;
        columns.append(jc);
    }
    o[QStringLiteral("columns")] = columns;
    if (what != SaveAll)
        return o;

    QJsonArray rowsJson;
    for (int i = 0; i < rows(); ++i) {
        const Row& r = m_rows[i];
        QJsonObject jr;
        jr[QStringLiteral("height")] = r.height;
        jr[QStringLiteral("hidden")] = r.hidden;
        jr[QStringLiteral("merge")] = r.merge;
        jr[QStringLiteral("data")] = variantToJson(r.data);
        QJsonArray cells;
        for (int c = 0; c < cols(); ++c) {
            const Cell& cell = cellAt(i, c);
            QJsonObject jc;
            // Empty texts and unset format fields are left out to keep the file small; on loading,
            // a missing key gives an empty text or an unset field again.
            if (!cell.text.isEmpty()) jc[QStringLiteral("text")] = cell.text;
            if (cell.data().isValid()) jc[QStringLiteral("data")] = variantToJson(cell.data());
            const Format& f = *cell.fmt;
            if (f.back) jc[QStringLiteral("back")] = qint64(*f.back);
            if (f.fore) jc[QStringLiteral("fore")] = qint64(*f.fore);
            if (f.fontSize) jc[QStringLiteral("fontSize")] = *f.fontSize;
            if (f.bold) jc[QStringLiteral("bold")] = *f.bold;
            if (f.fontName) jc[QStringLiteral("fontName")] = *f.fontName;
            if (f.italic) jc[QStringLiteral("italic")] = *f.italic;
            if (f.underline) jc[QStringLiteral("underline")] = *f.underline;
            if (f.strikeOut) jc[QStringLiteral("strikeOut")] = *f.strikeOut;
            if (f.align) jc[QStringLiteral("align")] = *f.align;
            if (f.textStyle) jc[QStringLiteral("textStyle")] = *f.textStyle;
            if (f.borderBottomWidth) jc[QStringLiteral("borderBottomWidth")] = *f.borderBottomWidth;
            if (f.borderBottomColor) jc[QStringLiteral("borderBottomColor")] = qint64(*f.borderBottomColor);
            cells.append(jc);
        }
        jr[QStringLiteral("cells")] = cells;
        rowsJson.append(jr);
    }
    o[QStringLiteral("rows")] = rowsJson;
    return o;
}

// Grid settings missing from the object keep their current values, whereas missing column settings
// go back to defaults. With SaveAll the rows, columns and cells are replaced; otherwise they stay,
// and so do the fixed row and column counts.
void FlexGrid::fromJson(const QJsonObject& o, SaveWhat what)
{
    const QJsonObject g = o.value(QStringLiteral("grid")).toObject();
    auto colour = [&](const char* key, VbColor& member) {
        if (g.contains(QLatin1String(key)))
            member = VbColor(g.value(QLatin1String(key)).toInteger());
    };
    colour("backColor", m_backColor);
    colour("backColorFixed", m_backColorFixed);
    colour("foreColor", m_foreColor);
    colour("foreColorFixed", m_foreColorFixed);
    colour("backColorBkg", m_backColorBkg);
    colour("sheetBorder", m_sheetBorder);
    colour("gridColor", m_gridColor);
    colour("gridColorFixed", m_gridColorFixed);
    m_gridLines = Lines(g.value(QStringLiteral("gridLines")).toInt(m_gridLines));
    m_gridLinesFixed = Lines(g.value(QStringLiteral("gridLinesFixed")).toInt(m_gridLinesFixed));
    m_gridLineWidth = g.value(QStringLiteral("gridLineWidth")).toInt(m_gridLineWidth);
    m_textStyle = TextStyle(g.value(QStringLiteral("textStyle")).toInt(m_textStyle));
    m_textStyleFixed = TextStyle(g.value(QStringLiteral("textStyleFixed")).toInt(m_textStyleFixed));
    m_wordWrap = g.value(QStringLiteral("wordWrap")).toBool(m_wordWrap);
    m_mergeCells = g.value(QStringLiteral("mergeCells")).toInt(m_mergeCells);
    QFont f = font();
    f.setFamily(g.value(QStringLiteral("fontName")).toString(f.family()));
    if (g.value(QStringLiteral("fontSize")).toDouble() > 0)
        f.setPointSizeF(g.value(QStringLiteral("fontSize")).toDouble());
    f.setBold(g.value(QStringLiteral("fontBold")).toBool(f.bold()));
    setFont(f);

    const QJsonArray columns = o.value(QStringLiteral("columns")).toArray();
    if (what == SaveAll) {
        const QJsonArray rowsJson = o.value(QStringLiteral("rows")).toArray();
        m_cols = QVector<Column>(columns.size());
        m_rows.clear();
        m_cells.clear();
        // Room for every cell is made up front, so a row with too few saved cells ends in default
        // ones and rowCells below stays valid throughout the loop.
        m_cells.resize(qsizetype(rowsJson.size()) * columns.size());
        for (const QJsonValue& v : rowsJson) {
            const QJsonObject jr = v.toObject();
            Row r;
            // The row is appended only at the end of the pass, so the size is its number: with 4
            // columns and two rows read, this one starts at cell 8.
            Cell* rowCells = m_cells.data() + qsizetype(m_rows.size()) * columns.size();
            r.height = jr.value(QStringLiteral("height")).toInt(-1);
            r.hidden = jr.value(QStringLiteral("hidden")).toBool();
            r.merge = jr.value(QStringLiteral("merge")).toBool();
            r.data = jr.value(QStringLiteral("data")).toVariant();
            const QJsonArray cells = jr.value(QStringLiteral("cells")).toArray();
            // Saved cells beyond the column count are ignored; they would run into the next row.
            for (int c = 0; c < cells.size() && c < columns.size(); ++c) {
                const QJsonObject jc = cells[c].toObject();
                Cell& cell = rowCells[c];
                cell.text = jc.value(QStringLiteral("text")).toString();
                if (jc.contains(QStringLiteral("data"))) cell.madeAside().data = jc.value(QStringLiteral("data")).toVariant();
                // Starts with nothing set, so only the fields found in the file override the
                // cell's look.
                Format fm;
                if (jc.contains(QStringLiteral("back"))) fm.back = VbColor(jc.value(QStringLiteral("back")).toInteger());
                if (jc.contains(QStringLiteral("fore"))) fm.fore = VbColor(jc.value(QStringLiteral("fore")).toInteger());
                if (jc.contains(QStringLiteral("fontSize"))) fm.fontSize = jc.value(QStringLiteral("fontSize")).toDouble();
                if (jc.contains(QStringLiteral("bold"))) fm.bold = jc.value(QStringLiteral("bold")).toBool();
                if (jc.contains(QStringLiteral("fontName"))) fm.fontName = jc.value(QStringLiteral("fontName")).toString();
                if (jc.contains(QStringLiteral("italic"))) fm.italic = jc.value(QStringLiteral("italic")).toBool();
                if (jc.contains(QStringLiteral("underline"))) fm.underline = jc.value(QStringLiteral("underline")).toBool();
                if (jc.contains(QStringLiteral("strikeOut"))) fm.strikeOut = jc.value(QStringLiteral("strikeOut")).toBool();
                if (jc.contains(QStringLiteral("align"))) fm.align = jc.value(QStringLiteral("align")).toInt();
                if (jc.contains(QStringLiteral("textStyle"))) fm.textStyle = jc.value(QStringLiteral("textStyle")).toInt();
                if (jc.contains(QStringLiteral("borderBottomWidth"))) fm.borderBottomWidth = jc.value(QStringLiteral("borderBottomWidth")).toInt();
                if (jc.contains(QStringLiteral("borderBottomColor"))) fm.borderBottomColor = VbColor(jc.value(QStringLiteral("borderBottomColor")).toInteger());
                cell.fmt.set(fm);
            }
            m_rows.push_back(r);
        }
        // Never more fixed rows than rows loaded, since sort() copies that many from the front.
        m_fixedRows = qMin(g.value(QStringLiteral("fixedRows")).toInt(), rows());
        m_fixedCols = qMin(g.value(QStringLiteral("fixedCols")).toInt(), cols());
        // The selection starts at the first cell that is not fixed. If all rows or all columns are
        // fixed it is -1, which sort() takes as no current column.
        m_row = m_rowSel = rows() > m_fixedRows ? m_fixedRows : -1;
        m_col = m_colSel = cols() > m_fixedCols ? m_fixedCols : -1;
    }
    // the formatting of the columns applies to as many columns as both layouts have
    for (int c = 0; c < columns.size() && c < cols(); ++c) {
        const QJsonObject jc = columns[c].toObject();
        Column& col = m_cols[c];
        col.width = jc.value(QStringLiteral("width")).toInt(-1);
        col.hidden = jc.value(QStringLiteral("hidden")).toBool();
        col.align = jc.value(QStringLiteral("align")).toInt(General);
        col.sort = jc.value(QStringLiteral("sort")).toInt(SortNone);
        col.dataType = jc.value(QStringLiteral("dataType")).toInt(TypeDefault);
        col.comboList = jc.value(QStringLiteral("comboList")).toString();
        col.merge = jc.value(QStringLiteral("merge")).toBool();
        if (what == SaveAll)
            col.data = jc.value(QStringLiteral("data")).toString();
    }
    structureChanged();
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
// leaves the earlier file as it was.
bool FlexGrid::saveGrid(const QString& path, SaveWhat what) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(toJson(what)).toJson(QJsonDocument::Compact);
    // a full disk shows only when the buffered bytes reach it; the commit would keep a cut file
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    return file.commit();
}

// All checks come before fromJson(), so a false return leaves the grid unchanged. Broken JSON
// gives an empty object, whose missing format name fails the check.
bool FlexGrid::loadGrid(const QString& path, SaveWhat what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != QLatin1String(formatName)
        || o.value(QStringLiteral("version")).toInt() > formatVersion)
        return false;
    // a file saved with formatting only has no data to load
    if (what == SaveAll && o.value(QStringLiteral("what")).toString() != QLatin1String("all"))
        what = SaveFormat;
    // Asking for SaveFormat on a full file is fine: its rows are passed over.
    fromJson(o, what);
    return true;
}

} // namespace controls
