// What the report preview fits on opening: the numbers column, and a long report's row heights fitted
// a screenful first and the rest later, with the same heights and pages as fitted at once.
#include "pdftext.h"
#include "printfixture.h"
#include "printing/previewfit.h"

#include <QFontDatabase>
#include <QPointer>
#include <QPrintDialog>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using controls::FlexGrid;
using printing::RowFit;

namespace {

QVector<int> heights(const FlexGrid *g)
{
    QVector<int> out;
    for (int r = 0; r < g->rows(); ++r)
        out << g->rowHeight(r);
    return out;
}

// A wide or narrow report past one step of rows: an amount column, a 2,000-character line, a field of
// 2,000 characters in twenty lines, a row of empty cells and short texts.
void fillMixed(int rows, int cols)
{
    fillTable(rows, cols);
    gvarPrtData.set(0, 3, QStringLiteral("单价"));
    gvarPrtData.set(5, 4, QString(2000, QChar(u'宽')));
    QString tall;
    for (int i = 0; i < 20; ++i)
        tall += QString(99, QChar(u'高')) + QLatin1Char('\n');
    tall.chop(1);
    gvarPrtData.set(7, 2, tall);
    gvarPrtData.set(RowFit::kFirst + 40, cols, tall);
    gvarPrtData.set(rows - 3, 1, tall);
    for (int j = 1; j <= cols; ++j)
        gvarPrtData.set(9, j, QString());
    for (int r = 400; r < 500; ++r)
        gvarPrtData.set(r, 2, QString());
}
}

TEST_F(PrintTest, RowsFittedLaterAreTheRowsAndPagesFittedAtOnce)
{
    QTemporaryDir dir;
    const int rows = RowFit::kStep + 700;
    enum Way { AtOnce, PrintedAtOnce, InTheBackground, OnAKey, OnTheWheel, AfterACancelledPrint };
    for (const int cols : {14, 8}) {
        QVector<int> reference;
        QStringList referencePages;
        // the narrow report's widths are fitted over every row before its heights: one way of the rest
        const QVector<Way> ways = cols > 12 ? QVector<Way>{AtOnce, PrintedAtOnce, InTheBackground, OnAKey, OnTheWheel,
                                                           AfterACancelledPrint}
                                            : QVector<Way>{AtOnce, PrintedAtOnce};
        for (const Way way : ways) {
            SCOPED_TRACE(QStringLiteral("%1 columns, way %2").arg(cols).arg(int(way)).toStdString());
            fillMixed(rows, cols);
            frmFlexPrint *w = open();
            FlexGrid *g = w->grdOrder;
            auto *fit = w->findChild<RowFit *>(QStringLiteral("rowFit"));
            ASSERT_NE(fit, nullptr);
            w->show();
            ASSERT_TRUE(fit->pending()) << "the rows past the first screenful wait";
            // what is shown first is fitted: the tall field in the first rows has its lines
            EXPECT_GT(g->rowHeight(8), 10 * g->rowHeight(3));
            switch (way) {
            case AtOnce:
                // the fit as the grid itself does it, every row at once, with nothing left for later
                fit->cancel();
                g->setAutoSizeMode(FlexGrid::SizeRowHeights);
                g->autoSize(1, cols);
                break;
            case PrintedAtOnce:
                break;  // the print lays the rest out first
            case InTheBackground:
                for (int i = 0; i < 100 && fit->pending(); ++i)
                    QTest::qWait(5);
                EXPECT_FALSE(fit->pending());
                break;
            case OnAKey:
                QTest::keyClick(g->view(), Qt::Key_Down);
                EXPECT_FALSE(fit->pending());
                break;
            case AfterACancelledPrint:
                platform::seam::queueDialog([](QDialog *d) { d->reject(); });
                w->menuPrint->trigger();
                EXPECT_FALSE(fit->pending());
                EXPECT_EQ(w->vpOrder->pageCount(), 0);
                EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
                break;
            case OnTheWheel: {
                QWheelEvent wheel(QPointF(20, 60), g->view()->viewport()->mapToGlobal(QPointF(20, 60)), QPoint(),
                                  QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(g->view()->viewport(), &wheel);
                EXPECT_FALSE(fit->pending());
                break;
            }
            }
            if (way != PrintedAtOnce)
                EXPECT_EQ(g->rowHeight(rows - 2), g->rowHeight(8)) << "the tall field near the end is fitted";
            const QString pdf = dir.filePath(QStringLiteral("%1-%2.pdf").arg(cols).arg(int(way)));
            testsupport::queuePrintToPdf(pdf);
            w->menuPrint->trigger();
            EXPECT_FALSE(fit->pending());
            const QVector<int> got = heights(g);
            const QStringList pages = testsupport::pdfPages(pdf);
            frmFlexPrint::unload();
            if (way == AtOnce) {
                reference = got;
                referencePages = pages;
                ASSERT_GT(pages.size(), 3);
                EXPECT_TRUE(pages.last().contains(QStringLiteral("第 %1 页，共 %1 页").arg(pages.size())));
                EXPECT_TRUE(pages.join(QString()).contains(QStringLiteral("%1-%2").arg(rows).arg(cols)));
                continue;
            }
            EXPECT_EQ(got, reference);
            EXPECT_EQ(pages, referencePages);
        }
    }
}

// Closed while its rows are still being fitted, on the longest list a desk prints: nothing of it runs
// on, input afterwards goes where it is sent, and the next preview opens and prints as usual.
TEST_F(PrintTest, APreviewClosedWhileItStillLaysOutLeavesNothingBehind)
{
    const int before = QApplication::topLevelWidgets().size();
    fillTable(100000, 21);
    QPointer<frmFlexPrint> w = open();
    QPointer<FlexGrid> g = w->grdOrder;
    QPointer<RowFit> fit = w->findChild<RowFit *>(QStringLiteral("rowFit"));
    ASSERT_TRUE(fit);
    w->show();
    QApplication::processEvents();
    ASSERT_TRUE(fit->pending());
    w->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_FALSE(g);
    EXPECT_FALSE(fit);
    EXPECT_FALSE(frmFlexPrint::exists());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);

    QLineEdit other;
    other.show();
    QTest::keyClicks(&other, QStringLiteral("12"));
    QTest::qWait(20);
    EXPECT_EQ(other.text(), QStringLiteral("12"));

    QTemporaryDir dir;
    fillTable(1, 3);
    frmFlexPrint *again = open();
    again->show();
    const QString pdf = dir.filePath(QStringLiteral("again.pdf"));
    testsupport::queuePrintToPdf(pdf);
    again->menuPrint->trigger();
    const QStringList pages = testsupport::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1-3")));
    gvarPrtData.resize(0, 0);
}

