// The release-note window: grouping, the menu's states, collapsing, zoom and opening a note's file.
#include "dbfixture.h"
#include "imecommit.h"
#include "modalscript.h"
#include "press.h"

#include "app/wiring.h"
#include "controls/flexgrid.h"
#include "controls/legacycontrol.h"
#include "desk/frmCircLogo.h"
#include "desk/upcalls.h"
#include "extensions/updates/frmLastUpdating.h"
#include "platform/process.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTest>

using controls::FlexGrid;

namespace {

// One file of release notes.
QByteArray noteFile(const QString &release, const QList<QStringList> &items)
{
    // Subject a1 also yields the description d-a1, so a test can tell both parts of the content
    // cell apart. Each entry of items must hold the subject and then the category.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><u><properties>"
                                 "<property name=\"数字签名\" value=\"cs.tarvex.ze1\"/>"
                                 "<property name=\"发布时间\" value=\"%1\"/></properties>")
                      .arg(release);
    for (const QStringList &i : items)
        xml += QStringLiteral("<item subject=\"%1\" catalog=\"%2\" descript=\"d-%1\" date=\"2025\" level=\"1\"/>").arg(i[0], i[1]);
    return (xml + QStringLiteral("</u>")).toUtf8();
}

class ReleaseViewer : public ::testing::Test
{
protected:
    // The files and the two members must be set before Form_Load, which reads the folder. Release
    // R1 is spread over a.xml and c.xml, so grouping has to join items of different files, and c1
    // has an empty category. Recording starts before the window exists, so that F5 leaves a record
    // for the tests to read.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        write("a.xml", noteFile(QStringLiteral("R1"), {{"a1", "新增"}, {"a2", "修正"}}));
        write("b.xml", noteFile(QStringLiteral("R2"), {{"b1", "修正"}}));
        write("c.xml", noteFile(QStringLiteral("R1"), {{"c1", ""}}));
        platform::seam::clearStartedPrograms();
        platform::seam::setRecordStarts(true);
        w = std::make_unique<frmLastUpdating>();
        w->m_Signature = QStringLiteral("cs.tarvex.ze1");
        w->m_LoadPath = m_dir.path();
        w->Form_Load();
        w->show();
        // The mouse tests take cell positions from the view, which needs its final layout for
        // that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        g = w->vsUpdating;
    }
    // The window goes first, while starts are still being recorded; the record is then emptied for
    // the next test.
    void TearDown() override
    {
        w.reset();
        platform::seam::setRecordStarts(false);
        platform::seam::clearStartedPrograms();
    }
    void write(const char *name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The grid below its header: "#title" for a group row, the subject for an item row.
    QStringList shown(bool visibleOnly = false) const
    {
        QStringList out;
        const int content = w->displayMode() == 2 ? 2 : 1;
        for (int r = 1; r < g->rows(); ++r) {
            if (visibleOnly && g->rowHidden(r))
                continue;
            out << (w->IsGroupRow(r) ? u'#' + g->text(r, 1) : g->text(r, content).section(u'\r', 0, 0));
        }
        return out;
    }
    // What the grouped view must show for the items as read: groups in the order their keys were
    // first met, the item read last first within its group.
    QStringList expectedGroups(bool byCategory) const
    {
        QStringList keys;
        QHash<QString, QStringList> members;
        for (const updates::UpdatingItem &i : w->updatings()) {
            const QString key = byCategory ? i.Catalog : i.IssueID;
            if (!keys.contains(key))
                keys << key;
            // Prepending puts the item read last at the top of its group.
            members[key].prepend(i.Subject);
        }
        QStringList out;
        for (const QString &k : std::as_const(keys))
            out << u'#' + k << members[k];
        return out;
    }
    // Viewport coordinates for the mouse helpers; row 0 is the header row of the grid. Ask again
    // after columns move or groups fold, since the rectangle comes from the current layout.
    QPoint cellCentre(int r, int c) const { return g->view()->visualRect(g->view()->model()->index(r, c)).center(); }
    // Returns -1 when no group has the title. A caller that adds 1 to reach the first item then
    // gets row 0, the header, which is why several tests check that the result is above 0.
    int groupRow(const QString &title) const
    {
        for (int r = 1; r < g->rows(); ++r)
            if (w->IsGroupRow(r) && g->text(r, 1) == title)
                return r;
        return -1;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<frmLastUpdating> w;
    // Points into the window that w owns, so it has to be fetched again whenever w is replaced.
    FlexGrid *g = nullptr;
};

TEST_F(ReleaseViewer, GroupsByReleaseTimeByCategoryAndFlat)
{
    EXPECT_EQ(w->windowTitle(), QCoreApplication::applicationName() + QStringLiteral(" - 最新更新"));
    // Two items from a.xml and one each from b.xml and c.xml.
    ASSERT_EQ(w->updatings().size(), 4);
    EXPECT_EQ(shown(), expectedGroups(false));
    EXPECT_EQ(shown().count(QStringLiteral("#R1")), 1) << "two files of one release stand in one group";
    EXPECT_EQ(g->cols(), 6);
    // The last column carries the path of the note's file and stays hidden.
    EXPECT_TRUE(g->colHidden(5));
    const int b1 = groupRow(QStringLiteral("R2")) + 1;
    EXPECT_EQ(g->text(b1, 1), QStringLiteral("b1\r\n  d-b1"));
    EXPECT_EQ(g->text(b1, 2), QStringLiteral("修正"));
    EXPECT_EQ(g->text(b1, 5), m_dir.filePath(QStringLiteral("b.xml")));

    // The same four items regrouped by category, without another load.
    w->mnuDisplayByCatalog->trigger();
    EXPECT_EQ(w->displayMode(), 1);
    EXPECT_EQ(shown(), expectedGroups(true));
    EXPECT_TRUE(shown().contains(QStringLiteral("#"))) << "an empty category is a group with an empty title";

    // Triggering the checked grouping entry switches grouping off, which gives mode 2.
    w->mnuDisplayByGroup->trigger();
    EXPECT_EQ(w->displayMode(), 2);
    // One more than in the grouped views: the release time now needs a column of its own, and the
    // path moves from 5 to 6.
    ASSERT_EQ(g->cols(), 7);
    QStringList flat;
    for (const updates::UpdatingItem &i : w->updatings())
        flat << i.Subject;
    // The flat list starts in reading order, not in the reversed order used within groups.
    EXPECT_EQ(shown(), flat);
    EXPECT_EQ(g->text(1, 1), w->updatings()[0].IssueID);
    EXPECT_EQ(g->text(1, 6), w->updatings()[0].FilePath);
}

// A long release time or category heads its group in bold across 内容 to 级别: the other columns keep
// the widths of their items, and 内容 keeps the rest of the grid.
TEST_F(ReleaseViewer, ALongGroupTitleLeavesTheContentReadable)
{
    const QString longTitle = QStringLiteral("二〇二五年第三季度累积更新：借书、还书、续借、预约、罚款、打印、主题与插件的全部修正和新增功能说明");
    write("d.xml", noteFile(longTitle, {{"d1", "修正"}}));
    // Notes are read in Form_Load, so a file written after SetUp shows up only in a new window.
    // The assignment destroys the old window, and g is taken anew because it pointed into that
    // one.
    const auto reopen = [this] {
        w = std::make_unique<frmLastUpdating>();
        w->m_Signature = QStringLiteral("cs.tarvex.ze1");
        w->m_LoadPath = m_dir.path();
        w->Form_Load();
        w->resize(800, 500);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        g = w->vsUpdating;
    };
    reopen();
    // A failed ASSERT inside the lambda returns from the lambda alone, so the test has to ask for
    // the failure itself.
    if (HasFatalFailure())
        return;
    // Group titles are drawn bold and therefore wider than the grid's normal font would suggest.
    QFont bold = g->font();
    bold.setBold(true);
    const int titleTw = controls::pxToTwips(QFontMetrics(bold).horizontalAdvance(longTitle));
    const int gridTw = controls::pxToTwips(g->width());
    // Makes sure that the title is long enough to matter: a column fitted to it would take over
    // half the grid.
    ASSERT_GT(titleTw, gridTw / 2);

    // by release time the long time is a title only; by category its items carry it in 分类
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "by release time" : "by category");
        if (mode == 1) {
            // a long category: its items carry it in 分类, which is theirs to fit
            write("e.xml", noteFile(QStringLiteral("R3"), {{"e1", longTitle}}));
            reopen();
            if (HasFatalFailure())
                return;
            w->mnuDisplayByCatalog->trigger();
        }
        ASSERT_EQ(w->displayMode(), mode);
        // By category, column 2 is left out because item e1 really has the long text there and may
        // widen it.
        for (const int c : mode == 0 ? QList<int>{2, 3, 4} : QList<int>{3, 4})
            EXPECT_LT(g->colWidth(c), titleTw / 3) << "column " << c;
        // The first item under a group with short texts; a missing group gives 0, which the next
        // check catches.
        const int itemRow = groupRow(mode == 0 ? QStringLiteral("R2") : QStringLiteral("修正")) + 1;
        ASSERT_GT(itemRow, 0);
        // Checked by release time only, since by category the long text in 分类 may rightly take
        // room from 内容.
        if (mode == 0)
            EXPECT_GT(g->colWidth(1), gridTw / 2);
        // an item of two short lines stays about two lines high
        EXPECT_LT(g->rowHeight(itemRow), 4 * controls::pxToTwips(QFontMetrics(g->font()).height())) << g->text(itemRow, 1).toStdString();
    }
}

