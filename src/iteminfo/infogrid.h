#pragma once
// What the information grids of the item and reader windows share whatever the tab: the caption row,
// the row marker in column 0, the column chooser popped up from the top-left cell, and the print
// table of all rows or of the marked rows.
#include "controls/legacycontrol.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QWidget;
namespace controls {
class FlexGrid;
}

namespace iteminfo {

class InfoGrid : public QObject
{
    Q_OBJECT
public:
    static constexpr controls::VbColor kMarked = 0xE1E1FF;
    static constexpr controls::VbColor kUnmarked = 0xFFFFFF;

    explicit InfoGrid(QWidget *owner);

    // Columns 0 to captions.size(), one fixed row holding the captions, every column shown.
    static void SetColumns(controls::FlexGrid *grid, const QStringList &captions, int firstWidthTw, int widthTw);
    // A click: a row's column-0 cell flips between marked and unmarked; other columns do nothing.
    static void ToggleMark(controls::FlexGrid *grid);
    static bool IsMarked(const controls::FlexGrid *grid, int row);
    static bool InCornerCell(const controls::FlexGrid *grid, int xTw, int yTw);
    // The last column whose caption is the text; 0 for none.
    static int FindColumnByCaption(const controls::FlexGrid *grid, const QString &caption);

    // The header card of both windows: three rows of caption and value pairs, the captions written
    // into it and its columns and rows sized to the card's size.
    static void SetCardCaptions(controls::FlexGrid *card, const char *const (&captions)[3][3]);
    static void SizeCard(controls::FlexGrid *card);

    // The column chooser for the grid at the global position: one checkable entry per captioned
    // column; choosing one shows or hides its column.
    void OpenChooser(controls::FlexGrid *grid, const QPoint &globalPos);
    controls::FlexGrid *menuGrid() const;

    // How the popup is shown: QMenu::exec unless a test stands in for the person.
    using PopupFn = std::function<QAction *(QMenu *, const QPoint &)>;
    static PopupFn &Popup();

private:
    void itemChosen(QAction *action);

    QWidget *m_owner;
    QPointer<controls::FlexGrid> m_objMenuGrid;
    QMenu *mnuPopup;
};
}
