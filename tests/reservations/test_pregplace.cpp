// Reserving a call number at a location: the checks in the order they refuse, the placing with its
// keep-days dialog, the stored row and its queue place, and the server procedure on its own.
#include "deskfixture.h"
#include "ownrows.h"
#include "modalscript.h"

#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/readerfield.h"
#include "platform/modal.h"
#include "readerid/readerrecord.h"
#include "reservations/frmPregKeepDays.h"
#include "reservations/pregplace.h"
#include "runtime/basLibCommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using reservations::PregDesk;
using reservations::PregJob;
using reservations::PregReader;

namespace {

// Most cases turn on how many copies of this title stand on the shelf at each location, so a
// change to the demo data for it shifts the expected verdicts in kChecks as well as the queue
// limits.
const QString kTitle = QStringLiteral("I247.5/Z9004");  // copies: 01 one out one on the shelf, 02 one, 11 as 01

class PregTest : public testsupport::DeskTest
{
protected:
    // A skip or a fatal failure in the base SetUp leaves just that function, not this one. Without
    // the test on IsSkipped and HasFatalFailure the statements below would run against a desk that
    // was not set up. A fatal failure here in turn keeps the test body from running, so no case
    // starts with an empty m_student.
    void SetUp() override
    {
        m_caches = CodeTables | Campus | OperLocations;
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The mode is a global that VerdictOfTheCheck and the two-desk race change, so it is put
        // back here. Otherwise a case would inherit the mode of whichever test ran before it in
        // the same process.
        basZE1Main::gintPregSelMode = 0;
        // Most cases look past the shelf check; the shelf cases set their own figure.
        keepOnShelf(9);
        // Picked once and kept. plain() leaves out readers who have requests, so asking again
        // after a reservation was stored for this one would name somebody else.
        m_student = plain("01");
        ASSERT_FALSE(m_student.isEmpty());
    }
    QString m_student;

    // The update has no where clause, so the figure holds whichever rule a case ends up with. The
    // caches are loaded again because they were filled in the base SetUp, before this change.
    void keepOnShelf(int copies)
    {
        exec(QStringLiteral("update circ_rule set keep_book_qty = %1").arg(copies));
        reloadCaches();
    }

    // A plain reader of the type ("01" student, "03" teacher) with no request of any kind.
    QString plain(const char *type)
    {
        // Rows of these four tables rule a reader out whatever their flag or date, so closed
        // requests count too. min() makes the pick the same on each run as long as the data is the
        // same. The % in 'S%' survives arg(), which replaces just a % followed by a digit.
        return scalar(QStringLiteral(
            "select min(cert_id) from reader where redr_type_code = '%1' and cert_id like 'S%' and cert_id not in "
            "(select cert_id from preg_lst union select cert_id from relegate_lst union select cert_id from preg_arri_lst "
            "union select cert_id from lend_lst)").arg(QLatin1String(type)));
    }

    PregReader reader(QString cert)
    {
        if (cert == QLatin1String("STUDENT"))
            cert = m_student;
        else if (cert == QLatin1String("TEACHER"))
            cert = plain("03");
        const QueryResult r = check(QStringLiteral(
            "select r.cert_id, r.redr_type_code, r.lend_grd, r.r_dep_id, t.max_preg_days, t.max_preg_qty "
            "from reader r join reader_type t on t.redr_type_code = r.redr_type_code where r.cert_id = '%1'")
                                        .arg(cert));
        PregReader p;
        // Data rows of a QueryResult are counted from 2 here, so this is the first and, with one
        // type row per reader, the sole row of the answer.
        p.certId = r.text(2, 0);
        p.redrType = r.text(2, 1);
        p.lendGrd = r.text(2, 2);
        p.depId = r.text(2, 3);
        p.maxPregDays = r.text(2, 4).toInt();
        p.maxPregQty = r.text(2, 5).toInt();
        return p;
    }

    // A reservation of another reader (valid unless its end date says otherwise).
    void queue(const QString &loca, const QString &cert, int endOffset, const QString &call = kTitle)
    {
        // Writes the row directly, without the server procedure, so neither its refusal of a
        // second open reservation nor any check of the job applies. The place is the highest
        // number in that queue plus one, expired and closed rows included: three calls on an empty
        // queue give 1, 2 and 3. The offset counts days from today, so 0 ends today and -1 ended
        // yesterday.
        exec(QStringLiteral("insert into preg_lst (preg_no, call_no, location, cert_id, preg_date, preg_end_date, "
                            "preg_flag) values ((select coalesce(max(preg_no),0)+1 from preg_lst where call_no='%1' "
                            "and location='%2'), '%1', '%2', '%3', '%4', '%5', '0')")
                 .arg(call, loca, cert, day(-1) + "09:00:00", day(endOffset)));
    }

    // Fills the keep-days dialog through its controls when it comes up.
    static void answerKeepDays(const QString &days, bool send = false, bool ok = true)
    {
        // The dialog comes up inside PregJob::run(), so the answer has to be queued before run()
        // is called. By then this function has returned, which is why the lambda copies its
        // captures. The ASSERT inside it leaves the lambda alone and does not stop the test.
        platform::seam::queueDialog([=](QDialog *d) {
            auto *f = qobject_cast<frmPregKeepDays *>(d);
            ASSERT_NE(f, nullptr);
            f->txtPregKeepDays->setText(days);
            if (send)
                f->chkSend->click();
            (ok ? f->cmdOK : f->cmdCancel)->click();
        });
    }

