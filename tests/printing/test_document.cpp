// The print document as the print control holds it, and the printing commands.
#include "pdftext.h"
#include "dialogsteps.h"
#include "printfixture.h"

#include <QLabel>
#include <QPrintDialog>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using controls::PrintItem;
using printing::setTwGeometry;
using printing::twGeometry;

namespace {

// Collects the texts of one role page by page, in the order the control holds them, so a test can
// compare the printing order as a plain list.
QStringList texts(const controls::PrintControl *vp, PrintItem::Role role)
{
    QStringList out;
    for (const auto &page : vp->pages())
        for (const auto &item : page.items)
            if (item.role == role)
                out << item.text;
    return out;
}

// The print dialog answered with a PDF file (or a printer) and OK.
void queuePrintTo(const QString &pdf, const QString &printerName = QString())
{
    platform::seam::queueDialog([pdf, printerName](QDialog *d) {
        auto *pd = qobject_cast<QPrintDialog *>(d);
        ASSERT_NE(pd, nullptr);
        // An empty printer name selects the PDF branch; with a name given, the pdf argument is not
        // used.
        if (printerName.isEmpty()) {
            pd->printer()->setOutputFormat(QPrinter::PdfFormat);
            pd->printer()->setOutputFileName(pdf);
        } else {
            pd->printer()->setOutputFormat(QPrinter::NativeFormat);
            pd->printer()->setPrinterName(printerName);
        }
        d->done(QDialog::Accepted);
    });
}

// A slip page built directly on PrintPage, without the program's own slip window. It has narrow
// margins of 50, seven captions that the tests expect not to be printed, and a small grid with
// known text.
class SlipPage : public printing::PrintPage
{
public:
    SlipPage() : PrintPage(true, nullptr)
    {
        // Frame1 is the labels' parent and so deletes them; the boxes list just refers to them.
        for (int i = 0; i < 7; ++i)
            boxes.append(new QLabel(QStringLiteral("标签%1").arg(i), Frame1));
        vpOrder->setMarginLeft(50);
        vpOrder->setMarginTop(50);
        vpOrder->setMarginRight(50);
        vpOrder->setMarginBottom(50);
        grdOrder->setRows(3);
        grdOrder->setCols(2);
        // Without fixed rows and columns, the text put into row 0 and column 0 below belongs to
        // ordinary cells.
        grdOrder->setFixedRows(0);
        grdOrder->setFixedCols(0);
        grdOrder->setText(0, 0, QStringLiteral("借书单"));
        grdOrder->setText(1, 0, QStringLiteral("条码 10000001"));
    }
};
}

// Builds the document from boxes that are hidden, moved or added, and checks which of them are
// printed, on which side of the grid, and what becomes the header.
TEST_F(PrintTest, DocumentOrderHeaderAndHiddenBoxes)
{
    fillTable(2, 2);
    frmFlexPrint *w = open();
    for (int i = 0; i < 7; ++i)
        w->lblInfo(i)->setText(QStringLiteral("框%1").arg(i));
    w->lblInfo(0)->setProperty("Tag", QStringLiteral("Hide"));
    w->lblInfo(2)->setProperty("Tag", QStringLiteral("Hide"));
    w->show();
    w->Form_Resize();
    w->Form_Resize();
    // added boxes: one level with box 1, one inside the table's height, one below the grid
    const int b1 = twGeometry(w->boxes[1]).top;
    const printing::TwRect g = twGeometry(w->grdOrder);
    // The three heights pick three outcomes: 加0 goes before the grid, 加1 lies within the grid's
    // height and is not printed, and 加2 goes after the grid.
    const int tops[3] = {b1, g.top + 100, g.bottom() + 50};
    for (int i = 0; i < 3; ++i) {
        auto *added = new QLineEdit(QStringLiteral("加%1").arg(i), w->Frame1);
        setTwGeometry(added, {3000, tops[i], 2000, 255});
        w->boxes.append(added);
    }
    // Seven boxes and three added ones have the indexes 0 to 9. The boxes were appended by hand,
    // so the highest index has to be set by hand too.
    w->m_iLabelMax = 9;

    w->menuPreview->trigger();
    const auto *vp = w->vpOrder;
    // The bar in front leaves the header's left part empty and puts the title in the centre. Box 0
    // is marked Hide and still supplies it.
    EXPECT_EQ(vp->header(), QStringLiteral("|框0"));
    EXPECT_EQ(texts(vp, PrintItem::Header).value(0), QStringLiteral("框0"));
    const QString gap = QStringLiteral("     ");
    // Box 2 is hidden and 加1 is left out. The empty paragraph separates the boxes above the grid
    // from those below it.
    EXPECT_EQ(texts(vp, PrintItem::Paragraph),
              QStringList({QStringLiteral("框1") + gap, QStringLiteral("框3") + gap, QStringLiteral("框4") + gap,
                           QStringLiteral("加0") + gap, QString(), QStringLiteral("框5") + gap,
                           QStringLiteral("框6") + gap, QStringLiteral("加2") + gap}));
    EXPECT_EQ(vp->spaceBefore(), 200);
    EXPECT_EQ(vp->spaceAfter(), 200);
    const QStringList cells = texts(vp, PrintItem::Cell);
    EXPECT_TRUE(cells.contains(QStringLiteral("2-2")));
    EXPECT_EQ(cells.count(QStringLiteral("列1")), 1);   // the raw titles' row stays hidden
    EXPECT_EQ(texts(vp, PrintItem::Overlay), QStringList({QStringLiteral("第 1 页，共 1 页")}));
}

