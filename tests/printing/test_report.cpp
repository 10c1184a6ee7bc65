// A report handed to the preview as a value, and the grid copies that make its table.
#include "printfixture.h"

#include "printing/frmFlexPrtCustom.h"
#include "printing/gridcommands.h"
#include "printing/printwindows.h"

#include <QMenu>
#include <QPushButton>

using controls::FlexGrid;

TEST_F(PrintTest, ThePreviewShowsTheReportHandedInWhateverACallerLeftBefore)
{
    // what an earlier caller left: another table with counts that disagree, the other simple flag, a
    // report name, and a preview loaded on that table but never shown
    fillTable(5, 6);
    open(QStringLiteral("旧报表"), 1)->lblInfo(6)->setText(QStringLiteral("旧的第六行"));
    basLibCommon::glngPrtRows = 50;

    printing::Report report{.name = QStringLiteral("新报表"),
                            .captions = {QStringLiteral("标题"), QStringLiteral("第一行")},
                            .simple = false,
                            .centred = true};
    report.table.resize(2, 2);
    const char *const cells[3][3] = {{"", "题名", "册数"}, {"m1", "甲", "1"}, {"m2", "乙", "2"}};
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 2; ++c)
            report.table.set(r, c, QString::fromUtf8(cells[r][c]));

    struct {
        QString caption;
        QStringList boxes, keys, texts;
        int simple = -1, rows = 0, cols = 0, alignment = -1;
        bool marcItem = false;
    } shown;
    platform::seam::queueDialog([&shown](QDialog *d) {
        auto *p = qobject_cast<frmFlexPrint *>(d);
        ASSERT_TRUE(p);
        FlexGrid *g = p->grdOrder;
        shown.caption = p->windowTitle();
        for (int i = 0; i < 7; ++i)
            shown.boxes << p->lblInfo(i)->text();
        shown.simple = frmFlexPrint::m_iSimplePrint;
        shown.marcItem = p->menuAddMarc->isVisible();
        shown.rows = g->rows();
        shown.cols = g->cols();
        for (int r = 2; r < g->rows(); ++r) {
            shown.keys << g->rowData(r).toString();
            shown.texts << g->text(r, 1) + g->text(r, 2);
        }
        shown.alignment = g->cell(FlexGrid::CellAlignment, 3, 1).toInt();
        d->reject();
    });
    printing::ShowReport(report);

    EXPECT_EQ(shown.caption, QStringLiteral("打印预览－新报表"));
    EXPECT_EQ(shown.boxes, QStringList({QStringLiteral("标题"), QStringLiteral("第一行"), QString(), QString(), QString(),
                                        QString(), QString()}));
    EXPECT_EQ(shown.simple, 0);
    EXPECT_TRUE(shown.marcItem);
    EXPECT_EQ(shown.rows, 4);
    EXPECT_EQ(shown.cols, 3);
    EXPECT_EQ(shown.keys, QStringList({"m1", "m2"}));
    EXPECT_EQ(shown.texts, QStringList({QStringLiteral("甲1"), QStringLiteral("乙2")}));
    EXPECT_EQ(shown.alignment, int(FlexGrid::CenterCenter));
    // the table and its counts stay the report's after the window
    EXPECT_EQ(QVector<int>({basLibCommon::glngPrtRows, basLibCommon::glngPrtCols, gvarPrtData.colBound()}),
              QVector<int>({2, 2, 2}));
    EXPECT_EQ(gvarPrtData.text(2, 1), QStringLiteral("乙"));
    EXPECT_EQ(frmFlexPrint::m_strApp, QString());
}

