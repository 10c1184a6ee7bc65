// The link of red reversals to their cash-book entries, added to a database made before it: which of
// the earlier counter-entries it links, and that running it again changes nothing.
#include "dbfixture.h"
#include "zovi_testpaths.h"

#include <QFile>

using testsupport::DbTest;

namespace {
class ReversalLink : public DbTest
{
protected:
    void addLink()
    {
        QFile file(QStringLiteral(ZOVI_SOURCE_DIR "/db/schema/101_reversal_link.sql"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        exec(QString::fromUtf8(file.readAll()));
    }
    // Each test counter-entry with the bill of the entry it is linked to, "-" when it is not.
    QString links()
    {
        return scalar("select string_agg(c.bill_no || '>' || coalesce(s.bill_no, '-'), ' ' order by c.bill_no) "
                      "from deposit_account_lst c left join deposit_account_lst s on s.rowid = c.reversal_of "
                      "where c.bill_no like 'HCMG%'");
    }
    QString everyLink()
    {
        return scalar("select string_agg(rowid || ':' || coalesce(reversal_of::text, '-'), ',' order by rowid) "
                      "from deposit_account_lst");
    }
};
}

TEST_F(ReversalLink, EarlierCounterEntriesAreLinkedOnceToTheOneEntryTheyFit)
{
    // a fresh database has the link from the schema files already
    EXPECT_EQ(scalar("select count(*) from pg_constraint where conname = 'fk_deposit_account_reversal'"), "1");
    exec("alter table deposit_account_lst drop column reversal_of");
    exec("insert into deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, payment_money, "
         "payment_type, bill_no) values "
         "('MGA', '5', '2025-01-0110:00:00', '1', 10, '0', 'MG1'), ('MGA', '5', '2025-01-0211:00:00', '0', -4, '0', 'HCMG1'),"
         // the desk proposed the number without the entry's trailing E
         "('MGA', '5', '2025-01-0110:00:00', '1', 6, '0', 'MG2E'), ('MGA', '5', '2025-01-0211:00:00', '0', -6, '0', 'HCMG2'),"
         // two entries fit one number: which was reversed cannot be told
         "('MGA', '5', '2025-01-0110:00:00', '1', 5, '0', 'MG3'), ('MGA', '5', '2025-01-0110:00:00', '1', 5, '0', 'MG3E'),"
         "('MGA', '5', '2025-01-0211:00:00', '0', -1, '0', 'HCMG3'),"
         // no entry of that number, or one of another reader
         "('MGA', '5', '2025-01-0211:00:00', '0', -2, '0', 'HCMG4'),"
         "('MGA', '5', '2025-01-0110:00:00', '1', 5, '0', 'MG5'), ('MGB', '5', '2025-01-0211:00:00', '0', -5, '0', 'HCMG5'),"
         // an HC number on an income row is no counter-entry; nor is a refund an entry to reverse
         "('MGA', '5', '2025-01-0110:00:00', '1', 5, '0', 'MG6'), ('MGA', '8', '2025-01-0211:00:00', '1', 1, '0', 'HCMG6'),"
         "('MGA', '0', '2025-01-0110:00:00', '0', -5, '0', 'MG7'), ('MGA', '0', '2025-01-0211:00:00', '0', -5, '0', 'HCMG7')");

    ASSERT_NO_FATAL_FAILURE(addLink());
    EXPECT_EQ(links(), "HCMG1>MG1 HCMG2>MG2E HCMG3>- HCMG4>- HCMG5>- HCMG6>- HCMG7>-");
    // the demo's own HC rows are income rows: left alone
    EXPECT_EQ(scalar("select count(*) from deposit_account_lst where bill_no like 'HC%' and bill_no not like 'HCMG%' "
                     "and reversal_of is not null"),
              "0");
    EXPECT_EQ(scalar("select count(*) from pg_indexes where indexname = 'deposit_account_lst_reversal_idx'"), "1");
    EXPECT_NE(testsupport::runOn(otherDesk(), "update deposit_account_lst set reversal_of = -1 where bill_no = 'HCMG4'"),
              "");

    // run again, on links of the desk's own and a counter-entry that fits but was left unlinked
    exec("update deposit_account_lst set reversal_of = (select rowid from deposit_account_lst where bill_no = 'MG5') "
         "where bill_no = 'HCMG4'");
    exec("update deposit_account_lst set cert_id = 'MGA' where bill_no = 'HCMG5'");
    const QString before = everyLink();
    ASSERT_NO_FATAL_FAILURE(addLink());
    EXPECT_EQ(everyLink(), before);
    EXPECT_EQ(scalar("select count(*) from information_schema.columns where table_name = 'deposit_account_lst' "
                     "and column_name = 'reversal_of'"),
              "1");
}
