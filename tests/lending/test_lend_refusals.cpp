// Every refusal and question of the lend, in the order the lend makes them, on the demo library;
// for the refusals a supervisor may lift, the same scan lends once one has signed it off.
#include "lendfixture.h"

#include "platform/modal.h"

#include <functional>

namespace {

// One scan that the lend must refuse. The test runs it as arranged and, if liftable, runs it again
// with an override.
struct RefusalCase {
    const char *name;
    // Changes the demo library before the scan; null when the demo data already leads to the
    // refusal.
    std::function<void(LendTest &)> arrange;
    const char *cert;
    const char *barcode;
    // Written in the form ShowMsg takes, with an optional {d:N} date that is filled in at run
    // time. Empty when the lend ends without a box.
    QStringList requests;          // the boxes, in order, as ShowMsg requests
    // 1 goes on and 2 declines. When this is not empty, the first box is a question and not the
    // refusal, so the job's refusal is not compared.
    QList<int> answers;            // answers to OK/Cancel boxes, in order
    bool liftable = false;         // a supervisor's authorisation lets the same scan lend
    // Lifting a refusal does not silence earlier questions: LoanValueOverTheCeiling still has to
    // accept its price warning with 1.
    QList<int> liftAnswers;        // answers to the boxes that remain when lifted
    // Needed where the box adds details that the dialog leaves out, such as the limit after
    // ELT120.
    const char *reason = nullptr;  // the override dialog's reason when not the last box
};

// A failing case names itself instead of printing its bytes.
inline void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

// Gives the case lambdas, which are not members of the fixture, a way to its money settings. The
// references let them write the values before the lend.
class LendRefusal : public LendTest, public ::testing::WithParamInterface<RefusalCase>
{
public:
    bool &moneyShown() { return m_moneyShown; }
    Money &curMoney() { return m_curMoney; }
    Money &maxMoney() { return m_maxMoney; }
};

// The cases follow the order of the lend's checks, so each one has to pass all checks before its
// own. A change to the demo data or to that order can make an earlier refusal appear instead.
const RefusalCase kCases[] = {
    // ---- the copy and its holds, before any lock ----
    {"RootWorker", [](LendTest &) { basLibCommon::gstrWkrNo = QStringLiteral("ROOT"); }, "S000032", "10000001",
     {"E正在使用ROOT用户进行流通处理，建议更换其它用户。"}},
    {"NoSuchBarcode", nullptr, "S000032", "19999999", {"ELT130"}},
    {"LocationNotServedHere",
     [](LendTest &t) { t.setSysPara("7", "0"); }, "S000032", "10000016",
     {"ELT111东校区流通台\r\n（书刊馆藏地：东校区图书借阅室）"}, {}, true},
    {"CopyOnLoanToThisReader", nullptr, "D0002", "10000002", {"ELT112"}},
    {"CopyOnLoanToAnotherReader", nullptr, "S000032", "10000002", {"ELT113"}},
    {"InterLibraryLoan",
     [](LendTest &t) { t.exec("update item set book_lend_flag='4' where bar_code='10000001'"); },
     "S000032", "10000001", {"E书刊流通状态为“馆际借出”,请转交馆际借阅处理"}},
    {"InterLibraryReturn",
     [](LendTest &t) { t.exec("update item set book_lend_flag='5' where bar_code='10000001'"); },
     "S000032", "10000001", {"E书刊流通状态为“馆际还回”,请转交馆际借阅处理"}},
    {"StateNotLendable", nullptr, "S000032", "10000007", {"ELT114非可借"}},
    {"LendingGradeTooLow", nullptr, "D0023", "10000021", {"ELT1153"}, {}, true},
    {"TitleReturnedTooRecently",
     [](LendTest &t) {
         // The reader returned P0000004, another copy of title U4/1, two days ago. With a waiting
         // time of 7 days the title is free again at -2 + 7, five days from today, which is the
         // date the box shows.
         LendTest &c = t;
         c.setSysPara("43", "7");
         c.exec(QStringLiteral("insert into lend_hist (cert_id_f, prop_no_f, call_no, lend_date, ret_date) values "
                               "('S000032', 'P0000004', 'U4/1', '%1', '%2')")
                    .arg(c.day(-20) + "10:00:00", c.day(-2) + "09:00:00"));
     },
     "S000032", "10000001", {"ELT185{d:5}"}, {}, true},
    {"TitleReturnedToday",
     [](LendTest &t) {
         // The shortest waiting time: returned today with one day to wait, so the box names
         // tomorrow.
         LendTest &c = t;
         c.setSysPara("43", "1");
         c.exec(QStringLiteral("insert into lend_hist (cert_id_f, prop_no_f, call_no, lend_date, ret_date) values "
                               "('S000032', 'P0000004', 'U4/1', '%1', '%2')")
                    .arg(c.day(-20) + "10:00:00", c.day(0) + "09:00:00"));
     },
     "S000032", "10000001", {"ELT185{d:1}"}, {}, true},
    {"ReservationArrivedForAnotherCopy", nullptr, "D0016", "10000001",
     {"ELT116", "I读者实际预约到馆复本为：P0000003"}},
    {"HeldForAnotherReadersReservation", nullptr, "S000032", "10000003", {"ELT117", "I读者实际预约到馆复本为："}},
    {"FetchedForAnotherReader", nullptr, "S000032", "10000022", {"ELT175"}},
    {"AnotherCopyWasFetchedForThisReader",
     [](LendTest &t) { t.addCopy("10000022", "10009022"); }, "D0017", "10009022",
     {"E读者委托该书，但不应该拿这个复本。"}},
    {"TitleWantedByAnotherReadersFetchRequest", [](LendTest &) { basZE1Main::gintReleTip = 1; }, "S000032",
     "10000023", {"Q该书被其他读者委托,是否继续借出?"}, {2}},
    {"ReadersLoansLockedByAnotherDesk",
     [](LendTest &t) {
         // The other desk's transaction is left open on purpose, since its row lock on the
         // reader's loans lasts only until that transaction ends.
         LendTest &c = t;
         ASSERT_TRUE(testsupport::runOn(c.otherDesk(), "begin; select cert_id from lend_lst where cert_id='S000033' "
                                                       "for update")
                         .isEmpty());
         // The wait for the other desk gives up quickly, so the test does not hang on it.
         ASSERT_EQ(basLibCommon::LIB_DB_Execute("set lock_timeout = '200ms'"), 0);
     },
     "S000033", "10000001", {"E该记录已经被锁定!"}},

    // ---- the reader's limits, inside the checking transaction ----
    {"AnotherCampusCopyWithoutRight4027", nullptr, "S000032", "10000016", {"ELT111东校区流通台"}},
    {"AnotherCampusCopyDeclined", [](LendTest &) { LendTest::setRights({"4001", "4027"}); }, "S000032", "10000016",
     {"ILT109东校区  东校区图书借阅室", "Q该书需要委托借出,是否继续?"}, {1, 2}},
    {"NoCirculationRule",
     [](LendTest &t) {
         // The rule tables are cached, so a change in the database is followed by a reload before
         // the lend.
         LendTest &c = t;
         c.exec("delete from rule_comp where no = 10");
         c.reloadCaches();
     },
     "S000032", "10000001", {"ELT119"}},
    {"SecondCopyOfHeldTitle",
     [](LendTest &t) {
         // The new copy is moved to call number N09/1 in both item and indi_acct, so that it
         // belongs to a title this reader already has on loan.
         LendTest &c = t;
         c.addCopy("10000001", "10009001");
         c.exec("update item set call_no = 'N09/1' where bar_code = '10009001'");
         c.exec("update indi_acct set call_no = 'N09/1' where bar_code = '10009001'");
     },
     "S000033", "10009001", {"ELT118"}, {}, true},
    {"LoanLimitCreditPointsOff", [](LendTest &t) { t.setSysPara("50", "0"); }, "D0014",
     "10000001", {"ELT110"}, {}, true},
    {"LoanLimitWithoutPoints", nullptr, "D0015", "10000001", {"ELT110积分不足[当前积分：0]"}, {}, true, {}, "ELT110"},
    {"LoanLimitPointsDeclined", nullptr, "D0014", "10000001",
     {"QLT113突破借阅量限制,增加借阅[当前积分：50]", "ELT110"}, {2}, true},
    {"RegionalLimit",
     [](LendTest &t) {
         // Reader type 02 of library ZV01 maps to regional type RZ with a limit of 1, and the
         // inserted loan at ZV02 already uses it up.
         LendTest &c = t;
         c.setSysPara("60", "ZV01");
         c.exec("create view qylt_lend_lst_all as select * from qylt.qylt_lend_lst_all");
         c.exec("insert into qylt_redr_type (redr_type_code, limt_lend_qty) values ('RZ', 1)");
         c.exec("insert into qylt_redr_type_contrast (lib_code, r_redr_type_code, redr_type_code) values ('ZV01', '02', 'RZ')");
         c.exec("insert into qylt.qylt_lend_lst_all (cert_id, prop_no, lib_code_book, lib_code_reader) values "
                "('S000032', 'X1', 'ZV02', 'ZV01')");
         basLibCommon::gintHasLendLstAll = -1;
     },
     "S000032", "10000001", {"E读者已经达到区域流通最大借阅册数"}},
    {"LoansAtTheLocation",
     [](LendTest &t) {
         // With credit points on, a reader over a limit can be asked about borrowing on points, as
         // in LoanLimitPointsDeclined; switched off, the refusal comes directly.
         LendTest &c = t;
         c.setSysPara("50", "0");
         c.exec("update circ_rule set max_lend_qty = 2 where rule_no = '0000000001'");
         c.reloadCaches();
     },
     "S000033", "10000001", {"ELT120最大册数[2]"}, {}, true, {}, "ELT120"},
    {"LoansInTheLocationGroup",
     [](LendTest &t) {
         // The limit of 2 now belongs to group G01, and the box names the group along with the
         // number.
         LendTest &c = t;
         c.setSysPara("50", "0");
         c.exec("update group_rule_comp set max_lend_qty = 2 where r_group_id = 'G01'");
         c.reloadCaches();
     },
     "S000033", "10000001", {"ELT176G01[最大册数2]"}, {}, true, {}, "ELT176G01"},
    {"LoansOfTheTypeAtTheLocation",
     [](LendTest &t) {
         // Sets limt_lend_qty, the limit for the type at the location, where the case
         // LoansAtTheLocation sets max_lend_qty.
         LendTest &c = t;
         c.setSysPara("50", "0");
         c.exec("update circ_rule set limt_lend_qty = 2 where rule_no = '0000000001'");
         c.reloadCaches();
     },
     "S000033", "10000001", {"ELT121最大册数[2]"}, {}, true, {}, "ELT121"},
    {"LastCopyKeptOnTheShelf", nullptr, "S000032", "10000027", {"ELT122"}, {}, true},
    {"AttachmentLendGivenUp", [](LendTest &) { LendTest::answerAttachment("cmdExitLend"); }, "S000032", "10000020",
     {}},
    {"ExpensiveCopyDeclined", nullptr, "S000032", "10000018", {"WLT104380"}, {2}},
    {"LoanValueOverTheCeiling",
     [](LendTest &t) {
         // Holds because the test is instantiated on LendRefusal, so the fixture passed in is one.
         auto &c = static_cast<LendRefusal &>(t);
         c.moneyShown() = true;
         // Amounts are in fen: 130 yuan already on loan under a ceiling of 150, the number that
         // ends the ELT182 box.
         c.curMoney() = Money::fromFen(13000);
         c.maxMoney() = Money::fromFen(15000);
     },
     "D0024", "10000018", {"WLT104380", "ELT182150"}, {1}, true, {1}},
};

// "{d:N}" in a request stands for the demo day N days off.
QString expand(QString request, const QDate &today)
{
    // In ELT185{d:5} the mark starts at 6 and ends at 10, so the offset is the text between, 5,
    // and the whole mark becomes the date five days after today. Only the first mark is replaced,
    // and a request without one is returned as it is.
    const int at = request.indexOf(QStringLiteral("{d:"));
    if (at >= 0) {
        const int end = request.indexOf(u'}', at);
        const int offset = request.mid(at + 3, end - at - 3).toInt();
        request.replace(at, end - at + 1, today.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")));
    }
    return request;
}
}

// The first pass must refuse with exactly the expected boxes and leave loans, log and transaction
// state as they were. A liftable case then scans again with an override and must lend, which
// proves that nothing else stood in the way.
TEST_P(LendRefusal, refusesInOrderAndWritesNothing)
{
    const RefusalCase &c = GetParam();
    // Calling an empty std::function would throw.
    if (c.arrange)
        c.arrange(*this);
    // An ASSERT inside arrange only leaves the lambda, so the test has to stop here itself.
    ASSERT_FALSE(HasFatalFailure());
    // Answers are queued ahead because the boxes open while lend is running.
    for (int a : c.answers)
        platform::seam::queueBoxAnswer(a);
    const QString before = scalar("select count(*) from lend_lst");
    const QString logsBefore = scalar("select count(*) from log_detl");

    lending::LendJob j = job(QString::fromLatin1(c.cert), QString::fromLatin1(c.barcode));
    EXPECT_EQ(lend(j), -1);
    QStringList expected;
    for (const QString &r : c.requests)
        expected << shown(expand(r, m_today));
    EXPECT_EQ(boxes(), expected);
    // With no answers queued, the first box is the refusal itself, and later ones only add
    // information. The check for empty requests also keeps first() off an empty list.
    if (!c.requests.isEmpty() && c.answers.isEmpty())
        EXPECT_EQ(j.refusal, expand(c.requests.first(), m_today));
    EXPECT_EQ(scalar("select count(*) from lend_lst"), before);
    EXPECT_EQ(scalar("select count(*) from log_detl"), logsBefore);
    EXPECT_FALSE(basLibCommon::gblnInTrans) << "the lend left its transaction open";

    if (!c.liftable)
        return;
    // The same scan with override mode on and a supervisor at hand.
    platform::seam::clear();
    // Forgets the first pass's boxes before the override is set up and the second pass's answers
    // are queued.
    grantOverride();
    for (int a : c.liftAnswers)
        platform::seam::queueBoxAnswer(a);
    // A fresh job, so nothing the refused one gathered carries over.
    lending::LendJob again = job(QString::fromLatin1(c.cert), QString::fromLatin1(c.barcode));
    EXPECT_EQ(lend(again), 0) << again.refusal.toStdString();
    // Without an explicit reason the last box is the refusal that was lifted; questions come
    // before it.
    const QString reason = c.reason ? QString::fromUtf8(c.reason) : c.requests.last();
    EXPECT_EQ(m_overrideReasons.value(0), shown(expand(reason, m_today)));
    EXPECT_EQ(scalar("select cert_id from lend_lst where prop_no = " + basLibCommon::SqlStr(again.item.propNo)),
              QString::fromLatin1(c.cert));
    // The loan's log entry must be marked as lent by override.
    EXPECT_TRUE(scalar("select data3 from log_detl where log_type = '41001' and prop_no = "
                       + basLibCommon::SqlStr(again.item.propNo))
                    .contains(QStringLiteral("越权借出")));
}

// Uses the case name as the test name, so names must be unique and consist of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Lend, LendRefusal, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });
