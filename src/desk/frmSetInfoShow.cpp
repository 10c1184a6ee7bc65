/*
 * Lets the operator choose which reader fields the desk's panel shows, working on the shared
 * tables gstrRedrFieldCol, gstrRedrFieldCap and gstrRedrFieldFlag. The tables fill a check list
 * and a list of tiles, and a tick or untick adds or removes a tile without touching the tables.
 * Apply reads where the tiles stand, turns that into row and column flags in the table and
 * refreshes the panel. OK applies, then saves the tables and reads the saved file back. m_filling
 * keeps changes made by the code itself from being taken for the operator's.
 */
#include "desk/frmSetInfoShow.h"

#include "desk/basZE1Main.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "desk/readerfieldcode.h"
#include "runtime/basLibCommon.h"
#include "runtime/cProfile.h"
#include "dialogs/dialogutil.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <exception>

using namespace basZE1Main;

namespace {
// These limits hold for ticks and unticks only; a loaded table with more or fewer shown fields is
// displayed as it is.
constexpr int kMaxTiles = 12, kMinTiles = 9;
// 245 pixels; Apply multiplies pixels by the same 15.
constexpr int kTileListWidthPx = 3675 / 15;
constexpr int kTileHeightPx = 40;

// The code is trimmed for this test only; the item keys are built from the untrimmed text, the
// same way everywhere, so they still match.
bool hasCode(int n) { return readerfields::IsReaderFieldCode(gstrRedrFieldCol[n].trimmed()); }

// Runs one step and drops a standard exception, so the steps after it still run. Whatever the step
// did before the throw stays done.
template <typename F> void guarded(F step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}
}

