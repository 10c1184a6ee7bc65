// The check every test program runs as a box opens: it fails the test where the box stands while the
// desk's transaction holds rows, outside a wait made on purpose.
#include "dbfixture.h"
#include "heldrows.h"

#include "platform/modal.h"
#include "platform/waitsonpurpose.h"
#include "runtime/basLibCommon.h"
#include "runtime/desksession.h"

#include <gtest/gtest-spi.h>

using namespace basLibCommon;

namespace {
class HeldRows : public testsupport::DbTest
{
protected:
    static void box() { ShowMsg(QStringLiteral("E已处理")); }
};

constexpr platform::WaitOnPurpose kAsking{"a question the test asks on purpose"};
}

TEST_F(HeldRows, ABoxOverAWriteOrALockFailsTheTest)
{
    struct Case {
        const char *name;
        const char *sql;
    } cases[] = {
        {"a written row", "update reader set code06 = 'X' where cert_id = 'D0001'"},
        {"a row locked", "select 1 from reader where cert_id = 'D0001' for update nowait"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DbBeginTrans();
        ASSERT_EQ(LIB_DB_Execute(QString::fromLatin1(c.sql)), 0);
        EXPECT_NONFATAL_FAILURE(box(), "holds rows of reader");
        DbRollback();
    }
}

TEST_F(HeldRows, ABoxAfterTheTransactionOrOnPurposeOrOverReadsAlonePasses)
{
    // after the rollback, and after a commit left for the next request (the box sends it first)
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute("update reader set code06 = 'X' where cert_id = 'D0001'"), 0);
    DbRollback();
    box();
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute("update reader set code06 = 'X' where cert_id = 'D0001'"), 0);
    ASSERT_EQ(DbCommitTransWithNext(), 0);
    box();

    // reads, a refused lock and the session's own scratch table hold nothing another desk wants
    ASSERT_TRUE(testsupport::runOn(otherDesk(), "begin; select 1 from reader where cert_id = 'D0002' for update").isEmpty());
    DbBeginTrans();
    QueryResult r;
    ASSERT_EQ(DbSelect("select name from reader where cert_id = 'D0001'", r), 0);
    ASSERT_LT(DbSelect("select 1 from reader where cert_id = 'D0002' for update nowait", r), 0);
    ASSERT_EQ(LIB_DB_Execute("insert into lt_tmp_table values ('x')"), 0);
    box();
    DbRollback();
    testsupport::runOn(otherDesk(), "rollback");

    // a wait on purpose, for its scope; rows held on purpose, until their transaction ends
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute("update reader set code06 = 'X' where cert_id = 'D0001'"), 0);
    {
        const platform::WaitingOnPurpose asking(kAsking);
        box();
    }
    EXPECT_NONFATAL_FAILURE(box(), "holds rows of reader");
    HoldRowsOnPurpose(kAsking);
    box();
    DbRollback();
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute("update reader set code06 = 'X' where cert_id = 'D0001'"), 0);
    EXPECT_NONFATAL_FAILURE(box(), "holds rows of reader");
    DbRollback();
}