// Whatever writes the print-data table while the preview is open (a slip printed meanwhile), the
// preview's rebuilds come from the report it was shown with: transposed, back, and the column set-up.
TEST_F(PrintTest, ThePreviewRebuildsFromItsOwnReportWhateverTheTableHoldsMeanwhile)
{
    printing::Report report{.name = QStringLiteral("书刊借阅")};
    report.table.resize(2, 2);
    const char *const cells[3][3] = {{"", "题名", "册数"}, {"m1", "甲", "1"}, {"m2", "乙", "2"}};
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 2; ++c)
            report.table.set(r, c, QString::fromUtf8(cells[r][c]));
    // the grid's records, row by row, each with its key
    const auto records = [](const FlexGrid *g) {
        QStringList rows;
        for (int r = 2; r < g->rows(); ++r) {
            QString row = g->rowData(r).toString();
            for (int c = 1; c < g->cols(); ++c)
                row += u'|' + g->text(r, c);
            rows << row;
        }
        return rows;
    };
    QStringList transposed, restored, applied;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *p = qobject_cast<frmFlexPrint *>(d);
        ASSERT_TRUE(p);
        fillTable(4, 5);
        p->gridCommands->menuTransPos->trigger();
        for (int c = 1; c < p->grdOrder->cols(); ++c)
            transposed << p->grdOrder->text(0, c);
        p->gridCommands->menuExitTransPos->trigger();
        restored = records(p->grdOrder);
        platform::seam::queueDialog([](QDialog *c) {
            auto *setup = qobject_cast<printing::frmFlexPrtCustom *>(c);
            ASSERT_TRUE(setup);
            setup->cmdOK->click();
        });
        p->menuChan->trigger();
        applied = records(p->grdOrder);
        d->reject();
    });
    printing::ShowReport(report);

    EXPECT_EQ(transposed, QStringList({QStringLiteral("题名"), QStringLiteral("甲"), QStringLiteral("乙")}));
    const QStringList rows{QStringLiteral("m1|甲|1"), QStringLiteral("m2|乙|2")};
    EXPECT_EQ(restored, rows);
    EXPECT_EQ(applied, rows);
}

TEST_F(PrintTest, AReportOfTitlesOnlyOpensOnlyWhenItSaysSo)
{
    fillTable(1, 1);
    printing::Report titles{.name = QStringLiteral("空")};
    titles.table.resize(0, 1);
    titles.table.set(0, 1, QStringLiteral("题名"));
    for (const bool opens : {false, true}) {
        SCOPED_TRACE(opens);
        platform::seam::clear();
        titles.emptyOpens = opens;
        platform::seam::queueDialog([](QDialog *d) { d->reject(); });
        printing::ShowReport(titles);
        EXPECT_EQ(platform::seam::shownDialogs().size(), opens ? 1 : 0);
        // an unopened report leaves the table as it was
        EXPECT_EQ(basLibCommon::glngPrtRows, opens ? 0 : 1);
    }
}

TEST(GridTable, HeaderKeptRowsKeysAndAStoppedCopy)
{
    // grid cell (r, c) reads "rc"; the last column holds the key
    const auto text = [](int r, int c) { return QString::number(r) + QString::number(c); };
    using printing::GridTable;
    const basLibCommon::PrtTable kept =
        GridTable({.lastRow = 4, .cols = 2, .text = text, .key = [](int r) { return QStringLiteral("k%1").arg(r); },
                   .keep = [](int r) { return r != 2; }});
    ASSERT_EQ(QVector<int>({kept.rowBound(), kept.colBound()}), QVector<int>({3, 2}));
    QStringList rows;
    for (int r = 0; r <= kept.rowBound(); ++r)
        rows << kept.text(r, 0) + u'|' + kept.text(r, 1) + u'|' + kept.text(r, 2);
    EXPECT_EQ(rows, QStringList({"k0|01|02", "k1|11|12", "k3|31|32", "k4|41|42"}));

    const basLibCommon::PrtTable keyless = GridTable({.lastRow = 1, .cols = 1, .text = text});
    EXPECT_FALSE(keyless.at(1, 0).isValid());  // column 0 never written
    EXPECT_EQ(keyless.text(1, 1), "11");

    int rowsBegun = 0;
    const basLibCommon::PrtTable stopped =
        GridTable({.lastRow = 5, .cols = 1, .text = text, .between = [&] { return ++rowsBegun < 3; }});
    EXPECT_EQ(stopped.rowBound(), -1);
    EXPECT_EQ(rowsBegun, 3);
}
