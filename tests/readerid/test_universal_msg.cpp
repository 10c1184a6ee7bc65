// The universal-card message format: encoding, building and taking answers apart.
#include "readerid/universalcard.h"
#include "readerid/universalcheck.h"
#include "unicardserver.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace basLTFunc;

namespace {
const QString US = QString(QChar(31));
const QString GS = QString(QChar(29));
const QString RS = QString(QChar(30));
// Joins fields without the closing GS, so a test decides for itself whether a message ends
// properly.
QString f(std::initializer_list<QString> parts) { return QStringList(parts).join(US); }
}

TEST(UniversalMsg, UrlEncodeWritesGbkBytesAndKeepsOnlyDigitsAndLetters)
{
    // A blank becomes a plus; any other character outside digits and Latin letters is written as
    // its GBK bytes, each as a percent sign and two capital hex digits. The percent sign is
    // encoded too, so encoding a text twice changes it.
    const struct {
        QString text, encoded;
    } cases[] = {
        {"ab c", "ab+c"},
        {QStringLiteral("中"), "%D6%D0"},                    // two GBK bytes, not UTF-8
        {US + GS, "%1F%1D"},                                  // separators, with a leading 0
        {"-", "%2D"},
        {"a_b.c~*", "a%5Fb%2Ec%7E%2A"},                       // nothing else is spared
        {"AZaz09", "AZaz09"},
        {"", ""},
        {"\r\n", "%0D%0A"},
        {QStringLiteral("王明 1"), "%CD%F5%C3%F7+1"},
        {QStringLiteral("100%"), "100%25"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(URLEncode(c.text), c.encoded) << c.text.toStdString();
}

TEST(UniversalMsg, MessageJoinsFieldsAndEndsWithGroupSeparator)
{
    // GS follows the last field directly, with no US before it, so a reader does not see an extra
    // empty field.
    EXPECT_EQ(GeneralMsg({"READER_CERT", "R0000001"}), "READER_CERT" + US + "R0000001" + GS);
    EXPECT_EQ(GeneralMsg({"1", "", "0"}), "1" + US + US + "0" + GS);  // empty fields keep their place
    // The expected text is split into two literals only to set the last byte of the character,
    // %A4, apart from the digit 1 after it; the compiler joins them.
    EXPECT_EQ(URLEncode(GeneralMsg({"CERT_ID", QStringLiteral("证1")})), "CERT%5FID%1F%D6%A4" "1%1D");
}

TEST(UniversalMsg, ValuesAreSentInTheirShortestText)
{
    // Whole doubles lose the point, trailing zeros go and minus zero loses its sign. 1234567.25
    // needs more than the six significant digits Qt writes by default, which would give
    // 1.23457e+06. A null value becomes an empty field.
    const struct {
        QVariant value;
        QString text;
    } cases[] = {
        {5.0, "5"},
        {0.5, "0.5"},
        {12.30, "12.3"},
        {-0.0, "0"},
        {1234567.25, "1234567.25"},
        {QVariant(3), "3"},
        {QVariant(QStringLiteral("2024-05-0110:20:30")), "2024-05-0110:20:30"},
        {QVariant(QDate(2024, 5, 1)), "2024-05-01"},
        {QVariant(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GeneralValueText(c.value), c.text) << c.value.toString().toStdString();
}

TEST(UniversalMsg, ReplyIsTrimmedCutAtTheEndMarkAndLosesTwoFields)
{
    // The first field is the status, the second the text, and what remains is kept unsplit in
    // rest. In the second case the blanks are trimmed, everything from GS on is cut, and after
    // taking 1 and ok the rest is a, US, b. Input without separators is not refused: it becomes
    // the status as a whole, so callers must compare the status.
    const struct {
        const char *name;
        QString answer, status, text, rest;
    } cases[] = {
        {"status and text", "1" + US + QStringLiteral("成功") + GS, "1", QStringLiteral("成功"), ""},
        {"blanks around, junk after the end", "  1" + US + "ok" + US + "a" + US + "b" + GS + "junk  ", "1", "ok",
         "a" + US + "b"},
        {"no end mark: taken whole", "-1" + US + "no such card", "-1", "no such card", ""},
        {"status alone", "0", "0", "", ""},
        {"empty", "", "", "", ""},
        {"empty trailing field", "1" + US + "t" + US + GS, "1", "t", ""},
        {"garbage", "<html>502</html>", "<html>502</html>", "", ""},
    };
    for (const auto &c : cases) {
        const GeneralReply r = ParseGeneralReply(c.answer);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(r.rest, c.rest) << c.name;
    }
}

TEST(UniversalMsg, CardFieldsArePaddedToTwentySevenAndCutThere)
{
    QStringList full;
    // Three fields more than the 27 kept, so f27 to f29 must vanish and f26 be the last.
    for (int i = 0; i < 30; ++i)
        full << QStringLiteral("f%1").arg(i);
    const QStringList cut = SplitGeneralCardFields(full.join(US));
    ASSERT_EQ(cut.size(), 27);
    EXPECT_EQ(cut.at(26), "f26");

    // Two fields are given and 25 empty ones added, which lets callers read a fixed position such
    // as 21 without checking the size.
    const QStringList shortOne = SplitGeneralCardFields(f({"U1", "LIB"}));
    ASSERT_EQ(shortOne.size(), 27);
    EXPECT_EQ(shortOne.at(1), "LIB");
    EXPECT_EQ(shortOne.at(21), "");

    // The states are picked by position: 19 the cancel date, 21 the reader's state, 25 the card's.
    // The other fields stay empty so that a wrong index shows up as an empty result.
    QStringList card(27);
    card[19] = "2023-01-02";
    card[21] = "1";
    card[25] = "2";
    const GeneralCardStates s = ParseGeneralCardStates(card.join(US));
    EXPECT_EQ(s.cancelDate, "2023-01-02");
    EXPECT_EQ(s.readerState, "1");
    EXPECT_EQ(s.cardState, "2");
}

TEST(UniversalMsg, RecordsFollowTheCountNotWhatFollows)
{
    // The records are uneven on purpose: against a table of four fields, rec1 is one short, rec2
    // one too long and rec3 has a single field.
    const QString rec1 = f({"P1", "C1", "L"}), rec2 = f({"P2", "C1", "L", "x", "extra"}), rec3 = f({"P3"});
    const QString three = rec1 + RS + rec2 + RS + rec3;
    // The count is an upper limit: 2 of 3 records gives two, 5 with one present gives one. It is
    // read from the leading digits, so "3 rows" counts as 3 and a status without a number as 0.
    const struct {
        const char *name;
        QString reply;
        int fieldsPer;
        QStringList firstFields;  // field 0 of each record
    } cases[] = {
        {"count 2 of 3 records", "2" + US + "ok" + US + three + GS, 4, {"P1", "P2"}},
        {"count 0 with records", "0" + US + "ok" + US + three + GS, 4, {}},
        {"leading number of the count", "3 rows" + US + "ok" + US + three, 4, {"P1", "P2", "P3"}},
        {"count above the records present", "5" + US + "ok" + US + rec1 + GS, 4, {"P1"}},
        {"no number", "none" + US + "ok" + US + three, 4, {}},
        {"count but nothing after the text", "2" + US + "ok", 4, {}},
    };
    for (const auto &c : cases) {
        const QList<QStringList> recs = ParseGeneralRecords(c.reply, c.fieldsPer);
        // Fatal on a mismatch, because the loop below uses the same index for both lists.
        ASSERT_EQ(recs.size(), c.firstFields.size()) << c.name;
        for (int i = 0; i < recs.size(); ++i) {
            EXPECT_EQ(recs.at(i).size(), c.fieldsPer) << c.name;
            EXPECT_EQ(recs.at(i).at(0), c.firstFields.at(i)) << c.name;
        }
    }
    // fields beyond the table are dropped, missing ones are empty
    const QList<QStringList> recs = ParseGeneralRecords("2" + US + "ok" + US + three, 4);
    EXPECT_EQ(recs.at(1), QStringList({"P2", "C1", "L", "x"}));
    EXPECT_EQ(recs.at(0), QStringList({"P1", "C1", "L", ""}));
}
