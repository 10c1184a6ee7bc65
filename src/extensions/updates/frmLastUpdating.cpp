/*
 * Lists the updates in a grid, grouped under headings that open and close, or as one flat list
 * that can be sorted. Form_Load reads the items into m_Updatings, and each change of view rebuilds
 * the grid from them: PrepareGrid, then the rows, then Relayout. m_DisplayMode names the view: 0
 * by IssueID, 1 by Catalog, 2 flat. The grid holds the remaining state itself: row data marks a
 * heading, the picture in column 0 says whether it is open, and column data says what a column
 * holds.
 */
#include "extensions/updates/frmLastUpdating.h"
#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "controls/legacycontrol.h"
#include "platform/modal.h"
#include "platform/process.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTableView>

using controls::FlexGrid;
using controls::twipsToPx;

namespace {
const char *const kGroupMark = "group";
constexpr double kBaseFont = 9.0;
constexpr int kHeaderHeightTw = 350;
constexpr int kGroupHeightTw = 350;
constexpr int kGroupedCols = 6;
constexpr int kFlatCols = 7;
// What each column holds, kept as its column data: columns are found by it after the operator moved them.
const QString kContent = QStringLiteral("Subject");
const QString kPath = QStringLiteral("FilePath");

QPixmap boxPicture(bool plus)
{
    QPixmap p(11, 11);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setPen(QColor(123, 164, 224));
    // With a one-pixel pen this covers pixels 0 to 10, the whole picture, and makes 5 the middle
    // row and column for the signs.
    g.drawRect(0, 0, 10, 10);
    g.setPen(QColor(55, 104, 185));
    g.drawLine(3, 5, 7, 5);
    if (plus)
        g.drawLine(5, 3, 5, 7);
    return p;
}

QPixmap popupPicture()
{
    QPixmap p(11, 11);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(55, 104, 185));
    const QPointF tri[] = {{1, 3}, {10, 3}, {5.5, 8}};
    g.drawPolygon(tri, 3);
    return p;
}
}

