/*
 * Checks three questions the desk asks before it acts: whether it may serve a copy's location,
 * whether a new book's circulation type has to change, and whether a bill number is taken. The
 * first works on a location table held in memory. The other two run against the test database,
 * where rows are inserted, the server time is set and the stored result is read back.
 */
#include "../support/dbfixture.h"
#include "circ/circcheck.h"
#include "runtime/basCodeFunc.h"
#include "cachetables.h"

#include <gtest/gtest.h>

using basLTFunc::CheckCircLoca;
using testsupport::table;

TEST(CircCheck, deskServesTheCopysLocation)
{
    const QueryResult loca = testsupport::operLoca({{"A", "甲", "1", "甲", "01,02", "01", "", "G1"},
                                                    {"B", "乙", "1", "乙", "01, 03", "", "02", "G1"}});
    // Type 0 looks at the lend list, 1 at the return list and 2 at the fine list. An empty reason
    // means the desk is allowed; otherwise the reason is the list itself, or a fixed text when the
    // list is empty or the location unknown. Desk 03 fails on "01, 03" because the item there is "
    // 03".
    struct Case {
        const char *name, *item, *desk;
        int type;
        const char *reason;
    } cases[] = {
        {"desk in the lend list", "A", "02", 0, ""},
        {"desk not in the lend list", "A", "03", 0, "01,02"},
        {"return list", "A", "01", 1, ""},
        {"empty fine list", "A", "01", 2, "未设置"},
        {"empty return list", "B", "01", 1, "未设置"},
        {"items are not trimmed", "B", "03", 0, "01, 03"},
        {"fine list", "B", "02", 2, ""},
        {"location not loaded", "Z", "01", 0, "书刊或机器所在地不属于流通部门,请检查参数设置"},
        {"other type consults nothing", "A", "09", 5, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckCircLoca(loca, QString::fromUtf8(c.item), QString::fromUtf8(c.desk), c.type), QString::fromUtf8(c.reason))
            << c.name;
}

namespace {
class CircCheckDb : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_sort = basCodeFunc::gvarCircTypeSort;
        basCodeFunc::gvarCircTypeSort = table({"cls_id", "circ_type_code", "class"}, {{"1", "04", "I"}});
        const QString marc = scalar("select marc_rec_no from marc order by marc_rec_no limit 1");
        exec("insert into call_no_lst (call_no, marc_rec_no, circ_type_code, cls_id) values ('I247/9', '" + marc + "', '99', '1')");
        exec("insert into call_no_lst (call_no, marc_rec_no, circ_type_code, cls_id) values ('Z9/1', '" + marc + "', '99', '1')");
    }
    void TearDown() override
    {
        basCodeFunc::gvarCircTypeSort = m_sort;
        DbTest::TearDown();
    }
    // Reads the type back from the table, since the value a call returns does not prove that the
    // row was updated.
    QString typeOf(const QString &callNo)
    {
        return scalar("select circ_type_code from call_no_lst where call_no = " + basLibCommon::SqlStr(callNo));
    }
    QueryResult m_sort;
};
}

TEST_F(CircCheckDb, newBookTypeEndsTheDayAfterThePeriod)
{
    // The dates below rest on this period: 30 days after 2024-01-01 is 2024-01-31, when the type
    // still stays, and the change comes on 2024-02-01.
    ASSERT_EQ(basLibCommon::GetSysPara(35).toString(), "30");
    setServerNow("2024-01-31 09:00:00");
    EXPECT_EQ(basLTMore::UpdateNewBookCircType("01", "I247/9", "2024-01-01"), "99") << "the period ends that day";
    EXPECT_EQ(typeOf("I247/9"), "99");
    setServerNow("2024-02-01 09:00:00");
    EXPECT_EQ(basLTMore::UpdateNewBookCircType("01", "I247/9", "2024-01-01"), "04");
    EXPECT_EQ(typeOf("I247/9"), "04");
    EXPECT_EQ(basLTMore::UpdateNewBookCircType("01", "Z9/1", "2024-01-01"), "00") << "no class rule applies";
    EXPECT_EQ(typeOf("Z9/1"), "00");
}

TEST_F(CircCheckDb, newBookTypeCommitsTheOpenTransaction)
{
    setServerNow("2024-03-01 09:00:00");
    // An unrelated update is left pending on purpose. The type change commits it too, so a caller
    // can no longer roll back work done before the call.
    basLibCommon::DbBeginTrans();
    ASSERT_EQ(basLibCommon::LIB_DB_Execute("update call_no_lst set lend_grd = '7' where call_no = 'Z9/1'"), 0);
    EXPECT_EQ(basLTMore::UpdateNewBookCircType("01", "I247/9", "2024-01-01"), "04");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    EXPECT_EQ(scalar("select lend_grd from call_no_lst where call_no = 'Z9/1'"), "7");
}

TEST_F(CircCheckDb, billNumbersInUse)
{
    const QString reader = basLibCommon::SqlStr(scalar("select cert_id from reader order by cert_id limit 1"));
    exec("insert into deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, payment_money, payment_type, "
         "bill_no) values (" + reader + ", '1', '2024-01-01 10:00:00', '1', 5, '1', 'HC0001'), "
         "(" + reader + ", '1', '2024-01-01 10:00:01', '1', 5, '1', NULL)");
    EXPECT_EQ(basLTFunc::IsBillNoUsed("HC0001"), 1);
    EXPECT_EQ(basLTFunc::IsBillNoUsed("HC0002"), 0);
    EXPECT_EQ(basLTFunc::IsBillNoUsed(""), 0) << "rows without a number are not counted";
}
