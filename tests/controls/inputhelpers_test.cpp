/*
 * Checks the helpers that prepare and guard text entry: cutting a text to a byte length, judging
 * keys, setting up the input grid, fitting sheet columns and turning the input method away. A key
 * filter is given a box, a key and a rule, and answers the key itself to let it in or 0 to drop
 * it. Later tests install such filters on a box, give it the focus and send it committed text. The
 * desk font is read from global variables of basLibCommon, which one test sets for the whole
 * program.
 */
#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "controls/spreadsheet.h"
#include "runtime/basLibCommon.h"
#include "imecommit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

TEST(InputHelpers, LimitTextBytesCutsByGbkBytesWithoutSplittingACharacter)
{
    struct Case {
        const char* name;
        QString text;
        int limit;
        QString kept;
    };
    // GBK takes two bytes for a Chinese character and one for a Latin letter. So 4 x 2 + 2 = 10
    // just fits, while 9 + 2 = 11 loses its whole last character and keeps 9 bytes. The first six
    // bytes of the third text are "abc" and three blanks, which are trimmed after the cut; "ab "
    // is not cut and keeps its blank.
    const Case cases[] = {
        {"four Chinese and two Latin fit exactly", QStringLiteral("中文字符ab"), 10, QStringLiteral("中文字符ab")},
        {"a Chinese character past the limit goes", QStringLiteral("abcdefghi中"), 10, QStringLiteral("abcdefghi")},
        {"trailing blanks of the part go", QStringLiteral("abc   中文"), 6, QStringLiteral("abc")},
        {"within the limit untouched", QStringLiteral("ab "), 10, QStringLiteral("ab ")},
    };
    for (const Case& c : cases) {
        QLineEdit box;
        box.setText(c.text);
        // The selection must be gone afterwards even where the text itself stays as it was.
        box.selectAll();
        basLibCommon::LimitTextBytes(&box, c.limit);
        EXPECT_EQ(box.text(), c.kept) << c.name;
        EXPECT_FALSE(box.hasSelectedText()) << c.name;
    }
}

TEST(InputHelpers, KeyFiltersReadTheBoxTextAndCaret)
{
    QLineEdit box;
    box.setText(QStringLiteral("abcd"));
    // Four characters fill the box, so 'x' is dropped, but 8, the backspace, has to pass or a full
    // box could not be corrected.
    EXPECT_EQ(basLibCommon::TextLenReached(&box, 'x', 4), 0);
    EXPECT_EQ(basLibCommon::TextLenReached(&box, 8, 4), 8);
    box.setText(QStringLiteral("2008-1"));
    // The key is judged by the text it would leave at the caret: '3' would make month 13, '2'
    // makes month 12.
    box.setCursorPosition(6);
    EXPECT_EQ(basLibCommon::FilterMaskKey(&box, '3', QStringLiteral("####-##-##")), 0);
    EXPECT_EQ(basLibCommon::FilterMaskKey(&box, '2', QStringLiteral("####-##-##")), '2');
    // With no text the key would be the first digit of the year, and '3' is refused there.
    box.setText(QString());
    EXPECT_EQ(basLibCommon::FilterMaskKey(&box, '3', QStringLiteral("####-##-##")), 0);
}

// A box tabbed into holds its text selected; the key typed replaces it, so a full box is overtyped.
TEST(InputHelpers, KeyFiltersJudgeASelectedTextAsReplaced)
{
    QLineEdit box;
    box.setText(QStringLiteral("abcd"));
    box.selectAll();
    EXPECT_EQ(basLibCommon::TextLenReached(&box, 'x', 4), 'x');
    // Four digits and two decimals fill this mask; '7' passes because the selected text counts as
    // gone.
    box.setText(QStringLiteral("1000.00"));
    box.selectAll();
    EXPECT_EQ(basLibCommon::FilterMaskKey(&box, '7', QStringLiteral("####.##")), '7');
    box.setText(QStringLiteral("2008-12-31"));
    // With "31" out of the way the key becomes the first digit of the day: 0 can begin one, such
    // as 05, but 4 cannot.
    box.setSelection(8, 2);  // the day replaced
    EXPECT_EQ(basLibCommon::FilterMaskKey(&box, '0', QStringLiteral("####-##-##")), '0');
    EXPECT_EQ(basLibCommon::FilterMaskKey(&box, '4', QStringLiteral("####-##-##")), 0);
}