// Adds four boxes with the mouse, as an operator would, in an order that differs from their order
// on the page, and expects the order of adding to win on each side of the grid.
TEST_F(PrintTest, AddedBoxesPrintInTheOrderTheyWereAddedNotInTheirPlacesOrder)
{
    fillTable(2, 2);
    frmFlexPrint *w = open();
    for (int i = 1; i <= 6; ++i)
        w->lblInfo(i)->setText(QStringLiteral("框%1").arg(i));
    w->show();
    w->Form_Resize();
    w->Form_Resize();
    // Taken in pixels, the unit of the mouse positions below.
    const QRect one = w->boxes[1]->geometry(), grid = w->grdOrder->geometry();
    // added by double clicks in the left margin, each lying above the one added before it
    const struct { int y; QString text; } added[] = {
        {grid.bottom() + 60, QStringLiteral("加7")},   // under the grid, lowest
        {grid.bottom() + 20, QStringLiteral("加8")},   // under the grid, above 加7
        {one.top() + 5, QStringLiteral("加9")},        // level with box 1
        {one.top() - 15, QStringLiteral("加10")},      // above box 1
    };
    for (const auto &a : added) {
        const QPoint at(8, a.y);
        // The point has to lie on the bare frame; a click on a child widget would not reach Frame1
        // as a click in the margin.
        ASSERT_EQ(w->Frame1->childAt(at), nullptr) << a.text.toStdString();
        // Press and release come before the double click because that is how Qt delivers a real
        // one.
        QTest::mousePress(w->Frame1, Qt::LeftButton, {}, at);
        QTest::mouseRelease(w->Frame1, Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->Frame1, Qt::LeftButton, {}, at);
        ASSERT_TRUE(w->txtAdd->isVisible());
        // Selects whatever the edit box already holds, so that the typed text replaces it.
        QTest::keyClick(w->txtAdd, Qt::Key_A, Qt::ControlModifier);
        testsupport::typeText(w->txtAdd, a.text);
        QTest::keyClick(w->txtAdd, Qt::Key_Return);
    }
    // The highest index was 6, and four added boxes bring it to 10.
    ASSERT_EQ(w->m_iLabelMax, 10);
    w->menuPreview->trigger();
    const QString gap = QStringLiteral("     ");
    QStringList expected;
    // 加9 precedes 加10 although it lies lower, and 加7 precedes 加8 for the same reason. The empty
    // entry is the paragraph at the grid's place.
    for (const char *t : {"框1", "框2", "框3", "框4", "加9", "加10", "", "框5", "框6", "加7", "加8"})
        expected << (*t ? QString::fromUtf8(t) + gap : QString());
    EXPECT_EQ(texts(w->vpOrder, PrintItem::Paragraph), expected);
}

// With the bar put in front of the title, the header reads "|甲|乙|丙": nothing on the left, 甲 in the
// centre, and all the rest on the right with its own bar kept.
TEST_F(PrintTest, BarInTheTitleStartsTheHeadersRightPart)
{
    fillTable(1, 1);
    frmFlexPrint *w = open();
    w->lblInfo(0)->setText(QStringLiteral("甲|乙|丙"));
    w->menuPreview->trigger();
    QStringList parts;
    // The alignment's number is appended to the text, so one comparison covers both what is
    // printed and where.
    for (const auto &item : w->vpOrder->pages().value(0).items)
        if (item.role == PrintItem::Header)
            parts << item.text + QString::number(item.align & Qt::AlignHorizontal_Mask);
    EXPECT_EQ(parts, QStringList({QStringLiteral("甲%1").arg(int(Qt::AlignHCenter)),
                                  QStringLiteral("乙|丙%1").arg(int(Qt::AlignRight))}));
}