    // One text for the reader's reservations of kTitle: columns joined by commas, rows by a bar,
    // in order of location. A null pick-up place or address shows as "-". The placing time cannot
    // be foretold, so its length is compared instead: ten characters of date and eight of time
    // make 18. With no rows the text is empty.
    QString pregRows(const QString &cert)
    {
        const QueryResult r = check(QStringLiteral(
            "select preg_no, location, preg_end_date, preg_keep_days, preg_notice_no, coalesce(take_location,'-'), "
            "coalesce(preg_send_addr,'-'), preg_flag, length(preg_date) from preg_lst where cert_id = '%1' "
            "and call_no = '%2' order by location").arg(cert, kTitle));
        QStringList rows;
        for (int row = 2; row < r.recordCount() + 2; ++row) {
            QStringList cols;
            for (int c = 0; c < 9; ++c)
                cols << r.text(row, c);
            rows << cols.join(u',');
        }
        return rows.join(u'|');
    }
};

// One row of the check table: who asks for kTitle and where, what is changed in the data first,
// and the verdict that must come out.
struct CheckCase {
    const char *name;
    const char *cert;
    const char *location;
    // Takes the base fixture because PregCheck is declared further down. The lambdas cast it back
    // to PregCheck, which holds since VerdictOfTheCheck passes itself. A null function means the
    // demo data is used as it stands.
    std::function<void(PregTest &)> arrange;
    QString expected;  // the request whose text is the verdict; "" for "允许预约"
    // Goes into gintPregSelMode. In the cases below, 0 refuses a title the reader has already
    // reserved at another location, 2 allows it there but still refuses the same location, and 1
    // is used where a title at two locations counts once against his limit.
    int selMode = 0;
};
// GoogleTest finds this by argument-dependent lookup and uses it when it prints the parameter.
// Without it a failing case would be shown as the raw bytes of the struct.
inline void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.name; }

// The lambdas of kChecks are not members, so the protected helpers of the fixture are closed to
// them. The using declarations make the ones they need public here.
class PregCheck : public PregTest, public ::testing::WithParamInterface<CheckCase>
{
public:
    using PregTest::exec;
    using PregTest::keepOnShelf;
    using PregTest::queue;
    using PregTest::setSysPara;
    using PregTest::m_student;
    using PregTest::day;
    using PregTest::reloadCaches;
};

// Built during static initialisation, before any fixture exists, so rows hold literals and
// functions and no data read from the desk. Where a shelf case is concerned, the one copy standing
// at 01 is more than a rule that keeps 0 and gives ELT163, while a rule that keeps 1 is met
// exactly and allows the reservation.
const CheckCase kChecks[] = {
    {"Allowed", "STUDENT", "01", nullptr, ""},
    {"NoLendableCopyAtTheLocation", "STUDENT", "03", nullptr, "ELT160"},
    {"NoRule", "STUDENT", "01",
     [](PregTest &t) {
         // Deleting the rows is not enough, because the caches were already loaded in SetUp; the
         // reload after it brings them in line with the table.
         static_cast<PregCheck &>(t).exec("delete from rule_comp");
         static_cast<PregCheck &>(t).reloadCaches();
     },
     "ELT161"},
    {"RuleAllowsNoReservation", "STUDENT", "01",
     [](PregTest &t) {
         static_cast<PregCheck &>(t).exec("update circ_rule set perg_ysno = '0'");
         static_cast<PregCheck &>(t).reloadCaches();
     },
     "ELT162"},
    {"MoreOnTheShelfThanTheRuleKeeps", "STUDENT", "01", [](PregTest &t) { static_cast<PregCheck &>(t).keepOnShelf(0); },
     "ELT163"},
    {"ShelfEqualToWhatTheRuleKeeps", "STUDENT", "01", [](PregTest &t) { static_cast<PregCheck &>(t).keepOnShelf(1); },
     ""},
    // a teacher may reserve while any copy is out, but not when every copy stands on the shelf
    {"TeacherWhileACopyIsOut", "TEACHER", "01", [](PregTest &t) { static_cast<PregCheck &>(t).keepOnShelf(0); }, ""},
    {"TeacherEveryCopyOnTheShelf", "TEACHER", "02", [](PregTest &t) { static_cast<PregCheck &>(t).keepOnShelf(0); },
     "ELT163"},
    {"LendingGradeAboveTheReaders", "STUDENT", "01",
     [](PregTest &t) { static_cast<PregCheck &>(t).exec("update call_no_lst set lend_grd = '3' where call_no = 'I247.5/Z9004'"); },
     "ELT1643"},
    {"QueuePerCopyFull", "STUDENT", "11",
     [](PregTest &t) {
         // A positive parameter 8 is a limit per copy. Location 11 has two copies, so 2 allows 2 x
         // 2 = 4 waiting readers, and the four valid rows queued here leave no place for a fifth.
         auto &c = static_cast<PregCheck &>(t);
         c.setSysPara("8", "2");
         for (const char *cert : {"S000040", "S000041", "S000042", "S000043"})
             c.queue("11", cert, 5);
     },
     "ELT1684"},
    {"QueuePerCopyWithExpiredRows", "STUDENT", "11",
     [](PregTest &t) {
         // The same limit of four as in the case before, but with three valid rows and one
         // expired. Three is below four, so the reader is let in although the table holds four
         // open rows.
         auto &c = static_cast<PregCheck &>(t);
         c.setSysPara("8", "2");
         for (const char *cert : {"S000040", "S000041", "S000042"})
             c.queue("11", cert, 5);
         c.queue("11", "S000043", -1);  // past its last day: not counted
     },
     ""},
    {"QueueAbsoluteLimit", "STUDENT", "11",
     [](PregTest &t) {
         // A negative parameter 8 is a limit for the queue as a whole, whatever the number of
         // copies: -1 allows one. The single row ends today and still counts, which sets the
         // border against the row of the previous case that ended yesterday.
         auto &c = static_cast<PregCheck &>(t);
         c.setSysPara("8", "-1");
         c.queue("11", "S000040", 0);
     },
     "ELT1681"},
    {"QueueLimitZero", "STUDENT", "02", [](PregTest &t) { static_cast<PregCheck &>(t).setSysPara("8", "0"); }, "ELT1680"},
    {"TitleOnLoanToTheReader", "D0044", "02", nullptr, "ELT165"},
    {"CopyHeldForTheReader", "STUDENT", "01",
     [](PregTest &t) {
         // The copy is held at 02 while the reservation is asked for at 01, so the case shows that
         // a held copy stands in the way of the title at other locations too.
         auto &c = static_cast<PregCheck &>(t);
         c.exec("insert into preg_arri_lst (prop_no, call_no_f, location_f, cert_id, pregarri_deal_flag) values "
                "('P9300003', 'I247.5/Z9004', '02', '" + c.m_student + "', '0')");
     },
     "ELT166"},
    {"ReservedAtAnotherLocationOneLocationMode", "STUDENT", "01",
     [](PregTest &t) { static_cast<PregCheck &>(t).queue("02", static_cast<PregCheck &>(t).m_student, -3); }, "ELT167"},
    {"ReservedAtAnotherLocationEachLocationMode", "STUDENT", "01",
     [](PregTest &t) { static_cast<PregCheck &>(t).queue("02", static_cast<PregCheck &>(t).m_student, 5); }, "", 2},
    {"ReservedAtTheSameLocation", "STUDENT", "01",
     [](PregTest &t) { static_cast<PregCheck &>(t).queue("01", static_cast<PregCheck &>(t).m_student, 5); }, "ELT167", 2},
    {"ReaderAtHisReservationLimit", "D0045", "01", nullptr, "ELT1682"},
    // two call numbers of the limit's reader at two locations count once with several locations a title
    {"SeveralLocationsCountTheTitleOnce", "D0045", "01",
     [](PregTest &t) {
         // Gives the second of his two titles the call number I247.5/Z9005 and moves it to 02, so
         // that one title at two locations remains where two titles were.
         // ReaderAtHisReservationLimit runs the same reader without this change and is refused.
         auto &c = static_cast<PregCheck &>(t);
         c.exec("update preg_lst set call_no = 'I247.5/Z9005', location = '02' where cert_id = 'D0045' "
                "and call_no = 'I247.5/Z9005-2'");
     },
     "", 1},
    {"ExpiredReservationsCountAgainstTheLimit", "D0045", "01",
     [](PregTest &t) { static_cast<PregCheck &>(t).exec("update preg_lst set preg_end_date = '2000-01-01' where cert_id = 'D0045'"); },
     "ELT1682"},
    {"OpenFetchRequest", "STUDENT", "01",
     [](PregTest &t) {
         // The request is for another location and still has three days to run. The placeholders
         // are numbered by the order of the arguments, so %2, the reader, stands before %1, the
         // date, in the text.
         auto &c = static_cast<PregCheck &>(t);
         c.exec(QStringLiteral("insert into relegate_lst (relegate_no, call_no, location, cert_id, relegate_end_date, "
                               "relegate_flag) values (1, 'I247.5/Z9004', '02', '%2', '%1', '0')")
                    .arg(c.day(3), c.m_student));
     },
     "ELT186"},
};

