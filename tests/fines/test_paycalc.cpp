// The arithmetic and encodings of taking money: the UTF-8 encoder, the gateway form, the account mode,
// the spreading of a payment over fines, the bill number and how a gateway's answer is judged.
#include "desk/deskglobals.h"
#include "fines/finecalc.h"
#include "fines/paychannels.h"

#include <gtest/gtest.h>

using fines::FineShare;

TEST(PayCalc, UrlEncodeUtf8)
{
    const struct {
        QVariant in;
        const char *out;
    } cases[] = {
        {QString(), ""},
        {QStringLiteral("abc 09&=+%~"), "abc 09&=+%~"},  // ASCII passes, blanks and signs alike
        {QStringLiteral("图书馆"), "%E5%9B%BE%E4%B9%A6%E9%A6%86"},
        {QStringLiteral("é"), "%C3%A9"},
        {QStringLiteral("\u07FF\u0800"), "%DF%BF%E0%A0%80"},
        {QString::fromUcs4(U"\U0001F600"), "%ED%A0%BD%ED%B8%80"},  // each surrogate on its own
        {QVariant(12.5), "12.5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(basLTMore::UrlEncodeUtf8(c.in), QString::fromLatin1(c.out)) << c.in.toString().toStdString();
}

TEST(PayCalc, TheGatewayFormEncodesEachValueOnItsOwn)
{
    fines::QrPayment p{QStringLiteral("A&B=C"), QStringLiteral("1.5"), QStringLiteral(" 28 "), QStringLiteral("图书馆超期违约金"),
                       QStringLiteral("D0031"), QStringLiteral("韩+冬&")};
    EXPECT_EQ(fines::QrPaymentForm(p),
              QByteArray("outTradeNo=A%26B%3DC&totalAmount=1.5&authCode=%2028%20&body=%E5%9B%BE%E4%B9%A6%E9%A6%86%E8%B6%85"
                         "%E6%9C%9F%E8%BF%9D%E7%BA%A6%E9%87%91&cert_id=D0031&username=%E9%9F%A9%2B%E5%86%AC%26"));
    // a character beyond the basic plane as its four UTF-8 bytes
    EXPECT_EQ(fines::FormValueEncode(QString::fromUcs4(U"\U0001F600")), QStringLiteral("%F0%9F%98%80"));
}

TEST(PayCalc, AccountMode)
{
    using namespace basZE1Main;
    const struct {
        int window, chg, out;
        const char *max;
        qint64 fen;
        int mode;
    } cases[] = {
        {0, 1, 1, "50.00", 4999, 0},  {1, 1, 1, "50.00", 4999, 3},  {1, 1, 1, "50.00", 5000, 13},
        {1, 0, 1, "50.00", 4999, 1},  {1, 0, 1, "50.00", 5000, 11}, {1, 0, 1, "0.00", 0, 11},
        {1, 1, 0, "50.00", 90000, 3}, {1, 0, 0, "50.00", 5000, 1},
    };
    for (const auto &c : cases) {
        gintWindow = c.window;
        gintChgAcct = c.chg;
        gintOutPut = c.out;
        gstrMaxMoney = QString::fromLatin1(c.max);
        EXPECT_EQ(fines::CardAcctMode(Money::fromFen(c.fen)), c.mode) << c.window << c.chg << c.out << " " << c.fen;
        EXPECT_EQ(gintCardAcctMode, c.mode);
    }
    gintWindow = gintChgAcct = gintOutPut = 0;
}

TEST(PayCalc, SpreadingAPayment)
{
    auto m = [](qint64 fen) { return Money::fromFen(fen); };
    auto spread = [&](QVector<Money> fines, qint64 payable, qint64 nonCash, qint64 cash, qint64 points) {
        QStringList out;
        for (const FineShare &s : fines::SpreadPayment(fines, m(payable), m(nonCash), m(cash), points))
            out << s.paid.text() + u'/' + QString::number(s.points);
        return out.join(u' ');
    };
    // 3.00 entered for 6.00: the rest waived in proportion, the last row takes what is left
    EXPECT_EQ(spread({m(100), m(200), m(300)}, 600, 300, 300, 0), QStringLiteral("0.50/0 1.00/0 1.50/0"));
    // one fine takes the whole cash and every point
    EXPECT_EQ(spread({m(400)}, 400, 40, 360, 40), QStringLiteral("3.60/40"));
    // points split by fine, a half to the even number (2.5 -> 2, 7.5 -> 8)
    EXPECT_EQ(spread({m(100), m(100)}, 200, 50, 150, 5), QStringLiteral("0.75/2 0.75/3"));
    EXPECT_EQ(spread({m(300), m(100)}, 400, 0, 400, 10), QStringLiteral("3.00/8 1.00/2"));
    // the paid part rounded once: 1.00 x 0.07 / 0.08 = 0.875 -> 0.88
    EXPECT_EQ(spread({m(100), m(700)}, 800, 100, 700, 0), QStringLiteral("0.88/0 6.12/0"));
    // more than payable entered: the rows pay more than their fines, the parts still add up
    EXPECT_EQ(spread({m(100), m(200)}, 300, -5, 305, 0), QStringLiteral("1.02/0 2.03/0"));
}

TEST(PayCalc, BillNumber)
{
    const QString stamp = QStringLiteral("2024-03-15 09:30:05").remove(u' ');
    const struct {
        const char *typed, *out, *certId = "D0031", *card = "R8000031";
    } cases[] = {
        {"", "W820240315093005"},     {"  ", "W820240315093005"},   {"D0031", "W820240315093005"},
        {"r8000031", "W820240315093005"}, {" ab1 ", "AB1"},         {"a&b=c'%", "A&B=C'%"},
        // the reader's codes as stored, a lower-case letter in them, typed in either case
        {"11010119800101123x", "W820240315093005", "11010119800101123x"},
        {"11010119800101123X", "W820240315093005", "11010119800101123x"},
        {" card-x ", "W820240315093005", "D0031", "Card-x"}, {"card-y", "CARD-Y", "D0031", "Card-x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fines::BillNumber(QString::fromLatin1(c.typed), QString::fromLatin1(c.certId), QString::fromLatin1(c.card),
                                    QStringLiteral("W8"), stamp),
                  QString::fromLatin1(c.out))
            << c.typed;
}

TEST(PayCalc, WhatAGatewayAnswerMeans)
{
    using fines::PaidAnswer;
    const struct {
        int status;
        QByteArray body;
        PaidAnswer rule;
        bool paid;
    } cases[] = {
        {200, "OK", PaidAnswer::NotZeroOrError, true},    {200, " 1\r\n", PaidAnswer::NotZeroOrError, true},
        {200, "0", PaidAnswer::NotZeroOrError, false},    {200, "ERROR", PaidAnswer::NotZeroOrError, false},
        {200, "  ", PaidAnswer::NotZeroOrError, false},   {500, "OK", PaidAnswer::NotZeroOrError, false},
        {302, "OK", PaidAnswer::NotZeroOrError, false},   {200, "", PaidAnswer::NotZeroOrError, false},
        {200, "OK", PaidAnswer::ExactlyOne, false},       {200, "1", PaidAnswer::ExactlyOne, true},
        // the gateway's words decide, whatever its bytes: GBK "支付成功", bad bytes, UTF-16 with its mark
        {200, "\xd6\xa7\xb8\xb6\xb3\xc9\xb9\xa6", PaidAnswer::NotZeroOrError, true},
        {200, "\xff\xfeOK", PaidAnswer::NotZeroOrError, true}, {200, "O\xc0K", PaidAnswer::NotZeroOrError, true},
        {200, QByteArray("\xff\xfe" "0\0", 4), PaidAnswer::NotZeroOrError, false},
        {200, QByteArray("\xfe\xff\0" "1", 4), PaidAnswer::ExactlyOne, true},
        {200, QByteArray("\xff\xfe" "E\0R\0R\0O\0R\0", 12), PaidAnswer::NotZeroOrError, false},
        {200, "\xef\xbb\xbf" "0", PaidAnswer::NotZeroOrError, false},
        // any length: past 64 KiB, 1 MB
        {200, QByteArray(64 * 1024 + 1, 'x'), PaidAnswer::NotZeroOrError, true},
        {200, QByteArray(1024 * 1024, '1').append('\n'), PaidAnswer::NotZeroOrError, true},
        {200, QByteArray(" 1").append(QByteArray(1024 * 1024, ' ')), PaidAnswer::ExactlyOne, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fines::GatewayPaid(c.status, c.body, c.rule), c.paid) << c.status << " " << c.body.left(20).toStdString();
}
