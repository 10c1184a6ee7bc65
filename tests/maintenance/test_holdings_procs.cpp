// The two procedures that write a copy's holdings row and its current location, called the way the
// desk calls them (LIB_DB_CallProc with literal arguments).
#include "dbfixture.h"

#include "runtime/basLibCommon.h"

#include <QMap>

using namespace basLibCommon;

namespace {
class HoldingsProcs : public testsupport::DbTest
{
protected:
    QString holdings(const QString &prop)
    {
        return scalar(QStringLiteral(
                          "select array_to_string(array[bar_code, call_no, marc_rec_no, cur_loca, year, vol_peri, "
                          "price::text, carrier_code, attachment, shelf_no, in_date, move_batch, batch_no, book_stat_code, "
                          "rec_flag_upt_date, remark, resp_wkr, dis_location], '|', '') from indi_acct where prop_no = '%1'")
                          .arg(prop));
    }
    QString locations(const QString &prop)
    {
        return scalar(QStringLiteral("select array_to_string(array[(select cur_loca from item where prop_no = '%1'), "
                                     "(select cur_loca from indi_acct where prop_no = '%1')], '|', '')")
                          .arg(prop));
    }
    int call(const QString &text)
    {
        const int rc = LIB_DB_CallProc(text);
        lastError = gudtDbError.ErrDesc;
        return rc;
    }
    QString lastError;
};

// 22 literals, NULL except the positions given.
QString update00(const QMap<int, QString> &values)
{
    QStringList args;
    for (int p = 1; p <= 22; ++p)
        args << (values.contains(p) ? SqlStr(values[p]) : QStringLiteral("NULL"));
    return QStringLiteral("update00_indi_acct ") + args.join(u',');
}
}

TEST_F(HoldingsProcs, Update00StoresTheFilledPositionsAndLeavesTheNullOnes)
{
    const QString before = holdings("P0000001");
    const QString other = holdings("P0000002");
    // the single-item transfer's call: status, date, worker and holding location
    ASSERT_EQ(call(update00({{1, "P0000001"}, {15, "17"}, {16, "2026-12-01"}, {19, "0002"}, {22, "02"}})), 0)
        << qPrintable(lastError);
    QStringList expected = before.split(u'|');
    expected[13] = "17", expected[14] = "2026-12-01", expected[16] = "0002", expected[17] = "02";
    EXPECT_EQ(holdings("P0000001"), expected.join(u'|'));
    EXPECT_EQ(holdings("P0000002"), other);
    EXPECT_EQ(scalar("select location || book_stat_code from item where prop_no = 'P0000001'"), "0141");  // item untouched

    // every documented position lands in its column; 18, 20 and 21 are ignored
    QMap<int, QString> all;
    const int positions[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    for (int p : positions)
        all[p] = QStringLiteral("v%1").arg(p);
    all[1] = "P0000001", all[2] = "NEWBAR01", all[3] = scalar("select call_no from item where prop_no = 'P0000004'"),
    all[8] = "12.50", all[15] = "17";
    ASSERT_EQ(call(update00(all)), 0) << qPrintable(lastError);
    EXPECT_EQ(holdings("P0000001"), QStringLiteral("NEWBAR01|%1|v4|v5|v6|v7|12.50|v9|v10|v11|v12|v13|v14|17|v16|v17|v19|v22")
                                        .arg(all[3]));

    // empty texts count as NULL; an unknown copy raises and changes nothing
    const QString now = holdings("P0000001");
    ASSERT_EQ(call(QStringLiteral("update00_indi_acct 'P0000001'") + QStringLiteral(",''").repeated(21)), 0);
    EXPECT_EQ(holdings("P0000001"), now);
    EXPECT_EQ(call(update00({{1, "P7777777"}, {15, "17"}})), -1);
    EXPECT_TRUE(lastError.contains("ORA-20602")) << qPrintable(lastError);
}

TEST_F(HoldingsProcs, RecoverCurLocaSetsBothRowsOrPutsTheCopyBackAtItsHoldingLocation)
{
    ASSERT_EQ(locations("P0000001"), "01|01");
    ASSERT_EQ(call("lt_recover_curloca 'P0000001','L01'"), 0) << qPrintable(lastError);
    EXPECT_EQ(locations("P0000001"), "L01|L01");
    EXPECT_EQ(locations("P0000002"), "01|01");

    // 999999: each row's own holding location, even where the two rows disagree
    exec("update indi_acct set dis_location = '02' where prop_no = 'P0000001'");
    ASSERT_EQ(call("lt_recover_curloca 'P0000001','999999'"), 0) << qPrintable(lastError);
    EXPECT_EQ(locations("P0000001"), "01|02");

    // a holdings row without its circulating copy changes alone
    ASSERT_EQ(call("lt_recover_curloca 'P9000001','L11'"), 0) << qPrintable(lastError);
    EXPECT_EQ(locations("P9000001"), "|L11");

    EXPECT_EQ(call("lt_recover_curloca 'P7777777','999999'"), -1);
    EXPECT_TRUE(lastError.contains("ORA-20602")) << qPrintable(lastError);
    EXPECT_EQ(call("lt_recover_curloca 'P0000001',''"), -1);
}
