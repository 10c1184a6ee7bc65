#pragma once
// The print control of the print windows: a document of pages whose items are placed in twips from
// the paper's top-left corner, built by paragraphs and grid renderings, reopened by overlays once it
// is complete. One painter draws it into the control's own preview (shown while the control is
// visible) and into the printer: a PDF file when one is named, the system's printer otherwise.
//
// Paper and margins belong to the control. Until a window sets its own they are A4 portrait
// (11906 x 16838 twips) with margins of 1440. The page header sits inside the top margin, the footer
// inside the bottom margin; the body runs between the margins.
//
// A grid prints as it shows: each cell in its own colours, else the grid's for normal or fixed cells,
// its text style, and the grid's lines (style, colour, width) of normal and fixed cells, a merged
// block once. Its shown columns are cut into bands of the printable width, the first band printed
// over as many pages as its rows need, then the next band from a new page, and so on. Every page of
// every band repeats the first shown fixed row (the heading) at its top and the shown fixed columns
// at its left; a merged block cut by a page shows its text again on the next. Widths are the grid's:
// a column wider than the printable width is a band of its own, clipped at the right margin. A row
// taller than a page is clipped.
#include "controls/legacycontrol.h"

#include <QColor>
#include <QFont>
#include <QPrinter>
#include <QRect>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>

class QPrintPreviewWidget;
class QPainter;

namespace controls {

class FlexGrid;

struct PrintItem {
    enum Role { Header, Footer, Paragraph, Cell, Overlay, Frame };
    enum Side { LineLeft = 1, LineTop = 2, LineRight = 4, LineBottom = 8 };
    Role role = Paragraph;
    QRect rect;                 // twips on the paper
    QString text;
    QFont font;                 // point sizes as the caller gave them
    QColor color = Qt::black;
    int align = Qt::AlignLeft;  // Qt alignment flags
    QColor fill;                // invalid: none
    bool border = false;        // a frame round the rectangle, in lineColor
    int lines = 0;              // Side flags: a grid cell's lines inside its rectangle
    QColor lineColor;
    int lineWidth = 0;          // twips
    int bottomWidth = 0;        // a cell's own bottom border over its line, twips
    QColor bottomColor;
    int textStyle = 0;          // FlexGrid::TextStyle
};

struct PrintPage {
    QVector<PrintItem> items;
};

class PrintControl : public QWidget, public LegacyControl {
    Q_OBJECT
public:
    enum TextAlign { AlignLeftText = 0, AlignRightText = 1, AlignCenterText = 2 };

    explicit PrintControl(QWidget* parent = nullptr);
    ~PrintControl() override;
    QString typeName() const override { return QStringLiteral("VSPrinter"); }

    // Kind 0 the print dialog as printer set-up, 1 the page set-up; both through the modal seam.
    // False when cancelled; when confirmed the paper, orientation and margins are read back.
    bool setupDialog(int kind);

    void setHeader(const QString& leftCentreRight) { m_header = leftCentreRight; }
    QString header() const { return m_header; }
    void setFooter(const QString& s) { m_footer = s; }
    QString footer() const { return m_footer; }
    void setHeaderFooterStyle(const QFont& f, const QColor& c) { m_hfFont = f; m_hfColor = c; }

    // Every document starts empty: reset forgets the spacings, the extra setting and the alignment.
    void reset();
    void startDoc();
    void endDoc();              // documentComplete() runs before this returns
    void killDoc();
    bool inDoc() const { return m_inDoc; }
    void setSpaceBefore(int tw) { m_spaceBefore = tw; }   // gap above a rendered grid
    void setSpaceAfter(int tw) { m_spaceAfter = tw; }     // gap below it
    void setExtraSetting(int v) { m_extra = v; }          // kept, no effect on the layout
    int spaceBefore() const { return m_spaceBefore; }
    int spaceAfter() const { return m_spaceAfter; }

    void setFont(const QFont& f) { m_font = f; }
    QFont font() const { return m_font; }
    void setTextColor(const QColor& c) { m_color = c; }
    void setTextAlign(int a) { m_align = a; }
    int textAlign() const { return m_align; }
    void paragraph(const QString& text);
    void renderControl(const FlexGrid& grid);