// Runs the job in its checking form, chosen by the fourth argument. It returns -1 even when the
// reservation would be allowed, so the verdict has to be read from strCheck. Nothing may be boxed,
// stored or left in a transaction on the way.
TEST_P(PregCheck, VerdictOfTheCheck)
{
    const CheckCase &c = GetParam();
    basZE1Main::gintPregSelMode = c.selMode;
    if (c.arrange)
        c.arrange(*this);
    // Counted after arrange, which itself adds and changes reservations; counted earlier, those
    // rows would look as if the job had stored them.
    const QString before = scalar("select count(*) from preg_lst");
    // The reader and the desk settings are read here, after arrange, so that changed limits and
    // system parameters reach the job.
    PregJob job(reader(QString::fromLatin1(c.cert)), kTitle, QString::fromLatin1(c.location), true,
                PregDesk::fromGlobals());
    EXPECT_EQ(job.run(), -1);
    const QString expected = c.expected.isEmpty() ? QStringLiteral("允许预约") : basLibCommon::GetMsgText(c.expected);
    EXPECT_EQ(job.strCheck, expected) << boxes();
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    EXPECT_EQ(scalar("select count(*) from preg_lst"), before);
}

// The case name becomes part of the test name, so it must be unique in the table and hold letters,
// digits and underscores alone.
INSTANTIATE_TEST_SUITE_P(Reservation, PregCheck, ::testing::ValuesIn(kChecks),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PregTest, RootAndNoReaderStopBeforeAnythingIsRead)
{
    PregDesk desk = PregDesk::fromGlobals();
    // Changed in this copy of the desk settings, so the signed-on worker of the program stays as
    // he was.
    desk.worker = QStringLiteral("ROOT");
    PregJob root(reader(m_student), kTitle, "01", true, desk);
    // A mark that a verdict would overwrite. Finding it unchanged shows that ROOT is stopped
    // before the check writes any result, even in the checking form.
    root.strCheck = QStringLiteral("before");
    EXPECT_EQ(root.run(), -1);
    EXPECT_EQ(root.strCheck, QStringLiteral("before"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("正在使用ROOT用户进行流通处理，建议更换其它用户。")});

    platform::seam::clear();
    PregJob nobody(PregReader{}, kTitle, "01", false, PregDesk::fromGlobals());
    // Emptied first, so that any text found in it after run() must come from this job. It stays
    // empty because a missing reader is refused before a query is made up.
    basLibCommon::gstrSql.clear();
    EXPECT_EQ(nobody.run(), -1);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("请先读入读者!")});
    EXPECT_TRUE(basLibCommon::gstrSql.isEmpty()) << qPrintable(basLibCommon::gstrSql);
}

TEST_F(PregTest, PlacedWithItsQueuePlaceLogAndWorkload)
{
    // These two rows take places 1 and 2. The second has expired but keeps its number, so the new
    // reservation must get place 3 and not 2.
    queue("11", "S000040", 5);
    queue("11", "S000041", -2);
    exec(testsupport::markRows("log_detl"));  // the demo's own reservation logs stay
    answerKeepDays("5");
    PregJob job(reader(m_student), kTitle, "11", false, PregDesk::fromGlobals());
    ASSERT_EQ(job.run(), 0) << boxes();
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    // the rule 0000000001 keeps an arrival 7 days and sends 2 notices; a location whose copies do not
    // travel is its own pick-up place
    EXPECT_EQ(pregRows(m_student), QStringLiteral("3,11,%1,7,2,11,-,0,18").arg(day(5)));
    // The location 11 appears twice in the call: as the queue that is joined and again as the
    // pick-up place. The last argument is the credit code, which the procedure needs in order to
    // book points.
    EXPECT_EQ(job.callText,
              QStringLiteral(" LT_pregbook 'I247.5/Z9004','%2','11','%1',7,'2','0001','11','',NULL,'100003'")
                  .arg(day(5), m_student));
    EXPECT_EQ(scalar("select data1 || '|' || data2 || '|' || coalesce(data3, '') || '|' || marc_rec_no || '|' || cert_id "
                     "from " + testsupport::rowsSinceMark("log_detl") + " where log_type = '41004'"),
              QStringLiteral("东校区图书借阅室|I247.5/Z9004||0000900004|") + m_student);
    // One reservation adds a volume of 1 and no amount to worker 0001's count for job 404.
    EXPECT_EQ(scalar("select string_agg(kind || ',' || volume || ',' || amount, '|') from wkr_job_qty "
                     "where job_type = '404' and wkr_no_f = '0001'"),
              QStringLiteral("0,1,0.00"));
}

