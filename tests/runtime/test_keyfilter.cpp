// Key filters of input boxes: length limit and masks.
#include "runtime/keyfilter.h"

#include <gtest/gtest.h>

using namespace basLibCommon;

// The filter answers with the key to let it through, or 0 to drop it. With a limit of 4, "abc"
// still takes an x while "abcd" does not.
TEST(TextLenReached, DropsKeysOnceTheLimitIsReached)
{
    EXPECT_EQ(TextLenReached(QStringLiteral("abcd"), 'x', 4), 0);
    // Key 8 is backspace. It passes at the limit, since otherwise a full box could not be
    // shortened.
    EXPECT_EQ(TextLenReached(QStringLiteral("abcd"), 8, 4), 8);
    EXPECT_EQ(TextLenReached(QStringLiteral("abc"), 'x', 4), 'x');
    EXPECT_EQ(TextLenReached(QStringLiteral("abcde"), 'x', 4), 'x');
    EXPECT_EQ(TextLenReached(QString::fromUtf8("中文图书"), 'x', 4), 0);  // characters, not bytes
}

TEST(FilterMaskKey, MasksOfNumbersAndDates)
{
    struct Row {
        const char *name;
        // Each # stands for one digit. An empty mask is a free number: digits and a single dot,
        // with no count of decimals, so "123.45" still accepts a 6.
        const char *mask;
        const char *text;
        // Counted from 0, and it decides which side of the dot a key falls on. At caret 0 of
        // "12.5" a 9 makes three of four integer digits and passes; "1234.5" already has four. A
        // dot at caret 1 of "1234" would leave three digits behind it where "####.##" allows two.
        int caret;
        char key;
        // Dates are judged key by key with what is already typed: after "2008-1" a 3 would make
        // month 13 and is dropped, while a 2 makes 12 and passes.
        bool passes;
    } rows[] = {
        {"backspace always passes", "####", "1234", 4, 8, true},
        {"full text drops keys", "####", "1234", 0, '5', false},
        {"letter in a number", "####", "", 0, 'a', false},
        {"dot without decimals in mask", "####", "12", 2, '.', false},
        {"digit in a number", "####", "123", 3, '4', true},
        {"empty mask: digit", "", "123.45", 6, '6', true},
        {"empty mask: second dot", "", "1.2", 3, '.', false},
        {"empty mask: first dot", "", "12", 2, '.', true},
        {"empty mask: letter", "", "12", 2, 'x', false},
        {"decimals full", "####.##", "12.34", 5, '5', false},
        {"decimal digit", "####.##", "12.3", 4, '4', true},
        {"integer part full", "####.##", "1234.5", 0, '9', false},
        {"integer digit before dot", "####.##", "12.5", 0, '9', true},
        {"integer width reached without dot", "####.##", "1234", 4, '5', false},
        {"dot after integer part", "####.##", "1234", 4, '.', true},
        {"dot with too many digits after caret", "####.##", "1234", 1, '.', false},
        {"second dot", "####.##", "1.2", 1, '.', false},
        {"first year digit 3", "####-##-##", "", 0, '3', false},
        {"first year digit 2", "####-##-##", "", 0, '2', true},
        {"year 18xx", "####-##-##", "1", 1, '8', false},
        {"year 19xx", "####-##-##", "1", 1, '9', true},
        {"slash where mask has dash", "####-##-##", "2008", 4, '/', false},
        {"dash where mask has dash", "####-##-##", "2008", 4, '-', true},
        {"letter under #", "####-##-##", "20", 2, 'x', false},
        {"month 13", "####-##-##", "2008-1", 6, '3', false},
        {"month 12", "####-##-##", "2008-1", 6, '2', true},
        {"month 00", "####-##-##", "2008-0", 6, '0', false},
        {"first month digit 2", "####-##-##", "2008-", 5, '2', false},
        {"first day digit 4", "####-##-##", "2008-12-", 8, '4', false},
        {"day 32", "####-##-##", "2008-12-3", 9, '2', false},
        {"day 31", "####-##-##", "2008-12-3", 9, '1', true},
        {"day 31 of February is not checked", "####-##-##", "2008-02-3", 9, '1', true},
        {"date full", "####-##-##", "2008-12-31", 10, '1', false},
        {"year-month: month not checked", "####-##", "2008-", 5, '9', true},
        {"year-month: first digit", "####-##", "", 0, '3', false},
        {"other dashed mask passes all", "##-##", "", 0, 'x', true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const int got = FilterMaskKey(QString::fromUtf8(r.text), r.caret, r.key, QString::fromUtf8(r.mask));
        // A key that passes must come back unchanged, so this one comparison covers both outcomes.
        EXPECT_EQ(got, r.passes ? int(r.key) : 0);
    }
}
