// The staff login check: lock-out, passwords plain and digested, workstations and login globals.
#include "dbfixture.h"
#include "modalscript.h"
#include "desk/login.h"
#include "runtime/clsMD5Chi.h"

#include <chrono>
#include <thread>

using namespace basLibCommon;

namespace {
// Each test starts as a known workstation with no boxes recorded. The client name comes from an
// environment variable, which counts because the command line begins with "-t".
class Login : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Lower case on purpose: the login upper-cases the name, and the test of the login globals
        // expects ZOVIDESK.
        qputenv("ZOVI_CLIENTNAME", "zovidesk");
        SetCommandLine(QStringLiteral("-t"));
        platform::seam::clear();
    }
    // The command line and the environment belong to the whole process, so both are undone here or
    // they would leak into the next test.
    void TearDown() override
    {
        SetCommandLine(QString());
        qunsetenv("ZOVI_CLIENTNAME");
        DbTest::TearDown();
    }
    // A null value is written as SQL NULL and an empty one as ''. The update changes an existing
    // row and inserts none, and the reload makes the new value visible to the login code.
    void setPara(const char *code, const QString &value)
    {
        exec(QStringLiteral("update sys_comm_para set sys_para_value = %1 where sys_para_code = '%2'")
                 .arg(value.isNull() ? QStringLiteral("NULL") : u'\'' + value + u'\'', QString::fromLatin1(code)));
        ASSERT_EQ(LoadMsgAndSysPara(), 0);
    }
    // Gives the count and the time of the lock in one text: "1/-" is one failure without a lock,
    // "3/10:00:20" three failures with the lock set at that time.
    QString counter(const char *worker)
    {
        return scalar(QStringLiteral("select error_count || '/' || coalesce(to_char(limit_login_time, 'hh24:mi:ss'), '-') "
                                     "from login_log where wkr_no = '%1'")
                          .arg(QString::fromLatin1(worker)));
    }
    // The expected texts are read from the message table, so the tests do not depend on its
    // wording.
    QString message(const char *id)
    {
        return scalar(QStringLiteral("select msg_content from msg_mst where msg_id = '%1'").arg(QString::fromLatin1(id)));
    }
    int logins(const char *worker)
    {
        return scalar(QStringLiteral("select count(*) from log_detl where log_type = '60042' and wkr_no = '%1'")
                          .arg(QString::fromLatin1(worker)))
            .toInt();
    }
};
}

// Parameter 70 is the lock's length in minutes and 71 the number of failures that sets it. The
// third failure at 10:00:20 locks until 10:05:20. One second earlier even the right password is
// refused, with the counter unchanged; at 10:05:20 itself the worker may try again, and a failure
// counts from 1.
TEST_F(Login, LockOutAfterTheLimitAndUnlockAfterTheTime)
{
    setPara("70", QStringLiteral("5"));
    setPara("71", QStringLiteral("3"));
    setServerNow(QStringLiteral("2024-03-05 10:00:00"));
    const QString wrong = message("ECM502");
    struct Step {
        const char *now, *password;
        int result;
        QString box;
        const char *counterAfter;
    } steps[] = {
        {"2024-03-05 10:00:00", "bad", -1, wrong, "1/-"},
        {"2024-03-05 10:00:10", "bad", -1, wrong, "2/-"},
        {"2024-03-05 10:00:20", "bad", -1, QStringLiteral("密码输入错误过多，账号被限制登录5分钟"), "3/10:00:20"},
        {"2024-03-05 10:05:19", "1111", -1, QStringLiteral("账号被限制登录，请在 10:05:20 之后重试"), "3/10:00:20"},
        {"2024-03-05 10:05:20", "bad", -1, wrong, "1/-"},  // the lock has run out: a new count
        {"2024-03-05 10:05:30", "1111", 0, QString(), ""},  // success clears the counter
    };
    for (const auto &s : steps) {
        setServerNow(QString::fromLatin1(s.now));
        // Without this, a step that shows no box would still see the text of the step before.
        platform::seam::clear();
        EXPECT_EQ(CheckLogin(QStringLiteral("0001"), QString::fromLatin1(s.password)), s.result) << s.now;
        EXPECT_EQ(testsupport::lastBoxText(), s.box) << s.now;
        EXPECT_EQ(counter("0001"), QString::fromLatin1(s.counterAfter)) << s.now;
    }
    // The four are the steps with a wrong password. The attempt refused during the lock and the
    // successful one add no row.
    EXPECT_EQ(logins("0001"), 4);  // each counted failure is in the operation log
}

// The stored 7 is already above the limit of 3, as after the limit was lowered. The next failure
// makes 8 and must lock, so the limit has to be tested as reached or passed, not as equal.
TEST_F(Login, ACountAlreadyPastTheLimitStillLocks)
{
    setPara("70", QStringLiteral("5"));
    setPara("71", QStringLiteral("3"));
    setServerNow(QStringLiteral("2024-03-05 10:00:00"));
    exec(QStringLiteral("insert into login_log (wkr_no, error_count) values ('0001', 7)"));
    EXPECT_EQ(CheckLogin(QStringLiteral("0001"), QStringLiteral("bad")), -1);
    EXPECT_EQ(counter("0001"), QStringLiteral("8/10:00:00"));
}

