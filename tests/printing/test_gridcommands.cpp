// The report preview's grid commands, caption boxes and inline editor, and the slip window's part.
#include "printfixture.h"

#include "dbfixture.h"

#include "pdftext.h"
#include "printing/frmPrtABF.h"
#include "printing/gridcommands.h"
#include "printing/slips.h"

#include <QFontDialog>
#include <QColorDialog>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using controls::FlexGrid;
using printing::GridCommands;

namespace {

class GridCommandTest : public PrintTest
{
protected:
    frmFlexPrint *w = nullptr;
    FlexGrid *g = nullptr;
    GridCommands *cmd = nullptr;

    // Opens the window on the table (already filled) and shows it, so that presses reach the grid.
    void openShown()
    {
        w = open();
        g = w->grdOrder;
        cmd = w->gridCommands;
        w->show();
        QApplication::processEvents();
    }
    QPoint cellCentre(int r, int c) const
    {
        return g->view()->visualRect(g->view()->model()->index(r, c)).center();
    }
    void press(Qt::MouseButton b, const QPoint &at)
    {
        QTest::mousePress(g->view()->viewport(), b, Qt::NoModifier, at);
        QTest::mouseRelease(g->view()->viewport(), b, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    // Which pop-up the last press opened; closes it.
    QString shownPopup()
    {
        QString which;
        for (QMenu *m : {cmd->menuGrid, cmd->menuDisplay, cmd->menuLabel})
            if (m->isVisible()) {
                which = m->objectName();
                m->hide();
            }
        return which;
    }
    QStringList insertCaptions() const
    {
        QStringList out;
        for (QAction *a : cmd->insertItems())
            out << a->text();
        return out;
    }
    // The column whose content row (the hidden titles) reads t, -1 when none.
    int column(const QString &t) const
    {
        for (int c = 1; c < g->cols(); ++c)
            if (g->text(1, c) == t)
                return c;
        return -1;
    }
    void cutAt(int c)
    {
        cmd->m_iMouseCol = c;
        cmd->menuCut->trigger();
    }
};

TEST_F(GridCommandTest, RightPressRoutesHeadingsOfDataColumnsToTheTableMenuAndAllElseToTheDisplayMenu)
{
    fillTable(3, 3);
    openShown();
    const QPoint below(cellCentre(4, 1).x(), g->view()->viewport()->height() - 3);
    ASSERT_LT(cellCentre(4, 1).y() + 20, below.y());
    const struct { const char *name; QPoint at; const char *menu; int col; } cases[] = {
        {"heading of column 2", cellCentre(0, 2), "menuGrid", 2},
        {"heading of column 1", cellCentre(0, 1), "menuGrid", 1},
        {"heading of the number column", cellCentre(0, 0), "menuDisplay", 0},
        {"data cell", cellCentre(3, 2), "menuDisplay", 2},
        {"below the rows", below, "menuDisplay", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        press(Qt::RightButton, c.at);
        EXPECT_EQ(shownPopup(), QLatin1String(c.menu));
        EXPECT_EQ(cmd->m_iMouseCol, c.col);
    }
    // a left press picks the mode: table mode on data, selection mode in the number column
    press(Qt::LeftButton, cellCentre(3, 2));
    EXPECT_EQ(g->highLight(), 0);
    press(Qt::LeftButton, cellCentre(3, 0));
    EXPECT_EQ(g->highLight(), 1);
    EXPECT_EQ(shownPopup(), QString());
}

TEST_F(GridCommandTest, AscendingThenDescendingReversesRowsAndRenumbers)
{
    fillTable(3, 2);
    gvarPrtData.set(1, 1, QStringLiteral("10"));
    gvarPrtData.set(2, 1, QStringLiteral("9"));
    gvarPrtData.set(3, 1, QStringLiteral("1"));
    openShown();
    auto column = [&](int c) {
        QStringList out;
        for (int r = 2; r < g->rows(); ++r)
            out << g->text(r, c);
        return out;
    };
    auto keys = [&] {
        QStringList out;
        for (int r = 2; r < g->rows(); ++r)
            out << g->rowData(r).toString();
        return out;
    };
    cmd->m_iMouseCol = 1;
    cmd->menuAsc->trigger();
    EXPECT_EQ(column(1), QStringList({"1", "9", "10"}));
    EXPECT_EQ(keys(), QStringList({"k3", "k2", "k1"}));
    EXPECT_EQ(column(0), QStringList({"1", "2", "3"}));
    cmd->menuDesc->trigger();
    EXPECT_EQ(column(1), QStringList({"10", "9", "1"}));
    EXPECT_EQ(keys(), QStringList({"k1", "k2", "k3"}));
    EXPECT_EQ(column(0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(g->colSort(1), FlexGrid::SortDescending);

    // without running numbers column 0 goes with its rows
    frmFlexPrint::m_iAddOrder = 0;
    cmd->menuAsc->trigger();
    EXPECT_EQ(column(0), QStringList({"3", "2", "1"}));
}

TEST_F(GridCommandTest, DeletedColumnsBecomeInsertItemsAndComeBackWhereThePressWas)
{
    fillTable(2, 5);
    gvarPrtData.set(0, 1, QStringLiteral("A"));
    gvarPrtData.set(0, 2, QStringLiteral("B"));
    gvarPrtData.set(0, 3, QStringLiteral("C"));
    gvarPrtData.set(0, 4, QString());
    gvarPrtData.set(0, 5, QStringLiteral("$200a;245a."));
    openShown();
    const int cols = g->cols();
    cutAt(column("A"));
    cutAt(column("B"));
    EXPECT_EQ(insertCaptions(), QStringList({"新增Marc子字段", "自定义列", "A", "B"}));
    EXPECT_EQ(g->cols(), cols);
    for (const char *t : {"A", "B"}) {
        SCOPED_TRACE(t);
        const int c = column(t);
        EXPECT_GE(c, cols - 2);
        EXPECT_TRUE(g->colHidden(c));
        EXPECT_EQ(g->colData(c), QStringLiteral("Hide"));
    }
    // an untitled and a MARC column go for good
    cutAt(column(""));
    cutAt(column("$200a;245a."));
    EXPECT_EQ(g->cols(), cols - 2);
    EXPECT_EQ(insertCaptions().size(), 4);

    // restore A at column 1: shown, unmarked, item gone; then C's item takes no number still held
    cmd->m_iMouseCol = 1;
    cmd->insertItems().at(2)->trigger();
    EXPECT_EQ(column("A"), 1);
    EXPECT_FALSE(g->colHidden(1));
    EXPECT_EQ(g->colData(1), QString());
    EXPECT_EQ(insertCaptions(), QStringList({"新增Marc子字段", "自定义列", "B"}));
    cutAt(column("C"));
    EXPECT_EQ(insertCaptions(), QStringList({"新增Marc子字段", "自定义列", "B", "C"}));
    QSet<QString> names;
    for (QAction *a : cmd->insertItems())
        names.insert(a->objectName());
    EXPECT_EQ(names.size(), 4);
    cmd->m_iMouseCol = 2;
    cmd->insertItems().at(2)->trigger();    // B
    EXPECT_EQ(column("B"), 2);
    EXPECT_FALSE(g->colHidden(2));
    EXPECT_EQ(insertCaptions(), QStringList({"新增Marc子字段", "自定义列", "C"}));

    // 转置 and back: every table column again, the item kept
    cmd->menuTransPos->trigger();
    cmd->menuExitTransPos->trigger();
    EXPECT_EQ(g->cols(), cols);
    for (int c = 1; c < cols; ++c)
        EXPECT_FALSE(g->colHidden(c)) << c;
    EXPECT_EQ(insertCaptions(), QStringList({"新增Marc子字段", "自定义列", "C"}));
}

TEST_F(GridCommandTest, RenamedColumnIsRestoredUnderItsTableTitle)
{
    fillTable(2, 3);
    openShown();
    for (const QString &heading : {QStringLiteral("新标题"), QString(), QString(500, QChar(0x957F))}) {
        SCOPED_TRACE(heading.size());
        cmd->m_iMouseCol = 2;
        cmd->menuRename->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(g->isEditing());
        g->setEditText(heading);
        EXPECT_EQ(g->text(0, 2), heading);
        EXPECT_EQ(g->text(1, 2), QStringLiteral("列2"));
        g->setFocus();
        QApplication::processEvents();
    }
    cutAt(2);
    EXPECT_EQ(insertCaptions().last(), QStringLiteral("列2"));
    cmd->m_iMouseCol = 1;
    cmd->insertItems().last()->trigger();
    EXPECT_EQ(g->text(1, 1), QStringLiteral("列2"));
    EXPECT_FALSE(g->colHidden(1));
}

TEST_F(GridCommandTest, RestoreLooksAmongDeletedColumnsFirstAndAnUnmatchedItemStays)
{
    fillTable(2, 3);
    gvarPrtData.set(0, 3, QStringLiteral("列1"));   // a shown column with the deleted one's title
    openShown();
    cutAt(1);
    const int deleted = g->cols() - 1;
    ASSERT_EQ(g->text(1, deleted), QStringLiteral("列1"));
    cmd->m_iMouseCol = 1;
    cmd->insertItems().at(2)->trigger();
    EXPECT_FALSE(g->colHidden(1));
    EXPECT_EQ(g->colData(1), QString());
    for (int c = 1; c < g->cols(); ++c)
        EXPECT_FALSE(g->colHidden(c)) << c;

    // every column deleted, then brought back one by one
    for (int i = 1; i < g->cols(); ++i)
        cutAt(1);
    ASSERT_EQ(cmd->insertItems().size(), 2 + 3);
    while (cmd->insertItems().size() > 2) {
        cmd->m_iMouseCol = 1;
        cmd->insertItems().at(2)->trigger();
    }
    for (int c = 1; c < g->cols(); ++c) {
        EXPECT_FALSE(g->colHidden(c)) << c;
        EXPECT_EQ(g->colData(c), QString()) << c;
    }

    // an item whose column is gone does nothing and stays
    cutAt(2);
    g->setText(1, g->cols() - 1, QStringLiteral("别的"));
    cmd->m_iMouseCol = 1;
    cmd->insertItems().at(2)->trigger();
    EXPECT_EQ(cmd->insertItems().size(), 3);
}

TEST_F(GridCommandTest, CellFormatsActOnTheWholeTableOrOnTheDraggedBlock)
{
    fillTable(4, 3);
    openShown();
    const int heading = g->cell(FlexGrid::CellAlignment, 0, 2).toInt();
    press(Qt::LeftButton, cellCentre(3, 2));
    ASSERT_EQ(g->highLight(), 0);
    cmd->menuCenterAlign->trigger();
    for (int r = 1; r < g->rows(); ++r)
        for (int c = 1; c < g->cols(); ++c)
            EXPECT_EQ(g->cell(FlexGrid::CellAlignment, r, c).toInt(), int(FlexGrid::CenterCenter)) << r << "," << c;
    EXPECT_EQ(g->cell(FlexGrid::CellAlignment, 0, 2).toInt(), heading);

    // a drag from (2,1) to (3,2): only that block
    cmd->menuLeftAlign->trigger();
    QTest::mousePress(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(2, 1));
    QTest::mouseMove(g->view()->viewport(), cellCentre(3, 2));
    QTest::mouseRelease(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(3, 2));
    QApplication::processEvents();
    ASSERT_EQ(g->highLight(), 1);
    cmd->menuRightAlign->trigger();
    for (int r = 2; r < g->rows(); ++r)
        for (int c = 1; c < g->cols(); ++c) {
            const bool inBlock = r <= 3 && c <= 2;
            EXPECT_EQ(g->cell(FlexGrid::CellAlignment, r, c).toInt(),
                      int(inBlock ? FlexGrid::RightCenter : FlexGrid::LeftCenter)) << r << "," << c;
        }

    // 凸出 in table mode: data cells and the fixed heading row and number column
    press(Qt::LeftButton, cellCentre(3, 2));
    cmd->menuTextRaised->trigger();
    EXPECT_EQ(g->textStyle(), FlexGrid::Raised);
    EXPECT_EQ(g->textStyleFixed(), FlexGrid::Raised);
}

TEST_F(GridCommandTest, DataFontGoesToTheGridKeepsHiddenPartsHiddenAndCancelChangesNothing)
{
    fillTable(3, 3);
    openShown();
    cutAt(2);
    const int hidden = g->cols() - 1;
    const QFont before = g->font();
    platform::seam::queueDialog([](QDialog *d) { d->reject(); });
    cmd->menuDataFont->trigger();
    EXPECT_EQ(g->font(), before);

    QFont big(before.family());
    big.setPointSize(28);
    big.setBold(true);
    big.setUnderline(true);
    const int rowHeight = g->rowHeight(2);
    QFont confirmed;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *fd = qobject_cast<QFontDialog *>(d);
        ASSERT_NE(fd, nullptr);
        fd->setCurrentFont(big);
        confirmed = fd->currentFont();
        d->accept();
    });
    cmd->menuDataFont->trigger();
    EXPECT_EQ(g->font().pointSize(), 28);
    EXPECT_EQ(g->font().family(), confirmed.family());
    EXPECT_EQ(g->font().bold(), confirmed.bold());
    EXPECT_FALSE(g->font().underline());
    EXPECT_GT(g->rowHeight(2), rowHeight);
    EXPECT_TRUE(g->rowHidden(1));
    EXPECT_TRUE(g->colHidden(hidden));
}

TEST_F(GridCommandTest, OnlyHeadingsAndUntitledColumnsMayBeEdited)
{
    fillTable(2, 2);
    openShown();
    cmd->m_iMouseCol = 1;
    cmd->menuNewCol_Click(1);   // 自定义列 at column 1, the grid editable
    ASSERT_EQ(g->text(0, 1), QStringLiteral("自定义列"));
    ASSERT_EQ(g->editable(), 2);
    const struct { int r, c; bool opens; } cases[] = {{2, 1, true}, {2, 2, false}, {3, 3, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.r).arg(c.c).toStdString());
        g->select(c.r, c.c);
        g->editCell();
        QApplication::processEvents();
        EXPECT_EQ(g->isEditing(), c.opens);
        g->setFocus();
        g->select(2, 0);
        QApplication::processEvents();
    }
    bool cancel = false;
    cmd->grdOrder_BeforeEdit(0, 2, cancel);
    EXPECT_FALSE(cancel);
}

// ---- caption boxes and the inline editor -------------------------------------------------------

TEST_F(GridCommandTest, PageDoubleClickAddsBoxesSevenAndEightAndBlankTextAddsNone)
{
    fillTable(2, 2);
    openShown();
    QTest::mousePress(w->Frame1, Qt::LeftButton, Qt::NoModifier, QPoint(40, 300));
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, Qt::NoModifier, QPoint(40, 300));
    ASSERT_TRUE(w->txtAdd->isVisible());
    EXPECT_EQ(w->txtAdd->text(), QStringLiteral("在这里插入文本"));
    EXPECT_EQ(printing::twGeometry(w->txtAdd).left, w->m_iPressX);
    EXPECT_EQ(printing::twGeometry(w->txtAdd).top, w->m_iPressY);
    w->txtAdd->setText(QStringLiteral("  第一段 "));
    QTest::keyClick(w->txtAdd, Qt::Key_Return);
    EXPECT_FALSE(w->txtAdd->isVisible());
    ASSERT_EQ(w->boxes.size(), 8);
    EXPECT_EQ(w->boxText(7), QStringLiteral("  第一段 "));
    EXPECT_EQ(w->m_iLabelMax, 7);

    w->Frame1_DblClick();
    w->txtAdd->setText(QStringLiteral("第二段"));
    QTest::keyClick(w->txtAdd, Qt::Key_Enter);
    EXPECT_EQ(w->boxText(8), QStringLiteral("第二段"));
    w->Frame1_DblClick();
    w->txtAdd->setText(QStringLiteral("   "));
    QTest::keyClick(w->txtAdd, Qt::Key_Return);
    EXPECT_FALSE(w->txtAdd->isVisible());
    EXPECT_EQ(w->boxes.size(), 9);
    EXPECT_EQ(w->m_iLabelMax, 8);
}

TEST_F(GridCommandTest, CaptionBoxCommandsHideRecolourRefontAndDeleteAddedBoxes)
{
    fillTable(2, 2);
    openShown();
    for (const char *t : {"七号框", "八号框", "九号框"}) {
        w->Frame1_DblClick();
        w->txtAdd->setText(QString::fromUtf8(t));
        QTest::keyClick(w->txtAdd, Qt::Key_Return);
    }
    // a right press on box 7 selects it and opens 文本操作
    QTest::mousePress(w->boxes[7], Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(w->m_iLabelSel, 7);
    EXPECT_EQ(shownPopup(), QStringLiteral("menuLabel"));
    cmd->menuHide->trigger();
    EXPECT_EQ(w->boxTag(7), QStringLiteral("Hide"));

    // the print document leaves the hidden box out and keeps the others
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("boxes.pdf"));
    platform::seam::queueDialog([pdf](QDialog *d) {
        auto *pd = qobject_cast<QPrintDialog *>(d);
        ASSERT_NE(pd, nullptr);
        pd->printer()->setOutputFormat(QPrinter::PdfFormat);
        pd->printer()->setOutputFileName(pdf);
        d->done(QDialog::Accepted);
    });
    w->boxes[7]->move(w->boxes[7]->x(), 10);
    w->boxes[8]->move(w->boxes[8]->x(), 10);
    w->menuPrint->trigger();
    const QString text = testsupport::pdfPages(pdf).join(QString());
    EXPECT_FALSE(text.contains(QStringLiteral("七号框")));
    EXPECT_TRUE(text.contains(QStringLiteral("八号框")));

    QTest::mousePress(w->boxes[7], Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    shownPopup();
    EXPECT_TRUE(cmd->menuHide->isChecked());
    cmd->menuHide->trigger();
    EXPECT_EQ(w->boxTag(7), QString());
    cmd->menuHide->trigger();

    platform::seam::queueDialog([](QDialog *d) {
        qobject_cast<QColorDialog *>(d)->setCurrentColor(QColor(200, 0, 0));
        d->accept();
    });
    cmd->menuColor->trigger();
    EXPECT_EQ(w->boxForeColor(7), QColor(200, 0, 0));
    platform::seam::queueDialog([](QDialog *d) { d->reject(); });
    cmd->menuColor->trigger();
    EXPECT_EQ(w->boxForeColor(7), QColor(200, 0, 0));
    platform::seam::queueDialog([](QDialog *d) {
        QFont f = qobject_cast<QFontDialog *>(d)->currentFont();
        f.setPointSize(22);
        qobject_cast<QFontDialog *>(d)->setCurrentFont(f);
        d->accept();
    });
    cmd->menuFont->trigger();
    EXPECT_EQ(w->boxes[7]->font().pointSize(), 22);

    // 删除 on box 7: 8 and 9 move down with their looks and marks
    w->boxes[8]->setProperty("Tag", QStringLiteral("Hide"));
    w->m_iLabelSel = 7;
    cmd->menuDel->trigger();
    ASSERT_EQ(w->boxes.size(), 9);
    EXPECT_EQ(w->m_iLabelMax, 8);
    EXPECT_EQ(w->boxText(7), QStringLiteral("八号框"));
    EXPECT_EQ(w->boxTag(7), QStringLiteral("Hide"));
    EXPECT_EQ(w->boxText(8), QStringLiteral("九号框"));
    EXPECT_EQ(w->boxTag(8), QString());

    // 删除 on a box of the caller's, or with none selected, does nothing
    for (int sel : {3, -1}) {
        w->m_iLabelSel = sel;
        cmd->menuDel->trigger();
        EXPECT_EQ(w->boxes.size(), 9) << sel;
        EXPECT_EQ(w->m_iLabelMax, 8) << sel;
    }
}

// ---- the slip window ---------------------------------------------------------------------------

// The slip layout dates its slips by the server.
class SlipCaptionTest : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        platform::seam::clear();
    }
    void TearDown() override
    {
        if (printing::frmPrtABF::exists())
            printing::frmPrtABF::unload();
        QApplication::processEvents();
        platform::seam::clear();
        DbTest::TearDown();
    }
};

TEST_F(SlipCaptionTest, PressOnALabelSelectsItAndBoxZeroOpensTheEditorOverIt)
{
    using namespace printing;
    gvarPrtData.resize(1, LendCol::Kind);
    gvarPrtData.set(1, LendCol::Barcode, QStringLiteral("B1"));
    gvarPrtData.set(1, LendCol::Kind, SlipKind::Lend);
    frmPrtABF *s = frmPrtABF::instance();
    frmPrtABF::m_iAddOrder = 1;
    s->Form_Load();
    s->show();
    QApplication::processEvents();
    s->lblInfo(0)->setText(QStringLiteral("借书单"));
    s->lblInfo(3)->setText(QStringLiteral("三号"));

    // an editor open for a new text, then a press on box 3: Enter writes into box 3
    s->Frame1_DblClick();
    QTest::mousePress(s->lblInfo(3), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(s->m_iLabelSel, 3);
    EXPECT_EQ(s->txtAdd->text(), QStringLiteral("在这里插入文本"));
    s->txtAdd->setText(QStringLiteral("改写"));
    QTest::keyClick(s->txtAdd, Qt::Key_Return);
    EXPECT_EQ(s->lblInfo(3)->text(), QStringLiteral("改写"));
    EXPECT_EQ(twGeometry(s->lblInfo(3)).width, 2000);
    EXPECT_EQ(s->boxes.size(), 7);
    EXPECT_EQ(s->m_iLabelSel, -1);

    // a right press selects and lets go again
    QTest::mousePress(s->lblInfo(3), Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(s->m_iLabelSel, -1);

    QTest::mousePress(s->lblInfo(0), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_TRUE(s->txtAdd->isVisible());
    EXPECT_EQ(s->txtAdd->text(), QStringLiteral("借书单"));
    const TwRect box0 = twGeometry(s->lblInfo(0));
    EXPECT_EQ(twGeometry(s->txtAdd).left, box0.left);
    EXPECT_EQ(twGeometry(s->txtAdd).width, box0.width);
    s->txtAdd->setText(QStringLiteral("还书单"));
    QTest::keyClick(s->txtAdd, Qt::Key_Return);
    EXPECT_EQ(s->lblInfo(0)->text(), QStringLiteral("还书单"));
    EXPECT_EQ(twGeometry(s->lblInfo(0)).width, box0.width);

    // a right press on the grid stores where it was and opens nothing
    FlexGrid *g = s->grdOrder;
    const QPoint at = g->view()->visualRect(g->view()->model()->index(2, 1)).center();
    QTest::mousePress(g->view()->viewport(), Qt::RightButton, Qt::NoModifier, at);
    EXPECT_EQ(s->gridCommands->m_iMouseCol, 1);
    EXPECT_EQ(s->gridCommands->m_varMouseRow.toInt(), 2);
    EXPECT_EQ(s->gridCommands->menuGrid, nullptr);
}

}