// Gives the title box a distinctive font and colour and box 1 a different one, then checks the
// header on each page, since a later page's header is made after other text has been printed.
TEST_F(PrintTest, EveryPagesHeaderTakesTheTitleBoxsFontAndColourWhateverPrintsAfterIt)
{
    // Eighty records are enough to need a second page, which is where a header could pick up the
    // body's style.
    fillTable(80, 2);
    frmFlexPrint *w = open();
    QFont title = w->font();
    title.setFamily(QStringLiteral("WenQuanYi Micro Hei"));
    title.setPointSize(21);
    title.setItalic(true);
    title.setUnderline(true);
    w->lblInfo(0)->setFont(title);
    QPalette blue = w->lblInfo(0)->palette();
    blue.setColor(QPalette::Text, QColor(0, 0, 200));
    w->lblInfo(0)->setPalette(blue);
    // a caption of another look printed in between, as the body is printed after each header
    QFont other = w->font();
    other.setPointSize(7);
    w->lblInfo(1)->setText(QStringLiteral("另一样式"));
    w->lblInfo(1)->setFont(other);
    w->menuPreview->trigger();
    const auto &pages = w->vpOrder->pages();
    ASSERT_GE(pages.size(), 2);
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        // Counted so that a page without a header fails instead of passing with nothing checked.
        int headers = 0;
        for (const auto &item : pages[p].items) {
            if (item.role != PrintItem::Header)
                continue;
            ++headers;
            EXPECT_EQ(item.text, QStringLiteral("测试报表"));
            EXPECT_EQ(item.font.family(), title.family());
            EXPECT_EQ(item.font.pointSize(), 21);
            EXPECT_TRUE(item.font.italic());
            EXPECT_TRUE(item.font.underline());
            EXPECT_EQ(item.color, QColor(0, 0, 200));
        }
        EXPECT_EQ(headers, 1);
    }
}

// Makes box 6, the last one printed, both larger and red. The page number is expected to take the
// colour from it but the size from the window.
TEST_F(PrintTest, PageNumbersTakeTheWindowsFontAndTheColourOfTheLastBoxPrinted)
{
    fillTable(1, 1);
    frmFlexPrint *w = open();
    QFont big = w->lblInfo(6)->font();
    // Nine points more than before, so the box's size cannot be confused with the window's.
    big.setPointSize(big.pointSize() + 9);
    w->lblInfo(6)->setFont(big);
    QPalette red = w->lblInfo(6)->palette();
    red.setColor(QPalette::Text, Qt::red);
    w->lblInfo(6)->setPalette(red);
    w->menuPreview->trigger();
    int numbers = 0;
    for (const auto &item : w->vpOrder->pages().value(0).items)
        if (item.role == PrintItem::Overlay) {
            ++numbers;
            EXPECT_EQ(item.font.pointSize(), w->font().pointSize());
            EXPECT_EQ(item.color, QColor(Qt::red));
        }
    EXPECT_EQ(numbers, 1);
}

// The slip page prints its grid alone: the seven labels exist but leave no paragraph, and the
// first cell starts close under the margin.
TEST_F(PrintTest, SlipDocumentHasNoHeaderNoCaptionsAndTightSpacing)
{
    SlipPage w;
    // True stands for the page view, from which the preview command builds the document; from
    // false the command would switch back instead.
    w.m_blnPageView = true;
    w.menuPreview_Click();
    const auto *vp = w.vpOrder;
    EXPECT_TRUE(texts(vp, PrintItem::Header).isEmpty());
    EXPECT_TRUE(texts(vp, PrintItem::Paragraph).isEmpty());
    EXPECT_EQ(vp->spaceBefore(), 40);
    ASSERT_FALSE(vp->pages().isEmpty());
    int firstCell = -1;
    for (const auto &item : vp->pages()[0].items)
        if (item.role == PrintItem::Cell && firstCell < 0)
            firstCell = item.rect.top();
    // The top margin of 50 and the space of 40 before the grid put the first cell at 90.
    EXPECT_EQ(firstCell, 50 + 40);
}