frmSetInfoShow::frmSetInfoShow(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSetInfoShow"));
    setWindowTitle(QStringLiteral("设定读者信息显示内容"));
    lvRedrInfo = new QListWidget(this);
    lvRedrInfo->setObjectName(QStringLiteral("lvRedrInfo"));
    lvSelected = new QListWidget(this);
    lvSelected->setObjectName(QStringLiteral("lvSelected"));
    lvSelected->setViewMode(QListView::IconMode);
    lvSelected->setFlow(QListView::LeftToRight);
    lvSelected->setWrapping(true);
    lvSelected->setResizeMode(QListView::Adjust);
    // Tiles cannot be dragged, so their order comes from the order in which they were added.
    lvSelected->setMovement(QListView::Static);
    // room for a scroll bar beside the tiles: a hand-edited file may show more fields than the list
    // holds, and the bar must not narrow the tiles into other rows than the panel gets
    lvSelected->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lvSelected->setFixedWidth(kTileListWidthPx + 2 * lvSelected->frameWidth()
                              + lvSelected->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    cboCol = new QComboBox(this);
    cboCol->setObjectName(QStringLiteral("cboCol"));
    cmdOk = dialogs::plainButton(QStringLiteral("确定(O)"), this, QStringLiteral("cmdOk"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));
    cmdApply = dialogs::plainButton(QStringLiteral("应用(&A)"), this, QStringLiteral("cmdApply"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("选择显示项"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("布局显示项"), this), 0, 1);
    grid->addWidget(lvRedrInfo, 1, 0);
    grid->addWidget(lvSelected, 1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("列数"), this));
    bottom->addWidget(cboCol);
    bottom->addStretch();
    bottom->addWidget(cmdOk);
    bottom->addWidget(cmdCancel);
    bottom->addWidget(cmdApply);
    grid->addLayout(bottom, 2, 0, 1, 2);

    // itemChanged also fires when code alters a row's data, flags or check state, which is why the
    // fill and the handler set m_filling.
    connect(lvRedrInfo, &QListWidget::itemChanged, this, &frmSetInfoShow::lvRedrInfo_ItemCheck);
    connect(cmdOk, &QPushButton::clicked, this, &frmSetInfoShow::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetInfoShow::cmdCancel_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmSetInfoShow::cmdApply_Click);

    // Form_Load: selecting "3" runs the column-count change; the count is then fixed
    guarded([&] {
        // The items go in before the signal is connected, because the first item added to an empty
        // box already changes its current index and would start a fill.
        cboCol->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        connect(cboCol, &QComboBox::currentIndexChanged, this, &frmSetInfoShow::cboCol_Click);
        cboCol->setCurrentIndex(2);
        cboCol->setEnabled(false);
        FillFieldLists(gintInfoCol);
    });
    adjustSize();  // centred at the size it opens with
    basLibCommon::CenterForm(this, 0);
}

void frmSetInfoShow::cboCol_Click() { FillFieldLists(cboCol->currentIndex() + 1); }

// Only the row and column are wanted, so caption and code are passed empty; the flags are read by
// the desk window's own parser.
frmSetInfoShow::Tile frmSetInfoShow::ParseTilePos(int entry, const QString &flags)
{
    const RedrInfoField f = frmCircMain::ParseFieldPos(QString(), QString(), flags);
    return Tile{entry, f.Row, f.Col};
}

// Compares row and column as zero-padded text: row 2, column 3 gives "0203", which stands before
// "0210". Equal positions give -1 and never 0, so this suits the exchange sort, which swaps only
// on 1, but not a standard sort.
int frmSetInfoShow::CompareTilePos(const Tile &a, const Tile &b)
{
    auto key = [](const Tile &t) {
        return QStringLiteral("%1").arg(t.Row, 2, 10, QLatin1Char('0')) + QStringLiteral("%1").arg(t.Col, 2, 10, QLatin1Char('0'));
    };
    return key(a) > key(b) ? 1 : -1;
}

// Orders by top, then by left, and gives 0 for equal positions, so it can serve as the order of a
// stable sort.
int frmSetInfoShow::CompareIconPos(const TilePos &a, const TilePos &b)
{
    if (a.Top != b.Top)
        return a.Top < b.Top ? -1 : 1;
    if (a.Left != b.Left)
        return a.Left < b.Left ? -1 : 1;
    return 0;
}

// Finds the table entry behind an item's key; when two entries share a code the first one wins,
// and -1 means no match.
int frmSetInfoShow::entryOfKey(const QString &key)
{
    for (int n = 0; n < 40; ++n)
        if (hasCode(n) && QStringLiteral("K") + gstrRedrFieldCol[n] == key)
            return n;
    return -1;
}

void frmSetInfoShow::addTile(int entry)
{
    auto *tile = new QListWidgetItem(gstrRedrFieldCap[entry], lvSelected);
    tile->setData(Qt::UserRole, QStringLiteral("K") + gstrRedrFieldCol[entry]);
    tile->setTextAlignment(Qt::AlignCenter);
}

void frmSetInfoShow::FillFieldLists(int k)
{
    m_filling = true;
    guarded([&] {
        lvSelected->clear();
        // k tiles stand side by side in the tile list
        const int perRow = qBound(1, k, 3);
        // Integer division keeps the tiles within the width: three to a row are 81 pixels each,
        // 243 of the 245.
        lvSelected->setGridSize(QSize(kTileListWidthPx / perRow, kTileHeightPx));
        // room for the rows of the most tiles the dialog lets be chosen
        const int rows = (kMaxTiles + perRow - 1) / perRow;
        // The row count is rounded up: 12 tiles at three to a row need 4 rows or 160 pixels, at
        // two to a row 6 rows or 240 pixels.
        lvSelected->setMinimumHeight(rows * kTileHeightPx + 2 * lvSelected->frameWidth());
        lvRedrInfo->clear();
        QVector<Tile> tiles;
        for (int n = 0; n < 40; ++n) {
            if (!hasCode(n))
                continue;
            auto *row = new QListWidgetItem(gstrRedrFieldCap[n], lvRedrInfo);
            row->setData(Qt::UserRole, QStringLiteral("K") + gstrRedrFieldCol[n]);
            // A shown field's flag looks like "1R2C3"; a hidden one is "0".
            const bool shown = gstrRedrFieldFlag[n].startsWith(u'1');
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
            if (shown)
                tiles << ParseTilePos(n, gstrRedrFieldFlag[n]);
        }
        // exchange sort, as the tiles were ordered: an earlier tile that compares later moves down
        for (int i = 0; i < tiles.size(); ++i)
            for (int j = i + 1; j < tiles.size(); ++j)
                if (CompareTilePos(tiles[i], tiles[j]) == 1)
                    std::swap(tiles[i], tiles[j]);
        for (const Tile &t : tiles)
            addTile(t.Entry);
    });
    m_filling = false;
}

void frmSetInfoShow::lvRedrInfo_ItemCheck(QListWidgetItem *item)
{
    if (m_filling || !item)
        return;
    const QString key = item->data(Qt::UserRole).toString();
    // Putting a refused tick back below would call this handler again, so it is shut out until the
    // lists agree. Each early return has to clear the flag itself.
    m_filling = true;
    if (item->checkState() == Qt::Checked) {
        if (lvSelected->count() >= kMaxTiles) {
            item->setCheckState(Qt::Unchecked);
            m_filling = false;
            basLibCommon::ShowMsg(QStringLiteral("E超过最大可选显示项目（12个）"));
            return;
        }
        const int entry = entryOfKey(key);
        if (entry >= 0)
            addTile(entry);
    } else {
        // With exactly 9 tiles the untick is refused; with 10 it goes through and leaves 9.
        if (lvSelected->count() > kMinTiles) {
            for (int i = 0; i < lvSelected->count(); ++i)
                if (lvSelected->item(i)->data(Qt::UserRole).toString() == key) {
                    // takeItem hands the item over to the caller, so it must be deleted here.
                    delete lvSelected->takeItem(i);
                    break;
                }
        } else {
            item->setCheckState(Qt::Checked);
            m_filling = false;
            basLibCommon::ShowMsg(QStringLiteral("E小于最少可选显示项目（9个）"));
            return;
        }
    }
    m_filling = false;
}

// Takes the number of columns from the tiles themselves: c is how many stand in the first row, or
// all of them when there is only one row. Tiles are then numbered row by row without gaps. With c
// = 3 the fifth tile gets row (5 + 2) / 3 = 2 and column 4 % 3 + 1 = 2, so "1R2C2".
QStringList frmSetInfoShow::LayoutFlags(const QVector<TilePos> &positions)
{
    QVector<TilePos> sorted = positions;
    for (int i = 0; i < sorted.size(); ++i)
        for (int j = i + 1; j < sorted.size(); ++j)
            if (CompareIconPos(sorted[i], sorted[j]) > 0)
                std::swap(sorted[i], sorted[j]);
    int c = int(sorted.size());
    for (int i = 1; i < sorted.size(); ++i)
        if (sorted[i].Top > sorted[0].Top) {
            c = i;
            break;
        }
    c = qMax(c, 1);
    QStringList flags;
    for (int t = 1; t <= sorted.size(); ++t)
        flags << QStringLiteral("1R%1C%2").arg((t + c - 1) / c).arg((t - 1) % c + 1);
    return flags;
}

void frmSetInfoShow::cmdApply_Click()
{
    QVector<TilePos> positions;
    guarded([&] {
        // The view lays its items out lazily; without this the rectangles read below could be out
        // of date after a tile was added or removed.
        lvSelected->doItemsLayout();
        for (int i = 0; i < lvSelected->count(); ++i) {
            const QListWidgetItem *tile = lvSelected->item(i);
            const QRect r = lvSelected->visualItemRect(tile);
            // Scrolling shifts all the rectangles alike, and only their order and equal tops
            // matter, so the flags come out the same.
            positions << TilePos{entryOfKey(tile->data(Qt::UserRole).toString()), double(r.top() * 15),
                                 double(r.left() * 15)};
        }
    });
    guarded([&] {
        // All 40 flags are cleared first, so a field whose tile was removed ends up hidden.
        for (int n = 0; n < 40; ++n)
            gstrRedrFieldFlag[n] = QStringLiteral("0");
        QVector<TilePos> sorted = positions;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const TilePos &a, const TilePos &b) { return CompareIconPos(a, b) < 0; });
        // The flags come back in tile order, so sorted must be in that same order for flags[t] to
        // belong to sorted[t].
        const QStringList flags = LayoutFlags(sorted);
        for (int t = 0; t < sorted.size(); ++t)
            if (sorted[t].Entry >= 0)
                gstrRedrFieldFlag[sorted[t].Entry] = flags[t];
    });
    guarded([] { frmCircMain::instance()->pRefreshRedrPanel(); });
}

