/*
 * Decides for one typed key whether an input box keeps it, from the text and caret as they are
 * before the key is inserted. FilterMaskKey lets Backspace through, refuses other keys once the
 * text is as long as its mask, and then chooses by the mask: one without "-" goes to filterNumber,
 * a date mask of 10 characters to filterDate with the day, one of 7 to filterDate without it.
 * Masks of other lengths pass the key on.
 */
#include "runtime/keyfilter.h"

namespace basLibCommon {
namespace {

constexpr int kBackspace = 8;

bool isDigitKey(int key) { return key >= '0' && key <= '9'; }

int digitAt(const QString &text, int i)
{
    if (i < 0 || i >= text.size() || text.at(i) < u'0' || text.at(i) > u'9')
        return -1;
    return text.at(i).unicode() - '0';
}

int filterNumber(const QString &text, int selStart, int key, const QString &mask)
{
    const bool dot = key == '.';
    if (!dot && !isDigitKey(key))
        return 0;
    const qsizetype textDot = text.indexOf(u'.');
    if (mask.isEmpty())
        return dot && textDot >= 0 ? 0 : key;

    const qsizetype maskDot = mask.indexOf(u'.');
    // "####.##" gives 4 integer and 2 decimal places; "####" gives 4 and 0.
    const qsizetype intWidth = maskDot >= 0 ? maskDot : mask.size();
    const qsizetype decWidth = maskDot >= 0 ? mask.size() - maskDot - 1 : 0;

    if (textDot < 0) {
        if (dot) {
            // A dot typed inside the digits turns those after the caret into decimals. With
            // "####.##" and "1234", caret 2 gives "12.34", while caret 1 would leave three
            // decimals and is refused.
            if (maskDot < 0 || selStart > intWidth || text.size() - selStart > decWidth)
                return 0;
            return key;
        }
        return text.size() >= intWidth ? 0 : key;
    }
    if (dot)
        return 0;
    // A caret at or before the dot adds to the integer part, one after it to the decimals.
    if (selStart <= textDot)
        return textDot >= intWidth ? 0 : key;
    return text.size() - textDot - 1 >= decWidth ? 0 : key;
}

int filterDate(const QString &text, int selStart, int key, const QString &mask, bool fullDate)
{
    if (selStart >= 0 && selStart < mask.size()) {
        const QChar m = mask.at(selStart);
        if (m == u'#' && !isDigitKey(key))
            return 0;
        if ((m == u'-' || m == u'.' || m == u':') && key != m.unicode())
            return 0;
    }
    const int k = isDigitKey(key) ? key - '0' : -1;
    switch (selStart) {
    case 0:
        return key == '1' || key == '2' ? key : 0;
    case 1:
        // The first two year digits must make at least 19: after "1" just "9" passes, after "2"
        // any digit.
        return digitAt(text, 0) * 10 + k >= 19 && k >= 0 && digitAt(text, 0) >= 0 ? key : 0;
    default:
        break;
    }
    if (!fullDate)
        return key;
    switch (selStart) {
    case 5:
        return key == '0' || key == '1' ? key : 0;
    case 6: {
        // The month is checked as a whole: "0" then "0" gives 0 and "1" then "3" gives 13, both
        // refused.
        const int month = digitAt(text, 5) * 10 + k;
        return digitAt(text, 5) >= 0 && k >= 0 && month >= 1 && month <= 12 ? key : 0;
    }
    case 8:
        return key >= '0' && key <= '3' ? key : 0;
    case 9: {
        const int day = digitAt(text, 8) * 10 + k;
        return digitAt(text, 8) >= 0 && k >= 0 && day >= 1 && day <= 31 ? key : 0;
    }
    default:
        return key;
    }
}
}

int TextLenReached(const QString &text, int keyAscii, int limit)
{
    return keyAscii != kBackspace && text.size() == limit ? 0 : keyAscii;
}

int FilterMaskKey(const QString &text, int selStart, int keyAscii, const QString &mask)
{
    if (keyAscii == kBackspace)
        return keyAscii;
    if (!mask.isEmpty() && text.size() >= mask.size())
        return 0;
    if (!mask.contains(u'-'))
        return filterNumber(text, selStart, keyAscii, mask);
    if (mask.size() == 10)
        return filterDate(text, selStart, keyAscii, mask, true);
    if (mask.size() == 7)
        return filterDate(text, selStart, keyAscii, mask, false);
    return keyAscii;
}
}
