#include "controls/printcontrol.h"

#include "controls/flexgrid.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QPageRanges>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

namespace controls {

namespace {
constexpr int kCellPad = 30;       // text inset from a grid cell's lines
constexpr double kTwipsPerPoint = 20.0;

int pointsToTwips(double pt) { return int(std::lround(pt * kTwipsPerPoint)); }

// The platform has no printer set-up dialog of its own: its print dialog without what only a print
// takes, the pages, the copies and their order (its tab of them), since a set-up prints nothing. The
// dialog shows that tab again at every showing, whatever its options say.
class PrinterSetupDialog : public QPrintDialog
{
public:
    using QPrintDialog::QPrintDialog;
    void setVisible(bool visible) override
    {
        QPrintDialog::setVisible(visible);
        if (!visible)
            return;
        auto *tabs = findChild<QTabWidget *>(QStringLiteral("tabs"));
        QWidget *copies = findChild<QWidget *>(QStringLiteral("copiesTab"));
        if (tabs && copies && tabs->indexOf(copies) >= 0)
            tabs->removeTab(tabs->indexOf(copies));
        if (copies)
            copies->hide();
    }
};

int qtAlign(int align)
{
    switch (align) {
    case FlexGrid::LeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case FlexGrid::LeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case FlexGrid::CenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case FlexGrid::CenterCenter: return Qt::AlignCenter;
    case FlexGrid::CenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case FlexGrid::RightTop: return Qt::AlignRight | Qt::AlignTop;
    case FlexGrid::RightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case FlexGrid::RightBottom: return Qt::AlignRight | Qt::AlignBottom;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
}

QFont twipFont(const QFont& f)
{
    QFont t = f;
    const double pt = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
    t.setPixelSize(qMax(1, pointsToTwips(pt)));
    return t;
}

PrintControl::PrintControl(QWidget* parent)
    : QWidget(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("vpOrder"));
    m_printer->setFullPage(true);
    m_hfFont = m_font = QWidget::font();
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
}

PrintControl::~PrintControl() = default;

int PrintControl::pageWidth() const
{
    const QSizeF mm = m_paper.size(QPageSize::Millimeter);
    const int w = int(std::lround(mm.width() / 25.4 * 1440)), h = int(std::lround(mm.height() / 25.4 * 1440));
    return m_landscape ? h : w;
}

int PrintControl::pageHeight() const
{
    const QSizeF mm = m_paper.size(QPageSize::Millimeter);
    const int w = int(std::lround(mm.width() / 25.4 * 1440)), h = int(std::lround(mm.height() / 25.4 * 1440));
    return m_landscape ? w : h;
}

void PrintControl::syncPrinter(QPrinter& p) const
{
    p.setFullPage(true);
    QPageLayout layout(m_paper, m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(m_margins[0] / kTwipsPerPoint, m_margins[1] / kTwipsPerPoint,
                                 m_margins[2] / kTwipsPerPoint, m_margins[3] / kTwipsPerPoint),
                       QPageLayout::Point);
    // A printer with hardware limits may refuse the margins; the paper still holds.
    layout.setMode(QPageLayout::FullPageMode);
    p.setPageLayout(layout);
}

void PrintControl::readBack(const QPrinter& p)
{
    const QPageLayout layout = p.pageLayout();
    m_paper = layout.pageSize();
    m_landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF m = layout.margins(QPageLayout::Point);
    m_margins[0] = pointsToTwips(m.left());
    m_margins[1] = pointsToTwips(m.top());
    m_margins[2] = pointsToTwips(m.right());
    m_margins[3] = pointsToTwips(m.bottom());
}

bool PrintControl::setupDialog(int kind)
{
    syncPrinter(*m_printer);
    int answer;
    if (kind == 1) {
        QPageSetupDialog dialog(m_printer.get(), window());
        dialog.setObjectName(QStringLiteral("dlgPageSetup"));
        answer = platform::runModal(&dialog);
    } else {
        PrinterSetupDialog dialog(m_printer.get(), window());
        dialog.setObjectName(QStringLiteral("dlgPrinterSetup"));
        dialog.setWindowTitle(QStringLiteral("打印机设置"));
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        if (auto *buttons = dialog.findChild<QDialogButtonBox *>())
            if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
                ok->setText(QStringLiteral("确定"));
        answer = platform::runModal(&dialog);
    }
    if (answer != QDialog::Accepted)
        return false;
    readBack(*m_printer);
    return true;
}

void PrintControl::reset()
{
    m_spaceBefore = m_spaceAfter = 0;
    m_extra = 0;
    m_align = AlignLeftText;
    m_x = m_margins[0];
    m_y = bodyTop();
}

void PrintControl::startDoc()
{
    m_pages.clear();
    m_overlay = -1;
    m_inDoc = true;
    newPage();
}

void PrintControl::newPage()
{
    m_pages.append(PrintPage());
    PrintPage& page = m_pages.last();
    const int left = m_margins[0], right = pageWidth() - m_margins[2];

    emit beforeHeader();
    const QStringList parts = m_header.split(QLatin1Char('|'));
    const QFontMetricsF hm(twipFont(m_hfFont));
    const int hh = int(std::ceil(hm.height()));
    const int htop = qMax(0, m_margins[1] - hh - 120);
    static const int aligns[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        // Parts past the third belong to the right part, as the header's own format reads them.
        const QString text = i == 2 ? parts.mid(2).join(QLatin1Char('|')) : parts.at(i);
        if (text.isEmpty())
            continue;
        page.items.append({PrintItem::Header, QRect(left, htop, right - left, hh), text, m_hfFont, m_hfColor,
                           aligns[i] | Qt::AlignVCenter, {}, false});
    }
    emit afterHeader();
    emit beforeFooter();
    if (!m_footer.trimmed().isEmpty()) {
        const QFontMetricsF fm(twipFont(m_hfFont));
        page.items.append({PrintItem::Footer,
                           QRect(left, pageHeight() - m_margins[3] + 60, right - left, int(std::ceil(fm.height()))),
                           m_footer, m_hfFont, m_hfColor, Qt::AlignHCenter | Qt::AlignVCenter, {}, false});
    }
    m_x = left;
    m_y = bodyTop();
}

void PrintControl::endDoc()
{
    if (!m_inDoc)
        return;
    m_inDoc = false;
    emit documentComplete();
    m_overlay = -1;
    refreshPreview();
}

void PrintControl::killDoc()
{
    m_pages.clear();
    m_inDoc = false;
    m_overlay = -1;
    refreshPreview();
}

PrintPage& PrintControl::target()
{
    if (m_overlay >= 0)
        return m_pages[m_overlay];
    if (m_pages.isEmpty())
        newPage();
    return m_pages.last();
}

int PrintControl::textAlignFlags() const
{
    switch (m_align) {
    case AlignCenterText: return Qt::AlignHCenter;
    case AlignRightText: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

void PrintControl::paragraph(const QString& text)
{
    if (m_overlay < 0 && !m_inDoc)
        return;
    const int left = m_overlay >= 0 ? m_x : m_margins[0];
    const int width = qMax(1, pageWidth() - m_margins[2] - left);
    const QFontMetricsF fm(twipFont(m_font));
    const int flags = textAlignFlags() | Qt::AlignTop | Qt::TextWrapAnywhere;
    int height = int(std::ceil(fm.height()));
    if (!text.isEmpty())
        height = qMax(height, int(std::ceil(fm.boundingRect(QRectF(0, 0, width, 1e9), flags, text).height())));
    if (m_overlay >= 0) {
        target().items.append({PrintItem::Overlay, QRect(left, m_y, width, height), text, m_font, m_color, flags, {}, false});
        m_y += height;
        return;
    }
    if (m_y + height > bodyBottom() && m_y > bodyTop())
        newPage();
    // A paragraph taller than the body is clipped to it.
    const int h = qMin(height, bodyBottom() - m_y);
    target().items.append({PrintItem::Paragraph, QRect(left, m_y, width, qMax(h, 0)), text, m_font, m_color, flags, {}, false});
    m_y += h;
}

void PrintControl::renderControl(const FlexGrid& grid)
{
    if (!m_inDoc)
        return;
    const int left = m_margins[0], right = pageWidth() - m_margins[2];
    const int printable = qMax(1, right - left);
    // the shown fixed columns (the running numbers) go on every band, the others are cut into bands
    QVector<int> repeat, rest;
    for (int c = 0; c < grid.cols(); ++c) {
        if (grid.colHidden(c) || grid.colWidth(c) <= 0)
            continue;
        (c < grid.fixedCols() ? repeat : rest).append(c);
    }
    m_y += m_spaceBefore;
    if (repeat.isEmpty() && rest.isEmpty()) {
        m_y += m_spaceAfter;
        return;
    }
    int repeatWidth = 0;
    for (int c : repeat)
        repeatWidth += grid.colWidth(c);
    if (repeatWidth >= printable) {
        // fixed columns that fill the paper leave no room to repeat them: they print as a band
        rest = repeat + rest;
        repeat.clear();
        repeatWidth = 0;
    }
    QVector<QVector<int>> bands;
    {
        const int room = printable - repeatWidth;
        QVector<int> band;
        int x = 0;
        for (int c : rest) {
            const int w = grid.colWidth(c);
            // a twip a column for the widths' rounding when they were fitted to the paper
            if (!band.isEmpty() && x + w > room + int(band.size()) + 1) {
                bands.append(band);
                band.clear();
                x = 0;
            }
            band.append(c);
            x += w;
        }
        if (!band.isEmpty() || bands.isEmpty())
            bands.append(band);
    }

    // The heading repeated on every page is the first shown fixed row; a grid whose fixed rows are
    // all hidden (the slip window's) has none, or its first record would print on every page.
    int headRow = -1;
    for (int r = 0; r < grid.rows(); ++r)
        if (!grid.rowHidden(r)) {
            if (r < grid.fixedRows())
                headRow = r;
            break;
        }
    // Rows are split into pages once; every band takes the same split, its first page from the top.
    struct Placed {
        int row, top, height;
    };
    QVector<QVector<Placed>> pages(1);
    const int startY = m_y;
    const int pageBody = bodyBottom() - bodyTop();
    int y = m_y;
    for (int r = 0; r < grid.rows(); ++r) {
        if (grid.rowHidden(r))
            continue;
        const int height = qMin(grid.rowHeight(r), pageBody);
        if (y + height > bodyBottom() && y > bodyTop()) {
            pages.append(QVector<Placed>());
            y = bodyTop();
            if (headRow >= 0 && r != headRow) {
                const int hh = qMin(grid.rowHeight(headRow), pageBody / 2);
                pages.last().append(Placed{headRow, y, hh});
                y += hh;
            }
        }
        pages.last().append(Placed{r, y, height});
        y += height;
    }

    if (pages.size() == 1 && pages[0].isEmpty()) {
        m_y += m_spaceAfter;
        return;
    }
    const bool merging = grid.mergeCells() != 0;
    for (int b = 0; b < bands.size(); ++b) {
        const QVector<int> cols = repeat + bands[b];
        QVector<int> lefts, widths;
        int x = left;
        for (int c : cols) {
            lefts.append(x);
            widths.append(qMax(0, qMin(grid.colWidth(c), right - x)));
            x += grid.colWidth(c);
        }
        for (int p = 0; p < pages.size(); ++p) {
            const QVector<Placed>& rows = pages[p];
            if (rows.isEmpty())
                continue;   // the rows began on the next page: the first band left the captions' page
            if (b > 0 || p > 0)
                newPage();
            const int shift = (b > 0 && p == 0) ? bodyTop() - startY : 0;
            placeRows(grid, rows.size(), cols.size(),
                      [&](int i) { return rows[i].row; }, [&](int i) { return rows[i].top + shift; },
                      [&](int i) { return rows[i].height; }, cols, lefts, widths, merging);
            m_y = rows.last().top + shift + rows.last().height;
        }
    }
    m_y += m_spaceAfter;
}

void PrintControl::placeRows(const FlexGrid& grid, int nRows, int nCols, const std::function<int(int)>& rowAt,
                             const std::function<int(int)>& topAt, const std::function<int(int)>& heightAt,
                             const QVector<int>& cols, const QVector<int>& lefts, const QVector<int>& widths,
                             bool merging)
{
    if (nRows == 0 || nCols == 0)
        return;
    PrintPage& page = target();
    QVector<char> covered(qsizetype(nRows) * nCols, 0);
    for (int i = 0; i < nRows; ++i) {
        const int r = rowAt(i);
        for (int j = 0; j < nCols; ++j) {
            if (covered[qsizetype(i) * nCols + j])
                continue;
            const int c = cols[j];
            int i2 = i, j2 = j;
            if (merging) {
                // a merged block prints once on this page, over its rows and columns that are here
                const QRect m = grid.mergedRange(r, c);
                if (m.height() > 1 || m.width() > 1) {
                    while (i2 + 1 < nRows && rowAt(i2 + 1) <= m.bottom() && rowAt(i2 + 1) > r)
                        ++i2;
                    while (j2 + 1 < nCols && cols[j2 + 1] <= m.right())
                        ++j2;
                    for (int ii = i; ii <= i2; ++ii)
                        for (int jj = j; jj <= j2; ++jj)
                            covered[qsizetype(ii) * nCols + jj] = 1;
                }
            }
            const int top = topAt(i), bottom = topAt(i2) + heightAt(i2);
            const QRect rect(lefts[j], top, lefts[j2] + widths[j2] - lefts[j], bottom - top);
            const FlexGrid::ShownLines lines = grid.shownLines(r, c);
            PrintItem item;
            item.role = PrintItem::Cell;
            item.rect = rect;
            item.text = grid.displayText(r, c);
            item.font = grid.shownFont(r, c);
            item.color = grid.shownForeColor(r, c);
            item.align = qtAlign(grid.shownAlignment(r, c)) | (grid.wordWrap() ? Qt::TextWordWrap : 0);
            item.fill = grid.shownBackColor(r, c);
            item.textStyle = grid.shownTextStyle(r, c);
            // as on screen a cell draws the line below and right of it; the page's first row and the
            // band's first column also close the table above and to the left
            if (lines.across)
                item.lines |= PrintItem::LineBottom | (i == 0 ? PrintItem::LineTop : 0);
            if (lines.down)
                item.lines |= PrintItem::LineRight | (j == 0 ? PrintItem::LineLeft : 0);
            item.lineColor = lines.color;
            item.lineWidth = pxToTwips(lines.widthPx);
            item.bottomWidth = pxToTwips(lines.bottomWidthPx);
            item.bottomColor = lines.bottomColor;
            page.items.append(item);
        }
    }
    // As on screen the outer border is one pixel round the table, outside its outermost lines so it
    // never hides them; in the window colour it is invisible there and is not printed.
    const QColor border = toQColor(grid.sheetBorder());
    if (border != toQColor(vbSysWindow)) {
        const int w = pxToTwips(1);
        const QRect table(lefts.first(), topAt(0), lefts.last() + widths.last() - lefts.first(),
                          topAt(nRows - 1) + heightAt(nRows - 1) - topAt(0));
        PrintItem frame;
        frame.role = PrintItem::Frame;
        frame.rect = table.adjusted(-w, -w, w, w);
        frame.border = true;
        frame.lineColor = border;
        frame.lineWidth = w;
        page.items.append(frame);
    }
}

void PrintControl::startOverlay(int page)
{
    if (page >= 1 && page <= m_pages.size())
        m_overlay = page - 1;
}

void PrintControl::endOverlay() { m_overlay = -1; }

void PrintControl::paintPage(QPainter& p, int index, double scale) const
{
    if (index < 0 || index >= m_pages.size())
        return;
    p.save();
    p.scale(scale, scale);
    const QRect paper(0, 0, pageWidth(), pageHeight());
    auto frameRect = [&p](const QRect& r, int w, const QColor& colour, int sides) {
        w = qMax(1, qMin(w, qMin(r.width(), r.height())));
        if (sides & PrintItem::LineLeft)
            p.fillRect(QRect(r.left(), r.top(), w, r.height()), colour);
        if (sides & PrintItem::LineTop)
            p.fillRect(QRect(r.left(), r.top(), r.width(), w), colour);
        if (sides & PrintItem::LineRight)
            p.fillRect(QRect(r.left() + r.width() - w, r.top(), w, r.height()), colour);
        if (sides & PrintItem::LineBottom)
            p.fillRect(QRect(r.left(), r.top() + r.height() - w, r.width(), w), colour);
    };
    // A page holds hundreds of cells, most in one font: the font is set only when it changes, and a
    // text is clipped (drawText does it) only when it does not fit its box, as on screen: a clip of
    // its own for every cell wrote a saved state, a clip path and a restore per cell into the file.
    bool fontSet = false;
    QFont lastFont;
    for (const PrintItem& item : m_pages.at(index).items) {
        // an item that starts off the paper is not printed (a page number in a margin too narrow for
        // it); a table's border in a margin narrower than itself still prints what is on the paper
        if (item.role != PrintItem::Frame && !paper.contains(item.rect.topLeft()))
            continue;
        if (item.fill.isValid())
            p.fillRect(item.rect, item.fill);
        if (!item.text.isEmpty()) {
            if (!fontSet || !(item.font == lastFont)) {
                p.setFont(twipFont(item.font));
                lastFont = item.font;
                fontSet = true;
            }
            QRect r = item.rect;
            if (item.role == PrintItem::Cell)
                r.adjust(kCellPad, 0, -kCellPad, 0);
            const int flags = item.align;
            if (item.textStyle == FlexGrid::Raised || item.textStyle == FlexGrid::Inset) {
                p.setPen(item.textStyle == FlexGrid::Raised ? QColor(Qt::white) : QColor(Qt::darkGray));
                p.drawText(r.translated(pxToTwips(1), pxToTwips(1)), flags, item.text);
            }
            p.setPen(item.color);
            p.drawText(r, flags, item.text);
        }
        if (item.lines)
            frameRect(item.rect, item.lineWidth, item.lineColor, item.lines);
        if (item.bottomWidth > 0)
            frameRect(item.rect, item.bottomWidth, item.bottomColor, PrintItem::LineBottom);
        if (item.border)
            frameRect(item.rect, item.lineWidth, item.lineColor,
                      PrintItem::LineLeft | PrintItem::LineTop | PrintItem::LineRight | PrintItem::LineBottom);
    }
    p.restore();
}

QVector<int> PrintControl::chosenPages(const QPrinter& printer) const
{
    QVector<int> chosen;
    const bool range = printer.printRange() == QPrinter::PageRange;
    const QPageRanges ranges = printer.pageRanges();
    for (int i = 0; i < m_pages.size(); ++i)
        if (!range || ranges.contains(i + 1))
            chosen.append(i);
    return chosen;
}

bool PrintControl::paintAll(QPrinter& printer)
{
    QVector<int> pages = chosenPages(printer);
    if (pages.isEmpty()) {
        m_lastError = QStringLiteral("所选的页不在文档中");
        return false;
    }
    // The print dialog's page order and copies are the program's to apply: the printer engine only
    // keeps them, save a printer system that makes the copies itself.
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    QVector<int> chosen;
    if (printer.collateCopies()) {
        for (int k = 0; k < copies; ++k)
            chosen += pages;
    } else {
        for (const int page : std::as_const(pages))
            for (int k = 0; k < copies; ++k)
                chosen.append(page);
    }
    QPainter p;
    if (!p.begin(&printer)) {
        m_lastError = printer.outputFileName().isEmpty()
                          ? QStringLiteral("打印机“%1”无法使用").arg(printer.printerName())
                          : QStringLiteral("无法写入文件“%1”").arg(printer.outputFileName());
        return false;
    }
    const double scale = printer.resolution() / 1440.0;
    for (int i = 0; i < chosen.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            m_lastError = QStringLiteral("打印中断");
            p.end();
            return false;
        }
        paintPage(p, chosen[i], scale);
    }
    if (!p.end()) {
        m_lastError = QStringLiteral("打印未完成");
        return false;
    }
    return true;
}

bool PrintControl::printDoc(bool showDialog)
{
    m_lastError.clear();
    syncPrinter(*m_printer);
    // every print starts on all pages, its range reading from the first page to the last, one copy
    m_printer->setPrintRange(QPrinter::AllPages);
    m_printer->setFromTo(1, qMax(1, pageCount()));
    m_printer->setCopyCount(1);
    if (showDialog) {
        QPrintDialog dialog(m_printer.get(), window());
        dialog.setObjectName(QStringLiteral("dlgPrint"));
        dialog.setMinMax(1, qMax(1, pageCount()));
        if (platform::runModal(&dialog) != QDialog::Accepted)
            return true;   // cancelled: nothing printed, nothing failed
        const QPageSize paper = m_paper;
        const bool landscape = m_landscape;
        const int margins[4] = {m_margins[0], m_margins[1], m_margins[2], m_margins[3]};
        readBack(*m_printer);
        // pages laid out for the old paper would lose rows and page numbers off the new one
        if (!m_paper.isEquivalentTo(paper) || m_landscape != landscape
            || !std::equal(margins, margins + 4, m_margins))
            emit pageLayoutChanged();
        syncPrinter(*m_printer);
    }
    if (m_printer->outputFormat() == QPrinter::NativeFormat && m_printer->printerName().isEmpty()) {
        m_lastError = QStringLiteral("没有可用的打印机");
        return false;
    }
    return paintAll(*m_printer);
}

void PrintControl::refreshPreview()
{
    if (m_preview && isVisible())
        m_preview->updatePreview();
}

void PrintControl::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_preview) {
        m_preview = new QPrintPreviewWidget(m_printer.get(), this);
        m_preview->setObjectName(QStringLiteral("vpOrderPreview"));
        layout()->addWidget(m_preview);
        connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
            QPainter p(printer);
            const double scale = printer->resolution() / 1440.0;
            for (int i = 0; i < m_pages.size(); ++i) {
                if (i > 0)
                    printer->newPage();
                paintPage(p, i, scale);
            }
        });
    }
    syncPrinter(*m_printer);
    m_preview->updatePreview();
}

} // namespace controls
