#pragma once
// The code-table caches loaded at login and the lookups that turn codes into names.
// Every cache is a query result; callers read its columns by number, so the column order of each
// statement in basCodeFunc.cpp is a contract.
#include "runtime/QueryResult.h"

#include <QString>

namespace basCodeFunc {

// Login caches (LoadCodeTables), in loading order.
extern QueryResult gvarCircRule;       // 37 columns of circ_rule, by rule_no
extern QueryResult gvarRuleComp;       // no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c, r_dep_id; no descending
extern QueryResult gvarStatType;       // stat_type_name, stat_type_code (name first)
extern QueryResult gvarLocation;       // location, location_name, location_property, short_loca_name, loca_use
extern QueryResult gvarCircType;       // circ_type_code, circ_type_name, remark
extern QueryResult gvarCircTypeSort;   // cls_id, circ_type_code, class
extern QueryResult gvarClassifica;     // cls_id, cls_name, marc_field
extern QueryResult gvarClsGroup;       // grp_code, grp_name
extern QueryResult gvarStatTemplate;   // template_no, template_name, cls_id (distinct)
extern QueryResult gvarDocType;        // doc_type_code, doc_type_name, doc_type_prop
extern QueryResult gvarCarrier;        // carrier_code, carrier_name
extern QueryResult gvarGetMode;        // get_mode_code, get_mode_name
extern QueryResult gvarLanguage;       // lang_code, lang_name
extern QueryResult gvarCountry;        // country_code, country_name
extern QueryResult gvarReaderType;     // 15 columns of reader_type
extern QueryResult gvarLendGrd;        // lend_grd, remark
extern QueryResult gvarViolate;        // volt_code, volt_name, df_type, df_value
extern QueryResult gvarWorker;         // wkr_no, wkr_name
extern QueryResult gvarCloseDay;       // close_bgn_day, close_end_day, ext_days, location
extern QueryResult gvarOpenTime;       // morn_open_time, aftn_open_time, even_open_time, week, location
extern QueryResult gvarDeptInUse;      // dep_id, dep_name
extern QueryResult gvarDept;           // dep_id, dep_name (all departments)
extern QueryResult gvarLocaGroup;      // group_id, group_name
extern QueryResult gvarGroupRuleComp;  // r_group_id, redr_type_code_r, max_lend_qty, circ_type_code_r
extern QueryResult gvarLimitType;      // limit_type_code, limit_type_name

// Locations of one operation type in the library's order: location, location_name,
// location_property, short_loca_name, lend_location, ret_location, fine_location, group_id.
extern QueryResult gvarOperLoca;

// The 25 code tables; 0, or -1 after the failure has been reported. A failed load keeps the cache's
// earlier content; a failing stat_template statement does not stop the load.
int LoadCodeTables();
// gvarOperLoca for the operation type; -1 on a failed statement, which stays pending unreported.
int LoadOperLocations(int operType);

// Name lookups: the code itself when it is not in the cache.
QString GetLocationName(const QString &code);
QString GetDeptName(const QString &code);
QString GetDocTypeName(const QString &code);
QString GetLangName(const QString &code);     // compares the code in upper case
QString GetCountryName(const QString &code);  // compares the code in upper case
QString GetRedrTypeName(const QString &code);
QString GetWorkerName(const QString &code);
QString GetLendGrdRemark(const QString &code);
QString GetVoltName(const QString &code);
QString GetCarrierName(const QString &code);
QString GetGetModeName(const QString &code);
QString GetCircTypeName(const QString &code);
QString GetClsName(const QString &code);

// Circulation type of a class number under a classification ("00" when no row applies).
QString GetCircTypeByClass(const QString &clsId, const QString &classNo);

// Fixed code lists. GetLendStatName answers an unknown code unchanged; the others answer "".
QString GetLendStatName(const QString &code);
QString GetBookStatName(const QString &code);
QString GetBookStatCode(const QString &name);
bool IsShelfStatCode(const QString &code);
QString GetVoltDealName(const QString &code);
QString GetMaintTypeName(const QString &code);
QString GetMarcFmtName(const QString &recordType);
QString GetCataStatName(const QString &code);

// Finds code in column keyColumn of a cache (text exactly, numbers as numbers) and answers column
// resultColumn of the first match, or the code itself.
QString LookupCode(const QueryResult &cache, int keyColumn, const QString &code, int resultColumn);
}
