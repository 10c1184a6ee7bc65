#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "controls/spreadsheet.h"
#include "runtime/basLibCommon.h"

#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

TEST(InputHelpers, LimitTextBytesCutsByGbkBytesWithoutSplittingACharacter)
{
    struct Case {
        const char* name;
        QString text;
        int limit;
        QString kept;
    };
    const Case cases[] = {
        {"four Chinese and two Latin fit exactly", QStringLiteral("中文字符ab"), 10, QStringLiteral("中文字符ab")},
        {"a Chinese character past the limit goes", QStringLiteral("abcdefghi中"), 10, QStringLiteral("abcdefghi")},
        {"trailing blanks of the part go", QStringLiteral("abc   中文"), 6, QStringLiteral("abc")},
        {"within the limit untouched", QStringLiteral("ab "), 10, QStringLiteral("ab ")},
    };
    for (const Case& c : cases) {
        QLineEdit box;
        box.setText(c.text);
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
    EXPECT_EQ(basLibCommon::TextLenReached(&box, 'x', 4), 0);
    EXPECT_EQ(basLibCommon::TextLenReached(&box, 8, 4), 8);
    box.setText(QStringLiteral("2008-1"));
    box.setCursorPosition(6);
    EXPECT_EQ(basLibCommon::FilterMaskKey(&box, '3', QStringLiteral("####-##-##")), 0);
    EXPECT_EQ(basLibCommon::FilterMaskKey(&box, '2', QStringLiteral("####-##-##")), '2');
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
    box.setText(QStringLiteral("1000.00"));
    box.selectAll();
    EXPECT_EQ(basLibCommon::FilterMaskKey(&box, '7', QStringLiteral("####.##")), '7');
    box.setText(QStringLiteral("2008-12-31"));
    box.setSelection(8, 2);  // the day replaced
    EXPECT_EQ(basLibCommon::FilterMaskKey(&box, '0', QStringLiteral("####-##-##")), '0');
    EXPECT_EQ(basLibCommon::FilterMaskKey(&box, '4', QStringLiteral("####-##-##")), 0);
}

TEST(InputHelpers, InputGridIsOneEditableCellInTheDeskFont)
{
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
    EXPECT_GT(s.colWidth(2), s.colWidth(3));
    EXPECT_TRUE(s.redraw());
}