// Prints a three-page list and reads the PDF back twice, once as text for the contents of the
// pages and once as placed words for the position of the page numbers.
TEST_F(PrintTest, PrintThroughTheDialogToPdfWithPageNumbers)
{
    QTemporaryDir dir;
    fillTable(80, 3);
    frmFlexPrint *w = open();
    w->lblInfo(0)->setText(QStringLiteral("书刊借阅清单"));
    w->lblInfo(1)->setText(QStringLiteral("证件号：D0001"));
    w->lblInfo(6)->setText(QStringLiteral("制表人：0001"));
    w->show();
    w->Form_Resize();
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    queuePrintTo(pdf);
    w->menuPrint->trigger();
    EXPECT_EQ(w->vpOrder->pageCount(), 0);   // printed, then discarded
    const QStringList pages = testsupport::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(pages[n - 1].contains(QStringLiteral("书刊借阅清单")));
        EXPECT_TRUE(pages[n - 1].contains(QStringLiteral("第 %1 页，共 3 页").arg(n)));
        EXPECT_TRUE(pages[n - 1].contains(QStringLiteral("序号")));   // the heading row goes on every page
    }
    // The captions above the grid belong to the first page and box 6 to the last, next to the
    // first and last records.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("证件号：D0001")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1-2")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("80-3")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("制表人：0001")));

    // the page number's top 300 below the lower margin line, centred between the margins
    QVector<testsupport::PdfPageBox> sizes;
    const auto words = testsupport::pdfWords(pdf, &sizes);
    int seen = 0;
    // "第 1 页，共 3 页" splits at its spaces into five words, so a match needs 第 at i and 页 at i + 4.
    // The loop's limit keeps i + 4 inside the list.
    for (int i = 0; i + 4 < words.size(); ++i) {
        if (words[i].text != QStringLiteral("第") || words[i + 4].text != QStringLiteral("页"))
            continue;
        ++seen;
        // Positions are in twips on an A4 page of 11906 by 16838: with a lower margin of 1440 the
        // number's top is at 16838 - 1440 + 300 = 15698. The tolerance of 40 is two points.
        EXPECT_NEAR(words[i].top, 16838 - 1440 + 300, 40);
        // With side margins of 680 the centre falls at 5953, half the page's width.
        EXPECT_NEAR((words[i].left + words[i + 4].right) / 2, (680 + 11906 - 680) / 2.0, 40);
    }
    // One match per page; without the count, a PDF lacking page numbers would pass the loop
    // unchecked.
    EXPECT_EQ(seen, 3);
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_NEAR(sizes[0].width, 11906, 20);
}

// Covers two extremes: a table with titles but no records, which still prints a numbered page, and
// slips whose lower margin decides whether there is room for a number.
TEST_F(PrintTest, EmptyReportPrintsOnePageAndSlipMarginsHideThePageNumber)
{
    QTemporaryDir dir;
    fillTable(0, 3);
    frmFlexPrint *w = open();
    const QString empty = dir.filePath(QStringLiteral("empty.pdf"));
    queuePrintTo(empty);
    w->menuPrint->trigger();
    const QStringList pages = testsupport::pdfPages(empty);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("第 1 页，共 1 页")));

    // With a margin of 50 the number would start at 16838 - 50 + 300 = 17088, below the page's
    // edge at 16838. With 720 it starts at 16418 and is printed.
    const struct { int bottom; bool numbered; } cases[] = {{50, false}, {720, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bottom);
        SlipPage slip;
        slip.vpOrder->setMarginBottom(c.bottom);
        const QString pdf = dir.filePath(QStringLiteral("slip%1.pdf").arg(c.bottom));
        queuePrintTo(pdf);
        slip.menuPrint_Click();
        const auto words = testsupport::pdfWords(pdf);
        bool numbered = false;
        for (const auto &word : words)
            if (word.text == QStringLiteral("第")) {
                numbered = true;
                EXPECT_NEAR(word.top, 16838 - c.bottom + 300, 40);
            }
        EXPECT_EQ(numbered, c.numbered);
        // The slip's own text is expected in both cases; the margin affects just the number.
        EXPECT_TRUE(testsupport::pdfPages(pdf).value(0).contains(QStringLiteral("借书单")));
    }
}

