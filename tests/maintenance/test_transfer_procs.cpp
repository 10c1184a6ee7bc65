// The procedures a transfer calls for the circulating copy, its loan and its waiting arrivals, called
// the way the desk calls them (LIB_DB_CallProc with literal arguments).
#include "dbfixture.h"

#include "runtime/basLibCommon.h"

#include <QMap>

using namespace basLibCommon;

namespace {
// Calls the procedures directly, without the form, and compares whole rows before and after, so
// that a write to a wrong column or a wrong copy shows up.
class TransferProcs : public testsupport::DbTest
{
protected:
    QString item(const QString &prop)
    {
        // The third argument of array_to_string puts an empty text for a NULL, so the row splits
        // into 19 places whatever is filled. The tests rely on those fixed places.
        return scalar(QStringLiteral(
                          "select array_to_string(array[bar_code, call_no, location, marc_rec_no, cur_loca, book_stat_code, "
                          "book_lend_flag, attachment, price::text, in_date, year_circ_times::text, "
                          "total_circ_times::text, fst_use_date, last_use_date, year, rec_flag_upt_date, vol_peri, "
                          "carrier_code, resp_wkr], '|', '') from item where prop_no = '%1'")
                          .arg(prop));
    }
    int call(const QString &text)
    {
        const int rc = LIB_DB_CallProc(text);
        // Copied at once, because the error record is global and a later database call may
        // overwrite it.
        lastError = gudtDbError.ErrDesc;
        return rc;
    }
    QString lastError;
};

// Builds the call with its 22 positional arguments, writing a bare NULL for each position not in
// the map. With only 1 and 4 given, positions 2, 3 and 5 to 22 are NULL.
QString update01(const QMap<int, QString> &values)
{
    QStringList args;
    for (int p = 1; p <= 22; ++p)
        args << (values.contains(p) ? SqlStr(values[p]) : QStringLiteral("NULL"));
    return QStringLiteral("update01_item ") + args.join(u',');
}
}

TEST_F(TransferProcs, Update01StoresTheFilledPositionsAndLeavesTheNullOnes)
{
    const QString other = item("P0000002");
    const QString before = item("P0000001");
    ASSERT_EQ(call(update01({{1, "P0000001"}, {4, "02"}, {7, "42"}, {17, "2026-12-01"}, {22, "0002"}})), 0)
        << qPrintable(lastError);
    QStringList expected = before.split(u'|');
    // The places count from 0 in the item() text: position 4 is location at 2, 7 the state at 5,
    // 17 the date at 15 and 22 the worker at 18.
    expected[2] = "02", expected[5] = "42", expected[15] = "2026-12-01", expected[18] = "0002";
    EXPECT_EQ(item("P0000001"), expected.join(u'|'));
    EXPECT_EQ(item("P0000002"), other);

    // every documented position lands in its column; 20 and 21 are ignored
    const QString call3 = scalar("select call_no from item where prop_no = 'P0000004'");
    // Values such as v5 name their own position, so a swap is seen at once. Positions 2 to 19 land
    // two places lower in the item() text, and 22 lands last, at 18.
    QMap<int, QString> all{{1, "P0000001"}, {2, "NEWBAR01"}, {3, call3}, {4, "03"}, {5, "v5"}, {6, "v6"}, {7, "43"},
                           {8, "2"}, {9, "v9"}, {10, "12.50"}, {11, "v11"}, {12, "7"}, {13, "8"}, {14, "v14"},
                           {15, "v15"}, {16, "v16"}, {17, "v17"}, {18, "v18"}, {19, "v19"}, {20, "v20"},
                           {21, "v21"}, {22, "v22"}};
    ASSERT_EQ(call(update01(all)), 0) << qPrintable(lastError);
    EXPECT_EQ(item("P0000001"),
              "NEWBAR01|" + call3 + "|03|v5|v6|43|2|v9|12.50|v11|7|8|v14|v15|v16|v17|v18|v19|v22");

    EXPECT_EQ(call(update01({{1, "P7777777"}, {4, "02"}})), -1);  // no such copy
}

TEST_F(TransferProcs, LoanLocationAndWaitingArrivals)
{
    const QString lent = scalar("select prop_no from lend_lst limit 1");
    ASSERT_EQ(call("LT_UPD_lend_lst_loca '" + lent + "','02'"), 0) << qPrintable(lastError);
    EXPECT_EQ(scalar("select location_f from lend_lst where prop_no = '" + lent + "'"), "02");
    const QString loans = scalar("select string_agg(prop_no || location_f, ',' order by prop_no) from lend_lst");
    // No loan row matches, yet the result is 0, unlike update01_item, which answers -1 for a copy
    // that does not exist.
    EXPECT_EQ(call("LT_UPD_lend_lst_loca 'P0000001','02'"), 0);  // not on loan: nothing
    EXPECT_EQ(scalar("select string_agg(prop_no || location_f, ',' order by prop_no) from lend_lst"), loans);

    // Three arrivals of one copy with flags 0, 1 and 2, and a waiting one of another copy: just
    // the first may go.
    exec("insert into preg_arri_lst (prop_no, cert_id, pregarri_deal_flag) values "
         "('P0000001', 'D0001', '0'), ('P0000001', 'D0002', '1'), ('P0000001', 'D0003', '2'), ('P0000004', 'D0004', '0')");
    ASSERT_EQ(call("LT_DEL_preg_arri_lst 'P0000001'"), 0) << qPrintable(lastError);
    EXPECT_EQ(scalar("select string_agg(prop_no || cert_id, ',' order by cert_id) from preg_arri_lst "
                     "where prop_no in ('P0000001', 'P0000004')"),
              "P0000001D0002,P0000001D0003,P0000004D0004");
}
