// The text viewer: rich text read into a document, plain text as it stands, printing page by page.
#include "pdftext.h"

#include "extensions/updates/frmCommonView.h"
#include "extensions/updates/rtfreader.h"
#include "platform/gbk.h"
#include "platform/modal.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Writes each GBK byte as its own \'hh escape, so a Chinese character becomes two escapes that the
// reader has to join before decoding. The unsigned type keeps bytes above 0x7F positive, and the
// padding gives bytes below 0x10 their second digit.
QByteArray gbkEscaped(const QString &text)
{
    QByteArray out;
    for (unsigned char b : platform::toGbk(text))
        out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
    return out;
}

// The format of the first character of the text found in the document.
QTextCharFormat formatOf(QTextDocument &doc, const QString &text)
{
    const QTextCursor found = doc.find(text);
    EXPECT_FALSE(found.isNull()) << qPrintable(text);
    QTextCursor at(&doc);
    // QTextCursor::charFormat describes the character before the cursor, so the position is one
    // past the start of the match.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

TEST(RtfReader, FormattingColoursAndGbk)
{
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil SimSun;}}{\\colortbl ;\\red192\\green0\\blue0;}"
                           "{\\*\\generator hidden;}{\\stylesheet{\\s1 Heading;}}"
                           "\\pard\\b\\fs32 " + gbkEscaped(QStringLiteral("许可协议")) + "\\b0\\fs20\\par "
                           "plain \\i italic\\i0  \\ul under\\ulnone \\cf1 red\\cf0 \\tab T\\line L\\par "
                           "\\u27979?\\uc2\\u35797xx\\uc1  {\\pict\\pngblip 89504e47}\\{brace\\}}";
    QTextDocument doc;
    updates::readRtf(rtf, doc);
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    // The checks below index blocks 0 to 2, so a shorter result has to stop the test here.
    ASSERT_GE(blocks.size(), 3);
    EXPECT_EQ(blocks[0], QStringLiteral("许可协议"));
    // A blank after a control word ends the word and is not text.
    EXPECT_EQ(blocks[1], QStringLiteral("plain italic underred\tT") + QChar(QChar::LineSeparator) + QStringLiteral("L"));
    EXPECT_EQ(blocks[2], QStringLiteral("测试 {brace}"));
    // The font table, the stylesheet and groups marked \* hold data for the reader; their words
    // must not leak into the text.
    EXPECT_FALSE(doc.toPlainText().contains(QStringLiteral("SimSun")));
    EXPECT_FALSE(doc.toPlainText().contains(QStringLiteral("hidden")));
    EXPECT_FALSE(doc.toPlainText().contains(QStringLiteral("Heading")));

    EXPECT_EQ(formatOf(doc, QStringLiteral("许可协议")).fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(formatOf(doc, QStringLiteral("许可协议")).fontPointSize(), 16.0);
    EXPECT_EQ(formatOf(doc, QStringLiteral("plain")).fontWeight(), QFont::Normal);
    EXPECT_DOUBLE_EQ(formatOf(doc, QStringLiteral("plain")).fontPointSize(), 10.0);
    EXPECT_TRUE(formatOf(doc, QStringLiteral("italic")).fontItalic());
    EXPECT_TRUE(formatOf(doc, QStringLiteral("under")).fontUnderline());
    EXPECT_EQ(formatOf(doc, QStringLiteral("red")).foreground().color(), QColor(192, 0, 0));
    EXPECT_NE(formatOf(doc, QStringLiteral("T")).foreground().color(), QColor(192, 0, 0));
}