TEST_F(ReleaseViewer, MenuStates)
{
    struct Step {
        // A pointer to member, so the table can name a menu entry without holding a particular
        // window.
        QAction *frmLastUpdating::*entry;
        int mode;
        // The expected check marks of the three entries, and whether the two that choose the
        // grouping key can be used.
        bool byGroup, byIssue, byCatalog, entriesEnabled;
    };
    // The steps run in one window and build on each other. Leaving the flat list returns to the
    // grouping whose check mark was kept: mode 1, then 2, then 1 again, and later 0, 2, 0.
    // Reordering or removing a step changes what the later ones must show.
    const QList<Step> steps{
        {&frmLastUpdating::mnuDisplayByIssueID, 0, true, true, false, true},   // mode 0, same entry: nothing
        {&frmLastUpdating::mnuDisplayByCatalog, 1, true, false, true, true},
        {&frmLastUpdating::mnuDisplayByCatalog, 1, true, false, true, true},   // mode 1, same entry: nothing
        {&frmLastUpdating::mnuDisplayByGroup, 2, false, false, true, false},   // flat keeps the checks
        {&frmLastUpdating::mnuDisplayByGroup, 1, true, false, true, true},     // back to the category groups
        {&frmLastUpdating::mnuDisplayByIssueID, 0, true, true, false, true},
        {&frmLastUpdating::mnuDisplayByGroup, 2, false, true, false, false},
        {&frmLastUpdating::mnuDisplayByGroup, 0, true, true, false, true},
    };
    // The state after loading: grouped, by release time.
    EXPECT_TRUE(w->mnuDisplayByGroup->isChecked() && w->mnuDisplayByIssueID->isChecked());
    EXPECT_FALSE(w->mnuDisplayByCatalog->isChecked());
    int i = 0;
    for (const Step &s : steps) {
        // Puts the index of the step, counted from 0, into the message of a failing check.
        SCOPED_TRACE(i++);
        (w.get()->*s.entry)->trigger();
        EXPECT_EQ(w->displayMode(), s.mode);
        EXPECT_EQ(w->mnuDisplayByGroup->isChecked(), s.byGroup);
        EXPECT_EQ(w->mnuDisplayByIssueID->isChecked(), s.byIssue);
        EXPECT_EQ(w->mnuDisplayByCatalog->isChecked(), s.byCatalog);
        EXPECT_EQ(w->mnuDisplayByIssueID->isEnabled(), s.entriesEnabled);
        EXPECT_EQ(w->mnuDisplayByCatalog->isEnabled(), s.entriesEnabled);
    }
}

