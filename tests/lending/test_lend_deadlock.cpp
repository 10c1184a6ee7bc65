// A lend whose write the server gives up to break a deadlock with another desk: nothing of it was
// stored, so the desk waits for that desk and writes the loan again, with no failure box.
#include "lendfixture.h"
#include "lockwaits.h"

#include <QThread>
#include <libpq-fe.h>

#include <atomic>
#include <thread>

// Another desk holds the title's counters and, once the lend waits for them, asks for the reader the
// lend holds: the server breaks the circle by failing the lend, whose loan is then written again.
TEST_F(LendTest, aLendGivenUpForADeadlockIsWrittenAgain)
{
    setServerNow(day(0) + " 09:15:30");
    const QString deskPid = testsupport::deskSessionPid();
    testsupport::OtherDesk other(dsn());
    // the other desk looks for the circle later than the lend does, so the lend is the one given up
    ASSERT_EQ(testsupport::runOn(other.session, "set deadlock_timeout = '10s'"), QString());
    ASSERT_EQ(other.holds({QStringLiteral("update call_no_lst set year_circ_times = year_circ_times where call_no = 'U4/1'")}),
              QString());
    std::atomic<bool> deskWaited{false};
    QString otherError;
    std::thread otherDesk([&] {
        if (!other.waitedForBy(deskPid))
            return;
        deskWaited = true;
        // waits for the reader, which the lend holds: a circle, and the lend waited first
        otherError = testsupport::runOn(other.session, "select 1 from reader where cert_id = 'S000032' for update");
        QThread::msleep(300);
        other.letsGo();
    });

    lending::LendJob j = job("S000032", "10000001");
    const int rc = lend(j);
    otherDesk.join();

    ASSERT_TRUE(deskWaited) << "the lend never waited for the other desk";
    EXPECT_EQ(otherError.toStdString(), "");
    EXPECT_EQ(rc, 0) << j.refusal.toStdString();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'|').toStdString();
    EXPECT_EQ(scalar("select cert_id from lend_lst where prop_no = 'P0000001'"), "S000032");
    EXPECT_EQ(scalar("select count(*) from lend_hist where prop_no_f = 'P0000001' and ret_date is null"), "1");
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = 'P0000001'"), "1");
}

// A deadlock the retries do not clear: nothing of the lend stays, and it reads as a locked record, which
// the operator meets after any lock another desk holds, not as a failed database operation.
TEST_F(LendTest, aDeadlockTheRetriesDoNotClearReadsAsALockedRecord)
{
    exec("create function t_deadlock() returns trigger language plpgsql as $$ begin "
         "raise exception 'deadlock detected' using errcode = '40P01'; end $$");
    exec("create trigger t_deadlock before insert on log_detl for each row execute function t_deadlock()");
    lending::LendJob j = job("S000032", "10000001");
    EXPECT_EQ(lend(j), -1);
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("该记录已经被锁定!")});
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no = 'P0000001'"), "0");
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = 'P0000001'"), "0");
}