// Desk B counts a second failure of 0001 between desk A's read of the counter and A's insert of its
// first one: A's failure is the third, which locks.
TEST_F(Login, FirstFailureCountedWhileAnotherDeskCountsOne)
{
    setPara("70", QStringLiteral("5"));
    setPara("71", QStringLiteral("3"));
    setServerNow(QStringLiteral("2024-03-05 10:00:00"));
    // The transaction stays open, so the row with count 2 is not committed when CheckLogin starts.
    // An empty text from runOn means the statements succeeded.
    ASSERT_EQ(testsupport::runOn(otherDesk(), QStringLiteral("begin; insert into login_log (wkr_no, error_count) "
                                                             "values ('0001', 2)")),
              QString());
    // B commits while A waits on B's row.
    std::thread commitB([this] {
        // The pause gives CheckLogin on the main thread time to arrive at its insert and wait
        // there. The commit needs its own thread because the main one is blocked by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        testsupport::runOn(otherDesk(), QStringLiteral("commit"));
    });
    platform::seam::clear();
    const int result = CheckLogin(QStringLiteral("0001"), QStringLiteral("bad"));
    // Joined before the checks, because destroying a thread that is still joinable ends the whole
    // program.
    commitB.join();
    EXPECT_EQ(result, -1);
    // One box, and it is the lock message: B's 2 plus this failure make 3, the limit.
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("密码输入错误过多，账号被限制登录5分钟")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from login_log where wkr_no = '0001'")), QStringLiteral("1"));
    EXPECT_EQ(counter("0001"), QStringLiteral("3/10:00:00"));
    // A second row for the worker must be refused by the database. That refusal is what makes two
    // desks meet on the same row.
    EXPECT_EQ(testsupport::runOn(otherDesk(), QStringLiteral("insert into login_log (wkr_no) values ('0001')")).isEmpty(),
              false)
        << "one counter per worker";
}

