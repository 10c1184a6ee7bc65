/*
 * Picks circulation rules by running down a choice table and taking the first row whose patterns
 * all match, so the order of the rows decides. MatchRuleValue judges one column, and FindCircRule
 * and FindGroupRule combine it over several. FindCircRule then follows the winner's rule number
 * into the rule table. Both finders answer a record index counted from 0, or -1, and a caller adds
 * 2 to reach the row.
 */
#include "circ/circrule.h"

#include "runtime/basCodeFunc.h"

namespace basLTFunc {

bool MatchRuleValue(const QString &value, const QString &pattern)
{
    if (pattern.trimmed() == QLatin1String("*"))
        return true;
    // Only the text before the first star counts, and it is tried before the list: "A*,B" takes
    // "A12" by its beginning and "B" as a list item.
    const qsizetype star = pattern.indexOf(u'*');
    // the empty value begins with nothing: "*x" matches every value but the empty one
    if (star >= 0 && !value.isEmpty() && value.startsWith(pattern.left(star)))
        return true;
    QString rest = pattern;
    // List items must match exactly, without trimming. An empty pattern never enters the loop and
    // matches nothing.
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(u',');
        const QString item = comma < 0 ? rest : rest.left(comma);
        if (item == value)
            return true;
        rest = comma < 0 ? QString() : rest.mid(comma + 1);
    }
    return false;
}

int FindCircRule(QueryResult &ruleComp, const QueryResult &circRule, const QString &strLoca,
                 const QString &strCircType, const QString &strRedrType, const QString &strDept)
{
    int winner = -1;
    for (int i = 0; i < ruleComp.recordCount(); ++i) {
        const int row = i + 2;
        // An empty department stands for every department. It is written back as "*", since
        // MatchRuleValue would refuse the empty pattern, and that is why the table is not const.
        if (ruleComp.text(row, 5).isEmpty())
            ruleComp.set(row, 5, QStringLiteral("*"));
        if (MatchRuleValue(strLoca, ruleComp.text(row, 2)) && MatchRuleValue(strCircType, ruleComp.text(row, 3))
            && MatchRuleValue(strRedrType, ruleComp.text(row, 4)) && MatchRuleValue(strDept, ruleComp.text(row, 5))) {
            winner = row;
            break;
        }
    }
    if (winner < 0)
        return -1;
    // The search does not return to later choice rows when this number is not found.
    const QString ruleNo = ruleComp.text(winner, 1);
    for (int i = 0; i < circRule.recordCount(); ++i)
        if (circRule.text(i + 2, 0) == ruleNo)
            return i;
    // a choice row naming a rule that is gone governs nothing: the callers refuse as for no rule
    return -1;
}

int FindCircRule(const QString &strLoca, const QString &strCircType, const QString &strRedrType,
                 const QString &strDept)
{
    return FindCircRule(basCodeFunc::gvarRuleComp, basCodeFunc::gvarCircRule, strLoca, strCircType, strRedrType,
                        strDept);
}

// An unknown location gives an empty group, which a "*" pattern in FindGroupRule still matches.
QString GetLocaGroupId(const QueryResult &operLoca, const QString &strLoca)
{
    for (int i = 0; i < operLoca.recordCount(); ++i)
        if (operLoca.text(i + 2, 0) == strLoca)
            return operLoca.text(i + 2, 7);
    return {};
}

QString GetLocaGroupId(const QString &strLoca) { return GetLocaGroupId(basCodeFunc::gvarOperLoca, strLoca); }

int FindGroupRule(QueryResult &groupRuleComp, const QString &strGroupId, const QString &strRedrType,
                  const QString &strCircType)
{
    for (int i = 0; i < groupRuleComp.recordCount(); ++i) {
        const int row = i + 2;
        // Here column 3 is the circulation type; empty means every type and is stored as "*", as
        // FindCircRule does for departments.
        if (groupRuleComp.text(row, 3).isEmpty())
            groupRuleComp.set(row, 3, QStringLiteral("*"));
        if (MatchRuleValue(strGroupId, groupRuleComp.text(row, 0))
            && MatchRuleValue(strRedrType, groupRuleComp.text(row, 1))
            && MatchRuleValue(strCircType, groupRuleComp.text(row, 3)))
            return i;
    }
    return -1;
}

int FindGroupRule(const QString &strGroupId, const QString &strRedrType, const QString &strCircType)
{
    return FindGroupRule(basCodeFunc::gvarGroupRuleComp, strGroupId, strRedrType, strCircType);
}
}
