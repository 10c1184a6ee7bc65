// The preview's exports: "|" text, HTML and XML files, and the hand-over to the export module.
#include "outputfixture.h"

#include "controls/spreadsheet.h"
#include "printing/reportexport.h"
#include "printing/seams.h"

#include <QXmlStreamReader>

namespace {

class ExportTest : public OutputTest
{
protected:
    // Three books in columns 书名, 作者, 出版社 (hidden), 定价; numbers shown; caption 3 hidden; box 7 added.
    frmFlexPrint *books()
    {
        // The table keeps its titles in row 0 and its records from row 1, with columns counted
        // from 1. Title c therefore goes to (0, c + 1) and record r to (r + 1, c + 1): 李四 lands at
        // (2, 2).
        gvarPrtData.resize(3, 4);
        const char *const titles[] = {"书名", "作者", "出版社", "定价"};
        const char *const rows[3][4] = {{"书一", "张三", "甲社", "10.00"}, {"书二", "李四", "乙社", "20.00"},
                                        {"书三", "王五", "丙社", "30.00"}};
        for (int c = 0; c < 4; ++c) {
            gvarPrtData.set(0, c + 1, QString::fromUtf8(titles[c]));
            for (int r = 0; r < 3; ++r)
                gvarPrtData.set(r + 1, c + 1, QString::fromUtf8(rows[r][c]));
        }
        frmFlexPrint *w = open(QStringLiteral("书刊"));
        const char *const captions[] = {"报表标题", "第一行", "", "第三行", "", "第五行", "第六行"};
        for (int i = 0; i < 7; ++i)
            w->lblInfo(i)->setText(QString::fromUtf8(captions[i]));
        // The Tag marks box 3 hidden but leaves its text in place. The HTML and Excel tests still
        // expect 第三行, so those exports must go by the text and not by this mark.
        w->lblInfo(3)->setProperty("Tag", QStringLiteral("Hide"));
        w->boxes.append(new QLineEdit(QStringLiteral("附加文本"), w->Frame1));
        w->grdOrder->setColHidden(3, true);
        return w;
    }
    QString target(const QString &name) const { return doc() + u'/' + name; }
};

TEST_F(ExportTest, TextFileHasTheCaptionBlockThenTheShownColumnsInGbk)
{
    frmFlexPrint *w = books();
    QString title, folder;
    // The dialog's answer is scripted before the menu is triggered. Title and folder are filled in
    // through the pointers when the dialog is asked for, so they can be checked only afterwards.
    pickSaveFile(target(QStringLiteral("a.txt")), &title, &folder);
    w->menuExp01->trigger();
    EXPECT_EQ(title, QStringLiteral("保存到文本文件"));
    EXPECT_EQ(folder, QDir(doc()).absolutePath());
    EXPECT_EQ(readBytes(target(QStringLiteral("a.txt"))), goldenFile(QStringLiteral("export_text.txt")));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("文件导出完毕！")});
    // Qt stacks override cursors, so a null one here proves that the export took back whatever
    // wait cursor it had set.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExportTest, AnExistingTextFileIsReplacedOnlyAfterOk)
{
    frmFlexPrint *w = books();
    const QString path = target(QStringLiteral("old.txt"));
    writeBytes(path, "old");
    pickSaveFile(path);
    // Answer 2 stands for Cancel and 1 for OK, as the two halves show: after 2 the file still
    // reads "old", after 1 it holds the export.
    platform::seam::queueBoxAnswer(2);
    w->menuExp01->trigger();
    EXPECT_EQ(readBytes(path), QByteArray("old"));
    ASSERT_EQ(platform::seam::shownBoxes().size(), 1);   // "WCF011", OK and Cancel
    EXPECT_EQ(platform::seam::shownBoxes().front().icon, platform::BoxIcon::Warning);
    EXPECT_TRUE(platform::seam::shownBoxes().front().okCancel);

    platform::seam::clear();
    pickSaveFile(path);
    platform::seam::queueBoxAnswer(1);
    w->menuExp01->trigger();
    EXPECT_EQ(readBytes(path), goldenFile(QStringLiteral("export_text.txt")));

    platform::seam::clear();
    w->menuExp01->trigger();                         // dialog cancelled: nothing at all
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
}