// The reservation earns points where parameter 50 reads as the number 1, as the lend and the renewal do.
TEST_F(PregTest, CreditPointsFollowParameter50ReadAsANumber)
{
    const struct {
        const char *para50;
        bool on;
    } cases[] = {{"1", true}, {"1.0", true}, {"1abc", true}, {" 1 ", true}, {"1.5", false}, {"", false}, {"0", false}};
    // The parameter is read as a number and compared with 1, not compared as text. "1abc" counts
    // by its leading 1 and " 1 " in spite of its blanks, while "1.5" is a number other than 1 and
    // an empty value does not switch the points on. No job is run here, so just the setting is
    // tested.
    for (const auto &c : cases) {
        setSysPara("50", c.para50);
        EXPECT_EQ(PregDesk::fromGlobals().creditOn, c.on) << c.para50;
    }
}

TEST_F(PregTest, DeliveryCreditsAndTheOverrideInTheLog)
{
    setSysPara("50", "0");
    // With nothing kept, the one copy on the shelf at 01 would refuse a student with ELT163. The
    // reservation can therefore succeed here by the override alone, which is what the log must
    // then show.
    keepOnShelf(0);
    exec("update reader set rele_send_flag = '1', rele_send_addr = '东区宿舍5号楼302' where cert_id = '" + m_student + "'");
    adm->m_blnCheckAdmAuth = true;
    adm->m_blnAdmAuth = true;  // a supervisor signed an earlier refusal off
    // Zero days to wait gives an end date of today, as the stored row shows. The second argument
    // ticks the box for delivery.
    answerKeepDays("0", true);
    PregJob job(reader(m_student), kTitle, "01", false, PregDesk::fromGlobals());
    ASSERT_EQ(job.run(), 0) << boxes();
    EXPECT_EQ(pregRows(m_student), QStringLiteral("1,01,%1,7,2,-,东区宿舍5号楼302,0,18").arg(day(0)));
    EXPECT_TRUE(job.callText.endsWith(QStringLiteral(",NULL,'','东区宿舍5号楼302',NULL"))) << qPrintable(job.callText);
    EXPECT_EQ(scalar("select data3 from log_detl where log_type = '41004' and cert_id = '" + m_student + "'"),
              QStringLiteral("越权预约"));
    // The sign-off is still in force after the placing; the job uses it without taking it back.
    EXPECT_TRUE(adm->m_blnAdmAuth);
}

TEST_F(PregTest, CancelledDialogWritesNothing)
{
    answerKeepDays("10", false, false);
    PregJob job(reader(m_student), kTitle, "01", false, PregDesk::fromGlobals());
    // The dialog comes before the store, so a cancel there ends the job with its own refusal word
    // and with no box, transaction, reservation or workload to undo.
    EXPECT_EQ(job.run(), -1);
    EXPECT_EQ(job.refusal, QStringLiteral("cancel"));
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    EXPECT_EQ(pregRows(m_student), QString());
    EXPECT_EQ(scalar("select count(*) from wkr_job_qty where job_type = '404'"), QStringLiteral("0"));
}

TEST_F(PregTest, RefusalsBoxedWhenPlacingAndLiftedByASupervisor)
{
    // A limit of 0 closes the queue to everybody, so the first job is refused before the keep-days
    // dialog and needs no answer queued for it. The second job meets the same refusal with the
    // override on and goes through to place 1.
    setSysPara("8", "0");
    PregJob refused(reader(m_student), kTitle, "02", false, PregDesk::fromGlobals());
    EXPECT_EQ(refused.run(), -1);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{basLibCommon::GetMsgText("ELT1680")});
    EXPECT_EQ(pregRows(m_student), QString());

    platform::seam::clear();
    adm->m_blnCheckAdmAuth = true;
    adm->m_blnAdmAuth = true;
    answerKeepDays("5");
    PregJob lifted(reader(m_student), kTitle, "02", false, PregDesk::fromGlobals());
    EXPECT_EQ(lifted.run(), 0) << boxes();
    EXPECT_EQ(pregRows(m_student).section(u',', 0, 2), QStringLiteral("1,02,%1").arg(day(5)));
}

