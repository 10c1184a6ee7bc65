// The reader loading on the demo library: every refusal in its order with its message, which of them a
// supervisor may lift, and the result for the desk.
#include "test_readerload_fixture.h"

#include <QLabel>

namespace {
// Checks what scanning one reader card leads to, running the desk window's loading against a fresh
// demo database. Most cases are rows of one table, and every row goes through two parameterised
// tests: one plain, one with override mode on and a supervisor's signature queued. Both apply the
// row's SQL and refill the caches before they call load(), then compare the result and the boxes
// shown. The tests after the table set up their own data for cases a row cannot express, such as
// two loads in one window or the state left in globals and labels. The last test checks only the
// text of the reader statement and loads no reader.
struct Scenario {
    const char *name;
    const char *card;
    int mode;              // 0 lend, 2 renew, 3 reservation
    // May hold several statements separated by semicolons. A token can stand right before a time,
    // as in '{d:-6}11:00:00', because the stored moments have no blank between date and time.
    const char *setup;     // SQL run on the demo copy first ("" none); {d:N} is a demo day
    // Requests, not final texts: shown() resolves the day tokens and looks up the message before
    // the comparison. An empty list demands that no box appears.
    QStringList boxes;     // ShowMsg requests, in order
    int result;
    // Also chooses the branch of the supervisor test. It is a request like those in boxes, so
    // ELT10710.00 is message ELT107 with the limit 10.00 attached.
    QString overrideReason;  // the refusal a supervisor may lift ("" none)
    QStringList boxesWhenLifted;
    // Read only when overrideReason is set; rows without a reason leave it at its default.
    int resultWhenLifted = 0;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// output instead of the raw bytes of the struct.
void PrintTo(const Scenario &s, std::ostream *os) { *os << s.name; }

// Must stay above kScenarios: the table copies this string during dynamic initialisation, which
// runs in order of definition within a source file. It serves both as the expected box and as the
// override reason.
const QString kLoss = QStringLiteral("E读者存在赔书预处理记录");

// Two fines of D0013, 0.10 and 2.70, and a debt limit of 3.00 for his reader type.
#define kSmallFines                                                                                               \
    "update reader_volt_lst set real_fine_amt=0.10 where cert_id='D0013';"                                         \
    "insert into reader_volt_lst (cert_id,punish_date,volt_code,real_fine_amt,volt_deal_flag,resp_wkr) "          \
    "values ('D0013','{d:-6}11:00:00','04',2.70,'2','0001');"                                                     \
    "update reader_type set max_debt_amt=3 where redr_type_code=(select redr_type_code from reader where cert_id='D0013');"

const Scenario kScenarios[] = {
    {"UnknownCard", "NOPE", 0, "", {"ELT101"}, -1},
    {"Deregistered", "R0000008", 0, "", {"ELT102{d:-100}"}, -1},
    {"CardCancelled", "R0000006", 0, "", {"ELT103"}, -1},
    {"CardLost", "R0000005", 0, "", {"ELT104{d:-20}"}, -1},
    {"CardLostWithoutReport", "R0000005", 0, "update cert_loss set cert_lose_flag='0'", {"ELT104"}, -1},
    {"NewCardOfLostOne", "R9000005", 0, "", {}, 0},
    {"ExpiredNoLoans", "R0000004", 0, "", {"ELT105{d:-700}-{d:-30}"}, -1},
    {"ExpiredWithLoan", "R0000003", 0, "", {"ELT105{d:-700}-{d:-30}", "ELT133"}, -1},
    {"CardBeginsTomorrow", "R0000001", 0, "update reader_cert set bgn_date='{d:1}' where redr_cert_id='R0000001'",
     {"ELT105{d:1}-{d:400}", "ELT133"}, -1},
    {"CardEndsToday", "R0000001", 0, "update reader_cert set end_date='{d:0}' where redr_cert_id='R0000001'", {}, 0},
    {"NoValidityCheckForType", "R0000004", 0, "update reader_type set chk_validity_period='0'", {}, 0},
    {"CardStopped", "R0000007", 0, "", {"ELT173"}, -1},
    {"DeregisteredBeforeCancelledCard", "R0000008", 0, "update reader_cert set cert_flag='0' where redr_cert_id='R0000008'",
     {"ELT102{d:-100}"}, -1},
    {"SuspensionEndedYesterday", "R0000009", 0, "", {}, 0},
    {"SuspensionRunning", "R0000010", 0, "", {"ELT106"}, -1, "ELT106", {}, 0},
    {"SuspensionEndsToday", "R0000010", 0, "update reader_volt_lst set froz_end_date='{d:0}' where cert_id='D0010'", {}, 0},
    {"ViolationFineOverLimit", "R0000013", 0, "", {"ELT107\r\n10.00 < 违章欠款:20.00"}, -1, "ELT10710.00", {}, 0},
    {"ViolationFineUnderLimit", "R0000013", 0, "update reader_volt_lst set real_fine_amt=4 where cert_id='D0013'",
     {"E读者存在违章欠款记录：违章欠款:4.00"}, 0},
    {"ViolationFineUnderLimitQuiet", "R0000013", 0,
     "update reader_volt_lst set real_fine_amt=4 where cert_id='D0013';"
     "update reader set debt_flag=0.05 where cert_id='D0013'", {"E读者存在违章欠款记录：违章欠款:4.00"}, 0},
    {"OverdueDebtOverLimit", "R0000011", 0, "", {"ELT107\r\n10.00 < 超期:25.00"}, -1, "ELT10710.00", {}, 0},
    {"DebtAndFineTogetherOverLimit", "R0000013", 0,
     "update reader_volt_lst set real_fine_amt=6 where cert_id='D0013'; update reader set debt_flag=6 where cert_id='D0013'",
     {"ELT107\r\n10.00 < 超期:6.00+违章欠款:6.00", "ELT107\r\n10.00 < 超期:6.00+违章欠款:6.00"}, -1, "ELT10710.00", {}, 0},
    // fines 0.10 + 2.70 and a debt against a limit of 3.00: a total equal to the limit is within it
    {"FinesAndDebtOneFenUnderLimit", "R0000013", 0, kSmallFines "update reader set debt_flag=0.19 where cert_id='D0013'",
     {"E读者存在违章欠款记录：违章欠款:2.80"}, 0},
    {"FinesAndDebtExactlyAtLimit", "R0000013", 0, kSmallFines "update reader set debt_flag=0.20 where cert_id='D0013'",
     {"E读者存在违章欠款记录：违章欠款:2.80"}, 0},
    {"FinesAndDebtOneFenOverLimit", "R0000013", 0, kSmallFines "update reader set debt_flag=0.21 where cert_id='D0013'",
     {"ELT107\r\n3.00 < 超期:0.21+违章欠款:2.80", "ELT107\r\n3.00 < 超期:0.21+违章欠款:2.80"}, -1, "ELT1073.00", {}, 0},
    {"DebtUnderLimit", "R0000012", 0, "", {}, 0},
    {"NegativeDebt", "R0000001", 0, "update reader set debt_flag=-1 where cert_id='D0001'",
     {"E读者欠款信息有异常，请检查！"}, -1},
    {"OverdueLoan", "R0000002", 0, "", {"ELT108"}, -1, "ELT108", {}, 0},
    {"OverdueHourLoan", "R0000026", 0, "", {"ELT108"}, -1, "ELT108", {}, 0},
    {"AbnormalItemState", "R0000019", 0, "", {"ELT109"}, -1, "ELT109", {}, 0},
    {"LossRegisteredInAdvance", "R0000020", 0, "", {kLoss}, -1, kLoss, {}, 0},
    {"BadSignatureOnlyWarns", "R0000022", 0, "", {"ELT183"}, 0},
    {"AtLimitWithPointsAsks", "R0000014", 0, "", {"QLT113突破借阅量限制,增加借阅[当前积分：50]", "ELT110"}, -1, "ELT110", {}, 0},
    {"AtLimitWithoutPoints", "R0000015", 0, "", {"ELT110积分不足[当前积分：0]"}, -1, "ELT110", {}, 0},
    {"AtLimitCreditsOff", "R0000015", 0, "update sys_comm_para set sys_para_value='0' where sys_para_code='50'",
     {"ELT110"}, -1, "ELT110", {}, 0},
    {"AtLimitCreditActionInactive", "R0000014", 0,
     "update reader_credit_type set credit_type='0', credit_flag='0' where credit_code='900001'", {"ELT110"}, -1,
     "ELT110", {}, 0},
    {"OneBelowLimit", "R0000014", 0,
     "delete from lend_lst where prop_no=(select max(prop_no) from lend_lst where cert_id='D0014')", {}, 0},
    {"RenewModeHasNoLoanLimit", "R0000015", 2, "", {}, 0},
    {"RenewModeStillRefusesStoppedCard", "R0000007", 2, "", {"ELT173"}, -1},
    {"ReservationStopRunning", "R0000025", 3, "", {"E读者证件已被停止预约"}, -1},
    {"ReservationStopEndsToday", "R0000025", 3, "update reader_volt_lst set froz_end_date='{d:0}' where cert_id='D0025'",
     {"E读者证件已被停止预约"}, -1},
    {"ReservationStopEndedYesterday", "R0000025", 3,
     "update reader_volt_lst set froz_end_date='{d:-1}' where cert_id='D0025'", {}, 0},
    {"ReservationModeStoppedCard", "R0000007", 3, "", {"ELT173"}, -1},
    {"ReservationModeAfterExpiredCard", "R0000004", 3, "", {"ELT105{d:-700}-{d:-30}"}, -1},
    {"ReservationModeIgnoresOverdue", "R0000002", 3, "", {}, 0},
};

// Adds the parameter to the ordinary fixture, so that ReaderLoadTest itself stays usable for the
// plain TEST_F cases below.
class ReaderLoading : public ReaderLoadTest, public ::testing::WithParamInterface<Scenario>
{
protected:
    // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function,
    // so each caller has to test HasFatalFailure() before it goes on.
    void prepare(const Scenario &s)
    {
        QString sql = QString::fromUtf8(s.setup);
        static const QRegularExpression dayToken(QStringLiteral("\\{d:(-?\\d+)\\}"));
        // Matches again from the start after every replacement, since the date differs in length
        // from its token and shifts the offsets behind it. The loop ends when no token is left.
        for (auto m = dayToken.match(sql); m.hasMatch(); m = dayToken.match(sql))
            sql.replace(m.capturedStart(), m.capturedLength(), day(m.captured(1).toInt()));
        if (!sql.isEmpty())
            exec(sql);
        // The fixture was set up before the row's SQL ran. Rows such as AtLimitCreditsOff, which
        // changes sys_comm_para, and AtLimitCreditActionInactive, which changes
        // reader_credit_type, need these reloads so that the loading does not work from older
        // cached values.
        ASSERT_EQ(basLibCommon::LoadMsgAndSysPara(), 0);
        ASSERT_EQ(basCodeFunc::LoadCodeTables(), 0);
        ASSERT_EQ(basLTMore::LoadCreditTypes(), 0);
    }
};
}

TEST_P(ReaderLoading, RefusesInOrderWithItsMessage)
{
    const Scenario &s = GetParam();
    prepare(s);
    // Without this the loading would run on half-prepared data and bury the real cause under
    // further failures.
    if (HasFatalFailure())
        return;
    EXPECT_EQ(load(QString::fromLatin1(s.card), s.mode), s.result);
    // Joining with a bar makes one comparison cover the number, order and wording of the boxes.
    EXPECT_EQ(boxes(), shown(s.boxes).join(u'|').toStdString());
    // load() enables the card box before each scan, so a disabled box is the work of the loading:
    // it is disabled after admission and left open for another card after a refusal.
    EXPECT_EQ(w->txtRedrBarCode->isEnabled(), s.result != 0);
    // No override was granted here, so even a refusal that could be lifted must not bring up the
    // supervisor's dialog.
    EXPECT_FALSE(platform::seam::shownDialogs().contains(QStringLiteral("frmAdmAuth")));
    // nothing stays locked or open once the loading is over
    EXPECT_EQ(testsupport::runOn(otherDesk(), QStringLiteral("select 1 from reader for update nowait")), QString());
}

// Splits the table by overrideReason. Rows with a reason must end as resultWhenLifted says; the
// others must behave exactly as in the plain test although a signature is waiting.
TEST_P(ReaderLoading, SupervisorMayLiftOnlyTheNamedRefusals)
{
    const Scenario &s = GetParam();
    if (s.overrideReason.isEmpty()) {
        // Refusals no supervisor lifts: the same messages with override mode on.
        prepare(s);
        if (HasFatalFailure())
            return;
        // Queues a signature that these rows must not use up. Had the dialog opened, its handler
        // would have recorded the message in m_overrideReasons.
        grantOverride();
        EXPECT_EQ(load(QString::fromLatin1(s.card), s.mode), s.result);
        EXPECT_EQ(boxes(), shown(s.boxes).join(u'|').toStdString());
        EXPECT_TRUE(m_overrideReasons.isEmpty());
        return;
    }
    prepare(s);
    if (HasFatalFailure())
        return;
    grantOverride();
    // A lifted refusal shows its message inside the override dialog and not as a box, which is why
    // the rows with a reason expect an empty box list here.
    EXPECT_EQ(load(QString::fromLatin1(s.card), s.mode), s.resultWhenLifted);
    EXPECT_EQ(boxes(), shown(s.boxesWhenLifted).join(u'|').toStdString());
    // Has to be an ASSERT, because first() on an empty list is not allowed.
    ASSERT_FALSE(m_overrideReasons.isEmpty());
    EXPECT_EQ(m_overrideReasons.first(), shown(s.overrideReason));
    // one signature lifts every later refusal of the same loading
    EXPECT_EQ(m_overrideReasons.size(), 1);
}

// Uses the row's name as the last part of the test name. GoogleTest demands that these names are
// unique and made of letters and digits, so a new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Demo, ReaderLoading, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario> &info) { return std::string(info.param.name); });

// A reader who holds a fetched copy is not held to the loan limit at all: D0015, at his limit of ten
// loans and without points, gets an eleventh loan, of a copy fetched for him, and is still admitted.
TEST_F(ReaderLoadTest, FetchedCopyOnLoanLiftsTheLoanLimit)
{
    // The same text goes into the row and into the signature. If they differed, the signature
    // check would fail and its warning box would break the expectation of no boxes.
    const QString lend = day(-2) + QStringLiteral("10:00:00");
    exec(QStringLiteral("update item set book_lend_flag = '3' where prop_no = 'P0000001';"
                        "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, rule_no_f, renew_times, lend_flag) "
                        "values ('D0015', 'P0000001', '%1', '%2', '0000000001', 0, '%3')")
             .arg(lend, day(12), basLTMore::LendSignature(lend, QStringLiteral("P0000001"))));
    EXPECT_EQ(load(QStringLiteral("R0000015")), 0);
    EXPECT_EQ(boxes(), "");
    EXPECT_FALSE(w->txtRedrBarCode->isEnabled());  // the next scan goes to the item box
    EXPECT_EQ(w->lblCurLended->text(), QStringLiteral("借阅册数(当前/最大)：11/10"));
}

// Points that exactly cover what a loan beyond the limit costs are enough: the reader is asked and,
// agreeing, admitted. One point fewer is a shortage.
TEST_F(ReaderLoadTest, CreditPointsExactlyCoveringTheCostLetHimBorrow)
{
    // Guards the numbers below: at a cost of 10, a balance of 10 leaves 0 and suffices, while 9
    // falls one short. If the demo data carried another cost, the cases would no longer sit on the
    // boundary.
    ASSERT_EQ(basLTMore::GetCreditNum(QStringLiteral("900001")), -10);
    const struct {
        int points;
        int result;
        const char *box;
    } cases[] = {
        {10, 0, "QLT113突破借阅量限制,增加借阅[当前积分：10]"},
        {9, -1, "ELT110积分不足[当前积分：9]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.points);
        exec(QStringLiteral("update reader set credit_num = %1 where cert_id = 'D0014'").arg(c.points));
        // Drops the boxes of the previous round, which boxes() would otherwise report again.
        platform::seam::clear();
        platform::seam::queueBoxAnswer(1);  // OK to the question
        EXPECT_EQ(load(QStringLiteral("R0000014")), c.result);
        EXPECT_EQ(boxes(), shown(QString::fromUtf8(c.box)).toStdString());
        EXPECT_EQ(w->txtRedrBarCode->isEnabled(), c.result != 0);
    }
}

// A card that is not found empties the window's record but leaves the globals on the last reader,
// so code using the globals still sees D0001.
TEST_F(ReaderLoadTest, UnknownCardKeepsThePreviousReaderGlobals)
{
    ASSERT_EQ(load(QStringLiteral("R0000001")), 0);
    EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0001"));
    EXPECT_EQ(load(QStringLiteral("NOPE")), -1);
    EXPECT_EQ(w->m_varCert.recordCount(), 0);
    EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0001"));
    EXPECT_EQ(basZE1Main::gstrSeekRedrCertId, QStringLiteral("R0000001"));
}

// Unlike an unknown card, a refused one has been read: the globals, the record and the name all
// belong to the new reader although the result is -1.
TEST_F(ReaderLoadTest, RefusedReaderStaysOnScreen)
{
    // The blanks around the number check that the scan is trimmed before the lookup and in the
    // box.
    EXPECT_EQ(load(QStringLiteral("  R0000006 ")), -1);
    EXPECT_EQ(w->txtRedrBarCode->text(), QStringLiteral("R0000006"));
    EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0006"));
    // Records in a QueryResult are addressed from row 2, so this is the first and only one.
    EXPECT_EQ(w->m_varCert.text(2, readerid::ColCertId), QStringLiteral("D0006"));
    EXPECT_EQ(w->m_strRedrName, w->m_varCert.text(2, readerid::ColName));
}

TEST_F(ReaderLoadTest, RecordCarriesTheTypeLimitsAndTheMaskedBox)
{
    basZE1Main::gintRedrBarMask = 1;
    // A number of ten characters shows the mask at work: the first four and last four stay and the
    // two between become one asterisk, giving RX00*0024.
    exec(QStringLiteral("update reader_cert set redr_cert_id='RX00000024' where redr_cert_id='R0000024'"));
    ASSERT_EQ(load(QStringLiteral("RX00000024")), 0) << qPrintable(testsupport::boxTexts().join('|'));
    const QueryResult &c = w->m_varCert;
    EXPECT_EQ(c.text(2, readerid::ColChkValidity), QStringLiteral("1"));
    EXPECT_EQ(c.text(2, readerid::ColMaxLendQty), QStringLiteral("5"));
    EXPECT_EQ(w->txtRedrBarCode->text(), QStringLiteral("RX00*0024"));
    // Only the display is masked; the global keeps the full number.
    EXPECT_EQ(basZE1Main::gstrSeekRedrCertId, QStringLiteral("RX00000024"));
    EXPECT_DOUBLE_EQ(w->m_dblMaxMoney.toDouble(), 150.0);  // deposit 100.00 at ratio 1.5
    EXPECT_TRUE(w->lblCurMoney->isVisibleTo(w));
    EXPECT_EQ(w->lblCurMoney->text(), QStringLiteral("借阅总价(当前/最大)：%1/150").arg(w->m_dblCurMoney.shortText()));
    EXPECT_EQ(w->lblCurCredit->text(), QStringLiteral("当前积分：") + c.text(2, readerid::ColCreditNum));

    // A second load in the same window shows that the price limit and its label do not carry over
    // from the previous reader.
    ASSERT_EQ(load(QStringLiteral("R0000001")), 0);
    EXPECT_FALSE(w->lblCurMoney->isVisibleTo(w));
    EXPECT_DOUBLE_EQ(w->m_dblMaxMoney.toDouble(), 0.0);
}

TEST_F(ReaderLoadTest, CardFieldCodeInLowerCaseIsRead)
{
    // Panel fields are used from index 1; element 0 is a placeholder.
    QVector<RedrInfoField> fields(3);
    fields[1].Code = QStringLiteral("reader_cert.end_date");
    fields[2].Code = QStringLiteral("Reader_Cert.Cert_Flag");
    // Must be assigned before load(), which fills in each Value from the reader it reads.
    w->m_udtRedrField = fields;
    ASSERT_EQ(load(QStringLiteral("R0000001")), 0) << boxes();
    EXPECT_EQ(w->m_udtRedrField[1].Value, scalar("select end_date from reader_cert where redr_cert_id = 'R0000001'"));
    EXPECT_EQ(w->m_udtRedrField[2].Value, QStringLiteral("1"));
}

// A name that is not a known column becomes NULL instead of being left out, so the values behind
// it keep their positions. A known name without a table gets the prefix reader, and the spelling
// of the code is kept.
TEST(ReaderQueryText, PanelFieldsKeepTheirColumnsAndOnlyKnownNamesReachTheStatement)
{
    QVector<RedrInfoField> fields(6);
    fields[1].Code = QStringLiteral("NAME");
    fields[2].Code = QStringLiteral("READER_CERT.END_DATE");
    fields[3].Code = QStringLiteral("name;DROP TABLE reader");
    fields[4].Code = QString();
    fields[5].Code = QStringLiteral("READER_CERT.nope");
    const QString sql = readerid::ReaderQuery(QStringLiteral("R'1"), fields);
    EXPECT_TRUE(sql.contains(QStringLiteral("reader.credit_num,reader.NAME,READER_CERT.END_DATE,NULL,NULL,NULL FROM")))
        << qPrintable(sql);
    // The quote inside the card number is doubled, so R'1 stays one literal.
    EXPECT_TRUE(sql.endsWith(QStringLiteral("redr_cert_id='R''1' AND reader_cert.cert_id=reader.cert_id FOR UPDATE nowait")));
    const QString bare = readerid::ReaderQuery(QStringLiteral("X"), {RedrInfoField{}});
    // 24 commas separate 25 columns. The single element passed is the placeholder at index 0 and
    // adds none.
    EXPECT_EQ(bare.left(bare.indexOf(QStringLiteral(" FROM"))).count(u','), 24);  // the 25 fixed columns
}