// A table's cells go into the grid as the table reads them out: texts as they are, anything else
// converted, an unwritten cell empty.
TEST_F(PrintTest, CellsThatAreNoTextsShowAsTheTableReadsThem)
{
    const QVariant cells[] = {QStringLiteral("题名"), QString(), QStringLiteral(""), 12, qlonglong(-7), 2.5, 0.0,
                              true, QDate(2026, 12, 15), QByteArray("ab"), QVariant()};
    const int cols = int(std::size(cells));
    fillTable(2, cols);
    for (int j = 1; j <= cols; ++j)
        gvarPrtData.set(1, j, cells[j - 1]);
    gvarPrtData.set(2, 3, QVariant());
    for (const bool transposed : {false, true}) {
        SCOPED_TRACE(transposed ? "transposed" : "as built");
        frmFlexPrint *w = open();
        FlexGrid *g = w->grdOrder;
        if (transposed)
            w->initRawGridTransPos(g);
        for (int i = 0; i <= 2; ++i) {
            for (int j = 1; j <= cols; ++j) {
                const QString got = transposed ? g->text(j, i + 1) : g->text(i + 1, j);
                EXPECT_EQ(got, gvarPrtData.text(i, j)) << "table cell " << i << ", " << j;
            }
        }
        if (!transposed) {
            EXPECT_EQ(g->text(2, 4), QStringLiteral("12"));
            EXPECT_EQ(g->text(2, 9), QStringLiteral("2026-12-15"));
        }
        frmFlexPrint::unload();
    }
}

