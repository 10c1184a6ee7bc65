// The fetch-request lend at a return against the desk's own lend: the same lending-grade rule on both,
// and the requester's lock, which holds his card as well as his reader row.
#include "lendfixture.h"

#include "lending/relegatejob.h"

#include <QElapsedTimer>
#include <chrono>
#include <thread>

namespace {
class FetchLend : public LendTest
{
protected:
    void SetUp() override
    {
        LendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // S000032 asks for the title of 10000001 and 10000004 (U4/1 at 01)
        exec("insert into relegate_lst (relegate_no, call_no, location, cert_id, relegate_date, relegate_end_date, "
             "relegate_keep_days, relegate_location, rele_key_no, rele_send_addr, relegate_flag) values (1, 'U4/1', "
             "'01', 'S000032', '" + day(-1) + "10:00:00', '" + day(10) + "', 5, 'L01', 'K1', '', '0')");
    }
    // The job of a return of the copy with the barcode.
    lending::RelegateJob relegate(const QString &barcode)
    {
        return lending::RelegateJob(scalar("select prop_no from item where bar_code = '" + barcode + "'"),
                                    lending::RelegateDesk::fromGlobals());
    }
};
}

// Grades are text codes: "10" is below "9". A copy the desk refuses must not be handed over at a return,
// and one the desk lends must not be held back.
TEST_F(FetchLend, LendingGradesCompareAlikeAtTheDeskAndAtAReturn)
{
    const struct {
        const char *reader, *title;
        bool below;
    } cases[] = {
        {"10", "9", true},
        {"9", "10", false},  // the last case lends: its copy goes out
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("reader ") + c.reader + ", title " + c.title);
        exec(QStringLiteral("update reader set lend_grd = '%1' where cert_id = 'S000032'").arg(c.reader));
        exec(QStringLiteral("update call_no_lst set lend_grd = '%1' where call_no = 'U4/1'").arg(c.title));

        platform::seam::clear();
        lending::LendJob desk = job("S000032", "10000001");
        const int checked = desk.checkItem();
        EXPECT_EQ(checked < 0, c.below);
        EXPECT_EQ(boxes(), c.below ? shown(QStringList{QStringLiteral("ELT115") + c.title}) : QStringList());
        basLibCommon::DbRollback();

        platform::seam::clear();
        lending::RelegateJob atReturn = relegate("10000004");
        const int lent = atReturn.run();
        EXPECT_EQ(lent == 0, !c.below) << atReturn.refusal.toStdString();
        if (c.below)
            EXPECT_EQ(atReturn.refusal, "lending grade");
        EXPECT_EQ(scalar("select count(*) from lend_lst where cert_id = 'S000032'"), c.below ? "0" : "1");
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
        EXPECT_FALSE(basLibCommon::gblnInTrans);
    }
}

// Another desk holding only the requester's card row: reported, waited for, and he is passed over.
TEST_F(FetchLend, RequesterWhoseCardIsLockedIsWaitedForThenPassedOver)
{
    PGconn *other = otherDesk();
    ASSERT_EQ(testsupport::runOn(other, "begin; select * from reader_cert where cert_id = 'S000032' for update"), "");
    QString committed = "not yet";
    std::thread release([other, &committed] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        committed = testsupport::runOn(other, QStringLiteral("commit"));
    });
    lending::RelegateJob atReturn = relegate("10000004");
    atReturn.today = day(0);
    atReturn.now = day(0) + "12:00:00";
    QElapsedTimer clock;
    clock.start();
    const int checked = atReturn.CheckRequester("S000032");
    const qint64 waited = clock.elapsed();
    release.join();
    EXPECT_EQ(committed, "");
    EXPECT_EQ(checked, -1);
    EXPECT_EQ(atReturn.refusal, "locked");
    EXPECT_EQ(boxes(), QStringList{"该记录已经被锁定!"});
    EXPECT_GE(waited, 300);
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    // nothing stays locked, and with the card free he passes
    EXPECT_EQ(testsupport::runOn(other, "begin; select 1 from reader_cert where cert_id = 'S000032' for update nowait; "
                                        "rollback"),
              "");
    platform::seam::clear();
    EXPECT_EQ(atReturn.CheckRequester("S000032"), 0) << atReturn.refusal.toStdString();
}
