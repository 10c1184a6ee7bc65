/*
 * Prints a rich text document by drawing one tall layout repeatedly, shifted up by one page height
 * each time. Twip margins become device pixels, a private copy of the document is laid out to that
 * body size, and the resulting page count drives the loop. Labels are drawn after each slice, in
 * paper coordinates.
 */
#include "extensions/updates/printrichtext.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <memory>

namespace mUtility {

bool PrintRichText(const QTextDocument &document, QPrinter &printer, int leftTw, int topTw, int rightTw,
                   int bottomTw, const QString &title, const QString &second)
{
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const double perTwip = printer.resolution() / 1440.0;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    // The margins count from the paper's edges; the device origin is already the paper's corner.
    const QRectF body(leftTw * perTwip, topTw * perTwip, paper.width() - (leftTw + rightTw) * perTwip,
                      paper.height() - (topTw + bottomTw) * perTwip);
    // Margins that leave no body, such as 8000 twips on each side of 11906 wide paper, end the job
    // and report failure.
    if (body.width() <= 0 || body.height() <= 0) {
        p.end();
        return false;
    }
    // The layout changes below go to a clone, so the caller's document keeps its own page size and
    // paint device.
    std::unique_ptr<QTextDocument> doc(document.clone());
    doc->documentLayout()->setPaintDevice(&printer);
    doc->setPageSize(body.size());
    const int pages = qMax(1, doc->pageCount());

    // The printable area, in paper coordinates: the page label and the header are placed from its top.
    QPageLayout device = printer.pageLayout();
    // Only this copy leaves full page mode; the printer itself keeps the paper's corner as origin.
    device.setMode(QPageLayout::StandardMode);
    device.setMargins(device.minimumMargins());
    const QRectF printable = device.paintRectPixels(printer.resolution());
    const double labelTop = printable.top() + 360 * perTwip;
    const double headerTop = printable.top() + (body.top() - printable.top()) / 2;
    const double footerTop = body.bottom() + (printable.bottom() - body.bottom()) / 2;

    QFont small = doc->defaultFont();
    small.setPointSizeF(9);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            printer.newPage();
        p.save();
        // With body top 600 and height 6000, page index 2 shifts by -11400, so document y 12000
        // lands at 600.
        p.translate(body.left(), body.top() - i * body.height());
        const QRectF slice(0, i * body.height(), body.width(), body.height());
        p.setClipRect(slice);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = slice;
        doc->documentLayout()->draw(&p, ctx);
        p.restore();

        p.setFont(QFont(small, &printer));
        const double line = p.fontMetrics().height();
        p.drawText(QRectF(body.left(), labelTop, body.width(), line), Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("- %1 -").arg(i + 1));
        if (!title.isEmpty())
            p.drawText(QRectF(printable.left(), headerTop, printable.width(), line), Qt::AlignHCenter | Qt::AlignTop, title);
        if (!second.isEmpty())
            p.drawText(QRectF(printable.left(), footerTop, printable.width(), line), Qt::AlignHCenter | Qt::AlignTop, second);
    }
    return p.end();
}
}