TEST_F(PregTest, LoansLockedByAnotherDeskAreWaitedFor)
{
    // The other desk's transaction stays open and holds the loan rows of D0044. runOn() answers
    // with the error text, so an empty answer means the lock was taken.
    ASSERT_TRUE(testsupport::runOn(otherDesk(), "begin; select cert_id from lend_lst where cert_id='D0044' for update")
                    .isEmpty());
    // the wait for the other desk gives up quickly, so the test does not hang on it
    ASSERT_EQ(basLibCommon::LIB_DB_Execute("set lock_timeout = '200ms'"), 0);
    // The checking form, which needs the reader's loans as well: it too ends in the locked box
    // when the wait for them runs out.
    PregJob job(reader("D0044"), kTitle, "02", true, PregDesk::fromGlobals());
    EXPECT_EQ(job.run(), -1);
    EXPECT_EQ(job.refusal, QStringLiteral("locked"));
    EXPECT_EQ(testsupport::boxTexts().value(0), QStringLiteral("该记录已经被锁定!"));
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// While any box or dialog of the placing is up, another desk takes the reader's row, and another
// placing for him the lock of his reservations, at once.
class TakenAtOnceUnderEachBox
{
public:
    // Puts its own function in front of each box and keeps the one it replaces, which it still
    // calls first. The function reaches the members through this, so the object must live for as
    // long as it is installed. Make it just before the job and let its scope end it.
    TakenAtOnceUnderEachBox(PGconn *other, const QString &cert) : m_other(other), m_cert(cert)
    {
        m_before = platform::beforeEachBox([this] {
            if (m_before)
                m_before();
            // The reader's row is asked for with nowait, so a lock held by the placing comes back
            // as an error at once instead of a wait. The second statement is the lock that a
            // placing takes on his reservations.
            for (const QString &sql : {QStringLiteral("select cert_id from reader where cert_id = '%1' for update nowait")
                                           .arg(m_cert),
                                       reservations::PregReaderLockSql(m_cert)}) {
                const QString error = testsupport::runOn(m_other, QStringLiteral("begin; ") + sql);
                // Each probe is rolled back at once, whether it worked or not. Otherwise its own
                // locks would stop the job under test, and after an error the connection would
                // refuse further statements until the transaction was ended.
                testsupport::runOn(m_other, QStringLiteral("rollback"));
                if (!error.isEmpty())
                    refused << error;
            }
            ++boxes;
        });
    }
    // Gives the earlier function back, so that later boxes do not call into an object that is
    // gone.
    ~TakenAtOnceUnderEachBox() { platform::beforeEachBox(m_before); }
    // A copy would not be the object the installed function points to, and its destructor would
    // take that function away while the first object still counted on it.
    TakenAtOnceUnderEachBox(const TakenAtOnceUnderEachBox &) = delete;
    TakenAtOnceUnderEachBox &operator=(const TakenAtOnceUnderEachBox &) = delete;

    int boxes = 0;
    QStringList refused;

private:
    // Borrowed from the test, which goes on using the connection; it is not closed here.
    PGconn *const m_other;
    const QString m_cert;
    std::function<void()> m_before;
};

// A store that fails is rolled back before its box: the worker may leave the box up without holding
// another desk, and nothing of the reservation stays.
TEST_F(PregTest, FailedStoreEndsItsTransactionBeforeItsBox)
{
    // Points are switched on and worth 2, so that a booking which outlived the rollback would show
    // as a difference from the figure read below.
    setSysPara("50", "1");
    exec("update reader_credit_type set credit_num = 2 where credit_code = '100003'");
    const QString points = scalar("select credit_num from reader where cert_id = '" + m_student + "'");
    const struct {
        const char *name;
        const char *refuse;
    } cases[] = {
        {"the procedure", "alter table preg_lst add constraint refused check (preg_keep_days < 0) not valid"},
        // the procedure has stored the reservation and booked the reader's points
        {"the log row", "alter table log_detl add constraint refused check (log_type <> '41004') not valid"},
    };
    // "not valid" lets each constraint be added although older rows break it, while new rows are
    // still tested. The first refuses the reservation, whose keep days are not below 0; the second
    // lets the procedure finish and refuses the log row after it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::seam::clear();
        exec(c.refuse);
        answerKeepDays("5");
        TakenAtOnceUnderEachBox under(otherDesk(), m_student);
        PregJob job(reader(m_student), kTitle, "01", false, PregDesk::fromGlobals());
        EXPECT_EQ(job.run(), -1);
        EXPECT_EQ(job.refusal, QStringLiteral("db"));
        // the failure is reported: its error outlives the rollback
        QStringList failures;
        // Turns the known database failure requests into the texts they show and accepts whichever
        // of them came up.
        for (const QString &request : basLibCommon::DbFailureBoxes())
            failures << basLibCommon::MsgBoxText(request);
        ASSERT_EQ(testsupport::boxTexts().size(), 1) << boxes();
        EXPECT_TRUE(failures.contains(testsupport::lastBoxText())) << boxes();
        EXPECT_EQ(under.boxes, 2);  // the keep-days dialog, then the failure
        EXPECT_TRUE(under.refused.isEmpty()) << qPrintable(under.refused.join(u'|'));
        EXPECT_FALSE(basLibCommon::gblnInTrans);
        EXPECT_EQ(pregRows(m_student), QString());
        EXPECT_EQ(scalar("select credit_num from reader where cert_id = '" + m_student + "'"), points);
        EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41004' and cert_id = '" + m_student + "'"),
                  QStringLiteral("0"));
        // The first three words of the statement name the table, for instance "alter table
        // preg_lst", to which the drop is added. Left in place, the first constraint would make
        // the second case fail for the wrong reason.
        exec(QString::fromLatin1(c.refuse).section(u' ', 0, 2) + QStringLiteral(" drop constraint refused"));
    }
}

// ---- two desks placing for one reader ----------------------------------------------------------------

// While this desk's keep-days dialog is open another desk places for the same reader; the later one to
// store is refused and writes nothing.
struct RaceCase {
    const char *name;
    int selMode;
    const char *location;  // where this desk places the title
    const char *other;     // what the other desk stores for the reader: "call@location", "" nothing
    const char *otherEnd;  // how the other desk's transaction ends while the dialog is open ("" after this desk)
    bool confirm;          // this desk's worker confirms the dialog
    QString box;           // the box this desk shows, "" none
    const char *open;      // the reader's open reservations afterwards
    int limit = 5;         // the reservations his type allows
};

