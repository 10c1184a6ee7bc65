#include "printing/frmFlexPrtStyle.h"
#include "controls/inputhelpers.h"

#include "controls/flexgrid.h"
#include "controls/legacycontrol.h"
#include "platform/modal.h"
#include "printing/gridcommands.h"
#include "printing/printpage.h"
#include "dialogs/dialogutil.h"

#include <QTableView>
#include <QLabel>
#include <QPushButton>

namespace printing {

using controls::FlexGrid;

namespace {
const char *const kLabels[6] = {"背景颜色", "前景颜色", "网格线颜色", "外边框颜色", "网格线样式", "网格线宽度"};

struct LineStyle {
    const char *text;
    FlexGrid::Lines value;
};
const LineStyle kLineStyles[4] = {{"正常显示", FlexGrid::LinesFlat},
                                  {"不显示", FlexGrid::LinesNone},
                                  {"只显示水平线", FlexGrid::LinesHorizontal},
                                  {"只显示垂直线", FlexGrid::LinesVertical}};
constexpr int kWidth = 3900;
}

frmFlexPrtStyle::frmFlexPrtStyle(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFlexPrtStyle"));
    setWindowTitle(QStringLiteral("表格样式"));
    lblHelp = new QLabel(QStringLiteral("点击颜色方块重新设定："), this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    // 楷体_GB2312 is rarely installed; the Kai faces and the system's CJK faces stand in for it
    QFont help = lblHelp->font();
    help.setFamilies({QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"), QStringLiteral("AR PL UKai CN"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    lblHelp->setFont(help);
    setTwGeometry(lblHelp, {120, 120, kWidth - 240, 300});

    grdColor = new FlexGrid(this);
    grdColor->setObjectName(QStringLiteral("grdColor"));
    grdColor->setFixedCols(0);
    grdColor->setFixedRows(0);
    grdColor->setCols(2);
    grdColor->setRows(6);
    grdColor->setColWidth(0, 1200);
    grdColor->setColWidth(1, kWidth - 240 - 1200 - 60);
    for (int r = 0; r < 6; ++r)
        grdColor->setText(r, 0, QString::fromUtf8(kLabels[r]));
    grdColor->setEditable(2);
    // the line width is one digit and a colour square holds a colour, never typed text; the line style
    // is picked from its list
    basLibCommon::DeclareCells(grdColor->view(), [](int row, int) {
        return row == 4 ? basLibCommon::BoxTakes::Text : basLibCommon::BoxTakes::Number;
    });
    grdColor->setHighLight(0);
    grdColor->setScrollBars(0);
    connect(grdColor, &FlexGrid::beforeEdit, this, [this](int r, int c, bool &cancel) { grdColor_BeforeEdit(r, c, cancel); });
    connect(grdColor, &FlexGrid::cellButtonClicked, this, [this](int r, int c) { grdColor_CellButtonClick(r, c); });
    // A colour square shows its colour, not a text: keys typed into it are dropped (Return and Escape
    // still close it), and text that reaches it another way, pasted, is taken back.
    connect(grdColor, &FlexGrid::editorKeyPressed, this, [this](int &key) {
        if (colourRow(grdColor->row()) && key != 13 && key != 27)
            key = 0;
    });
    connect(grdColor, &FlexGrid::editorTextChanged, this, [this] {
        const int r = grdColor->row();
        if (!colourRow(r) || grdColor->col() != 1 || grdColor->text(r, 1) == m_squareText)
            return;
        // later, not inside the editor's own change
        QMetaObject::invokeMethod(this, [this, r] {
            if (r >= grdColor->rows() || grdColor->text(r, 1) == m_squareText)
                return;
            if (grdColor->isEditing() && grdColor->row() == r)
                grdColor->setEditText(m_squareText);
            else
                grdColor->setText(r, 1, m_squareText);
        }, Qt::QueuedConnection);
    });

    cmdOK = dialogs::plainButton(QStringLiteral("确定"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消"), this, QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmFlexPrtStyle::Show(FlexGrid *target)
{
    m_target = target;
    Form_Activate();
    platform::runModal(this);
}

void frmFlexPrtStyle::Form_Activate()
{
    const bool lines = iMode != 0;
    lblHelp->setText(lines ? QStringLiteral("设定网格线风格：") : QStringLiteral("点击颜色方块重新设定："));
    for (int r = 0; r < 4; ++r)
        grdColor->setRowHidden(r, lines);
    for (int r = 4; r < 6; ++r)
        grdColor->setRowHidden(r, false);
    // a key typed at once must not open an editor on a row the page does not show
    if (grdColor->row() < 0 || grdColor->rowHidden(grdColor->row()))
        grdColor->select(lines ? 4 : 0, 1);
    const int gridHeight = (grdColor->rowHeight(0) + 80) * (lines ? 2 : 4);
    setTwGeometry(grdColor, {120, 480, kWidth - 240, gridHeight});
    const int buttonsTop = 480 + gridHeight + 160;
    setTwGeometry(cmdOK, {kWidth - 2400, buttonsTop, 1000, 360});
    setTwGeometry(cmdCancel, {kWidth - 1300, buttonsTop, 1000, 360});
    setFixedSize(kWidth / 15, (buttonsTop + 360 + 200) / 15);

    if (!m_target)
        return;
    const FlexGrid *g = m_target;
    grdColor->setCell(FlexGrid::CellBackColor, 0, 1, 0, 1, qlonglong(g->backColor()));
    grdColor->setCell(FlexGrid::CellBackColor, 1, 1, 1, 1, qlonglong(g->foreColor()));
    grdColor->setCell(FlexGrid::CellBackColor, 2, 1, 2, 1, qlonglong(g->gridColor()));
    grdColor->setCell(FlexGrid::CellBackColor, 3, 1, 3, 1, qlonglong(g->sheetBorder()));
    for (const LineStyle &s : kLineStyles)
        if (g->gridLines() == s.value)
            grdColor->setText(4, 1, QString::fromUtf8(s.text));
    grdColor->setText(5, 1, QString::number(g->gridLineWidth()));
}

void frmFlexPrtStyle::grdColor_BeforeEdit(int row, int col, bool &cancel)
{
    if (col == 0) {
        cancel = true;
        return;
    }
    grdColor->setEditMask(QString());
    if (colourRow(row)) {
        m_squareText = grdColor->text(row, col);
        grdColor->setEditComboList(QStringLiteral("..."));
    } else if (row == 4) {
        // the words themselves, so that the cell's text is the style OK reads
        grdColor->setEditComboList(QStringLiteral("正常显示|不显示|只显示水平线|只显示垂直线"));
    } else {
        grdColor->setEditComboList(QString());
        grdColor->setEditMask(QStringLiteral("0"));
    }
}

void frmFlexPrtStyle::grdColor_CellButtonClick(int row, int col)
{
    if (col != 1 || row < 0 || row > 3)
        return;
    QColor chosen;
    const QColor start = controls::toQColor(grdColor->cell(FlexGrid::CellBackColor, row, 1).toLongLong());
    if (GridCommands::ChooseColor(this, start, chosen))
        grdColor->setCell(FlexGrid::CellBackColor, row, 1, row, 1, qlonglong(controls::toVbColor(chosen)));
}

void frmFlexPrtStyle::cmdOK_Click()
{
    if (m_target) {
        FlexGrid *g = m_target;
        auto colour = [this](int k) { return controls::VbColor(grdColor->cell(FlexGrid::CellBackColor, k, 1).toLongLong()); };
        const controls::VbColor back = colour(0), fore = colour(1);
        const bool current = g->row() >= 0 && g->col() >= 0;
        auto paintRange = [&] {
            if (!current)
                return;
            const int r2 = g->rowSel() < 0 ? g->row() : g->rowSel(), c2 = g->colSel() < 0 ? g->col() : g->colSel();
            g->setCell(FlexGrid::CellBackColor, g->row(), g->col(), r2, c2, qlonglong(back));
            g->setCell(FlexGrid::CellForeColor, g->row(), g->col(), r2, c2, qlonglong(fore));
        };
        if (g->highLight() == 1) {
            paintRange();
        } else {
            g->setBackColor(back);
            g->setBackColorFixed(back);
            g->setForeColor(fore);
            g->setForeColorFixed(fore);
            if (current) {
                g->setFillSelection(true);
                g->setCurrentCell(FlexGrid::CellBackColor, qlonglong(back));
                g->setCurrentCell(FlexGrid::CellForeColor, qlonglong(fore));
                g->setFillSelection(false);
            }
            paintRange();
        }
        g->setGridColor(colour(2));
        g->setGridColorFixed(colour(2));
        g->setSheetBorder(colour(3));
        const QString style = grdColor->text(4, 1);
        for (const LineStyle &s : kLineStyles)
            if (style == QString::fromUtf8(s.text))
                g->setGridLines(s.value);
        g->setGridLinesFixed(g->gridLines());
        bool isNumber = false;
        const int width = grdColor->text(5, 1).trimmed().toInt(&isNumber);
        if (isNumber)
            g->setGridLineWidth(width);
    }
    hide();
    setResult(QDialog::Accepted);
    done(QDialog::Accepted);
}

void frmFlexPrtStyle::cmdCancel_Click()
{
    hide();
    done(QDialog::Rejected);
}

}