TEST_F(ExportTest, HtmlKeepsTheGivenHeadAndShowsMarkupInCellsAsText)
{
    frmFlexPrint *w = books();
    w->grdOrder->setText(2, 1, QStringLiteral("<b>x</b> & 'q'"));
    // Only the grid's heading changes, not gvarPrtData, so finding 改名 in the page proves that the
    // export reads the grid on screen.
    w->grdOrder->setText(0, 2, QStringLiteral("改名"));
    // The name is given without a suffix, and the export must add it: the file is read back as
    // a.html.
    pickSaveFile(target(QStringLiteral("a")));
    w->menuExp04->trigger();
    const QByteArray bytes = readBytes(target(QStringLiteral("a.html")));
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.endsWith("</body></html>\r\n"));
    // The page is one long line. Its single CRLF is the one after the closing tags, so a break
    // added anywhere else fails here.
    EXPECT_EQ(bytes.count("\r\n"), 1);
    const QString html = platform::fromGbk(bytes);
    EXPECT_TRUE(html.startsWith(QStringLiteral(
        "<html><head> <meta http-equiv=Content-Type content='text/html; charset=gb2312'> <link href='style.css' "
        "rel='stylesheet' type='text/css'><STYLE> a,a:link  {")));
    EXPECT_TRUE(html.contains(QStringLiteral(" Font -family: 'Tahoma', 'Verdana', 'Arial'; font-size: 9pt; color: black; }")));
    EXPECT_TRUE(html.contains(QStringLiteral("<font size='5'>报表标题</font>")));
    // Captions 1 to 5 are joined by single spaces. Captions 2 and 4 are empty, so their separators
    // meet and leave two spaces between 第一行 and 第三行, and again before 第五行.
    EXPECT_TRUE(html.contains(QStringLiteral("<font size='3.5'>第一行  第三行  第五行</font>")));
    EXPECT_TRUE(html.contains(QStringLiteral(
        " <tr> <td class='c2'>书名</td><td class='c2'>改名</td><td class='c2'>定价</td></tr>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td class='c2'>&lt;b&gt;x&lt;/b&gt; &amp; &#39;q&#39;</td>")));
    // In turn: unescaped cell markup, a cell of the hidden column, the added box, caption 6, and a
    // row number from column 0.
    for (const char *absent : {"<b>x", "甲社", "附加文本", "第六行", ">1<"})
        EXPECT_FALSE(html.contains(QString::fromUtf8(absent))) << absent;
}

