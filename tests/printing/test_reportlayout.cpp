// Saved report layouts: the three files, applying them to other data, and layouts that must not apply.
#include "outputfixture.h"

#include "printing/gridcommands.h"
#include "printing/reportlayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QDirIterator>
#include <QMenu>

#include <csignal>
#include <sys/resource.h>

namespace {

// One message serves a missing file, a damaged one and a layout that does not fit the report, so
// the tests tell these cases apart only by how they set them up.
const QString kBroken = QStringLiteral("配置文件不存在或被破坏");

class LayoutTest : public OutputTest
{
protected:
    // A report name maps to three files: the grid's format in 打印配置1, the set-up grid under the
    // same name in 打印配置2, and that grid's text copy beside it with .txt added.
    QString gridFile(const QString &n) const { return cfg() + QStringLiteral("/打印配置1/") + n; }
    QString setupFile(const QString &n) const { return cfg() + QStringLiteral("/打印配置2/") + n; }
    QString textFile(const QString &n) const { return setupFile(n) + QStringLiteral(".txt"); }
    // Every file below the test's home, relative, with its size.
    QStringList filesOnDisk() const
    {
        QStringList out;
        // Hidden files are listed too, so a staging file left behind by a save cannot go
        // unnoticed.
        QDirIterator it(home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            out << QDir(home()).relativeFilePath(it.filePath());
        }
        // QDirIterator promises no order, and the callers compare whole lists.
        out.sort();
        return out;
    }
    void reopen(const QString &app)
    {
        // Both windows are dropped, so the new preview starts from the present print data and no
        // set-up choices carry over. Callers must fetch instance() again, as pointers taken
        // earlier belong to the old windows.
        frmFlexPrint::unload();
        frmFlexPrtCustom::unload();
        open(app);
    }
};

// The saved layout's columns applied: the unticked one left out, the renamed heading kept.
void expectTheSavedColumns(const FlexGrid *g)
{
    // Column 0 holds the row numbers, so four columns mean three of the table's four. A failed
    // ASSERT leaves only this helper, which is why callers check HasFatalFailure before they read
    // cells.
    ASSERT_EQ(g->cols(), 4);
    EXPECT_EQ(g->text(0, 1), QStringLiteral("列1"));
    EXPECT_EQ(g->text(0, 2), QStringLiteral("新标题"));
    EXPECT_EQ(g->text(0, 3), QStringLiteral("列4"));
}

TEST_F(LayoutTest, SavingMakesBothFoldersAndTheTextCopyAsGbkLines)
{
    fillTable(2, 3);
    // The text copy is written line by line, so a heading with its own line break is the awkward
    // case. The golden file pins how it comes out.
    gvarPrtData.set(0, 2, QStringLiteral("甲\r\n乙"));
    frmFlexPrint *w = open(QStringLiteral("书刊借阅"));
    w->lblInfo(1)->setText(QStringLiteral("第一行"));
    w->lblInfo(2)->setText(QStringLiteral("第二行"));
    w->lblInfo(2)->setProperty("Tag", QStringLiteral("Hide"));
    w->lblInfo(5)->setText(QStringLiteral("第五行"));
    w->menuCustom1->trigger();

    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
    EXPECT_EQ(filesOnDisk(), (QStringList{QStringLiteral("CFG/打印配置1/书刊借阅"), QStringLiteral("CFG/打印配置2/书刊借阅"),
                                          QStringLiteral("CFG/打印配置2/书刊借阅.txt")}));
    EXPECT_EQ(readBytes(textFile(QStringLiteral("书刊借阅"))), goldenFile(QStringLiteral("layout_textcopy.txt")));
    FlexGrid *s = frmFlexPrtCustom::instance()->grdSetup;
    EXPECT_EQ(s->rows(), 7);
    // The set-up grid has the heading row, rows 1 to 3 for the table's three columns, and three
    // more rows that are saved but must stay out of sight, as must the last column.
    for (int r = 4; r < 7; ++r)
        EXPECT_TRUE(s->rowHidden(r)) << r;
    EXPECT_TRUE(s->colHidden(s->cols() - 1));
    // The page settings travel as one string in the data of cell (0, 0): orientation first, then
    // the paper number, then four more numbers. The unsound cases below spoil this same string.
    EXPECT_EQ(s->cell(FlexGrid::CellData, 0, 0).toString(), QStringLiteral("0;9;680;680;1440;1440"));
    EXPECT_EQ(s->rowData(0).toInt(), 1);

    w->lblInfo(0)->setText(QStringLiteral("第二次"));
    w->menuCustom1->trigger();
    const QByteArray again = readBytes(textFile(QStringLiteral("书刊借阅")));
    QByteArray expected = goldenFile(QStringLiteral("layout_textcopy.txt"));
    // The expected bytes are the golden file with only the title swapped, both in GBK. A second
    // save must therefore replace the old files and change nothing else.
    expected.replace(platform::toGbk(QStringLiteral("测试报表")), platform::toGbk(QStringLiteral("第二次")));
    EXPECT_EQ(again, expected);
    EXPECT_EQ(filesOnDisk().size(), 3);
}

TEST_F(LayoutTest, ApplyingToOtherDataBringsTheLayoutBackAndKeepsTheNewCaptions)
{
    fillTable(3, 4);
    frmFlexPrint *w = open(QStringLiteral("统计报表"));
    frmFlexPrtCustom *c = frmFlexPrtCustom::instance();
    c->subReadGrid(w->grdOrder);
    FlexGrid *s = c->grdSetup;
    // Set-up row n describes table column n. Unticking row 2 drops 列2 and renaming row 3 retitles
    // 列3, so the report keeps 列1, 新标题 and 列4.
    s->setChecked(2, 3, false);
    s->setText(3, 2, QStringLiteral("新标题"));
    // The 2 in column 4 of the set-up sorts 列1 descending. In the next line, the 2 in column 5
    // aligns 列4 to the right; it is checked as report column 3 because 列2 is gone.
    s->setText(1, 4, QStringLiteral("2"));
    s->setText(4, 5, QStringLiteral("2"));
    // The data of cell (1, 0) carries the width of the first column, which comes back below as
    // colWidth(1).
    s->setCell(FlexGrid::CellData, 1, 0, 1, 0, 2222);
    c->chkOrder->setChecked(false);
    c->setTarget(w->grdOrder);
    c->cmdOK_Click();
    w->grdOrder->setBackColor(0x00FFFF);
    w->lblInfo(0)->setText(QStringLiteral("旧标题"));
    QFont f = w->lblInfo(0)->font();
    f.setItalic(true);
    f.setUnderline(true);
    f.setStrikeOut(true);
    f.setPointSize(20);
    w->lblInfo(0)->setFont(f);
    QPalette red = w->lblInfo(0)->palette();
    red.setColor(QPalette::Text, QColor(255, 0, 0));
    w->lblInfo(0)->setPalette(red);
    w->lblInfo(4)->setProperty("Tag", QStringLiteral("Hide"));
    w->vpOrder->setOrientation(2);
    w->vpOrder->setPaperSize(QPageSize(QPageSize::A3));
    w->vpOrder->setMarginLeft(500);
    w->vpOrder->setMarginRight(600);
    w->vpOrder->setMarginTop(700);
    w->vpOrder->setMarginBottom(800);
    w->menuCustom1->trigger();
    ASSERT_TRUE(platform::seam::shownBoxes().isEmpty());

    // The layout is applied to five records instead of three. The column count stays at four,
    // because a layout has to match the table's columns but not its number of records.
    fillTable(5, 4);
    reopen(QStringLiteral("统计报表"));
    w = frmFlexPrint::instance();
    w->lblInfo(0)->setText(QStringLiteral("新数据"));
    w->lblInfo(1)->setText(QStringLiteral("新的第一行"));
    auto *added = new QLineEdit(QStringLiteral("附加"), w->Frame1);
    w->boxes.append(added);
    w->menuCustom2->trigger();

    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
    FlexGrid *g = w->grdOrder;
    expectTheSavedColumns(g);
    if (HasFatalFailure())
        return;
    // Row 2 is the first record row, after the headings and row 1. With five records sorted
    // descending, record 5 comes first.
    EXPECT_EQ(g->text(2, 1), QStringLiteral("5-1"));   // sorted descending
    EXPECT_EQ(g->text(2, 2), QStringLiteral("5-3"));
    EXPECT_EQ(g->colWidth(1), 2222);
    EXPECT_EQ(g->colAlignment(3), FlexGrid::RightCenter);
    EXPECT_TRUE(g->colHidden(0));
    EXPECT_EQ(g->backColor(), 0x00FFFFu);
    // The title is the one caption whose saved text returns, and it does so because it was visible
    // when saved. Box 1 keeps the text of the new data.
    EXPECT_EQ(w->boxText(0), QStringLiteral("旧标题"));
    EXPECT_EQ(w->boxText(1), QStringLiteral("新的第一行"));
    const QFont back = w->lblInfo(0)->font();
    EXPECT_TRUE(back.italic());
    EXPECT_TRUE(back.underline());
    EXPECT_TRUE(back.strikeOut());
    EXPECT_EQ(back.pointSize(), 20);
    EXPECT_EQ(w->boxForeColor(0), QColor(255, 0, 0));
    EXPECT_EQ(w->boxTag(4), QStringLiteral("Hide"));
    EXPECT_EQ(w->boxTag(1), QString());
    EXPECT_EQ(w->vpOrder->orientation(), 2);
    EXPECT_EQ(w->vpOrder->paperSize().id(), QPageSize::A3);
    EXPECT_EQ(w->vpOrder->marginLeft(), 500);
    EXPECT_EQ(w->vpOrder->marginBottom(), 800);
    // A box added by hand is not part of the saved layout, so applying the layout must leave it
    // alone.
    EXPECT_EQ(added->text(), QStringLiteral("附加"));
}

// 保存用户设定 over a transposed report saves the report's layout upright: applied later it brings back
// the table's columns as the set-up left them.
TEST_F(LayoutTest, ALayoutSavedOverATransposedReportApplies)
{
    fillTable(3, 4);
    frmFlexPrint *w = open(QStringLiteral("统计报表"));
    w->gridCommands->menuTransPos->trigger();
    // The script has to be queued before menuChan is triggered, since it runs when that command
    // opens the set-up dialog.
    platform::seam::queueDialog([](QDialog *d) {
        auto *custom = static_cast<frmFlexPrtCustom *>(d);
        custom->grdSetup->setChecked(2, 3, false);
        custom->grdSetup->setText(3, 2, QStringLiteral("新标题"));
        custom->cmdOK->click();
    });
    w->menuChan->trigger();
    w->menuCustom1->trigger();
    ASSERT_TRUE(platform::seam::shownBoxes().isEmpty());

    // The layout is tried on an upright preview and on one transposed beforehand. Both must give
    // the same upright columns.
    for (const bool transposedAgain : {false, true}) {
        SCOPED_TRACE(transposedAgain ? "applied over a transposed report" : "applied over a new one");
        fillTable(5, 4);
        reopen(QStringLiteral("统计报表"));
        w = frmFlexPrint::instance();
        if (transposedAgain)
            w->gridCommands->menuTransPos->trigger();
        platform::seam::clear();
        w->menuCustom2->trigger();
        EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
        FlexGrid *g = w->grdOrder;
        // the unticked column is left out, as a layout saved upright leaves it
        expectTheSavedColumns(g);
        if (HasFatalFailure())
            return;
        // No sort was set this time, so the records keep their order: they start at row 2, and
        // record 5 stands at row 6.
        EXPECT_EQ(g->text(6, 1), QStringLiteral("5-1"));
        EXPECT_EQ(g->text(6, 2), QStringLiteral("5-3"));
    }
}

// 输出项设置 as the worker does it: the 是否输出 tick of each named column clicked where it is drawn,
// then 确定.
void untickInSetup(frmFlexPrint *w, const QStringList &columns)
{
    // The column list is captured by value, because the script runs later, from inside the menu
    // command.
    platform::seam::queueDialog([columns](QDialog *d) {
        auto *custom = static_cast<frmFlexPrtCustom *>(d);
        FlexGrid *s = custom->grdSetup;
        QTableView *v = s->view();
        for (int r = 1; r < s->rows(); ++r) {
            if (!columns.contains(s->text(r, 1)))
                continue;
            const QModelIndex tick = v->model()->index(r, 3);
            // visualRect gives a usable rectangle only for a cell inside the visible area, so the
            // row is scrolled into view before its tick box is located and clicked.
            v->scrollTo(tick);
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, s->tickBox(v->visualRect(tick)).center());
            EXPECT_FALSE(s->checked(r, 3)) << s->text(r, 1).toStdString();
        }
        QTest::mouseClick(custom->cmdOK, Qt::LeftButton);
    });
    w->menuChan->trigger();
}

