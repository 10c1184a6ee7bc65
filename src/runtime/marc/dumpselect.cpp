/*
 * Reads MARC text through dump(...) when gblnMarc03Short is set and turns the dumps back into
 * text. DbSelectMarcDump first passes its statement to RewriteMarcDumpSelect, which finds the
 * outer select list, cuts it at its commas and has rewriteItem wrap the items that name a display
 * column; DbSelectDump sends its statement as given. Both end in selectAndRebuild, which runs the
 * query and rebuilds the text fields. The scanners share skipQuoted, so a comma, parenthesis or
 * keyword inside a literal, quoted name or comment does not count as syntax.
 */
#include "runtime/marc/dumpselect.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/searchterm.h"

#include <QList>

namespace basLibCommon {

namespace {
bool identChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c.unicode() >= 0x80;
}

// Index just past the literal, quoted name or comment that starts at i; i itself when none does.
qsizetype skipQuoted(const QString &s, qsizetype i)
{
    const QChar c = s.at(i);
    if (c == u'\'' || c == u'"') {
        qsizetype j = i + 1;
        while (j < s.size()) {
            if (s.at(j) == c) {
                // A doubled quote stands for one quote inside the text, so 'it''s' is skipped as a
                // single literal. Text that is never closed runs to the end of the statement.
                if (j + 1 < s.size() && s.at(j + 1) == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return s.size();
    }
    if (i + 1 < s.size() && c == u'/' && s.at(i + 1) == u'*') {
        const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? s.size() : end + 2;
    }
    if (i + 1 < s.size() && c == u'-' && s.at(i + 1) == u'-') {
        const qsizetype end = s.indexOf(u'\n', i + 2);
        return end < 0 ? s.size() : end + 1;
    }
    return i;
}

// Matches whole words: the characters on both sides must not belong to an identifier, so the
// "from" in "M_FROM" or "fromage" is no keyword.
bool keywordAt(const QString &s, qsizetype i, QLatin1StringView word)
{
    if (i > 0 && identChar(s.at(i - 1)))
        return false;
    if (s.size() - i < word.size())
        return false;
    if (QStringView(s).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype end = i + word.size();
    return end >= s.size() || !identChar(s.at(end));
}

bool namesDisplayColumn(const QString &expr)
{
    qsizetype i = 0;
    while (i < expr.size()) {
        const QChar c = expr.at(i);
        // Quoted names are tested before the general skip, which would pass over them. The two
        // quotes are cut off for the comparison.
        if (c == u'"') {
            const qsizetype end = skipQuoted(expr, i);
            if (IsMarcDisplayColumn(expr.mid(i + 1, end - i - 2)))
                return true;
            i = end;
            continue;
        }
        const qsizetype past = skipQuoted(expr, i);
        if (past != i) {
            i = past;
            continue;
        }
        // Words are taken whole and a dot ends a word, so "m.M_TITLE" and "nvl(M_TITLE,' ')" both
        // count as naming the column, while 'M_TITLE' as a literal was skipped above.
        if (identChar(c)) {
            qsizetype end = i;
            while (end < expr.size() && identChar(expr.at(end)))
                ++end;
            if (IsMarcDisplayColumn(expr.mid(i, end - i)))
                return true;
            i = end;
            continue;
        }
        ++i;
    }
    return false;
}

// One item of the select list; the first may begin with an optimiser hint and DISTINCT, which stay
// in front of the wrapped expression.
QString rewriteItem(const QString &item, bool first)
{
    qsizetype head = 0;
    for (;;) {
        while (head < item.size() && item.at(head).isSpace())
            ++head;
        if (!first || head >= item.size())
            break;
        const QChar c = item.at(head);
        if (c == u'/' || c == u'-') {
            const qsizetype past = skipQuoted(item, head);
            if (past != head) {
                head = past;
                continue;
            }
        }
        bool keyword = false;
        for (QLatin1StringView word : {QLatin1StringView("distinct"), QLatin1StringView("unique"),
                                       QLatin1StringView("all")}) {
            if (keywordAt(item, head, word)) {
                head += word.size();
                keyword = true;
                break;
            }
        }
        if (!keyword)
            break;
    }
    qsizetype tail = item.size();
    while (tail > head && item.at(tail - 1).isSpace())
        --tail;
    const QString expr = item.mid(head, tail - head);
    if (expr.isEmpty() || !namesDisplayColumn(expr))
        return item;
    // The blanks around the expression stay outside the call: " M_TITLE " becomes "
    // dump(M_TITLE,16) ".
    return item.left(head) + QStringLiteral("dump(") + expr + QStringLiteral(",16)") + item.mid(tail);
}

void rebuildDumps(QueryResult &result)
{
    for (int f = 0; f < result.fieldCount(); ++f) {
        if (result.typeCode(f) != QueryResult::Text)
            continue;
        // Data rows are numbered from 2 and fields from 0, hence the shifted bounds.
        for (int row = 2; row < result.recordCount() + 2; ++row)
            result.set(row, f, RebuildDumpedText(result.text(row, f)));
    }
}

int selectAndRebuild(const QString &sql, QueryResult &result)
{
    // The rows go into a local result that is moved out after success, which keeps the caller's
    // result intact when the query fails.
    QueryResult rows;
    if (LIB_DB_Select(sql, rows) < 0)
        return -1;
    if (gblnMarc03Short)
        rebuildDumps(rows);
    result = std::move(rows);
    return 0;
}
}

bool IsMarcDisplayColumn(const QString &name)
{
    static const QStringList names = {
        QStringLiteral("M_CALL_NO"), QStringLiteral("M_TITLE"),   QStringLiteral("M_AUTHOR"),
        QStringLiteral("M_PUBLISHER"), QStringLiteral("M_PUB_YEAR"), QStringLiteral("M_ISBN"),
        QStringLiteral("M_CLASSNO"), QStringLiteral("M_HEADING"), QStringLiteral("M_SEE"),
        QStringLiteral("M_SEEALSO"), QStringLiteral("题名"),       QStringLiteral("责任者"),
        QStringLiteral("出版社"),    QStringLiteral("出版年"),     QStringLiteral("标准号"),
    };
    return names.contains(name, Qt::CaseInsensitive);
}

QString RewriteMarcDumpSelect(const QString &sql)
{
    const qsizetype n = sql.size();
    qsizetype listStart = -1;
    int depth = 0;
    // Looks for the first SELECT outside parentheses, so in "with t as (select ...) select ..."
    // the inner query is passed over and the main list is the one rewritten.
    for (qsizetype i = 0; i < n;) {
        const qsizetype past = skipQuoted(sql, i);
        if (past != i) {
            i = past;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && keywordAt(sql, i, QLatin1StringView("select"))) {
            listStart = i + 6;
            break;
        }
        ++i;
    }
    if (listStart < 0)
        return sql;

    QList<qsizetype> ends;  // the commas between items, then the FROM that ends the list
    depth = 0;
    for (qsizetype i = listStart; i < n;) {
        const qsizetype past = skipQuoted(sql, i);
        if (past != i) {
            i = past;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // A closing parenthesis with none open means that the list cannot be split reliably;
            // the statement goes back unchanged.
            if (depth == 0)
                return sql;
            --depth;
        } else if (depth == 0 && c == u',') {
            ends.append(i);
        } else if (depth == 0 && keywordAt(sql, i, QLatin1StringView("from"))) {
            ends.append(i);
            break;
        }
        ++i;
    }
    // The list must have ended at a FROM. Without one, ends is empty or finishes with a comma, and
    // the statement stays as written.
    if (ends.isEmpty() || !keywordAt(sql, ends.last(), QLatin1StringView("from")))
        return sql;

    // Joins the pieces again: "select A, M_TITLE from marc" has ends at the comma and at FROM,
    // giving the items " A" and " M_TITLE ", and becomes "select A, dump(M_TITLE,16) from marc".
    QString out = sql.left(listStart);
    qsizetype start = listStart;
    for (int k = 0; k < ends.size(); ++k) {
        if (k > 0)
            out += u',';
        out += rewriteItem(sql.mid(start, ends[k] - start), k == 0);
        start = ends[k] + 1;
    }
    // The last end is the FROM itself, so the rest is copied from there and no comma is written
    // before it.
    out += sql.mid(ends.last());
    return out;
}

QString RebuildDumpedText(const QString &value)
{
    if (value.startsWith(QLatin1String("Typ=")) || value == QLatin1String("NULL"))
        return basBMFunc::ParseHexList(value);
    return value;
}

int DbSelectDump(const QString &sql, QueryResult &result) { return selectAndRebuild(sql, result); }

int DbSelectMarcDump(QString &sql, QueryResult &result)
{
    ClearDbError();
    if (gblnMarc03Short)
        sql = RewriteMarcDumpSelect(sql);
    return selectAndRebuild(sql, result);
}
}