// Runs both setup commands twice, first cancelled and then confirmed, with margins changed
// beforehand so that a new layout can be recognised.
TEST_F(PrintTest, SetupCommandsCancelledChangeNothingConfirmedRebuildAndLayOut)
{
    fillTable(2, 2);
    frmFlexPrint *w = open();
    w->show();
    w->Form_Resize();
    for (QAction *command : {w->menuPage, w->menuSetup}) {
        SCOPED_TRACE(command->objectName().toStdString());
        // Changing the control's margins does not move the grid by itself, so its left edge shows
        // whether the command laid the page out.
        w->vpOrder->setMarginLeft(1000);
        w->vpOrder->setMarginRight(1000);
        platform::seam::queueDialog([](QDialog *d) { d->reject(); });
        command->trigger();
        // Still the old margin: a cancelled dialog neither lays the page out nor builds a
        // document.
        EXPECT_EQ(twGeometry(w->grdOrder).left, 680);
        EXPECT_EQ(w->vpOrder->pageCount(), 0);
        platform::seam::queueDialog([](QDialog *d) { d->done(QDialog::Accepted); });
        command->trigger();
        EXPECT_EQ(twGeometry(w->grdOrder).left, 1000);
        // The page's width less both margins, 11906 - 2000 = 9906; the line's end in the next
        // check is 11906 - 1000 = 10906.
        EXPECT_EQ(twGeometry(w->grdOrder).width, 11906 - 2000);
        EXPECT_EQ(w->lineScope->X1, 11906 - 1000);
        EXPECT_GT(w->vpOrder->pageCount(), 0);
        // Puts back the margins, the layout and the empty document, because the second command's
        // cancelled step expects 680 and no pages.
        w->vpOrder->setMarginLeft(680);
        w->vpOrder->setMarginRight(680);
        w->Form_Resize();
        w->vpOrder->killDoc();
    }
}

// Shows that the preview command is a toggle that knows nothing of the document's loss: after a
// print has emptied the preview, the first click goes back to the page and the second builds the
// document anew.
TEST_F(PrintTest, PrintDuringPreviewEmptiesItUntilPreviewIsChosenTwice)
{
    fillTable(2, 2);
    frmFlexPrint *w = open();
    w->show();
    w->menuPreview->trigger();
    EXPECT_FALSE(w->m_blnPageView);
    EXPECT_TRUE(w->vpOrder->isVisible());
    EXPECT_FALSE(w->Frame1->isVisible());
    // Even a cancelled print discards the document the preview was showing.
    platform::seam::queueDialog([](QDialog *d) { d->reject(); });
    w->menuPrint->trigger();
    EXPECT_EQ(w->vpOrder->pageCount(), 0);
    w->menuPreview->trigger();
    EXPECT_TRUE(w->m_blnPageView);
    EXPECT_EQ(w->vpOrder->pageCount(), 0);
    w->menuPreview->trigger();
    EXPECT_GT(w->vpOrder->pageCount(), 0);
}

// Tries a missing folder, a folder without write permission and an unknown printer, expects a
// message box for each, and then prints normally from the same window to show that a failure does
// not block later prints.
TEST_F(PrintTest, PrinterErrorsGiveABoxAndTheNextPrintWorks)
{
    QTemporaryDir dir;
    fillTable(3, 2);
    frmFlexPrint *w = open();
    const QString readOnly = dir.filePath(QStringLiteral("ro"));
    QDir().mkpath(readOnly);
    // Read and execute permission let the folder be entered but no file be created in it.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString targets[] = {dir.filePath(QStringLiteral("missing/x.pdf")), readOnly + QStringLiteral("/x.pdf")};
    for (const QString &target : targets) {
        SCOPED_TRACE(target.toStdString());
        if (target.startsWith(readOnly) && QFileInfo(readOnly).isWritable())
            continue;   // run as root: the folder cannot be made read-only
        platform::seam::clear();
        queuePrintTo(target);
        w->menuPrint->trigger();
        EXPECT_TRUE(testsupport::lastBoxText().startsWith(QStringLiteral("打印失败")));
        EXPECT_EQ(w->vpOrder->pageCount(), 0);
    }
    platform::seam::clear();
    queuePrintTo(QString(), QStringLiteral("no-such-printer"));
    w->menuPrint->trigger();
    EXPECT_TRUE(testsupport::lastBoxText().startsWith(QStringLiteral("打印失败")));

    const QString good = dir.filePath(QStringLiteral("good.pdf"));
    queuePrintTo(good);
    w->menuPrint->trigger();
    EXPECT_EQ(testsupport::pdfPages(good).size(), 1);
}