void frmSetInfoShow::cmdOk_Click()
{
    // Must come first, since saving writes the flags that Apply puts into the table.
    cmdApply_Click();
    guarded([&] { gintInfoCol = cboCol->currentIndex() + 1; });
    guarded([] { SaveReaderShowSettings(); });
    // Only the file just saved is read back: the captions of LT_reader.ini belong to the reader
    // information windows and must not replace the panel's own.
    guarded([] { LoadReaderShowIni(); });
    QWidget *self = this;
    basLibCommon::UnloadForm(self);
}

// Drops ticks that were not applied; the result of an earlier Apply stays in the tables, unsaved.
void frmSetInfoShow::cmdCancel_Click()
{
    QWidget *self = this;
    basLibCommon::UnloadForm(self);
}

int frmSetInfoShow::SaveReaderShowSettings()
{
    cProfile ini;
    if (!ini.ReadFile(basLibCommon::LocalPath(basLibCommon::GetSysInfo(14).toString() + QStringLiteral("LT\\ze1_readershow.ini"))))
        return 0;
    for (int n = 0; n < 40; ++n) {
        // a blank or unknown code is never written
        if (!hasCode(n))
            continue;
        // Entry 7 is stored under the key "R007" as caption, code and flag joined by colons.
        ini.SetValue(QStringLiteral("读者"), QStringLiteral("R%1").arg(n, 3, 10, QLatin1Char('0')),
                     gstrRedrFieldCap[n] + u':' + gstrRedrFieldCol[n] + u':' + gstrRedrFieldFlag[n]);
    }
    return 0;
}