// The cells of the report's print, the preview left as it was.
QStringList inPrint(frmFlexPrint *w)
{
    // menuPreview works as a toggle: the first trigger shows the print for reading, the second
    // returns to the view the caller had.
    w->menuPreview->trigger();
    const QStringList out = printedCells(w);
    w->menuPreview->trigger();
    return out;
}

// A report rebuilt by 按用户模板打印 over a transposed report whose set-up left columns out shows every
// record and its headings: the rows the transposed report hid for those columns are records now.
TEST_F(LayoutTest, ALayoutAppliedOverATransposedSetUpShowsEveryRecord)
{
    const QString name = QStringLiteral("统计报表");
    const QStringList leftOut = {QStringLiteral("列1"), QStringLiteral("列3")};
    const struct {
        const char *what;
        bool savedUpright;    // else saved over the transposed set-up, which leaves columns 1 and 3 out
        int newRecords;       // applied to a preview of new data, transposed and set up the same way
        QList<int> columns;
    } cases[] = {
        {"a layout saved upright", true, 0, {1, 2, 3}},
        {"a layout saved over the transposed set-up", false, 0, {2}},
        {"that layout applied to new data", false, 6, {2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fillTable(4, 3);
        reopen(name);
        frmFlexPrint *w = frmFlexPrint::instance();
        // The moment of saving makes the difference. Before the transposing and unticking, the
        // layout holds columns 1 to 3; after them, only column 2.
        if (c.savedUpright)
            w->menuCustom1->trigger();
        w->gridCommands->menuTransPos->trigger();
        untickInSetup(w, leftOut);
        if (!c.savedUpright)
            w->menuCustom1->trigger();
        int records = 4;
        // For new data the preview is reopened with six records, then transposed and unticked
        // again, so that rows are hidden in it before the layout arrives.
        if (c.newRecords) {
            records = c.newRecords;
            fillTable(records, 3);
            reopen(name);
            w = frmFlexPrint::instance();
            w->gridCommands->menuTransPos->trigger();
            untickInSetup(w, leftOut);
        }
        platform::seam::clear();
        QStringList expected;
        // The list holds the heading and cells of the columns the layout keeps. For column 2 with
        // four records that is 列2, 1-2, 2-2, 3-2 and 4-2.
        for (const int j : c.columns) {
            expected << QStringLiteral("列%1").arg(j);
            for (int i = 1; i <= records; ++i)
                expected << QStringLiteral("%1-%2").arg(i).arg(j);
        }
        const auto expectEveryRecord = [&](const char *when) {
            SCOPED_TRACE(when);
            // Screen and print are both searched, since a row left hidden could be missing from
            // either.
            for (const QStringList &seen : {shownCells(w->grdOrder), inPrint(w)})
                for (const QString &cell : expected)
                    EXPECT_TRUE(seen.contains(cell)) << cell.toStdString() << " not in " << seen.join(u'|').toStdString();
        };

        w->menuCustom2->trigger();
        EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
        // One more than the kept columns, for the number column: 4 for the upright layout and 2
        // for the others.
        ASSERT_EQ(w->grdOrder->cols(), int(c.columns.size()) + 1);
        expectEveryRecord("applied");
        w->menuCustom2->trigger();
        expectEveryRecord("applied again");
        // The page set-up is accepted with nothing changed. The records must still be there once
        // the command has finished.
        platform::seam::queueDialog([](QDialog *d) { d->done(QDialog::Accepted); });
        w->menuPage->trigger();
        expectEveryRecord("after 页面设置");
    }
}

TEST_F(LayoutTest, HiddenTitleComesBackHiddenWithTheTextOnScreen)
{
    fillTable(1, 2);
    frmFlexPrint *w = open(QStringLiteral("书刊借阅"));
    w->lblInfo(0)->setText(QStringLiteral("标题甲"));
    w->lblInfo(0)->setProperty("Tag", QStringLiteral("Hide"));
    w->menuCustom1->trigger();
    reopen(QStringLiteral("书刊借阅"));
    w = frmFlexPrint::instance();
    w->lblInfo(0)->setText(QStringLiteral("标题乙"));
    w->menuCustom2->trigger();
    // Unlike the visible title in the test above, a title saved as hidden does not bring its text
    // back: the text on screen stays and only the Hide mark returns.
    EXPECT_EQ(w->boxText(0), QStringLiteral("标题乙"));
    EXPECT_EQ(w->boxTag(0), QStringLiteral("Hide"));
}

// Each case spoils the layout saved from a 3 x 3 table, then applies it.
TEST_F(LayoutTest, AnUnsoundLayoutShowsTheMessageAndLeavesTheReportAsItWas)
{
    // The set-up file is loaded, edited and saved through the grid's own format, so it still
    // parses and only the edited value can be the reason for the refusal.
    auto editSetup = [this](const std::function<void(FlexGrid &)> &edit) {
        FlexGrid g;
        ASSERT_TRUE(g.loadGrid(setupFile(QStringLiteral("样表")), FlexGrid::SaveAll));
        edit(g);
        ASSERT_TRUE(g.saveGrid(setupFile(QStringLiteral("样表")), FlexGrid::SaveAll));
    };
    auto settings = [&](const QString &text) {
        editSetup([&](FlexGrid &g) { g.setCell(FlexGrid::CellData, 0, 0, 0, 0, text); });
    };
    const struct {
        const char *what;
        std::function<void()> spoil;
        QString apply = QStringLiteral("样表");
    } cases[] = {
        {"never saved", [] {}, QStringLiteral("未保存")},
        {"truncated grid file",
         [&] {
             const QByteArray b = readBytes(gridFile(QStringLiteral("样表")));
             writeBytes(gridFile(QStringLiteral("样表")), b.left(b.size() / 2));
         }},
        {"broken set-up json", [&] { writeBytes(setupFile(QStringLiteral("样表")), "{\"format\": [1,"); }},
        {"ten megabytes", [&] { writeBytes(setupFile(QStringLiteral("样表")), QByteArray(10 << 20, ' ')); }},
        {"orientation not a number", [&] { settings(QStringLiteral("x;9;680;680;1440;1440")); }},
        {"paper the control does not know", [&] { settings(QStringLiteral("0;4242;680;680;1440;1440")); }},
        {"five fields", [&] { settings(QStringLiteral("0;9;680;680;1440")); }},
        {"more lines in the text copy",
         [&] {
             writeBytes(textFile(QStringLiteral("样表")),
                        readBytes(textFile(QStringLiteral("样表"))) + QByteArray("a|\r\nb|\r\n"));
         }},
        {"more cells in the text copy",
         [&] {
             // Three extra cells are put before each line end, so the lines become wider than the
             // set-up grid.
             QByteArray b = readBytes(textFile(QStringLiteral("样表")));
             b.replace("\r\n", "x|y|z|\r\n");
             writeBytes(textFile(QStringLiteral("样表")), b);
         }},
        {"a source column past the table", [&] { editSetup([](FlexGrid &g) { g.setRowData(2, 9); }); }},
        {"a layout of another table",
         [&] {
             gvarPrtData.set(0, 2, QStringLiteral("作者"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fillTable(3, 3);
        if (frmFlexPrint::exists())
            reopen(QStringLiteral("样表"));
        frmFlexPrint *w = open(QStringLiteral("样表"));
        w->menuCustom1->trigger();
        c.spoil();
        // Only these cases need a new preview: one changes the table's title after saving, the
        // other applies under a name with no files. The rest spoil files on disk, which the open
        // preview reads when the layout is applied.
        if (QString::fromUtf8(c.what) == QLatin1String("a layout of another table") || c.apply != QStringLiteral("样表"))
            reopen(c.apply);
        w = frmFlexPrint::instance();
        // These edits are not in the saved layout. If part of it were applied before the refusal,
        // they could be lost and the snapshots would differ.
        w->grdOrder->setText(2, 1, QStringLiteral("改过"));
        w->lblInfo(3)->setText(QStringLiteral("第三行"));
        platform::seam::clear();
        const ReportSnapshot before = snapshot(w);
        w->menuCustom2->trigger();
        EXPECT_EQ(testsupport::boxTexts(), QStringList{kBroken});
        EXPECT_TRUE(snapshot(w) == before);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// A paper of the platform's list with a number, one without, and a size typed in; the print control
// takes each as the page set-up hands it over (the set-up's own dialog applies its choice only when
// run by exec, which the scripted dialogs are not).
TEST_F(LayoutTest, APaperWithoutAPlatformNumberIsKeptOnScreenAndTheRestOfTheLayoutApplies)
{
    const struct {
        const char *what;
        QPageSize paper;
        QPageSize::PageSizeId applied;
    } cases[] = {
        {"a paper with a number", QPageSize(QPageSize::B4), QPageSize::B4},
        {"a named paper without one", QPageSize(QPageSize::A0), QPageSize::A4},
        {"a size typed in", QPageSize(QSizeF(150, 150), QPageSize::Millimeter), QPageSize::A4},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each paper is saved under a report name of its own, so no case can pick up the layout of
        // an earlier one.
        const QString name = QStringLiteral("纸张%1").arg(++n);
        fillTable(3, 3);
        if (frmFlexPrint::exists())
            frmFlexPrint::unload();
        frmFlexPrint *w = open(name);
        w->show();
        platform::seam::clear();
        w->vpOrder->setPaperSize(c.paper);
        w->vpOrder->setOrientation(2);
        w->vpOrder->setMarginLeft(500);
        w->menuCustom1->trigger();
        EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << testsupport::boxTexts().join(u'\n').toStdString();

        fillTable(4, 3);
        reopen(name);
        w = frmFlexPrint::instance();
        w->menuCustom2->trigger();
        EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << testsupport::boxTexts().join(u'\n').toStdString();
        // B4 comes back from the file. For A0 and the typed size no paper is restored, so the new
        // preview stays on A4, while orientation and margin must apply all the same.
        EXPECT_EQ(w->vpOrder->paperSize().id(), c.applied);
        EXPECT_EQ(w->vpOrder->orientation(), 2);
        EXPECT_EQ(w->vpOrder->marginLeft(), 500);
        EXPECT_EQ(printing::twGeometry(w->Frame1).width, w->vpOrder->pageWidth());
        // applied to the window the layout was saved from, the paper on screen is the one saved with
        w->vpOrder->setPaperSize(c.paper);
        w->menuCustom2->trigger();
        // Sizes are compared rather than ids, because a typed-in size has no named id to tell it
        // by.
        EXPECT_TRUE(w->vpOrder->paperSize().isEquivalentTo(c.paper));
    }
}

TEST_F(LayoutTest, NamesThatCannotBeFileNamesWriteNothingAndFailVisibly)
{
    fillTable(1, 2);
    frmFlexPrint *w = open(QStringLiteral("合法"));
    // The names cover a separator, the parent folder, an empty name, a colon and a climb out of
    // the folder. The last has 300 characters, 900 bytes in UTF-8, where Linux file systems
    // commonly stop at 255 bytes a name.
    for (const QString &name : {QStringLiteral("a/b"), QStringLiteral(".."), QString(), QStringLiteral("x:y"),
                                QStringLiteral("../../逃出"), QString(300, QChar(0x4E66))}) {
        SCOPED_TRACE(name.left(20).toStdString());
        platform::seam::clear();
        EXPECT_FALSE(printing::SaveLayout(*w, name, 1));
        ASSERT_EQ(platform::seam::shownBoxes().size(), 1);
        EXPECT_EQ(platform::seam::shownBoxes().front().icon, platform::BoxIcon::Error);
        EXPECT_TRUE(filesOnDisk().isEmpty()) << filesOnDisk().join(u' ').toStdString();
        platform::seam::clear();
        // The preview was opened under a legal name, so the bad one is put into a copy of its
        // report and passed straight to CustomPrint.
        printing::Report named = w->report();
        named.name = name;
        EXPECT_FALSE(printing::CustomPrint(*w, named));
        EXPECT_EQ(testsupport::boxTexts(), QStringList{kBroken});
    }
    // From 打印配置1 or 打印配置2, two steps up lead past CFG to the test's home, which is where a file of
    // that name would turn up.
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/逃出")));
}

TEST_F(LayoutTest, AFailedSaveLeavesTheThreeOldFilesAsTheyWere)
{
    fillTable(2, 2);
    frmFlexPrint *w = open(QStringLiteral("书刊借阅"));
    w->menuCustom1->trigger();
    const QString n = QStringLiteral("书刊借阅");
    const QList<QByteArray> old{readBytes(gridFile(n)), readBytes(setupFile(n)), readBytes(textFile(n))};
    // the text copy cannot be put in place: the name its old file would move to is taken by a folder
    ASSERT_TRUE(QDir().mkpath(textFile(n) + QStringLiteral(".~old/held")));
    // Colour, title and heading are changed so that the new layout differs from the saved one.
    // Otherwise a half-finished save could leave the same bytes and go unnoticed.
    w->grdOrder->setBackColor(0x123456);
    w->lblInfo(0)->setText(QStringLiteral("另一个标题"));
    w->grdOrder->setText(0, 1, QStringLiteral("另一个列名"));
    platform::seam::clear();
    w->menuCustom1->trigger();
    ASSERT_EQ(platform::seam::shownBoxes().size(), 1);
    EXPECT_TRUE(platform::seam::shownBoxes().front().text.startsWith(QStringLiteral("保存用户设定失败")));
    EXPECT_EQ(readBytes(gridFile(n)), old[0]);
    EXPECT_EQ(readBytes(setupFile(n)), old[1]);
    EXPECT_EQ(readBytes(textFile(n)), old[2]);
    // Neither a staged new file nor the backup of a replaced one may remain after the save has
    // been rolled back.
    EXPECT_FALSE(QFileInfo::exists(gridFile(n) + QStringLiteral(".~new")));
    EXPECT_FALSE(QFileInfo::exists(setupFile(n) + QStringLiteral(".~old")));
}

// A disk that takes no more than so many bytes a file, as a full disk or a spent quota does, for root as
// for anyone: the file size limit of the process, its signal ignored so that a write fails instead of
// ending the test.
struct FullDisk {
    explicit FullDisk(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        // The signal is ignored before the limit drops and restored only after the limit is raised
        // again, so no write can meet the low limit while SIGXFSZ would still end the process.
        oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = old;
        // Only the soft limit is lowered. A process without privileges may raise it again up to
        // the hard limit, which the destructor relies on.
        none.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
    }
    rlimit old{};
    void (*oldSignal)(int) = nullptr;
};

// The failure names the file the disk refused; a file already staged is cleared away with it.
TEST_F(LayoutTest, ASaveTheDiskRefusesNamesTheFileAndKeepsTheOldLayout)
{
    fillTable(2, 2);
    frmFlexPrint *w = open(QStringLiteral("书刊借阅"));
    w->menuCustom1->trigger();
    const QStringList before = filesOnDisk();
    const QString n = QStringLiteral("书刊借阅");
    const QList<QByteArray> old{readBytes(gridFile(n)), readBytes(setupFile(n)), readBytes(textFile(n))};
    // the grid's format file goes first and is the smallest: a limit of its size lets only it through
    ASSERT_LT(old[0].size(), old[1].size());
    // Only the title changes, which leaves the grid's format file at its old size. The second
    // limit below counts on that.
    w->lblInfo(0)->setText(QStringLiteral("另一个标题"));
    const struct {
        rlim_t limit;
        // With limit 0 the first file written, the grid's, is refused. With a limit of exactly
        // that file's size it fits, and the larger set-up file is the one refused.
        QString refused;
    } cases[] = {{0, gridFile(n)}, {rlim_t(old[0].size()), setupFile(n)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        platform::seam::clear();
        {
            // The limit applies to the whole process, so it lives in a block of its own and is
            // lifted before the checks, which may write output themselves.
            FullDisk full(c.limit);
            w->menuCustom1->trigger();
        }
        ASSERT_EQ(platform::seam::shownBoxes().size(), 1);
        EXPECT_EQ(platform::seam::shownBoxes().front().icon, platform::BoxIcon::Error);
        EXPECT_EQ(platform::seam::shownBoxes().front().text,
                  QStringLiteral("保存用户设定失败：无法写入 ") + QDir::toNativeSeparators(c.refused));
        EXPECT_EQ(readBytes(gridFile(n)), old[0]);
        EXPECT_EQ(readBytes(setupFile(n)), old[1]);
        EXPECT_EQ(readBytes(textFile(n)), old[2]);
        // In the second case the grid file was already staged when the set-up file failed, so an
        // unchanged list proves that the staged copy was removed.
        EXPECT_EQ(filesOnDisk(), before);
    }
}

TEST_F(LayoutTest, TextCopyTicksAndCellsReadBackAsTheGridHoldsThem)
{
    FlexGrid g;
    g.setRows(3);
    g.setCols(4);
    const QString base = home() + QStringLiteral("/copy");
    writeBytes(base + QStringLiteral(".txt"), platform::toGbk(QStringLiteral("甲|乙|丙|\r\nx|y|-1|\r\n\r\n")));
    // Old text is put into the cell first, so that an empty result shows the load cleared it and
    // did not merely skip the empty line.
    g.setText(2, 1, QStringLiteral("旧"));
    ASSERT_TRUE(printing::LoadGridText(&g, base));
    EXPECT_EQ(g.text(0, 2), QStringLiteral("乙"));
    EXPECT_TRUE(g.checked(1, 3));
    EXPECT_EQ(g.text(2, 1), QString());              // an empty line empties column 1
    // Only -1 counts as a tick. The first load left the cell ticked, so 0 must also clear it.
    // These files have two lines for a grid of three rows, and the load still succeeds.
    for (const char *tick : {"0", "", "1", "yes"}) {
        writeBytes(base + QStringLiteral(".txt"), QByteArray("h|h|h|\r\nx|y|") + tick + "|\r\n");
        ASSERT_TRUE(printing::LoadGridText(&g, base));
        EXPECT_FALSE(g.checked(1, 3)) << tick;
    }
    EXPECT_FALSE(printing::LoadGridText(&g, home() + QStringLiteral("/none")));
}

TEST_F(LayoutTest, EmptyReportNameOffersNoTemplateMenu)
{
    fillTable(1, 1);
    // The saved files are named after the report, so without a name there is nothing to save or
    // apply, and the menu is not shown.
    frmFlexPrint *w = open(QString());
    EXPECT_FALSE(w->menuTemplate->menuAction()->isVisible());
}

}

TEST_F(LayoutTest, TheLayoutIsCheckedAgainstTheReportShownWhateverTheTableHoldsMeanwhile)
{
    fillTable(3, 4);
    frmFlexPrint *w = open(QStringLiteral("自身报表"));
    w->menuCustom1->trigger();
    ASSERT_TRUE(platform::seam::shownBoxes().isEmpty());

    // another list filled the print data after this preview opened: other titles, one column fewer
    fillTable(2, 3);
    for (int j = 1; j <= 3; ++j)
        gvarPrtData.set(0, j, QStringLiteral("别的%1").arg(j));
    // The check must use the report this preview was opened with. Against gvarPrtData, now holding
    // three columns titled 别的1 to 别的3, the layout would be refused.
    w->menuCustom2->trigger();
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty()) << testsupport::boxTexts().join(u' ').toStdString();
    // The number column and the report's own four columns, not the three the table holds by now.
    ASSERT_EQ(w->grdOrder->cols(), 5);
    EXPECT_EQ(w->grdOrder->text(0, 4), QStringLiteral("列4"));

    // and a layout that does not fit the report is refused whatever the table holds
    fillTable(3, 4);
    // The reverse case: gvarPrtData fits the layout again, but column 2 is retitled in the copied
    // report, so the refusal can come only from the report passed in.
    printing::Report other = w->report();
    other.table.set(0, 2, QStringLiteral("改名"));
    platform::seam::clear();
    EXPECT_FALSE(printing::CustomPrint(*w, other));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{kBroken});
}