// Opens and prints 20,000 records, with a generous time limit on opening, and checks the end of
// the PDF to show that the last record was reached.
TEST_F(PrintTest, LargeReportOpensAndPrintsEveryPage)
{
    QTemporaryDir dir;
    fillTable(20000, 8);
    QElapsedTimer clock;
    clock.start();
    frmFlexPrint *w = open();
    w->show();
    w->Form_Resize();
    const qint64 opened = clock.elapsed();
    // The limit is in milliseconds, so 20 seconds; it merely happens to equal the number of
    // records.
    EXPECT_LT(opened, 20000);
    EXPECT_EQ(w->grdOrder->rows(), 20002);
    const QString pdf = dir.filePath(QStringLiteral("large.pdf"));
    queuePrintTo(pdf);
    w->menuPrint->trigger();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(120000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // Without a match the captured text is empty and the count becomes 0, which the next check
    // rejects.
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out).captured(1).toInt();
    // 20000 / 60 is 333 in whole numbers, so at least 334 pages are expected.
    EXPECT_GT(pages, 20000 / 60);
    // Extracts the last page alone, where the last record and the highest page number must be.
    const QString last = QString::fromUtf8(testsupport::runPdfToText(
        {QStringLiteral("-f"), QString::number(pages), QStringLiteral("-l"), QString::number(pages), pdf, QStringLiteral("-")}));
    EXPECT_TRUE(last.contains(QStringLiteral("20000-8")));
    EXPECT_TRUE(last.contains(QStringLiteral("第 %1 页，共 %1 页").arg(pages)));
    std::printf("opened in %lld ms, %d pages printed in %lld ms\n", opened, pages, clock.elapsed() - opened);
}

// A wide report with an amount column, a 2,000-character field and empty cells: the numbers column is
// as a fit of it now gives it, and the pages printed are the same whether the operator looked at
// them first or not.
TEST_F(PrintTest, PagesPrintedAreTheSameWhetherThePreviewShowedThemFirst)
{
    QTemporaryDir dir;
    // Fills the table and opens a new window on each call, so the two runs differ just in whether
    // the preview was shown first.
    const auto printed = [&](bool shownFirst, const QString &name) {
        fillTable(150, 14);
        gvarPrtData.set(0, 3, QStringLiteral("单价"));
        // The long field has to wrap, which makes one row far taller than the others and puts the
        // page breaks to the test.
        gvarPrtData.set(7, 5, QString(2000, QChar(u'长')));
        for (int r = 10; r <= 20; ++r)
            gvarPrtData.set(r, 2, QString());
        frmFlexPrint *w = open();
        controls::FlexGrid *g = w->grdOrder;
        // The width the window chose is kept, column 0 is fitted again, and the two must agree.
        const int numbers = g->colWidth(0);
        g->setAutoSizeMode(controls::FlexGrid::SizeColWidths);
        g->autoSize(0);
        g->setAutoSizeMode(controls::FlexGrid::SizeRowHeights);
        EXPECT_EQ(g->colWidth(0), numbers);
        // Column 3 is the one retitled 单价 and is aligned to the right; its neighbour, with an
        // ordinary title, stays on the left.
        EXPECT_EQ(g->cell(controls::FlexGrid::CellAlignment, 5, 3).toInt(), int(controls::FlexGrid::RightCenter));
        EXPECT_EQ(g->cell(controls::FlexGrid::CellAlignment, 5, 4).toInt(), int(controls::FlexGrid::LeftCenter));
        w->show();
        if (shownFirst) {
            w->menuPreview->trigger();
            EXPECT_GT(w->vpOrder->pageCount(), 2);
            // The second click leaves the preview, so the print below starts from the page view in
            // both runs.
            w->menuPreview->trigger();
        }
        const QString pdf = dir.filePath(name);
        queuePrintTo(pdf);
        w->menuPrint->trigger();
        // Unloaded inside the lambda so that the next run does not inherit this window's widths,
        // heights or document.
        frmFlexPrint::unload();
        return testsupport::pdfPages(pdf);
    };
    const QStringList direct = printed(false, QStringLiteral("direct.pdf"));
    const QStringList afterPreview = printed(true, QStringLiteral("shown.pdf"));
    // Several pages are required, because on a single page a shifted page break could not show.
    ASSERT_GT(direct.size(), 2);
    EXPECT_EQ(afterPreview, direct);
    EXPECT_TRUE(direct.join(QString()).contains(QStringLiteral("150-14")));
    EXPECT_TRUE(direct.last().contains(QStringLiteral("第 %1 页，共 %1 页").arg(direct.size())));
}
