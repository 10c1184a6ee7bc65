/*
 * Checks the sheet's item delegate pixel for pixel against a plain QStyledItemDelegate. For each
 * font size, row height, text and column, one style option is built from the live view, both
 * delegates paint with it into separate white images, and the images must be equal. The option is
 * taken after the text and the row height are set, since its rectangle comes from the view's
 * current layout.
 */
#include "controls/spreadsheet_p.h"

#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>
#include <gtest/gtest.h>

using controls::SpreadSheet;

namespace {

// The option a table view hands its delegate for a cell that is neither current nor selected.
QStyleOptionViewItem cellOption(QTableView* v, const QModelIndex& index)
{
    QStyleOptionViewItem opt;
    opt.initFrom(v->viewport());
    // initFrom copies the viewport's live state, so a pointer or focus resting on it would
    // otherwise leak into the option.
    opt.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    opt.font = v->font();
    opt.fontMetrics = QFontMetrics(opt.font);
    const int icon = v->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, v);
    opt.decorationSize = QSize(icon, icon);
    opt.decorationPosition = QStyleOptionViewItem::Left;
    opt.decorationAlignment = Qt::AlignCenter;
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opt.textElideMode = v->textElideMode();
    opt.showDecorationSelected = v->style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, v);
    opt.locale = v->locale();
    opt.locale.setNumberOptions(QLocale::OmitGroupSeparator);
    opt.widget = v;
    opt.rect = v->visualRect(index);
    return opt;
}

// The image is 8 pixels taller than the cell and the cell is drawn 4 pixels down, so text spilling
// over the top or bottom edge is compared as well.
template <typename Paint> QImage render(const QRect& cell, Paint paint)
{
    QImage img(cell.size() + QSize(0, 8), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.translate(-cell.topLeft() + QPoint(0, 4));
    paint(p);
    return img;
}

} // namespace

// The sheet paints plain text cells itself, keeping each text's layout: what it paints must be what
// the style paints, also where the line is taller than its row (the reader panel's large font).
TEST(SpreadSheetPaint, PlainCellsLookAsTheStylePaintsThem)
{
    const QString texts[] = {QStringLiteral("证件号："), QStringLiteral("计算机学院"), QStringLiteral("0.00元"),
                             QStringLiteral("Ag gyp|"), QStringLiteral("12.50")};
    for (double pt : {9.0, 12.0, 18.0, 22.0}) {
        SpreadSheet s;
        s.resize(400, 200);
        s.setMaxCols(2);
        s.setMaxRows(1);
        s.setFontSize(pt);
        s.setUnit(SpreadSheet::UnitTwips);
        s.setColWidth(1, 2400);
        s.setColWidth(2, 2400);
        s.setCellType(2, 1, SpreadSheet::TypeNumber);
        const int line = QFontMetrics(s.view()->font()).height();
        for (int h = line - 5; h <= line + 5; ++h) {
            // Heights are set in twips, 15 to a pixel at 96 dpi: a 20 pixel row is set as 300.
            s.setRowHeight(1, h * 15);
            for (const QString& text : texts) {
                for (int col : {1, 2}) {
                    s.setText(col, 1, text);
                    // The sheet counts columns from 1 and the model from 0, so column 2 is model
                    // column 1.
                    const QModelIndex index = s.view()->model()->index(0, col - 1);
                    const QStyleOptionViewItem opt = cellOption(s.view(), index);
                    QStyledItemDelegate style;
                    const QImage want = render(opt.rect, [&](QPainter& p) { style.paint(&p, opt, index); });
                    const QImage got = render(opt.rect, [&](QPainter& p) { s.view()->itemDelegate()->paint(&p, opt, index); });
                    EXPECT_EQ(got, want) << text.toStdString() << " " << pt << "pt, row " << h << " px, line " << line
                                         << " px, column " << col;
                }
            }
        }
    }
}