// A lock time of 0 switches off the counter and the operation log entry as well, but the wrong
// password is still refused with the usual message.
TEST_F(Login, WithoutLockOutNothingIsCounted)
{
    setPara("70", QStringLiteral("0"));
    EXPECT_EQ(CheckLogin(QStringLiteral("0001"), QStringLiteral("bad")), -1);
    EXPECT_EQ(testsupport::lastBoxText(), message("ECM502"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from login_log")), QStringLiteral("0"));
    EXPECT_EQ(logins("0001"), 0);
    EXPECT_EQ(gstrWkrNo, QStringLiteral("0001"));  // the number tried stays after a refusal
}

// These refusals have their own messages and must leave login_log empty, so they never bring a
// worker nearer to a lock. The worker number tried is kept in the global all the same.
TEST_F(Login, RefusalsThatAreNotWrongPasswords)
{
    struct Case {
        const char *worker, *password, *message;
    } cases[] = {
        {"0099", "x", "ECM500"},    // no such worker
        {"0004", "4444", "ECM501"}, // disabled
        {"0005", "5555", "ECM503"}, // not at this workstation
        {"0006", "6666", "ECM503"},
    };
    for (const auto &c : cases) {
        platform::seam::clear();
        EXPECT_EQ(CheckLogin(QString::fromLatin1(c.worker), QString::fromLatin1(c.password)), -1) << c.worker;
        EXPECT_EQ(testsupport::lastBoxText(), message(c.message)) << c.worker;
        EXPECT_EQ(gstrWkrNo, QString::fromLatin1(c.worker));
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from login_log")), QStringLiteral("0"));
}

TEST_F(Login, SuccessSetsTheLoginGlobals)
{
    // A marker value: with branch mode off the login must not touch it, and after parameter 47 is
    // set to 1 the next login must replace it.
    gstrBranchId = QStringLiteral("old");
    ASSERT_EQ(CheckLogin(QStringLiteral("0002"), QStringLiteral("2222")), 0);
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
    EXPECT_EQ(gstrComputer, QStringLiteral("ZOVIDESK"));  // the client name under "-t", upper-cased
    EXPECT_EQ(gstrCurLoca, QStringLiteral("L01"));
    EXPECT_EQ(gstrWkrPwd, QStringLiteral("2222"));
    EXPECT_TRUE(gblnWkrCode2);
    EXPECT_EQ(gstrBranchId, QStringLiteral("old"));  // branch mode is off
    EXPECT_EQ(gvarUserAuth.recordCount(), scalar(QStringLiteral("select count(*) from user_auth_lst where wkr_no = '0002'")).toInt());
    EXPECT_EQ(gvarUserLoca.recordCount(), scalar(QStringLiteral("select count(*) from user_location where wkr_no = '0002'")).toInt());

    setPara("47", QStringLiteral("1"));
    ASSERT_EQ(CheckLogin(QStringLiteral("0001"), QStringLiteral("1111")), 0);
    // The flag was true after 0002 logged in, so this also shows that a new login resets it.
    EXPECT_FALSE(gblnWkrCode2);
    EXPECT_EQ(gstrBranchId, scalar(QStringLiteral("select coalesce(branch_id, '') from location_lst where location = 'L01'")));
}

// ROOT gets in from a workstation name that no table knows and receives the fixed location 99999.
// Worker 0001 is refused there although the password is right.
TEST_F(Login, RootPassesAnyWorkstation)
{
    qputenv("ZOVI_CLIENTNAME", "NOWHERE");
    ASSERT_EQ(CheckLogin(QStringLiteral("ROOT"), QStringLiteral("ROOT")), 0);  // no policy: case ignored
    EXPECT_EQ(gstrCurLoca, QStringLiteral("99999"));
    EXPECT_EQ(CheckLogin(QStringLiteral("0001"), QStringLiteral("1111")), -1);
    EXPECT_EQ(testsupport::lastBoxText(), message("ECM503"));
}

TEST_F(Login, WorkstationNameComesFromTheComputerUnlessTheSwitchIsFirst)
{
    // Three lines that do not count as the switch: none at all, the wrong case, and "-t" as the
    // second word.
    for (const char *line : {"", "-T", "x -t"}) {
        SetCommandLine(QString::fromLatin1(line));
        // The result is ignored because this computer's own name need not be a workstation the
        // database knows. Only the name that was taken matters.
        CheckLogin(QStringLiteral("0001"), QStringLiteral("1111"));
        EXPECT_EQ(gstrComputer, GetLocalComputerName().toUpper()) << line;
    }
    // Full-width letters, mixed case and a trailing blank are all evened out, giving EASTDESK.
    qputenv("ZOVI_CLIENTNAME", "ｅａｓｔdesk ");
    SetCommandLine(QStringLiteral("  -t  0001/1111"));
    ASSERT_EQ(CheckLogin(QStringLiteral("0001"), QStringLiteral("1111")), 0);
    EXPECT_EQ(gstrComputer, QStringLiteral("EASTDESK"));
    EXPECT_EQ(gstrCurLoca, QStringLiteral("L11"));
    // Element 0 is empty and the words start at 1. Leading and doubled blanks produce no empty
    // words, and an argument of 1 stops after the first word.
    EXPECT_EQ(GetCommandWords(), (QStringList{QString(), QStringLiteral("-t"), QStringLiteral("0001/1111")}));
    EXPECT_EQ(GetCommandWords(1), (QStringList{QString(), QStringLiteral("-t")}));
}

// Parameter 74 turns digests on and 73 holds the password policy. Without a policy case is
// ignored: "secret1" is upper-cased to SECRET1, whose digest is the stored one. With a policy the
// text is used as typed, so "secret1" fails and "SECRET1" passes.
TEST_F(Login, PlainAndDigestPasswords)
{
    auto md5 = [](const QString &s) { return clsMD5Chi().Md5_String_Calc(s); };
    // The three workers cover the three kinds of stored password: a digest, a plain text in mixed
    // case, and NULL.
    exec(QStringLiteral("update lib_worker set password = '%1' where wkr_no = '0001'").arg(md5(QStringLiteral("SECRET1"))));
    exec(QStringLiteral("update lib_worker set password = 'Mixed9!x' where wkr_no = '0002'"));
    exec(QStringLiteral("update lib_worker set password = NULL where wkr_no = '0003'"));
    struct Case {
        const char *digests, *policy, *worker, *password;
        int result;
    } cases[] = {
        {"1", "00000", "0001", "secret1", 0},   // digest of the upper-cased password
        {"1", "00000", "0001", "SeCrEt1", 0},
        {"0", "00000", "0001", "secret1", -1},  // digests off: compared as stored
        {"1", "00006", "0001", "secret1", -1},  // with a policy the case counts
        {"1", "00006", "0001", "SECRET1", 0},
        {"1", "00000", "0002", "MIXED9!X", 0},  // a plain password still works with digests on
        {"0", "00006", "0002", "mixed9!x", -1},
        {"0", "00000", "0003", "", 0},          // an empty stored password takes only an empty one
        {"0", "00000", "0003", "x", -1},
    };
    for (const auto &c : cases) {
        setPara("74", QString::fromLatin1(c.digests));
        setPara("73", QString::fromLatin1(c.policy));
        platform::seam::clear();
        EXPECT_EQ(CheckLogin(QString::fromLatin1(c.worker), QString::fromLatin1(c.password)), c.result)
            << c.worker << " " << c.password << " " << c.digests << c.policy;
    }
    // the stored digest itself is accepted too (the sibling modules log in with it)
    setPara("74", QStringLiteral("1"));
    setPara("73", QStringLiteral("00000"));
    EXPECT_EQ(CheckLogin(QStringLiteral("0001"), md5(QStringLiteral("SECRET1"))), 0);
}
