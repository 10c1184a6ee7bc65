// The slip window through its own menus: loading, one or two slips to a line, closing, printing.
#include "dbfixture.h"
#include "modalscript.h"
#include "pdftext.h"

#include "controls/flexgrid.h"
#include "controls/printcontrol.h"
#include "platform/gbk.h"
#include "platform/modal.h"
#include "printing/frmPrtABF.h"
#include "printing/slips.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

using basLibCommon::glngPrtCols;
using basLibCommon::glngPrtRows;
using basLibCommon::gvarPrtData;
using namespace printing;

namespace {

// Lending rows: column k of row r holds "r-k", the barcode "B<r>".
void fillLendRows(int rows)
{
    gvarPrtData.resize(rows, LendCol::Kind);
    for (int r = 1; r <= rows; ++r) {
        for (int k = 1; k < LendCol::Kind; ++k)
            gvarPrtData.set(r, k, QStringLiteral("%1-%2").arg(r).arg(k));
        // Set after the loop, which would overwrite it. The short mark can be looked up in the
        // text of a printed page.
        gvarPrtData.set(r, LendCol::Barcode, QStringLiteral("B%1").arg(r));
        gvarPrtData.set(r, LendCol::Kind, SlipKind::Lend);
    }
}

// Non-empty lines, trimmed, with inner runs of blanks made one.
QStringList lines(const QString &text)
{
    QStringList out;
    // The form feed is split on too, so page breaks in extracted PDF text do not end up inside a
    // line.
    for (QString l : text.split(QRegularExpression(QStringLiteral("[\r\n\f]+")))) {
        l = l.simplified();
        if (!l.isEmpty())
            out << l;
    }
    return out;
}

// Fixture that drives the real window. Callers fill the global gvarPrtData first, then open()
// shows the window and runs the checks while it is up. The window object outlives its closing, so
// tests can read it afterwards, and TearDown or the test itself unloads it.
class SlipWindowTest : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Drops dialogs queued and recorded by an earlier test, which would otherwise be answered
        // or counted in this one.
        platform::seam::clear();
        m_lt = QDir(basLibCommon::LocalPath(basLibCommon::GetSysInfo(14).toString()) + QStringLiteral("LT"));
        // Without this file lending slips use the built-in layout, so the tests can compare them
        // with BuiltInSlip.
        m_lt.remove(QStringLiteral("LT_PrtLend.ini"));
    }
    void TearDown() override
    {
        // A test may already have unloaded the window, so it is unloaded only if it still exists.
        if (frmPrtABF::exists())
            frmPrtABF::unload();
        QApplication::processEvents();
        platform::seam::clear();
        DbTest::TearDown();
    }
    // Opens the window as a sender does; `inside` runs while it is shown, then it is closed.
    frmPrtABF *open(int cols, const std::function<void(frmPrtABF *)> &inside)
    {
        frmPrtABF *w = frmPrtABF::instance();
        frmPrtABF::m_iAddOrder = 1;
        w->m_Cols = cols;
        frmPrtABF::m_strApp = QStringLiteral("读者借阅单");
        // Has to be queued before Show(), as the handler is what runs the checks and closes the
        // dialog. It holds its own copy of `inside`.
        platform::seam::queueDialog([inside](QDialog *d) {
            auto *slipWindow = qobject_cast<frmPrtABF *>(d);
            ASSERT_NE(slipWindow, nullptr);
            slipWindow->show();
            // Called directly so that the grid has its final layout before the checks begin,
            // without waiting for a resize event.
            slipWindow->Form_Resize();
            inside(slipWindow);
            d->reject();
        });
        w->Show();
        return w;
    }
    QDir m_lt;
};
}