// Damaged documents are shown as far as they read, quickly and without a crash.
TEST(RtfReader, DamagedDocuments)
{
    struct Case {
        const char *name;
        QByteArray rtf;
        QString startsWith;
    };
    // Text after surplus closing braces is still read, and a bad hex escape loses its \' but keeps
    // the letters. Two million open braces would exhaust the stack of a reader that recursed once
    // per brace. The \bin length exceeds both the input and a 32-bit integer.
    const QList<Case> cases{
        {"unbalanced open", "{\\rtf1 one{\\b two{three", QStringLiteral("onetwothree")},
        {"unbalanced close", "{\\rtf1 one}}}} two}", QStringLiteral("one two")},
        {"deep nesting", "{\\rtf1 a" + QByteArray(10000, '{') + "deep" + QByteArray(10000, '}') + "b}", QStringLiteral("adeepb")},
        {"very deep nesting", "{\\rtf1 a" + QByteArray(2000000, '{') + "x", QStringLiteral("ax")},
        {"huge bin", "{\\rtf1 a\\bin999999999999 bc}", QStringLiteral("a")},
        {"bad escape", "{\\rtf1 a\\'zz b\\'4", QStringLiteral("azz b")},
        {"long control word", "{\\rtf1 a\\" + QByteArray(100000, 'x') + " b}", QStringLiteral("a")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer t;
        t.start();
        QTextDocument doc;
        updates::readRtf(c.rtf, doc);
        // Compares the beginning alone, so what a reader makes of the damaged tail is left open.
        EXPECT_TRUE(doc.toPlainText().startsWith(c.startsWith)) << qPrintable(doc.toPlainText().left(80));
        EXPECT_LT(t.elapsed(), 5000);
    }
}

class TextViewer : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // Uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value. The
    // file is closed on return, so the path can be loaded at once.
    QString file(const char *name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(TextViewer, PlainTextCharacterForCharacter)
{
    // The "{\rtf" stands on the second line, so the file must still count as plain text.
    const QString text = QStringLiteral("第一行\t制表\r\n{\\rtf 不在开头}  两个空格\r\n€ 以外");
    frmCommonView gbk;
    gbk.LoadTextFile(file("gbk.txt", platform::toGbk(text)));
    // Compared with the text after a round trip through GBK, so a character the code page cannot
    // hold is expected in whatever form the conversion leaves it. The box reports each CR LF as a
    // single line feed.
    EXPECT_EQ(gbk.rtxtLicense->toPlainText(), platform::fromGbk(platform::toGbk(text)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    frmCommonView utf8;
    // The byte order mark marks the file as UTF-8 and must not appear in the text.
    utf8.LoadTextFile(file("utf8.txt", "\xEF\xBB\xBF" + text.toUtf8()));
    EXPECT_EQ(utf8.rtxtLicense->toPlainText(), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

TEST_F(TextViewer, NothingLoadedKeepsTheBox)
{
    // An empty path, a missing file and a folder in place of a file.
    for (const QString &path : {QString(), m_dir.filePath(QStringLiteral("missing.rtf")), m_dir.path()}) {
        frmCommonView fresh;
        fresh.LoadTextFile(path);
        EXPECT_TRUE(fresh.rtxtLicense->toPlainText().isEmpty()) << qPrintable(path);
    }
    frmCommonView kept;
    kept.LoadTextFile(file("a.txt", "kept"));
    // A failed load leaves the text of the earlier one in place.
    kept.LoadTextFile(m_dir.filePath(QStringLiteral("missing.rtf")));
    EXPECT_EQ(kept.rtxtLicense->toPlainText(), QStringLiteral("kept"));
    EXPECT_EQ(kept.windowTitle(), QStringLiteral("Tarvex 最终用户许可协议"));
}

TEST_F(TextViewer, PrintsLongTextOnNumberedPagesInsideTheMargins)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    // 150 numbered paragraphs, more than one A4 page holds, so that page breaks and the order
    // across them can be checked.
    for (int i = 1; i <= 150; ++i)
        rtf += "Line" + QByteArray::number(i) + " of the agreement\\par ";
    rtf += "}";
    frmCommonView w;
    w.LoadTextFile(file("long.rtf", rtf));
    const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
    // The output is set on the window's own printer before the click, so the button prints into
    // the file that is read back below.
    w.printer().setOutputFormat(QPrinter::PdfFormat);
    w.printer().setOutputFileName(pdf);
    w.printer().setPageSize(QPageSize(QPageSize::A4));
    w.cmdPrint->click();

    QVector<testsupport::PdfPageBox> sizes;
    const QVector<testsupport::PdfWord> words = testsupport::pdfWords(pdf, &sizes);
    // Two pages are the least that show a break, and pages[1] is read further down.
    ASSERT_GE(sizes.size(), 2);
    int expectedLine = 1, lastPage = 1;
    QList<int> numberedPages;
    QMap<int, QPair<double, double>> headerSpan;  // page: left and right of the header's words
    QMap<int, double> labelRight;
    for (const testsupport::PdfWord &word : words) {
        // Pages are numbered from 1, the boxes from 0.
        const testsupport::PdfPageBox &page = sizes[word.page - 1];
        if (word.text.startsWith(QLatin1String("Line"))) {
            // Lines come in order, page after page, and stay inside the 1400-twip margins.
            EXPECT_EQ(word.text, QStringLiteral("Line%1").arg(expectedLine));
            ++expectedLine;
            EXPECT_GE(word.page, lastPage);
            lastPage = word.page;
            // Positions are in twips, 1440 to the inch; the 20 allowed here are one point.
            EXPECT_GE(word.left, 1400 - 20);
            EXPECT_GE(word.top, 1400 - 20);
            EXPECT_LE(word.bottom, page.height - 1400 + 20);
            EXPECT_LE(word.right, page.width - 1400 + 20);
            continue;
        }
        // Drops the remaining body words, such as "agreement", which start below the top margin's
        // area.
        if (word.top >= 1200)
            continue;
        // In the top margin: the page label "- n -" at the top right, its top a quarter inch (360
        // twips) down and its end at the text's right edge; the header centred across the page at half
        // the top margin (700 twips down).
        if (word.text == u'-' || word.text.toInt() > 0) {
            EXPECT_NEAR(word.top, 360, 60) << qPrintable(word.text);
            EXPECT_GT(word.left, page.width / 2) << qPrintable(word.text);
            if (word.text != u'-')
                numberedPages << word.text.toInt();
            // The label is several words ("-", "1", "-"), so its right edge is the largest one
            // seen on that page.
            labelRight[word.page] = qMax(labelRight.value(word.page), word.right);
        } else {
            EXPECT_NEAR(word.top, 700, 60) << qPrintable(word.text);
            auto &span = headerSpan[word.page];
            // A left edge of 0 stands for a page with no header word recorded yet, since a new
            // entry in the map starts as 0, 0.
            span.first = span.first == 0 ? word.left : qMin(span.first, word.left);
            span.second = qMax(span.second, word.right);
        }
    }
    for (auto it = labelRight.cbegin(); it != labelRight.cend(); ++it)
        EXPECT_NEAR(*it, sizes[it.key() - 1].width - 1400, 40) << "page " << it.key();
    // One span for each page: no page may lack the header.
    EXPECT_EQ(headerSpan.size(), sizes.size());
    for (auto it = headerSpan.cbegin(); it != headerSpan.cend(); ++it)
        EXPECT_NEAR((it->first + it->second) / 2, sizes[it.key() - 1].width / 2, 40) << "page " << it.key();
    // Stands one past the last line, so 151 means that all 150 were met.
    EXPECT_EQ(expectedLine, 151);
    QList<int> expectedNumbers;
    for (int i = 1; i <= sizes.size(); ++i)
        expectedNumbers << i;
    // Each page number is printed once, in page order and without gaps.
    EXPECT_EQ(numberedPages, expectedNumbers);
    const QStringList pages = testsupport::pdfPages(pdf);
    ASSERT_EQ(pages.size(), sizes.size());
    // The pattern allows blanks between dash and number because text extraction may or may not put
    // them there.
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("-\\s*1\\s*-")))) << qPrintable(pages[0].right(200));
    EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("-\\s*2\\s*-"))));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Tarvex 最终用户许可协议")));
}
}