TEST(InputHelpers, InputGridIsOneEditableCellInTheDeskFont)
{
    // InitInputGrid takes the font from these globals, so they are set before the call. They are
    // changed again before the checks, which shows that the grid keeps what it was given then, and
    // later tests do not run with this font.
    basLibCommon::gstrFontName = QStringLiteral("黑体");
    basLibCommon::gstrFontSize = QStringLiteral("12");
    basLibCommon::gblnFontBold = true;
    controls::FlexGrid g;
    g.resize(200, 20);
    basLibCommon::InitInputGrid(&g);
    basLibCommon::gstrFontName = QStringLiteral("宋体");
    basLibCommon::gstrFontSize = QStringLiteral("9");
    basLibCommon::gblnFontBold = false;
    EXPECT_EQ(g.font().family(), QStringLiteral("黑体"));
    EXPECT_DOUBLE_EQ(g.fontSize(), 12.0);
    EXPECT_TRUE(g.font().bold());
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(g.cols(), 2);
    // With row 0 and column 0 hidden, cell 1,1 is the one left to type in.
    EXPECT_TRUE(g.rowHidden(0));
    EXPECT_TRUE(g.colHidden(0));
    EXPECT_EQ(g.rowHeight(1), 300);
    EXPECT_EQ(g.editMaxLength(), basLibCommon::gintMaxKeyLen);
    EXPECT_EQ(g.highLight(), 0);
    g.setText(1, 1, QStringLiteral("检索词"));
    EXPECT_EQ(g.text(1, 1), QStringLiteral("检索词"));
}

TEST(InputHelpers, AutoFitGivesEachColumnItsWidestTextPlusOne)
{
    controls::SpreadSheet s;
    s.setMaxCols(3);
    s.setMaxRows(2);
    s.setText(2, 1, QStringLiteral("较长的一段文字内容"));
    s.setText(3, 2, QStringLiteral("x"));
    basLibCommon::AutoFitSpreadCols(&s, 2, 0);
    EXPECT_DOUBLE_EQ(s.colWidth(2), s.maxTextColWidth(2) + 1);
    EXPECT_DOUBLE_EQ(s.colWidth(3), s.maxTextColWidth(3) + 1);
    // Guards against both columns having merely the same width, which the two checks above could
    // let through.
    EXPECT_GT(s.colWidth(2), s.colWidth(3));
    EXPECT_TRUE(s.redraw());
}

namespace {
// A box of its own window, shown with the focus, as the input method finds it.
void focus(QLineEdit& box)
{
    // The window is shown and made active before the box asks for the focus, and the pending
    // events are then handled, so that the box is the application's focus object when the caller
    // goes on.
    box.show();
    QApplication::setActiveWindow(&box);
    box.setFocus();
    QApplication::processEvents();
}
}

