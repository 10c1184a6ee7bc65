#pragma once
// The page both print windows stand on: the paper-wide frame Frame1 with the caption boxes lblInfo,
// the grid grdOrder and the red guide line lineScope, the print control vpOrder that shows the print
// document instead of the frame, the scroll bars vsb and hsb, and the four printing commands.
//
// Geometry is kept in twips. A control's twips are remembered as they were set, so that arithmetic
// on them stays exact; a control moved or resized in pixels since then reads its pixels times 15.
// The slip variant (slipLayout true) differs where the slip window's layout and document differ.
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QVector>

#include <functional>

class QMenuBar;
class QMenu;
class QAction;
class QLineEdit;
class QScrollBar;

namespace controls {
class FlexGrid;
class PrintControl;
}

namespace printing {

class RowFit;

struct TwRect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

TwRect twGeometry(const QWidget *w);
void setTwGeometry(QWidget *w, const TwRect &r);

// A line control: two end points in twips on its parent; shown as a one-pixel line.
class LineControl : public QFrame
{
    Q_OBJECT
public:
    explicit LineControl(QWidget *parent);
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    void place(int x1, int y1, int x2, int y2);
};

class PrintPage : public QDialog
{
    Q_OBJECT
public:
    QWidget *client = nullptr;        // the window's inner area below the menu bar
    QFrame *Frame1 = nullptr;
    QVector<QWidget *> boxes;         // lblInfo 0 .. 6, then the added boxes
    controls::FlexGrid *grdOrder = nullptr;
    controls::PrintControl *vpOrder = nullptr;
    QScrollBar *vsb = nullptr, *hsb = nullptr;
    LineControl *lineScope = nullptr;
    QLineEdit *txtAdd = nullptr;
    QMenuBar *menuBar = nullptr;
    QAction *menuSetup = nullptr, *menuPage = nullptr, *menuPrint = nullptr, *menuPreview = nullptr;

    bool m_blnPageView = true;
    int m_Cols = 1;                   // slips per printed line (slip layout)
    int m_iPressX = 0, m_iPressY = 0; // last press on the page, twips
    int m_iLabelCount = 7;            // boxes placed by the caller
    int m_iLabelMax = 0;              // highest added box, 0 = none
    int m_iLabelSel = -1;             // selected caption box, -1 = none
    QFont m_fntPage;                  // the inline editor's font

    // Text, hide mark and look of a caption box, whatever widget it is.
    virtual QString boxText(int i) const;
    QString boxTag(int i) const;
    QColor boxForeColor(int i) const;

    void Form_Resize();
    void subRedLine(LineControl *lin);
    void ProperSize();
    void vsb_Change();
    void hsb_Change();

    void BuildPrintDocument();
    void menuSetup_Click();
    void menuPage_Click();
    void menuPreview_Click();
    void menuPrint_Click();
    void Frame1_DblClick();
    // Refills a MARC column of grdOrder from the records of its rows (printing/marccolumn.h).
    void subShowMarc(int col);

    // A command whose failure ends it with a message, the window staying usable.
    static std::function<void()> guarded(std::function<void()> command);
    // A command of this window's menus: guarded, the grid's layout left for later finished first.
    std::function<void()> menuCommand(std::function<void()> command);

    // The report's row heights not fitted yet, fitted now (for whatever reads or changes the grid).
    void layOutRest();

    int innerWidth() const;           // W and H, twips
    int innerHeight() const;

protected:
    PrintPage(bool slipLayout, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void setUpSetupCommand(int kind);
    // The four printing commands in the menu bar; print replaces the plain print command.
    void addPrintCommands(std::function<void()> print = {});
    void PrintCaptionBox(int i);
    void pageNumbers();
    void resizePassReport(int W, int H);
    void resizePassSlip(int W, int H);
    void placeScrollBars(TwRect &f, int W, int H);
    void placeFollowing(int i, int k, int lineTop, const TwRect &grid);
    // Row heights of columns c1 .. c2 fitted, as autoSize fits them; the report fits a long grid's
    // rows past the first screenful later (rowFit).
    void fitRowHeights(int c1, int c2);

    bool m_slip;
    RowFit *rowFit = nullptr;
};

} // namespace printing