TEST_F(SlipWindowTest, ShowsOnlyTheSlipsAndRelaysThemOutFromTheCallersRows)
{
    fillLendRows(3);
    // Copied before the window opens, since the expected texts must come from the caller's rows
    // whatever the window then does with the global table.
    const basLibCommon::PrtTable callers = gvarPrtData;
    // Set to a value other than 0 so that the reset on closing can be seen below.
    frmPrtABF::m_iSimplePrint = 1;
    frmPrtABF *w = open(1, [&](frmPrtABF *s) {
        EXPECT_EQ(s->windowTitle(), QStringLiteral("打印预览－读者借阅单"));
        controls::FlexGrid *g = s->grdOrder;
        EXPECT_TRUE(g->rowHidden(0));
        EXPECT_TRUE(g->rowHidden(1));
        EXPECT_TRUE(g->colHidden(0));
        EXPECT_TRUE(g->wordWrap());
        const controls::PrintControl *vp = s->vpOrder;
        EXPECT_EQ(QVector<int>({vp->marginLeft(), vp->marginTop(), vp->marginRight(), vp->marginBottom()}),
                  QVector<int>({50, 50, 50, 50}));
        EXPECT_TRUE(s->menuCol1->isChecked());
        // Rows 0 and 1 are hidden, so sheet line n is in grid row n + 1: slip 3 is in row 4.
        ASSERT_EQ(g->rows(), 3 + 2);
        EXPECT_EQ(g->text(2, 1), BuiltInSlip(callers, 1));
        EXPECT_EQ(g->text(4, 1), BuiltInSlip(callers, 3));
        EXPECT_EQ(glngPrtRows, 3);

        s->menuCol2->trigger();
        EXPECT_TRUE(s->menuCol2->isChecked());
        EXPECT_FALSE(s->menuCol1->isChecked());
        // Three slips at two to a line take two lines, plus the two hidden rows; the three columns
        // are the hidden column 0 and two for slips.
        ASSERT_EQ(g->rows(), 2 + 2);
        ASSERT_EQ(g->cols(), 3);
        EXPECT_EQ(g->text(2, 2), BuiltInSlip(callers, 2));
        EXPECT_EQ(g->text(3, 1), BuiltInSlip(callers, 3));
        EXPECT_EQ(g->text(3, 2), QString());
        EXPECT_EQ(QVector<int>({glngPrtRows, glngPrtCols}), QVector<int>({2, 2}));

        // Going back to one to a line must bring back all three slips in order, which works only
        // if the caller's rows are laid out again and not the two-column sheet.
        s->menuCol1->trigger();
        ASSERT_EQ(g->rows(), 3 + 2);
        EXPECT_EQ(g->text(3, 1), BuiltInSlip(callers, 2));
        // Leaves the window at two to a line, the setting expected to survive closing.
        s->menuCol2->trigger();
    });
    EXPECT_EQ(frmPrtABF::m_strApp, QString());
    EXPECT_EQ(frmPrtABF::m_iAddOrder, 0);
    EXPECT_EQ(frmPrtABF::m_iSimplePrint, 0);
    EXPECT_EQ(w->m_Cols, 2);   // kept
}

TEST_F(SlipWindowTest, SlipsPerLineOutsideOneAndTwo)
{
    fillLendRows(3);
    // 0 is raised to 1 and gives 3 + 2 = 5 grid rows; 3 is lowered to 2 and gives 2 + 2 = 4.
    for (const auto &[asked, kept, rows] : {std::tuple{0, 1, 5}, std::tuple{3, 2, 4}}) {
        SCOPED_TRACE(asked);
        // Filled again for each window, so that what the last one left in the global table is not
        // used as input.
        fillLendRows(3);
        open(asked, [&](frmPrtABF *s) {
            EXPECT_EQ(s->m_Cols, kept);
            EXPECT_EQ(s->grdOrder->rows(), rows);
            EXPECT_EQ(s->grdOrder->cols(), kept + 1);
        });
        frmPrtABF::unload();
    }
}

TEST_F(SlipWindowTest, ATableThatCannotBeLaidOutGivesTheBoxAndNothingToPrint)
{
    struct Case {
        const char *name;
        std::function<void()> fill;
    };
    const Case cases[] = {
        {"row 0 only", [] { gvarPrtData.resize(0, 12); }},
        {"money debit abc",
         [] {
             gvarPrtData.resize(1, MoneyCol::Kind);
             gvarPrtData.set(1, MoneyCol::Debit, QStringLiteral("abc"));
             gvarPrtData.set(1, MoneyCol::Kind, SlipKind::Money);
         }},
        {"one column", [] { gvarPrtData.resize(2, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the boxes recorded in the previous round, as exactly one is expected in each.
        platform::seam::clear();
        c.fill();
        // A mark in a cell that the cases leave alone, set after the fill. With the bounds saved
        // next, it shows that a failed layout leaves the caller's table as it was.
        gvarPrtData.set(0, 0, QStringLiteral("before"));
        const int rows = glngPrtRows, cols = glngPrtCols, bound = gvarPrtData.colBound();
        open(1, [&](frmPrtABF *s) {
            EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("单据生成失败，请检查单据模板和打印数据")}));
            EXPECT_EQ(QVector<int>({glngPrtRows, glngPrtCols, gvarPrtData.colBound()}), QVector<int>({rows, cols, bound}));
            EXPECT_EQ(gvarPrtData.text(0, 0), QStringLiteral("before"));
            EXPECT_EQ(s->grdOrder->rows(), 2);   // the hidden fixed rows alone
            EXPECT_FALSE(s->hasSlips());
            // With no slips the menu entry must do nothing, so no print dialog may turn up among
            // those shown.
            s->menuPrint->trigger();
            EXPECT_TRUE(platform::seam::shownDialogs().filter(QStringLiteral("Print")).isEmpty());
        });
        frmPrtABF::unload();
    }
}

