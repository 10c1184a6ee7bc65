/*
 * Gives the item window's tabs their shared cell formatting, code texts and grid filling. A tab
 * passes a statement and a Fill to FillGrid, which writes the raw fields and then lets the tab's
 * rule rework the row, for instance with the cell and paint helpers here. FillGrid works through
 * the shared gstrSql, gintRet and gvarResult and leaves its own result in gvarResult for the
 * caller.
 */
#include "iteminfo/tabrules.h"

#include "controls/flexgrid.h"
#include "iteminfo/frmBookInfo.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/likepattern.h"

using controls::FlexGrid;

namespace iteminfo::tabrules {

// Meant to run once per text: a second pass would insert another blank. An empty text becomes a
// single blank.
QString WithBlank(const QString &text) { return text.left(10) + QLatin1Char(' ') + text.mid(10); }

void BlankCell(FlexGrid *g, int row, int col) { g->setText(row, col, WithBlank(g->text(row, col))); }

void LocationCell(FlexGrid *g, int row, int col)
{
    g->setText(row, col, basCodeFunc::GetLocationName(g->text(row, col)));
}

// The column check skips grids that end before fromCol, where the range would run backwards.
void PaintText(FlexGrid *g, int row, int fromCol, controls::VbColor colour)
{
    if (g->cols() > fromCol)
        g->setCell(FlexGrid::CellForeColor, row, fromCol, row, g->cols() - 1, colour);
}

void PaintBack(FlexGrid *g, int row, int fromCol, controls::VbColor colour)
{
    if (g->cols() > fromCol)
        g->setCell(FlexGrid::CellBackColor, row, fromCol, row, g->cols() - 1, colour);
}

QString CodeText(const QString &code, std::initializer_list<const char *> pairs, const QString &fallback)
{
    // Testing it + 1 as well stops the loop before a last code that has no text.
    for (auto it = pairs.begin(); it != pairs.end() && it + 1 != pairs.end(); it += 2) {
        if (code == QLatin1String(*it))
            return QString::fromUtf8(*(it + 1));
    }
    return fallback;
}

QString VoltDealText(const QString &flag, const QString &fallback)
{
    return CodeText(flag, {"0", "已处理", "1", "停借", "2", "交款", "3", "交款并停借", "4", "预约到书过期", "5", "委托到书过期",
                           "6", "停止预约", "7", "停止委托"},
                    fallback);
}

QString RecoupTypeText(const QString &type)
{
    return CodeText(type, {"1", "赔书", "2", "赔款", "3", "退赔", "4", "赔书预处理"}, type);
}

// The tail starts with " AND", so the statement it is added to needs a WHERE clause and a table or
// alias named item.
QString CopyFilter(const frmBookInfo *w)
{
    if (!w->copyFilterOn())
        return {};
    const QString kind = w->currentKindCode();
    // the same prefix as the quick search found, its "%" and "_" wildcards there too
    const QString literal = basLibCommon::SqlStr(basLibCommon::LikeWithWildcards(w->copyFilterText()) + QLatin1Char('%'));
    if (kind == QLatin1String("92"))
        return QStringLiteral(" AND item.prop_no LIKE ") + literal;
    if (kind == QLatin1String("93"))
        return QStringLiteral(" AND item.bar_code LIKE ") + literal;
    return {};
}

int FillGrid(FlexGrid *g, const QString &sql, const Fill &fill)
{
    using namespace basLibCommon;
    gstrSql = sql;
    gintRet = DbSelect(gstrSql, gvarResult);
    if (gintRet < 0) {
        ShowDbError();
        return -1;
    }
    // A copy of its own, because fill.before may run statements that overwrite gvarResult.
    const QueryResult res = gvarResult;
    const int count = res.recordCount();
    // No rows found leaves the grid as it was, old rows included, and skips fill.before.
    if (count == 0)
        return 0;
    if (fill.before) {
        fill.before();
        gvarResult = res;  // the callers keep the statement's result from there
    }
    // Row 0 is the heading. Appending 3 records to a grid of 4 rows fills rows 4 to 6, and
    // numbering continues from 4.
    const int first = fill.append ? g->rows() : 1;
    g->setRedraw(FlexGrid::RedrawOff);
    if (!fill.append)
        g->setRows(1);  // the rows shown go only once their replacement has been read
    g->setRows(first + count);
    for (int n = 0; n < count; ++n) {
        const int row = first + n;
        if (fill.numberRows)
            g->setText(row, 0, QString::number(row));
        for (int f = 0; f < fill.shownFields && f + 1 < g->cols(); ++f)
            g->setText(row, f + 1, res.text(n + 2, f));
        // The rule runs after the raw fields are in place, so it can rewrite them. It receives n +
        // 2, the index res.text takes for this record.
        if (fill.rule)
            fill.rule(g, row, res, n + 2);
    }
    g->setRedraw(FlexGrid::RedrawBuffered);
    return count;
}

QString RuleTimeUnit(const QString &ruleNo)
{
    const QueryResult &rules = basCodeFunc::gvarCircRule;
    if (rules.recordCount() == 0)
        return QStringLiteral("D");
    // Records start at index 2, hence the shifted bounds; field 0 is the rule number and field 2
    // its unit.
    for (int r = 2; r < rules.recordCount() + 2; ++r) {
        if (rules.text(r, 0) == ruleNo)
            return rules.text(r, 2);
    }
    return rules.text(2, 2);
}

QString LoanRate(qint64 loans, qint64 onShelf)
{
    if (onShelf <= 0)
        return {};
    // Hundredths of a percent, rounded half away from zero on whole numbers.
    const qint64 scaled = loans * 10000;
    // Adding half the divisor before dividing does the rounding: 2 loans for 3 copies give (40000
    // + 3) / 6 = 6667, shown as "66.67%". The sign is set aside because integer division truncates
    // towards zero.
    qint64 q = (2 * (scaled < 0 ? -scaled : scaled) + onShelf) / (2 * onShelf);
    if (scaled < 0)
        q = -q;
    const qint64 whole = (q < 0 ? -q : q) / 100;
    const qint64 frac = (q < 0 ? -q : q) % 100;
    return QStringLiteral("%1%2.%3%").arg(q < 0 ? QStringLiteral("-") : QString()).arg(whole).arg(frac, 2, 10, QLatin1Char('0'));
}
}