TEST_F(ReleaseViewer, CollapsingByImagePressOrDoubleClick)
{
    const int r1 = groupRow(QStringLiteral("R1")), r2 = groupRow(QStringLiteral("R2"));
    ASSERT_GT(r1, 0);
    ASSERT_GT(r2, 0);
    // Taken while both groups are open, as the reference for folding and unfolding.
    const QStringList all = shown(true);
    // A press on the image toggles at once.
    QTest::mousePress(g->view()->viewport(), Qt::LeftButton, {}, cellCentre(r1, 0));
    // The group folds on the press; the release that follows must not open it again.
    QTest::mouseRelease(g->view()->viewport(), Qt::LeftButton, {}, cellCentre(r1, 0));
    EXPECT_FALSE(w->IsGroupExpanded(r1));
    // Without a1, a2 and c1 there remain both group rows and b1. The group's own row must stay, or
    // it could not be opened again.
    QStringList rest = all;
    for (const QString &s : {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("c1")})
        rest.removeAll(s);
    EXPECT_EQ(shown(true), rest) << "exactly its own items are hidden";
    // A single press elsewhere on the group row does not toggle; a double click does.
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, cellCentre(r1, 2));
    EXPECT_FALSE(w->IsGroupExpanded(r1));
    // The press made the group row current, and a group has no file to open.
    EXPECT_FALSE(w->mnnViewInExplorer->isEnabled());
    // A double click also brings ordinary presses with it; the group must end up open, so those
    // may not toggle it as well.
    QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, cellCentre(r1, 2));
    EXPECT_TRUE(w->IsGroupExpanded(r1));
    EXPECT_EQ(shown(true), all);
    // The header's image column opens the menu and never sorts.
    const QStringList before = shown();
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
    EXPECT_TRUE(w->mnuPop->isVisible());
    // The menu is closed before the next click, so that the click goes to the grid.
    w->mnuPop->hide();
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, cellCentre(0, 2));
    EXPECT_EQ(shown(), before) << "grouped views are not sorted by a header click";
}