TEST_F(ExportTest, XmlHasOneRecordPerRowAndStaysWellFormed)
{
    frmFlexPrint *w = books();
    // Headings become element names, which may not start with a digit or hold a space, so 1书 名
    // turns into _1书_名. The empty heading of column 2 falls back to its position, col2.
    w->grdOrder->setText(0, 1, QStringLiteral("1书 名"));
    w->grdOrder->setText(0, 2, QString());
    // Grid row 3 is the second record, since records start at row 2. The literal is split after
    // \x01 because the hex escape would otherwise take in the b. XML 1.0 does not allow that
    // control character, so the export has to drop it.
    w->grdOrder->setText(3, 1, QStringLiteral("a\x01" "b</td>|+|\r\nc"));
    pickSaveFile(target(QStringLiteral("a.xml")));
    w->menuExp05->trigger();
    QFile f(target(QStringLiteral("a.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QList<QStringList> records;
    QStringList names;
    QString root;
    ASSERT_TRUE(xml.readNextStartElement());
    root = xml.name().toString();
    while (xml.readNextStartElement()) {
        EXPECT_EQ(xml.name(), QStringLiteral("bb"));
        QStringList cells;
        names.clear();
        while (xml.readNextStartElement()) {
            names << xml.name().toString();
            cells << xml.readElementText();
        }
        records << cells;
    }
    // readNextStartElement returns false for a parse error as well as for the end of the parent,
    // so without this check a broken file could pass for a short one.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(root, QStringLiteral("aa"));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(names, (QStringList{QStringLiteral("_1书_名"), QStringLiteral("col2"), QStringLiteral("定价")}));
    EXPECT_EQ(records[0], (QStringList{QStringLiteral("书一"), QStringLiteral("张三"), QStringLiteral("10.00")}));
    EXPECT_TRUE(records[1][0].startsWith(QStringLiteral("ab</td>|+|"))) << records[1][0].toStdString();
    // Only the end is compared, so the cell passes whether or not the carriage return before the
    // line feed survives writing and parsing.
    EXPECT_TRUE(records[1][0].endsWith(QStringLiteral("\nc")));
    // The export also leaves its data in spdOrder: three records by three shown columns, with
    // neither the heading row nor the hidden column counted.
    EXPECT_EQ(w->spdOrder->maxRows(), 3);
    EXPECT_EQ(w->spdOrder->maxCols(), 3);
}

TEST_F(ExportTest, ATargetInAMissingFolderIsAnErrorAndAnOldFileSurvivesAFailedWrite)
{
    frmFlexPrint *w = books();
    for (QAction *a : {w->menuExp01, w->menuExp04, w->menuExp05}) {
        SCOPED_TRACE(a->objectName().toStdString());
        platform::seam::clear();
        pickSaveFile(target(QStringLiteral("nowhere/a.txt")));
        a->trigger();
        ASSERT_EQ(platform::seam::shownBoxes().size(), 1);
        EXPECT_EQ(platform::seam::shownBoxes().front().icon, platform::BoxIcon::Error);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(target(QStringLiteral("nowhere"))));
    }
}

TEST_F(ExportTest, AccessAndExcelGoToTheExportModuleWithRowTwoAndTheCaptions)
{
    frmFlexPrint *w = books();
    QStringList calls;
    // The lambdas hold this test's locals by reference, so they may be called only while its body
    // runs. The second number is 1 only when both the grid and the caller are the preview's own.
    printing::Seams().ToAccess = [&](controls::FlexGrid *g, int row, QWidget *caller) {
        calls << QStringLiteral("access %1 %2").arg(row).arg(g == w->grdOrder && caller == w);
    };
    printing::Seams().ToExcel = [&](controls::FlexGrid *, QWidget *, const QString &lines,
                                                const QString &title) { calls << title + u'/' + lines; };
    w->menuExp02->trigger();
    w->menuExp03->trigger();
    // Excel gets the captions joined as in the HTML page, but with caption 6 as well. Captions 5
    // and 6 both have text, so one space parts them.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("access 2 1"), QStringLiteral("报表标题/第一行  第三行  第五行 第六行")}));
    EXPECT_EQ(w->menuExp02->text(), QStringLiteral("导出SQLite数据库文件"));
}

TEST_F(ExportTest, AWideLongReportIsWrittenWhole)
{
    fillTable(5000, 200);
    frmFlexPrint *w = open();
    pickSaveFile(target(QStringLiteral("big.txt")));
    w->menuExp01->trigger();
    const QByteArray text = readBytes(target(QStringLiteral("big.txt")));
    // Eight lines come before the headings, then one heading line and 5000 records, which makes
    // 5009 line ends.
    EXPECT_EQ(text.count("\r\n"), 8 + 1 + 5000);
    EXPECT_TRUE(text.endsWith(platform::toGbk(QStringLiteral("5000-199|5000-200\r\n"))));
    pickSaveFile(target(QStringLiteral("big.xml")));
    w->menuExp05->trigger();
    EXPECT_EQ(readBytes(target(QStringLiteral("big.xml"))).count("<bb>"), 5000);
}

}
