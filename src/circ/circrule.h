#pragma once
// The circulation-rule resolver: which circ_rule governs a loan, and which group limit applies.
// Works on the cached code tables only; no database access.
#include "runtime/QueryResult.h"

#include <QString>

namespace basLTFunc {

// The pattern test of a rule_comp or group_rule_comp cell: "*" (blanks around it allowed) matches
// everything; "abc*" matches values beginning with "abc"; otherwise the pattern is a comma list of
// exact values (nothing trimmed, an empty item matches the empty value); an empty pattern matches
// nothing. Case and blanks count.
bool MatchRuleValue(const QString &value, const QString &pattern);

// Data-row index (from 0) into circRule of the rule chosen by ruleComp (rows highest no first:
// 1 rule_no, 2 loca_code_c, 3 circ_type_code_c, 4 redr_type_code_c, 5 r_dep_id) for the four facts;
// -1 when no row matches or the winner's rule_no is not among circRule's rows (column 0 rule_no).
// An empty r_dep_id cell reached by the walk is written back as "*".
int FindCircRule(QueryResult &ruleComp, const QueryResult &circRule, const QString &strLoca,
                 const QString &strCircType, const QString &strRedrType, const QString &strDept);
// The same on the login's caches gvarRuleComp and gvarCircRule.
int FindCircRule(const QString &strLoca, const QString &strCircType, const QString &strRedrType,
                 const QString &strDept);

// group_id (column 7) of the first row of operLoca whose location (column 0) is strLoca; "" when none.
QString GetLocaGroupId(const QueryResult &operLoca, const QString &strLoca);
QString GetLocaGroupId(const QString &strLoca);  // on gvarOperLoca

// Data-row index into groupRuleComp (0 r_group_id, 1 redr_type_code_r, 2 max_lend_qty,
// 3 circ_type_code_r) of the first row matching the three facts; -1 when none. An empty
// circ_type_code_r cell reached by the walk is written back as "*".
int FindGroupRule(QueryResult &groupRuleComp, const QString &strGroupId, const QString &strRedrType,
                  const QString &strCircType);
int FindGroupRule(const QString &strGroupId, const QString &strRedrType, const QString &strCircType);
}
