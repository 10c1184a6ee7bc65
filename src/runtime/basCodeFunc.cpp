// Loading the code-table caches at login.
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

#include <exception>

namespace basCodeFunc {

// Filled through the pointers in codeTables(). Before the first load each is a default QueryResult
// without cells, so reads answer empty values and recordCount() is 0.
QueryResult gvarCircRule, gvarRuleComp, gvarStatType, gvarLocation, gvarCircType, gvarCircTypeSort, gvarClassifica,
    gvarClsGroup, gvarStatTemplate, gvarDocType, gvarCarrier, gvarGetMode, gvarLanguage, gvarCountry, gvarReaderType,
    gvarLendGrd, gvarViolate, gvarWorker, gvarCloseDay, gvarOpenTime, gvarDeptInUse, gvarDept, gvarLocaGroup,
    gvarGroupRuleComp, gvarLimitType;
// Depends on an operation type, so it is not part of the login list. LoadOperLocations reuses this
// one object: loading a second type replaces the locations of the first.
QueryResult gvarOperLoca;

namespace {
using basLibCommon::SqlStr;

// One step of the login load: the cache to fill, the statement that fills it and whether the load
// may go on when that statement fails.
struct CodeTable {
    // Points at one of the namespace-level caches and does not own it, so the cache outlives the
    // list built for a load.
    QueryResult *cache;
    QString sql;
    bool mayFail;  // the statistics templates are not needed for the desk to run
};

// Builds the list in loading order. Callers read by column number, so a column inserted in the
// middle of a SELECT shifts the ones after it: in gvarCircType column 0 is the code and column 1
// the name, with the first record in row 2, while gvarStatType has the name in column 0. The place
// of an entry also decides which caches are already refreshed when a later statement fails.
QList<CodeTable> codeTables()
{
    // Shared by the statements that take only rows in use. The two department caches differ in
    // just this filter: a department whose use_flag is not 1 is missing from gvarDeptInUse but
    // still has its name in gvarDept.
    const QString inUse = SqlStr(QStringLiteral("1"));
    return {
        {&gvarCircRule,
         QStringLiteral("SELECT rule_no, rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty, perg_ysno, "
                        "renew_ysno, max_renew_times, renew_bef_exp_days, fst_renew_days, add_renew_days, "
                        "preg_keep_days, min_use_days, use_bef_exp_days, use_aft_asback_days, max_excd_times, "
                        "fst_notice, snd_notice, thd_notice, unfine_ext_days, fst_fine_days, fst_fine_price, "
                        "other_fine_price, tech_fee, serv_fee, fst_notice_no, snd_notice_no, thd_notice_no, "
                        "preg_notice_no, keep_book_qty, renew_calc_flag, rule_flag, reg_day, upt_day, resp_wkr, "
                        "rele_keep_days FROM circ_rule ORDER BY rule_no"),
         false},
        {&gvarRuleComp,
         QStringLiteral("SELECT no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c, r_dep_id "
                        "FROM rule_comp ORDER BY no DESC"),
         false},
        {&gvarStatType, QStringLiteral("SELECT stat_type_name, stat_type_code FROM stat_type_code"), false},
        {&gvarLocation,
         QStringLiteral("SELECT location, location_name, location_property, short_loca_name, loca_use "
                        "FROM location_lst ORDER BY location_name"),
         false},
        {&gvarCircType,
         QStringLiteral("SELECT circ_type_code, circ_type_name, remark FROM circ_type_code WHERE code_use_flag = ")
             + inUse + QStringLiteral(" ORDER BY circ_type_code"),
         false},
        {&gvarCircTypeSort,
         QStringLiteral("SELECT cls_id, circ_type_code, class FROM circ_type_sort ORDER BY cls_id, circ_type_code"),
         false},
        {&gvarClassifica,
         QStringLiteral("SELECT cls_id, cls_name, marc_field FROM classifica_code WHERE code_use_flag = ") + inUse
             + QStringLiteral(" ORDER BY cls_id"),
         false},
        {&gvarClsGroup, QStringLiteral("SELECT grp_code, grp_name FROM cls_group ORDER BY grp_code"), false},
        {&gvarStatTemplate,
         QStringLiteral("SELECT DISTINCT template_no, template_name, cls_id FROM stat_template"), true},
        {&gvarDocType,
         QStringLiteral("SELECT doc_type_code, doc_type_name, doc_type_prop FROM doc_type_code WHERE code_use_flag = ")
             + inUse + QStringLiteral(" ORDER BY doc_type_sort"),
         false},
        {&gvarCarrier,
         QStringLiteral("SELECT carrier_code, carrier_name FROM carrier_code WHERE code_use_flag = ") + inUse
             + QStringLiteral(" ORDER BY carrier_code"),
         false},
        {&gvarGetMode,
         QStringLiteral("SELECT get_mode_code, get_mode_name FROM get_mode_code WHERE code_use_flag = ") + inUse
             + QStringLiteral(" ORDER BY get_mode_code"),
         false},
        {&gvarLanguage,
         QStringLiteral("SELECT lang_code, lang_name FROM language_code WHERE code_use_flag = ") + inUse
             + QStringLiteral(" ORDER BY lang_code"),
         false},
        {&gvarCountry,
         QStringLiteral("SELECT country_code, country_name FROM country_code WHERE code_use_flag = ") + inUse
             + QStringLiteral(" ORDER BY country_code"),
         false},
        {&gvarReaderType,
         QStringLiteral("SELECT redr_type_code, redr_type_name, chk_validity_period, max_lend_qty, max_debt_amt, "
                        "max_preg_qty, max_preg_days, deposit_base, deposit_ratio, redr_attr_1, redr_attr_2, "
                        "redr_attr_3, UNION_CIRC_FLAG, max_rele_qty, max_rele_days FROM reader_type "
                        "WHERE code_use_flag = ")
             + inUse + QStringLiteral(" ORDER BY redr_type_code"),
         false},
        {&gvarLendGrd,
         QStringLiteral("SELECT lend_grd, remark FROM lend_grd WHERE code_use_flag = ") + inUse
             + QStringLiteral(" ORDER BY lend_grd"),
         false},
        {&gvarViolate,
         QStringLiteral("SELECT volt_code, volt_name, df_type, df_value FROM violate_code WHERE code_use_flag = ")
             + inUse + QStringLiteral(" ORDER BY volt_code"),
         false},
        {&gvarWorker, QStringLiteral("SELECT wkr_no, wkr_name FROM lib_worker ORDER BY wkr_name"), false},
        {&gvarCloseDay,
         QStringLiteral("SELECT close_bgn_day, close_end_day, ext_days, location FROM CLOSE_DAY "
                        "ORDER BY location, close_bgn_day"),
         false},
        {&gvarOpenTime,
         QStringLiteral("SELECT morn_open_time, aftn_open_time, even_open_time, week, location FROM open_time "
                        "ORDER BY week"),
         false},
        {&gvarDeptInUse,
         QStringLiteral("SELECT dep_id, dep_name FROM department WHERE use_flag = ") + inUse
             + QStringLiteral(" ORDER BY dep_id"),
         false},
        {&gvarDept, QStringLiteral("SELECT dep_id, dep_name FROM department ORDER BY dep_id"), false},
        {&gvarLocaGroup,
         QStringLiteral("SELECT group_id, group_name FROM loca_group WHERE use_flag = ") + inUse
             + QStringLiteral(" ORDER BY group_id"),
         false},
        {&gvarGroupRuleComp,
         QStringLiteral("SELECT r_group_id, redr_type_code_r, max_lend_qty, circ_type_code_r FROM group_rule_comp "
                        "ORDER BY r_group_id"),
         false},
        {&gvarLimitType,
         QStringLiteral("SELECT limit_type_code, limit_type_name FROM limit_type WHERE limit_use_flag = ") + inUse
             + QStringLiteral(" ORDER BY limit_type_code"),
         false},
    };
}
}

// Runs the statements one by one and stops at the first failure that is not tolerated. Nothing is
// rolled back: if the circ_type_code statement fails, the four caches before it hold new rows and
// the ones after it are not loaded by this call. After -1 the caches may therefore come from
// different loads.
int LoadCodeTables()
{
    using namespace basLibCommon;
    try {
        for (const CodeTable &t : codeTables()) {
            // The statement and its result go through shared variables, so both still describe the
            // failing table when ShowDbError is called.
            gstrSql = t.sql;
            gintRet = DbSelect(gstrSql, *t.cache);
            // Only a negative result is a failure; 0 passes. A failing stat_template statement
            // shows no message here, and the loop goes on with doc_type_code.
            if (gintRet < 0 && !t.mayFail) {
                ShowDbError();
                return -1;
            }
        }
        // Also reached when stat_template failed, so 0 does not prove that gvarStatTemplate was
        // refreshed.
        return 0;
    } catch (const std::exception &) {
        // An exception is written to the log instead of being shown with ShowDbError, and the
        // caller sees the same -1 as for a failed statement.
        LIB_WriteLogFile(QStringLiteral("系统初始化"), QStringLiteral("初始化系统基本代码出错，请与代码管理员联系。"), 0);
        return -1;
    }
}

// Joins the sort list of one operation type with the location details. A location_sort row without
// a matching location_lst row drops out of the result, and sequence decides the order of the rest.
int LoadOperLocations(int operType)
{
    using namespace basLibCommon;
    try {
        // The column order is again what callers rely on: location is column 0, ret_location
        // column 5 and group_id column 7. The operation type is passed to SqlStr as text, so type
        // 3 goes in as "3".
        gstrSql = QStringLiteral("SELECT location_sort.location, location_lst.location_name, "
                                 "location_lst.location_property, location_lst.short_loca_name, "
                                 "location_lst.lend_location, location_lst.ret_location, location_lst.fine_location, "
                                 "location_lst.group_id FROM location_sort, location_lst "
                                 "WHERE location_sort.location = location_lst.location "
                                 "AND location_sort.oper_type = ")
            + SqlStr(QString::number(operType)) + QStringLiteral(" ORDER BY location_sort.sequence");
        gintRet = DbSelect(gstrSql, gvarOperLoca);
        // A failed statement shows no message here, while the handler below does show one. Both
        // answer -1, so the result alone does not tell the caller whether the user has seen the
        // error.
        return gintRet < 0 ? -1 : 0;
    } catch (const std::exception &e) {
        // The order matters: the exception's text goes in first, the description is then taken
        // from gErr into gudtDbError, and only after that is ShowDbError called.
        RaiseRuntimeError(1000, QString::fromUtf8(e.what()), QStringLiteral("LoadOperLocations"));
        gudtDbError.ErrDesc = gErr.Description;
        ShowDbError();
        return -1;
    }
}
}