TEST_F(SlipWindowTest, PrintedSlipsKeepTheirLinesAndTwoToALineSitSideBySide)
{
    QTemporaryDir dir;
    // a template slip, then a built-in one
    QFile t(m_lt.filePath(QStringLiteral("LT_PrtLend.ini")));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(platform::toGbk(QStringLiteral("  借书凭条\r\n  条码：[条码号]\r\n\r\n  姓名：[姓名]  [图书馆]\r\n")));
    // Closing writes out the buffered text before the window reads the template.
    t.close();
    // The template round has to come first, because the second round removes the file.
    for (const bool withTemplate : {true, false}) {
        SCOPED_TRACE(withTemplate);
        if (!withTemplate)
            m_lt.remove(QStringLiteral("LT_PrtLend.ini"));
        fillLendRows(1);
        const basLibCommon::PrtTable rows = gvarPrtData;
        const QString pdf = dir.filePath(QStringLiteral("slip%1.pdf").arg(withTemplate));
        open(1, [&](frmPrtABF *s) {
            // Queued before the menu entry is triggered, since printing asks for its dialog during
            // that call.
            testsupport::queuePrintToPdf(pdf);
            s->menuPrint->trigger();
        });
        frmPrtABF::unload();
        const QString expected = withTemplate ? QStringLiteral("借书凭条\n条码：B1\n姓名：1-2 澄枢示范图书馆")
                                              : BuiltInSlip(rows, 1);
        const QStringList pages = testsupport::pdfPages(pdf);
        ASSERT_EQ(pages.size(), 1);
        // Both sides go through lines(), so the order and wording of the lines are compared but
        // not indents or blank lines.
        EXPECT_EQ(lines(pages[0]), lines(expected));
        EXPECT_FALSE(pages[0].contains(QStringLiteral("第 1 页")));
    }

    fillLendRows(2);
    const QString pdf = dir.filePath(QStringLiteral("two.pdf"));
    open(2, [&](frmPrtABF *s) {
        testsupport::queuePrintToPdf(pdf);
        s->menuPrint->trigger();
    });
    QVector<testsupport::PdfPageBox> sizes;
    const auto words = testsupport::pdfWords(pdf, &sizes);
    ASSERT_EQ(sizes.size(), 1);
    // -1 stands for not found. The check on `first` catches it outright, and for `second` it fails
    // the comparison with half the page width.
    double first = -1, second = -1;
    for (const auto &word : words) {
        // Matched by its end because the label in front of the barcode may be extracted as part of
        // the same word.
        if (word.text.endsWith(QStringLiteral("B1")))
            first = word.left;
        if (word.text.endsWith(QStringLiteral("B2")))
            second = word.left;
    }
    ASSERT_GE(first, 0);
    EXPECT_LT(first, sizes[0].width / 2);
    EXPECT_GT(second, sizes[0].width / 2);
}

TEST_F(SlipWindowTest, AThousandSlipsOpenQuicklyAndAllPrint)
{
    QTemporaryDir dir;
    fillLendRows(1000);
    const QString pdf = dir.filePath(QStringLiteral("many.pdf"));
    QElapsedTimer opening;
    qint64 openMs = -1;
    opening.start();
    open(1, [&](frmPrtABF *s) {
        // Read before anything else in the handler, so the time covers laying out and showing the
        // thousand slips but not printing them.
        openMs = opening.elapsed();
        EXPECT_EQ(s->grdOrder->rows(), 1000 + 2);
        testsupport::queuePrintToPdf(pdf);
        s->menuPrint->trigger();
    });
    EXPECT_LT(openMs, 10000);
    const QString text = testsupport::pdfPages(pdf).join(QString());
    // The title appears once in each built-in slip, so counting it across the joined pages counts
    // the slips printed.
    EXPECT_EQ(text.count(QStringLiteral("读者借阅单")), 1000);
    EXPECT_TRUE(text.contains(QStringLiteral("B1000")));
}