TEST_F(PregTest, TwoDesksPlacingForOneReaderKeepOneOpenReservation)
{
    const QString locked = QStringLiteral("该记录已经被锁定!");
    // In the case with limit 1 the reader has no reservation when this desk starts, so the check
    // passes and the dialog opens. The other desk then stores I247.5/Z9005 and he has one of one.
    // The refusal must therefore come from looking again at the time of storing, not from the
    // first check.
    const RaceCase cases[] = {
        {"same location", 2, "01", "I247.5/Z9004@01", "commit", true, "ELT167", "I247.5/Z9004@01"},
        {"another location, one location a title", 0, "01", "I247.5/Z9004@11", "commit", true, "ELT167",
         "I247.5/Z9004@11"},
        {"another location, several locations a title", 2, "01", "I247.5/Z9004@11", "commit", true, "",
         "I247.5/Z9004@01,I247.5/Z9004@11"},
        {"another title up to his limit", 2, "01", "I247.5/Z9005@01", "commit", true, "ELT1681", "I247.5/Z9005@01", 1},
        {"the other desk still storing, same location", 2, "01", "I247.5/Z9004@01", "", true, locked, "I247.5/Z9004@01"},
        {"the other desk still storing, one location a title", 0, "01", "I247.5/Z9004@11", "", true, locked,
         "I247.5/Z9004@11"},
        {"this desk's worker cancels after the other stored", 0, "01", "I247.5/Z9004@11", "commit", false, "",
         "I247.5/Z9004@11"},
        // the other desk's worker cancelled at its dialog: it rolls back, having stored nothing
        {"the other desk's worker cancels", 0, "01", "", "rollback", true, "", "I247.5/Z9004@01"},
    };
    // Everything runs on one thread, and where otherEnd is empty the other desk commits after
    // run() has returned. Without a limit on the wait, run() would wait for a commit that could
    // not come.
    ASSERT_EQ(basLibCommon::LIB_DB_Execute("set lock_timeout = '200ms'"), 0);
    const QString cert = m_student;
    for (const RaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        platform::seam::clear();
        // The cases share one database, so reservations, workload and log entries of the case
        // before are removed. The limit is written before reader() is called below, since that is
        // where the job's figure is read.
        exec("delete from preg_lst where cert_id = '" + cert + "'");
        exec("delete from wkr_job_qty where job_type = '404'");
        exec("delete from log_detl where log_type = '41004' and cert_id = '" + cert + "'");
        exec(QStringLiteral("update reader_type set max_preg_qty = %1 where redr_type_code = '01'").arg(c.limit));
        basZE1Main::gintPregSelMode = c.selMode;
        // Splits "call@location"; an empty text gives an empty call number, by which the dialog
        // function knows that the other desk stores nothing.
        const QString call = QString::fromLatin1(c.other).section(u'@', 0, 0);
        const QString loca = QString::fromLatin1(c.other).section(u'@', 1);
        const QString otherEnd = QString::fromLatin1(c.otherEnd);
        // the other desk as the program stores: the reader's reservations locked, then the procedure
        platform::seam::queueDialog([&](QDialog *d) {
            auto *f = qobject_cast<frmPregKeepDays *>(d);
            ASSERT_NE(f, nullptr);
            // arg() belongs to the literal it follows, so the text of the lock statement is joined
            // on without its own characters being touched by the placeholders.
            const QString stores = call.isEmpty()
                ? QString()
                : reservations::PregReaderLockSql(cert)
                    + QStringLiteral("; call LT_pregbook('%2','%1','%3','2030-01-01',7,'2','0002','%3','',NULL,NULL)")
                          .arg(cert, call, loca);
            // Done while the dialog is up and before its button is clicked, so the other desk is
            // the first to store in each case that stores.
            EXPECT_EQ(testsupport::runOn(otherDesk(), QStringLiteral("begin; ") + stores), QString());
            if (!otherEnd.isEmpty())
                EXPECT_EQ(testsupport::runOn(otherDesk(), otherEnd), QString());
            f->txtPregKeepDays->setText("5");
            (c.confirm ? f->cmdOK : f->cmdCancel)->click();
        });
        PregJob job(reader(cert), kTitle, QString::fromLatin1(c.location), false, PregDesk::fromGlobals());
        const int rc = job.run();
        if (otherEnd.isEmpty())
            EXPECT_EQ(testsupport::runOn(otherDesk(), "commit"), QString());
        // This desk is expected to store if its worker confirmed and no box was announced; the
        // return code, log and workload below all follow from it.
        const bool stored = c.confirm && c.box.isEmpty();
        EXPECT_EQ(rc, stored ? 0 : -1);
        const QString box = c.box.startsWith(QLatin1String("ELT")) ? basLibCommon::GetMsgText(c.box) : c.box;
        EXPECT_EQ(testsupport::boxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        EXPECT_FALSE(basLibCommon::gblnInTrans);
        EXPECT_EQ(scalar("select string_agg(call_no || '@' || location, ',' order by call_no, location) from preg_lst "
                         "where preg_flag = '0' and cert_id = '" + cert + "'"),
                  QString::fromLatin1(c.open));
        // this desk's workload and log come with its reservation or not at all
        EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41004' and cert_id = '" + cert + "'"),
                  stored ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(scalar("select coalesce(sum(volume), 0) from wkr_job_qty where job_type = '404'"),
                  stored ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

// Another desk is storing a reservation of the title for the same reader when this desk stores: this desk
// says so, waits until the other desk has committed and stores nothing; placed again, the title is
// refused as already reserved.
TEST_F(PregTest, PlacingWaitsForAnotherDeskStoringForTheReader)
{
    const QString cert = m_student;
    // Set by the helper thread and read by this one, hence atomic.
    std::atomic<bool> released{false};
    std::thread release;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *f = qobject_cast<frmPregKeepDays *>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(testsupport::runOn(otherDesk(), "begin; " + reservations::PregReaderLockSql(cert)
                                                       + "; call LT_pregbook('" + kTitle + "','" + cert
                                                       + "','01','2030-01-01',7,'2','0002','01','',NULL,NULL)"),
                  QString());
        // Started before the button is clicked, because the click leads into the store that has to
        // wait. No lock timeout is set in this test, so the wait can last until the commit 300 ms
        // later.
        release = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Set before the commit: once the lock is free, run() may return at once and must
            // already find the flag set.
            released = true;
            testsupport::runOn(otherDesk(), QStringLiteral("commit"));
        });
        f->txtPregKeepDays->setText("5");
        f->cmdOK->click();
    });
    PregJob first(reader(cert), kTitle, "01", false, PregDesk::fromGlobals());
    const int rc = first.run();
    // Read before the join. After it the flag would be true in any case and would say nothing
    // about whether run() waited.
    const bool waited = released;
    // The thread exists just when the dialog came up. Joining it is needed because destroying a
    // running std::thread ends the program, and because the other desk's connection must not be
    // used from two threads at once.
    if (release.joinable())
        release.join();
    EXPECT_EQ(rc, -1);
    EXPECT_TRUE(waited);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("该记录已经被锁定!")});
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    EXPECT_EQ(scalar("select count(*) from preg_lst where preg_flag = '0' and cert_id = '" + cert + "'"),
              QStringLiteral("1"));

    platform::seam::clear();
    PregJob again(reader(cert), kTitle, "01", false, PregDesk::fromGlobals());
    EXPECT_EQ(again.run(), -1);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{basLibCommon::GetMsgText("ELT167")});
    EXPECT_EQ(scalar("select count(*) from preg_lst where preg_flag = '0' and cert_id = '" + cert + "'"),
              QStringLiteral("1"));
}