    int pageCount() const { return m_pages.size(); }
    const QVector<PrintPage>& pages() const { return m_pages; }
    void startOverlay(int page);   // 1-based
    void endOverlay();
    void setCurrentX(int tw) { m_x = tw; }
    void setCurrentY(int tw) { m_y = tw; }
    int currentX() const { return m_x; }
    int currentY() const { return m_y; }

    int pageWidth() const;
    int pageHeight() const;
    int marginLeft() const { return m_margins[0]; }
    int marginTop() const { return m_margins[1]; }
    int marginRight() const { return m_margins[2]; }
    int marginBottom() const { return m_margins[3]; }
    void setMarginLeft(int tw) { m_margins[0] = tw; }
    void setMarginTop(int tw) { m_margins[1] = tw; }
    void setMarginRight(int tw) { m_margins[2] = tw; }
    void setMarginBottom(int tw) { m_margins[3] = tw; }
    int orientation() const { return m_landscape ? 2 : 1; }   // 1 portrait, 2 landscape
    void setOrientation(int o) { m_landscape = o == 2; }
    void setPaperSize(const QPageSize& s) { m_paper = s; }
    QPageSize paperSize() const { return m_paper; }
    // The length the page layout adds to the grid's top, twips: 0 unless the window that holds the
    // control gives it the room its caption line takes above the grid.
    int verticalLengthV() const { return m_verticalLength; }
    void setVerticalLengthV(int tw) { m_verticalLength = qMax(0, tw); }

    // Prints every page, or the pages chosen in the print dialog (they keep their numbers), in the
    // dialog's page order and as many copies as it asks (one unless it asks for more); with
    // showDialog the dialog runs first (true and nothing printed when cancelled). A dialog that
    // changed the paper, orientation or margins raises pageLayoutChanged() before anything is
    // painted, so the holder builds the document again for them. A printer that cannot be opened
    // answers false and lastError() says why.
    bool printDoc(bool showDialog);
    QString lastError() const { return m_lastError; }
    QPrinter* printer() { return m_printer.get(); }

    // Draws page `index` (0-based) with the painter's origin on the paper's corner, `scale` device
    // units per twip.
    void paintPage(QPainter& p, int index, double scale) const;

signals:
    void beforeHeader();
    void afterHeader();
    void beforeFooter();
    void documentComplete();
    void pageLayoutChanged();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void newPage();
    // One page of one band: rows i (grid row, top, height) by the band's columns, into the current page.
    void placeRows(const FlexGrid& grid, int nRows, int nCols, const std::function<int(int)>& rowAt,
                   const std::function<int(int)>& topAt, const std::function<int(int)>& heightAt,
                   const QVector<int>& cols, const QVector<int>& lefts, const QVector<int>& widths, bool merging);
    PrintPage& target();
    int bodyTop() const { return m_margins[1]; }
    int bodyBottom() const { return pageHeight() - m_margins[3]; }
    int textAlignFlags() const;
    void syncPrinter(QPrinter& p) const;
    void readBack(const QPrinter& p);
    void refreshPreview();
    bool paintAll(QPrinter& p);
    QVector<int> chosenPages(const QPrinter& p) const;   // 0-based, in order

    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
    QVector<PrintPage> m_pages;
    QString m_header, m_footer;
    QFont m_hfFont, m_font;
    QColor m_hfColor = Qt::black, m_color = Qt::black;
    int m_align = AlignLeftText;
    int m_spaceBefore = 0, m_spaceAfter = 0, m_extra = 0;
    int m_x = 0, m_y = 0;
    int m_overlay = -1;          // page index while an overlay is open
    bool m_inDoc = false;
    int m_margins[4] = {1440, 1440, 1440, 1440};
    QPageSize m_paper{QPageSize::A4};
    bool m_landscape = false;
    int m_verticalLength = 0;
    QString m_lastError;
};

// A font whose pixel size is its point size in twips, for measuring and drawing in twips.
QFont twipFont(const QFont& f);

} // namespace controls
