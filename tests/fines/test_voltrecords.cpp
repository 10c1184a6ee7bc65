// The violation records without a window: the handling state of an editor's contents, the amounts and
// dates the editor accepts, the texts of the two violation calls and the summary logged with a save.
#include "fines/voltrecords.h"

#include <gtest/gtest.h>

using namespace fines;

// Each row feeds one set of editor contents to VoltState and expects a one-character state. With
// the stop flag off, an end date after today gives 1, an amount still owed gives 2, both together
// give 3, and neither gives 0.
TEST(VoltRecords, HandlingStateOfTheContents)
{
    // Fixed so that the rows don't depend on the clock. The rows ending on this very day expect 0
    // or 2, so a suspension counts only when its end date is later than today.
    const QString today = QStringLiteral("2026-12-12");
    const struct {
        const char *name, *end, *amount;
        // With counts false the amount is ignored: 20 unpaid with end date 2026-12-20 gives 1
        // rather than 3. With payNow true the 5 is no longer owed, so 3 becomes 1 and 2 becomes 0.
        bool counts, payNow;
        const char *code;
        // The code matters only together with this flag: 99 gives 6 when it is set but the
        // ordinary 1 when it is not, and 98 with it set gives 7.
        bool stop;
        const char *state;
    } cases[] = {
        {"suspension, paid now", "2026-12-20", "5", true, true, "01", false, "1"},
        {"suspension, owed", "2026-12-20", "5", true, false, "01", false, "3"},
        {"stop fetch requests", "2026-12-20", "0", true, false, "98", true, "7"},
        {"stop reservations", "2026-12-20", "", true, false, "99", true, "6"},
        {"suspension alone", "2026-12-20", "", true, false, "99", false, "1"},
        {"paid now, no suspension", "", "5", true, true, "01", false, "0"},
        {"owed, no suspension", "", "5", true, false, "01", false, "2"},
        {"nothing", "", "", true, false, "01", false, "0"},
        {"ends today: no suspension", "2026-12-12", "", true, false, "02", false, "0"},
        {"ends today, owed", "2026-12-12", "5", true, false, "02", false, "2"},
        {"change, amount box disabled", "2026-12-20", "20", false, false, "02", false, "1"},
        {"change, amount box disabled, no date", "", "20", false, false, "02", false, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VoltStateInput in;
        in.endDate = QString::fromLatin1(c.end);
        in.today = today;
        in.amount = Money::leading(QString::fromLatin1(c.amount));
        in.amountCounts = c.counts;
        in.payNow = c.payNow;
        in.voltCode = QString::fromLatin1(c.code);
        in.stopTickedEnabled = c.stop;
        EXPECT_EQ(VoltState(in), QString::fromLatin1(c.state));
    }
}

TEST(VoltRecords, AmountsAndDatesAsTyped)
{
    const struct {
        const char *text;
        bool plain;
        // Expected value in hundredths, so 12.5 becomes 1250. Refused rows expect 0, which is also
        // what a caller's fresh Money must still read after a refusal.
        qint64 fen;
    } amounts[] = {{"12", true, 1200}, {"12.5", true, 1250}, {"-3.25", true, -325}, {".5", true, 50},
                   {"1000.01", true, 100001}, {"1e3", false, 0}, {"0x10", false, 0}, {"5;drop table reader", false, 0},
                   {"5.555", false, 0}, {"5 ", false, 0}, {"", false, 0}, {"１２", false, 0}};
    // A refusal covers the whole text: an exponent, a third decimal, a trailing blank or
    // full-width digits all fail, and nothing is cut down to its valid start. This matters because
    // NewVoltCall writes the amount without quotes.
    for (const auto &a : amounts) {
        SCOPED_TRACE(a.text);
        Money m;
        // The full-width digits in the table need fromUtf8; fromLatin1 would turn them into other
        // characters and the row would test something else.
        EXPECT_EQ(PlainAmount(QString::fromUtf8(a.text), m), a.plain);
        EXPECT_EQ(m.fen(), a.fen);
    }
    const struct {
        // A null iso marks a text that must be refused, such as 30 February or a date with a time
        // attached. Short months and days are padded, so 2026-1-5 reads as 2026-01-05.
        const char *text, *iso;
    } dates[] = {{"2026-12-12", "2026-12-12"}, {"2026-1-5", "2026-01-05"}, {"2024-02-30", nullptr},
                 {"2024-13-01", nullptr}, {"abcd-ef-gh", nullptr}, {"2024-02", nullptr}, {"2024-02-2", "2024-02-02"},
                 {"2026-12-1212:00:00", nullptr}};
    for (const auto &d : dates) {
        SCOPED_TRACE(d.text);
        QString iso;
        EXPECT_EQ(ReadDate(QString::fromLatin1(d.text), iso), d.iso != nullptr);
        // After a refusal only the return value is checked, so callers can't rely on what iso then
        // holds.
        if (d.iso)
            EXPECT_EQ(iso, QString::fromLatin1(d.iso));
    }
    // The date with its time attached, a form ReadDate refuses, must come back unchanged, while a
    // bare date is trimmed and padded.
    EXPECT_EQ(ChangePayTime(QStringLiteral("2026-12-1212:30:05")), QStringLiteral("2026-12-1212:30:05"));
    EXPECT_EQ(ChangePayTime(QStringLiteral(" 2026-1-5 ")), QStringLiteral("2026-01-05"));
}

TEST(VoltRecords, CallTextsOfANewAndAChangedViolation)
{
    VoltForm f;
    f.certId = QStringLiteral("D0071");
    f.punishDate = QStringLiteral("2026-12-1212:00:00");
    f.voltCode = QStringLiteral("01");
    f.location = QStringLiteral("01");
    f.amountText = QStringLiteral("5.00");
    f.state = QStringLiteral("2");
    f.worker = QStringLiteral("0001");
    // In a new record, empty boxes become an unquoted null, and the amount is a bare number.
    EXPECT_EQ(NewVoltCall(f), QStringLiteral("LT_reader_volt_lst 'D0071','2026-12-1212:00:00','01',null,'01',5.00,null,"
                                             "null,null,'2','0001',null,null"));
    // a new violation paid now, with every box filled and a quote in the remark
    VoltForm paid = f;
    paid.propNo = QStringLiteral("P1");
    paid.payNow = true;
    paid.payTime = QStringLiteral("2026-12-1212:00:00");
    paid.billNo = QStringLiteral("B1");
    paid.endDate = QStringLiteral("2027-01-11");
    paid.state = QStringLiteral("1");
    paid.remark = QStringLiteral("it's");
    paid.credit = true;
    // Points are written as signed text: 2 with credit set becomes '-2'. The form left at its
    // defaults above gives null.
    paid.points = 2;
    EXPECT_EQ(NewVoltCall(paid), QStringLiteral("LT_reader_volt_lst 'D0071','2026-12-1212:00:00','01','P1','01',5.00,"
                                                "'2026-12-1212:00:00','B1','2027-01-11','1','0001','it''s','-2'"));
    // a change whose item, amount, payment time, bill, end date and remark were emptied
    VoltForm change;
    change.certId = QStringLiteral("D0071");
    change.punishDate = QStringLiteral("2026-11-2210:00:00");
    change.voltCode = QStringLiteral("02");
    change.state = QStringLiteral("0");
    change.worker = QStringLiteral("0001");
    // Emptied boxes are written differently here than in a new record: item and end date as the
    // quoted word 'NULL', the amount as '0', and payment time, bill and remark as empty strings.
    EXPECT_EQ(ChangeVoltCall(change), QStringLiteral("LT_UPD_reader_volt_lst 'D0071','2026-11-2210:00:00','02','NULL',"
                                                     "null,'0','','','NULL','0','0001','',null"));
    // A typed zero is not the same as an empty box: it gives the bare 0.00 instead of the quoted
    // '0'.
    change.amountText = QStringLiteral("0");
    change.payTime = QStringLiteral("2026-1-5");
    change.propNo = QStringLiteral("P1");
    change.endDate = QStringLiteral("2027-01-11");
    EXPECT_EQ(ChangeVoltCall(change), QStringLiteral("LT_UPD_reader_volt_lst 'D0071','2026-11-2210:00:00','02','P1',"
                                                     "null,0.00,'2026-01-05','','2027-01-11','0','0001','',null"));
}

TEST(VoltRecords, SummaryOfASave)
{
    EXPECT_EQ(VoltSummary(QStringLiteral("交款：5.00"), QString(), QString(), false), QStringLiteral("交款：5.00"));
    EXPECT_EQ(VoltSummary(QString(), QStringLiteral("2027-01-11"), QStringLiteral("2"), true),
              QStringLiteral("停借：2027-01-11，扣分：2"));
    // Points are left out when the last argument is false, even though 2 is passed. The parts that
    // remain keep their order and are joined by a full-width comma.
    EXPECT_EQ(VoltSummary(QStringLiteral("交款：5.00"), QStringLiteral("2027-01-11"), QStringLiteral("2"), false),
              QStringLiteral("交款：5.00，停借：2027-01-11"));
    // A blank date and zero points count as nothing to report, so the summary is empty, with no
    // stray label or comma.
    EXPECT_EQ(VoltSummary(QString(), QStringLiteral(" "), QStringLiteral("0"), true), QString());
}