// The last print's cells stay in the table until the next print, and then are let go: once the next
// preview is on screen, or with it when it is closed before it ever painted.
TEST_F(PrintTest, TheLastPrintsCellsAreLetGoOnceTheNextPreviewIsShownOrClosed)
{
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(5);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    for (const bool painted : {true, false}) {
        SCOPED_TRACE(painted ? "painted" : "closed unpainted");
        const QString mark = QStringLiteral("上次%1").arg(int(painted));
        fillTable(3, 2);
        gvarPrtData.set(2, 0, mark);  // a row key: kept with its row, never painted or measured
        frmFlexPrint *first = open();
        first->show();
        settle();
        first->close();
        settle();
        ASSERT_FALSE(frmFlexPrint::exists());
        EXPECT_FALSE(mark.isDetached()) << "the table keeps the last print";

        basLibCommon::PrtTable next;
        next.resize(RowFit::kStep + 10, 3);
        for (int r = 0; r <= next.rowBound(); ++r)
            for (int j = 1; j <= 3; ++j)
                next.set(r, j, QStringLiteral("新%1-%2").arg(r).arg(j));
        frmFlexPrint *w = printing::LoadReport({.table = next, .name = QStringLiteral("书刊借阅"), .simple = true});
        w->show();
        if (painted) {
            settle();
            EXPECT_EQ(w->grdOrder->text(3, 2), QStringLiteral("新2-2"));
            EXPECT_TRUE(mark.isDetached()) << "let go while the preview is open";
        }
        w->close();
        settle();
        EXPECT_FALSE(frmFlexPrint::exists());
        EXPECT_TRUE(mark.isDetached()) << "the last print's cells are let go";
        EXPECT_EQ(gvarPrtData.text(2, 1), QStringLiteral("新2-1"));
        EXPECT_EQ(basLibCommon::glngPrtRows, RowFit::kStep + 10);
    }
}

// The numbers column's width is the grid's own fit of it in every font of this machine, bold or not:
// numbers of one to five digits alone, then with a text that is no number and one of two lines among
// them, and held to a largest width.
TEST(NumbersColumn, FitsAsTheGridFitsItInEveryFont)
{
    struct Case {
        int numbers;
        QStringList odd;
        int max;
    };
    const Case cases[] = {{10000, {}, 0},
                          {1200, {QStringLiteral("12a"), QStringLiteral("7\n1234567"), QStringLiteral("１２")}, 0},
                          {1200, {}, 300}};
    int even = 0, uneven = 0;
    QStringList families = QFontDatabase::families();
    families << QStringLiteral("no such font");
    for (const QString &family : std::as_const(families)) {
        for (const double size : {9.0, 10.5}) {
            for (const bool bold : {false, true}) {
                QFont font(family);
                font.setPointSizeF(size);
                font.setBold(bold);
                SCOPED_TRACE(font.toString().toStdString());
                (printing::DigitsWidth(font, 1) > 0 ? even : uneven)++;
                for (const Case &c : cases) {
                    FlexGrid a, b;
                    for (FlexGrid *g : {&a, &b}) {
                        g->setFont(font);
                        g->setRedraw(FlexGrid::RedrawOff);
                        g->setCols(3);
                        g->setRows(c.numbers + 2);
                        g->setFixedRows(2);
                        g->setText(0, 0, QStringLiteral("序号"));
                        g->setText(1, 0, QStringLiteral("99999999"));
                        g->setRowHidden(1, true);
                        for (int r = 2; r < g->rows(); ++r)
                            g->setText(r, 0, QString::number(r - 1));
                        for (int i = 0; i < c.odd.size(); ++i)
                            g->setText(100 + i, 0, c.odd[i]);
                        g->setAutoSizeMaxWidth(c.max);
                        g->setAutoSizeMode(FlexGrid::SizeRowHeights);
                    }
                    a.setAutoSizeMode(FlexGrid::SizeColWidths);
                    a.autoSize(0);
                    printing::FitNumbersColumn(b);
                    EXPECT_EQ(b.colWidth(0), a.colWidth(0)) << c.numbers << " numbers, " << c.odd.size() << " others";
                    EXPECT_EQ(b.autoSizeMode(), FlexGrid::SizeRowHeights);
                }
            }
        }
    }
    EXPECT_GT(even, 0) << "no font took the short way";
    std::printf("%d fonts with even digits, %d measured number by number\n", even, uneven);
}

// A cell of the numbers column in a font of its own is measured by the grid itself.
TEST(NumbersColumn, ACellInAFontOfItsOwnIsFittedByTheGrid)
{
    FlexGrid a, b;
    for (FlexGrid *g : {&a, &b}) {
        g->setCols(2);
        g->setRows(300);
        for (int r = 1; r < g->rows(); ++r)
            g->setText(r, 0, QString::number(r * 7));
        g->setCell(FlexGrid::CellFontSize, 150, 0, 150, 0, 30.0);
    }
    a.setAutoSizeMode(FlexGrid::SizeColWidths);
    a.autoSize(0);
    printing::FitNumbersColumn(b);
    EXPECT_EQ(b.colWidth(0), a.colWidth(0));
    FlexGrid plain;
    plain.setCols(2);
    plain.setRows(300);
    for (int r = 1; r < plain.rows(); ++r)
        plain.setText(r, 0, QString::number(r * 7));
    printing::FitNumbersColumn(plain);
    EXPECT_GT(a.colWidth(0), plain.colWidth(0));
}
