/*
 * Turns what staff type into the SELECT statements of two searches: CountSeekSql for one prefix
 * lookup and BookSeekSql for up to five conditions that must all hold. Both clean the text first,
 * choose table and column by the kind code, and finish the LIKE pattern before quoting it. Kinds
 * 91, 92 and 93 go to call number, property number and barcode columns, other codes to their group
 * in marc_idx. Statements are only returned, not run, and an empty string means there is nothing
 * to search for.
 */
#include "reservations/pregsearch.h"

#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/likepattern.h"
#include "runtime/marc/searchterm.h"
#include "runtime/textutil.h"

using namespace basLibCommon;

namespace reservations {

namespace {
// The literal of a pattern matched against marc_idx: spelt out as escapes where the index keeps
// its terms in the short (dump) form.
QString indexLiteral(const QString &pattern)
{
    // The finished pattern goes in, wildcards already added, because anything appended to the
    // result would fall outside the literal; unistr decodes the escapes in the database before the
    // comparison.
    if (gblnMarc03Short)
        return QStringLiteral("unistr(") + SqlStr(basBMFunc::ToHexEscapes(pattern)) + u')';
    return SqlStr(pattern);
}

// staff type "%" and "_" as wildcards; a typed "\" stands for itself
QString pattern(int op, const QString &v)
{
    if (op == 1)
        return u'%' + LikeWithWildcards(v) + u'%';
    // With "=" the characters % and _ have no special meaning, so the value skips
    // LikeWithWildcards; sqlOperator must go on treating op 2 the same way.
    if (op == 2)
        return v;
    return LikeWithWildcards(v) + u'%';
}

QString sqlOperator(int op) { return op == 2 ? QStringLiteral(" = ") : QStringLiteral(" Like "); }
}

QString PrepareSeekValue(const QString &code, const QString &text, QString *isbnShown)
{
    QString v = text.toUpper().trimmed();
    if (code == QLatin1String("05")) {
        v = basBMFunc::ConvertISBN(v);
        // Copied out before stop words and key length shorten the text; for kinds other than 05
        // isbnShown keeps what it held.
        if (isbnShown)
            *isbnShown = v;
    }
    v = v.trimmed();
    if (basBMFunc::IsStopwordGroup(code))
        v = basBMFunc::RemoveStopwords(v);
    if (v.isEmpty())
        return {};
    v = TrimCjkSpaces(v);
    v = basBMFunc::ReplaceSpecialChars(v);
    return basBMFunc::CutToKeyLength(v).toUpper();
}

QString CountSeekSql(const QString &code, const QString &text, QString *shown)
{
    QString s = text.trimmed().toUpper();
    if (code == QLatin1String("05"))
        s = basBMFunc::ConvertISBN(s);
    if (shown)
        *shown = s;
    if (basBMFunc::IsStopwordGroup(code))
        s = basBMFunc::RemoveStopwords(s);
    if (!code.startsWith(u'9'))
        s = TrimCjkSpaces(s);
    s = basBMFunc::CutToKeyLength(basBMFunc::ReplaceSpecialChars(s));
    // An empty text would become the bare pattern "%" and match every row with a value.
    if (s.isEmpty())
        return {};
    const QString p = LikeWithWildcards(s) + u'%';
    if (code == QLatin1String("91"))
        return QStringLiteral("SELECT distinct marc_rec_no FROM call_no_lst WHERE call_no LIKE ") + SqlStr(p);
    if (code == QLatin1String("92"))
        return QStringLiteral("SELECT distinct marc_rec_no FROM indi_acct WHERE prop_no LIKE ") + SqlStr(p);
    if (code == QLatin1String("93"))
        return QStringLiteral("SELECT distinct marc_rec_no FROM indi_acct WHERE bar_code LIKE ") + SqlStr(p);
    return QStringLiteral("SELECT distinct marc_rec_no FROM marc_idx WHERE marc_idx_grp = ") + SqlStr(code)
        + QStringLiteral(" AND  marc_idx_cont LIKE ") + indexLiteral(p);
}

QString BookSeekSql(const QVector<SeekRow> &rows, QString *briefSql)
{
    QString conditions, tables;
    bool needItem = false;
    QVector<int> indexRows;
    for (int n = 0; n < rows.size() && n < 5; ++n) {
        const SeekRow &row = rows[n];
        if (row.code.isEmpty())
            continue;
        const QString v = PrepareSeekValue(row.code, row.value);
        if (v.isEmpty())
            continue;
        // An op outside the range is pulled in: -1 becomes a front match, 7 an exact one.
        const int op = qBound(0, row.op, 2);
        const QString p = pattern(op, v);
        if (row.code == QLatin1String("91")) {
            conditions += QStringLiteral("call_no_lst.call_no") + sqlOperator(op) + SqlStr(p) + QStringLiteral(" And ");
        } else if (row.code == QLatin1String("92") || row.code == QLatin1String("93")) {
            conditions += (row.code == QLatin1String("92") ? QStringLiteral("item.prop_no") : QStringLiteral("item.bar_code"))
                + sqlOperator(op) + SqlStr(p) + QStringLiteral(" AND ");
            // item is joined once however many rows need it, so a property number and a barcode
            // typed together must belong to the same item row.
            needItem = true;
        } else {
            // The alias carries the row number: rows 0 and 2 join marc_idx twice, as idx0 and
            // idx2, so their terms may sit in different index entries of one record.
            const QString alias = QStringLiteral("idx") + QString::number(n);
            conditions += u'(' + alias + QStringLiteral(".marc_idx_grp = ") + SqlStr(row.code) + QStringLiteral(" AND  ")
                + alias + QStringLiteral(".marc_idx_cont") + sqlOperator(op) + indexLiteral(p) + QStringLiteral(") AND ");
            indexRows << n;
            tables += QStringLiteral(", marc_idx ") + alias;
        }
    }
    // *briefSql is left untouched on this path, so the returned statement has to be looked at
    // first.
    if (conditions.isEmpty())
        return {};
    // Each table is tied to the call number's record, so a hit satisfies every row.
    if (needItem) {
        conditions += QStringLiteral(" item.marc_rec_no = call_no_lst.marc_rec_no AND ");
        tables += QStringLiteral(", item");
    }
    for (int n : std::as_const(indexRows))
        conditions += QStringLiteral(" call_no_lst.marc_rec_no = idx") + QString::number(n) + QStringLiteral(".marc_rec_no AND ");
    // Each condition ends in "And " or "AND ", four characters either way, so chopping four
    // removes just the last connector, whichever row or join came last.
    const QString from = QStringLiteral(" FROM call_no_lst") + tables + QStringLiteral(" WHERE ") + conditions.chopped(4);
    if (briefSql)
        *briefSql = QStringLiteral(" SELECT distinct call_no_lst.marc_rec_no") + from;
    return QStringLiteral(" SELECT distinct call_no_lst.call_no, call_no_lst.marc_rec_no") + from;
}
}
