// The column set-up: reading a report grid into it, applying it, drawing a report from it, its buttons.
#include "outputfixture.h"

#include "printing/gridcommands.h"
#include "printing/seams.h"

#include <QCheckBox>
#include <QPushButton>

using printing::Seams;

namespace {

class ColumnsTest : public OutputTest
{
protected:
    frmFlexPrtCustom *custom() { return frmFlexPrtCustom::instance(); }
    FlexGrid *setup() { return custom()->grdSetup; }
    // A MARC row through 自定义Marc子字段, the pop-up stand-in accepting pair (or nothing when empty).
    void addMarcRow(const QString &pair)
    {
        Seams().ShowMarcNote = [pair](FlexGrid *grd, int row, int col, const QString &, const QString &) {
            if (!pair.isEmpty())
                grd->setText(row, col, pair);
        };
        custom()->cmdNewMarc_Click();
        Seams().ShowMarcNote = nullptr;
    }
};

TEST_F(ColumnsTest, ReadingTakesCodesSourcesAndWidthsOfEveryColumn)
{
    fillTable(2, 4);
    frmFlexPrint *w = open();
    FlexGrid *g = w->grdOrder;
    g->setColSort(1, FlexGrid::SortAscending);
    g->setColSort(2, FlexGrid::SortDescending);
    g->setCell(FlexGrid::CellAlignment, 1, 1, 3, 1, int(FlexGrid::CenterCenter));
    g->setCell(FlexGrid::CellAlignment, 1, 2, 3, 2, int(FlexGrid::RightCenter));
    g->setCell(FlexGrid::CellAlignment, 1, 3, 3, 3, int(FlexGrid::LeftCenter));
    g->setCell(FlexGrid::CellAlignment, 1, 4, 3, 4, int(FlexGrid::RightBottom));
    g->setText(0, 2, QStringLiteral("改过的列名"));
    g->setColHidden(3, true);
    g->setColWidth(1, 1234);
    g->setCols(6);
    g->setText(1, 5, QStringLiteral("$200a;245a."));
    g->setText(0, 5, QStringLiteral("题名"));

    custom()->subReadGrid(g);
    FlexGrid *s = setup();
    ASSERT_EQ(s->rows(), 6);
    const struct {
        int row;
        const char *content, *heading;
        bool ticked;
        const char *sort, *align;
        int source;
        bool marc;
    } cases[] = {
        {1, "列1", "列1", true, "1", "1", 1, false},
        {2, "列2", "改过的列名", true, "2", "2", 2, false},
        {3, "列3", "列3", false, "0", "0", 3, false},
        {4, "列4", "列4", true, "0", "0", 4, false},
        {5, "200a;245a.", "题名", true, "0", "0", 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(s->text(c.row, 1), QString::fromUtf8(c.content));
        EXPECT_EQ(s->text(c.row, 2), QString::fromUtf8(c.heading));
        EXPECT_EQ(s->checked(c.row, 3), c.ticked);
        EXPECT_EQ(s->text(c.row, 4), QLatin1String(c.sort));
        EXPECT_EQ(s->text(c.row, 5), QLatin1String(c.align));
        EXPECT_EQ(s->rowData(c.row).toInt(), c.source);
        EXPECT_EQ(s->cell(FlexGrid::CellData, c.row, 1).toString() == QLatin1String("NewField"), c.marc);
        EXPECT_EQ(s->cell(FlexGrid::CellData, c.row, 0).toInt(), g->colWidth(c.row));
    }
    EXPECT_EQ(s->cell(FlexGrid::CellData, 1, 0).toInt(), 1234);
}

TEST_F(ColumnsTest, TwoColumnsOfOneTitleKeepTheirOwnDataAfterOk)
{
    fillTable(3, 3);
    gvarPrtData.set(0, 1, QStringLiteral("同名"));
    gvarPrtData.set(0, 2, QStringLiteral("同名"));
    frmFlexPrint *w = open();
    platform::seam::queueDialog([](QDialog *d) { static_cast<frmFlexPrtCustom *>(d)->cmdOK->click(); });
    w->menuChan->trigger();
    FlexGrid *g = w->grdOrder;
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(g->text(r + 1, 1), QStringLiteral("%1-1").arg(r));
        EXPECT_EQ(g->text(r + 1, 2), QStringLiteral("%1-2").arg(r));
    }
}

// Over a transposed report the set-up lists the table's columns as the report has them upright, and
// 确定 shows the outcome transposed again: unchanged, the same cells; a column unticked or renamed, its
// row hidden or retitled.
TEST_F(ColumnsTest, OkOverATransposedReportShowsItTransposedAgain)
{
    fillTable(3, 4);
    frmFlexPrint *w = open();
    w->gridCommands->menuTransPos->trigger();
    FlexGrid *g = w->grdOrder;
    auto shown = [g] {
        QStringList out;
        for (int r = 0; r < g->rows(); ++r) {
            QStringList row;
            for (int c = 0; c < g->cols(); ++c)
                row << (g->rowHidden(r) || g->colHidden(c) ? QStringLiteral("~") : g->text(r, c));
            out << row.join(u'|');
        }
        return out;
    };
    const QStringList transposed = shown();
    ASSERT_EQ(g->rows(), 5);
    ASSERT_EQ(g->cols(), 5);

    QStringList listed;
    platform::seam::queueDialog([&](QDialog *d) {
        FlexGrid *s = static_cast<frmFlexPrtCustom *>(d)->grdSetup;
        for (int r = 1; r < s->rows(); ++r)
            listed << s->text(r, 1) + u'/' + s->text(r, 2);
        static_cast<frmFlexPrtCustom *>(d)->cmdOK->click();
    });
    w->menuChan->trigger();
    EXPECT_EQ(listed, QStringList({QStringLiteral("列1/列1"), QStringLiteral("列2/列2"), QStringLiteral("列3/列3"),
                                   QStringLiteral("列4/列4")}));
    EXPECT_EQ(shown(), transposed);
    for (int i = 0; i <= 3; ++i)
        for (int j = 2; j <= 4; ++j)
            EXPECT_EQ(g->text(j, i + 1), gvarPrtData.text(i, j)) << "table cell " << i << ", " << j;

    platform::seam::queueDialog([](QDialog *d) {
        auto *custom = static_cast<frmFlexPrtCustom *>(d);
        custom->grdSetup->setChecked(3, 3, false);
        custom->grdSetup->setText(4, 2, QStringLiteral("新列名"));
        custom->cmdOK->click();
    });
    w->menuChan->trigger();
    EXPECT_TRUE(g->rowHidden(3));
    EXPECT_FALSE(g->rowHidden(2));
    EXPECT_FALSE(g->rowHidden(4));
    EXPECT_EQ(g->text(4, 1), QStringLiteral("新列名"));
    EXPECT_EQ(g->text(4, 2), QStringLiteral("1-4"));
    EXPECT_EQ(g->text(2, 4), QStringLiteral("3-2"));

    // the set-up opened again lists what the last one left
    platform::seam::queueDialog([&](QDialog *d) {
        FlexGrid *s = static_cast<frmFlexPrtCustom *>(d)->grdSetup;
        EXPECT_FALSE(s->checked(3, 3));
        EXPECT_EQ(s->text(4, 2), QStringLiteral("新列名"));
        d->reject();
    });
    w->menuChan->trigger();

    // upright again, the report is the table's once more
    w->gridCommands->menuExitTransPos->trigger();
    ASSERT_EQ(g->rows(), 5);
    for (int r = 2; r < g->rows(); ++r)
        EXPECT_FALSE(g->rowHidden(r)) << r;
    EXPECT_EQ(g->text(3, 4), QStringLiteral("2-4"));
}

// The headings of a transposed report are the first column's cells: with that column unticked they show
// neither on screen nor in print, and ticked again they come back.
TEST_F(ColumnsTest, AnUntickedFirstColumnGivesATransposedReportNoHeadings)
{
    fillTable(3, 4);
    frmFlexPrint *w = open();
    w->gridCommands->menuTransPos->trigger();
    FlexGrid *g = w->grdOrder;
    const QStringList firstColumn = {QStringLiteral("列1"), QStringLiteral("1-1"), QStringLiteral("2-1"), QStringLiteral("3-1")};
    auto onScreen = [g] { return shownCells(g); };
    auto printed = [w] {
        w->menuPreview->trigger();
        return printedCells(w);
    };
    auto tickFirst = [w](bool on) {
        platform::seam::queueDialog([on](QDialog *d) {
            auto *custom = static_cast<frmFlexPrtCustom *>(d);
            for (int r = 1; r < custom->grdSetup->rows(); ++r)
                if (custom->grdSetup->text(r, 1) == QStringLiteral("列1"))
                    custom->grdSetup->setChecked(r, 3, on);
            custom->cmdOK->click();
        });
        w->menuChan->trigger();
    };
    ASSERT_TRUE(onScreen().contains(QStringLiteral("2-1")));

    tickFirst(false);
    for (const QStringList &seen : {onScreen(), printed()}) {
        for (const QString &cell : firstColumn)
            EXPECT_FALSE(seen.contains(cell)) << cell.toStdString() << " in " << seen.join(u'|').toStdString();
        EXPECT_TRUE(seen.contains(QStringLiteral("2-3"))) << seen.join(u'|').toStdString();
        EXPECT_TRUE(seen.contains(QStringLiteral("列2")));
    }

    tickFirst(true);
    EXPECT_TRUE(onScreen().contains(QStringLiteral("2-1"))) << onScreen().join(u'|').toStdString();
}

TEST_F(ColumnsTest, ApplyingHidesUntickedColumnsAndRecordsSortsWithoutSorting)
{
    fillTable(3, 3);
    frmFlexPrint *w = open();
    custom()->subReadGrid(w->grdOrder);
    FlexGrid *s = setup();
    s->setChecked(2, 3, false);
    s->setText(1, 4, QStringLiteral("2"));
    s->setText(3, 5, QStringLiteral("1"));
    s->setText(3, 2, QStringLiteral("新列名"));
    addMarcRow(QStringLiteral("200a;245a."));
    Seams().MarcValues = [](const QStringList &keys, const QString &cn, const QString &us) {
        QStringList out;
        for (const QString &key : keys)
            out << key + u'/' + cn + u'/' + us;
        return out;
    };
    custom()->chkOrder->setChecked(false);
    custom()->setTarget(w->grdOrder);
    custom()->cmdOK_Click();

    FlexGrid *g = w->grdOrder;
    ASSERT_EQ(g->cols(), 5);
    EXPECT_TRUE(g->colHidden(2));
    EXPECT_FALSE(g->colHidden(1));
    EXPECT_EQ(g->colSort(1), FlexGrid::SortDescending);
    EXPECT_EQ(g->text(2, 1), QStringLiteral("1-1"));   // not re-sorted
    EXPECT_EQ(g->text(4, 1), QStringLiteral("3-1"));
    EXPECT_EQ(g->text(0, 3), QStringLiteral("新列名"));
    EXPECT_EQ(g->cell(FlexGrid::CellAlignment, 2, 3).toInt(), int(FlexGrid::CenterCenter));
    EXPECT_EQ(g->text(1, 4), QStringLiteral("$200a;245a."));
    EXPECT_EQ(g->text(3, 4), QStringLiteral("k2/200a/245a"));
    EXPECT_TRUE(g->rowHidden(1));
    EXPECT_TRUE(g->colHidden(0));
    EXPECT_EQ(g->colData(0), QStringLiteral("Hide"));
    EXPECT_EQ(g->text(2, 0), QString());
    EXPECT_EQ(frmFlexPrint::m_iAddOrder, 0);
    EXPECT_FALSE(custom()->isVisible());

    custom()->chkOrder->setChecked(true);
    custom()->cmdOK_Click();
    EXPECT_FALSE(g->colHidden(0));
    EXPECT_EQ(g->text(4, 0), QStringLiteral("3"));
    EXPECT_EQ(frmFlexPrint::m_iAddOrder, 1);
}

TEST_F(ColumnsTest, DrawingTakesTickedRowsSortsThenNumbersAndMarksMarcColumns)
{
    fillTable(3, 2);
    gvarPrtData.set(1, 2, QStringLiteral("b"));
    gvarPrtData.set(2, 2, QStringLiteral("c"));
    gvarPrtData.set(3, 2, QStringLiteral("a"));
    frmFlexPrint *w = open();
    custom()->subReadGrid(w->grdOrder);
    FlexGrid *s = setup();
    s->setChecked(1, 3, false);                      // 列1 left out
    s->setText(2, 4, QStringLiteral("2"));           // 列2 descending
    addMarcRow(QStringLiteral("200a"));
    addMarcRow(QStringLiteral("   "));               // blank content: no column
    s->setRowData(0, 1);
    Seams().MarcValues = [](const QStringList &keys, const QString &cn, const QString &) {
        QStringList out;
        for (const QString &key : keys)
            out << cn + u'@' + key;
        return out;
    };
    custom()->subDrawGrid(w->grdOrder);

    FlexGrid *g = w->grdOrder;
    ASSERT_EQ(g->cols(), 3);
    const char *const col1[] = {"c", "b", "a"}, *const keys[] = {"k2", "k1", "k3"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g->text(i + 2, 1), QLatin1String(col1[i]));
        EXPECT_EQ(g->rowData(i + 2).toString(), QLatin1String(keys[i]));
        EXPECT_EQ(g->text(i + 2, 2), QStringLiteral("200a@") + QLatin1String(keys[i]));
        EXPECT_EQ(g->text(i + 2, 0), QString::number(i + 1));
    }
    EXPECT_EQ(g->text(1, 2), QStringLiteral("$200a"));
    EXPECT_EQ(g->cell(FlexGrid::CellAlignment, 0, 1).toInt(), int(FlexGrid::CenterCenter));
    EXPECT_TRUE(custom()->chkOrder->isChecked());
    EXPECT_EQ(frmFlexPrint::m_iAddOrder, 1);