// The box pictures are drawn once and kept, because an open heading is recognised by the identity
// of its picture and not by its pixels.
frmLastUpdating::frmLastUpdating(QWidget *parent)
    : QDialog(parent), m_minus(boxPicture(false)), m_plus(boxPicture(true)), m_popup(popupPicture())
{
    setObjectName(QStringLiteral("frmLastUpdating"));
    // Show keeps the window on the stack, where a deletion on closing would be fatal.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(twipsToPx(7680), twipsToPx(4560));
    vsUpdating = new FlexGrid(this);
    vsUpdating->setObjectName(QStringLiteral("vsUpdating"));
    vsUpdating->setBackColor(controls::vbWhite);
    vsUpdating->setSelectionMode(FlexGrid::SelByRow);
    vsUpdating->setExplorerBar(FlexGrid::ExplorerSortShow);
    vsUpdating->setWordWrap(true);
    vsUpdating->setAllowUserMoving(true);

    mnuPop = new QMenu(this);
    mnuPop->setObjectName(QStringLiteral("mnuPop"));
    const auto entry = [this](const char *name, const QString &caption) {
        QAction *a = mnuPop->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnuDisplayByGroup = entry("mnuDisplayByGroup", QStringLiteral("分组显示"));
    mnuPop->addSeparator()->setObjectName(QStringLiteral("mnuPopLine1"));
    mnuDisplayByIssueID = entry("mnuDisplayByIssueID", QStringLiteral("发布时间分组"));
    mnuDisplayByCatalog = entry("mnuDisplayByCatalog", QStringLiteral("更新分类分组"));
    mnuPop->addSeparator()->setObjectName(QStringLiteral("mnuPopLine2"));
    mnuFontZoomIn = entry("mnuFontZoomIn", QStringLiteral("放大文本                ＋"));
    mnuFontZoomOut = entry("mnuFontZoomOut", QStringLiteral("缩小文本                －"));
    mnuPop->addSeparator()->setObjectName(QStringLiteral("mnuPopLine3"));
    mnnViewInExplorer = entry("mnnViewInExplorer", QStringLiteral("在浏览器中查看    F5"));
    for (QAction *a : {mnuDisplayByGroup, mnuDisplayByIssueID, mnuDisplayByCatalog})
        a->setCheckable(true);

    connect(mnuDisplayByGroup, &QAction::triggered, this, [this] { mnuDisplayByGroup_Click(); });
    connect(mnuDisplayByIssueID, &QAction::triggered, this, [this] { mnuDisplayByIssueID_Click(); });
    connect(mnuDisplayByCatalog, &QAction::triggered, this, [this] { mnuDisplayByCatalog_Click(); });
    connect(mnuFontZoomIn, &QAction::triggered, this, [this] { mnuFontZoomIn_Click(); });
    connect(mnuFontZoomOut, &QAction::triggered, this, [this] { mnuFontZoomOut_Click(); });
    connect(mnnViewInExplorer, &QAction::triggered, this, [this] { mnnViewInExplorer_Click(); });
    connect(vsUpdating, &FlexGrid::clicked, this, [this] { vsUpdating_Click(); });
    // the keys move the row the menu's file command reads, without a click
    connect(vsUpdating, &FlexGrid::currentCellChanged, this, [this] { vsUpdating_Click(); });
    connect(vsUpdating, &FlexGrid::doubleClicked, this, [this] { vsUpdating_DblClick(); });
    connect(vsUpdating, &FlexGrid::mousePressed, this, [this](int button, int, int, int) { vsUpdating_MouseDown(button); });
    connect(vsUpdating, &FlexGrid::mouseMoved, this, [this](int, int, int, int) {
        const int r = vsUpdating->mouseRow();
        vsUpdating->view()->viewport()->setCursor(r >= 0 && IsGroupRow(r) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
    connect(vsUpdating, &FlexGrid::beforeSort, this, [this](int c, bool &cancel) { vsUpdating_BeforeSort(c, cancel); });
    connect(vsUpdating, &FlexGrid::beforeUserMove, this,
            [this](int c, int to, bool &cancel) { vsUpdating_BeforeMoveColumn(c, to, cancel); });
    // The window sees the keys before the grid does, those an input method commits included.
    vsUpdating->view()->installEventFilter(this);
    basLibCommon::TypeCommittedText(vsUpdating->view());
}

frmLastUpdating::~frmLastUpdating() = default;

void frmLastUpdating::Show(const QString &signature, const QString &loadPath, QWidget *parent)
{
    frmLastUpdating w(parent);
    // Both texts must be set before Form_Load, which reads the list with them.
    w.m_Signature = signature;
    w.m_LoadPath = loadPath;
    w.Form_Load();
    platform::runModal(&w);
}

void frmLastUpdating::Form_Load()
{
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - 最新更新"));
    m_Updatings.clear();
    updates::LoadUpdatings(m_LoadPath, m_Signature, m_Updatings);
    m_DisplayMode = 0;
    // setChecked does not emit triggered, so none of the click handlers runs here and the first
    // view has to be built by the call at the end.
    mnuDisplayByIssueID->setChecked(true);
    mnuDisplayByCatalog->setChecked(false);
    mnuDisplayByGroup->setChecked(true);
    ShowGrouped(0);
}

// Rows outside the grid and the header row answer false, so callers may pass a mouse row or
// current row unchecked.
bool frmLastUpdating::IsGroupRow(int row) const
{
    return row >= vsUpdating->fixedRows() && row < vsUpdating->rows()
           && vsUpdating->rowData(row).toString() == QLatin1String(kGroupMark);
}

// Copies of a QPixmap share its cacheKey, so the picture read back from the cell still matches
// m_minus. Any other picture, or none, counts as closed.
bool frmLastUpdating::IsGroupExpanded(int row) const
{
    return vsUpdating->cell(FlexGrid::CellPicture, row, 0).value<QPixmap>().cacheKey() == m_minus.cacheKey();
}

// Flips the heading between open and closed; there is no way to ask for one of the two.
void frmLastUpdating::SetGroupExpanded(int row)
{
    if (!IsGroupRow(row))
        return;
    // Read before the picture changes, since the picture is the state. The loop then stops at the
    // next heading: with headings in rows 5 and 9, rows 6 to 8 are hidden or shown.
    const bool collapse = IsGroupExpanded(row);
    vsUpdating->setCell(FlexGrid::CellPicture, row, 0, row, 0, collapse ? m_plus : m_minus);
    vsUpdating->setRedraw(FlexGrid::RedrawOff);
    for (int r = row + 1; r < vsUpdating->rows() && !IsGroupRow(r); ++r)
        vsUpdating->setRowHidden(r, collapse);
    vsUpdating->setRedraw(FlexGrid::RedrawOn);
}

// Leaves the grid with its header row alone and the columns of the chosen view, ready for rows to
// be appended.
void frmLastUpdating::PrepareGrid(bool flat)
{
    FlexGrid *g = vsUpdating;
    g->setRedraw(FlexGrid::RedrawOff);
    g->clear();
    // A zoom therefore lasts until the next change of view, which starts again at 9 points.
    g->setFontSize(kBaseFont);
    g->setFixedCols(0);
    g->setRows(1);
    g->setFixedRows(1);
    const QStringList headers = flat ? QStringList{QString(), QStringLiteral("发布"), QStringLiteral("内容"),
                                                   QStringLiteral("分类"), QStringLiteral("时间"),
                                                   QStringLiteral("级别"), QString()}
                                     : QStringList{QString(), QStringLiteral("内容"), QStringLiteral("分类"),
                                                   QStringLiteral("时间"), QStringLiteral("级别"), QString()};
    // Runs parallel to the headers, seven entries when flat and six when grouped, and in the order
    // in which itemCells joins its texts. A new column has to be added in all three places.
    QStringList holds{QString()};
    if (flat)
        holds << QStringLiteral("IssueID");
    holds << kContent << QStringLiteral("Catalog") << QStringLiteral("Date") << QStringLiteral("Level") << kPath;
    g->setCols(headers.size());
    for (int c = 0; c < headers.size(); ++c) {
        g->setText(0, c, headers[c]);
        // Column 5 is the hidden path when grouped but 级别 in the flat list, so the flag must be
        // cleared when the view changes.
        g->setColHidden(c, false);
        g->setColSort(c, FlexGrid::SortNone);
        g->setColData(c, holds[c]);
    }
    g->setCell(FlexGrid::CellPicture, 0, 0, 0, 0, m_popup);
    g->setRowHeight(0, kHeaderHeightTw);
    g->setColWidth(0, flat ? 300 : 270);
    g->setColHidden(headers.size() - 1, true);
    g->setMergeCells(1);
    g->setRedraw(FlexGrid::RedrawOn);
}

// Builds the text addItem splits at tabs. The empty first entry is the picture column; grouped, an
// item reads: nothing, subject with the description on a second line, catalog, date, level, path.
QString frmLastUpdating::itemCells(const updates::UpdatingItem &item, bool flat) const
{
    QStringList cells{QString()};
    if (flat)
        cells << item.IssueID;
    // Tabs inside the texts would move the cells.
    const auto cell = [](QString s) { return s.replace(u'\t', u' '); };
    cells << cell(item.Subject + QStringLiteral("\r\n  ") + item.Descript) << cell(item.Catalog) << cell(item.Date)
          << cell(item.Level) << cell(item.FilePath);
    return cells.join(u'\t');
}

int frmLastUpdating::AddGroupRow(const QString &title)
{
    FlexGrid *g = vsUpdating;
    // The row count before the append is the index of the new row: with the header alone it is 1,
    // and the first heading lands in row 1.
    const int r = g->rows();
    g->addItem(QString());
    for (int c = 1; c <= 4; ++c)
        g->setText(r, c, title);
    g->setRowData(r, QString::fromLatin1(kGroupMark));
    // Merging joins neighbouring cells of equal text, which is why the same title was written into
    // columns 1 to 4: it appears once across them.
    g->setMergeRow(r, true);
    // A new heading starts open, and AddGroupItemRow takes the visibility of its items from this
    // picture.
    g->setCell(FlexGrid::CellPicture, r, 0, r, 0, m_minus);
    g->setCell(FlexGrid::CellAlignment, r, 1, r, 4, FlexGrid::LeftCenter);
    g->setCell(FlexGrid::CellFontBold, r, 1, r, 4, true);
    g->setCell(FlexGrid::CellForeColor, r, 1, r, 4, controls::toVbColor(QColor(55, 104, 185)));
    g->setCellBorderBottom(r, 0, r, g->cols() - 1, 2, controls::toVbColor(QColor(123, 164, 224)));
    g->setRowHeight(r, kGroupHeightTw);
    return r;
}

// The item goes to the end of the grid, not below groupRow, so groupRow must be the last heading.
// Given an earlier one, the item would end up in the last group, as rows belong to the heading
// above them.
void frmLastUpdating::AddGroupItemRow(int groupRow, const QString &cells)
{
    if (!IsGroupRow(groupRow))
        return;
    const int r = vsUpdating->rows();
    vsUpdating->addItem(cells);
    vsUpdating->setCell(FlexGrid::CellAlignment, r, 1, r, vsUpdating->cols() - 1, FlexGrid::LeftTop);
    vsUpdating->setRowHidden(r, !IsGroupExpanded(groupRow));
}

void frmLastUpdating::AddListRow(const QString &cells)
{
    const int r = vsUpdating->rows();
    vsUpdating->addItem(cells);
    vsUpdating->setCell(FlexGrid::CellAlignment, r, 1, r, vsUpdating->cols() - 1, FlexGrid::LeftTop);
}

void frmLastUpdating::ShowGrouped(int mode)
{
    PrepareGrid(false);
    m_Groups.clear();
    // Groups in the order their keys are first met, the item read last first within its group. The
    // rows are laid out in that order and appended, so a long list costs no row moves.
    QList<QList<int>> members;
    // Maps a key to its place in m_Groups and members, which grow together and share their
    // indexes.
    QHash<QString, int> index;
    for (int i = 0; i < m_Updatings.size(); ++i) {
        const QString &key = mode == 0 ? m_Updatings[i].IssueID : m_Updatings[i].Catalog;
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            // The size before the append is the index the new group is about to get, so the insert
            // must come first.
            found = index.insert(key, int(m_Groups.size()));
            // Row stays -1 until the rows are laid out below.
            m_Groups.append({key, -1});
            members.append(QList<int>());
        }
        members[*found].append(i);
    }
    vsUpdating->setRedraw(FlexGrid::RedrawOff);
    for (int g = 0; g < m_Groups.size(); ++g) {
        m_Groups[g].Row = AddGroupRow(m_Groups[g].Key);
        // Items 0, 1, 2 with keys A, B, A give A the members 0 and 2, and B the member 1. The rows
        // after the header become: heading A, item 2, item 0, heading B, item 1.
        for (auto it = members[g].crbegin(); it != members[g].crend(); ++it)
            AddGroupItemRow(m_Groups[g].Row, itemCells(m_Updatings[*it], false));
    }
    vsUpdating->setRedraw(FlexGrid::RedrawOn);
    Relayout();
}

void frmLastUpdating::ShowFlatList()
{
    PrepareGrid(true);
    // The flat list has no headings, so no group may keep a row number from the view before. The
    // items follow in the order they were read, not reversed as within a group.
    m_Groups.clear();
    vsUpdating->setRedraw(FlexGrid::RedrawOff);
    for (const updates::UpdatingItem &item : std::as_const(m_Updatings))
        AddListRow(itemCells(item, true));
    vsUpdating->setRedraw(FlexGrid::RedrawOn);
    Relayout();
}

// Fits the grid to the window, sizes the small columns to their texts and leaves the remaining
// width to the content column. It has to run after each change of rows, font or window size.
void frmLastUpdating::Relayout()
{
    if (isMinimized())
        return;
    FlexGrid *g = vsUpdating;
    g->setGeometry(twipsToPx(45), twipsToPx(60), qMax(0, width() - twipsToPx(210)), qMax(0, height() - twipsToPx(500)));
    // Searched for, as the operator may have moved the column. Before PrepareGrid has run nothing
    // is found, and just the grid's outline is set.
    const int content = ColumnHolding(kContent);
    if (content < 0)
        return;
    QList<int> fitted;
    for (int c = 1; c < g->cols(); ++c)
        if (c != content && !g->colHidden(c))
            fitted << c;
    try {
        g->setRedraw(FlexGrid::RedrawOff);
        g->setAutoSizeMode(FlexGrid::SizeColWidths);
        // a group's title spans columns 1 to 4 in bold: the columns are fitted to their items only, or a
        // long title would widen each of them and squeeze the content
        QList<int> titles;
        for (int r = 1; r < g->rows(); ++r)
            if (IsGroupRow(r) && !g->rowHidden(r)) {
                // Only headings visible at this point are noted, so the loop that shows them again
                // cannot reveal a row that was hidden before.
                g->setRowHidden(r, true);
                titles << r;
            }
        for (int c : fitted)
            g->autoSize(c);
        for (int r : std::as_const(titles))
            g->setRowHidden(r, false);
        // For a grid 7000 twips wide, a first column of 270 and fitted columns of 900, 900 and
        // 600: 7000 - 270 - 80 = 6650, less 2400 leaves 4250 for the content. When the others take
        // too much, the content still gets 300.
        int rest = controls::pxToTwips(g->width()) - g->colWidth(0) - 80;
        for (int c : fitted)
            rest -= g->colWidth(c);
        g->setColWidth(content, qMax(300, rest));
        // Heights come after the widths, because the text wraps at the content column's final
        // width and the number of lines depends on it.
        g->setAutoSizeMode(FlexGrid::SizeRowHeights);
        g->autoSize(content);
        // The automatic sizing covers the header and the headings as well, so their fixed heights
        // are put back afterwards.
        g->setRowHeight(0, kHeaderHeightTw);
        for (int r = 1; r < g->rows(); ++r)
            if (IsGroupRow(r))
                g->setRowHeight(r, kGroupHeightTw);
        g->setRedraw(FlexGrid::RedrawOn);
    } catch (const controls::ControlError &) {
        // Drawing is switched on again after an error too, or the grid would stay frozen on its
        // old picture.
        g->setRedraw(FlexGrid::RedrawOn);
    }
}

void frmLastUpdating::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    Relayout();
}

// Answering true keeps the key from the grid. The zoom signs are compared by text and not by key
// code, so the main keyboard, the keypad and committed input all match, whatever the layout needs
// to type a plus.
bool frmLastUpdating::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_F5) {
            mnnViewInExplorer_Click();
            return true;
        }
        // the menu shows the full-width signs, which an input method gives for the keys
        if (k->text() == QLatin1String("+") || k->text() == QStringLiteral("＋")) {
            mnuFontZoomIn_Click();
            return true;
        }
        if (k->text() == QLatin1String("-") || k->text() == QStringLiteral("－")) {
            mnuFontZoomOut_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void frmLastUpdating::vsUpdating_Click()
{
    const int r = vsUpdating->row();
    // Headings and the header have no file to open, and the current row can lie outside the grid
    // when there is none.
    mnnViewInExplorer->setEnabled(r >= vsUpdating->fixedRows() && r < vsUpdating->rows() && !IsGroupRow(r));
}

void frmLastUpdating::vsUpdating_DblClick()
{
    const int r = vsUpdating->mouseRow(), c = vsUpdating->mouseCol();
    // Column 0 is left out because a press there toggles the group already; toggling here as well
    // would undo it.
    if (c > 0 && IsGroupRow(r))
        SetGroupExpanded(r);
}

void frmLastUpdating::vsUpdating_MouseDown(int button)
{
    if (button != 1)
        return;
    const int r = vsUpdating->mouseRow(), c = vsUpdating->mouseCol();
    // The box reacts to a single press, the title beside it to a double click.
    if (c == 0 && IsGroupRow(r))
        SetGroupExpanded(r);
}

void frmLastUpdating::vsUpdating_BeforeSort(int col, bool &cancel)
{
    // The header of the picture column serves as the menu button: the sort is called off and the
    // menu opens at the mouse.
    if (col == 0) {
        cancel = true;
        mnuPop->popup(QCursor::pos());
        return;
    }
    // Items belong to a heading by position alone, so sorting a grouped view would scatter them;
    // only the flat list may be sorted.
    cancel = m_DisplayMode != 2;
}

void frmLastUpdating::mnuDisplayByGroup_Click()
{
    // A checkable action flips its own check before this runs: every check is set from the mode.
    if (m_DisplayMode != 2) {
        mnuDisplayByGroup->setChecked(false);
        // The two grouping entries are disabled but keep their checks, which remember the grouping
        // to return to.
        mnuDisplayByIssueID->setEnabled(false);
        mnuDisplayByCatalog->setEnabled(false);
        m_DisplayMode = 2;
        ShowFlatList();
        return;
    }
    mnuDisplayByGroup->setChecked(true);
    mnuDisplayByIssueID->setEnabled(true);
    mnuDisplayByCatalog->setEnabled(true);
    // The check kept during the flat list decides: with 更新分类分组 checked before, IssueID is
    // unchecked and mode 1 comes back.
    m_DisplayMode = mnuDisplayByIssueID->isChecked() ? 0 : 1;
    ShowGrouped(m_DisplayMode);
}

void frmLastUpdating::mnuDisplayByIssueID_Click()
{
    // A switch happens only from mode 1. In mode 0 the click has just removed the entry's own
    // check, so it is set again: one grouping must stay chosen. In mode 2 nothing changes.
    if (m_DisplayMode != 1) {
        if (m_DisplayMode == 0)
            mnuDisplayByIssueID->setChecked(true);
        return;
    }
    mnuDisplayByCatalog->setChecked(false);
    mnuDisplayByIssueID->setChecked(true);
    m_DisplayMode = 0;
    ShowGrouped(0);
}

void frmLastUpdating::mnuDisplayByCatalog_Click()
{
    // The mirror of the IssueID entry: it switches from mode 0, and in mode 1 restores the check
    // the click took away.
    if (m_DisplayMode != 0) {
        if (m_DisplayMode == 1)
            mnuDisplayByCatalog->setChecked(true);
        return;
    }
    mnuDisplayByIssueID->setChecked(false);
    mnuDisplayByCatalog->setChecked(true);
    m_DisplayMode = 1;
    ShowGrouped(1);
}

void frmLastUpdating::mnuFontZoomIn_Click()
{
    // Steps of 0.5 from 9 points: at 14.5 the test still passes and gives 15, where it stops,
    // twelve steps in all.
    if (vsUpdating->fontSize() < 15) {
        vsUpdating->setFontSize(vsUpdating->fontSize() + 0.5);
        // Column widths and wrapped row heights were measured with the old font, so they are
        // worked out anew.
        Relayout();
    }
}

void frmLastUpdating::mnuFontZoomOut_Click()
{
    // Two steps down from 9 reach 8, the smallest size.
    if (vsUpdating->fontSize() > 8) {
        vsUpdating->setFontSize(vsUpdating->fontSize() - 0.5);
        Relayout();
    }
}

void frmLastUpdating::mnnViewInExplorer_Click()
{
    const int r = vsUpdating->row();
    // F5 calls this directly, past the disabled menu entry, so the row is tested again here.
    if (r < vsUpdating->fixedRows() || r >= vsUpdating->rows() || IsGroupRow(r))
        return;
    const int column = ColumnHolding(kPath);
    if (column < 0)
        return;
    const QString path = vsUpdating->text(r, column);
    // An item without a path opens nothing.
    if (!path.isEmpty())
        platform::openWithDesktop(path);
}

// Answers -1 when no column carries the mark, which callers must test before using it as an index.
int frmLastUpdating::ColumnHolding(const QString &what) const
{
    for (int c = 0; c < vsUpdating->cols(); ++c)
        if (vsUpdating->colData(c) == what)
            return c;
    return -1;
}

// The picture column and the hidden path column stay where they are, and no column passes them.
void frmLastUpdating::vsUpdating_BeforeMoveColumn(int col, int position, bool &cancel)
{
    const int path = ColumnHolding(kPath);
    const auto fixed = [&](int c) { return c <= 0 || c == path; };
    // In the flat list the path is column 6: moving 2 to 4 is allowed, 2 to 0 or 2 to 6 is
    // refused. The last test compares the sides of the path column on which the move starts and
    // ends, and refuses one that would cross it.
    cancel = fixed(col) || fixed(position) || (path >= 0 && (col > path) != (position > path));
}
