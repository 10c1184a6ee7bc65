// Loading the code-table caches and the start-up caches from the demo library.
#include "dbfixture.h"
#include "modalscript.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"

using namespace basLibCommon;
using namespace basCodeFunc;

namespace {
// Loads the global code-table caches from a database and compares them with counts and values
// queried directly from the same tables. Tests first change the data, by switching rows off,
// adding rows or renaming a table, then call a loader and look at its return value, the caches and
// the message boxes shown. Renaming a table is how a statement is made to fail. Because the caches
// are globals that outlive a load, a test that must prove a reload, or the lack of one, first puts
// a known content in them.
class CodeTables : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Cleared after the base set-up, so that later checks on shown boxes see just those raised
        // by the test itself.
        platform::seam::clear();
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }
};
}

TEST_F(CodeTables, EveryCacheHoldsItsColumnsAndRows)
{
    // Make each flagged table hold a row that is switched off.
    exec(QStringLiteral("update circ_type_code set code_use_flag = '0' where circ_type_code = "
                        "(select min(circ_type_code) from circ_type_code)"));
    // Needed for the strict comparison of the two department caches below: one leaves out
    // switched-off departments, the other keeps them.
    exec(QStringLiteral("update department set use_flag = '0' where dep_id = (select min(dep_id) from department)"));
    exec(QStringLiteral("update reader_type set code_use_flag = '0' where redr_type_code = "
                        "(select max(redr_type_code) from reader_type)"));
    // Loads after the updates, so the caches and the count queries below see the same switched-off
    // rows.
    ASSERT_EQ(LoadCodeTables(), 0);

    // Each row pairs a cache with its column count and a query that repeats the loader's filter. A
    // cache whose query has no flag condition must hold switched-off rows too. The template query
    // counts distinct triples, since a plain count would also include repeats.
    struct Case {
        const char *name;
        const QueryResult &cache;
        int fields;
        const char *countSql;
    } cases[] = {
        {"circ_rule", gvarCircRule, 37, "select count(*) from circ_rule"},
        {"rule_comp", gvarRuleComp, 6, "select count(*) from rule_comp"},
        {"stat_type", gvarStatType, 2, "select count(*) from stat_type_code"},
        {"location", gvarLocation, 5, "select count(*) from location_lst"},
        {"circ_type", gvarCircType, 3, "select count(*) from circ_type_code where code_use_flag = '1'"},
        {"circ_type_sort", gvarCircTypeSort, 3, "select count(*) from circ_type_sort"},
        {"classifica", gvarClassifica, 3, "select count(*) from classifica_code where code_use_flag = '1'"},
        {"cls_group", gvarClsGroup, 2, "select count(*) from cls_group"},
        {"stat_template", gvarStatTemplate, 3,
         "select count(*) from (select distinct template_no, template_name, cls_id from stat_template) t"},
        {"doc_type", gvarDocType, 3, "select count(*) from doc_type_code where code_use_flag = '1'"},
        {"carrier", gvarCarrier, 2, "select count(*) from carrier_code where code_use_flag = '1'"},
        {"get_mode", gvarGetMode, 2, "select count(*) from get_mode_code where code_use_flag = '1'"},
        {"language", gvarLanguage, 2, "select count(*) from language_code where code_use_flag = '1'"},
        {"country", gvarCountry, 2, "select count(*) from country_code where code_use_flag = '1'"},
        {"reader_type", gvarReaderType, 15, "select count(*) from reader_type where code_use_flag = '1'"},
        {"lend_grd", gvarLendGrd, 2, "select count(*) from lend_grd where code_use_flag = '1'"},
        {"violate", gvarViolate, 4, "select count(*) from violate_code where code_use_flag = '1'"},
        {"worker", gvarWorker, 2, "select count(*) from lib_worker"},
        {"close_day", gvarCloseDay, 4, "select count(*) from close_day"},
        {"open_time", gvarOpenTime, 5, "select count(*) from open_time"},
        {"dept_in_use", gvarDeptInUse, 2, "select count(*) from department where use_flag = '1'"},
        {"dept", gvarDept, 2, "select count(*) from department"},
        {"loca_group", gvarLocaGroup, 2, "select count(*) from loca_group where use_flag = '1'"},
        {"group_rule_comp", gvarGroupRuleComp, 4, "select count(*) from group_rule_comp"},
        {"limit_type", gvarLimitType, 2, "select count(*) from limit_type where limit_use_flag = '1'"},
    };
    for (const auto &c : cases) {
        // Columns are read by position elsewhere, so a column added to or dropped from a loader's
        // select has to show up here.
        EXPECT_EQ(c.cache.fieldCount(), c.fields) << c.name;
        EXPECT_EQ(c.cache.recordCount(), count(QString::fromUtf8(c.countSql))) << c.name;
    }
    EXPECT_LT(gvarDeptInUse.recordCount(), gvarDept.recordCount());
    // Field positions start at 0, so 36 is the last of the 37 columns; together with the count
    // this catches a shifted column list.
    EXPECT_EQ(gvarCircRule.fieldName(36), QStringLiteral("rele_keep_days"));
    EXPECT_EQ(gvarReaderType.fieldName(12).toLower(), QStringLiteral("union_circ_flag"));
    // the statistics types are cached name first
    EXPECT_EQ(gvarStatType.fieldName(0), QStringLiteral("stat_type_name"));
    // the rule resolver tries the rule choices from the highest number down
    for (int row = 3; row <= gvarRuleComp.recordCount() + 1; ++row)
        EXPECT_GE(gvarRuleComp.number(row - 1, 0), gvarRuleComp.number(row, 0));
}