    s->setRowData(0, 0);
    custom()->subDrawGrid(w->grdOrder);
    EXPECT_TRUE(g->colHidden(0));
    EXPECT_FALSE(custom()->chkOrder->isChecked());
}

TEST_F(ColumnsTest, RowButtonsMoveMarkedRowsAndDeleteOnlyMarcRows)
{
    fillTable(1, 3);
    frmFlexPrint *w = open(QStringLiteral("书刊借阅"), 0);
    frmFlexPrtCustom *c = custom();
    c->subReadGrid(w->grdOrder);
    FlexGrid *s = setup();
    auto contents = [s] {
        QStringList out;
        for (int r = 1; r < s->rows(); ++r)
            out << s->text(r, 1);
        return out.join(u',');
    };

    c->grdSetup_MouseDown(1, 1, 0);
    EXPECT_EQ(c->m_iCurRow, 1);
    EXPECT_EQ(s->cell(FlexGrid::CellBackColor, 1, 2).toLongLong(), 0xFF0000);
    EXPECT_TRUE(c->cmdUp->isEnabled());
    EXPECT_FALSE(c->cmdDel->isEnabled());
    c->cmdUp_Click();
    c->cmdDel_Click();
    EXPECT_EQ(contents(), QStringLiteral("列1,列2,列3"));
    c->cmdDown_Click();
    EXPECT_EQ(contents(), QStringLiteral("列2,列1,列3"));
    EXPECT_EQ(c->m_iCurRow, 2);
    EXPECT_EQ(s->cell(FlexGrid::CellBackColor, 2, 2).toLongLong(), 0xFF0000);
    c->grdSetup_MouseDown(1, 3, 0);
    EXPECT_EQ(s->cell(FlexGrid::CellBackColor, 2, 2).toLongLong(), 0);   // the old mark goes
    c->cmdDown_Click();
    EXPECT_EQ(contents(), QStringLiteral("列2,列1,列3"));

    c->grdSetup_MouseDown(2, 1, 0);                  // the right button marks nothing
    EXPECT_FALSE(c->cmdUp->isEnabled());
    EXPECT_EQ(s->cell(FlexGrid::CellBackColor, 1, 2).toLongLong(), 0);

    addMarcRow(QString());                           // pop-up not accepted: the row goes again
    EXPECT_EQ(s->rows(), 4);
    addMarcRow(QStringLiteral("200a;245a."));
    ASSERT_EQ(s->rows(), 5);
    EXPECT_TRUE(s->checked(4, 3));
    EXPECT_EQ(s->cell(FlexGrid::CellData, 4, 0).toInt(), 900);

    QStringList opened;
    Seams().ShowMarcNote = [&](FlexGrid *, int row, int, const QString &cn, const QString &us) {
        opened << QStringLiteral("%1:%2:%3").arg(row).arg(cn, us);
    };
    c->grdSetup_DblClick(1, 1);                      // a data row: nothing
    c->grdSetup_DblClick(4, 1);
    EXPECT_EQ(opened, QStringList{QStringLiteral("4:200a:245a")});

    c->grdSetup_MouseDown(1, 4, 0);
    EXPECT_TRUE(c->cmdDel->isEnabled());
    c->cmdDel_Click();
    EXPECT_EQ(contents(), QStringLiteral("列2,列1,列3"));
    EXPECT_EQ(c->m_iCurRow, 0);
    EXPECT_FALSE(c->cmdDel->isEnabled());
}

TEST_F(ColumnsTest, ContentIsNeverEditedInPlaceAndMarcAddingFollowsThePrintKind)
{
    fillTable(1, 2);
    open(QStringLiteral("书刊借阅"), 1);
    bool cancel = false;
    emit setup()->beforeEdit(1, 1, cancel);
    EXPECT_TRUE(cancel);
    cancel = false;
    emit setup()->beforeEdit(1, 2, cancel);
    EXPECT_FALSE(cancel);
    EXPECT_TRUE(custom()->cmdNewMarc->isHidden());
}

}
