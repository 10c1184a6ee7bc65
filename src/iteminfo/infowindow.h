#pragma once
// What the item and reader information windows share: the tool bar over the lookup row, the header
// card and the list of what was found, the detail frame with its tab strip, period row and
// information grid, the tab table and the loaders by tab key, the column chooser in the corner cell
// and the print of the grid.
#include "platform/busycursor.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class QComboBox;
class QDateEdit;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabBar;
class QToolBar;
class QVBoxLayout;
namespace controls {
class FlexGrid;
}

namespace iteminfo {

class InfoGrid;

// A window's tab loaders by tab key, and "LendHistoryBak" for the backup loan history appended to the
// loan history tab. A key without a loader leaves its grid with the caption row.
template <class W> using TabLoaderOf = std::function<int(W *)>;
// Runs the tab's loader, if it has one (its stand-in in standIns, else own(key)), under the busy
// pointer when asked.
template <class W>
void RunLoader(W *window, const QString &key, const QHash<QString, TabLoaderOf<W>> &standIns,
               TabLoaderOf<W> (*own)(const QString &), bool busyPointer = true)
{
    std::unique_ptr<platform::BusyCursor> wait;
    if (busyPointer)
        wait = std::make_unique<platform::BusyCursor>();
    TabLoaderOf<W> loader = standIns.value(key);
    if (!loader)
        loader = own(key);
    if (loader)
        loader(window);
}

struct InfoTab {
    const char *caption;
    const char *key;
};

class InfoWindow : public QWidget
{
    Q_OBJECT
public:
    ~InfoWindow() override;

    QToolBar *tbStandard = nullptr;
    QPushButton *tbSearch = nullptr;  // the tool bar's buttons, Tab reaches them and Return presses
    QPushButton *tbPrint = nullptr;
    QFrame *fraDate = nullptr;
    QComboBox *cboLend = nullptr;
    QDateEdit *dtpFrom = nullptr;
    QDateEdit *dtpTo = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *cmdRefresh = nullptr;
    QPushButton *cmdBak = nullptr;
    controls::FlexGrid *vsInfo = nullptr;

    // A toolbar button pressed; while the window is busy the press beeps instead and this is not called.
    virtual void tbStandard_ButtonClick(const QString &key) = 0;
    virtual void vsInfo_KeyUp(int keyCode) = 0;
    void vsInfo_Click();
    // Mouse released on a grid, in twips: the column chooser from the top-left cell.
    void grid_MouseUp(controls::FlexGrid *grid, int xTw, int yTw);
    void vsInfo_BeforeSort(int col);

    // A key released on a list that moves its current row (the arrows, the page keys, Home, End): the
    // row it lands on is shown as a click shows it.
    static bool movesListRow(int keyCode);

    QString selectedKey() const;
    bool busy() const { return m_blnBusy; }
    InfoGrid *grids() const { return m_grids; }

protected:
    InfoWindow(const QString &name, const QString &title);

    // The tool bar with its first action "Search" and a last "Print" (added by finishToolbar).
    void startToolbar();
    QPushButton *addTool(const char *key, const char *caption, const char *tip = "");
    void finishToolbar();
    // The lookup row: the tool bar and the widgets given, then a stretch.
    void addToolRow(QVBoxLayout *top, std::initializer_list<QWidget *> widgets);
    // The detail frame (its layout comes back) with the tab strip on top.
    QFrame *detailFrame(QVBoxLayout *&layout, QTabBar *&tabs);
    // The period row "fraDate": the kind list, two dates with "至" between them; the caller adds its
    // buttons and the stretch to row.
    QFrame *dateRow(QWidget *parent, QHBoxLayout *&row);
    // The information grid in the detail frame, its events wired.
    void addInfoGrid(QWidget *parent, QVBoxLayout *layout);
    // Each control named as its member, the shared ones and the window's own given, so that themes,
    // add-ins and tests find it.
    void nameControls(std::initializer_list<std::pair<QObject *, const char *>> own);

    void fillTabs(std::initializer_list<InfoTab> tabs, int current);
    // The tab strip's clicks run dispatch: a change of the tab, and a click on the tab in front, which
    // loads it again. While a loop of the window runs (busy) a click beeps and the tab shown stays: the
    // loop walks vsInfo's rows, another tab's grid would be built under it.
    void wireTabs(const std::function<void()> &dispatch);
    // Brings the tab at the 1-based position forward.
    void moveToTab(int position);
    // The header card: seven rows of ten columns without lines, painted by paint, with its captions.
    void initCard(controls::FlexGrid *card, const char *const (&captions)[3][3], const std::function<void()> &paint);
    // The list of what was found: the captions in columns 1 to 10 (widthTw each when not 0), the key
    // in hidden column 11, selected by rows.
    void initList(controls::FlexGrid *list, const char *const (&captions)[10], int widthTw);
    // The information grid's columns for the tab.
    void initInfoColumns(const QStringList &captions, int firstWidthTw, int widthTw, bool leftAligned);
    // For a fill that lets events in: true, with the window unloaded, when a close came meanwhile.
    bool unloadIfClosing(bool closing);
    // The row count in the corner cell, the rows left-aligned.
    void writeCount();
    void printGrid(controls::FlexGrid *grid, const QString &app);

    void resizeEvent(QResizeEvent *e) override;

    QTabBar *m_tabs = nullptr;
    controls::FlexGrid *m_card = nullptr;
    InfoGrid *m_grids;
    bool m_blnBusy = false;
    bool m_blnDispatching = false;
    bool m_blnTabsBuilding = false;
    int m_intTabShown = -1;  // what a click refused while busy goes back to
};
}
