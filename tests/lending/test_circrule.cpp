/*
 * Checks how a circulation rule is chosen for a copy and a reader. MatchRuleValue compares one
 * value with one pattern; FindCircRule and FindGroupRule walk the rows of a cached table from the
 * top and stop at the first row whose patterns all match. FindCircRule answers with the position
 * in the rule table, FindGroupRule with the position in the table it walked, and both give -1 when
 * nothing applies. The walk can also write to the cache.
 */
#include "circ/circrule.h"
#include "cachetables.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(CircRule, patternTest)
{
    // The pattern is tried in steps. A lone star, blanks around it ignored, matches everything.
    // Otherwise the text before the first star is a prefix, commas included, and is tested on
    // non-empty values. If that fails, the whole pattern is split at commas and its items are
    // compared exactly. So 01,02* has the prefix "01,02", which 021 does not start with, and the
    // items 01 and 02*, which it does not equal.
    struct Case {
        const char *name, *value, *pattern;
        bool match;
    } cases[] = {
        {"star matches all", "01", "*", true},
        {"star with blanks matches the empty value", "", " * ", true},
        {"prefix matches itself", "01", "01*", true},
        {"prefix matches longer", "0123", "01*", true},
        {"prefix is not a substring test", "A01", "01*", false},
        {"text after the star is ignored", "01x", "01*zz", true},
        {"leading star matches any non-empty value", "Q", "*abc", true},
        {"leading star does not match empty", "", "*abc", false},
        {"prefix compares case", "ABC", "a*", false},
        {"list first item", "01", "01,02", true},
        {"list second item", "02", "01,02", true},
        {"list text itself is no item", "01,02", "01,02", false},
        {"items are not trimmed", "02", "01, 02", false},
        {"item with the blank", " 02", "01, 02", true},
        {"empty item matches empty value", "", "01,,02", true},
        {"trailing comma adds no item", "", "01,", false},
        {"single value", "03", "03", true},
        {"single value exact", "030", "03", false},
        {"empty pattern matches nothing", "", "", false},
        {"empty pattern matches nothing either", "01", "", false},
        {"only the first star makes a prefix", "01x", "02*,01*", false},
        {"list items compare whole, star included", "01*", "02*,01*", true},
        {"prefix pattern list falls back to items", "x", "02*,x", true},
        {"the prefix of a list runs to the star", "021", "01,02*", false},
        {"a starred item is its own literal", "02*", "01,02*", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(basLTFunc::MatchRuleValue(QString::fromUtf8(c.value), QString::fromUtf8(c.pattern)), c.match) << c.name;
}

TEST(CircRule, choiceWalksHighestNoFirstAndFirstMatchWins)
{
    const QueryResult rules = circRule({"R1", "R2", "R3", "R4", "R5"});
    // The index counts in the rules list, R1 being 0. For 11, 01, T9, D2 the row with 100 fails on
    // the circulation type and 90 on the location; 80 matches T* and the department list and names
    // R5, so the result is 4. With D3 it fails too, and the walk ends at the row with 10 and R1.
    struct Case {
        const char *name, *loca, *circ, *redr, *dept;
        int index;
    } cases[] = {
        // rows are in cache order: no 100, 90, 80, 70, 10
        {"higher no wins over a later match", "02", "04", "01", "D1", 2},
        {"comma list location", "02", "01", "01", "D1", 3},
        {"prefix reader type with department list", "11", "01", "T9", "D2", 4},
        {"department not in list falls through", "11", "01", "T9", "D3", 0},
        {"catch-all rule", "11", "01", "01", "D1", 0},
        {"empty department defaults to star", "11", "01", "S1", "", 1},
    };
    for (const Case &c : cases) {
        // Built anew for each case, because a walk replaces an empty department by a star in the
        // table it is given.
        QueryResult comp = ruleComp({{"100", "R3", "*", "04", "*", "*"},
                                     {"90", "R4", "01,02", "*", "*", "*"},
                                     {"80", "R5", "*", "*", "T*", "D1,D2"},
                                     {"70", "R2", "*", "*", "S1", ""},
                                     {"10", "R1", "*", "*", "*", "*"}});
        EXPECT_EQ(basLTFunc::FindCircRule(comp, rules, c.loca, c.circ, c.redr, c.dept), c.index) << c.name;
    }
    // equal priorities: the row the database gave first wins
    QueryResult tie = ruleComp({{"50", "R2", "*", "*", "*", "*"}, {"50", "R1", "*", "*", "*", "*"}});
    EXPECT_EQ(basLTFunc::FindCircRule(tie, rules, "01", "01", "01", "D1"), 1);
}

TEST(CircRule, noMatchMissingRuleAndEmptyCacheGiveMinusOne)
{
    const QueryResult rules = circRule({"R1", "R2"});
    // An empty location matches nothing, unlike an empty department. The second row does match
    // location 03, but its R9 is not among the rules.
    QueryResult comp = ruleComp({{"50", "R2", "", "*", "*", "*"}, {"40", "R9", "03", "*", "*", "*"}});
    EXPECT_EQ(basLTFunc::FindCircRule(comp, rules, "01", "01", "01", "D1"), -1) << "empty location matches no copy";
    // a chosen rule that is not cached governs nothing
    EXPECT_EQ(basLTFunc::FindCircRule(comp, rules, "03", "01", "01", "D1"), -1);
    QueryResult empty = ruleComp({});
    EXPECT_EQ(basLTFunc::FindCircRule(empty, rules, "01", "01", "01", "D1"), -1);
}

TEST(CircRule, emptyDepartmentBecomesStarInTheCacheOnlyWhereTheWalkReached)
{
    const QueryResult rules = circRule({"R1", "R2"});
    QueryResult comp = ruleComp({{"20", "R2", "01", "*", "*", ""}, {"10", "R1", "*", "*", "*", ""}});
    EXPECT_EQ(basLTFunc::FindCircRule(comp, rules, "01", "x", "y", "anything"), 1);
    // Data rows of the cache start at 2 and columns at 0, so this is the department of the first
    // row.
    EXPECT_EQ(comp.text(2, 5), "*");
    EXPECT_EQ(comp.text(3, 5), "") << "the walk stopped before the second row";
}

TEST(CircRule, groupLimits)
{
    struct Case {
        const char *name, *group, *redr, *circ;
        int index;
    } cases[] = {
        {"group and reader type", "G01", "01", "05", 0},
        {"circulation type list", "G02", "02", "03", 1},
        {"empty circulation type cell counts as star", "G02", "02", "77", 2},
        {"reader type not matched", "G01", "09", "05", -1},
        {"empty group only matches star or an empty item", "", "01", "01", 3},
        {"no row for the group", "G09", "01", "01", -1},
    };
    for (const Case &c : cases) {
        // Unlike FindCircRule, the index here is the position of the row in this table. Type 77 is
        // not in 03,04, so the next G02 row with its empty cell answers with 2. The leading comma
        // in ",G03" makes an empty item, which is what the empty group matches.
        QueryResult comp = groupRuleComp({{"G01", "01,02", "25", "*"},
                                          {"G02", "02", "10", "03,04"},
                                          {"G02", "02", "12", ""},
                                          {",G03", "*", "5", "*"}});
        EXPECT_EQ(basLTFunc::FindGroupRule(comp, c.group, c.redr, c.circ), c.index) << c.name;
    }
    // The empty circulation type is also replaced in the cache itself.
    QueryResult comp = groupRuleComp({{"G02", "02", "12", ""}});
    basLTFunc::FindGroupRule(comp, "G02", "02", "x");
    EXPECT_EQ(comp.text(2, 3), "*");
}

TEST(CircRule, groupOfALocation)
{
    // Location 01 is listed twice with different groups; the first row decides, and an unknown
    // location gives an empty group.
    const QueryResult loca = operLoca({{"01", "A", "1", "A", "", "", "", "G01"}, {"01", "A2", "1", "A", "", "", "", "G09"},
                                       {"02", "B", "1", "B", "", "", "", "G02"}});
    EXPECT_EQ(basLTFunc::GetLocaGroupId(loca, "01"), "G01");
    EXPECT_EQ(basLTFunc::GetLocaGroupId(loca, "02"), "G02");
    EXPECT_EQ(basLTFunc::GetLocaGroupId(loca, "99"), "");
}
