// Regional circulation: the reader's loans in the other libraries of the union in the loan grid, the
// counter, and the regional limit at lending.
#include "dbfixture.h"
#include "modalscript.h"
#include "unicardserver.h"

#include "controls/flexgrid.h"
#include "readerid/regional.h"
#include "runtime/basCodeFunc.h"

#include <QLabel>

using namespace basLTFunc;
using namespace basLibCommon;

namespace {
// Fills a test database with loans from the libraries of a union and checks what the regional
// functions make of them: grid rows, counter label, return code, message boxes and the state of
// the transaction. SetUp makes this library QY001, creates the view the functions read and loads
// parameters and code tables; loan() then adds rows to the table beneath that view. Grid, label
// and the runtime globals are shared within a test, so a second call needs the grid or the
// recorded boxes reset where the test checks them again.
class Regional : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::seam::clear();
        // this library is QY001; its reader type 05 maps to the regional type R1 (limit 8)
        exec("update sys_comm_para set sys_para_value = 'QY001' where sys_para_code = '60'");
        // The functions query this unqualified name, while loan() writes to the table in the qylt
        // schema; the last test drops the view to make the query fail.
        exec("CREATE VIEW qylt_lend_lst_all AS SELECT * FROM qylt.qylt_lend_lst_all");
        // Must follow the update of parameter 60, since the functions work with the loaded value
        // and not with the table.
        ASSERT_EQ(LoadMsgAndSysPara(), 0);
        ASSERT_EQ(basCodeFunc::LoadCodeTables(), 0);
        // Nonzero says that the view exists. With 0 the functions return without any query, so
        // TearDown's reset keeps tests without the view away from it.
        gintHasLendLstAll = -1;
        // Fixes "today", so that a loan due 2024-05-09 is overdue and one due 2024-05-10 is not.
        setServerNow("2024-05-10 09:00:00");
        grid.setCols(15);
        grid.setRows(1);
        grid.setFixedRows(1);
        // Marker text: a label that still reads "local" was not written by the function under
        // test.
        lbl.setText("local");
    }
    void TearDown() override
    {
        gintHasLendLstAll = 0;
        DbTest::TearDown();
    }
    // Inserts one loan. libBook is the library that lent the copy, libReader the reader's home
    // library. Values derive from prop: "Q1" gives bar code "BQ1" and title "题名Q1".
    void loan(const QString &cert, const QString &prop, const QString &due, const QString &libBook,
              const QString &libReader = "QY001")
    {
        // The arg() call with several strings replaces all places in one pass, so %2 may occur
        // twice and a percent sign inside a value is not taken for a place.
        exec(QStringLiteral("insert into qylt.qylt_lend_lst_all (cert_id, prop_no, lend_date, norm_ret_date, bar_code,"
                            " call_no, location_name, attachment, price, renew_times, m_title, m_author, m_publisher,"
                            " lib_code_book, lib_code_reader) values (%1, %2, '2024-04-01', %3, %4, 'I247/1',"
                            " '中文借阅室', '光盘1张', 12.50, 1, '题名' || %2, '作者', '出版社', %5, %6)")
                 .arg(SqlStr(cert), SqlStr(prop), SqlStr(due), SqlStr("B" + prop), SqlStr(libBook), SqlStr(libReader)));
    }
    controls::FlexGrid grid;
    QLabel lbl;
};
}

TEST_F(Regional, LoansInOtherLibrariesBecomeTaggedGridRowsAndOverdueOnesRefuse)
{
    loan("D0021", "Q2", "2024-05-10", "QY002");  // due today
    loan("D0021", "Q1", "2024-05-09", "QY002");  // due yesterday
    loan("D0021", "L1", "2024-05-01", "QY001");  // lent here: counted, not shown
    loan("D0099", "Q9", "2024-05-01", "QY002");  // another reader
    loan("D0021", "X1", "2024-05-01", "QY002", "QY002");  // a namesake of another home library

    // The result tells that something is overdue: Q1 is by one day, Q2 is not.
    EXPECT_EQ(intLoadRegionLend(grid, lbl, "D0021", "05"), 1);
    // Header plus Q1 and Q2. L1 drops out by its lending library, Q9 by the cert id, X1 by the
    // home library.
    ASSERT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.text(1, 0), "1");
    EXPECT_EQ(grid.text(1, 1), "BQ1");  // earliest due first
    EXPECT_EQ(grid.text(1, 2), QStringLiteral("题名Q1"));
    EXPECT_EQ(grid.text(1, 3), "I247/1");
    EXPECT_EQ(grid.text(1, 4), "2024-04-01");
    EXPECT_EQ(grid.text(1, 5), "2024-05-09");
    // The library code QY002 is replaced by its name and put before the location.
    EXPECT_EQ(grid.text(1, 6), QStringLiteral("澄枢市第二图书馆 - 中文借阅室"));
    EXPECT_EQ(grid.text(1, 7), "");
    EXPECT_EQ(grid.text(1, 8), QStringLiteral("作者"));
    EXPECT_EQ(grid.text(1, 9), QStringLiteral("出版社"));
    EXPECT_EQ(grid.text(1, 10), QStringLiteral("区域流通"));
    EXPECT_EQ(grid.text(1, 11), QStringLiteral("光盘1张"));
    EXPECT_EQ(grid.text(1, 12), "12.5");
    EXPECT_EQ(grid.text(1, 13), "1");
    EXPECT_EQ(grid.text(1, 14), "");
    EXPECT_EQ(grid.text(2, 1), "BQ2");
    EXPECT_EQ(grid.rowHeight(1), grid.rowHeight(0) + 30);
    // Overdue Q1 gets text colour 255; Q2, due today, keeps 0.
    EXPECT_EQ(grid.cell(controls::FlexGrid::CellForeColor, 1, 1).toInt(), 255);
    EXPECT_EQ(grid.cell(controls::FlexGrid::CellForeColor, 2, 14).toInt(), 0);
    EXPECT_EQ(grid.cell(controls::FlexGrid::CellBackColor, 2, 1).toInt(), 0xFFFFFF);
    // all three loans of the region count; the smaller of 8 (region) and 5 (type 05) is the maximum
    EXPECT_EQ(lbl.text(), QStringLiteral("借阅册数(当前/最大)：3/5"));

    // nothing overdue: 0
    exec("delete from qylt.qylt_lend_lst_all where prop_no = 'Q1'");
    // Back to the header alone, so that the two rows expected next are the header and Q2.
    grid.setRows(1);
    EXPECT_EQ(intLoadRegionLend(grid, lbl, "D0021", "05"), 0);
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
}

