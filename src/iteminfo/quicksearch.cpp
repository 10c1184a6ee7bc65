/*
 * Turns what staff type into SELECT statements that yield distinct marc_rec_no values; running
 * them is left to the caller. The quick path takes two calls: PrepareSearchTerm normalises the
 * text for its code, then QuickSearchSql, which does no normalising itself, makes a prefix pattern
 * of it. MarcNoSeekSql normalises its rows itself and joins their tables on marc_rec_no, so a
 * record has to meet all the criteria used. Its SQL operators come from the shared table
 * gudtMatchOperator, which SetMatchOperators fills.
 */
#include "iteminfo/quicksearch.h"

#include "circ/barcoderules.h"
#include "desk/deskglobals.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/likepattern.h"
#include "runtime/marc/searchresult.h"
#include "runtime/marc/searchterm.h"
#include "runtime/textutil.h"

using basLibCommon::LikeWithWildcards;
using basLibCommon::SqlStr;

namespace iteminfo {

QString PrepareSearchTerm(const QString &code, const QString &text)
{
    QString term = text.trimmed().toUpper();
    // Stop words go before the cut to key length, so they use up none of it.
    if (basBMFunc::IsStopwordGroup(code))
        term = basBMFunc::RemoveStopwords(term);
    if (!basBMFunc::IsCopyNumberKind(code))
        term = basLibCommon::TrimCjkSpaces(term);
    return basBMFunc::CutToKeyLength(term).toUpper();
}

QString ApplyBarcodeRules(const QString &code)
{
    if (code.isEmpty())
        return code;
    QString text = basLTMore::ApplyItemBarcodeRules(code, 0);
    // With gintBookBar at 1 the last character goes after the rules have run, so a result of
    // "A123" becomes "A12"; an empty result stays empty.
    if (basZE1Main::gintBookBar == 1)
        text.chop(1);
    return text;
}

QString QuickSearchSql(const QString &code, const QString &term)
{
    // a typed "%" or "_" is a wildcard, as staff use them; a "\" matches itself
    const QString pattern = LikeWithWildcards(term) + u'%';
    if (code == QLatin1String("91"))
        return QStringLiteral("SELECT distinct marc_rec_no FROM call_no_lst WHERE call_no LIKE ") + SqlStr(pattern);
    if (code == QLatin1String("92"))
        return QStringLiteral("SELECT distinct marc_rec_no FROM indi_acct WHERE prop_no LIKE ") + SqlStr(pattern);
    if (code == QLatin1String("93"))
        return QStringLiteral("SELECT distinct marc_rec_no FROM indi_acct WHERE bar_code LIKE ") + SqlStr(pattern);
    const QString head = QStringLiteral("SELECT distinct marc_rec_no FROM marc_idx WHERE marc_idx_grp = ") + SqlStr(code);
    // An empty second form leaves a single pattern. With two, the brackets keep both under the
    // marc_idx_grp condition, since AND binds tighter than OR.
    const QString other = code == QLatin1String("05") ? basBMFunc::FormatISBN13(term) : QString();
    if (!other.isEmpty())
        return head + QStringLiteral(" AND  ( marc_idx_cont LIKE ") + basBMFunc::ToUnistrLiteral(pattern)
            + QStringLiteral(" OR marc_idx_cont LIKE ") + basBMFunc::ToUnistrLiteral(LikeWithWildcards(other) + u'%') + u')';
    return head + QStringLiteral(" AND  marc_idx_cont LIKE ") + basBMFunc::ToUnistrLiteral(pattern);
}

void SetMatchOperators()
{
    using basBMFunc::gudtMatchOperator;
    // The blanks inside the operators are needed: MarcNoSeekSql appends them directly to a column
    // name and follows them with the literal.
    gudtMatchOperator[0] = {QStringLiteral("前方匹配"), QStringLiteral(" Like ")};
    gudtMatchOperator[1] = {QStringLiteral("任意匹配"), QStringLiteral(" Like ")};
    gudtMatchOperator[2] = {QStringLiteral("完全匹配"), QStringLiteral(" = ")};
}

namespace {
// For "AB" the terms are "AB%", "%AB%" and "AB". The exact form skips the LIKE escaping because
// "=" gives "%" and "_" no special meaning.
QString matchTerm(int op, const QString &value)
{
    if (op == 0)
        return LikeWithWildcards(value) + u'%';
    if (op == 1)
        return u'%' + LikeWithWildcards(value) + u'%';
    return value;
}
}

QString MarcNoSeekSql(const QVector<SeekCriterion> &rows)
{
    SetMatchOperators();
    QString from = QStringLiteral(" FROM ");
    QString where;
    QVector<int> indexRows;
    bool has91 = false, has92 = false, has93 = false;
    // The row number becomes the alias, idx0 to idx4, which cannot collide with idx91 to idx93.
    // Rows after the fifth are ignored.
    for (int i = 0; i < rows.size() && i < 5; ++i) {
        const SeekCriterion &row = rows[i];
        if (row.code.isEmpty())
            continue;
        QString value = row.value.toUpper().trimmed();
        if (basBMFunc::IsStopwordGroup(row.code))
            value = basBMFunc::RemoveStopwords(value);
        // A value can also become empty through stop word removal; kept, it would make a front
        // match of "%" alone.
        if (value.isEmpty())
            continue;
        if (!basBMFunc::IsCopyNumberKind(row.code))
            value = basLibCommon::TrimCjkSpaces(value);
        value = basBMFunc::CutToKeyLength(value).toUpper();
        // Clamped because op indexes gudtMatchOperator: -1 acts as 0 and 7 as 2.
        const int op = qBound(0, row.op, 2);
        const QString term = matchTerm(op, value);
        const QString sqlOp = basBMFunc::gudtMatchOperator[op].SqlOperator;
        // Two rows of this code share the alias idx91, so one call_no_lst row has to meet both; 92
        // and 93 work alike. Index rows get an alias each and may match different marc_idx rows.
        if (row.code == QLatin1String("91")) {
            where += QStringLiteral(" idx91.call_no") + sqlOp + SqlStr(term) + QStringLiteral(" And ");
            has91 = true;
        } else if (row.code == QLatin1String("92")) {
            where += QStringLiteral("idx92.prop_no") + sqlOp + SqlStr(term) + QStringLiteral(" AND ");
            has92 = true;
        } else if (row.code == QLatin1String("93")) {
            where += QStringLiteral("idx93.bar_code") + sqlOp + SqlStr(term) + QStringLiteral(" AND ");
            has93 = true;
        } else {
            indexRows << i;
            const QString alias = QStringLiteral("idx%1").arg(i);
            from += QStringLiteral(" marc_idx ") + alias + u',';
            where += u'(' + alias + QStringLiteral(".marc_idx_grp = ") + SqlStr(row.code) + QStringLiteral(" AND ");
            const QString other = (op != 2 && row.code == QLatin1String("05")) ? basBMFunc::FormatISBN13(value) : QString();
            if (!other.isEmpty())
                where += QStringLiteral(" (") + alias + QStringLiteral(".marc_idx_cont") + sqlOp
                    + basBMFunc::ToUnistrLiteral(term) + QStringLiteral(" OR ") + alias + QStringLiteral(".marc_idx_cont")
                    + sqlOp + SqlStr(matchTerm(op, other)) + QStringLiteral(")) AND ");
            else
                where += u' ' + alias + QStringLiteral(".marc_idx_cont") + sqlOp + basBMFunc::ToUnistrLiteral(term)
                    + QStringLiteral(") AND ");
        }
    }
    if (indexRows.isEmpty() && !has91 && !has92 && !has93)
        return {};

    // The last index row is the anchor the other tables join to. With index groups in rows 0 and 2
    // and "91" in row 1, main is 2 and idx91 joins to idx2.
    bool haveMain = !indexRows.isEmpty();
    int main = haveMain ? indexRows.last() : 0;
    QString select = QStringLiteral(" SELECT DISTINCT idx%1.marc_rec_no").arg(main);
    const struct {
        bool on;
        int kind;
        const char *table;
    } kinds[] = {{has91, 91, "call_no_lst"}, {has92, 92, "indi_acct"}, {has93, 93, "indi_acct"}};
    for (const auto &k : kinds) {
        if (!k.on)
            continue;
        const QString alias = QStringLiteral("idx%1").arg(k.kind);
        if (haveMain) {
            from += u' ' + QLatin1String(k.table) + u' ' + alias + u',';
            where += u' ' + alias + QStringLiteral(".marc_rec_no = idx%1.marc_rec_no AND ").arg(main);
        } else {
            // Without index rows the first kind in use becomes the anchor. Replacing FROM loses
            // nothing, as no table has been added yet.
            select = QStringLiteral(" SELECT DISTINCT ") + alias + QStringLiteral(".marc_rec_no");
            from = QStringLiteral(" FROM ") + QLatin1String(k.table) + u' ' + alias + u',';
            main = k.kind;
            haveMain = true;
        }
    }
    // Links neighbouring index rows in a chain, so rows 0, 2 and 3 give idx0 = idx2 and idx2 =
    // idx3.
    for (int k = 0; k + 1 < indexRows.size(); ++k)
        where += QStringLiteral("idx%1.marc_rec_no = idx%2.marc_rec_no AND ").arg(indexRows[k]).arg(indexRows[k + 1]);
    // Drops the last table's comma and the final "AND " (or "And "). Both are present, since at
    // least one criterion was used.
    from.chop(1);
    where.chop(4);
    return select + from + QStringLiteral(" WHERE ") + where;
}
}