TEST_F(ReleaseViewer, FlatListSortsByHeaderClick)
{
    w->mnuDisplayByGroup->trigger();
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, cellCentre(0, 2));
    // Column 2 is 内容 in the flat list. The first click sorts upwards, and a second one on the same
    // header turns the order round.
    EXPECT_EQ(shown(), (QStringList{"a1", "a2", "b1", "c1"}));
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, cellCentre(0, 2));
    EXPECT_EQ(shown(), (QStringList{"c1", "b1", "a2", "a1"}));
    const QStringList before = shown();
    // A click on the image column keeps the order set by the earlier clicks.
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
    EXPECT_TRUE(w->mnuPop->isVisible());
    w->mnuPop->hide();
    EXPECT_EQ(shown(), before);
}

TEST_F(ReleaseViewer, ZoomBoundsAndReset)
{
    // Zooming starts at 9 pt and moves by 0.5, so twelve presses arrive at 15, the upper bound.
    // The menu entry then has no further effect.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(g->view(), Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(g->fontSize(), 15.0);
    w->mnuFontZoomIn->trigger();
    EXPECT_DOUBLE_EQ(g->fontSize(), 15.0);
    w->mnuDisplayByCatalog->trigger();
    EXPECT_DOUBLE_EQ(g->fontSize(), 9.0) << "a change of view resets the size";
    // From 9 the key gives 8.5 and the menu 8, the lower bound, where another step changes
    // nothing. The key and the menu entry share one size.
    QTest::keyClick(g->view(), Qt::Key_Minus);
    w->mnuFontZoomOut->trigger();
    EXPECT_DOUBLE_EQ(g->fontSize(), 8.0);
    w->mnuFontZoomOut->trigger();
    EXPECT_DOUBLE_EQ(g->fontSize(), 8.0);
}