// Another desk lends to the reader, loads him, takes his money or cancels another of his reservations,
// its transaction still open, while this desk places for him: the placing stores at once.
TEST_F(PregTest, OtherWorkForTheReaderDoesNotStopThePlacing)
{
    ASSERT_EQ(basLibCommon::LIB_DB_Execute("set lock_timeout = '200ms'"), 0);  // a wait fails instead of hanging
    const QString cert = m_student;
    // A copy on the shelf of another title, so that the lend shares the reader with the placing
    // but not the title.
    const QString copy = scalar("select min(prop_no) from item where book_stat_code = '41' and book_lend_flag = '0' "
                                "and call_no <> '" + kTitle + "'");
    const QString card = scalar("select min(redr_cert_id) from reader_cert where cert_flag = '1' and cert_id = '" + cert + "'");
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_FALSE(card.isEmpty());
    // The reservation for the last case to cancel. The rollback at the end of each round leaves it
    // open again.
    queue("02", cert, 5, "I247.5/Z9005");
    const struct {
        const char *name;
        QString work;
    } cases[] = {
        {"a lend", QStringLiteral("call LT_lendbook_new('%1','%2','2030-01-01','','','0002','0','0','0','01','%3','')")
                       .arg(cert, copy, day(0) + "10:00:00")},
        {"his loading", readerid::ReaderQuery(card, {})},
        {"a payment", "select obligate from reader where cert_id = '" + cert + "' for update"},
        {"a cancel", "call LT_DEL_preg_lst('I247.5/Z9005','" + cert + "','02')"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::seam::clear();
        // Removes what the round before placed. Otherwise the title would be refused as already
        // reserved, and the new row would not get place 1.
        exec("delete from preg_lst where cert_id = '" + cert + "' and call_no = '" + kTitle + "'");
        ASSERT_EQ(testsupport::runOn(otherDesk(), "begin; " + c.work), QString());
        answerKeepDays("5");
        PregJob job(reader(cert), kTitle, "01", false, PregDesk::fromGlobals());
        EXPECT_EQ(job.run(), 0);
        EXPECT_EQ(testsupport::boxTexts(), QStringList());
        EXPECT_EQ(pregRows(cert).section(u',', 0, 2), QStringLiteral("1,01,%1").arg(day(5)));
        // Frees the other desk's locks and undoes its work, so that it can begin a new transaction
        // in the next round.
        testsupport::runOn(otherDesk(), "rollback");
    }
}

// The reader reached his limit while the keep-days dialog was open: another desk placed another title
// for him. The supervisor is asked with nothing held, so that meanwhile another desk takes the reader
// and another placing his reservations at once; signed off, the reservations are read again under the
// lock and the reservation stored; cancelled, the refusal is shown and nothing stored.
TEST_F(PregTest, LimitReachedMeanwhileIsSignedOffWithNothingHeld)
{
    const QString cert = m_student;
    // Written before reader() is called, so the job starts with a limit of 1 and no reservation,
    // and passes its first check.
    exec("update reader_type set max_preg_qty = 1 where redr_type_code = '01'");
    const QString limit = basLibCommon::GetMsgText("ELT1681");
    for (const bool signs : {true, false}) {
        SCOPED_TRACE(signs ? "signed off" : "cancelled");
        platform::seam::clear();
        adm->m_blnCheckAdmAuth = true;  // a cancel turns override mode off
        // Override mode is on but nobody has signed yet, so the refusal has to ask for a
        // supervisor. The first round signs off, hence the reset at the start of each.
        adm->m_blnAdmAuth = false;
        exec("delete from preg_lst where cert_id = '" + cert + "'");
        exec("delete from log_detl where log_type = '41004' and cert_id = '" + cert + "'");
        // Dialogs are answered in the order they are queued: the keep-days dialog first, the
        // sign-off second.
        platform::seam::queueDialog([&](QDialog *d) {
            auto *f = qobject_cast<frmPregKeepDays *>(d);
            ASSERT_NE(f, nullptr);
            // The other desk commits within the same call, so its locks are gone before this desk
            // stores. The job must then be refused by the count, one of one, and not by a lock.
            EXPECT_EQ(testsupport::runOn(otherDesk(), "begin; " + reservations::PregReaderLockSql(cert)
                                                           + "; call LT_pregbook('I247.5/Z9005','" + cert
                                                           + "','01','2030-01-01',7,'2','0002','01','',NULL,NULL); commit"),
                      QString());
            f->txtPregKeepDays->setText("5");
            f->cmdOK->click();
        });
        QStringList asked;
        platform::seam::queueDialog([&](QDialog *d) {
            auto *a = qobject_cast<frmAdmAuth *>(d);
            ASSERT_NE(a, nullptr);
            asked << a->lblMessage->text();
            if (!signs) {
                a->cmdCancel->click();
                return;
            }
            a->txtUserID->setText(QStringLiteral("0002"));
            a->txtPassword->setText(QStringLiteral("2222"));
            a->cmdOK->click();
        });
        // Installed for the keep-days dialog, the sign-off and the refusal box alike; an error
        // collected at any of them means the job was still holding a lock.
        TakenAtOnceUnderEachBox under(otherDesk(), cert);
        PregJob job(reader(cert), kTitle, "01", false, PregDesk::fromGlobals());
        EXPECT_EQ(job.run(), signs ? 0 : -1);
        EXPECT_EQ(asked, QStringList{limit});
        EXPECT_TRUE(under.refused.isEmpty()) << qPrintable(under.refused.join(u'|'));
        EXPECT_EQ(testsupport::boxTexts(), signs ? QStringList() : QStringList{limit});
        EXPECT_FALSE(basLibCommon::gblnInTrans);
        EXPECT_EQ(scalar("select string_agg(call_no || '@' || location, ',' order by call_no) from preg_lst "
                         "where preg_flag = '0' and cert_id = '" + cert + "'"),
                  signs ? QStringLiteral("I247.5/Z9004@01,I247.5/Z9005@01") : QStringLiteral("I247.5/Z9005@01"));
        // With no log row string_agg gives null, which reads as an empty text; a log row without
        // the override note would show as "-".
        EXPECT_EQ(scalar("select string_agg(coalesce(data3, '-'), ',') from log_detl where log_type = '41004' "
                         "and cert_id = '" + cert + "'"),
                  signs ? QStringLiteral("越权预约") : QString());
    }
}

// ---- the server procedure ---------------------------------------------------------------------------

TEST_F(PregTest, ProcedureQueuesBehindTheLastPlaceAndBooksActivePoints)
{
    exec("update reader_credit_type set credit_num = 2 where credit_code = '100003'");
    queue("02", "S000040", -5);
    // Lifts the one waiting row to place 7, and it has expired as well. The new row must get 8,
    // which shows that the place follows the highest number and neither the count of rows nor
    // those still valid.
    exec("update preg_lst set preg_no = 7 where cert_id = 'S000040'");
    const QString points = scalar("select credit_num from reader where cert_id = 'S000032'");
    ASSERT_EQ(basLibCommon::LIB_DB_CallProc(
                  " LT_pregbook 'I247.5/Z9004','S000032','02','2030-01-01',4,'2','0001','','ignored','','100003'"),
              0);
    // Both the pick-up place and the address were passed as empty texts and read back as "-", so
    // they are stored as null. The argument between them turns up in none of these columns.
    EXPECT_EQ(pregRows("S000032"), QStringLiteral("8,02,2030-01-01,4,2,-,-,0,18"));
    EXPECT_EQ(scalar("select credit_num from reader where cert_id = 'S000032'").toInt(), points.toInt() + 2);
    EXPECT_EQ(scalar("select count(*) from reader_credit_detl where cert_id = 'S000032' and credit_code = '100003'"),
              QStringLiteral("1"));
    // without the code (or with the demo's 0 points) no points move
    ASSERT_EQ(basLibCommon::LIB_DB_CallProc(
                  " LT_pregbook 'I247.5/Z9004','S000033','02','2030-01-01',4,'2','0001','L01','',NULL,NULL"),
              0);
    EXPECT_EQ(scalar("select count(*) from reader_credit_detl where cert_id = 'S000033'"), QStringLiteral("0"));
}

TEST_F(PregTest, TwoDesksNeverShareAQueuePlace)
{
    // Left uncommitted, so S000040 holds place 1 without this desk being able to see it. If the
    // call below did not wait for that queue, it could hand out 1 a second time.
    ASSERT_TRUE(testsupport::runOn(otherDesk(),
                                   "begin; call LT_pregbook('I247.5/Z9004','S000040','01','2030-01-01',7,'2','0002',"
                                   "'L01','',NULL,NULL)")
                    .isEmpty());
    ASSERT_EQ(basLibCommon::LIB_DB_Execute("set lock_timeout = '200ms'"), 0);
    const QString call = " LT_pregbook 'I247.5/Z9004','S000032','01','2030-01-01',7,'2','0001','L01','',NULL,NULL";
    EXPECT_EQ(basLibCommon::LIB_DB_CallProc(call), -1);  // the queue is the other desk's until it commits
    ASSERT_TRUE(testsupport::runOn(otherDesk(), "commit").isEmpty());
    // The same call after the commit. The failed attempt left nothing behind, and the queue now
    // shows place 1 taken, so S000032 gets 2.
    ASSERT_EQ(basLibCommon::LIB_DB_CallProc(call), 0);
    EXPECT_EQ(scalar("select string_agg(cert_id || ':' || preg_no, ',' order by preg_no) from preg_lst "
                     "where call_no = 'I247.5/Z9004' and location = '01'"),
              QStringLiteral("S000040:1,S000032:2"));
}

// A reader waits once in a queue: a second open reservation there is refused, whoever calls; a closed one,
// another location or another reader is no obstacle.
TEST_F(PregTest, ProcedureRefusesASecondOpenReservationInOneQueue)
{
    // Calls the procedure without the job and its checks, so a refusal here is the procedure's
    // own.
    const auto place = [](const char *cert, const char *loca) {
        return basLibCommon::LIB_DB_CallProc(
            QStringLiteral(" LT_pregbook 'I247.5/Z9004','%1','%2','2030-01-01',7,'2','0001','','',NULL,NULL")
                .arg(QLatin1String(cert), QLatin1String(loca)));
    };
    ASSERT_EQ(place("S000032", "01"), 0);
    EXPECT_EQ(place("S000032", "01"), -1);
    // The procedure's own error number, which tells this refusal from a lock or another database
    // failure that would also return -1.
    EXPECT_EQ(basLibCommon::gudtDbError.OraErrNo, 20312);
    EXPECT_EQ(place("S000032", "11"), 0);
    EXPECT_EQ(place("S000033", "01"), 0);
    // Closes the reservation at 11, after which the same reader may join that queue again. The
    // list at the end therefore shows him there twice, once open and once closed.
    exec("update preg_lst set preg_flag = '2' where cert_id = 'S000032' and location = '11'");
    EXPECT_EQ(place("S000032", "11"), 0);
    EXPECT_EQ(scalar("select string_agg(cert_id || '@' || location || ':' || preg_flag, ',' "
                     "order by cert_id, location, preg_flag) from preg_lst where call_no = 'I247.5/Z9004' "
                     "and cert_id in ('S000032', 'S000033')"),
              QStringLiteral("S000032@01:0,S000032@11:0,S000032@11:2,S000033@01:0"));
}
}