// What an input method commits goes in as the keys it is made of: the box's key filter judges each
// character against the text the ones before it left, and drops what it would drop typed. The
// composition shown meanwhile is no text.
TEST(InputHelpers, CommittedTextPassesTheKeyFilterCharacterByCharacter)
{
    struct Case {
        const char* name;
        QString mask;  // "" for a box of four characters at most
        QString before;
        QString committed;
        // Compositions shown before the commit, one after the other; each must leave the text at
        // `before`.
        QStringList composing;
        QString kept;
    };
    // A dropped character does not stop the ones after it: "12。5" loses its full stop and the 5
    // joins the 12. In "2026/05" the slash is dropped, and so are 0 and 5, since the mask still
    // waits for its dash. The length case counts characters, not GBK bytes: "ab书本" is four.
    const Case cases[] = {
        {"ideographic full stop in an amount", QStringLiteral("####.##"), QString(), QStringLiteral("12。5"),
         {QStringLiteral("12.5")}, QStringLiteral("125")},
        {"an amount committed whole", QStringLiteral("####.##"), QString(), QStringLiteral("12.5"), {},
         QStringLiteral("12.5")},
        {"full-width digits", QStringLiteral("####.##"), QString(), QStringLiteral("１２"), {}, QString()},
        {"a composed word", QStringLiteral("####"), QString(), QStringLiteral("书"),
         {QStringLiteral("s"), QStringLiteral("sh"), QStringLiteral("shu")}, QString()},
        {"past the amount's decimals", QStringLiteral("####.##"), QStringLiteral("1234.56"), QStringLiteral("7"), {},
         QStringLiteral("1234.56")},
        {"a date with the wrong separator", QStringLiteral("####-##-##"), QString(), QStringLiteral("2026/05"), {},
         QStringLiteral("2026")},
        {"a month past twelve", QStringLiteral("####-##-##"), QStringLiteral("2026-"), QStringLiteral("13"), {},
         QStringLiteral("2026-1")},
        {"words up to the length", QString(), QStringLiteral("ab"), QStringLiteral("书本子"),
         {QStringLiteral("shubenzi")}, QStringLiteral("ab书本")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit box;
        // The lambda holds the box by reference and reads its text anew for each key, which is how
        // a character is judged against those before it.
        if (c.mask.isEmpty())
            basLibCommon::FilterTypedKeys(&box, [&box](int key) { return basLibCommon::TextLenReached(&box, key, 4); });
        else
            basLibCommon::FilterMaskedKeys(&box, c.mask);
        focus(box);
        ASSERT_EQ(QGuiApplication::focusObject(), &box);
        box.setText(c.before);
        for (const QString& step : c.composing) {
            // An empty commit with one composition step: the box sees text being composed and
            // receives none.
            testsupport::imeCommit(QString(), {step});
            EXPECT_EQ(box.text(), c.before) << "the composition " << step.toStdString() << " went in";
        }
        testsupport::imeCommit(c.committed);
        EXPECT_EQ(box.text(), c.kept);

        // the same characters typed leave the same text
        QLineEdit typed;
        if (c.mask.isEmpty())
            basLibCommon::FilterTypedKeys(&typed, [&typed](int key) { return basLibCommon::TextLenReached(&typed, key, 4); });
        else
            basLibCommon::FilterMaskedKeys(&typed, c.mask);
        typed.setText(c.before);
        // The key code is unknown and the character travels as the event's text, so the filter has
        // to judge the text. The events go straight to this box, which needs no focus.
        for (const QChar ch : c.committed)
            QTest::sendKeyEvent(QTest::Click, &typed, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        EXPECT_EQ(typed.text(), c.kept);
    }
}

// A masked box takes digits only and tells the platform it takes no input method, so the keyboard's
// digits and points reach it as typed whatever method is on; a box of any text keeps its method.
TEST(InputHelpers, MaskedBoxesTakeNoInputMethod)
{
    QLineEdit amount;
    basLibCommon::FilterMaskedKeys(&amount, QStringLiteral("####.##"));
    focus(amount);
    EXPECT_FALSE(testsupport::focusTakesInputMethod());

    QLineEdit bill;
    // This box has a key filter too, but no mask: filtering keys alone must not turn the input
    // method off.
    basLibCommon::FilterTypedKeys(&bill, [&bill](int key) { return basLibCommon::TextLenReached(&bill, key, 80); });
    focus(bill);
    EXPECT_TRUE(testsupport::focusTakesInputMethod());

    // The box asks the lambda again each time, so changing the flag changes the answer without a
    // new declaration or a new focus.
    bool codesOnly = true;
    QLineEdit card;
    basLibCommon::DeclareCodeOrNameBox(&card, [&codesOnly] { return !codesOnly; });
    focus(card);
    EXPECT_FALSE(testsupport::focusTakesInputMethod());
    codesOnly = false;
    EXPECT_TRUE(testsupport::focusTakesInputMethod());
    testsupport::imeCommit(QStringLiteral("张三"), {QStringLiteral("zhangsan")});
    EXPECT_EQ(card.text(), QStringLiteral("张三"));
}