// The menu shows the zoom keys full-width, as the Chinese input method gives them: typed with it or
// committed by it, "＋" and "－" zoom as "+" and "-" do.
TEST_F(ReleaseViewer, FullWidthPlusAndMinusZoomAsTheMenuShowsThem)
{
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    // Checked before typing, since the test relies on the grid's view being the object that has
    // the focus.
    ASSERT_EQ(QGuiApplication::focusObject(), g->view());
    testsupport::imeCommit(QStringLiteral("＋"));
    EXPECT_DOUBLE_EQ(g->fontSize(), 9.5);
    // The key code says nothing here; the full-width sign arrives only as the event's text, and
    // the size goes from 9.5 to 10.
    QTest::sendKeyEvent(QTest::Click, g->view(), Qt::Key_unknown, QStringLiteral("＋"), Qt::NoModifier);
    EXPECT_DOUBLE_EQ(g->fontSize(), 10.0);
    // One commit can hold several characters, and each counts as a step: two signs take 10 down to
    // 9.
    testsupport::imeCommit(QStringLiteral("－－"));
    EXPECT_DOUBLE_EQ(g->fontSize(), 9.0);
    QTest::sendKeyEvent(QTest::Click, g->view(), Qt::Key_unknown, QStringLiteral("－"), Qt::NoModifier);
    EXPECT_DOUBLE_EQ(g->fontSize(), 8.5);
}

TEST_F(ReleaseViewer, F5OpensTheNoteFileOfAnItemOnly)
{
    const int group = groupRow(QStringLiteral("R2"));
    g->select(group, 1);
    QTest::keyClick(g->view(), Qt::Key_F5);
    // On a group row F5 must start nothing, so the record is still empty.
    EXPECT_TRUE(platform::seam::openedTargets().isEmpty());
    // Group R2 has b1 as its single item, in the row just below the title, and b1 comes from
    // b.xml.
    g->select(group + 1, 1);
    QTest::keyClick(g->view(), Qt::Key_F5);
    EXPECT_EQ(platform::seam::openedTargets(), QStringList{m_dir.filePath(QStringLiteral("b.xml"))});
}