TEST_F(Regional, WithoutMappingOrViewNothingIsShownOrCounted)
{
    // Overdue and lent by another library: with a mapping this loan would be shown and would give
    // 1, so the zeros below come from the missing mapping or view.
    loan("D0001", "Q1", "2024-05-01", "QY002");
    EXPECT_EQ(intLoadRegionLend(grid, lbl, "D0001", "01"), 0);  // type 01 has no regional mapping
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(lbl.text(), "local");
    EXPECT_EQ(CheckRegionLendLimit("D0001", "01"), 0);

    exec("update sys_comm_para set sys_para_value = NULL where sys_para_code = '60'");
    ASSERT_EQ(LoadMsgAndSysPara(), 0);
    EXPECT_EQ(intLoadRegionLend(grid, lbl, "D0001", "05"), 0);  // no library code: no mapping
    EXPECT_EQ(lbl.text(), "local");

    gintHasLendLstAll = 0;
    // An unchanged count of round trips proves that all three functions return before asking the
    // database.
    const long before = RoundTrips();
    EXPECT_EQ(intLoadRegionLend(grid, lbl, "D0001", "05"), 0);
    pShowRegionLendQty(lbl, "D0001", "05");
    EXPECT_EQ(CheckRegionLendLimit("D0001", "05"), 0);
    EXPECT_EQ(RoundTrips(), before);
    EXPECT_EQ(lbl.text(), "local");
}

TEST_F(Regional, LendingStopsAtTheRegionalLimitNotAtTheShownMaximum)
{
    // Lifts the regional limit above the local 5, so that the shown maximum, min(10, 5) = 5, and
    // the limit checked at lending, 10, differ.
    exec("update qylt_redr_type set limt_lend_qty = 10 where redr_type_code = 'R1'");
    // Five loans from QY002 and four from QY001; all nine count, whichever library lent them.
    for (int i = 0; i < 9; ++i)
        loan("D0021", QStringLiteral("Q%1").arg(i), "2024-06-01", i % 2 ? "QY001" : "QY002");

    pShowRegionLendQty(lbl, "D0021", "05");
    EXPECT_EQ(lbl.text(), QStringLiteral("借阅册数(当前/最大)：9/5"));  // local maximum 5 shown
    DbBeginTrans();
    EXPECT_EQ(CheckRegionLendLimit("D0021", "05"), 0);  // 9 of 10: the lend goes on
    EXPECT_TRUE(gblnInTrans);
    DbRollback();

    // The tenth loan reaches the limit: 9 of 10 passes, 10 of 10 is refused.
    loan("D0021", "Q9", "2024-06-01", "QY002");
    DbBeginTrans();
    EXPECT_EQ(CheckRegionLendLimit("D0021", "05"), 1);
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("读者已经达到区域流通最大借阅册数")}));
    EXPECT_FALSE(gblnInTrans);  // the checking transaction was committed

    // a regional type without a limit row sets no limit
    exec("delete from qylt_redr_type");
    platform::seam::clear();
    EXPECT_EQ(CheckRegionLendLimit("D0021", "05"), 0);
    RegionLendQty qty;
    // Without a regional limit the count is still read and the maximum falls back to the local 5.
    EXPECT_EQ(ReadRegionLendQty("D0021", "05", qty), 1);
    EXPECT_EQ(qty.count, 10);
    EXPECT_EQ(qty.maximum(), 5);
}

TEST_F(Regional, FailedQueryIsReportedAndEndsTheTransaction)
{
    exec("DROP VIEW qylt_lend_lst_all");  // gone after the start-up probe
    DbBeginTrans();
    // The flag still says that the view exists, so the query runs and fails. The result 0 is the
    // same as for "nothing overdue"; the box and the ended transaction tell the failure apart.
    EXPECT_EQ(intLoadRegionLend(grid, lbl, "D0021", "05"), 0);
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(testsupport::boxTexts().size(), 1);
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(lbl.text(), "local");
}
