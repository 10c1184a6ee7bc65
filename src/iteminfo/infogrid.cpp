/*
 * Works on FlexGrid controls handed in by the caller: lays out caption rows and the header card,
 * keeps row marks and runs the column chooser. A mark exists only as the back colour of a row's
 * column-0 cell, so ToggleMark writes it and IsMarked reads it from the grid itself. The chooser
 * remembers its grid, builds its menu from row 0 and finds the chosen column again by caption.
 */
#include "iteminfo/infogrid.h"

#include "controls/flexgrid.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

using controls::FlexGrid;

namespace iteminfo {

void InfoGrid::SetCardCaptions(FlexGrid *card, const char *const (&captions)[3][3])
{
    // Captions go to rows 1, 3, 5 and columns 1, 4, 7, so captions[2][1] lands in row 5, column 4,
    // and its value belongs in column 5.
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            card->setText(1 + 2 * k, 1 + 3 * j, QString::fromUtf8(captions[k][j]));
}

void InfoGrid::SizeCard(FlexGrid *card)
{
    for (int c : {0, 3, 6, 9})
        card->setColWidth(c, 200);
    for (int c : {1, 4, 7})
        card->setColWidth(c, 1000);
    // The three value columns share what is left: a card 10150 twips wide gives each 2000, and
    // below 5050 the floor of 300 holds.
    const int valueWidth = std::max(300, (controls::pxToTwips(card->width()) - 4150) / 3);
    for (int c : {2, 5, 8}) {
        card->setColWidth(c, valueWidth);
        card->setColAlignment(c, FlexGrid::LeftCenter);
    }
    card->setRowHeight(0, 200);
    card->setRowHeight(6, 200);
    const int spacing = std::max(0, (controls::pxToTwips(card->height()) - 600 - 2 * card->rowHeight(1)) / 2);
    card->setRowHeight(2, spacing);
    card->setRowHeight(4, spacing);
}

InfoGrid::InfoGrid(QWidget *owner) : QObject(owner), m_owner(owner), mnuPopup(new QMenu(owner)) {}

InfoGrid::PopupFn &InfoGrid::Popup()
{
    static PopupFn fn = [](QMenu *menu, const QPoint &pos) { return menu->exec(pos); };
    return fn;
}

void InfoGrid::SetColumns(FlexGrid *grid, const QStringList &captions, int firstWidthTw, int widthTw)
{
    grid->clear();
    grid->setCols(int(captions.size()) + 1);
    grid->setRows(1);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    grid->setRowHeight(0, 300);
    grid->setColWidth(0, firstWidthTw);
    for (int c = 1; c <= captions.size(); ++c) {
        grid->setColWidth(c, widthTw);
        grid->setText(0, c, captions[c - 1]);
        grid->setColHidden(c, false);
    }
}

bool InfoGrid::IsMarked(const FlexGrid *grid, int row)
{
    return controls::VbColor(grid->cell(FlexGrid::CellBackColor, row, 0).toLongLong()) == kMarked;
}

void InfoGrid::ToggleMark(FlexGrid *grid)
{
    const int r = grid->dataRow();
    if (grid->col() != 0 || r < 0)
        return;
    grid->setCell(FlexGrid::CellBackColor, r, 0, -1, -1, qlonglong(IsMarked(grid, r) ? kUnmarked : kMarked));
}

bool InfoGrid::InCornerCell(const FlexGrid *grid, int xTw, int yTw)
{
    return grid->cols() > 0 && grid->rows() > 0 && xTw < grid->colWidth(0) && yTw < grid->rowHeight(0);
}

int InfoGrid::FindColumnByCaption(const FlexGrid *grid, const QString &caption)
{
    // The search starts at column 1, which leaves 0 free to mean that nothing matched.
    int found = 0;
    if (grid->rows() < 1)
        return 0;
    for (int c = 1; c < grid->cols(); ++c)
        if (grid->text(0, c) == caption)
            found = c;
    return found;
}

controls::FlexGrid *InfoGrid::menuGrid() const { return m_objMenuGrid.data(); }

void InfoGrid::OpenChooser(FlexGrid *grid, const QPoint &globalPos)
{
    m_objMenuGrid = grid;
    mnuPopup->clear();
    for (int c = 1; c < grid->cols(); ++c) {
        const QString caption = grid->rows() > 0 ? grid->text(0, c) : QString();
        if (caption.isEmpty())
            continue;
        QAction *a = mnuPopup->addAction(caption);
        a->setCheckable(true);
        a->setChecked(!grid->colHidden(c));
    }
    // The popup blocks until the menu closes. The grid may be destroyed meanwhile, which
    // itemChosen notices because the QPointer then reads null. The menu is cleared only
    // afterwards, since clearing deletes the action whose text is still needed.
    QAction *chosen = Popup()(mnuPopup, globalPos);
    if (chosen)
        itemChosen(chosen);
    mnuPopup->clear();
}

void InfoGrid::itemChosen(QAction *action)
{
    if (!m_objMenuGrid)
        return;
    const int c = FindColumnByCaption(m_objMenuGrid, action->text());
    if (c >= 1 && c < m_objMenuGrid->cols())
        m_objMenuGrid->setColHidden(c, !m_objMenuGrid->colHidden(c));
}
}