// Opened, the window takes the keys at once: the arrows walk the rows, "+" zooms and F5 opens the note
// of the item reached, with no click first.
TEST_F(ReleaseViewer, KeysWorkFromTheFirstActivation)
{
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    QWidget *focus = QApplication::focusWidget();
    // The focus must already be on the grid's view without a click; the keys below go to whatever
    // widget has it.
    ASSERT_EQ(focus, g->view());
    QTest::keyClick(focus, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(g->fontSize(), 9.5);
    const int group = groupRow(QStringLiteral("R2"));
    g->select(group, 1);
    // Moves from the title of R2 to b1, so F5 acts on the row reached by key and not on the one
    // selected first.
    QTest::keyClick(focus, Qt::Key_Down);
    EXPECT_EQ(g->row(), group + 1);
    QTest::keyClick(focus, Qt::Key_F5);
    EXPECT_EQ(platform::seam::openedTargets(), QStringList{m_dir.filePath(QStringLiteral("b.xml"))});
}

TEST_F(ReleaseViewer, HeaderDragsReorderColumnsWithoutSortingAndZoomAndF5FollowTheColumns)
{
    QWidget *port = g->view()->viewport();
    // Looks a column up by its header text, since its index changes with each successful drag.
    // Gives -1 if there is none.
    auto column = [&](const QString &header) {
        for (int c = 0; c < g->cols(); ++c)
            if (g->text(0, c) == header)
                return c;
        return -1;
    };
    auto headers = [&] {
        QStringList out;
        for (int c = 0; c < g->cols(); ++c)
            out << g->text(0, c);
        return out;
    };
    // Rows are compared by the text under 内容 wherever that column stands, so a moved column is not
    // mistaken for sorted rows.
    auto subjects = [&] {
        QStringList out;
        const int c = column(QStringLiteral("内容"));
        for (int r = 1; r < g->rows(); ++r)
            out << g->text(r, c).section(u'\r', 0, 0);
        return out;
    };
    auto dragHeader = [&](const QPoint &from, const QPoint &to) {
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        // Built by hand so that the event reports the left button as held during the move, as in a
        // real drag.
        QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
        // Lets queued work finish, so that the columns are read after the drop has been dealt
        // with.
        QApplication::processEvents();
    };
    // The same window serves both passes; the second one switches to the flat list first.
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat list" : "grouped");
        if (flat)
            w->mnuDisplayByGroup->trigger();
        const QStringList rows = subjects(), before = headers();
        // 分类 dropped on 内容's place goes before it; the rows keep their order
        dragHeader(cellCentre(0, column(QStringLiteral("分类"))), cellCentre(0, column(QStringLiteral("内容"))));
        // In the grouped view 分类 goes from column 2 to 1, and 内容 from 1 to 2.
        EXPECT_EQ(column(QStringLiteral("分类")) + 1, column(QStringLiteral("内容")));
        EXPECT_EQ(subjects(), rows);
        // A drag must not be taken for a click on the header, which could open the menu or sort.
        EXPECT_FALSE(w->mnuPop->isVisible());
        const QStringList moved = headers();
        EXPECT_NE(moved, before);
        // column 0 does not move, nothing is dropped on it or past the path, nor outside the grid
        const QPoint catalogHead = cellCentre(0, column(QStringLiteral("分类")));
        dragHeader(cellCentre(0, 0), cellCentre(0, 3));
        // Closes the menu in case the press on the image column opened it, since the next drags
        // need the mouse.
        w->mnuPop->hide();
        dragHeader(catalogHead, cellCentre(0, 0));
        dragHeader(catalogHead, QPoint(port->width() + 40, catalogHead.y()));
        dragHeader(catalogHead, QPoint(catalogHead.x(), port->height() + 40));
        EXPECT_EQ(headers(), moved);
        // The path column is recognised by its column data and must remain last and hidden, even
        // though its neighbours have moved.
        EXPECT_EQ(g->colData(g->cols() - 1), QStringLiteral("FilePath"));
        EXPECT_TRUE(g->colHidden(g->cols() - 1));
    }

    // zoom after a move: the content column still takes the rest of the width and wraps
    w->mnuFontZoomIn->trigger();
    // Adds up the visible columns. Together with a reserve of 80 twips they must fill the grid, to
    // within 15.
    int used = 0;
    for (int c = 0; c < g->cols(); ++c)
        if (!g->colHidden(c))
            used += g->colWidth(c);
    EXPECT_NEAR(used + 80, controls::pxToTwips(g->width()), 15);
    // F5 opens the row's own file, wherever the path column is
    for (int r = 1; r < g->rows(); ++r)
        if (g->text(r, column(QStringLiteral("内容"))).startsWith(QStringLiteral("b1"))) {
            // Finds the row of b1 by its text, since its place in the flat list depends on the
            // reading order.
            g->select(r, 1);
            break;
        }
    QTest::keyClick(g->view(), Qt::Key_F5);
    EXPECT_EQ(platform::seam::openedTargets(), QStringList{m_dir.filePath(QStringLiteral("b.xml"))});
}