TEST_F(CodeTables, FailedStatementStopsTheLoadAndKeepsEarlierContent)
{
    ASSERT_EQ(LoadCodeTables(), 0);
    // Taken before the insert below: a load that got as far as the workers would give one more
    // than this.
    const int workers = gvarWorker.recordCount();
    exec(QStringLiteral("insert into lib_worker (wkr_no, wkr_name) values ('0099', '新人')"));
    // The violation codes are loaded before the workers, so this failure must leave the worker
    // cache untouched. The violation cache keeps its rows as well, which means a cache is replaced
    // only once its statement has succeeded.
    exec(QStringLiteral("alter table violate_code rename to violate_code_gone"));
    EXPECT_EQ(LoadCodeTables(), -1);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("数据库操作失败!"));  // ECM012, through the reporter
    EXPECT_EQ(gvarWorker.recordCount(), workers);                                // never reached
    EXPECT_GT(gvarViolate.recordCount(), 0);                                     // kept
}

TEST_F(CodeTables, FailingStatisticsTemplatesDoNotStopTheLoad)
{
    exec(QStringLiteral("alter table stat_template rename to stat_template_gone"));
    // A marker of one blank record: if the failed statement cleared or replaced the cache, the
    // count of 1 checked below would change.
    gvarStatTemplate = QueryResult(1, 3);
    EXPECT_EQ(LoadCodeTables(), 0);
    // Unlike a failure in the violation codes, this one is neither returned nor reported to the
    // user.
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
    EXPECT_EQ(gvarStatTemplate.recordCount(), 1);
    // The sum passes when either cache has rows, so one of the two tables may be empty.
    EXPECT_GT(gvarLimitType.recordCount() + gvarDept.recordCount(), 0);
}

TEST_F(CodeTables, OperationLocationsOfTheDeskInTheLibrarysOrder)
{
    // The join drops sort entries whose location is not in the location list, and the sequence
    // column sets the order, so the comparison covers both content and order.
    const QString expected = QStringLiteral("select string_agg(s.location, ',' order by s.sequence) from location_sort s "
                                            "join location_lst l on l.location = s.location where s.oper_type = '3'");
    ASSERT_EQ(LoadOperLocations(3), 0);
    QStringList codes;
    // Records start at row 2, so the last one is at recordCount() + 1: three records occupy rows
    // 2, 3 and 4.
    for (int row = 2; row <= gvarOperLoca.recordCount() + 1; ++row)
        codes << gvarOperLoca.text(row, 0);
    EXPECT_EQ(codes.join(u','), scalar(expected));
    EXPECT_EQ(gvarOperLoca.fieldCount(), 8);

    // Emptied first, or the rows left by the previous call would satisfy the count even if this
    // loader did nothing.
    gvarOperLoca = QueryResult();
    ASSERT_EQ(basLTMore::LoadLocations(3), 0);  // branch mode gives the same list
    EXPECT_EQ(gvarOperLoca.recordCount(), codes.size());

    // A failure is left pending, unreported, and the list stays.
    exec(QStringLiteral("alter table location_sort rename to location_sort_gone"));
    // The caller has to report this failure: the loader returns -1 and leaves the error in
    // gudtDbError without showing a box.
    EXPECT_EQ(LoadOperLocations(3), -1);
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
    EXPECT_EQ(gudtDbError.ErrKind, 1003);
    EXPECT_EQ(gvarOperLoca.recordCount(), codes.size());
}

TEST_F(CodeTables, StartupCachesAndThePickListCap)
{
    using namespace basLTMore;
    // 1200 rows guarantee that list 12 exceeds the cap of 999 whatever it held before. Padding to
    // four digits makes text order follow number order, so z0002 sorts before z0010.
    exec(QStringLiteral("insert into tmp_itemlist select '12', 'z' || lpad(g::text, 4, '0') from generate_series(1, 1200) g"));
    // With one credit type switched off, a loader that ignored the flag would return one row too
    // many.
    exec(QStringLiteral("update reader_credit_type set credit_flag = '0' where credit_code = "
                        "(select min(credit_code) from reader_credit_type)"));
    ASSERT_EQ(LoadCampus(), 0);
    ASSERT_EQ(LoadCreditTypes(), 0);
    // A limit of 1 turns the cap on; the second call with 0 must return every row of list 12.
    int limit = 1;
    ASSERT_EQ(LoadItemLists(limit), 0);
    EXPECT_EQ(gvarCampus.recordCount(), count(QStringLiteral("select count(*) from campus")));
    EXPECT_EQ(gvarCampus.fieldCount(), 4);
    EXPECT_EQ(gvarCreditType.recordCount(), count(QStringLiteral("select count(*) from reader_credit_type where credit_flag = '1'")));
    EXPECT_EQ(gvarItemList12.recordCount(), 999);
    // The capped list has to start at the smallest content, so the cut falls at the end of the
    // sorted list and not on arbitrary rows.
    EXPECT_EQ(gvarItemList12.text(2, 0), scalar(QStringLiteral("select min(itemcontent) from tmp_itemlist where itemtype = '12'")));
    EXPECT_EQ(gvarItemList15.recordCount(), count(QStringLiteral("select count(*) from tmp_itemlist where itemtype = '15'")));
    limit = 0;
    ASSERT_EQ(LoadItemLists(limit), 0);
    EXPECT_EQ(gvarItemList12.recordCount(), count(QStringLiteral("select count(*) from tmp_itemlist where itemtype = '12'")));

    // A campus failure is reported by the loader itself. The single box also shows that the
    // successful loads before it raised none.
    exec(QStringLiteral("alter table campus rename to campus_gone"));
    EXPECT_EQ(LoadCampus(), -1);
    EXPECT_EQ(platform::seam::shownBoxes().size(), 1);
}