TEST_F(ReleaseViewer, AHeaderDroppedOverACollapsedGroupGoesByTheColumnUnderIt)
{
    const int r1 = groupRow(QStringLiteral("R1"));
    // Called without a second argument on an open group, this folds it; the next line makes sure.
    w->SetGroupExpanded(r1);
    ASSERT_FALSE(w->IsGroupExpanded(r1));
    QWidget *port = g->view()->viewport();
    // The drop point combines the horizontal middle of column 3 with the height of the folded
    // title row, so it lies outside the header row.
    const QPoint from = cellCentre(0, 2), to(cellCentre(0, 3).x(), cellCentre(r1, 1).y());
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    QApplication::processEvents();
    // Moved to the right, 分类 takes place 3 itself and 时间 closes the gap at 2.
    EXPECT_EQ(g->text(0, 3), QStringLiteral("分类"));
    EXPECT_EQ(g->text(0, 2), QStringLiteral("时间"));
    // The release lands on a title row but belongs to the drag, so the group must not open.
    EXPECT_FALSE(w->IsGroupExpanded(r1));
}

// A folder far larger than any installation holds opens without a hang.
TEST(ReleaseViewerLarge, ManyFilesAndALongFile)
{
    QTemporaryDir dir;
    // 2000 files with one item each, spread over 50 releases and 7 categories by the remainder of
    // the file number.
    for (int f = 0; f < 2000; ++f) {
        QFile file(dir.filePath(QStringLiteral("n%1.xml").arg(f)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(noteFile(QStringLiteral("R%1").arg(f % 50), {{QStringLiteral("s%1").arg(f), QStringLiteral("c%1").arg(f % 7)}}));
    }
    // Each of the 20,000 items has its own category, so grouping by category has to cope with as
    // many groups as items in this file.
    QList<QStringList> many;
    for (int i = 0; i < 20000; ++i)
        many.append({QStringLiteral("long%1").arg(i), QStringLiteral("k%1").arg(i)});
    QFile big(dir.filePath(QStringLiteral("big.xml")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(noteFile(QStringLiteral("BIG"), many));
    // Closed by hand because the object lives to the end of the test, and buffered data must be on
    // disk before Form_Load reads it.
    big.close();

    QElapsedTimer t;
    t.start();
    frmLastUpdating w;
    w.m_Signature = QStringLiteral("cs.tarvex.ze1");
    w.m_LoadPath = dir.path();
    w.Form_Load();
    EXPECT_EQ(w.updatings().size(), 22000);
    // The header, 50 releases plus BIG, and one row for each of the 22,000 items.
    EXPECT_EQ(w.vsUpdating->rows(), 1 + 51 + 22000);
    w.mnuDisplayByCatalog->trigger();
    // Here there are 7 categories from the small files and 20,000 from the large one.
    EXPECT_EQ(w.vsUpdating->rows(), 1 + 7 + 20000 + 22000);
    // The limit in milliseconds covers reading the folder, the first layout and the regrouping
    // together.
    EXPECT_LT(t.elapsed(), 60000);
}

// Opened through the login window's link on the demo installation's notes.
class ReleaseViewerFromLogin : public testsupport::DbTest
{
protected:
    // The login window and the registered calls are cleared before the base class takes down its
    // own part.
    void TearDown() override
    {
        frmCircLogo::unload();
        upcalls::Reset();
        platform::seam::setScripted(false);
        DbTest::TearDown();
    }
};

TEST_F(ReleaseViewerFromLogin, DemoNotesOfThisModule)
{
    app::RegisterAll();
    platform::seam::clear();
    // Scripted mode hands the dialog to the queued function, so no user is needed to close it.
    platform::seam::setScripted(true);
    QStringList rows, subjects;
    QString title;
    // Runs while the click below is being handled. The dialog may be gone afterwards, so what the
    // test compares is copied into local variables.
    platform::seam::queueDialog([&](QDialog *d) {
        auto *viewer = qobject_cast<frmLastUpdating *>(d);
        // A failure here leaves the callback only. The title and the lists then stay empty, and
        // the checks after the click fail too.
        ASSERT_NE(viewer, nullptr);
        title = viewer->windowTitle();
        for (const updates::UpdatingItem &i : viewer->updatings())
            subjects << i.IssueID + u' ' + i.Catalog + u' ' + i.Subject;
        for (int r = 1; r < viewer->vsUpdating->rows(); ++r)
            if (viewer->IsGroupRow(r))
                rows << viewer->vsUpdating->text(r, 1);
    });
    frmCircLogo *logo = frmCircLogo::instance();
    logo->SetMode(QStringLiteral("关于"));
    logo->lblViewUpdate_Click();
    EXPECT_TRUE(title.endsWith(QStringLiteral(" - 最新更新")));
    QStringList expected{"2025-01-10 问题修正 修正读者照片不刷新", "2025-01-10 新增功能 续借时显示应还日期",
                         "2025-03-01 问题修正 罚款收据金额以分计", "2025-03-01 新增功能 预约书架打印"};
    // Both lists are sorted because the order in which the folder is read is not part of what is
    // checked.
    subjects.sort();
    expected.sort();
    EXPECT_EQ(subjects, expected);
    rows.sort();
    // The window opens grouped by release time, so the four notes stand under two titles.
    EXPECT_EQ(rows, (QStringList{"2025-01-10", "2025-03-01"}));
}

TEST_F(ReleaseViewerFromLogin, LicenceLinkShowsTheShippedAgreement)
{
    app::RegisterAll();
    platform::seam::clear();
    platform::seam::setScripted(true);
    QString text, title;
    platform::seam::queueDialog([&](QDialog *d) {
        title = d->windowTitle();
        // The box is found by its object name. If it is missing, the text stays empty and the
        // checks on its content fail.
        if (auto *box = d->findChild<QTextEdit *>(QStringLiteral("rtxtLicense")))
            text = box->toPlainText();
    });
    frmCircLogo *logo = frmCircLogo::instance();
    logo->SetMode(QStringLiteral("关于"));
    logo->lblViewLicense_Click();
    EXPECT_EQ(title, QStringLiteral("Tarvex 最终用户许可协议"));
    // The title line must be the first text in the box, so nothing from the head of the file may
    // show in front of it.
    EXPECT_TRUE(text.startsWith(QStringLiteral("最终用户许可协议"))) << qPrintable(text.left(40));
    EXPECT_TRUE(text.contains(QStringLiteral("重要：")));
}
}

// The command that opens the note's file reads the current row: the arrow keys that move the row set
// whether it is offered, as a click on the row does.
TEST_F(ReleaseViewer, ArrowKeysOfferTheFileCommandAsAClickDoes)
{
    const int group = groupRow(QStringLiteral("R2")), item = group + 1;
    // A missing group would give -1 and make item the header row, so this is checked before any
    // click.
    ASSERT_GT(group, 0);
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, cellCentre(item, 2));
    ASSERT_EQ(g->row(), item);
    // The click sets the starting state; the key presses must then switch the command off and on
    // again by themselves.
    EXPECT_TRUE(w->mnnViewInExplorer->isEnabled());
    testsupport::keyOnList(g->view(), Qt::Key_Up);
    ASSERT_EQ(g->row(), group);
    EXPECT_FALSE(w->mnnViewInExplorer->isEnabled()) << "a group row has no file";
    testsupport::keyOnList(g->view(), Qt::Key_Down);
    ASSERT_EQ(g->row(), item);
    EXPECT_TRUE(w->mnnViewInExplorer->isEnabled());
    // Ctrl+Home goes to the top of the grid. The exact row is left open, but it has to lie above
    // the item and offer no file.
    testsupport::keyOnList(g->view(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_LT(g->row(), item);
    EXPECT_FALSE(w->mnnViewInExplorer->isEnabled()) << "row " << g->row() << ": no note there";
}
